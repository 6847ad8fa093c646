/*
 * Follows the popup through its whole course: it rises from below the work area, is held, shrinks
 * from its top edge and is hidden. The fixture gives the alert a pacer that tests advance by
 * calling Fire, so they need not wait in real time and can compare the delay asked for after a
 * step. A full run takes 197 steps, 101 up and 96 shrinking; the tests measure what remains of it
 * after a new text or a close. Callbacks set in the fixture count the holds and ends.
 */
#include "alerter/AlertPanel.h"
#include "alerter/ShowAlert.h"
#include "alerter/frmAlert.h"

#include "ManualPacer.h"

#include <QApplication>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class Animation : public ::testing::Test {
protected:
    Animation()
    {
        auto owned = std::make_unique<ManualPacer>();
        // The raw pointer is taken before the move. From then on the alert owns the pacer, so this
        // pointer is valid only as long as the alert lives.
        pacer = owned.get();
        alert = std::make_unique<TShowAlert>(std::move(owned));
        alert->OnAlertEnd = [this](TShowAlert *) { ++ends; };
        alert->OnHold = [this](TShowAlert *) { ++holds; };
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect work = screen->availableGeometry();
        const QRect whole = screen->geometry();
        bottom = work.y() + work.height();
        // The popup is 251 wide and stops 20 pixels short of the right edge of the whole screen:
        // with x 0 and width 1024, left is 753. The vertical position uses the available area
        // instead.
        left = whole.x() + whole.width() - 251 - 20;
    }

    TfrmAlert *Popup() const { return alert->Popup(); }

    void Send(const QString &text)
    {
        alert->SetText(text);
        alert->ShowAlert();
    }

    // Fires n steps; every one must be followed by the plain step pause.
    void Steps(int n)
    {
        // A failed ASSERT_EQ leaves this helper only; the calling test goes on, with fewer steps
        // fired than it asked for.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(pacer->Fire(), TShowAlert::StepPause) << "step " << i + 1;
    }

    // Fires until the alert ends; returns the delays asked for after each step (-1: it ended).
    std::vector<int> RunToEnd()
    {
        std::vector<int> delays;
        // The limit of 1000 keeps an alert that never ends from hanging the test.
        while (pacer->active && delays.size() < 1000)
            delays.push_back(pacer->Fire());
        return delays;
    }

    QRect StartRect() const { return QRect(left, bottom, 251, 100); }

    ManualPacer *pacer = nullptr;
    std::unique_ptr<TShowAlert> alert;
    int ends = 0;
    int holds = 0;
    int bottom = 0;
    int left = 0;
};

TEST_F(Animation, RisesHoldsShrinksAndHides)
{
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_EQ(pacer->starts, 0);

    Send(QStringLiteral("one"));
    EXPECT_TRUE(Popup()->isVisible());
    EXPECT_EQ(Popup()->geometry(), StartRect());
    EXPECT_EQ(Popup()->pnlAlert->Text(), u"one");
    EXPECT_EQ(pacer->delay, TShowAlert::StepPause);

    // 101 steps up, one pixel each; the hold follows the last of them.
    for (int step = 1; step <= 101; ++step) {
        const int next = pacer->Fire();
        EXPECT_EQ(Popup()->geometry(), QRect(left, bottom - step, 251, 100)) << "step " << step;
        EXPECT_EQ(next, step == 101 ? TShowAlert::HoldTime + TShowAlert::StepPause : TShowAlert::StepPause)
            << "step " << step;
    }
    EXPECT_EQ(holds, 1);
    // Held one pixel above the bottom of the work area.
    EXPECT_EQ(Popup()->geometry().bottom(), bottom - 2);

    // 96 steps of shrinking from the top edge; the bottom edge stays.
    for (int step = 1; step <= 96; ++step) {
        const int next = pacer->Fire();
        EXPECT_EQ(Popup()->AlertHeight(), 100 - step);
        EXPECT_EQ(Popup()->AlertTop() + Popup()->AlertHeight(), bottom - 1) << "step " << step;
        EXPECT_EQ(next, step == 96 ? -1 : TShowAlert::StepPause) << "step " << step;
        EXPECT_EQ(ends, step == 96 ? 1 : 0);
    }
    EXPECT_EQ(Popup()->AlertHeight(), 4);
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_TRUE(alert->Waiting());
    EXPECT_EQ(holds, 1);
}

