#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formSplashScreen.h"
#include "platform/web/WebView.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "platform/os/Instance.h"
#include "tests/programs/ProgramTestSupport.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// ----- splash window ---------------------------------------------------------------------------

TEST(SplashScreen, StartsTranslucentWithItsPanel)
{
    TfrmSplashScreen splash;
    EXPECT_EQ(splash.size(), QSize(545, 209));
    EXPECT_EQ(splash.AlphaBlendValue(), 100);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.pnlText->text(), "Reading in feeds...");
    EXPECT_EQ(splash.pnlText->size(), QSize(343, 22));
    // The bar sits at the panel's right end.
    EXPECT_GT(splash.progressBar->geometry().right(), 343 - 10);
}

TEST(SplashScreen, FuchsiaOfThePictureIsTransparent)
{
    TfrmSplashScreen splash;
    const QRegion shown = splash.mask();
    EXPECT_FALSE(shown.contains(QPoint(0, 0)));   // a rounded corner
    EXPECT_FALSE(shown.contains(QPoint(544, 208)));
    EXPECT_TRUE(shown.contains(QPoint(272, 104)));
    EXPECT_TRUE(shown.contains(QPoint(0, 104)));
}

TEST(SplashScreen, FadeInTakesSixteenStepsToOpaque)
{
    int alpha = TfrmSplashScreen::StartAlpha;
    std::vector<int> seen;
    while (alpha < 255)
        seen.push_back(alpha = TfrmSplashScreen::NextFadeValue(alpha));
    EXPECT_EQ(seen.size(), 16u);
    EXPECT_EQ(seen[14], 250); // 250 is past 246: the next step goes straight to 255
    EXPECT_EQ(seen.back(), 255);

    TfrmSplashScreen splash;
    splash.show();
    splash.FadeIn();
    EXPECT_EQ(splash.AlphaBlendValue(), 255);
}

TEST(SplashScreen, StepShowsPositionMaximumAndText)
{
    TfrmSplashScreen splash;
    splash.SetStep(6, 2, QStringLiteral("Loading vocabase..."));
    EXPECT_EQ(splash.progressBar->maximum(), 6);
    EXPECT_EQ(splash.progressBar->value(), 2);
    EXPECT_EQ(splash.pnlText->text(), " Loading vocabase...");
    splash.SetStep(6, 6, QStringLiteral("Loading friends..."));
    EXPECT_EQ(splash.progressBar->value(), 6);
    EXPECT_EQ(splash.pnlText->text(), " Loading friends...");
}

TEST(SplashScreen, MainFormFreesTheApplicationSplash)
{
    progtest::PrivateSession session;
    TfrmSplashScreen::CreateApplicationSplash()->show();
    ASSERT_NE(TfrmSplashScreen::ApplicationSplash(), nullptr);
    TForm1 form;
    EXPECT_EQ(TfrmSplashScreen::ApplicationSplash(), nullptr);
    EXPECT_EQ(form.windowTitle(), "Quillbox");
}

// ----- the main window's side of the hand-over --------------------------------------------------

class MainFormHandOver : public ::testing::Test {
protected:
    progtest::PrivateSession m_session;
    std::unique_ptr<TForm1> m_form;

    void SetUp() override
    {
        ASSERT_TRUE(m_session.isValid());
        m_form = std::make_unique<TForm1>();
        // The add-subscription dialog is the browser area's business: record what reaches it.
        m_form->mainBrowser->OnAddSubscription = [this](const QString &address, const QString &) {
            m_opened << QStringLiteral("Feed: ") + address;
        };
        TqxBrowser *frame = m_form->mainBrowser->brwsrMessage;
        frame->OnTabAdded = [this, frame](int tab, bool) {
            m_opened << QStringLiteral("Page: ") + frame->BrowserAt(tab)->url();
        };
    }
    QStringList m_opened; // what the window opened, in order

    // Sends as another program would (blocking, from a thread without event loop) while this
    // thread's loop serves the window.
    qintptr send(const QString &className, quint32 kind, const QString &text)
    {
        qintptr answer = -2;
        std::atomic<bool> done{false};
        std::thread sender([&] {
            answer = plat::SendCopyData(className, QStringLiteral("Quillbox"), kind, text, 20000);
            done = true;
        });
        EXPECT_TRUE(progtest::pumpUntil([&] { return done.load(); }));
        sender.join();
        // A feed opens from the event loop once the sender has its answer.
        QCoreApplication::processEvents();
        return answer;
    }

