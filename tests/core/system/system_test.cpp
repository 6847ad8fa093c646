// Folders, instance lock, window search, installed programs and resources of TStringutils.
#include "core/Stringutils.h"

#include "platform/os/Instance.h"
#include "platform/os/SpecialFolders.h"
#include "tests/core/QtPrint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Tests the functions of TStringutils that depend on the system, using real files, locks and
// window endpoints. The UserFolders fixture points HOME, the XDG variables and, in one test, PATH
// into a temporary folder, so that results do not depend on the account running the tests. Each
// test lays out the files it needs, changes the current folder where that matters, and compares
// the paths or answers. TearDown puts the folder and the environment back.
QString q(const char *s) { return QString::fromUtf8(s); }

// Creates missing parent folders and adds the extra permissions to those the file already has. A
// failed ASSERT here returns from this helper but does not stop the calling test.
void writeFile(const QString &path, const QByteArray &content, QFile::Permissions extra = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
    f.close();
    if (extra)
        f.setPermissions(f.permissions() | extra);
}

// A private home with its XDG folders, a current folder of the test's choice, and the old
// environment back afterwards.
class UserFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        base = m_dir.path() + u'/';
        m_oldCwd = QDir::currentPath();
        for (const char *name : kVars) {
            // qgetenv returns empty bytes for an unset variable as well as for an empty one, so
            // whether it was set is remembered separately. TearDown needs that to choose between
            // setting and unsetting.
            m_had.append(qEnvironmentVariableIsSet(name));
            m_old.append(qgetenv(name));
        }
        setEnv("HOME", base + q("home"));
        setEnv("XDG_DATA_HOME", base + q("home/data"));
        setEnv("XDG_CACHE_HOME", base + q("home/cache"));
        setEnv("XDG_CONFIG_HOME", base + q("home/config"));
        setEnv("XDG_DOCUMENTS_DIR", base + q("home/docs"));
        setEnv("XDG_DATA_DIRS", base + q("system"));
        QDir().mkpath(base + q("home"));
    }
    void TearDown() override
    {
        // The current folder goes back first, because m_dir deletes the temporary folder when the
        // fixture is destroyed.
        QDir::setCurrent(m_oldCwd);
        for (int i = 0; i < int(std::size(kVars)); ++i)
            m_had[i] ? qputenv(kVars[i], m_old[i]) : qunsetenv(kVars[i]);
    }
    static void setEnv(const char *name, const QString &value) { qputenv(name, value.toUtf8()); }
    void enter(const QString &folder)
    {
        QDir().mkpath(folder);
        ASSERT_TRUE(QDir::setCurrent(folder));
    }

    // A variable that a test changes has to be listed here, or its new value stays for the tests
    // that follow. PATH is saved too although SetUp leaves it alone.
    static constexpr const char *kVars[] = {"HOME",           "XDG_DATA_HOME",     "XDG_CACHE_HOME", "XDG_CONFIG_HOME",
                                            "XDG_DOCUMENTS_DIR", "XDG_DATA_DIRS", "PATH"};
    QTemporaryDir m_dir;
    QString base;
    QString m_oldCwd;
    // Filled in the order of kVars and read back by the same index.
    QList<bool> m_had;
    QList<QByteArray> m_old;
};

} // namespace

TEST_F(UserFolders, PersonalFolderReplacesAllButLocalDataAndProfile)
{
    // The override is looked for in the current folder, so the test must enter it first. Without a
    // __personal folder there, the user's own folders apply.
    enter(base + q("install"));
    EXPECT_EQ(TStringutils::GetSpecialFolder(plat::CSIDL_APPDATA), base + q("home/data/"));
    EXPECT_EQ(TStringutils::GetSpecialFolder(plat::CSIDL_PERSONAL), base + q("home/docs/"));

    QDir().mkpath(base + q("install/__personal"));
    for (int csidl : {plat::CSIDL_APPDATA, plat::CSIDL_PERSONAL, plat::CSIDL_FAVORITES})
        EXPECT_EQ(TStringutils::GetSpecialFolder(csidl), base + q("install/__personal/")) << csidl;
    EXPECT_EQ(TStringutils::GetSpecialFolder(plat::CSIDL_LOCAL_APPDATA), base + q("home/cache/"));
    EXPECT_EQ(TStringutils::GetSpecialFolder(plat::CSIDL_PROFILE), base + q("home/"));

    // Nothing is cached: removing the folder takes effect at the next call.
    QDir(base + q("install/__personal")).removeRecursively();
    EXPECT_EQ(TStringutils::GetSpecialFolder(plat::CSIDL_APPDATA), base + q("home/data/"));
    // A folder number that is not known gives just the closing slash and no error.
    EXPECT_EQ(TStringutils::GetSpecialFolder(999), q("/"));
}

