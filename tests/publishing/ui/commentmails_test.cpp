// Comment mails from a real POP3 server (dovecot): the comment stored once in its post, the mail
// deleted only after that, a malformed mail and one for an unknown post left on the server, a
// mailbox that refuses the login passed over; and the main window's comment commands on the form
// the program builds.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "platform/net/Pop3Client.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"
#include "publishing/ui/formComments.h"
#include "tests/mainwindow/FormTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/Pop3TestServer.h"
#include "tests/support/PumpUntil.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using qbtest::Pop3TestServer;

// Ties mails to their post: writeBlogAndPost stores a post under this key, and a mail belongs to
// it when its subject is "[QUILLBOX] " followed by the key.
const QString PostKey = QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");

// A raw mail as the server hands it out: header lines, an empty line, then the body. The double
// line break after Content-Type is what ends the headers, and the bytes are UTF-8 as that header
// says.
QByteArray mail(const QString &subject, const QString &body)
{
    return ("From: Blog <blog@example.org>\r\nTo: comments@example.org\r\nSubject: " + subject
            + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body + "\r\n")
        .toUtf8();
}

// Logs in with a session of its own and lists the subjects left in the mailbox, in server order.
// Tests use it to see which mails a check has deleted and which it has kept.
QStringList subjectsOnServer(const Pop3TestServer &server, const QString &user, const QString &password,
                             const QString &caFile = QString())
{
    plat::Pop3Client pop;
    pop.setServer(server.server());
    pop.setUserName(user);
    pop.setPassword(password);
    if (!caFile.isEmpty())
        pop.setCaFile(caFile);
    pop.connect();
    QStringList subjects;
    const int count = pop.messageCount();
    // POP3 numbers the messages from 1, so the count itself is a valid number.
    for (int i = 1; i <= count; ++i) {
        const QString header = QString::fromUtf8(pop.header(i));
        const int at = int(header.indexOf("Subject: "));
        // "Subject: " is nine characters long. For "Subject: Hello" the text starts at at + 9 and
        // runs to the line end, which leaves the five letters of "Hello".
        subjects << header.mid(at + 9, header.indexOf("\r\n", at) - at - 9);
    }
    return subjects;
}

// The FTP blogs in the accounts file, and one post of the blog "Boats" in the post store.
void writeBlogAndPost(const QString &folder, const std::vector<TFtpBlog *> &blogs)
{
    TBlogSettings settings(folder);
    for (TFtpBlog *blog : blogs)
        settings.AddFtpBlog(*blog);
    // The folder may not exist yet, and it has to before the accounts file can be written into it.
    QDir().mkpath(folder);
    settings.SaveToFile(settings.SettingsFileName());
    // Opened after the accounts are saved, because FindBlog knows the blogs only through this
    // folder. One of the accounts passed in must be named "Boats", or the check below fails.
    TLocalXML store(folder);
    TPublishItem post;
    post.Guid = PostKey;
    post.Title = "Boats";
    post.Content = "<p>Boats</p>";
    post.Blog = store.FindBlog("Boats");
    ASSERT_TRUE(post.Blog);
    store.AddItem(&post);
}

// Reads the post store afresh and copies the comments out, as the store and its posts end with
// this function. A post that is not found gives an empty list, the same as a post without
// comments.
std::vector<TBlogComment> storedComments(const QString &folder)
{
    TLocalXML store(folder);
    store.LoadAllItems();
    std::vector<TBlogComment> comments;
    if (TPublishItem *post = store.FindItemByGuid(PostKey))
        for (int i = 0; i < post->Comments->Count(); ++i)
            comments.push_back(*post->Comments->GetItem(i));
    return comments;
}

