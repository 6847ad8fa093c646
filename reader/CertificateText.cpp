#include "reader/CertificateText.h"

#include "core/qxDateUtils.h"
#include "platform/rtl/DateTime.h"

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


QString CertificateText(const QList<TCertificateInfo> &chain)
{
    QString text;
    for (const TCertificateInfo &certificate : chain) {
        if (!certificate.subject.isEmpty())
            text += QStringLiteral("<br><ind x=\"10\"><b>subject</b>") + IndentLines(certificate.subject) +
                    QStringLiteral("<br>");
        if (!certificate.issuer.isEmpty())
            text += QStringLiteral("<ind x=\"10\"><b>issuer</b>") + IndentLines(certificate.issuer) +
                    QStringLiteral("<br>");
        const auto date = [](const QDateTime &when) {
            return when.isValid() ? TqxDateUtils::DefaultText(plat::DateTimeFromQDateTime(when.toLocalTime())) : QString();
        };
        text += QStringLiteral("<ind x=\"10\"><b>Start date</b><ind x=\"120\">") + date(certificate.start) +
                QStringLiteral("<br>");
        text += QStringLiteral("<ind x=\"10\"><b>Expiry date</b><ind x=\"120\">") + date(certificate.expiry) +
                QStringLiteral("<br>");
    }
    return text;
}
