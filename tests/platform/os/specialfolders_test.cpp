/*
 * Checks that ShellFolder turns a CSIDL number into a folder path ending in a slash, working from
 * HOME and the XDG variables as they stand at the time of the call. The fixture points HOME into a
 * temporary folder and clears the XDG variables listed in it, so the real account does not
 * influence the results. Tests then layer further overrides on top and compare the answers. Some
 * paths are also checked on disk, because asking for a folder creates it.
 */
#include "platform/os/SpecialFolders.h"

#include "peer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A home folder of the test's own, with every XDG variable cleared.
class ShellFolders : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    // Members are built in declaration order, so m_tmp has to come before m_home, and m_home
    // before m_homeEnv. Destruction runs the other way: the variables are put back before the
    // temporary folder is removed.
    const QString m_home = m_tmp.path() + QStringLiteral("/home");
    peer::ScopedEnv m_homeEnv{"HOME", m_home};
    peer::ScopedEnv m_data{"XDG_DATA_HOME", QString()};
    peer::ScopedEnv m_cache{"XDG_CACHE_HOME", QString()};
    peer::ScopedEnv m_config{"XDG_CONFIG_HOME", QString()};
    peer::ScopedEnv m_docs{"XDG_DOCUMENTS_DIR", QString()};

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(m_home)); }
};

} // namespace

TEST_F(ShellFolders, DefaultsFollowTheHomeFolder)
{
    struct Case {
        int csidl;
        QString path;
    };
    const Case cases[] = {
        {plat::CSIDL_APPDATA, m_home + "/.local/share/"},
        {plat::CSIDL_PERSONAL, m_home + "/Documents/"},
        {plat::CSIDL_FAVORITES, m_home + "/.local/share/orlith/favorites/"},
        {plat::CSIDL_LOCAL_APPDATA, m_home + "/.cache/"},
        {plat::CSIDL_PROFILE, m_home + "/"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(plat::ShellFolder(c.csidl), c.path) << c.csidl;
        EXPECT_TRUE(QFileInfo(c.path).isDir()) << c.csidl; // created when missing
    }
    // A number without a mapping gives an empty string, not the home folder as a fallback.
    for (int unknown : {0, 7, 27, 41, -1})
        EXPECT_EQ(plat::ShellFolder(unknown), QString()) << unknown;
}

TEST_F(ShellFolders, EnvironmentOverridesTakeEffectAtEveryCall)
{
    const QString t = m_tmp.path();
    EXPECT_EQ(plat::ShellFolder(plat::CSIDL_APPDATA), m_home + "/.local/share/");
    {
        // The data value ends in a slash and the cache value does not; both must come back with
        // exactly one.
        peer::ScopedEnv data("XDG_DATA_HOME", t + "/data/");
        peer::ScopedEnv cache("XDG_CACHE_HOME", t + "/cache");
        peer::ScopedEnv docs("XDG_DOCUMENTS_DIR", t + "/docs");
        EXPECT_EQ(plat::ShellFolder(plat::CSIDL_APPDATA), t + "/data/");
        // Favorites have no variable of their own: they hang below the data folder and move with
        // it.
        EXPECT_EQ(plat::ShellFolder(plat::CSIDL_FAVORITES), t + "/data/orlith/favorites/");
        EXPECT_EQ(plat::ShellFolder(plat::CSIDL_LOCAL_APPDATA), t + "/cache/");
        EXPECT_EQ(plat::ShellFolder(plat::CSIDL_PERSONAL), t + "/docs/");
        EXPECT_EQ(plat::ShellFolder(plat::CSIDL_PROFILE), m_home + "/");
    }
    // The inner overrides ended with the block, so a path cached from inside it would show up
    // here.
    EXPECT_EQ(plat::ShellFolder(plat::CSIDL_APPDATA), m_home + "/.local/share/");

    // Relative values are not XDG folders and are ignored.
    peer::ScopedEnv relative("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(plat::ShellFolder(plat::CSIDL_APPDATA), m_home + "/.local/share/");

    // A new HOME is seen at once.
    const QString otherHome = t + "/other";
    ASSERT_TRUE(QDir().mkpath(otherHome));
    peer::ScopedEnv home("HOME", otherHome + "/");
    EXPECT_EQ(plat::ShellFolder(plat::CSIDL_PROFILE), otherHome + "/");
    EXPECT_EQ(plat::ShellFolder(plat::CSIDL_LOCAL_APPDATA), otherHome + "/.cache/");
}

TEST_F(ShellFolders, DocumentsComeFromTheUserDirsFile)
{
    const QString config = m_tmp.path() + "/config";
    ASSERT_TRUE(QDir().mkpath(config));
    QFile dirs(config + "/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n");
    // Closing flushes the text to disk before ShellFolder opens the file by its path.
    dirs.close();
    peer::ScopedEnv configEnv("XDG_CONFIG_HOME", config);
    // $HOME inside the quoted value is expanded with the test's HOME, and the comment line above
    // the entry is skipped.
    EXPECT_EQ(plat::ShellFolder(plat::CSIDL_PERSONAL), m_home + "/Papiere/");
    EXPECT_TRUE(QFileInfo(m_home + "/Papiere").isDir());

    // The variable itself wins over the file.
    peer::ScopedEnv docs("XDG_DOCUMENTS_DIR", m_tmp.path() + "/direct");
    EXPECT_EQ(plat::ShellFolder(plat::CSIDL_PERSONAL), m_tmp.path() + "/direct/");
}