TEST_F(UserFolders, WizardFolderStandsForItsSiblingDesktopClient)
{
    // In a current folder named wizard, the override is searched in the sibling named desktop
    // client. That sibling does not exist yet, so the first call falls back to the user's data
    // folder.
    enter(base + q("x/wizard"));
    EXPECT_EQ(TStringutils::GetSpecialFolder(plat::CSIDL_APPDATA), base + q("home/data/"));
    QDir().mkpath(base + q("x/desktop client/__personal"));
    EXPECT_EQ(TStringutils::GetSpecialFolder(plat::CSIDL_APPDATA), base + q("x/desktop client/__personal/"));
    QDir().mkpath(base + q("x/wizard/__personal")); // the wizard's own folder does not count
    EXPECT_EQ(TStringutils::GetSpecialFolder(plat::CSIDL_PERSONAL), base + q("x/desktop client/__personal/"));

    // The slash at the end does not count as a level of its own, and the result ends in one again.
    // A bare name has no parent and gives a single slash.
    EXPECT_EQ(TStringutils::GetParentFolder(q("c:/a/b/")), q("c:/a/"));
    EXPECT_EQ(TStringutils::GetParentFolder(q("name")), q("/"));
}

TEST_F(UserFolders, InstalledProgramsByDesktopEntryOrExecutable)
{
    writeFile(base + q("home/data/applications/mail.desktop"),
              "[Desktop Entry]\nType=Application\nName=Thunderbird Mail\nExec=thunderbird\n"
              "[Desktop Action compose]\nName=Write Outlook\n");
    // This entry lies in a subfolder of a system data folder, so the search must cover
    // XDG_DATA_DIRS and go below the applications folder.
    writeFile(base + q("system/applications/sub/web.desktop"), "[Desktop Entry]\nName=Firefox ESR\n");
    writeFile(base + q("bin/opera-browser"), "#!/bin/sh\n", QFile::ExeOwner);
    writeFile(base + q("bin/notes-evolution"), "not executable\n");
    // Replacing PATH keeps programs installed on the machine from turning one of the expected
    // misses into a hit.
    setEnv("PATH", base + q("bin"));

    EXPECT_TRUE(TStringutils::IsMailClientInstalled(q("thunderbird")));
    EXPECT_TRUE(TStringutils::IsMailClientInstalled(q("FIREFOX")));
    EXPECT_TRUE(TStringutils::IsMailClientInstalled(q("Opera")));
    EXPECT_FALSE(TStringutils::IsMailClientInstalled(q("outlook"))); // an action's name is no program
    EXPECT_FALSE(TStringutils::IsMailClientInstalled(q("evolution"))); // not executable
    // An empty text is part of any name, so a plain search for it would report a match.
    EXPECT_FALSE(TStringutils::IsMailClientInstalled(QString()));
}

TEST_F(UserFolders, LoadResourceTextReadsTheInstalledFile)
{
    writeFile(base + q("res/english_hyphens/text/hyphens_txt"), "hy-phen=2\r\nca-f\xC3\xA9=2\r\n");
    writeFile(base + q("res/english_hyphens/text/empty"), "");
    const QString module = base + q("res/english_hyphens");
    // The file path is module, type, name, while the call takes the name before the type. The text
    // is decoded as UTF-8 and keeps its CR LF line ends.
    EXPECT_EQ(TStringutils::LoadResourceText(module, q("hyphens_txt"), q("text")), q("hy-phen=2\r\nca-f\xC3\xA9=2\r\n"));
    EXPECT_THROW(TStringutils::LoadResourceText(module, q("missing"), q("text")), EResourceError);
    // An empty file raises the same error as a missing one, so a caller never receives an empty
    // text for this case.
    EXPECT_THROW(TStringutils::LoadResourceText(module, q("empty"), q("text")), EResourceError);
    EXPECT_THROW(TStringutils::LoadResourceText(base + q("nomodule"), q("hyphens_txt"), q("text")), EResourceError);

    // A relative module lies in the program's folder.
    const QString beside = QCoreApplication::applicationDirPath() + q("/qb_resource_test");
    writeFile(beside + q("/text/one"), "1");
    EXPECT_EQ(TStringutils::LoadResourceText(q("qb_resource_test"), q("one"), q("text")), q("1"));
    // This folder lies beside the test program and outside m_dir, so the fixture would not remove
    // it.
    QDir(beside).removeRecursively();
}

TEST(StringutilsSystem, InstanceLockAndWindowSearch)
{
    // The process id keeps test runs that go on at the same time from seeing each other's lock and
    // window.
    const QString name = QStringLiteral("qb-core-test-%1").arg(::getpid());
    // Asking also takes the lock: the first call finds it free and keeps it, so the second reports
    // a running instance although it comes from the same process.
    EXPECT_FALSE(TStringutils::IsAlreadyRunning(name));
    EXPECT_TRUE(TStringutils::IsAlreadyRunning(name));

    const QString title = QStringLiteral("Quillbox core test %1").arg(::getpid());
    EXPECT_FALSE(TStringutils::WindowExists(title));
    EXPECT_FALSE(TStringutils::FindWindowByClass(title, q("TForm1")));
    plat::WindowEndpoint window;
    ASSERT_TRUE(window.Listen(q("TForm1"), title));
    EXPECT_TRUE(TStringutils::WindowExists(title));
    EXPECT_TRUE(TStringutils::FindWindowByClass(title, q("TForm1")));
    // Title and class must both match; the right title with another class is no hit.
    EXPECT_FALSE(TStringutils::FindWindowByClass(title, q("TOtherForm")));
    window.Close();
    EXPECT_FALSE(TStringutils::WindowExists(title));
}
