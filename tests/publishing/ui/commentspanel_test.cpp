// The comments panel under the page against the stand-in service with its comments endpoints:
// fetching (plain text only, dropped answers of pages left, no refetch for the same address),
// posting (the second request for an address the service does not know), creating the user name,
// the refusals; and the main window's side on the form the program builds.
#include "core/Md5.h"
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/Form1.h"
#include "publishing/ui/frameComments.h"
#include "core/model/BlogItem.h"
#include "reader/ui/formBrowser.h"
#include "tests/mainwindow/FormTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/CommentsBoard.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using qbtest::PumpUntil;

const QString Page = QStringLiteral("http://example.org/harbour/boats.html");
const QString Other = QStringLiteral("http://example.org/harbour/knots.html");
const QString Script = QStringLiteral("<script>document.title='owned'</script><img src=x onerror=alert(1)>");

TEST(CommentParts, DatesTitlesAndAnswers)
{
    const QDateTime date = comments::ParseCommentDate("20070115103000");
    EXPECT_EQ(date, QDateTime(QDate(2007, 1, 15), QTime(10, 30), QTimeZone::utc()));
    for (const char *bad : {"20071315103000", "2007011510", "", "abcdefghijklmn", "20070230103000"}) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        EXPECT_LE(std::abs(comments::ParseCommentDate(QString::fromLatin1(bad)).secsTo(now)), 5) << bad;
    }
    // Local standard time, daylight saving left out.
    const int offset = QTimeZone::systemTimeZone().standardTimeOffset(date);
    const QDateTime local(date.addSecs(offset).date(), date.addSecs(offset).time());
    EXPECT_EQ(comments::ShownDate("20070115103000"), QLocale().toString(local, QLocale::ShortFormat));

    EXPECT_EQ(comments::TitleFromComment("one two three four five six seven"), "one two three four five");
    EXPECT_EQ(comments::TitleFromComment("just three words"), "just three words");

    const QList<TqxComment> list = comments::ParseComments(
        "<comments><comment><id>7</id><title>T</title><text><![CDATA[a <b>b</b>]]></text><username>ann</username>"
        "<dateadded>20070115103000</dateadded></comment><comment><title>only</title><text/></comment></comments>");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Id, 7);
    EXPECT_EQ(list[0].Text, "a <b>b</b>");
    EXPECT_EQ(list[0].UserName, "ann");
    EXPECT_EQ(list[1].Id, 0);
    EXPECT_EQ(list[1].Text, "");
    EXPECT_TRUE(comments::ParseComments("no xml at all").isEmpty());
}

class CommentsPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.addUser("reader", "secret", "reader@example.org");
        board.add(Page, {1, "Fine boats", "Line one\nline two", "ann", "20070115103000"});
        board.add(Page, {2, Script, Script, Script, "20070116103000"});
        board.add(Page, {3, "Oldest", "First!", "bob", "20060101000000"});
        board.add(Other, {4, "Knots", "Reef knot", "cid", "20070301000000"});
        service.start();
        settings.ServiceHost = service.base();
        settings.CommentUser = service.commentUser;
        settings.CommentPassword = service.commentPassword;
    }

    std::unique_ptr<TfrmComment> panel(const QString &user = "reader")
    {
        auto frame = std::make_unique<TfrmComment>();
        frame->Service = settings;
        frame->SetUserName(user);
        frame->SetPassword(Md5DigestToHex(Md5OfString("secret")));
        frame->SourceType = "webpage";
        frame->resize(700, 260);
        frame->show();
        return frame;
    }
    bool settle(TfrmComment &frame) { return PumpUntil([&] { return !frame.Busy(); }, 10000); }

    qbtest::ServiceStandIn service;
    qbtest::CommentsBoard board{service};
    TServiceSettings settings;
    plat::ScopedPrompter prompter;
};

