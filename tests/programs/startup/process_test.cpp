// The Quillbox program itself, started as its own process in a private session.
#include "mainwindow/StartUp.h"
#include "platform/os/Instance.h"
#include "tests/programs/ProgramTestSupport.h"

#include <QHash>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kWarning = QStringLiteral("message box: You can only run one instance of Quillbox at a time.");

// This process plays the running instance: it holds the program's lock and, where a test wants
// it, its main window. A process takes a lock once for its life, so these tests share one folder.
class SecondInstance : public ::testing::Test {
protected:
    static QTemporaryDir &folder(int which)
    {
        static QTemporaryDir runtime(QStringLiteral("/tmp/qbrt-XXXXXX"));
        static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/qbhome-XXXXXX"));
        return which == 0 ? runtime : home;
    }
    progtest::ScopedEnv m_runtime{"XDG_RUNTIME_DIR", folder(0).path()};
    progtest::ScopedEnv m_home{"HOME", folder(1).path()};

    void SetUp() override
    {
        ASSERT_TRUE(folder(0).isValid() && folder(1).isValid());
        static const bool taken = !plat::InstanceMutex::IsAlreadyRunning(QStringLiteral("Quillbox"));
        ASSERT_TRUE(taken);
    }
};

struct ForwardCase {
    const char *name;
    QString argument;
    quint32 kind;
    QString text;
};
void PrintTo(const ForwardCase &c, std::ostream *os) { *os << c.name; }


class SecondInstanceForwards : public SecondInstance, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(SecondInstanceForwards, HandsItsAddressToTheWindowAndEnds)
{
    const ForwardCase &c = GetParam();
    progtest::RecordingWindow window;
    ASSERT_TRUE(window.listen(QStringLiteral("TForm1"), QStringLiteral("Quillbox")));

    const progtest::Finished run = progtest::runToEnd(progtest::QuillboxProgram(), {c.argument});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.err.contains(QLatin1String("message box"))) << run.err.toStdString();
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].kind, c.kind);
    EXPECT_EQ(window.received[0].text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SecondInstanceForwards,
    ::testing::Values(ForwardCase{"Page", "http://example.com/a b?c=d&e", 0, "http://example.com/a b?c=d&e"},
                      ForwardCase{"Feed", "feed://http://example.com/rss", 1, "http://example.com/rss"},
                      ForwardCase{"FeedWithoutScheme", "feed://example.com/rss", 1, "example.com/rss"},
                      ForwardCase{"CapitalMarker", "FEED://example.com/rss", 0, "FEED://example.com/rss"},
                      ForwardCase{"NonLatin", "http://example.com/Grüße/日本", 0, "http://example.com/Grüße/日本"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SecondInstance, WithoutAddressWarnsAndSendsNothing)
{
    progtest::RecordingWindow window;
    ASSERT_TRUE(window.listen(QStringLiteral("TForm1"), QStringLiteral("Quillbox")));
    const progtest::Finished run = progtest::runToEnd(progtest::QuillboxProgram(), {});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(kWarning)) << run.err.toStdString();
    EXPECT_TRUE(window.received.empty());
}

TEST_F(SecondInstance, WithoutWindowTheAddressIsDroppedSilently)
{
    // The running instance is still loading: nothing takes the address, nothing is shown.
    const progtest::Finished run = progtest::runToEnd(progtest::QuillboxProgram(), {"http://example.com/"});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.err.contains(QLatin1String("message box"))) << run.err.toStdString();
}

TEST_F(SecondInstance, WindowOfAnyClassWithTheTitleTakesIt)
{
    progtest::RecordingWindow window;
    ASSERT_TRUE(window.listen(QStringLiteral("SomeOtherClass"), QStringLiteral("QUILLBOX")));
    const progtest::Finished run = progtest::runToEnd(progtest::QuillboxProgram(), {"http://example.com/"});
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].text, "http://example.com/");
}

// Two real instances: the first shows its window and lists what it is given.
class RunningQuillbox : public ::testing::Test {
protected:
    progtest::PrivateSession m_session;
    QProcess m_first;
    QString m_log;

    void TearDown() override
    {
        if (m_first.state() != QProcess::NotRunning) {
            m_first.kill();
            m_first.waitForFinished(10000);
        }
    }

    // withAlerter: the program starts its alerter program, as it does for the user.
    void startFirst(const QStringList &arguments, bool withAlerter = false)
    {
        ASSERT_TRUE(m_session.isValid());
        QProcessEnvironment env = progtest::programEnvironment();
        if (withAlerter)
            env.remove(QStringLiteral("QB_NO_ALERTER"));
        m_first.setProcessEnvironment(env);
        m_first.start(progtest::QuillboxProgram(), arguments);
        ASSERT_TRUE(m_first.waitForStarted(30000));
        ASSERT_TRUE(progtest::pumpUntil([&] {
            return m_first.state() != QProcess::Running
                || plat::FindWindow(QStringLiteral("TForm1"), QStringLiteral("Quillbox"));
        }));
        ASSERT_EQ(m_first.state(), QProcess::Running) << m_first.readAllStandardError().toStdString();
    }

