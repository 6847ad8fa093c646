// "Quick publish" of the snippet list on the main window as the program builds it: the chosen
// snippets become unpublished posts of the blog picked in the dialog, and "Publish Blog(s)..."
// then sends them to a real FTP server (pyftpdlib) with the rest of the blog's site. Without any
// blog the dialog offers the blog settings and closes.
#include "core/qxPreferences.h"
#include "mainwindow/GrabInfo.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "publishing/LocalXML.h"
#include "publishing/ui/formBlogs.h"
#include "publishing/ui/formPublishItems.h"
#include "publishing/ui/formQuickPublish.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/publishing/PublishFixtures.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QTreeView>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using qbtest::PumpUntil;

// The text is stored twice, plain and HTML-escaped in html. The note, link and page title are the
// same for each snippet; the link has an & and the page title has angle brackets, so a post built
// from a snippet only comes out right if these are escaped on the way.
TGrabData snippet(int id, const QString &title, const QString &text, TDateTime date)
{
    TGrabData s;
    s.id = id;
    s.title = title;
    s.text = text;
    s.html = text.toHtmlEscaped();
    s.date = date;
    s.note = QStringLiteral("Worth reading");
    s.link = QStringLiteral("http://news.example/story?id=7&page=2");
    s.pagetitle = QStringLiteral("The <story>");
    return s;
}

// Gives empty bytes both for a file that can't be opened and for one with no content, so callers
// check for emptiness before they look for text that must be absent.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own home folder, FTP server and three stored snippets. SetUp only writes
// files; the main window is built later by makeForm, so a test can still change those files first.
class QuickPublishForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        // The folder has to exist before the preferences, accounts and snippets are written into
        // it.
        QDir().mkpath(m_home.dataFolder());
        // The server must be running before WriteAccounts asks for its port. A failure here ends
        // SetUp, and gtest then skips the test body.
        ASSERT_NO_THROW(m_ftp.start());
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetBoolean("usedictionary", false);
        prefs.SetBoolean("haswizardbeenrun", true);
        prefs.SetBoolean("loginautomatically", false);
        prefs.SetString("pingserver", "");
        prefs.Save();
        pubtest::WriteAccounts(m_home.dataFolder(), m_ftp.port(), m_ftp.user(), m_ftp.password());
        TGrabInfo grabs(m_home.dataFolder() + "snippets.xml");
        // No title is given here, so the title checked later has to come from the text.
        grabs.AddSnippetRecord(snippet(101, QString(), "one two three four five six seven", pubtest::at(2008, 4, 2)), true);
        grabs.AddSnippetRecord(snippet(102, "  Boats  ", "<script>alert(1)</script> sails", pubtest::at(2008, 4, 3)),
                               true);
        grabs.AddSnippetRecord(snippet(103, QString(), "not chosen at all", pubtest::at(2008, 4, 4)), true);
    }

    // Pumps events until the window has its store or reports a failed load, for at most ten
    // seconds. The check is an EXPECT because ASSERT can't be used in a function that returns a
    // value; callers that depend on the load test LoadFailed() themselves.
    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        return form;
    }

    // Chooses the snippet rows (by their text) in the snippet list, opens its menu and picks
    // "Quick publish"; returns false when the command was not enabled.
    static bool quickPublish(TForm1 &form, const QStringList &texts)
    {
        TfrmGrabInfo *grabs = form.grabInfo;
        QAbstractItemModel *model = grabs->info->model();
        grabs->info->selectionModel()->clearSelection();
        for (int row = 0; row < model->rowCount(); ++row) {
            // The model row is used directly as an index into Rows(), which holds only while the
            // list shows the snippets in that same order.
            const auto &data = grabs->Grabs().Rows()[size_t(row)]->data;
            if (!texts.contains(data.text))
                continue;
            // Select without Clear adds to what is already selected, so several texts end up
            // chosen together.
            grabs->info->selectionModel()->select(model->index(row, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // NoUpdate moves the current row without touching the selection; a plain
            // setCurrentIndex on the view could reduce it to this one row.
            grabs->info->selectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::NoUpdate);
        }
        // The popup handler runs before the enabled state is read, so that the state belongs to
        // the selection just made.
        grabs->pmneGrabPopup();
        if (!grabs->Quickpublish1->isEnabled())
            return false;
        grabs->Quickpublish1->trigger(); // returns when the dialog has closed
        return true;
    }

    // Members are destroyed in reverse order, so the server goes first and the home folder
    // outlives both it and the prompter. The form is a local of each test and is gone before any
    // of them.
    mwtest::ScopedVar m_noAlerter{"QB_NO_ALERTER", "1"};
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    qbtest::FtpTestServer m_ftp;
};

