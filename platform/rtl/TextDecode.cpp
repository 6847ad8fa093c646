/*
 * DecodeFileText tries the whole input as UTF-8 and, after any error, decodes all of it again in
 * the single-byte encoding, so one text never mixes the two. DecodeWindows1252 skips the trial and
 * maps byte by byte.
 */
#include "platform/rtl/TextDecode.h"

#include <QStringDecoder>

namespace plat {

QString DecodeFileText(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        QStringDecoder cp1252("windows-1252");
        // Qt may come without this codec; Latin-1 then differs only for bytes 0x80 to 0x9F.
        text = cp1252.isValid() ? cp1252(bytes) : QString::fromLatin1(bytes);
    }
    return text;
}

} // namespace plat

namespace plat {

char16_t Windows1252Char(unsigned char byte)
{
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Byte 0x80 reads entry 0 and 0x9F entry 31, the last.
    return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : char16_t(byte);
}

QString DecodeWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = Windows1252Char(static_cast<unsigned char>(bytes[i]));
    return text;
}

} // namespace plat
