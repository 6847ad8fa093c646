// The post being edited on the main window the program builds, against the post store that the
// window reloads: a stored post edited and saved again and again, with every command that reloads
// the posts in between (its own save, "View by Date", a title typed into the post list, "Publish
// Blog(s)..." to a real FTP server, "Blog Settings...", the question before another post), keeps
// the user's text; a hosted post published, edited, saved and published again updates its entry on
// the service stand-in; blogs created or deleted in "Blog Settings..." reach the editor's chooser
// and the tree at once.
#include "core/qxPreferences.h"
#include "htmledit/ui/zpEditorActions.h"
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/BlogEntriesModel.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "platform/rtl/DateTime.h"
#include "publishing/LocalXML.h"
#include "publishing/ui/formBlogs.h"
#include "publishing/ui/formPublish.h"
#include "publishing/ui/formPublishItems.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/publishing/PublishFixtures.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ServiceStandIn.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using qbtest::PumpUntil;

class PostEditorStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        ASSERT_NO_THROW(m_ftp.start());
        m_service.addUser("ann", "hosted-Secret", "ann@example.org");
        m_service.start();
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetBoolean("usedictionary", false);
        prefs.SetBoolean("haswizardbeenrun", true);
        prefs.SetBoolean("loginautomatically", false);
        prefs.SetBoolean("viewpublishbydate", false);
        prefs.SetBoolean("showdownloadfeedsnowdialog", false);
        prefs.SetString("pingserver", "");
        prefs.SetServiceHost(m_service.base());
        prefs.SetBlogCreationUser(m_service.blogUser);
        prefs.SetBlogCreationPassword(m_service.blogPassword);
        prefs.SetServiceSalt(m_service.salt);
        prefs.Save();
        pubtest::WriteAccounts(m_home.dataFolder(), m_ftp.port(), m_ftp.user(), m_ftp.password());
        TBlogSettings settings(m_home.dataFolder());
        settings.Load();
        TAtomQuillboxBlog hosted;
        hosted.Name = "Hosted";
        hosted.Link = m_service.blogFeed("ann");
        hosted.UserName = "ann";
        hosted.Password = "hosted-Secret";
        settings.DeleteBlog("Hosted");
        settings.AddQuillboxBlog(hosted);
        settings.SaveToFile(settings.SettingsFileName());
        savePosts("My Blog", 2);
        savePosts("Hosted", 1, 10);
    }

    // Posts of this week (the post list shows the recent ones), titled "Post n".
    void savePosts(const QString &blogName, int count, int firstNumber = 1)
    {
        TBlogSettings settings(m_home.dataFolder());
        settings.Load();
        TPublishItems items;
        items.Folder = m_home.dataFolder();
        for (int i = 0; i < count; ++i) {
            TPublishItem *post = items.Add();
            post->Title = QStringLiteral("Post %1").arg(firstNumber + i);
            post->Content = QStringLiteral("<p>Text of post %1</p>").arg(firstNumber + i);
            post->DateCreated = plat::Now() - 0.01 * (firstNumber + i);
            post->Modified = false;
            post->DateModified = 0;
            post->Blog = settings.Blogs.FindByName(blogName);
            items.SavePost(post);
        }
    }

    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->resize(1100, 800);
        form->show();
        EXPECT_TRUE(PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        return form;
    }

    static QModelIndex rowOf(TForm1 &form, const QString &title)
    {
        TBlogEntriesModel *list = form.BlogEntries();
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->index(r, TBlogEntriesModel::colTitle).data().toString() == title)
                return list->index(r, TBlogEntriesModel::colTitle);
        return {};
    }

    // Double click on the post's row, as the user opens it.
    static void open(TForm1 &form, const QString &title)
    {
        const QModelIndex row = rowOf(form, title);
        ASSERT_TRUE(row.isValid()) << title.toStdString();
        form.vrtlBlogEntries->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
        form.vrtlBlogEntries->setCurrentIndex(row);
        form.aPublishEdit->trigger();
        ASSERT_TRUE(form.mainBrowser->brwsrMessage->EditMode());
        ASSERT_EQ(form.publisher->edtBlogTitle->text(), title);
    }

    // Types the word at the end of the post.
    static void type(TForm1 &form, const QString &word)
    {
        TzpHTMLEdit *editor = form.publisher->editor;
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral(" ") + word);
    }

    static void save(TForm1 &form)
    {
        form.publisher->actions->UpdateActions();
        auto *button = form.publisher->findChild<QToolButton *>(QStringLiteral("tbSave"));
        ASSERT_TRUE(button);
        button->click();
    }

    QString storedContent(const QString &title) const
    {
        TLocalXML store(m_home.dataFolder());
        store.LoadAllItems();
        QString found;
        int copies = 0;
        for (int i = 0; i < store.Items->Count(); ++i)
            if (store.Items->GetItem(i)->Title == title) {
                found = store.Items->GetItem(i)->Content;
                ++copies;
            }
        EXPECT_LE(copies, 1) << "the post is stored once";
        return found;
    }

    // "Publish Blog(s)..." with every ticked post; answers the dialog and closes it when done.
    QString publish(TForm1 &form)
    {
        bool clicked = false, done = false;
        QString status;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<TfrmPublishItems *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (!clicked) {
                clicked = true;
                QMetaObject::invokeMethod(dialog->btnPublish, "click", Qt::QueuedConnection);
            } else if (!done && !dialog->Running() && dialog->btnCancel->text() == "Close") {
                done = true;
                status = dialog->lblProgress->text();
                dialog->btnCancel->click();
            }
        });
        poll.start(20);
        form.findChild<QAction *>("aPublishBlogs")->trigger();
        poll.stop();
        EXPECT_TRUE(done);
        return status;
    }

    std::string askedTexts()
    {
        std::string out;
        for (const auto &r : m_prompter->asked)
            out += r.text.toStdString() + " | ";
        return out;
    }

    mwtest::ScopedVar m_noAlerter{"QB_NO_ALERTER", "1"};
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    qbtest::FtpTestServer m_ftp;
    qbtest::ServiceStandIn m_service;
};

