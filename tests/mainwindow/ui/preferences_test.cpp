// "Show Preferences..." in the running window: what an OK takes over from the settings, and that a
// cancelled dialog changes nothing.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/BlogEntriesModel.h"
#include "mainwindow/ui/Form1.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/ColorBox.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formPreferences.h"
#include "reader/ui/formRssItems.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui_formPreferences.h"

namespace {

// Starts the window from known settings (30 minutes between updates, 3 seconds until an article
// counts as read), runs the preferences command and compares the window's live timers and colours
// with the values entered. runPreferences takes the dialog's place on screen through the
// OnShowPreferences hook, so no modal loop runs and the test continues as soon as the command
// returns. What reached the disk is checked apart from the window, by storedUpdateInterval.
class Preferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        TqxPreferences prefs(m_home.dataFolder());
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false); // no update offered at start
        prefs.SetNewFeedsIntervall(30);
        prefs.SetMarkItemReadAfter(3);
        prefs.Save();
        m_form = std::make_unique<TForm1>();
        m_form->show();
        // Either outcome ends the wait: no store is prepared here, and the tests look only at
        // timers, colours and settings.
        ASSERT_TRUE(qbtest::PumpUntil([&] { return m_form->Store() != nullptr || m_form->LoadFailed(); }, 10000));
    }

    // Runs the command; the dialog shows its values, `edit` changes some, then OK or Cancel.
    void runPreferences(const std::function<void(Ui::frmPreferences &)> &edit, bool ok)
    {
        // The hook captures edit and ok by reference, so it serves this one call; each call
        // installs its own before triggering the command.
        m_form->OnShowPreferences = [&](TfrmPreferences &dialog) {
            // Called by hand because the dialog is never shown. It has to come before edit, or
            // filling in the stored values would overwrite the changes.
            dialog.FormShow();
            edit(*dialog.ui);
            // The cancel path leaves without btnOkClick, so nothing is applied. The cast gives
            // both returns of the lambda the same type, int.
            if (!ok)
                return int(QDialog::Rejected);
            dialog.btnOkClick();
            return dialog.result();
        };
        QAction *command = m_form->findChild<QAction *>(QStringLiteral("aPreferences"));
        // A failure here leaves only this helper, not the calling test.
        ASSERT_NE(command, nullptr);
        command->trigger();
    }

    // Loads a fresh object from the data folder, so the answer is what was saved and not what the
    // window holds in memory.
    int storedUpdateInterval() const
    {
        TqxPreferences stored(m_home.dataFolder());
        stored.Load();
        return stored.GetNewFeedsIntervall();
    }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    // Declared last and so destroyed first: the window goes while the prompter and its data folder
    // still exist.
    std::unique_ptr<TForm1> m_form;
};

TEST_F(Preferences, OkTakesTheTimersColoursAndIntervalsOver)
{
    // The starting state is checked first, so that the later values can only come from the dialog.
    // Minutes become milliseconds: 30 * 60000 = 1800000.
    ASSERT_TRUE(m_form->tmrDownloadNewFeeds->isActive());
    EXPECT_EQ(m_form->tmrDownloadNewFeeds->interval(), 30 * 60000);

    runPreferences(
        [](Ui::frmPreferences &ui) {
            ui.edtCheckNewFeeds->setText(QStringLiteral("15"));
            ui.edtMarkRead->setText(QStringLiteral("0"));
            ui.edtCheckForComments->setText(QStringLiteral("0"));
            // The lowest byte is red in this order, so 0x0000FF means blue 0, green 0, red 255,
            // which must arrive as Qt::red.
            ui.cmbxAlternateColor->SetSelected(TColor(0x0000FF)); // red in the stored BGR order
        },
        true);
    EXPECT_TRUE(m_form->tmrDownloadNewFeeds->isActive());
    EXPECT_EQ(m_form->tmrDownloadNewFeeds->interval(), 15 * 60000);
    EXPECT_EQ(m_form->tMarkRead->interval(), 100) << "0 seconds gives the shortest delay";
    EXPECT_FALSE(m_form->tmrCheckForComments->isActive()) << "0 minutes stops comment checks";
    EXPECT_EQ(m_form->frmItems1->GetItemTree()->AlternateColor, QColor(Qt::red));
    EXPECT_EQ(m_form->BlogEntries()->AlternateColor, QColor(Qt::red)) << "the post list follows at once";
    EXPECT_EQ(storedUpdateInterval(), 15) << "the dialog saved the settings";

    // The switch panel of the View menu stays as the user set it: the dialog has no say in it.
    EXPECT_TRUE(m_form->mainBrowser->brwsrMessage->pnlQuillbox->isVisibleTo(m_form.get()));

    // A second run in the same window: the dialog now starts from the saved 15, and only the
    // update interval changes, to 0.
    runPreferences([](Ui::frmPreferences &ui) { ui.edtCheckNewFeeds->setText(QStringLiteral("0")); }, true);
    EXPECT_FALSE(m_form->tmrDownloadNewFeeds->isActive()) << "0 minutes stops automatic updates";
}

TEST_F(Preferences, CancelChangesNothingInTheRunningWindow)
{
    // Both fields differ from the stored 30 and 3, so a value leaking through Cancel would show in
    // a timer or on disk.
    runPreferences(
        [](Ui::frmPreferences &ui) {
            ui.edtCheckNewFeeds->setText(QStringLiteral("0"));
            ui.edtMarkRead->setText(QStringLiteral("9"));
        },
        false);
    EXPECT_TRUE(m_form->tmrDownloadNewFeeds->isActive());
    EXPECT_EQ(m_form->tmrDownloadNewFeeds->interval(), 30 * 60000);
    // Still the 3 seconds from SetUp, as 3 * 1000 milliseconds.
    EXPECT_EQ(m_form->tMarkRead->interval(), 3000);
    EXPECT_EQ(storedUpdateInterval(), 30);
}

} // namespace