TEST_F(CommentsPanel, FetchesOffTheWindowsThreadAndShowsPlainText)
{
    auto frame = panel();
    frame->SetItemUrl(Page);
    EXPECT_TRUE(frame->Busy()) << "the fetch runs on its own thread";
    EXPECT_TRUE(frame->trComments->topLevelItem(0)->text(0).startsWith("Loading..."));
    ASSERT_TRUE(settle(*frame));
    EXPECT_TRUE(frame->btnSave->isEnabled());
    const QList<TqxComment> shown = frame->ShownComments();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].Title, "Fine boats");
    ASSERT_EQ(frame->trComments->topLevelItemCount(), 3);
    QTreeWidgetItem *head = frame->trComments->topLevelItem(1);
    EXPECT_TRUE(head->isExpanded());
    ASSERT_EQ(head->childCount(), 1);
    EXPECT_EQ(head->child(0)->text(0), Script) << "the body row is the text as written";

    // A click fills the memo with title, text and writer, as plain text.
    emit frame->trComments->itemClicked(head->child(0), 0);
    EXPECT_EQ(frame->mSavedComment->toPlainText(), Script + "\n" + Script + "\n" + Script);
    emit frame->trComments->itemClicked(frame->trComments->topLevelItem(0), 0);
    EXPECT_EQ(frame->mSavedComment->toPlainText(), "Fine boats\nLine one\nline two\nann");
    frame->trComments->viewport()->repaint(); // the drawn head rows take the texts as they are

    // Latest first, then oldest first.
    frame->mnuLatestFirst->trigger();
    EXPECT_EQ(frame->ShownComments()[0].Id, 2);
    frame->mnuLatestFirst->trigger();
    EXPECT_EQ(frame->ShownComments()[0].Id, 3);

    // The same address in other letters fetches nothing; Refresh does.
    const int before = service.requestsTo("/comments/comments.php").size();
    frame->SetItemUrl(Page.toUpper().replace("HTTP://", "http://"));
    EXPECT_FALSE(frame->Busy());
    EXPECT_EQ(service.requestsTo("/comments/comments.php").size(), before);
    frame->mnuRefresh->trigger();
    ASSERT_TRUE(settle(*frame));
    EXPECT_EQ(service.requestsTo("/comments/comments.php").size(), before + 1);
    const qbtest::HttpRequest request = service.requestsTo("/comments/comments.php").last();
    EXPECT_EQ(request.query, "md5uri=" + qbtest::ServiceStandIn::md5(Page));
    EXPECT_TRUE(prompter->asked.empty());
}

TEST_F(CommentsPanel, AnAnswerForAPageLeftIsDropped)
{
    board.setDelay(Page, 400);
    auto frame = panel();
    frame->SetItemUrl(Page);
    frame->SetItemUrl(Other);
    ASSERT_TRUE(settle(*frame));
    const QList<TqxComment> shown = frame->ShownComments();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Title, "Knots");
    EXPECT_EQ(frame->ItemUrl(), Other);
}

TEST_F(CommentsPanel, PostsTwiceForAnAddressTheServiceDoesNotKnow)
{
    const QString fresh = "http://example.org/new/article.html";
    auto frame = panel();
    frame->SourceType = "feed";
    frame->CurrentItem.Title = "A new article";
    frame->CurrentItem.BlogTitle = "Harbour news";
    frame->SetItemUrl(fresh);
    ASSERT_TRUE(settle(*frame));
    EXPECT_EQ(frame->pgTabs->currentWidget(), frame->tabAddComment) << "no comments yet: the add tab";
    frame->mComment->setPlainText("one two three four five six seven & more");
    frame->btnSave->click();
    EXPECT_TRUE(frame->Busy());
    ASSERT_TRUE(settle(*frame));
    EXPECT_EQ(frame->status->text(), "Done");
    EXPECT_TRUE(frame->mComment->toPlainText().isEmpty());

    const auto posts = board.posts();
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].value("command"), "comment");
    EXPECT_EQ(posts[0].value("title"), "one two three four five");
    EXPECT_EQ(posts[0].value("comment"), "one two three four five six seven & more");
    EXPECT_EQ(posts[0].value("rating"), "-1");
    EXPECT_EQ(posts[0].value("permalink"), fresh);
    EXPECT_FALSE(posts[0].contains("contentTitle"));
    EXPECT_EQ(posts[1].value("command"), "commentItem");
    EXPECT_EQ(posts[1].value("contentTitle"), "A new article");
    EXPECT_EQ(posts[1].value("blogTitle"), "Harbour news");
    EXPECT_EQ(posts[1].value("sourceType"), "feed");
    // The list was fetched again and holds the new comment.
    ASSERT_EQ(frame->ShownComments().size(), 1);
    EXPECT_EQ(frame->pgTabs->currentWidget(), frame->tabListComments);

    // A known address, a title and a rating: one request.
    frame->edtTitle->setText("  Nice  ");
    frame->mComment->setPlainText("Agreed.");
    frame->rgRatingButtons->button(4)->setChecked(true);
    frame->btnSave->click();
    ASSERT_TRUE(settle(*frame));
    ASSERT_EQ(board.posts().size(), 3);
    EXPECT_EQ(board.posts()[2].value("title"), "Nice");
    EXPECT_EQ(board.posts()[2].value("rating"), "4");
}

