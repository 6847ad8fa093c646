// Password protection with the per-user key.
#include "platform/os/DataProtection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Each test gets its own configuration folder, so its own key.
class DataProtectionTest : public ::testing::Test {
protected:
    // The key path follows XDG_CONFIG_HOME, so the variable must be redirected before a test makes
    // its first call. The old value is kept for TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", saved); }
    // Gives an empty array when the key file cannot be opened, so a missing key shows up as a
    // wrong size in the comparisons.
    QByteArray keyBytes() const
    {
        QFile f(plat::DataProtectionKeyPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir config;
    QByteArray saved;
};

TEST_F(DataProtectionTest, RoundTripWithoutTheSecretInClear)
{
    // The samples cover the empty string, a single character, hex digits, text outside Latin-1
    // including a surrogate pair, a long value, and a secret that itself begins like a marked
    // value and must still be encrypted.
    const QString secrets[] = {"", "p", "5f933566e6a228758725650790720349", QString::fromUtf8("Pässwörd \u2122 \U0001F511"),
                               QString(5000, 'x'), "{qbprotected}looks marked"};
    for (const QString &secret : secrets) {
        SCOPED_TRACE(secret.left(40).toStdString());
        const QString stored = plat::ProtectText(secret);
        EXPECT_TRUE(plat::IsProtectedText(stored));
        EXPECT_TRUE(stored.startsWith(plat::ProtectedTextMarker));
        // Shorter secrets are left out: the empty string is contained in every string, and a lone
        // "p" can turn up in Base64 by chance.
        if (secret.size() > 2) {
            EXPECT_FALSE(stored.contains(secret));
            EXPECT_FALSE(stored.toLatin1().contains(secret.toUtf8().toBase64()));
        }
        EXPECT_EQ(plat::UnprotectText(stored), secret);
        EXPECT_NE(plat::ProtectText(secret), stored); // a fresh nonce every time

        // The Base64 pair carries no marker, so its caller has to know that the value is
        // protected.
        const QString bare = plat::ProtectToBase64(secret);
        EXPECT_FALSE(plat::IsProtectedText(bare));
        EXPECT_EQ(plat::UnprotectFromBase64(bare), secret);
    }
}

TEST_F(DataProtectionTest, KeyFileIsPrivateAndKept)
{
    const QString path = plat::DataProtectionKeyPath();
    EXPECT_EQ(path, config.path() + "/orlith/quillbox/dataprotection.key");
    // Asking for the path creates nothing; the key appears with the first ProtectText.
    EXPECT_FALSE(QFile::exists(path));
    const QString stored = plat::ProtectText("secret");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray key = keyBytes();
    EXPECT_EQ(key.size(), 32);
    // A second call must reuse the key. A new one would make everything stored earlier unreadable.
    plat::ProtectText("another");
    EXPECT_EQ(keyBytes(), key);
    EXPECT_EQ(plat::UnprotectText(stored), "secret");
    // Nothing but the key file lies in the folder (no temporary file left behind).
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList({"dataprotection.key"}));
}

TEST_F(DataProtectionTest, UnmarkedValuesAreReadAsPlainText)
{
    // Without the marker at the very start the text comes back unchanged. A missing brace or a
    // leading space is enough to make it plain text.
    for (const char *old : {"", "secret", "5f933566e6a228758725650790720349", "qbprotected}", " {qbprotected}x"})
        EXPECT_EQ(plat::UnprotectText(old), old);
}

TEST_F(DataProtectionTest, DamagedOrForeignValuesReadAsEmpty)
{
    const QString stored = plat::ProtectText("secret");
    // Strips the marker and decodes the rest, so that single bytes can be altered and wrapped
    // again by the lambda below.
    const QByteArray blob = QByteArray::fromBase64(stored.mid(plat::ProtectedTextMarker.size()).toLatin1());
    auto marked = [](const QByteArray &bytes) { return plat::ProtectedTextMarker + QString::fromLatin1(bytes.toBase64()); };

    QByteArray flipped = blob;
    flipped[14] = char(flipped[14] ^ 0x01); // in the cipher text
    QByteArray badTag = blob;
    badTag[badTag.size() - 1] = char(badTag[badTag.size() - 1] ^ 0x80);
    QByteArray badVersion = blob;
    badVersion[0] = 9;
    // Besides the altered bytes, the cases cover a value one byte short, one cut to 10 bytes, a
    // marker with nothing behind it, and text that is not Base64. Each must read as empty, never
    // as the stored text or as garbage.
    const QString cases[] = {marked(flipped), marked(badTag), marked(badVersion), marked(blob.left(blob.size() - 1)),
                             marked(blob.left(10)), plat::ProtectedTextMarker, plat::ProtectedTextMarker + "not base64 !!"};
    for (const QString &value : cases) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(plat::UnprotectText(value), "");
    }
    EXPECT_EQ(plat::UnprotectFromBase64("@@@"), "");

    // A value of another user (another key) does not decrypt either.
    QTemporaryDir other;
    // The new folder has no key from the first one, so the intact value fails too. TearDown still
    // restores the variable, as it uses the value saved in SetUp.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    EXPECT_EQ(plat::UnprotectText(stored), "");
}

TEST_F(DataProtectionTest, DamagedKeyFileIsSetAsideAndReplaced)
{
    const QString path = plat::DataProtectionKeyPath();
    // Opening a file for writing does not create its parent folders, and no call has made them
    // yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Five bytes instead of the 32 of a real key.
    f.write("short");
    f.close();
    const QString stored = plat::ProtectText("secret");
    EXPECT_EQ(plat::UnprotectText(stored), "secret");
    EXPECT_EQ(keyBytes().size(), 32);
    // The unusable file is kept under a new name, not overwritten.
    EXPECT_TRUE(QFile::exists(path + ".damaged"));
}

} // namespace