    QStringList rows() const { return m_opened; }
};

struct HandOverCase {
    const char *name;
    quint32 kind;
    QString text;
    QStringList rows; // what the window lists afterwards
};
void PrintTo(const HandOverCase &c, std::ostream *os) { *os << c.name; }


class MainFormHandOverCases : public MainFormHandOver, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(MainFormHandOverCases, AnswersOneAndOpensByLowByteOfKind)
{
    const HandOverCase &c = GetParam();
    EXPECT_EQ(send(QStringLiteral("TForm1"), c.kind, c.text), 1);
    EXPECT_EQ(rows(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MainFormHandOverCases,
    ::testing::Values(
        HandOverCase{"Page", 0, "http://example.com/a", {"Page: http://example.com/a"}},
        HandOverCase{"Feed", 1, "http://example.com/rss", {"Feed: http://example.com/rss"}},
        HandOverCase{"KindIsLowByte", 257, "http://example.com/rss", {"Feed: http://example.com/rss"}},
        HandOverCase{"KindHighBitsOnly", 256, "http://example.com/", {"Page: http://example.com/"}},
        HandOverCase{"OtherKindOpensNothing", 2, "http://example.com/", {}},
        HandOverCase{"TextEndsAtZero", 0, QStringLiteral("http://example.com/a") + QChar(0) + "junk",
                     {"Page: http://example.com/a"}},
        // The scheme a feed link still carries is not fetchable: the feed opens as http(s).
        HandOverCase{"FeedLinkScheme", 1, "feed://example.com/rss", {"Feed: http://example.com/rss"}},
        HandOverCase{"FeedLinkDoubled", 1, "feed://feed:https://example.com/rss", {"Feed: https://example.com/rss"}},
        // A page with the feed scheme is a feed for the browser: it goes to subscribing.
        HandOverCase{"PageWithFeedScheme", 0, "feed://example.com/rss", {"Feed: http://example.com/rss", "Page: "}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainFormHandOver, KindIsKeptWithEachRow)
{
    EXPECT_EQ(send(QString(), 1, QStringLiteral("http://example.com/rss")), 1); // found by title alone
    EXPECT_EQ(send(QStringLiteral("tform1"), 0, QStringLiteral("http://example.com/")), 1);
    EXPECT_EQ(rows(), (QStringList{"Feed: http://example.com/rss", "Page: http://example.com/"}));
    // The page opened in front.
    TqxBrowser *frame = m_form->mainBrowser->brwsrMessage;
    EXPECT_EQ(frame->CurrentBrowser()->url(), "http://example.com/");
}

TEST_F(MainFormHandOver, TextIsBoundedByTheMessage)
{
    // A text without any zero is taken whole, up to the largest the message carries ...
    const QString longest(plat::WindowEndpoint::MaxTextLength - 7, u'a');
    EXPECT_EQ(send(QStringLiteral("TForm1"), 0, QStringLiteral("http://") + longest), 1);
    ASSERT_EQ(rows().size(), 1);
    // The whole text reached the browser (which reads it as any typed address).
    EXPECT_EQ(rows().first(), QStringLiteral("Page: ") + QUrl::fromUserInput(QStringLiteral("http://") + longest).toString());
    // ... and a longer one is refused before it reaches the window.
    EXPECT_EQ(send(QStringLiteral("TForm1"), 0, QStringLiteral("http://") + longest + u'a'), -1);
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(MainFormHandOver, OtherClassOrTitleDoesNotReachIt)
{
    EXPECT_EQ(send(QStringLiteral("TForm2"), 0, QStringLiteral("http://example.com/")), -1);
    EXPECT_EQ(plat::SendCopyData(QStringLiteral("TForm1"), QStringLiteral("Quillbox 2"), 0,
                                 QStringLiteral("http://example.com/"), 2000),
              -1);
    EXPECT_TRUE(rows().isEmpty());
}

} // namespace
