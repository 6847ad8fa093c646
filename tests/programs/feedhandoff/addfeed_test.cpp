// AddFeedToQuillbox as its own process: a copy of it in a scratch install tree whose
// "desktop client/Quillbox" is a stand-in that records its arguments.
#include "tests/programs/ProgramTestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Runs the feed link program against both places its address can go: a window that poses as the
// running main program, and a script that poses as the program to be started. Each test decides
// the route by letting m_window listen or not before run(). The outcome is then read from
// m_window.received or from the arguments file the script leaves. One list of links feeds both
// routes, so an address has to come out the same whichever is taken. The remaining tests cover
// near-miss windows, a call without arguments and a main program that is gone.
class AddFeed : public ::testing::Test {
protected:
    progtest::PrivateSession m_session;
    QTemporaryDir m_tree{QDir::tempPath() + QStringLiteral("/qbdist-XXXXXX")};
    QString m_program;
    QString m_argsFile;
    progtest::RecordingWindow m_window;

    void SetUp() override
    {
        ASSERT_TRUE(m_session.isValid() && m_tree.isValid());
        // The program looks for the main program below its own folder: it must run from here.
        m_program = m_tree.filePath(QStringLiteral("AddFeedToQuillbox"));
        ASSERT_TRUE(QFile::copy(progtest::AddFeedProgram(), m_program));
        m_argsFile = m_tree.filePath(QStringLiteral("started.txt"));
        // First line the argument count, then one argument per line; written whole or not at all.
        ASSERT_TRUE(progtest::writeScript(
            m_tree.filePath(QStringLiteral("desktop client/Quillbox")),
            "printf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + m_argsFile.toUtf8() + "\"\n"));
    }

    progtest::Finished run(const QStringList &arguments) { return progtest::runToEnd(m_program, arguments); }
    // Looks once, without waiting. Tests that expect a start use waitForLines instead.
    bool started() const { return QFileInfo::exists(m_argsFile); }
};

struct LinkCase {
    const char *name;
    QStringList arguments;
    QString address; // what the main program gets
};
void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }


const auto kLinks = ::testing::Values(
    LinkCase{"Address", {"http://example.com/rss.xml"}, "http://example.com/rss.xml"},
    LinkCase{"FeedLink", {"feed://example.com/rss.xml"}, "http://example.com/rss.xml"},
    LinkCase{"WrappedFeedLink", {"feed:https://example.com/atom"}, "https://example.com/atom"},
    LinkCase{"FurtherArgumentsIgnored", {"http://example.com/a", "http://example.com/b"}, "http://example.com/a"},
    LinkCase{"ShellCharacters", {"http://example.com/a b;$(touch pwned)'\"`x`"},
             "http://example.com/a b;$(touch pwned)'\"`x`"});
// Generic, so that it serves LinkCase and WindowCase alike; the names must be unique within a
// suite and free of spaces.
const auto kName = [](const auto &info) { return std::string(info.param.name); };

class HandsOver : public AddFeed, public ::testing::WithParamInterface<LinkCase> {};

// Kind 1 marks a feed, and it is expected even for a plain http address. The text arrives without
// the marker, because the kind already says it.
TEST_P(HandsOver, ToTheRunningMainWindowAsFeed)
{
    ASSERT_TRUE(m_window.listen(QStringLiteral("TForm1"), QStringLiteral("Quillbox")));
    const progtest::Finished finished = run(GetParam().arguments);
    ASSERT_TRUE(finished.ended);
    EXPECT_EQ(finished.exitCode, 0);
    EXPECT_TRUE(finished.out.isEmpty() && finished.err.isEmpty()) << finished.err.toStdString();
    ASSERT_EQ(m_window.received.size(), 1u);
    EXPECT_EQ(m_window.received[0].kind, 1u);
    EXPECT_EQ(m_window.received[0].text, GetParam().address);
    EXPECT_FALSE(started());
}

INSTANTIATE_TEST_SUITE_P(Links, HandsOver, kLinks, kName);

class StartsMainProgram : public AddFeed, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(StartsMainProgram, WithTheMarkedAddressAsOneArgument)
{
    const progtest::Finished finished = run(GetParam().arguments);
    ASSERT_TRUE(finished.ended);
    EXPECT_EQ(finished.exitCode, 0);
    const QStringList lines = progtest::waitForLines(m_argsFile, 2);
    EXPECT_EQ(lines, QStringList({"1", "feed://" + GetParam().address}));
    // A shell that expanded the ShellCharacters address would have run its touch command and left
    // this file.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
}

INSTANTIATE_TEST_SUITE_P(Links, StartsMainProgram, kLinks, kName);

struct WindowCase {
    const char *name;
    const char *className;
    const char *title;
};
void PrintTo(const WindowCase &c, std::ostream *os) { *os << c.name; }


// Each case differs from the main window in one respect only, so title and class must both match
// before an address is handed over.
class OtherWindow : public AddFeed, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(OtherWindow, IsNotTheMainWindow)
{
    ASSERT_TRUE(m_window.listen(GetParam().className, GetParam().title));
    const progtest::Finished finished = run({"http://example.com/rss"});
    ASSERT_TRUE(finished.ended);
    EXPECT_EQ(progtest::waitForLines(m_argsFile, 2), QStringList({"1", "feed://http://example.com/rss"}));
    EXPECT_TRUE(m_window.received.empty());
}

INSTANTIATE_TEST_SUITE_P(Windows, OtherWindow,
                         ::testing::Values(WindowCase{"OtherTitle", "TForm1", "Quillbox - News"},
                                           WindowCase{"OtherClass", "TfrmSplashScreen", "Quillbox"}),
                         kName);

TEST_F(AddFeed, WithoutArgumentDoesNothing)
{
    ASSERT_TRUE(m_window.listen(QStringLiteral("TForm1"), QStringLiteral("Quillbox")));
    const progtest::Finished finished = run({});
    ASSERT_TRUE(finished.ended);
    EXPECT_EQ(finished.exitCode, 0);
    // A hand-over is answered before the program ends, so none can still be on its way.
    EXPECT_TRUE(m_window.received.empty());
    EXPECT_FALSE(started());
}

TEST_F(AddFeed, MissingMainProgramEndsQuietly)
{
    // No window listens either, so the failed start is the last thing the program can try.
    ASSERT_TRUE(QFile::remove(m_tree.filePath(QStringLiteral("desktop client/Quillbox"))));
    const progtest::Finished finished = run({"http://example.com/rss"});
    ASSERT_TRUE(finished.ended);
    EXPECT_EQ(finished.exitCode, 0);
    EXPECT_TRUE(finished.out.isEmpty() && finished.err.isEmpty()) << finished.err.toStdString();
}

} // namespace
