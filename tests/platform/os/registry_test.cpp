/*
 * Checks that TRegistry keeps Windows-style keys and typed values in files below the configuration
 * folder and finds them again. A test opens a key, writes values and reads them back, in several
 * cases through a second TRegistry, so that the result does not come from the first object's own
 * state. The tests share no data, because the fixture gives each one its own folder. The last two
 * deal with how the file is written: from two threads at once, and as seldom as possible.
 */
#include "platform/os/Registry.h"

#include "peer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <sys/stat.h>

namespace {

// m_config comes first because m_env reads its path. StorageFile() follows XDG_CONFIG_HOME, which
// keeps the tests out of the user's own settings.
class Registry : public ::testing::Test {
protected:
    QTemporaryDir m_config;
    peer::ScopedEnv m_env{"XDG_CONFIG_HOME", m_config.path()};

    static QStringList names(const TStringList &list) { return list.ToQStringList(); }
};

// The 16-byte window position: width, height, left, top as little-endian 32-bit integers.
QByteArray position(qint32 width, qint32 height, qint32 left, qint32 top)
{
    // Fixed offsets and byte order make the result the same on any machine: left = -8 becomes f8
    // ff ff ff at offset 8.
    QByteArray bytes(16, '\0');
    qToLittleEndian(width, bytes.data());
    qToLittleEndian(height, bytes.data() + 4);
    qToLittleEndian(left, bytes.data() + 8);
    qToLittleEndian(top, bytes.data() + 12);
    return bytes;
}

} // namespace

TEST_F(Registry, TypedValuesSurviveANewObject)
{
    const QString key = QStringLiteral("\\Software\\orlith\\quillbox\\mainform\\frmPreviewBrowser");
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_FALSE(reg.OpenKey(key, false));
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteBinaryData("position", position(222, 192, -8, 1080));
        // Quotes, semicolon, equals sign and line break can have a meaning in an ini file, so they
        // must be stored in a way that brings them back unchanged.
        reg.WriteString("caption", QStringLiteral("Vorschau \u2013 \"quoted\"; =x\nline"));
        reg.WriteInteger("width", -50);
        reg.WriteBool("visible", true);
        reg.WriteString("empty", QString());
        reg.CloseKey();
    }
    EXPECT_TRUE(QFileInfo(m_config.path() + "/orlith/registry.ini").isFile());
    EXPECT_EQ(TRegistry::StorageFile(HKEY_CURRENT_USER), m_config.path() + "/orlith/registry.ini");

    // No SetRootKey() here: a new object starts at HKEY_CURRENT_USER, the root written above.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, false));
    EXPECT_EQ(reg.GetDataSize("position"), 16);
    EXPECT_EQ(reg.GetDataType("position"), TRegDataType::rdBinary);
    EXPECT_EQ(reg.ReadBinaryData("position"), position(222, 192, -8, 1080));
    qint32 record[4] = {};
    EXPECT_EQ(reg.ReadBinaryData("position", record, sizeof record), 16);
    EXPECT_EQ(qFromLittleEndian(record[2]), -8);
    EXPECT_EQ(reg.ReadString("caption"), QStringLiteral("Vorschau \u2013 \"quoted\"; =x\nline"));
    EXPECT_EQ(reg.ReadInteger("width"), -50);
    EXPECT_TRUE(reg.ReadBool("visible"));
    EXPECT_EQ(reg.GetDataSize("width"), 4);
    // An empty string and a missing value read alike, so ValueExists() has to tell them apart.
    EXPECT_EQ(reg.ReadString("empty"), QString());
    EXPECT_TRUE(reg.ValueExists("empty"));
    EXPECT_EQ(reg.CurrentPath(), "Software\\orlith\\quillbox\\mainform\\frmPreviewBrowser");
}