TEST_F(CommentsPanel, RefusalsAndNoService)
{
    // A wrong password: the fetch is refused (error box), the post says so and keeps the text.
    auto frame = panel();
    frame->SetPassword("wrong");
    frame->SetItemUrl(Page);
    ASSERT_TRUE(settle(*frame));
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "You need to create a user to be able to read comments");
    EXPECT_EQ(prompter->asked[0].kind, plat::PromptKind::Error);
    EXPECT_EQ(frame->pgTabs->currentWidget(), frame->tabAddComment);
    frame->mComment->setPlainText("Hello");
    frame->btnSave->click();
    ASSERT_TRUE(settle(*frame));
    EXPECT_EQ(frame->status->text(), "Authentication failed");
    EXPECT_EQ(frame->mComment->toPlainText(), "Hello");

    // No service: nothing is sent, the panel says so.
    service.clearRequests();
    auto none = std::make_unique<TfrmComment>();
    none->SetUserName("reader");
    none->SetItemUrl(Page);
    EXPECT_FALSE(none->Busy());
    EXPECT_TRUE(none->trComments->topLevelItem(0)->text(0).contains("No Quillbox service"));
    none->mComment->setPlainText("Hello");
    none->btnSave->click();
    EXPECT_FALSE(none->Busy());
    EXPECT_TRUE(none->status->text().contains("No Quillbox service"));
    EXPECT_TRUE(service.requests().isEmpty());

    // Not a web address: nothing fetched, nothing to post.
    auto local = panel();
    local->SetItemUrl("about:blank");
    EXPECT_FALSE(local->Busy());
    EXPECT_FALSE(local->btnSave->isEnabled());
}

TEST_F(CommentsPanel, CreatingTheUserName)
{
    auto frame = panel(QString());
    QString createdName, createdPassword;
    frame->OnUserCreated = [&](TfrmComment *, const QString &name, const QString &password) {
        createdName = name;
        createdPassword = password;
    };
    // Entering the add tab without a user: No keeps the list tab.
    prompter->Queue(plat::mrNo);
    frame->pgTabs->setCurrentWidget(frame->tabAddComment);
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_EQ(prompter->asked[0].text,
              "You need to create a user before you can add a comment, do you want to do this now?");
    EXPECT_EQ(prompter->asked[1].kind, plat::PromptKind::Warning);
    EXPECT_EQ(frame->pgTabs->currentWidget(), frame->tabListComments);
    // Yes: the new-user tab.
    prompter->Queue(plat::mrYes);
    frame->pgTabs->setCurrentWidget(frame->tabAddComment);
    EXPECT_EQ(frame->pgTabs->currentWidget(), frame->tabNewUser);
    EXPECT_FALSE(frame->pgTabs->isTabVisible(frame->pgTabs->indexOf(frame->tabAddComment)));
    EXPECT_EQ(frame->edtPassword->echoMode(), QLineEdit::Password);

    // A name someone has: warned, tinted.
    prompter->asked.clear();
    frame->edtUsername->setText("reader");
    frame->edtPassword->setText("pw");
    frame->btnCreate->click();
    ASSERT_TRUE(settle(*frame));
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "Username already exists, please choose another one.");
    EXPECT_TRUE(frame->edtUsername->styleSheet().contains("255, 255, 211"));
    EXPECT_TRUE(createdName.isEmpty());

    // A new one: created, the add tab, comments read with it.
    frame->SetItemUrl(Page);
    ASSERT_TRUE(settle(*frame));
    frame->edtUsername->setText("new reader");
    frame->edtPassword->setText("pass word");
    frame->btnCreate->click();
    ASSERT_TRUE(settle(*frame));
    EXPECT_EQ(createdName, "new reader");
    EXPECT_EQ(createdPassword, "pass word");
    EXPECT_TRUE(service.hasUser("new reader"));
    EXPECT_EQ(frame->UserName(), "new reader");
    EXPECT_EQ(frame->pgTabs->currentWidget(), frame->tabAddComment);
    EXPECT_FALSE(frame->pgTabs->isTabVisible(frame->pgTabs->indexOf(frame->tabNewUser)));
    EXPECT_EQ(frame->ShownComments().size(), 3);
}

// What the user types stays where it was typed: another address, the list arriving and the account
// set again by the main window move no tab, hide no tab being typed in and clear no box.
TEST_F(CommentsPanel, TypingIsNeverMovedByAChangeTheUserDidNotAsk)
{
    auto frame = panel();
    frame->SetItemUrl(Page);
    ASSERT_TRUE(settle(*frame));
    frame->pgTabs->setCurrentWidget(frame->tabAddComment);
    EXPECT_TRUE(prompter->asked.empty());
    QTest::keyClicks(frame->edtTitle, "My title");
    QTest::keyClicks(frame->mComment, "My comment");

    frame->SetUserName("reader");
    frame->SetItemUrl(Other); // the page changed under the panel: its list comes and is shown
    ASSERT_TRUE(settle(*frame));
    EXPECT_EQ(frame->ShownComments().size(), 1);
    frame->SetUserName(QString()); // the account dropped
    frame->SetItemUrl(Page);
    ASSERT_TRUE(settle(*frame));

    EXPECT_EQ(frame->pgTabs->currentWidget(), frame->tabAddComment);
    EXPECT_TRUE(frame->tabAddComment->isVisible());
    EXPECT_TRUE(frame->pgTabs->isTabVisible(frame->pgTabs->indexOf(frame->tabListComments)));
    EXPECT_EQ(frame->edtTitle->text(), "My title");
    EXPECT_EQ(frame->mComment->toPlainText(), "My comment");
    EXPECT_TRUE(frame->edtUsername->text().isEmpty());
    EXPECT_TRUE(frame->edtPassword->text().isEmpty());

    // Emptied by the user, the add tab follows the panel again.
    frame->edtTitle->clear();
    frame->mComment->clear();
    frame->SetItemUrl(Other);
    EXPECT_EQ(frame->pgTabs->currentWidget(), frame->tabListComments);
    ASSERT_TRUE(settle(*frame));
}

