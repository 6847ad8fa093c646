// Pictures of the writing side: the main window editing a post, the post list with comment rows,
// the post editor's three dialogs and the style chooser.
#include "core/qxPreferences.h"
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "htmledit/zpNodes.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/BlogEntriesModel.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCalendar.h"
#include "platform/rtl/DateTime.h"
#include "publishing/BlogSettings.h"
#include "publishing/LocalXML.h"
#include "publishing/ui/formChooseStyleSheet.h"
#include "publishing/ui/formPostDialogs.h"
#include "publishing/ui/formPublish.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screens.h"

#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QImage>
#include <QLineEdit>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Builds a small blogging set-up on disk, with preferences, two blogs and three December posts,
// and takes pictures of the writing side over it. SetUp writes everything before a window exists;
// form() then starts a real main window and waits for its store. The window tests bring it into a
// state through its own actions and save the picture, while the last two tests fill dialogs
// directly and open no main window.
class PostScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qbtest::PrepareScreens(); }
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        const QString data = m_home.dataFolder();
        QDir().mkpath(data);
        TqxPreferences prefs(data);
        // These values are saved before any window is built, so that start-up finds them on disk.
        // They keep the pictures independent of a dictionary and of first-run questions.
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetViewPublishByDate(false);
        prefs.Save();
        TBlogSettings accounts(data);
        TFtpBlog ftp;
        ftp.Name = "Harbour Notes";
        ftp.Link = "http://harbour.example/";
        ftp.AuthorName = "Ann Berg";
        accounts.AddFtpBlog(ftp);
        TAtomQuillboxBlog hosted;
        hosted.Name = "Boat Diary";
        hosted.Link = "http://boats.example/";
        hosted.AuthorName = "Ann Berg";
        accounts.AddQuillboxBlog(hosted);
        // The accounts file has to be written before the store below is created, because the posts
        // look up their blogs by name in that store's settings.
        accounts.SaveToFile(accounts.SettingsFileName());

        TLocalXML store(data);
        // Writes one post dated at noon of the given December day: adding 0.5 to the date is half
        // a day. The day also goes into the Guid, so two posts must not share a day.
        const auto post = [&](const char *title, const char *blog, int day, bool published, int comments) {
            TPublishItem p;
            p.Title = QString::fromLatin1(title);
            p.Blog = store.Settings->Blogs.FindByName(QString::fromLatin1(blog));
            p.AuthorName = "Ann Berg";
            p.DateCreated = plat::EncodeDate(2026, 12, day) + 0.5;
            p.DateModified = p.DateCreated;
            p.Published = published;
            p.Guid = QStringLiteral("{0000000%1-0000-0000-0000-000000000000}").arg(day);
            p.Content = QStringLiteral("<p>The <b>tide</b> came in early today.</p><ul><li>ropes</li><li>fenders</li></ul>");
            // The first comment is by Cid and later ones are by Bo. The date text is put together
            // from "2026-12-1" and the last digit of the day, so day 14 gives 2026-12-14; this
            // holds for days 10 to 19 only.
            for (int i = 0; i < comments; ++i)
                p.EnsureComments()->AddComment(i ? "Bo" : "Cid", "reader@example.org", "", i == 0, 100 + i,
                                               "2026-12-1" + QString::number(day % 10) + "T10:00:00", "u" + QString::number(i),
                                               i ? "Lovely picture of the pier!" : "When does the ferry leave?");
            store.AddItem(&p);
            // The date picks the month file to write. All three posts fall in December 2026, so
            // each call saves the same month again with one more post in it.
            store.SaveMonthFile(p.DateCreated);
        };
        post("Morning at the pier", "Harbour Notes", 10, true, 2);
        post("New sails", "Boat Diary", 12, false, 0);
        post("Winter storage", "Harbour Notes", 14, false, 1);
    }
    std::unique_ptr<TForm1> form()
    {
        auto f = std::make_unique<TForm1>();
        f->show();
        // Start-up goes on while events are pumped, for at most ten seconds. EXPECT is used
        // because the ASSERT macros return without a value and do not compile in a function that
        // returns one.
        EXPECT_TRUE(qbtest::PumpUntil([&] { return f->Store() != nullptr; }, 10000));
        // A fixed day in the calendar: no clock in a picture.
        f->frmCalendar->calendar->today = QDate(2026, 12, 17);
        f->frmCalendar->calendar->SetCalendarDate(QDate(2026, 12, 17));
        return f;
    }
    // The windows are locals of the test bodies, so they are destroyed before these members, and
    // the home folder and the prompter outlast them.
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
};

TEST_F(PostScreens, PostListWithComments)
{
    auto f = form();
    f->ShowListPanel(nkMyBlogs);
    f->frmBlogTree1->SetExpanded(f->frmBlogTree1->TopNode(nkMyBlogs), true);
    f->vrtlBlogEntries->expandAll();
    // Comments do not count as posts: the store holds three posts and three comments, and the
    // expected number is still 3.
    ASSERT_EQ(f->BlogEntries()->PostCount(), 3);
    const QString file = qbtest::SaveScreen(f.get(), QStringLiteral("Form1-posts"), QSize(1100, 700));
    ASSERT_FALSE(file.isEmpty());
}

