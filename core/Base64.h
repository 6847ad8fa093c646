#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks).
//
// The text forms work on the UTF-8 bytes of the text; the byte forms on raw bytes.
// Decoding skips line breaks and blanks (as wrapped Base64 carries them) and refuses any other
// character outside the alphabet, and any "=" that is not padding at the end.
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>

// Raised by Base64ToStr with "Base64ToStr: illegal input length!" or "Base64ToStr: illegal character!".
class EBase64Error : public Exception {
public:
    using Exception::Exception;
};

QString StrToBase64(const QString &text);      // empty text -> empty text
QString BytesToBase64(const QByteArray &bytes);
QString Base64ToStr(const QString &base64);    // decoded bytes read as UTF-8
QByteArray Base64ToBytes(const QString &base64);
