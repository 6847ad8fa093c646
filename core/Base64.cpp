/*
 * Converts between bytes and Base64 text, three bytes to four characters at a time through a
 * 24-bit group. The text forms only add the UTF-8 step around the byte forms. Encoding accepts
 * every input, while decoding first strips blanks, then checks length and characters and throws
 * EBase64Error on a mismatch.
 */
#include "core/Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    return -1;
}

} // namespace

QString BytesToBase64(const QByteArray &bytes)
{
    QString out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const qsizetype n = std::min<qsizetype>(3, bytes.size() - i);
        quint32 group = 0;
        for (qsizetype k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<quint8>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 digits and the rest becomes "=". The single byte 0x4D gives group
        // 0x4D0000, digits 19 and 16, hence "TQ==".
        for (int k = 0; k < 4; ++k)
            out += k <= n ? QChar(kAlphabet[(group >> (18 - 6 * k)) & 0x3F]) : QChar(u'=');
    }
    return out;
}

QString StrToBase64(const QString &text) { return BytesToBase64(text.toUtf8()); }

QByteArray Base64ToBytes(const QString &base64)
{
    QString s;
    s.reserve(base64.size());
    for (const QChar c : base64)
        if (c != u'\r' && c != u'\n' && c != u' ' && c != u'\t')
            s += c;
    // Empty or all-blank input is refused here too, which also keeps the padding scan below inside
    // the string.
    if (s.size() < 4 || s.size() % 4 != 0)
        throw EBase64Error(QStringLiteral("Base64ToStr: illegal input length!"));
    int padding = 0;
    while (padding < 2 && s[s.size() - 1 - padding] == u'=')
        ++padding;
    QByteArray out;
    out.reserve(s.size() / 4 * 3);
    for (qsizetype i = 0; i < s.size(); i += 4) {
        quint32 group = 0;
        for (int k = 0; k < 4; ++k) {
            const qsizetype at = i + k;
            int v = valueOf(s[at]);
            // "=" counts as zero bits only within the counted padding at the end; elsewhere it
            // stays -1 and throws.
            if (v < 0 && s[at] == u'=' && at >= s.size() - padding)
                v = 0;
            if (v < 0)
                throw EBase64Error(QStringLiteral("Base64ToStr: illegal character!"));
            group = (group << 6) | quint32(v);
        }
        out += char((group >> 16) & 0xFF);
        out += char((group >> 8) & 0xFF);
        out += char(group & 0xFF);
    }
    // Each "=" stood for one zero byte: "TQ==" decodes to three bytes and loses two.
    out.chop(padding);
    return out;
}

QString Base64ToStr(const QString &base64) { return QString::fromUtf8(Base64ToBytes(base64)); }
