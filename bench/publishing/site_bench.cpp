// The static site and its FTP mirror.
//   BuildSite5000NoPreviousList  the site of an FTP blog with 5,000 posts over 42 months (each
//                   about 1.5 KB of HTML, every tenth with two comments), all ticked: index, feed,
//                   archives and one page per post, from the shipped Plain template without its
//                   list of previous posts. Goal: under 2 s.
//   BuildSite1000Plain  the shipped Plain template as it is, over the first 1,000 posts. Its list of
//                   previous posts names every post of the blog on every page, so the site grows with
//                   the square of the posts (5,000 posts write about 3 GB): it is measured at 1,000.
//   MirrorFtp500    TFTPPublish sending 500 small files (a site's pages in month folders) to a
//                   local pyftpdlib server, into a fresh remote folder each time.
//   CurlUpload500   the floor: the curl program uploading the same 500 files in one run (one
//                   connection, folders made as needed). Goal: the mirror within 2x of it.
// Run by hand: build/bench/site_bench (python3-pyftpdlib and curl must be installed).
#include "bench/BenchMain.h"
#include "bench/RatioReporter.h"
#include "platform/rtl/DateTime.h"
#include "publishing/Blogs.h"
#include "publishing/FTPPublish.h"
#include "publishing/PublishItem.h"
#include "publishing/StaticSite.h"
#include "tests/support/FtpTestServer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString paragraph(int n)
{
    static const char *const pool[] = {"reading", "<b>store</b>", "article", "words &amp; more", "feed", "score",
                                       "word",    "the",          "of",      "interest",         "news", "daily"};
    QString text = QStringLiteral("<p>");
    for (int i = 0; i < 40; ++i) {
        if (i)
            text += u' ';
        text += QString::fromUtf8(pool[(i * 7 + n) % 12]);
    }
    return text + QStringLiteral("</p>\n");
}

class SiteFixture {
public:
    static SiteFixture &get()
    {
        static SiteFixture fixture;
        return fixture;
    }

    QTemporaryDir dir;
    QString data;
    TFtpBlog blog;
    std::vector<std::unique_ptr<TPublishItem>> items;
    std::vector<TStaticSite::TPost> posts;

private:
    SiteFixture()
    {
        data = dir.path() + QStringLiteral("/");
        QDir().mkpath(data + QStringLiteral("publish/templates"));
        QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/publish/templates/Plain.templ"),
                    data + QStringLiteral("publish/templates/Plain.templ"));
        QFile plain(data + QStringLiteral("publish/templates/Plain.templ"));
        plain.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(plain.readAll());
        QFile noList(data + QStringLiteral("publish/templates/NoPrevious.templ"));
        noList.open(QIODevice::WriteOnly);
        noList.write(TStaticSite::RemoveBlocks(text, QStringLiteral("BloggerPreviousItems")).toUtf8());
        blog.Name = QStringLiteral("Bench Blog");
        blog.Link = QStringLiteral("http://blog.example/");
        blog.AuthorName = QStringLiteral("Ann");
        blog.AuthorEmail = QStringLiteral("ann@example.org");
        blog.Template = QStringLiteral("Plain.templ");
        blog.ItemsOnIndex = 10;
        const QDate first(2005, 1, 1);
        for (int i = 0; i < 5000; ++i) {
            auto item = std::make_unique<TPublishItem>();
            item->Title = QStringLiteral("Post number %1 about things").arg(i);
            item->Content = paragraph(i) + paragraph(i + 3) + paragraph(i + 5);
            item->Blog = &blog;
            item->DateCreated = plat::DateTimeFromQDateTime(QDateTime(first.addDays(i / 4), QTime(9 + i % 4, 0)));
            item->Published = i % 3 != 0;
            if (i % 10 == 0) {
                item->EnsureComments()->AddComment(QStringLiteral("Bob"), QStringLiteral("bob@example.org"), QString(),
                                                   true, i, QStringLiteral("2007-03-12"),
                                                   QStringLiteral("http://bob.example/"), QStringLiteral("Nice & short"));
                item->EnsureComments()->AddComment(QStringLiteral("<b>Eve</b>"), QString(), QString(), true, i + 1,
                                                   QStringLiteral("2007-03-13"), QString(), QStringLiteral("Me too"));
            }
            posts.push_back({item.get(), true});
            items.push_back(std::move(item));
        }
    }
};