TEST_F(Animation, ATextMidRunReplacesTheTextAndKeepsTheTiming)
{
    Send(QStringLiteral("first"));
    Steps(50);
    const QRect before = Popup()->geometry();
    const int starts = pacer->starts;

    Send(QStringLiteral("second"));
    EXPECT_EQ(Popup()->pnlAlert->Text(), u"second");
    EXPECT_EQ(Popup()->geometry(), before);
    EXPECT_EQ(pacer->starts, starts);
    EXPECT_EQ(Popup()->StepCounter(), 50);

    const auto delays = RunToEnd();
    ASSERT_EQ(delays.size(), 197u - 50u);
    // Step 101 of the run is the 51st fired after the first 50, at index 50. The long pause must
    // still come there, so the new text neither delays nor repeats the hold.
    EXPECT_EQ(delays[101 - 50 - 1], TShowAlert::HoldTime + TShowAlert::StepPause);
    EXPECT_EQ(ends, 1);
}

TEST_F(Animation, TwoTextsAtOnceMakeOnePopupWithTheSecond)
{
    Send(QStringLiteral("first"));
    Send(QStringLiteral("second"));
    EXPECT_EQ(pacer->starts, 1);
    EXPECT_EQ(Popup()->pnlAlert->Text(), u"second");
    EXPECT_EQ(RunToEnd().size(), 197u);
    EXPECT_EQ(ends, 1);
}

TEST_F(Animation, TheCloseButtonHidesThePopupWhileTheAlertRunsOn)
{
    Send(QStringLiteral("one"));
    Steps(30);
    Popup()->pnlAlert->CloseButton()->click();
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_TRUE(pacer->active);

    const auto delays = RunToEnd();
    EXPECT_EQ(delays.size(), 197u - 30u);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(Popup()->isVisible());
}

TEST_F(Animation, ATextAfterTheCloseButtonRestartsFromTheBottom)
{
    Send(QStringLiteral("one"));
    Steps(30);
    Popup()->close();
    EXPECT_FALSE(Popup()->isVisible());
    Steps(10);

    Send(QStringLiteral("two"));
    EXPECT_TRUE(Popup()->isVisible());
    EXPECT_EQ(Popup()->geometry(), StartRect());
    EXPECT_EQ(Popup()->StepCounter(), 0);
    // One start for the first text and one for each of the 40 steps fired make 41; the second text
    // adds none.
    EXPECT_EQ(pacer->starts, 41); // the running pacing goes on, it is not started again
    EXPECT_EQ(RunToEnd().size(), 197u);
    EXPECT_EQ(ends, 1);
}

TEST_F(Animation, AfterAnAlertEndedTheNextStartsAfreshWithItsText)
{
    Send(QStringLiteral("one"));
    RunToEnd();
    ASSERT_EQ(ends, 1);

    Send(QStringLiteral("two"));
    EXPECT_TRUE(Popup()->isVisible());
    EXPECT_FALSE(alert->Waiting());
    EXPECT_EQ(Popup()->geometry(), StartRect());
    EXPECT_EQ(Popup()->pnlAlert->Text(), u"two");
    EXPECT_EQ(pacer->delay, TShowAlert::StepPause);
    EXPECT_EQ(RunToEnd().size(), 197u);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(holds, 2);
}

TEST_F(Animation, ThePopupIsAFramelessToolWindowThatTakesNoFocus)
{
    const Qt::WindowFlags flags = Popup()->windowFlags();
    // Qt::Tool shares bits with other window types, so the type is masked out and compared whole
    // instead of tested as a single flag.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(Popup()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_NEAR(Popup()->windowOpacity(), 210.0 / 255.0, 0.01);

    Send(QStringLiteral("one"));
    EXPECT_NE(QApplication::activeWindow(), Popup());
}

} // namespace
