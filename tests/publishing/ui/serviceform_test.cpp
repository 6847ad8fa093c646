// The main window's service commands on the form the program builds, against the stand-in
// service: "User Profile", the reading-log upload after an update (consent first) and at exit,
// and "Synchronize" of hosted blogs into the post store. Questions are answered through the
// prompter; nothing is injected.
#include "core/Md5.h"
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/BlogEntriesModel.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"
#include "publishing/ui/formUserProperties.h"
#include "tests/mainwindow/FormTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ServiceStandIn.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using qbtest::PumpUntil;

class ServiceForm : public ::testing::Test {
protected:
    // Runs before the test body, so the account exists and the service is started by the time
    // writeSettings asks it for base().
    void SetUp() override
    {
        service.addUser("reader", "secret", "reader@example.org");
        service.start();
    }

    // The preferences hold the password as the hex MD5 digest of "secret", the plain password
    // given to the service in SetUp. With withService false no host or comment login is written,
    // and an empty user stands for a reader who has not created an account. Call it before
    // makeForm.
    void writeSettings(bool withService, const QString &user = "reader")
    {
        mwtest::WriteQuietSettings(m_home.dataFolder(), [&](TqxPreferences &prefs) {
            prefs.SetString("username", user);
            prefs.SetString("password", Md5DigestToHex(Md5OfString("secret")));
            if (withService) {
                prefs.SetServiceHost(service.base());
                prefs.SetCommentUser(service.commentUser);
                prefs.SetCommentPassword(service.commentPassword);
            }
        });
    }

    // Starting up must ask nothing. The text after << is evaluated only when the check fails, so
    // asked[0] is not touched on an empty list. Clearing the list lets tests count questions from
    // zero. Callers still have to check LoadFailed() themselves.
    std::unique_ptr<TForm1> makeForm()
    {
        std::unique_ptr<TForm1> form = mwtest::ShownForm();
        EXPECT_TRUE(m_prompter->asked.empty()) << m_prompter->asked[0].text.toStdString();
        m_prompter->asked.clear();
        return form;
    }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    qbtest::ServiceStandIn service;
};

TEST_F(ServiceForm, UserProfileSavesThePasswordDigestAndTheHostedBlogsPassword)
{
    writeSettings(true);
    {
        TBlogSettings blogs(m_home.dataFolder());
        auto *hosted = blogs.Blogs.Add<TAtomQuillboxBlog>();
        hosted->Name = "Hosted";
        hosted->UserName = "reader";
        // Differs from the account's real password, so the check for "new secret" at the end
        // passes only if the dialog rewrote the blog's entry.
        hosted->Password = "old";
        hosted->Link = service.blogFeed("reader");
        blogs.AddBlog(*hosted);
        // Has to be on disk before makeForm, because the form works from its own copy of the
        // settings.
        blogs.SaveToFile(blogs.SettingsFileName());
    }
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    QAction *profile = form->findChild<QAction *>("aUserProperties");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->text(), "User Profile");

    // The user types a new password in the window the command opens and saves.
    bool acted = false;
    // trigger() does not return while the modal window is open, so the typing is done from a timer
    // that keeps firing inside the window's event loop.
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *dialog = dynamic_cast<TfrmUserProperties *>(QApplication::activeModalWidget());
        // Acts once only, and not before the window has finished its request and filled in the
        // profile. A city that is no longer empty shows that the service's answer has arrived;
        // typing earlier could be overwritten by it.
        if (!dialog || acted || dialog->Waiting() || dialog->tmrDelay->isActive() || dialog->edtCity->text().isEmpty())
            return;
        acted = true;
        // setText moves no focus, so the focus events that real typing would bring are sent by
        // hand around the change.
        QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
        QCoreApplication::sendEvent(dialog->edtPassword, &in);
        dialog->edtPassword->setText("new secret");
        QCoreApplication::sendEvent(dialog->edtPassword, &out);
        dialog->edtConfirm->setText("new secret");
        dialog->btnOk->click();
    });
    qbtest::StandInUser u = service.user("reader");
    // Must be set before the command runs: with an empty city the driver would wait for ever and
    // trigger() would not come back.
    u.city = "Bergen";
    service.setUser(u);
    driver.start();
    profile->trigger();
    driver.stop();
    ASSERT_TRUE(acted);
    EXPECT_TRUE(m_prompter->asked.empty());
    // The new password ends up in three places: plain at the service, as an MD5 digest in the
    // preferences, and plain in the hosted blog's entry.
    EXPECT_EQ(service.user("reader").password, "new secret");
    EXPECT_EQ(form->Preferences()->GetPassword(), Md5DigestToHex(Md5OfString("new secret")));
    // Fresh objects load the files again, which shows that the change was saved and not merely
    // held by the running form.
    TBlogSettings reread(m_home.dataFolder());
    reread.Load();
    ASSERT_EQ(reread.Blogs.Count(), 1);
    EXPECT_EQ(reread.Blogs.GetItem(0)->Password, "new secret");
    TqxPreferences saved(m_home.dataFolder());
    saved.Load();
    EXPECT_EQ(saved.GetPassword(), Md5DigestToHex(Md5OfString("new secret")));
}

