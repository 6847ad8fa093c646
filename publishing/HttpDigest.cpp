/*
 * Turns the text of a server's authentication challenge into the one header line that answers it.
 * The text is first cut into schemes with their parameters, the first Digest scheme is picked, and
 * its realm, nonce, qop and opaque go with the caller's name, password, method and address into a
 * chain of MD5 hashes. The methods keep no state between calls, so an answer depends on the
 * arguments and, unless the caller gives one, on a random client nonce.
 */
#include "publishing/HttpDigest.h"

#include "core/Md5.h"

#include <QRandomGenerator>
#include <QStringList>

namespace {

// Gives the digest as hexadecimal text, because the outer hash is taken over the hex form of the
// inner ones and not over their raw bytes.
QString H(const QString &text)
{
    return Md5DigestToHex(Md5OfString(text));
}

// Visible ASCII without the separators. As "=" and "," are among those, a name ends where its
// value or the next parameter begins.
bool isTokenChar(QChar c)
{
    return c.unicode() > 32 && c.unicode() < 127 && !QStringLiteral("\"(),/:;<=>?@[\\]{}").contains(c);
}

// A value inside double quotes: quote and backslash escaped, so that no value can end the
// parameter early or add one of its own.
QString quoted(const QString &value)
{
    QString out = value;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash just
    // put before a quote would be doubled too and the quote would be bare again.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return u'"' + out + u'"';
}

bool hasControl(const QString &value)
{
    for (const QChar c : value)
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    return false;
}

} // namespace

// A token followed by "=" is a parameter of the newest challenge, any other token opens a new
// challenge. So in Basic realm="a", Digest nonce="b" the realm goes to Basic and the nonce to
// Digest.
QList<TqxHttpDigest::TChallenge> TqxHttpDigest::ParseChallenges(const QString &text)
{
    QList<TChallenge> out;
    const QString s = text;
    int i = 0;
    const int n = int(s.size());
    const auto skipSeparators = [&] {
        while (i < n && (s[i].isSpace() || s[i] == u',' || s[i].unicode() < 32))
            ++i;
    };
    while (true) {
        skipSeparators();
        if (i >= n)
            break;
        const int start = i;
        while (i < n && isTokenChar(s[i]))
            ++i;
        if (i == start) { // a stray character: skip it
            ++i;
            continue;
        }
        const QString token = s.mid(start, i - start);
        // j looks past the blanks while i stays at the token's end, so when no "=" follows nothing
        // has been consumed beyond the scheme's name.
        int j = i;
        while (j < n && (s[j] == u' ' || s[j] == u'\t'))
            ++j;
        if (j < n && s[j] == u'=' && !out.isEmpty()) {
            // name=value of the current challenge
            i = j + 1;
            while (i < n && (s[i] == u' ' || s[i] == u'\t'))
                ++i;
            QString value;
            if (i < n && s[i] == u'"') {
                ++i;
                while (i < n && s[i] != u'"') {
                    // The character after a backslash is taken as it is, so an escaped quote does
                    // not end the value.
                    if (s[i] == u'\\' && i + 1 < n)
                        ++i;
                    value += s[i++];
                }
                // When the closing quote is missing, i becomes n + 1, which the bounds tests treat
                // as the end of the text.
                ++i; // the closing quote
            } else {
                const int vs = i;
                while (i < n && s[i] != u',' && !s[i].isSpace() && s[i].unicode() >= 32)
                    ++i;
                value = s.mid(vs, i - vs);
            }
            const QString name = token.toLower();
            // Of a parameter given twice in one challenge the first value stays.
            if (!out.last().Params.contains(name))
                out.last().Params.insert(name, value);
        } else if (j < n && s[j] == u'=') {
            // a parameter before any scheme: skip its value
            i = j + 1;
            while (i < n && s[i] != u',' && !s[i].isSpace())
                ++i;
        } else {
            TChallenge c;
            c.Scheme = token;
            out << c;
        }
    }
    return out;
}

QString TqxHttpDigest::AnswerChallenge(const QString &method, const QString &userName, const QString &password,
                                       const QString &uri, const QString &challenge) const
{
    const QList<TChallenge> challenges = ParseChallenges(challenge);
    QMap<QString, QString> params;
    for (const TChallenge &c : challenges)
        if (c.Scheme.compare(QLatin1String("Digest"), Qt::CaseInsensitive) == 0) {
            params = c.Params;
            break;
        }
    // qop is a list: "auth" is the one answered; a list without it gives its first entry.
    QString qop;
    const QStringList qops = params.value(QStringLiteral("qop")).split(u',', Qt::SkipEmptyParts);
    for (const QString &q : qops)
        if (q.trimmed().compare(QLatin1String("auth"), Qt::CaseInsensitive) == 0)
            qop = QStringLiteral("auth");
    if (qop.isEmpty() && !qops.isEmpty())
        qop = qops.first().trimmed();
    return BuildAuthorization(method, userName, password, params.value(QStringLiteral("realm")), uri,
                              params.value(QStringLiteral("nonce")), qop, QStringLiteral("MD5"),
                              params.value(QStringLiteral("opaque")));
}

QString TqxHttpDigest::BuildAuthorization(const QString &method, const QString &userName, const QString &password,
                                          const QString &realm, const QString &uri, const QString &nonce,
                                          const QString &qop, const QString &algorithm, const QString &opaque,
                                          const QString &cnonce) const
{
    // The password is not tested here, since it enters the line only through the hash.
    for (const QString *value : {&method, &userName, &realm, &uri, &nonce, &qop, &algorithm, &opaque, &cnonce})
        if (hasControl(*value))
            return QString();
    const QString nc = QStringLiteral("00000001");
    const QString clientNonce = cnonce.isEmpty() ? NewClientNonce() : cnonce;
    const QString ha1 = H(userName + u':' + realm + u':' + password);
    const QString ha2 = H(method + u':' + uri);
    // The hashes take the plain values, while the line carries them escaped in quotes. The nc and
    // client nonce hashed here must be the very ones sent below, or the server computes another
    // response.
    const QString response = H(ha1 + u':' + nonce + u':' + nc + u':' + clientNonce + u':' + qop + u':' + ha2);
    QStringList parts;
    parts << QStringLiteral("username=") + quoted(userName) << QStringLiteral("realm=") + quoted(realm)
          << QStringLiteral("nonce=") + quoted(nonce) << QStringLiteral("uri=") + quoted(uri)
          << QStringLiteral("algorithm=") + algorithm << QStringLiteral("response=") + quoted(response)
          << QStringLiteral("qop=") + qop << QStringLiteral("nc=") + nc
          << QStringLiteral("cnonce=") + quoted(clientNonce);
    if (!opaque.isEmpty())
        parts << QStringLiteral("opaque=") + quoted(opaque);
    return QStringLiteral("Authorization: Digest ") + parts.join(QStringLiteral(", "));
}

QString TqxHttpDigest::NewClientNonce()
{
    const quint64 value = QRandomGenerator::system()->generate64();
    // Padded with zeros to a fixed width: 255 gives 00000000000000ff.
    return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0'));
}

void TqxHttpDigest::SplitHeaderLine(const QString &line, QString &name, QString &value)
{
    // Split at the first colon only, so colons in the value, as in a uri, stay. Without any colon
    // the whole line becomes the name, untrimmed, and the value is empty.
    const int colon = int(line.indexOf(u':'));
    name = colon < 0 ? line : line.left(colon).trimmed();
    value = colon < 0 ? QString() : line.mid(colon + 1).trimmed();
}