// Every command that reloads the posts while a stored post is open: the editor keeps its own copy,
// so each following save writes the user's whole text (under the address sanitizer a save through
// a post the reload freed would end the run).
TEST_F(PostEditorStore, AStoredPostKeepsItsTextAcrossEveryReload)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    open(*form, "Post 1");
    QStringList words;
    const auto typeAndSave = [&](const QString &word) {
        type(*form, word);
        words << word;
        save(*form);
        EXPECT_FALSE(form->publisher->IsModified()) << word.toStdString();
        const QString stored = storedContent("Post 1");
        EXPECT_TRUE(stored.contains(words.join(u' '))) << word.toStdString() << ": " << stored.toStdString();
    };
    // Saved twice in a row: the save itself reloads the list.
    typeAndSave("one");
    typeAndSave("two");

    // View by Date, on and off.
    QAction *byDate = form->BlogMenuAction(miPublishViewByDate);
    byDate->trigger();
    byDate->trigger();
    typeAndSave("three");

    // Another post's title typed into the list.
    const QModelIndex other = rowOf(*form, "Post 2");
    ASSERT_TRUE(other.isValid());
    ASSERT_TRUE(form->BlogEntries()->setData(other, QStringLiteral("Renamed"), Qt::EditRole));
    ASSERT_TRUE(PumpUntil([&] { return rowOf(*form, "Renamed").isValid(); }));
    typeAndSave("four");

    // Published to the FTP server: the window reloads its posts afterwards.
    EXPECT_EQ(publish(*form), "Publish done, you can now click the close button");
    EXPECT_TRUE(QFileInfo::exists(m_ftp.root() + "/www/blog/index.htm"));
    EXPECT_EQ(form->publisher->edtBlogTitle->text(), "Post 1");
    typeAndSave("five");

    // Blog Settings... closed with OK.
    form->OnShowBlogs = [](TfrmBlogs &) { return 1; };
    form->aBlogSettings->trigger();
    EXPECT_EQ(form->publisher->cmbxeBlogNames->currentText(), "My Blog");
    typeAndSave("six");

    // After a reload, "Yes" to the question before another post saves this one.
    form->frmBlogTree1->ClearBlogs();
    form->ReloadPosts();
    type(*form, "seven");
    words << "seven";
    m_prompter->Queue(plat::mrYes);
    form->aPublishAdd->trigger();
    EXPECT_TRUE(form->publisher->edtBlogTitle->text().isEmpty());
    const QString final = storedContent("Post 1");
    EXPECT_TRUE(final.contains(words.join(u' '))) << final.toStdString();
    EXPECT_TRUE(final.contains("Text of post 1")) << final.toStdString();
    for (const auto &request : m_prompter->asked)
        EXPECT_NE(request.kind, plat::PromptKind::Error) << askedTexts();
}

