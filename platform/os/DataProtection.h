#pragma once
// Per-user protection of stored passwords: AES-256-GCM with a random key that only the user can
// read ("orlith/quillbox/dataprotection.key" in the user's configuration folder, $XDG_CONFIG_HOME
// or ~/.config; 32 bytes, mode 0600, made on first use).
//
// Two text forms:
//  - marked text, for values stored as element text: ProtectedTextMarker followed by Base64.
//    UnprotectText reads a value without the marker as the plain text it is (files written before
//    protection existed);
//  - bare Base64, for files that mark a protected value themselves (an attribute protected="true").
// A protected value that does not decrypt (changed, cut, from another user or machine) reads as an
// empty text; it is never returned in its stored form.
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace plat {

// The key cannot be read or made, or the random source fails.
class EDataProtectionError : public Exception {
public:
    using Exception::Exception;
};

inline const QString ProtectedTextMarker = QStringLiteral("{qbprotected}");

QString ProtectText(const QString &plain);      // marker + Base64; raises EDataProtectionError
QString UnprotectText(const QString &stored);   // plain for unmarked values, "" when it does not decrypt
bool IsProtectedText(const QString &stored);

QString ProtectToBase64(const QString &plain);        // raises EDataProtectionError
QString UnprotectFromBase64(const QString &base64);   // "" when it does not decrypt

// The binary form: version byte, 12-byte nonce, cipher text, 16-byte tag.
QByteArray ProtectBytes(const QByteArray &plain);                 // raises EDataProtectionError
std::optional<QByteArray> UnprotectBytes(const QByteArray &blob); // nothing when it does not decrypt

QString DataProtectionKeyPath();

} // namespace plat