    // Waits for the first instance to report an opened address.
    bool opened(const QString &line)
    {
        return progtest::pumpUntil([&] {
            m_log += QString::fromUtf8(m_first.readAllStandardError());
            return m_log.contains(line) || m_first.state() != QProcess::Running;
        }) && m_log.contains(line);
    }
};

// The running window opens what it is handed (a page in a tab, a feed for subscribing): the
// addresses point at a closed local port, so that nothing leaves the machine.
TEST_F(RunningQuillbox, OpensItsStartAddressAndTakesOthersFromSecondInstances)
{
    startFirst({QStringLiteral("feed://http://127.0.0.1:9/start.xml")});
    EXPECT_TRUE(opened(QStringLiteral("start address (kind 1): http://127.0.0.1:9/start.xml"))) << m_log.toStdString();

    const progtest::Finished page = progtest::runToEnd(progtest::QuillboxProgram(), {"http://127.0.0.1:9/page"});
    ASSERT_TRUE(page.ended);
    EXPECT_EQ(page.exitCode, 0);
    EXPECT_TRUE(opened(QStringLiteral("start address (kind 0): http://127.0.0.1:9/page"))) << m_log.toStdString();

    const progtest::Finished feed = progtest::runToEnd(progtest::QuillboxProgram(), {"feed://feed://127.0.0.1:9/rss"});
    ASSERT_TRUE(feed.ended);
    EXPECT_EQ(feed.exitCode, 0);
    EXPECT_TRUE(opened(QStringLiteral("start address (kind 1): http://127.0.0.1:9/rss"))) << m_log.toStdString();

    const progtest::Finished bare = progtest::runToEnd(progtest::QuillboxProgram(), {});
    ASSERT_TRUE(bare.ended);
    EXPECT_TRUE(bare.err.contains(kWarning)) << bare.err.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_F(RunningQuillbox, FeedLinkProgramHandsOverToIt)
{
    startFirst({});
    const progtest::Finished run = progtest::runToEnd(progtest::AddFeedProgram(), {"feed:https://127.0.0.1:9/atom"});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(opened(QStringLiteral("start address (kind 1): https://127.0.0.1:9/atom"))) << m_log.toStdString();
}

// The process of the alerter that the program with that process id started, 0 when there is none.
qint64 AlerterOf(qint64 program)
{
    const QByteArray wanted = "--owner-pid" + QByteArray(1, '\0') + QByteArray::number(program) + '\0';
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile file(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (!number || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray command = file.readAll();
        if (command.contains("QuillboxAlerter") && command.endsWith(wanted))
            return pid;
    }
    return 0;
}

// The processes below the given one (its web engine's, say), children before grandchildren.
QList<qint64> DescendantsOf(qint64 root)
{
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile file(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.insert(fields[1].toLongLong(), entry.toLongLong());
    }
    QList<qint64> found{root};
    for (qsizetype i = 0; i < found.size(); ++i)
        found += children.values(found[i]);
    found.removeFirst();
    return found;
}

// The alerter ends with the program that started it, also when the program never sent it the close
// text: killed, or ended with its session; so do the program's own helpers (the web engine's).
TEST_F(RunningQuillbox, ItsAlerterEndsWithItWithoutTheCloseText)
{
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        startFirst({}, true);
        const qint64 program = m_first.processId();
        qint64 pid = 0;
        ASSERT_TRUE(progtest::pumpUntil([&] { return (pid = AlerterOf(program)) != 0; }))
            << m_first.readAllStandardError().toStdString();
        const progtest::ProcessHandle alerter(pid);
        ASSERT_TRUE(alerter.valid());
        ASSERT_TRUE(progtest::pumpUntil([] { return plat::WindowExists(QStringLiteral("quillboxalerter")); }));
        std::vector<std::unique_ptr<progtest::ProcessHandle>> helpers;
        for (const qint64 helper : DescendantsOf(program))
            helpers.push_back(std::make_unique<progtest::ProcessHandle>(helper));

        ::kill(pid_t(program), signal);
        ASSERT_TRUE(m_first.waitForFinished(10000));
        EXPECT_TRUE(progtest::pumpUntil([&] { return alerter.ended(); }, 5000));
        alerter.kill(); // never leave one behind
        EXPECT_FALSE(plat::WindowExists(QStringLiteral("quillboxalerter")));
        for (const auto &helper : helpers) {
            EXPECT_TRUE(progtest::pumpUntil([&] { return helper->ended(); }, 5000)) << "a helper outlived the program";
            helper->kill();
        }
    }
}

} // namespace