// A hosted post is one entry of its blog: published, edited in the open editor, saved and published
// again it replaces that entry, and so after it was opened again from the list.
TEST_F(PostEditorStore, AHostedPostPublishedAgainUpdatesItsEntry)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    open(*form, "Post 10");
    type(*form, "first");
    save(*form);
    publish(*form);
    auto entries = m_service.posts("ann");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].content.contains("first")) << entries[0].content.toStdString();
    const QString entryId = entries[0].id;

    // Still open: the editor learnt the entry's address from the store.
    type(*form, "second");
    save(*form);
    {
        TLocalXML store(m_home.dataFolder());
        store.LoadAllItems();
        for (int i = 0; i < store.Items->Count(); ++i)
            if (store.Items->GetItem(i)->Title == "Post 10")
                EXPECT_EQ(store.Items->GetItem(i)->Url, m_service.blogFeed("ann") + "entry/" + entryId);
    }
    publish(*form);
    entries = m_service.posts("ann");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].id, entryId);
    EXPECT_TRUE(entries[0].content.contains("first second")) << entries[0].content.toStdString();

    // Opened again from the list (not fetched from the service), changed, saved, published.
    form->mainBrowser->brwsrMessage->SetEditMode(false);
    m_prompter->Queue(plat::mrNo);
    open(*form, "Post 10");
    type(*form, "third");
    save(*form);
    publish(*form);
    entries = m_service.posts("ann");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].id, entryId);
    EXPECT_TRUE(entries[0].content.contains("first second third")) << entries[0].content.toStdString();
}

// "Blog Settings..." tells the window that the blogs changed: a blog made there is offered by the
// editor and shown in the tree at once, and a post saved to it is stored with it; a blog deleted
// there is no longer offered.
TEST_F(PostEditorStore, BlogSettingsReachTheEditorAndTheTreeAtOnce)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    TfrmPublish *frame = form->publisher;
    form->OnShowBlogs = [this](TfrmBlogs &d) {
        m_prompter->Queue(plat::mrNo); // no wizard
        d.btnNewClick();
        d.edtBlogName->setText("Boats");
        d.edtBlogUrl->setText("boats.example.org");
        d.mmBlogDescription->setPlainText("Sails and oars");
        d.edtFtpUserName->setText("ann");
        d.edtFtpHost->setText("127.0.0.1");
        d.edtFtpPort->setText(QString::number(m_ftp.port()));
        d.btnOk->click();
        return d.result();
    };
    form->aBlogSettings->trigger();
    EXPECT_GE(frame->cmbxeBlogNames->findText("Boats"), 0);
    EXPECT_TRUE(form->frmBlogTree1->FindBlogPath("Boats"));

    form->aPublishAdd->trigger();
    const int boats = frame->cmbxeBlogNames->findText("Boats");
    ASSERT_GE(boats, 0);
    frame->cmbxeBlogNames->setCurrentIndex(boats);
    QTest::keyClicks(frame->edtBlogTitle, "Launch");
    type(*form, "Afloat");
    m_prompter->asked.clear();
    save(*form);
    EXPECT_TRUE(m_prompter->asked.empty()) << askedTexts();
    {
        TLocalXML store(m_home.dataFolder());
        store.LoadAllItems();
        const TPublishItem *launch = nullptr;
        for (int i = 0; i < store.Items->Count(); ++i)
            if (store.Items->GetItem(i)->Title == "Launch")
                launch = store.Items->GetItem(i);
        ASSERT_TRUE(launch);
        ASSERT_TRUE(launch->Blog);
        EXPECT_EQ(launch->Blog->Name, "Boats");
    }
    EXPECT_TRUE(form->frmBlogTree1->FindBlogPath("Boats/Launch"));

    // Deleted in the dialog: no longer offered; the post being written keeps its own blog.
    form->OnShowBlogs = [](TfrmBlogs &d) {
        for (int i = 0; i < d.lstbxBlogs->count(); ++i)
            if (d.lstbxBlogs->item(i)->text() == "Hosted") {
                d.lstbxBlogs->setCurrentRow(i);
                emit d.lstbxBlogs->itemClicked(d.lstbxBlogs->item(i));
            }
        d.btnDeleteClick();
        for (int i = 0; i < d.lstbxBlogs->count(); ++i)
            if (d.lstbxBlogs->item(i)->text() == "Boats") {
                d.lstbxBlogs->setCurrentRow(i);
                emit d.lstbxBlogs->itemClicked(d.lstbxBlogs->item(i));
            }
        d.btnOk->click();
        return d.result();
    };
    form->aBlogSettings->trigger();
    EXPECT_EQ(frame->cmbxeBlogNames->findText("Hosted"), -1);
    EXPECT_EQ(frame->cmbxeBlogNames->currentText(), "Boats");
}

} // namespace