// A POP3 server with two mailboxes, and four FTP blogs that point to it in different ways. Tests
// choose which blogs go into the accounts file, run the check, and then compare the comments in
// the post store with the mails left on the server.
class CommentMails : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.addUser("comments", "mailpw");
        server.addUser("other", "otherpw");
        // Five pieces with a bar between them: name, mail address, web address, text and date. The
        // web address has no scheme and the text contains markup, and both are expected to be
        // changed on storing.
        const QString good = "Ann|ann@example.org|ann.example.org|Nice <script>alert(1)</script> post|2008-01-15";
        server.addMessage("comments", mail("Hello", "Not a comment"));
        server.addMessage("comments", mail("[QUILLBOX] " + PostKey, good));
        server.addMessage("comments", mail("[QUILLBOX] " + PostKey, "no pieces in this one"));
        server.addMessage("comments", mail("[QUILLBOX] {NO-SUCH-POST}", good));
        server.addMessage("comments", mail("[QUILLBOX] " + PostKey, good)); // the same comment again
        // No mail address, and a web address that is a script: the comment is stored, but without
        // the address.
        server.addMessage("other", mail("[QUILLBOX] " + PostKey, "Bob||javascript:x|Second|2008-01-16"));
        try {
            server.start();
        } catch (const std::exception &e) {
            // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs
            // against a server that did not start.
            FAIL() << e.what();
        }
        const auto mailbox = [this](TFtpBlog &b, const char *name, bool enabled, const char *user, const char *password) {
            b.Name = QString::fromLatin1(name);
            b.CommentsEnabled = enabled;
            b.CommentsPop3 = server.server();
            b.CommentsEmail = QString::fromLatin1(user);
            b.CommentsPassword = QString::fromLatin1(password);
        };
        mailbox(wrong, "Wrong", true, "comments", "not the password");
        mailbox(blog, "Boats", true, "comments", "mailpw");
        mailbox(second, "Other", true, "other", "otherpw");
        // Same login as the blog before it, which would work; only the switched-off comments keep
        // this mailbox from being read.
        mailbox(off, "Off", false, "other", "otherpw");
    }
    QString folder() const { return m_dir.path() + u'/'; }

    Pop3TestServer server{Pop3TestServer::Tls::Offered};
    TFtpBlog blog, wrong, second, off;
    QTemporaryDir m_dir;
    plat::ScopedPrompter m_prompter;
};

TEST_F(CommentMails, CommentsAreStoredOnceAndTheirMailsDeleted)
{
    // The first mailbox refuses the login; the others are still read.
    writeBlogAndPost(folder(), {&wrong, &blog, &second, &off});
    TBlogSettings settings(folder());
    settings.Load();

    TfrmComments dialog;
    dialog.DataFolder = folder();
    dialog.CaFile = server.caFile();
    dialog.SetBlogs(settings.Blogs);
    EXPECT_EQ(dialog.windowTitle(), "Checking for comments...");
    // In "comments" four of the five mails carry the tag, all but "Hello", and "other" adds one:
    // 5. Stored are only Ann's and Bob's; the repeated copy, the malformed mail and the unknown
    // post count as found but not as stored.
    EXPECT_EQ(dialog.CheckComments(), 5) << "tagged mails of the two mailboxes that opened";
    EXPECT_EQ(dialog.StoredCount(), 2);
    EXPECT_EQ(dialog.lblFoundComments->text(), "Found 5 comment[s]");
    EXPECT_EQ(dialog.lblEmailSubject->text(), "All done");
    // What the user is told: the counts and the mailbox that failed, never its password.
    ASSERT_EQ(dialog.Errors().size(), 1);
    EXPECT_TRUE(dialog.Errors()[0].startsWith("Wrong: ")) << dialog.Errors()[0].toStdString();
    EXPECT_TRUE(dialog.Report().startsWith("Found 5 comment(s), 2 stored with their posts.")) << dialog.Report().toStdString();
    EXPECT_TRUE(dialog.Report().contains("Wrong: "));
    EXPECT_FALSE(dialog.Report().contains("not the password"));
    EXPECT_FALSE(dialog.Cancelled());

    const std::vector<TBlogComment> comments = storedComments(folder());
    ASSERT_EQ(comments.size(), 2u);
    // Ann comes first because the blog "Boats" stands before "Other" in the accounts, and its
    // mailbox is read first.
    const TBlogComment &c = comments[0];
    EXPECT_EQ(c.AuthorName, "Ann");
    EXPECT_EQ(c.AuthorEmail, "ann@example.org");
    // The scheme is added to "ann.example.org", but no slash at the end, unlike the address of a
    // blog.
    EXPECT_EQ(c.AuthorUrl, "http://ann.example.org");
    EXPECT_EQ(c.DateCreated, "2008-01-15");
    EXPECT_FALSE(c.Published);
    EXPECT_TRUE(c.Url.startsWith(PostKey + "#c")) << c.Url.toStdString();
    // Outside input is kept as text: no markup of the writer's survives as markup.
    EXPECT_EQ(c.Body, "Nice &lt;script&gt;alert(1)&lt;/script&gt; post");
    EXPECT_EQ(comments[1].AuthorName, "Bob");
    EXPECT_EQ(comments[1].AuthorUrl, "") << "no web address";

    // Deleted: the two copies of the stored comment; kept: the rest.
    EXPECT_EQ(subjectsOnServer(server, "comments", "mailpw", server.caFile()),
              (QStringList{"Hello", "[QUILLBOX] " + PostKey, "[QUILLBOX] {NO-SUCH-POST}"}));
    EXPECT_EQ(subjectsOnServer(server, "other", "otherpw", server.caFile()), QStringList());

    // A second check stores nothing again.
    TfrmComments again;
    again.DataFolder = folder();
    again.CaFile = server.caFile();
    again.SetBlogs(settings.Blogs);
    // The two tagged mails left behind, the malformed one and the one for an unknown post, are
    // found again on every check.
    EXPECT_EQ(again.CheckComments(), 2);
    EXPECT_EQ(again.StoredCount(), 0);
    EXPECT_EQ(storedComments(folder()).size(), 2u);
}