// One form goes through three stages: a refused consent, sharing switched on again by the user,
// and the upload at exit. The counts build on each other, so the order of the stages matters.
TEST_F(ServiceForm, ReadingLogIsUploadedAfterAnUpdateOnlyWithConsent)
{
    writeSettings(true);
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    EXPECT_TRUE(form->trmShareData->isActive()); // "sharedata" is on by default, consent not given

    // The first tick after an update asks; "No" stops the sharing and sends nothing.
    form->SetUploadDue(true);
    // The answer has to be waiting before the timer can fire, since the question is put from
    // inside the tick.
    m_prompter->Queue(plat::mrNo);
    form->trmShareData->setInterval(1); // the tick comes from the form's own timer
    ASSERT_TRUE(PumpUntil([&] { return !m_prompter->asked.empty(); }));
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].title, "Information for first upload to Lumenlist");
    EXPECT_FALSE(form->Preferences()->GetShareData());
    EXPECT_FALSE(form->trmShareData->isActive());
    // Gives an upload started by mistake the chance to reach the service before the list is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(service.uploads().isEmpty());

    // Asked once per run: the user turns sharing on again, the next tick uploads at once.
    form->Preferences()->SetShareData(true);
    // The handler is called directly this time, because the refusal stopped the timer. The due
    // flag is set again so that this tick has something to send.
    form->SetUploadDue(true);
    form->trmShareDataTimer();
    ASSERT_TRUE(PumpUntil([&] { return !form->ServiceBusy(); }));
    ASSERT_EQ(service.uploads().size(), 1);
    EXPECT_EQ(service.uploads()[0].title, "reader.xml");
    EXPECT_TRUE(service.uploads()[0].body.contains("<username>reader</username>"));
    // A successful upload clears the due flag, and the question count stays at one from the first
    // stage.
    EXPECT_FALSE(form->UploadDue());
    EXPECT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_TRUE(QFile::exists(m_home.documents() + "quillbox/reader.xml"));

    // At exit, once more.
    ASSERT_TRUE(form->OnUploadOnExit);
    // The due flag is already false here, so the exit upload does not depend on it. The count is
    // checked with no pumping in between: the upload has to reach the service before the call
    // returns, as no event loop runs afterwards.
    form->OnUploadOnExit();
    EXPECT_EQ(service.uploads().size(), 2);
}

// The user name is checked before consent: without one the tick only warns, and the consent
// question comes on the next tick once a name is set.
TEST_F(ServiceForm, YesToTheConsentUploadsAndAMissingUserIsWarned)
{
    writeSettings(true, QString());
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    form->SetUploadDue(true);
    form->trmShareDataTimer();
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, "You need to create a user before you can upload data to Lumenlist");
    // The warning leaves the upload due, so the second tick below goes ahead without the flag
    // being set again.
    EXPECT_TRUE(form->UploadDue());

    form->Preferences()->SetUserName("reader");
    // Queued only now, after the warning, so that the Yes goes to the consent question.
    m_prompter->Queue(plat::mrYes);
    form->trmShareDataTimer();
    ASSERT_EQ(m_prompter->asked.size(), 2u);
    EXPECT_TRUE(form->Preferences()->GetShareData());
    EXPECT_TRUE(form->Preferences()->GetFirstUploadTextShown());
    ASSERT_TRUE(PumpUntil([&] { return !form->ServiceBusy(); }));
    EXPECT_EQ(service.uploads().size(), 1);
}