void BuildSite5000NoPreviousList(benchmark::State &state)
{
    SiteFixture &f = SiteFixture::get();
    for (auto _ : state) {
        TStaticSite site(f.data, f.blog);
        site.Build(site.LoadTemplate(QStringLiteral("NoPrevious.templ")), f.posts);
        benchmark::DoNotOptimize(site.PostPages.size());
    }
}
BENCHMARK(BuildSite5000NoPreviousList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BuildSite1000Plain(benchmark::State &state)
{
    SiteFixture &f = SiteFixture::get();
    const std::vector<TStaticSite::TPost> first(f.posts.begin(), f.posts.begin() + std::min<size_t>(1000, f.posts.size()));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(f.data + QStringLiteral("publish/") + f.blog.Name).removeRecursively();
        state.ResumeTiming();
        TStaticSite site(f.data, f.blog);
        site.Build(site.LoadTemplate(f.blog.Template), first);
        benchmark::DoNotOptimize(site.PostPages.size());
    }
}
BENCHMARK(BuildSite1000Plain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 500 files of 2-6 KB in 24 month folders, and the server they go to.
class MirrorFixture {
public:
    static MirrorFixture &get()
    {
        static MirrorFixture fixture;
        return fixture;
    }
    QTemporaryDir dir;
    QString site;
    QStringList files; // relative, "/"-separated
    qbtest::FtpTestServer server;
    int run = 0;

private:
    MirrorFixture()
    {
        site = dir.path() + QStringLiteral("/site");
        for (int i = 0; i < 500; ++i) {
            const QString relative = QStringLiteral("%1/%2/page-%3.htm").arg(2006 + i / 250).arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i);
            QDir().mkpath(QFileInfo(site + u'/' + relative).path());
            QFile out(site + u'/' + relative);
            out.open(QIODevice::WriteOnly);
            QString page = QStringLiteral("<html><body>");
            for (int p = 0; p < 2 + i % 4; ++p)
                page += paragraph(i + p) + paragraph(i + p + 1) + paragraph(i + p + 2) + paragraph(i + p + 3);
            out.write((page + QStringLiteral("</body></html>\n")).toUtf8());
            files << relative;
        }
        server.start();
    }
};

void MirrorFtp500(benchmark::State &state)
{
    MirrorFixture &f = MirrorFixture::get();
    for (auto _ : state) {
        TFTPPublish ftp;
        ftp.Host = QStringLiteral("127.0.0.1");
        ftp.Port = f.server.port();
        ftp.UserName = f.server.user();
        ftp.Password = f.server.password();
        ftp.Passive = true;
        ftp.LocalFolder = f.site;
        ftp.RemoteFolder = QStringLiteral("mirror%1").arg(++f.run);
        ftp.Connect();
        if (!ftp.Publish(false, 0))
            state.SkipWithError(ftp.LastError.toUtf8().constData());
        ftp.Disconnect();
    }
}
BENCHMARK(MirrorFtp500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void CurlUpload500(benchmark::State &state)
{
    MirrorFixture &f = MirrorFixture::get();
    for (auto _ : state) {
        // One curl run: the config lists every file with its address; one connection serves all.
        QFile config(f.dir.path() + QStringLiteral("/curl.cfg"));
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QString base = QStringLiteral("ftp://127.0.0.1:%1/curl%2/").arg(f.server.port()).arg(++f.run);
        for (const QString &relative : f.files)
            config.write(QStringLiteral("upload-file = \"%1\"\nurl = \"%2\"\n").arg(f.site + u'/' + relative, base + relative).toUtf8());
        config.close();
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--ftp-create-dirs"),
                                            QStringLiteral("-u"), f.server.user() + u':' + f.server.password(),
                                            QStringLiteral("-K"), config.fileName()});
        curl.waitForFinished(-1);
        if (curl.exitCode() != 0)
            state.SkipWithError(curl.readAllStandardError().constData());
    }
}
BENCHMARK(CurlUpload500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

const qbbench::Register benchSetup({
    .report = [](const RatioReporter &reporter, const char *) {
        std::printf("project / floor, same run:\n");
        reporter.ratio("FTP mirror of 500 files / curl upload", "MirrorFtp500/iterations:3/real_time",
                       "CurlUpload500/iterations:3/real_time", 2.0);
    },
});