TEST_F(QuickPublishForm, ChosenSnippetsBecomePostsOfTheChosenBlogThatPublishingSends)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    ASSERT_EQ(form->grabInfo->Grabs().Rows().size(), 3u);

    QStringList blogs;
    QString info;
    bool seen = false;
    // The dialog is modal and trigger() does not return while it is open, so the test can only
    // reach it from a timer that fires inside the dialog's own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null when no modal window is open or when it is another kind of window;
        // the next tick then tries again.
        auto *dialog = qobject_cast<TfrmQuickPublish *>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        // Set at once so that later ticks, which may still find the dialog open, don't fill the
        // list of blogs or click a second time.
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), "Quick Publish");
        info = dialog->lblInfo->text();
        for (int i = 0; i < dialog->cmbxBlogs->count(); ++i)
            blogs << dialog->cmbxBlogs->itemText(i);
        EXPECT_EQ(dialog->cmbxBlogs->currentIndex(), 0);
        dialog->cmbxBlogs->setCurrentIndex(blogs.indexOf("My Blog"));
        // The click is queued so that the handler returns before the dialog starts to close.
        QMetaObject::invokeMethod(dialog->btnPublish, "click", Qt::QueuedConnection);
    });
    poll.start(20);
    ASSERT_TRUE(quickPublish(*form, {"one two three four five six seven", "<script>alert(1)</script> sails"}));
    poll.stop();
    // Without this, a dialog that closed unseen would leave the list and the label text empty and
    // give misleading failures below.
    ASSERT_TRUE(seen);
    EXPECT_EQ(blogs, QStringList({"My Blog", "Hosted"}));
    EXPECT_EQ(info, "Choose a blog and click publish to add a new entry to your blog");

    // Two new, unpublished posts of My Blog wait in the post store, dated as their snippets.
    {
        // A new store reads the data folder again, so the checks see what was saved and not what
        // the form holds in memory.
        TLocalXML store(m_home.dataFolder());
        store.LoadAllItems();
        ASSERT_EQ(store.Items->Count(), 2);
        // QMap keeps its keys sorted, so the comparison below does not depend on the order in the
        // store: "Boats" comes before "one..." because capitals sort first. The pointers belong to
        // the store and are valid only inside this block.
        QMap<QString, const TPublishItem *> byTitle;
        for (int i = 0; i < store.Items->Count(); ++i)
            byTitle.insert(store.Items->GetItem(i)->Title, store.Items->GetItem(i));
        // The snippets file gives a snippet without title the start of its text as one.
        const QString firstTitle = form->grabInfo->Grabs().Rows()[0]->data.title;
        // These are the first 25 characters, cut inside "six". The snippet therefore already has a
        // title when the dialog sees it, and the five-word rule of SnippetTitle does not come into
        // play.
        EXPECT_EQ(firstTitle, "one two three four five s");
        ASSERT_EQ(byTitle.keys(), QStringList({"Boats", firstTitle}));
        const TPublishItem *boats = byTitle.value("Boats");
        ASSERT_TRUE(boats->Blog);
        EXPECT_EQ(boats->Blog->Name, "My Blog");
        EXPECT_FALSE(boats->Published);
        // Dates are compared as floating-point numbers after passing through files, hence a
        // tolerance.
        EXPECT_NEAR(boats->DateCreated, pubtest::at(2008, 4, 3), 1e-6);
        EXPECT_EQ(boats->Content, TGrabInfo::QuotationText(form->grabInfo->Grabs().Rows()[1]->data));
        // What came from the page is text in the post, never markup.
        EXPECT_TRUE(boats->Content.contains("&lt;script&gt;alert(1)&lt;/script&gt; sails"));
        EXPECT_FALSE(boats->Content.contains("<script>"));
        EXPECT_TRUE(boats->Content.contains("<a href=\"http://news.example/story?id=7&amp;page=2\">"))
            << boats->Content.toStdString();
        // Both posts come from one command, yet each must have an identifier of its own.
        EXPECT_NE(byTitle.value(firstTitle)->Guid, boats->Guid);
    }

    // "Publish Blog(s)..." lists them ticked and sends their pages with the site.
    bool published = false;
    // Zero also means that the dialog has not been handled yet: the first tick stores the row
    // count and queues the click, later ticks wait for the end.
    int rows = 0;
    // The earlier handler stays connected to this timer, but does nothing now because seen is
    // already true.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TfrmPublishItems *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (rows == 0) {
            rows = dialog->vrtlPublish->model()->rowCount();
            QMetaObject::invokeMethod(dialog->btnPublish, "click", Qt::QueuedConnection);
            return;
        }
        // Running() can also be false before the queued click has started the work, so the
        // button's text has to say "Close" as well.
        if (!published && !dialog->Running() && dialog->btnCancel->text() == "Close") {
            published = true;
            dialog->btnCancel->click();
        }
    });
    poll.start(20);
    form->findChild<QAction *>("aPublishBlogs")->trigger();
    poll.stop();
    // Two rows, not three: the snippet that was not chosen made no post.
    EXPECT_EQ(rows, 2);
    ASSERT_TRUE(published);
    const QString site = m_ftp.root() + "/www/blog/";
    // The folder is the year and month of the snippet's date, 2 April 2008, and the file name is
    // the post's title.
    EXPECT_TRUE(QFileInfo::exists(site + "2008/04/one two three four five s.htm"));
    const QByteArray page = readFile(site + "2008/04/Boats.htm");
    // A missing page reads as empty and would pass the check that the script tag is absent, so
    // this stops the test first.
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.contains("&lt;script&gt;alert(1)"));
    EXPECT_FALSE(page.contains("<script>alert(1)"));
    EXPECT_TRUE(readFile(site + "index.htm").contains("Boats"));
    // Loaded again after publishing, because the Published flag must have reached the disk.
    TLocalXML store(m_home.dataFolder());
    store.LoadAllItems();
    for (int i = 0; i < store.Items->Count(); ++i)
        EXPECT_TRUE(store.Items->GetItem(i)->Published) << store.Items->GetItem(i)->Title.toStdString();
}

