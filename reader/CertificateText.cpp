/*
 * Turns a certificate chain into the markup shown in the certificate window. CertificateText puts
 * the verdict of ChainCheckText first, then walks the chain in the order given. Name parts pass
 * through InertCertificateField before IndentLines, and that order matters: IndentLines adds real
 * tags and puts its input between them without escaping it. The functions share no state.
 */
#include "reader/CertificateText.h"

#include "core/qxDateUtils.h"
#include "platform/rtl/DateTime.h"

// LF goes before the split at CR, so "a\r\nb" gives the two rows "a" and "b" with no empty row
// between them. An empty line still gives one empty row.
QString IndentLines(const QStringList &lines)
{
    QString text;
    for (QString line : lines) {
        line.remove(u'\n');
        for (const QString &part : line.split(u'\r'))
            text += QStringLiteral("<ind x=\"120\">") + part + QStringLiteral("<br>");
    }
    return text;
}

QString InertCertificateField(const QString &field)
{
    // The markup starts only with "<" and "&": a word joiner (U+2060, invisible) after each keeps
    // them from forming a tag or "&nbsp;" and leaves the text as written.
    constexpr QChar joiner(0x2060);
    QString text;
    int shown = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Tested before the next character is read, so a field of 160 characters stays whole and a
        // 161st is replaced by "…". Joiners and dropped characters do not count.
        if (shown == MaxCertificateField) {
            text += QChar(0x2026);
            break;
        }
        QChar c = field[i];
        // A control character leaves a visible mark instead of vanishing. CR is one of them, so an
        // inert name part cannot be split into rows by IndentLines.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QChar(0xFFFD);
        else if (c.category() == QChar::Other_Format)
            continue; // direction marks and other invisible characters of the sender's choosing
        text += c;
        ++shown;
        if (c == u'<' || c == u'&')
            text += joiner;
    }
    return text;
}

QString ChainCheckText(const TChainCheck &check)
{
    QString verdict;
    switch (check.kind) {
    case TChainCheck::Unknown:
        return QString();
    case TChainCheck::Trusted:
        verdict = QStringLiteral("verified: issued under a certificate authority this computer trusts");
        break;
    case TChainCheck::SelfSigned:
        verdict = QStringLiteral("<b>self-signed</b>: not vouched for by any authority this computer trusts");
        break;
    case TChainCheck::Untrusted:
        verdict = QStringLiteral("<b>not trusted</b>");
        // The reason is placed inside markup, so it gets the same treatment and the same length
        // limit as a name part.
        if (!check.reason.isEmpty())
            verdict += QStringLiteral(": ") + InertCertificateField(check.reason);
        break;
    }
    return QStringLiteral("<br><ind x=\"10\"><b>Chain</b><ind x=\"120\">") + verdict + QStringLiteral("<br>");
}

namespace {
QStringList inertLines(const QStringList &lines)
{
    QStringList shown;
    for (const QString &line : lines) {
        // The mark for the cut comes on top of the limit: 20 parts give 16 lines and a "…", 17
        // rows in all.
        if (shown.size() == MaxCertificateFieldLines) {
            shown << QString(QChar(0x2026));
            break;
        }
        shown << InertCertificateField(line);
    }
    return shown;
}
} // namespace

QString CertificateText(const QList<TCertificateInfo> &chain, const TChainCheck &check)
{
    QString text = ChainCheckText(check);
    for (const TCertificateInfo &certificate : chain) {
        if (!certificate.subject.isEmpty())
            text += QStringLiteral("<br><ind x=\"10\"><b>subject</b>") + IndentLines(inertLines(certificate.subject)) +
                    QStringLiteral("<br>");
        if (!certificate.issuer.isEmpty())
            text += QStringLiteral("<ind x=\"10\"><b>issuer</b>") + IndentLines(inertLines(certificate.issuer)) +
                    QStringLiteral("<br>");
        const auto date = [](const QDateTime &when) {
            // An invalid date gives an empty text, so its label stays with nothing after it. Valid
            // dates are shown in this computer's local time.
            return when.isValid() ? TqxDateUtils::DefaultText(plat::DateTimeFromQDateTime(when.toLocalTime())) : QString();
        };
        text += QStringLiteral("<ind x=\"10\"><b>Start date</b><ind x=\"120\">") + date(certificate.start) +
                QStringLiteral("<br>");
        text += QStringLiteral("<ind x=\"10\"><b>Expiry date</b><ind x=\"120\">") + date(certificate.expiry) +
                QStringLiteral("<br>");
    }
    return text;
}