TEST_F(ServiceForm, WithoutAServiceNothingIsAskedOrSent)
{
    writeSettings(false);
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    form->SetUploadDue(true);
    form->trmShareDataTimer();
    // Marks the consent text as already shown, so a pending question cannot be the reason why the
    // exit call sends nothing.
    form->Preferences()->SetFirstUploadTextShown(true);
    form->OnUploadOnExit();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_prompter->asked.empty());
    EXPECT_TRUE(service.requests().isEmpty());
}

// Follows the posts from the service through the form's list and tree to the files on disk, then
// makes the same command fail.
TEST_F(ServiceForm, SynchronizeBringsTheHostedBlogsPostsIntoTheStore)
{
    writeSettings(true);
    {
        TBlogSettings blogs(m_home.dataFolder());
        auto *hosted = blogs.Blogs.Add<TAtomQuillboxBlog>();
        hosted->Name = "Hosted";
        hosted->UserName = "reader";
        hosted->Password = "secret";
        hosted->Link = service.blogFeed("reader");
        blogs.AddBlog(*hosted);
        blogs.SaveToFile(blogs.SettingsFileName());
    }
    // Gives each post its own time: "Post 0" is one hour old, and "Post 2" is 3600 * 3 = 10800
    // seconds, or three hours, old.
    for (int i = 0; i < 3; ++i) {
        qbtest::StandInPost p;
        p.title = QString("Post %1").arg(i);
        p.content = "<p>text</p>";
        // Written today: the post list shows the posts of the calendar's range.
        p.created = p.updated = QDateTime::currentDateTimeUtc().addSecs(-3600 * (i + 1)).toString(Qt::ISODate);
        service.addPost("reader", p);
    }
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    TBlogTreeNode *blogs = form->frmBlogTree1->TopNode(nkMyBlogs);
    ASSERT_NE(blogs, nullptr);
    // The menu command works on the focused node, so the node is chosen before the command is
    // triggered.
    form->frmBlogTree1->SetFocusedNode(blogs);
    EXPECT_EQ(form->BlogEntries()->PostCount(), 0);
    form->BlogMenuAction(miSynchronize)->trigger();
    // Checked straight after the trigger: had nothing started, the wait below would end at once
    // and prove nothing.
    ASSERT_TRUE(form->ServiceBusy());
    ASSERT_TRUE(PumpUntil([&] { return !form->ServiceBusy(); }));
    EXPECT_TRUE(m_prompter->asked.empty());

    // The post list and the tree show the synchronised posts at once.
    TBlogEntriesModel *list = form->BlogEntries();
    ASSERT_EQ(list->PostCount(), 3);
    QStringList titles;
    // Rows for which PostAt gives no post are skipped. The titles are sorted afterwards, so the
    // test does not depend on the order of the list.
    for (int r = 0; r < list->rowCount(); ++r)
        if (TPublishItem *post = list->PostAt(list->index(r, TBlogEntriesModel::colTitle))) {
            titles << post->Title;
            EXPECT_TRUE(form->frmBlogTree1->HasPost(post->Guid));
        }
    titles.sort();
    EXPECT_EQ(titles, QStringList({"Post 0", "Post 1", "Post 2"}));

    // A second store, independent of the form's, reads the folder afresh. The accounts are handed
    // over by pointer, so they are declared first and outlive the store.
    TBlogSettings accounts(m_home.dataFolder());
    accounts.Load();
    std::unique_ptr<TLocalXML> store = TLocalXML::CreateWithBlogs(&accounts.Blogs);
    store->Folder = m_home.dataFolder();
    store->LoadAllItems();
    ASSERT_EQ(store->Items->Count(), 3);
    EXPECT_TRUE(store->Items->GetItem(0)->Published);

    // A refused feed is reported.
    service.force("/atom/blog/reader/", qbtest::HttpResponse::withStatus(500), -1);
    form->frmBlogTree1->SetFocusedNode(form->frmBlogTree1->TopNode(nkMyBlogs)); // chosen again after the reload
    form->BlogMenuAction(miSynchronize)->trigger();
    ASSERT_TRUE(PumpUntil([&] { return !form->ServiceBusy(); }));
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_TRUE(m_prompter->asked[0].text.startsWith("The blog could not be synchronized: ")) << m_prompter->asked[0].text.toStdString();
}

} // namespace