TEST_F(QuickPublishForm, CancelAddsNothing)
{
    std::unique_ptr<TForm1> form = makeForm();
    QTimer poll;
    bool seen = false;
    // This is the same timer technique as above, but it presses Cancel; the snippet is selected
    // and the command enabled, so only the button keeps a post from being added.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<TfrmQuickPublish *>(QApplication::activeModalWidget()); dialog && !seen) {
            seen = true;
            QMetaObject::invokeMethod(dialog->btnCancel, "click", Qt::QueuedConnection);
        }
    });
    poll.start(20);
    ASSERT_TRUE(quickPublish(*form, {"not chosen at all"}));
    poll.stop();
    EXPECT_TRUE(seen);
    TLocalXML store(m_home.dataFolder());
    store.LoadAllItems();
    EXPECT_EQ(store.Items->Count(), 0);
}

TEST_F(QuickPublishForm, WithoutABlogTheDialogOffersTheBlogSettingsAndCloses)
{
    // Removed before the form is built, so the program starts without the accounts that SetUp
    // wrote.
    QFile::remove(m_home.dataFolder() + "blogs_setting.xml");
    std::unique_ptr<TForm1> form = makeForm();
    int blogsDialogs = 0;
    // Stands in for the blog settings window: it counts the calls and returns at once, so no
    // second modal window waits for input.
    form->OnShowBlogs = [&](TfrmBlogs &) {
        ++blogsDialogs;
        return 2;
    };
    // Only Yes may open the blog settings; No and Cancel must both leave the count at zero.
    const struct {
        int answer;
        int blogsDialogs;
    } cases[] = {{plat::mrYes, 1}, {plat::mrNo, 0}, {plat::mrCancel, 0}};
    // Events still pending from the start-up run here, before the first answer is queued.
    QApplication::processEvents();
    for (const auto &c : cases) {
        blogsDialogs = 0;
        m_prompter->asked.clear();
        // The answer is queued before the command runs, because the question is asked while
        // trigger() is still on the stack.
        m_prompter->Queue(c.answer);
        // No timer presses a button here, so the call returns only if the dialog closes without
        // help.
        ASSERT_TRUE(quickPublish(*form, {"not chosen at all"})) << "the dialog closes by itself";
        // (The start-up's own question may come in between; only this one is looked at.)
        int offers = 0;
        for (const auto &request : m_prompter->asked) {
            if (request.text != "No blog specified! Do you want to specify one now?")
                continue;
            ++offers;
            EXPECT_EQ(request.buttons, plat::pbYes | plat::pbNo | plat::pbCancel);
        }
        EXPECT_EQ(offers, 1);
        EXPECT_EQ(blogsDialogs, c.blogsDialogs) << c.answer;
    }
    TLocalXML store(m_home.dataFolder());
    store.LoadAllItems();
    EXPECT_EQ(store.Items->Count(), 0);
}

// A title is trimmed, and one made only of spaces counts as missing. The text is then split at any
// run of white space and its first five words are joined by single spaces: "a  b\nc d e f" gives
// "a b c d e". Fewer than five words are all kept.
TEST(QuickPublishTitles, TheTitleOrTheFirstFiveWordsOfTheText)
{
    const struct {
        const char *title, *text, *expected;
    } cases[] = {
        {"  Kept  ", "ignored words here", "Kept"},
        {"", "one two three four five six seven", "one two three four five"},
        {"", "just three words", "just three words"},
        {"   ", "a  b\nc d e f", "a b c d e"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        TGrabData s;
        s.title = QString::fromUtf8(c.title);
        s.text = QString::fromUtf8(c.text);
        EXPECT_EQ(TfrmQuickPublish::SnippetTitle(s), QString::fromUtf8(c.expected)) << c.text;
    }
}

} // namespace