TEST_F(Registry, KeysAndValuesIgnoreLetterCaseAndKeepTheirOwn)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Orlith\\Quillbox\\MainForm\\", true));
    reg.WriteInteger("Width", 10);
    reg.CloseKey();

    ASSERT_TRUE(reg.OpenKey("\\software\\orlith\\quillbox\\mainform", false));
    // The path comes back in the spelling the key was created with, not the one used to open it.
    EXPECT_EQ(reg.CurrentPath(), "Software\\Orlith\\Quillbox\\MainForm");
    EXPECT_EQ(reg.ReadInteger("WIDTH"), 10);
    reg.WriteInteger("width", 11); // the same value, not a second one
    TStringList values;
    reg.GetValueNames(values);
    EXPECT_EQ(names(values), QStringList{"Width"});
    EXPECT_EQ(reg.ReadInteger("Width"), 11);

    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\ORLITH", false));
    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists("\\software\\orlith\\QUILLBOX\\mainform"));
    ASSERT_TRUE(reg.OpenKey("\\software\\orlith\\quillbox", true));
    ASSERT_TRUE(reg.CreateKey("columns"));
    TStringList keys;
    reg.GetKeyNames(keys);
    // By character code M (77) would come before c (99).
    EXPECT_EQ(names(keys), (QStringList{"columns", "MainForm"})); // sorted without regard to case
    EXPECT_TRUE(reg.HasSubKeys());
}

TEST_F(Registry, MissingValuesAndWrongTypes)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\orlith\\quillbox", true));
    reg.WriteString("name", "x");
    reg.WriteInteger("count", 3);
    reg.WriteBinaryData("blob", QByteArray(20, 'a'));

    // Turns the outcome into text: a call that does not throw gives the marker, which matches no
    // expected message.
    auto message = [&](auto fn) {
        try {
            fn();
        } catch (const ERegistryException &e) {
            return e.Message;
        }
        return QStringLiteral("<no exception>");
    };
    EXPECT_EQ(message([&] { reg.ReadInteger("missing"); }), "Failed to get data for 'missing'");
    EXPECT_EQ(message([&] { reg.ReadBool("missing"); }), "Failed to get data for 'missing'");
    EXPECT_EQ(message([&] { reg.ReadInteger("name"); }), "Invalid data type for 'name'");
    EXPECT_EQ(message([&] { reg.ReadString("count"); }), "Invalid data type for 'count'");
    EXPECT_EQ(message([&] { reg.ReadBinaryData("count"); }), "Invalid data type for 'count'");
    char small[16];
    // The 20 bytes do not fit into 16, and the call throws instead of cutting them off.
    EXPECT_EQ(message([&] { reg.ReadBinaryData("blob", small, sizeof small); }), "Invalid data type for 'blob'");
    // Missing text and binary data read as empty, unlike the missing integer and flag above, which
    // throw.
    EXPECT_EQ(reg.ReadString("missing"), QString());
    EXPECT_TRUE(reg.ReadBinaryData("missing").isEmpty());
    EXPECT_EQ(reg.ReadBinaryData("missing", small, sizeof small), 0);
    EXPECT_EQ(reg.GetDataSize("missing"), -1);
    EXPECT_EQ(reg.GetDataSize("name"), 4); // "x" and its terminating zero, two bytes each
    EXPECT_EQ(reg.GetDataType("missing"), TRegDataType::rdUnknown);

    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\orlith\\quillbox"));
    EXPECT_EQ(reg.ReadInteger("count"), 3);
    EXPECT_EQ(message([&] { reg.WriteInteger("count", 4); }), "Failed to set data for 'count'");
    EXPECT_FALSE(reg.DeleteValue("count"));
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\nothing"));
}

