#pragma once
// A data folder for publishing tests: the accounts file with an FTP blog pointed at a test FTP
// server (and a hosted blog), the shipped "Plain" template, and posts saved into the post store.
#include "platform/rtl/DateTime.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/PublishItem.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace pubtest {

inline TDateTime at(int y, int m, int d, int h = 12) { return plat::EncodeDate(y, m, d) + plat::EncodeTime(h, 0, 0); }

// dataFolder ends in "/". The FTP blog is "My Blog" (remote folder www/blog), the hosted one "Hosted".
inline void WriteAccounts(const QString &dataFolder, int ftpPort, const QString &user, const QString &password,
                          bool pings = false)
{
    QDir().mkpath(dataFolder + "publish/templates");
    QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/publish/templates/Plain.templ"),
                dataFolder + "publish/templates/Plain.templ");
    TBlogSettings settings(dataFolder);
    TFtpBlog ftp;
    ftp.Name = "My Blog";
    ftp.Link = "http://blog.example/ann/";
    ftp.AuthorName = "Ann";
    ftp.AuthorEmail = "ann@example.org";
    ftp.Template = "Plain.templ";
    ftp.ItemsOnIndex = 10;
    ftp.HostName = "127.0.0.1";
    ftp.Port = ftpPort;
    ftp.Passive = true;
    ftp.InitialDir = "www/blog";
    ftp.UserName = user;
    ftp.Password = password;
    ftp.PingEnabled = pings;
    settings.AddFtpBlog(ftp);
    TAtomQuillboxBlog hosted;
    hosted.Name = "Hosted";
    hosted.Link = "http://hosted.example/ann/";
    hosted.UserName = "ann";
    hosted.Password = "hosted-Secret";
    settings.AddQuillboxBlog(hosted);
    settings.SaveToFile(settings.SettingsFileName());
}

// Saves count posts of the named blog, one a day from 1 March 2008 on, titled "Post n".
inline void SavePosts(const QString &dataFolder, const QString &blogName, int count, int firstNumber = 1)
{
    TBlogSettings settings(dataFolder);
    settings.Load();
    TCustomBlog *blog = settings.Blogs.FindByName(blogName);
    TPublishItems items;
    items.Folder = dataFolder;
    for (int i = 0; i < count; ++i) {
        TPublishItem *post = items.Add();
        post->Title = QStringLiteral("Post %1").arg(firstNumber + i);
        post->Content = QStringLiteral("<p>Text of post %1</p>").arg(firstNumber + i);
        post->DateCreated = at(2008, 3, 1) + (firstNumber + i) * 0.25;
        post->Modified = false;
        post->DateModified = 0;
        post->Blog = blog;
        items.SavePost(post);
    }
}

} // namespace pubtest
