#pragma once
// Text of a file or resource: UTF-8 (a byte-order mark is skipped); bytes that are not valid
// UTF-8 are read as Windows-1252, the encoding of older files.
#include <QByteArray>
#include <QString>

namespace plat {
QString DecodeFileText(QByteArray bytes);

// The character a Windows-1252 byte stands for. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number, as in
// browsers; every byte outside 0x80-0x9F is its Latin-1 character.
char16_t Windows1252Char(unsigned char byte);
// Windows-1252 bytes as text (also what browsers read for ISO-8859-1 and US-ASCII).
QString DecodeWindows1252(const QByteArray &bytes);
} // namespace plat
