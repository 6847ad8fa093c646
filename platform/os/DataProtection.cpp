/*
 * Encrypts values with a per-user key kept in a file, and decrypts them again. The text functions
 * wrap ProtectBytes and UnprotectBytes, which both get the key from userKey; it looks in the
 * process-wide cache g_keys, then in the file, and makes the file when there is none. The two
 * directions fail differently: protecting raises an error, so nothing is stored unprotected by
 * mistake, while unprotecting gives nothing or an empty text.
 */
#include "platform/os/DataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
constexpr char FormatVersion = 1;
// Binds every value to this use of the key.
const QByteArray AssociatedData = QByteArrayLiteral("quillbox data protection 1");

// Held by userKey during the file work too, so that threads asking at the same time do not each
// make a key.
std::mutex g_keyMutex;
// Entries stay until the process ends; a key file changed later is not noticed.
QHash<QString, QByteArray> g_keys; // by key file path

QString configFolder()
{
    const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    // A relative path is passed over, since its meaning would change with the working directory.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::cleanPath(QString::fromLocal8Bit(qgetenv("HOME")) + QStringLiteral("/.config"));
}

// Missing folders of the path are made readable by the user only.
void makeFolders(const QString &folder)
{
    // Expects an absolute path, as the leading slash is put back: "/home/u/.config" tries "/home",
    // "/home/u" and "/home/u/.config". Folders that exist already are left with the mode they
    // have.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray p = QFile::encodeName(path);
        if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
            throw EDataProtectionError(QStringLiteral("Cannot make the folder %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    }
}

// The key file's 32 bytes; std::nullopt when the file does not exist; raises when it is damaged.
std::optional<QByteArray> readKey(const QByteArray &path, bool &damaged)
{
    damaged = false;
    // O_NOFOLLOW makes the open fail when the key file's own name is a symbolic link; that raises
    // an error and does not count as a missing key.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw EDataProtectionError(QStringLiteral("Cannot read the protection key: ") + QString::fromLocal8Bit(strerror(errno)));
    }
    // One byte more than a key is asked for, so that a file that is too long shows up: it gives 33
    // bytes, not 32, and counts as damaged just like a short one.
    QByteArray key(KeySize + 1, '\0');
    qsizetype got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, size_t(key.size() - got));
        if (n <= 0)
            break;
        got += n;
    }
    struct stat st {};
    // Mode 0644 has 044 in common with 077 and is narrowed; 0600 has nothing in common and is left
    // alone.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077))
        ::fchmod(fd, 0600); // a key others could read is narrowed back to the user
    ::close(fd);
    if (got != KeySize) {
        // Both a missing and a damaged file return nothing; this flag lets userKey move the
        // damaged one aside first.
        damaged = true;
        return std::nullopt;
    }
    key.resize(KeySize);
    return key;
}

// A new random key, written to a private temporary file and linked into place, so that a
// reader never sees half a key and two processes never replace each other's key.
void createKey(const QString &path)
{
    QByteArray key(KeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), KeySize) != 1)
        throw EDataProtectionError(QStringLiteral("The random source failed"));
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data()); // mode 0600
    if (fd < 0)
        throw EDataProtectionError(QStringLiteral("Cannot write the protection key: ") + QString::fromLocal8Bit(strerror(errno)));
    // The bytes are forced to disk before the file gets its final name, so that name does not
    // stand for a key that a crash could still lose.
    const bool written = ::write(fd, key.constData(), KeySize) == KeySize && ::fsync(fd) == 0;
    ::close(fd);
    const QByteArray target = QFile::encodeName(path);
    // link refuses to replace an existing name. EEXIST therefore means that another process was
    // first, and counts as success: its key is the one to use.
    const bool linked = written && (::link(temp.constData(), target.constData()) == 0 || errno == EEXIST);
    // Kept because unlink may change errno.
    const int linkError = errno;
    ::unlink(temp.constData());
    if (!linked)
        throw EDataProtectionError(QStringLiteral("Cannot write the protection key: ") + QString::fromLocal8Bit(strerror(linkError)));
}

QByteArray userKey()
{
    const QString path = DataProtectionKeyPath();
    std::lock_guard<std::mutex> lock(g_keyMutex);
    const auto cached = g_keys.constFind(path);
    if (cached != g_keys.constEnd())
        return cached.value();
    makeFolders(QFileInfo(path).absolutePath());
    const QByteArray nativePath = QFile::encodeName(path);
    // createKey hands back no key; the next round reads it from the file, so the key used is the
    // one on disk even when another process made it. A first run thus creates in round one and
    // reads in round two.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool damaged = false;
        if (auto key = readKey(nativePath, damaged)) {
            g_keys.insert(path, *key);
            return *key;
        }
        // Moving the file also frees its name; otherwise createKey would take the damaged file for
        // another process's key and the next round would read it again.
        if (damaged) // values made with it are lost either way; keep the file for inspection
            ::rename(nativePath.constData(), (nativePath + ".damaged").constData());
        createKey(path);
    }
    throw EDataProtectionError(QStringLiteral("The protection key cannot be made"));
}