TEST_F(Registry, NamesWithAwkwardCharactersRoundTrip)
{
    // Column keys are named after header texts, one of which ends in a blank.
    const QStringList keyNames = {"Title ", ".txt", "a/b", "100%", "%25", "General", "x=y;z", "\u00dcbersicht"};
    // The empty name is a value of its own and must not be mixed up with %default. In the same way
    // the key %25 must not come back as %, which would happen if names were unescaped on reading
    // without being escaped on writing.
    const QStringList valueNames = {"", "a/b", "%default", "100%", ".hidden", "with space ", "\u00e9t\u00e9"};
    {
        TRegistry reg;
        for (const QString &k : keyNames) {
            // The backslash separates keys and the slash does not, so a/b is one key and not b
            // below a.
            ASSERT_TRUE(reg.OpenKey("\\Software\\orlith\\quillbox\\columns\\" + k, true)) << k.toStdString();
            // Each value holds its index, so two names that fell together would show as a wrong
            // number: a/b must read 1 and 100% must read 3.
            for (int i = 0; i < valueNames.size(); ++i)
                reg.WriteInteger(valueNames[i], i);
        }
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\orlith\\quillbox\\columns", false));
    TStringList keys;
    reg.GetKeyNames(keys);
    // GetKeyNames() sorts without regard to case, so the expected list uses the same comparison.
    // For value names the order is not checked, and both sides are sorted below.
    QStringList expectedKeys = keyNames;
    std::sort(expectedKeys.begin(), expectedKeys.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(keys.ToQStringList(), expectedKeys);
    for (const QString &k : keyNames) {
        ASSERT_TRUE(reg.OpenKey("\\Software\\orlith\\quillbox\\columns\\" + k, false)) << k.toStdString();
        TStringList values;
        reg.GetValueNames(values);
        QStringList got = values.ToQStringList(), want = valueNames;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << k.toStdString();
        for (int i = 0; i < valueNames.size(); ++i)
            EXPECT_EQ(reg.ReadInteger(valueNames[i]), i);
    }
    EXPECT_FALSE(reg.KeyExists("\\Software\\orlith\\quillbox\\columns\\Title")); // the blank counts
}

TEST_F(Registry, RelativePathsDeletionAndRoots)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software", true));
    ASSERT_TRUE(reg.OpenKey("orlith\\quillbox", true)); // below the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\orlith\\quillbox");
    reg.WriteInteger("wizard", 1);
    // Creates columns and Title in one call and makes Title the open key, hence the absolute path
    // back.
    ASSERT_TRUE(reg.OpenKey("columns\\Title", true));
    reg.WriteInteger("width", 5);
    ASSERT_TRUE(reg.OpenKey("\\Software\\orlith\\quillbox", false));
    reg.WriteInteger("columns", 9); // a value named like a sub-key is its own thing

    // Deletes the key together with its sub-key Title, but not the value of the same name in the
    // open key.
    EXPECT_TRUE(reg.DeleteKey("columns"));
    EXPECT_FALSE(reg.KeyExists("columns"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\orlith\\quillbox\\columns\\Title"));
    EXPECT_EQ(reg.ReadInteger("columns"), 9);
    EXPECT_FALSE(reg.DeleteKey("columns"));
    EXPECT_TRUE(reg.DeleteValue("WIZARD"));
    EXPECT_FALSE(reg.ValueExists("wizard"));
    EXPECT_FALSE(reg.DeleteValue("wizard"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\orlith\\quillbox")); // an emptied key stays

    // The machine root is a file of its own; the classes root has no storage here.
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.KeyExists("\\Software\\orlith\\quillbox"));
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Clients\\Mail\\Reader", true));
    EXPECT_NE(TRegistry::StorageFile(HKEY_LOCAL_MACHINE), TRegistry::StorageFile(HKEY_CURRENT_USER));
    EXPECT_TRUE(QFileInfo(TRegistry::StorageFile(HKEY_LOCAL_MACHINE)).isFile());
    reg.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\Clients"));
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(reg.OpenKey("htmlfile\\shell\\open\\command", true));
    // After the failed OpenKey() a write throws instead of landing in the key that was open
    // before.
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
    EXPECT_TRUE(TRegistry::StorageFile(HKEY_CLASSES_ROOT).isEmpty());
}

TEST_F(Registry, TheMainThreadAndAWorkerWriteTheSameFile)
{
    constexpr int kValues = 40;
    // Returns false instead of asserting, because it also runs on the worker. Each call has its
    // own TRegistry, so the threads meet only in the storage behind it.
    auto writeAll = [](const QString &key) {
        TRegistry reg;
        if (!reg.OpenKey(key, true))
            return false;
        for (int i = 0; i < kValues; ++i)
            reg.WriteInteger(QStringLiteral("v%1").arg(i), i);
        return true;
    };
    std::atomic<bool> workerOk{false};
    std::thread worker([&] { workerOk = writeAll("\\Software\\orlith\\quillbox\\worker"); });
    const bool mainOk = writeAll("\\Software\\orlith\\quillbox\\main");
    // Joined before the first ASSERT: leaving the test with a std::thread still joinable would end
    // the whole program.
    worker.join();
    ASSERT_TRUE(mainOk);
    ASSERT_TRUE(workerOk);

    TRegistry reg;
    for (const char *key : {"\\Software\\orlith\\quillbox\\worker", "\\Software\\orlith\\quillbox\\main"}) {
        ASSERT_TRUE(reg.OpenKey(key, false)) << key;
        TStringList values;
        reg.GetValueNames(values);
        // A write replaces the whole file, so a thread working from an outdated copy would wipe
        // out values of the other; then fewer than 40 would be left here.
        EXPECT_EQ(values.Count(), kValues) << key;
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("v%1").arg(kValues - 1)), kValues - 1);
    }
}

// A list's layout written as one batch reaches the file once, at its end; a value written again
// unchanged leaves the file alone (each write of the file costs a disk write while the program
// closes).
TEST_F(Registry, ABatchIsWrittenOnceAndAnUnchangedValueNotAtAll)
{
    const QString file = TRegistry::StorageFile(HKEY_CURRENT_USER);
    const QString key = QStringLiteral("\\Software\\orlith\\quillbox\\columns\\Title");
    TRegistry writer;
    writer.BeginBatch();
    ASSERT_TRUE(writer.OpenKey(key, true));
    writer.WriteInteger("width", 120);
    writer.WriteBool("visible", true);
    writer.CloseKey();
    // A missing file gives an empty array, so the check before EndBatch() also holds while the
    // file does not exist yet.
    const auto onDisk = [&file] {
        QFile stored(file);
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    };
    EXPECT_FALSE(onDisk().contains("dword:120")) << "nothing on disk before the batch ends";
    EXPECT_TRUE(writer.EndBatch());
    EXPECT_TRUE(onDisk().contains("dword:120"));
    {
        TRegistry reader;
        ASSERT_TRUE(reader.OpenKey(key, false));
        EXPECT_EQ(reader.ReadInteger("width"), 120);
        EXPECT_TRUE(reader.ReadBool("visible"));
    }

    // The file is replaced by every write: an unchanged value keeps the very same file.
    const auto identity = [&file] {
        // Inode and modification time are compared together: a replacement may get a freed inode
        // number again, and the time can then still tell it apart.
        struct stat info {};
        ::stat(QFile::encodeName(file).constData(), &info);
        return std::make_pair(info.st_ino, info.st_mtim.tv_nsec);
    };
    const auto before = identity();
    // The batch is over, so from here a changed value reaches the file at once; the equal identity
    // shows that neither of the two calls wrote.
    ASSERT_TRUE(writer.OpenKey(key, false));
    writer.WriteInteger("width", 120);
    writer.WriteBool("visible", true);
    EXPECT_EQ(identity(), before);
    // The counter-check: a different value must replace the file, or the comparison above would
    // also pass for an object that had stopped writing.
    writer.WriteInteger("width", 140);
    EXPECT_NE(identity(), before);
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey(key, false));
    EXPECT_EQ(reader.ReadInteger("width"), 140);
}