// The main window: the panel under a web page, shown by "Show Comments", with the settings' account.
class CommentPanelForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.addUser("reader", "secret", "reader@example.org");
        board.add(Page, {1, "Fine boats", "Line one", "ann", "20070115103000"});
        service.start();
        mwtest::WriteQuietSettings(m_home.dataFolder(), [&](TqxPreferences &prefs) {
            prefs.SetString("username", "");
            prefs.SetServiceHost(service.base());
            prefs.SetCommentUser(service.commentUser);
            prefs.SetCommentPassword(service.commentPassword);
        });
    }
    std::unique_ptr<TForm1> makeForm()
    {
        std::unique_ptr<TForm1> form = mwtest::ShownForm();
        m_prompter->asked.clear();
        return form;
    }
    void go(TForm1 &form, const QString &address)
    {
        form.frmMainToolBar->edtAddress->setText(address);
        form.frmMainToolBar->sbGo->click();
        QCoreApplication::processEvents();
    }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    qbtest::ServiceStandIn service;
    qbtest::CommentsBoard board{service};
};

TEST_F(CommentPanelForm, ShowCommentsPutsThePanelUnderTheWebPage)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    QAction *show = form->findChild<QAction *>("aShowComment");
    ASSERT_NE(show, nullptr);
    TfrmComment *panel = form->findChild<TfrmComment *>("frmComment");
    ASSERT_NE(panel, nullptr);
    QWidget *pnlComment = form->findChild<QWidget *>("pnlComment");
    ASSERT_NE(pnlComment, nullptr);

    // Off by the settings: a web page leaves the panel hidden and asks the service nothing.
    go(*form, Page);
    EXPECT_FALSE(pnlComment->isVisible());
    EXPECT_TRUE(service.requestsTo("/comments/comments.php").isEmpty());

    // "Show Comments": kept in the settings; the page's comments, read without a user first.
    show->trigger();
    EXPECT_TRUE(pnlComment->isVisible());
    EXPECT_EQ(panel->ItemUrl(), Page);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Busy(); }, 10000));
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, "You need to create a user to be able to read comments");
    {
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        EXPECT_TRUE(prefs.GetShowCommentSection());
    }

    // The user creates the user name in the panel: the program's account from then on.
    panel->edtUsername->setText("harbour");
    panel->edtPassword->setText("secret2");
    panel->btnCreate->click();
    ASSERT_TRUE(PumpUntil([&] { return !panel->Busy() && panel->UserName() == "harbour"; }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return !panel->Busy() && panel->ShownComments().size() == 1; }, 10000));
    {
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        EXPECT_EQ(prefs.GetUserName(), "harbour");
        EXPECT_EQ(prefs.GetPassword(), Md5DigestToHex(Md5OfString("secret2")));
    }

    // Another page: its address goes to the panel.
    go(*form, Other);
    EXPECT_EQ(panel->ItemUrl(), Other);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Busy(); }, 10000));
    EXPECT_EQ(panel->ShownComments().size(), 0);

    // An article of a feed shown alone: its link is what the panel reads and writes about.
    TBlogItem article;
    article.id = 42;
    article.title = "Knots for beginners";
    article.url = "http://example.org/articles/knots.html";
    article.description = "Three knots every sailor needs.";
    form->mainBrowser->ShowArticle(article, QString());
    QCoreApplication::processEvents();
    ASSERT_FALSE(form->mainBrowser->CurrentPageText().isEmpty());
    EXPECT_EQ(panel->ItemUrl(), article.url);
    EXPECT_EQ(panel->SourceType, "feed");
    EXPECT_EQ(panel->CurrentItem.Title, "Knots for beginners");
    EXPECT_TRUE(pnlComment->isVisible());
    ASSERT_TRUE(PumpUntil([&] { return !panel->Busy(); }, 10000));

    // Off again.
    show->trigger();
    EXPECT_FALSE(pnlComment->isVisible());
}

} // namespace
