#include "platform/os/Instance.h"

#include "peer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every test gets its own runtime folder, so parallel runs and a real session never meet.
class InstanceLock : public ::testing::Test {
protected:
    QTemporaryDir m_runtime;
    peer::ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.path()};
    // A name of this test alone: the names a process holds stay held until it ends.
    const QString m_name = QStringLiteral("Quillbox.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

} // namespace

TEST_F(InstanceLock, SecondCallInOneProcessFindsTheFirst)
{
    EXPECT_FALSE(plat::InstanceMutex::IsAlreadyRunning(m_name));
    EXPECT_TRUE(plat::InstanceMutex::IsAlreadyRunning(m_name));
    EXPECT_TRUE(plat::InstanceMutex::IsAlreadyRunning(m_name));
    EXPECT_FALSE(plat::InstanceMutex::IsAlreadyRunning(m_name.toLower())); // names compare exactly
    EXPECT_FALSE(plat::InstanceMutex::IsAlreadyRunning("Other\\name with/odd:chars"));
    EXPECT_TRUE(plat::InstanceMutex::IsAlreadyRunning("Other\\name with/odd:chars"));
}

TEST_F(InstanceLock, AnotherProcessSeesTheHolderUntilItEnds)
{
    peer::Process holder("mutex", {{"NAME", m_name}, {"HOLD", "1"}});
    ASSERT_EQ(holder.value("running"), "0");

    peer::Process second("mutex", {{"NAME", m_name}});
    EXPECT_EQ(second.value("running"), "1");
    EXPECT_TRUE(plat::InstanceMutex::IsAlreadyRunning(m_name));

    holder.closeInput(); // the holder ends normally and lets go
    ASSERT_TRUE(holder.waitForExit());
    peer::Process third("mutex", {{"NAME", m_name}});
    EXPECT_EQ(third.value("running"), "0");
}

TEST_F(InstanceLock, AKilledHolderDoesNotBlockForEver)
{
    peer::Process holder("mutex", {{"NAME", m_name}, {"HOLD", "1"}});
    ASSERT_EQ(holder.value("running"), "0");
    holder.kill(); // no chance to clean up: the lock file stays behind
    EXPECT_FALSE(plat::InstanceMutex::IsAlreadyRunning(m_name));
    peer::Process next("mutex", {{"NAME", m_name}});
    EXPECT_EQ(next.value("running"), "1"); // now this process holds it
}

TEST_F(InstanceLock, AFolderOthersCouldReachIsRefused)
{
    const QString folder = m_runtime.path() + QStringLiteral("/quillbox-") + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    // Nothing is locked or found there; the caller carries on as the only instance.
    EXPECT_FALSE(plat::InstanceMutex::IsAlreadyRunning(m_name));
    EXPECT_FALSE(plat::InstanceMutex::IsAlreadyRunning(m_name));
    plat::WindowEndpoint endpoint;
    EXPECT_FALSE(endpoint.Listen("TForm1", "Quillbox"));
    EXPECT_FALSE(plat::WindowExists("Quillbox"));
    EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
}

// Without a runtime folder from the session, the private folder lies in the user's own cache folder,
// never in a shared folder that another user could have created first.
TEST(InstanceRuntimeFolder, WithoutXdgRuntimeDirTheCacheFolderHoldsIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString cache = home.path() + QStringLiteral("/cache");
    struct Case { QString runtime; const char *why; } cases[] = {
        {QString(), "unset"},
        {QString(""), "empty"},
        {QStringLiteral("relative/run"), "not absolute"},
        {home.path() + QStringLiteral("/missing"), "no such folder"},
    };
    for (const auto &c : cases) {
        peer::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        peer::ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
        plat::WindowEndpoint endpoint;
        ASSERT_TRUE(endpoint.Listen("TForm1", "Quillbox")) << c.why;
        const QString folder = cache + QStringLiteral("/quillbox-") + QString::number(::geteuid());
        EXPECT_TRUE(endpoint.ServerPath().startsWith(folder + u'/')) << c.why << ": " << endpoint.ServerPath().toStdString();
        EXPECT_TRUE(plat::WindowExists("Quillbox")) << c.why;
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << c.why;
        endpoint.Close();
        EXPECT_FALSE(plat::WindowExists("Quillbox")) << c.why;
    }
}
