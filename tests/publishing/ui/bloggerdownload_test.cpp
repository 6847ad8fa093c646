// "Download blogger items" on the main window as the program builds it, against the Blogger
// stand-in on https://127.0.0.1 (its host and certificate come from the settings): the Blog
// menu's command fetches every Blogger account's posts off the window's thread, stores them as
// published posts keyed by their edit address (a second download replaces them), and the post
// list shows them; a refused login or a broken blog is reported without the password, and the
// rest is stored.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/BlogEntriesModel.h"
#include "mainwindow/ui/Form1.h"
#include "publishing/BlogSettings.h"
#include "publishing/LocalXML.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/BloggerStandIn.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

using qbtest::HttpResponse;
using qbtest::PumpUntil;

const QString kPassword = QStringLiteral("blogger-Secret");

class BloggerDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        m_blogger.addBlog("17", "Cooking", {{"Soup", "<p>Hot <b>soup</b></p>", "Ann"}, {"Tea", "<p>Green</p>", "Ann"}});
        m_blogger.addBlog("4", "Birds", {{"Robin", "<p>Red</p>", "Ann"}});
        m_blogger.start();
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetBoolean("usedictionary", false);
        prefs.SetBoolean("haswizardbeenrun", true);
        prefs.SetBoolean("loginautomatically", false);
        prefs.SetBoolean("viewpublishbydate", false);
        prefs.SetBoolean("showdownloadfeedsnowdialog", false);
        prefs.SetBloggerApiHost(m_blogger.host());
        prefs.SetHttpCaFile(m_blogger.caFile());
        prefs.Save();
        TBlogSettings accounts(m_home.dataFolder());
        TBloggerBlog blogger;
        blogger.Name = "My Blogger";
        blogger.UserName = "ann";
        blogger.Password = kPassword;
        accounts.AddBloggerBlog(blogger);
        TFtpBlog ftp;
        ftp.Name = "Site";
        accounts.AddFtpBlog(ftp);
        accounts.SaveToFile(accounts.SettingsFileName());
    }

    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        return form;
    }

    // The command as the user finds it: in the Blog menu.
    static QAction *command(TForm1 &form)
    {
        QMenu *blogMenu = form.findChild<QMenu *>("mnuBlog");
        EXPECT_TRUE(blogMenu);
        for (QAction *a : blogMenu->actions())
            if (a->objectName() == "aPublishDownloadBloggerItems")
                return a;
        ADD_FAILURE() << "no download command in the Blog menu";
        return nullptr;
    }

    // Triggers the command and waits until the download has ended (the command is enabled again).
    static void download(TForm1 &form)
    {
        QAction *a = command(form);
        ASSERT_TRUE(a);
        a->trigger();
        ASSERT_TRUE(PumpUntil([&] { return a->isEnabled(); }, 15000));
    }

    QStringList listTitles(TForm1 &form) const
    {
        QStringList titles;
        TBlogEntriesModel *model = form.BlogEntries();
        for (int r = 0; r < model->rowCount(); ++r)
            titles << model->index(r, TBlogEntriesModel::colTitle).data().toString();
        titles.sort();
        return titles;
    }

    std::vector<const TPublishItem *> stored(TLocalXML &store) const
    {
        store.LoadAllItems();
        std::vector<const TPublishItem *> posts;
        for (int i = 0; i < store.Items->Count(); ++i)
            posts.push_back(store.Items->GetItem(i));
        return posts;
    }

    std::string askedTexts()
    {
        std::string out;
        for (const auto &r : m_prompter->asked)
            out += r.text.toStdString() + " | ";
        return out;
    }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    qbtest::BloggerStandIn m_blogger{"ann", kPassword};
};

TEST_F(BloggerDownload, PostsComeIntoTheStoreOffTheWindowsThreadAndASecondDownloadReplacesThem)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    QAction *a = command(*form);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(), "Download blogger items");
    EXPECT_EQ(a->toolTip(), "Download your current blogger items");

    // The server answers late: the command returns at once, before any post is in.
    m_blogger.setDelay(300);
    a->trigger();
    EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(form->lblStatus->text(), "Downloading Blogger items...");
    EXPECT_EQ(form->BlogEntries()->rowCount(), 0);
    ASSERT_TRUE(PumpUntil([&] { return a->isEnabled(); }, 15000));
    EXPECT_TRUE(m_prompter->asked.empty()) << askedTexts();
    EXPECT_EQ(form->lblStatus->text(), "3 Blogger items downloaded");
    EXPECT_EQ(listTitles(*form), (QStringList{"Robin", "Soup", "Tea"}));

    TLocalXML store(m_home.dataFolder());
    std::vector<const TPublishItem *> posts = stored(store);
    ASSERT_EQ(posts.size(), 3u);
    for (const TPublishItem *post : posts) {
        SCOPED_TRACE(post->Title.toStdString());
        ASSERT_TRUE(post->Blog);
        EXPECT_EQ(post->Blog->Name, "My Blogger");
        EXPECT_TRUE(post->Published);
        EXPECT_EQ(post->Guid, post->Url);
        if (post->Title == "Soup") {
            EXPECT_EQ(post->Url, m_blogger.editAddress("17", 1));
            EXPECT_EQ(post->Content, "<p>Hot <b>soup</b></p>");
        }
    }
    for (const auto &r : m_blogger.server().requests())
        EXPECT_EQ(r.header("Authorization"), m_blogger.expectedAuthorization());

    // Downloaded again: the same three posts, not six.
    download(*form);
    TLocalXML again(m_home.dataFolder());
    EXPECT_EQ(stored(again).size(), 3u);
    EXPECT_EQ(listTitles(*form), (QStringList{"Robin", "Soup", "Tea"}));
}

TEST_F(BloggerDownload, FailuresAreReportedWithoutThePasswordAndTheRestIsStored)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());

    // One blog of the account answers with malformed XML: nothing of it is stored, the other blog's
    // posts are. Then the login is refused: nothing more.
    m_blogger.force("/atom/4", HttpResponse::ok("<feed><entry><title>Robin", "application/xml"));
    download(*form);
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    const QString reported = m_prompter->asked[0].text;
    EXPECT_TRUE(reported.contains("My Blogger (Birds)")) << reported.toStdString();
    EXPECT_FALSE(reported.contains(kPassword));
    EXPECT_EQ(listTitles(*form), (QStringList{"Soup", "Tea"}));

    TBlogSettings accounts(m_home.dataFolder());
    accounts.Load();
    TBloggerBlog changed;
    changed.Name = "My Blogger";
    changed.UserName = "ann";
    changed.Password = "wrong-" + kPassword;
    accounts.DeleteBlog("My Blogger");
    accounts.AddBloggerBlog(changed);
    accounts.SaveToFile(accounts.SettingsFileName());
    m_prompter->asked.clear();
    download(*form);
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    const QString refused = m_prompter->asked[0].text;
    EXPECT_TRUE(refused.contains("My Blogger")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("401")) << refused.toStdString();
    EXPECT_FALSE(refused.contains(kPassword));
    EXPECT_FALSE(form->lblStatus->text().contains(kPassword));
    TLocalXML store(m_home.dataFolder());
    EXPECT_EQ(stored(store).size(), 2u); // what the first download stored stays
}

} // namespace
