// Pictures of the spelling of a whole post on the main window the program builds: the post editor
// with its spelling command and language box beside the tabs (the box open on the languages of
// both engines), and the spelling dialog over a post with a misspelt word.
#include "core/qxPreferences.h"
#include "htmledit/ui/SpellLanguageComboBox.h"
#include "htmledit/ui/SpellerDialog2.h"
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formCalendar.h"
#include "publishing/BlogSettings.h"
#include "publishing/ui/formPublish.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screens.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Writes preferences and one FTP blog into a temporary home, then builds the real main window over
// them and opens a new post in its editor. Each test starts from editing(), which hands over
// ownership of the window; the publishing frame, language box and speller dialog are reached
// through it and are usable only while it lives. One test composes a picture of the frame with the
// open language list, the other runs the spelling command and checks the word it stops at. The
// saved files must exist before the window is built, which is why SetUp writes them.
class SpellingScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qbtest::PrepareScreens(); }
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        const QString data = m_home.dataFolder();
        QDir().mkpath(data);
        TqxPreferences prefs(data);
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.Save();
        TBlogSettings accounts(data);
        TFtpBlog ftp;
        ftp.Name = "Harbour Notes";
        ftp.Link = "http://harbour.example/";
        accounts.AddFtpBlog(ftp);
        accounts.SaveToFile(accounts.SettingsFileName());
    }
    // The main window with a new post in the editor.
    std::unique_ptr<TForm1> editing()
    {
        // This function returns a value, so gtest's ASSERT macros, which need a void function,
        // can't be used here; a failed wait is recorded and the code runs on.
        auto f = std::make_unique<TForm1>();
        f->resize(1100, 700);
        f->show();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return f->Store() != nullptr; }, 10000));
        // A fixed day keeps the calendar the same in the picture whatever day the test runs.
        f->frmCalendar->calendar->today = QDate(2026, 12, 17);
        f->frmCalendar->calendar->SetCalendarDate(QDate(2026, 12, 17));
        f->aPublishAdd->trigger();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return f->publisher->isVisible(); }));
        f->publisher->edtBlogTitle->setText(QStringLiteral("Winter storage"));
        // The bold tag surrounds the misspelt word, so the speller has to find it across a change
        // of formatting.
        f->publisher->editor->Edit().LoadHtml(
            QStringLiteral("<p>The boats came out of the water on Saturday. The <b>comittee</b> agreed on "
                           "the new budget for the slipway.</p><ul><li>ropes</li><li>fenders</li></ul>"),
            true, false);
        return f;
    }
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
};

TEST_F(SpellingScreens, PostEditorWithItsLanguageBox)
{
    auto f = editing();
    TfrmPublish *frame = f->publisher;
    TSpellLanguageComboBox *box = frame->SpellLanguageComboBox1;
    ASSERT_TRUE(box->isVisible());
    // More than one entry is required, so that the opened list has a choice to show.
    ASSERT_GT(box->count(), 1);
    box->showPopup();
    // Several rounds, because handling one event can post others, such as layout and paint
    // requests after the list opens.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The open list is a window of its own: drawn onto the frame's picture where it stands.
    QWidget *popup = box->view()->window();
    QPixmap picture = frame->grab();
    // Both origins are taken in screen coordinates, so the difference is the list's place within
    // the frame: a list at (500, 340) and a frame at (100, 40) give (400, 300).
    const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - frame->mapToGlobal(QPoint(0, 0));
    // The list may reach past the frame's right or bottom edge. With a frame 800 wide and a list
    // 200 wide at x = 700, the canvas becomes 900 wide.
    QPixmap canvas(std::max(picture.width(), at.x() + popup->width()), std::max(picture.height(), at.y() + popup->height()));
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is saved; the list is drawn second so
        // that it lies on top.
        QPainter painter(&canvas);
        painter.drawPixmap(0, 0, picture);
        painter.drawPixmap(at, popup->grab());
    }
    box->hidePopup();
    QDir().mkpath(qbtest::ScreensFolder());
    EXPECT_TRUE(canvas.save(qbtest::ScreensFolder() + QStringLiteral("/TfrmPublish-spelling.png")));
    EXPECT_FALSE(qbtest::SaveScreen(f.get(), QStringLiteral("Form1-editpost-spelling"), QSize(1100, 700)).isEmpty());
}

TEST_F(SpellingScreens, SpellingDialogOverThePost)
{
    auto f = editing();
    TfrmPublish *frame = f->publisher;
    // The user picks the post's language.
    TSpellLanguageComboBox *box = frame->SpellLanguageComboBox1;
    // The language must be matched together with its engine, as the box lists the languages of
    // both.
    for (int i = 0; i < box->count(); ++i)
        if (box->Item(i)->Language == 1033 && box->Item(i)->SpellerType == TSpellerType::sptMSOffice)
            box->setCurrentIndex(i);
    // Shows that the choice in the box reached the checker; without that, the word found below
    // would prove nothing about this language.
    ASSERT_EQ(frame->SpellChecker1->Language, 1033);
    frame->aSpellCheck->trigger();
    ASSERT_TRUE(frame->SpellerDialog);
    ASSERT_TRUE(frame->SpellerDialog->isVisible());
    EXPECT_EQ(frame->SpellChecker1->ErrorWord(), QStringLiteral("comittee"));
    EXPECT_FALSE(qbtest::SaveScreen(frame->SpellerDialog, QStringLiteral("TfrmPublish-SpellerDialog2")).isEmpty());
    // Dismisses the dialog while the frame and window that it belongs to still exist.
    frame->SpellerDialog->CancelButtonClick();
}

} // namespace