// Cancel ends the check after the mail being read: no further mail, no further mailbox.
TEST_F(CommentMails, CancelStopsAfterTheMailBeingRead)
{
    writeBlogAndPost(folder(), {&blog, &second});
    TBlogSettings settings(folder());
    settings.Load();
    // The check is used here without its dialog, so that Cancel can fall at an exact mail.
    TCommentMailCheck check;
    check.DataFolder = folder();
    check.CaFile = server.caFile();
    QStringList subjects;
    // The first subject is "Hello" and the second is Ann's comment. Cancelling during the second
    // still lets that mail be finished, hence one comment found and one stored below.
    check.OnSubject = [&](const QString &subject) {
        subjects << subject;
        if (subjects.size() == 2)
            check.Cancel(); // the user pressed Cancel while the second mail was read
    };
    EXPECT_EQ(check.Run(CommentMailboxes(settings.Blogs)), 1);
    EXPECT_EQ(subjects.size(), 2);
    EXPECT_EQ(check.StoredCount, 1);
    EXPECT_TRUE(subjectsOnServer(server, "other", "otherpw", server.caFile()).size() == 1) << "the next mailbox untouched";

    // The dialog's Cancel does nothing once the check is over, and says nothing was cancelled.
    TfrmComments dialog;
    dialog.btnCancel->click();
    EXPECT_FALSE(dialog.Cancelled());
    EXPECT_EQ(dialog.Report(), "No new comments were found.");
}

TEST_F(CommentMails, ShownTheDialogChecksAndClosesByItself)
{
    // This account has comments switched off, so the dialog has no mailbox to read and finds 0. It
    // takes the name "Boats" because writeBlogAndPost looks for that blog.
    off.Name = "Boats";
    writeBlogAndPost(folder(), {&off});
    TBlogSettings settings(folder());
    settings.Load();
    TfrmComments dialog;
    dialog.DataFolder = folder();
    dialog.SetBlogs(settings.Blogs);
    // Runs once events are processed, thus after show(). Setting the interval of a running QTimer
    // starts it anew with the new time, so the test need not wait for the usual one.
    QTimer::singleShot(0, &dialog, [&] { dialog.tmrCheckEmail->setInterval(10); });
    dialog.show();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !dialog.isVisible(); }, 10000));
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.lblFoundComments->text(), "Found 0 comment[s]");
    EXPECT_EQ(dialog.lblEmailSubject->text(), "All done");
}

// ---- the main window ----

class CommentsForm : public CommentMails {
protected:
    void SetUp() override
    {
        // An override does not run the base version by itself. Without this call the blogs would
        // have no names, logins or passwords; the tests below replace only the server address.
        CommentMails::SetUp();
        mwtest::WriteQuietSettings(m_home.dataFolder());
    }
    std::unique_ptr<TForm1> makeForm() { return mwtest::ShownForm(); }
    mwtest::ScopedVar m_noAlerter{"QB_NO_ALERTER", "1"};
    mwtest::TempHome m_home;
};

TEST_F(CommentsForm, CheckCommentsOfAnFtpPostAndDeleteOneComment)
{
    // The program trusts the system's certificates: this server speaks in the clear.
    Pop3TestServer plain;
    plain.addUser("comments", "mailpw");
    plain.addMessage("comments", mail("[QUILLBOX] " + PostKey, "Ann|a@x.org||First|d1"));
    plain.addMessage("comments", mail("[QUILLBOX] " + PostKey, "Bob|b@x.org||Second|d2"));
    ASSERT_NO_THROW(plain.start());
    // Only the address changes; the login "comments" with "mailpw" from the base set-up is valid
    // on this server too.
    blog.CommentsPop3 = plain.server();
    writeBlogAndPost(m_home.dataFolder(), {&blog});

    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    ASSERT_TRUE(form->FindCommand("aPublishCheckComments"));
    EXPECT_FALSE(form->aPublishCheckComments->isEnabled()) << "no post row chosen";
    // The timer's check with no post row does nothing.
    QMetaObject::invokeMethod(form->tmrCheckForComments, "timeout", Qt::DirectConnection);
    // Two mails are waiting, so 0 shows that nothing was fetched. The direct call runs the timer's
    // slots before it returns, and no waiting is needed.
    EXPECT_EQ(storedComments(m_home.dataFolder()).size(), 0u);

    // The post belongs to this store, which has to stay alive as long as post is used. Results are
    // read through storedComments instead, which looks at the files.
    TLocalXML store(m_home.dataFolder());
    store.LoadAllItems();
    TPublishItem *post = store.FindItemByGuid(PostKey);
    ASSERT_TRUE(post);
    EXPECT_EQ(form->CheckCommentsOf(post, true), 2);
    std::vector<TBlogComment> comments = storedComments(m_home.dataFolder());
    ASSERT_EQ(comments.size(), 2u);

    // "Delete comment" removes that one comment only.
    EXPECT_TRUE(form->DeleteCommentOf(post, comments[0]));
    comments = storedComments(m_home.dataFolder());
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].AuthorName, "Bob");
}