// Frees the context on every way out, exceptions included. It must not be copied, as both copies
// would free the same context.
struct CipherContext {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

QString DataProtectionKeyPath()
{
    return configFolder() + QStringLiteral("/orlith/quillbox/dataprotection.key");
}

QByteArray ProtectBytes(const QByteArray &plain)
{
    const QByteArray key = userKey();
    // The parts lie one after another: 5 bytes of text give 1 + 12 + 5 + 16 = 34, with the cipher
    // text at offset 13 and the tag at 18. GCM does not pad, so cipher text and plain text are
    // equally long.
    QByteArray out(1 + NonceSize + plain.size() + TagSize, '\0');
    out[0] = FormatVersion;
    auto *nonce = reinterpret_cast<unsigned char *>(out.data() + 1);
    // A new nonce for each value: using one twice with the same key would break GCM's protection.
    // It also makes equal texts encrypt differently.
    if (RAND_bytes(nonce, NonceSize) != 1)
        throw EDataProtectionError(QStringLiteral("The random source failed"));
    auto *cipher = reinterpret_cast<unsigned char *>(out.data() + 1 + NonceSize);
    auto *tag = cipher + plain.size();
    CipherContext c;
    int len = 0, total = 0;
    // The order matters: the cipher first, then the nonce length, then key and nonce together. The
    // update with a null output feeds in the associated data, and the tag can be fetched only
    // after the final step. The chain stops at the first failure.
    const bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()), nonce) == 1
        && EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(AssociatedData.constData()),
                             int(AssociatedData.size())) == 1
        && EVP_EncryptUpdate(c.ctx, cipher, &len, reinterpret_cast<const unsigned char *>(plain.constData()),
                             int(plain.size())) == 1
        && (total = len, EVP_EncryptFinal_ex(c.ctx, cipher + total, &len) == 1)
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, TagSize, tag) == 1;
    if (!ok)
        throw EDataProtectionError(QStringLiteral("The value could not be encrypted"));
    return out;
}

std::optional<QByteArray> UnprotectBytes(const QByteArray &blob)
{
    // The shortest valid value is 29 bytes, an empty text. This check also keeps cipherSize below
    // from going negative.
    if (blob.size() < 1 + NonceSize + TagSize || blob[0] != FormatVersion)
        return std::nullopt;
    QByteArray key;
    try {
        key = userKey();
    } catch (const EDataProtectionError &) {
        return std::nullopt;
    }
    const auto *nonce = reinterpret_cast<const unsigned char *>(blob.constData() + 1);
    const auto *cipher = nonce + NonceSize;
    const int cipherSize = int(blob.size()) - 1 - NonceSize - TagSize;
    QByteArray plain(cipherSize, '\0');
    // A copy, because the control call takes a pointer to writable memory.
    QByteArray tag(reinterpret_cast<const char *>(cipher + cipherSize), TagSize);
    CipherContext c;
    int len = 0;
    // Mirrors ProtectBytes and needs the same associated data. The bytes are decrypted into plain
    // before they are verified; only the final step compares the tag, so plain may not be used
    // unless the whole chain succeeded.
    const bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()), nonce) == 1
        && EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(AssociatedData.constData()),
                             int(AssociatedData.size())) == 1
        && EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(plain.data()), &len, cipher, cipherSize) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1
        && EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(plain.data()) + len, &len) == 1;
    if (!ok)
        return std::nullopt;
    return plain;
}

QString ProtectToBase64(const QString &plain)
{
    return QString::fromLatin1(ProtectBytes(plain.toUtf8()).toBase64());
}

QString UnprotectFromBase64(const QString &base64)
{
    // Strict decoding: by default Qt skips characters that are not Base64, which would hide a
    // changed value until the tag check.
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    const auto plain = UnprotectBytes(*decoded);
    // An empty result can also be a protected empty text; callers can not tell it from a failure
    // here.
    return plain ? QString::fromUtf8(*plain) : QString();
}

QString ProtectText(const QString &plain)
{
    return ProtectedTextMarker + ProtectToBase64(plain);
}

bool IsProtectedText(const QString &stored)
{
    // Looks only at the prefix, not at whether the rest decrypts.
    return stored.startsWith(ProtectedTextMarker);
}

QString UnprotectText(const QString &stored)
{
    if (!IsProtectedText(stored))
        return stored;
    return UnprotectFromBase64(stored.mid(ProtectedTextMarker.size()));
}

} // namespace plat