TEST_F(PostScreens, MainWindowEditingAPost)
{
    auto f = form();
    f->ShowListPanel(nkMyBlogs);
    // The edit action gets no argument and works from the list's current row, so the row is made
    // current before the trigger.
    f->vrtlBlogEntries->setCurrentIndex(f->BlogEntries()->index(0, 1));
    f->aPublishEdit->trigger();
    ASSERT_TRUE(f->mainBrowser->brwsrMessage->EditMode());
    const QString file = qbtest::SaveScreen(f.get(), QStringLiteral("Form1-editpost"), QSize(1100, 700));
    ASSERT_FALSE(file.isEmpty());
}

// The post editor with its table menu open after a right click in a cell; the menu is a window of
// its own, drawn onto the frame's picture where it stands.
TEST_F(PostScreens, PostEditorTableMenu)
{
    auto f = form();
    // The size is set at the start because this test does not use SaveScreen for its picture, and
    // the click position worked out below depends on the layout.
    f->resize(1100, 700);
    f->ShowListPanel(nkMyBlogs);
    f->vrtlBlogEntries->setCurrentIndex(f->BlogEntries()->index(0, 1));
    f->aPublishEdit->trigger();
    TfrmPublish *frame = f->publisher;
    TzpHTMLEdit *editor = frame->editor;
    // Replaces the text of the opened post with a known table, so that the cell to click can be
    // found by its index.
    editor->Edit().LoadHtml("<p>Crossings this week:</p><table border=\"1\"><tr><td>Monday</td><td>8:15</td></tr>"
                            "<tr><td>Tuesday</td><td>9:40</td></tr></table><p>Tickets at the pier.</p>",
                            true, false);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // Index 0 is the opening paragraph, so index 1 is the first cell, "Monday". The event rounds
    // before this give the control time to lay out the new text, without which the coordinates
    // would be stale.
    TzpTextNode *cell = editor->Edit().TextNodes().at(1);
    // The point lies two pixels into the cell's third box and halfway down the line. Node
    // positions count from the top of the document, so the scroll offset is taken off to get a
    // viewport position for the mouse.
    const QPoint at(cell->AbsoluteLeft() + cell->Boxes.TextBox(2)->X + 2,
                    cell->AbsoluteTop() - editor->Edit().GetScrollY() + cell->Height / 2);
    QTest::mouseClick(editor->viewport(), Qt::RightButton, {}, at);
    ASSERT_TRUE(frame->pmTable->isVisible());
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QPixmap picture = frame->grab();
    {
        // The inner block ends the painter before the pixmap is saved.
        QPainter painter(&picture);
        // The menu's position is in screen coordinates, so the frame's own screen origin is
        // subtracted. A menu at (300, 250) over a frame at (100, 80) is drawn at (200, 170).
        painter.drawPixmap(frame->pmTable->pos() - frame->mapToGlobal(QPoint(0, 0)), frame->pmTable->grab());
    }
    frame->pmTable->hide();
    QDir().mkpath(qbtest::ScreensFolder());
    EXPECT_TRUE(picture.save(qbtest::ScreensFolder() + "/TfrmPublish-tablemenu.png"));
}

TEST_F(PostScreens, PostEditorDialogs)
{
    TfrmInsertPicture picture(nullptr);
    const QString photo = m_home.path() + "/harbour.png";
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(QColor(70, 130, 180));
    // The dialog is given a path and not an image, so a real 800 by 600 file has to exist before
    // ChooseFile is called.
    image.save(photo);
    picture.ChooseFile(photo);
    picture.edtAlternateText->setText("The harbour at dawn");
    EXPECT_FALSE(qbtest::SaveScreen(&picture, QStringLiteral("frmInsertPicture")).isEmpty());

    TfrmImageAltText alt(nullptr);
    alt.SetAltText("The harbour at dawn");
    EXPECT_FALSE(qbtest::SaveScreen(&alt, QStringLiteral("frmImageAltText")).isEmpty());

    TfrmAddEditLink link(nullptr);
    link.SetTitle("Ferry times");
    EXPECT_FALSE(qbtest::SaveScreen(&link, QStringLiteral("frmAddEditLink")).isEmpty());
}

TEST_F(PostScreens, StyleChooser)
{
    TfrmChooseStyle chooser(nullptr);
    chooser.SetDataFolder(QStringLiteral(QB_SOURCE_DIR "/data/"));
    chooser.SetViewType(svMultiView);
    chooser.SetCurrentStyleFile("multiview_paper.xsl");
    // The folder, the view type and the current style are set before the list is loaded. The count
    // check keeps an empty list from passing as a good picture.
    chooser.LoadStyles();
    EXPECT_GE(chooser.lstStyles->count(), 2);
    EXPECT_FALSE(qbtest::SaveScreen(&chooser, QStringLiteral("frmChooseStyle")).isEmpty());
}

} // namespace