// "Check Comments" tells the user what happened: comments stored, or the mailbox that failed.
TEST_F(CommentsForm, CheckCommentsSaysWhatItDid)
{
    Pop3TestServer plain;
    plain.addUser("comments", "mailpw");
    plain.addMessage("comments", mail("[QUILLBOX] " + PostKey, "Ann|a@x.org||First|d1"));
    ASSERT_NO_THROW(plain.start());
    blog.CommentsPop3 = plain.server();
    writeBlogAndPost(m_home.dataFolder(), {&blog});
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    TLocalXML store(m_home.dataFolder());
    store.LoadAllItems();
    TPublishItem *post = store.FindItemByGuid(PostKey);
    ASSERT_TRUE(post);

    // Drops prompts from building the form, so that the ones looked at below come from this check.
    m_prompter->asked.clear();
    EXPECT_EQ(form->CheckCommentsOf(post, false), 1); // the dialog runs and closes by itself
    ASSERT_FALSE(m_prompter->asked.empty()) << [&] {
            QString all;
            for (const auto &r : m_prompter->asked)
                all += r.text + " | ";
            return all.toStdString();
        }();
    EXPECT_EQ(m_prompter->asked.back().kind, plat::PromptKind::Information);
    EXPECT_EQ(m_prompter->asked.back().text, "Found 1 comment(s), 1 stored with their posts.");
    EXPECT_TRUE(form->lblStatus->text().contains("1 stored"));

    plain.stop(); // the mail server is down
    m_prompter->asked.clear();
    // A mailbox that cannot be reached also gives 0, like one without comments. What tells the
    // user apart is the prompt: a warning that names the blog, in place of the information.
    EXPECT_EQ(form->CheckCommentsOf(post, false), 0);
    ASSERT_FALSE(m_prompter->asked.empty());
    EXPECT_EQ(m_prompter->asked.back().kind, plat::PromptKind::Warning);
    EXPECT_TRUE(m_prompter->asked.back().text.contains("could not be read")) << m_prompter->asked.back().text.toStdString();
    EXPECT_TRUE(m_prompter->asked.back().text.contains("Boats: "));
    EXPECT_FALSE(m_prompter->asked.back().text.contains("mailpw"));
}

// The same comment without a key is put into two posts, so its words cannot tell which one is
// meant. Deleting it has to go by the post that was passed in.
TEST_F(CommentsForm, DeletingACommentWithoutKeyLeavesOtherPostsAlone)
{
    writeBlogAndPost(m_home.dataFolder(), {&blog});
    {
        // The block ends this store before the form is built and before the posts are loaded again
        // below.
        TLocalXML store(m_home.dataFolder());
        TPublishItem other;
        other.Guid = "{OTHER}";
        other.Title = "Other";
        other.Blog = store.FindBlog("Boats");
        store.AddItem(&other);
        TBlogComment keyless;
        keyless.AuthorName = "Ann";
        keyless.Body = "Same words";
        store.AddCommentToItem(PostKey, keyless);
        store.AddCommentToItem("{OTHER}", keyless);
    }
    std::unique_ptr<TForm1> form = makeForm();
    TLocalXML store(m_home.dataFolder());
    store.LoadAllItems();
    TPublishItem *post = store.FindItemByGuid(PostKey);
    ASSERT_TRUE(post && post->Comments->Count() == 1);
    EXPECT_TRUE(form->DeleteCommentOf(post, *post->Comments->GetItem(0)));
    // Gone from the post in memory as well, so the caller need not load it again.
    EXPECT_EQ(post->Comments->Count(), 0);

    // A third store, loaded after the deletion, shows what was saved: one post has lost its
    // comment and the other has kept it.
    TLocalXML after(m_home.dataFolder());
    after.LoadAllItems();
    EXPECT_EQ(after.FindItemByGuid(PostKey)->Comments->Count(), 0);
    EXPECT_EQ(after.FindItemByGuid("{OTHER}")->Comments->Count(), 1);
}

} // namespace
