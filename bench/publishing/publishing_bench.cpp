// The post store at the size of five years of busy blogging: 20 posts a day, each about 1.5 KB of
// HTML, every fifth with two comments, in 60 month files (36,500 posts) over two blogs.
//   LoadShownMonth   the main window showing one month (LoadItemsBetween over the month, each
//                    post reported to the list); goal: within 50 ms.
//   LoadAllItems     every post from 2005 on, as the main window reads them with no date filter.
//   SavePost         the post editor's save: remove the stored copies by key (a walk over every
//                    month file), write the post into its month and save that month again.
//   CountUnpublished the question at program end.
// Run by hand: build/bench/publishing_bench.
#include "platform/rtl/DateTime.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Years = 5;
constexpr int PostsPerDay = 20;

QString escaped(QString text)
{
    return text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
}

QString paragraph(int n)
{
    static const char *const pool[] = {"reading", "<b>store</b>", "article", "vocabulary &amp; words", "feed",
                                       "score",   "word",         "the",     "of",                     "interest",
                                       "news",    "daily",        "Ærø",     "東京"};
    QString text = "<p>";
    for (int i = 0; i < 30; ++i) {
        if (i)
            text += ' ';
        text += QString::fromUtf8(pool[(i * 7 + n) % 14]);
    }
    return text + "</p>\n";
}

// The store: month files written as text in one go (adding 36,500 posts one by one would rewrite
// each month file 600 times).
class Store {
public:
    Store()
    {
        folder = dir.path() + "/";
        TBlogSettings settings(folder);
        for (const char *name : {"My Blog", "Other Blog"}) {
            TAtomQuillboxBlog blog;
            blog.Name = name;
            settings.AddQuillboxBlog(blog);
        }
        settings.SaveToFile(settings.SettingsFileName());

        const QDate today = QDate::currentDate();
        last = QDate(today.year(), today.month(), 1).addDays(-1); // the end of last month
        first = QDate(last.year() - Years, last.month(), 1).addMonths(1);
        int n = 0;
        for (QDate month = first; month <= last; month = month.addMonths(1)) {
            QString xml = "<?xml version=\"1.0\"?>\n<blogitems>";
            for (int day = 1; day <= month.daysInMonth(); ++day) {
                const TDateTime date = plat::EncodeDate(month.year(), month.month(), day);
                for (int i = 0; i < PostsPerDay; ++i, ++n) {
                    const TDateTime created = date + (i + 0.5) / PostsPerDay;
                    QString content;
                    for (int p = 0; p < 8; ++p)
                        content += paragraph(n + p);
                    xml += QString("<blogitem blogname=\"%1\"><title>Post %2 of the day</title><url/>"
                                   "<content>%3</content><authorname>Ann</authorname><authoremail>ann@example.org"
                                   "</authoremail><datecreated>%4</datecreated><datemodified>%4</datemodified>"
                                   "<published>%5</published><guid>{%6-0000-0000-0000-000000000000}</guid><comments>")
                               .arg(n % 3 ? "My Blog" : "Other Blog")
                               .arg(i)
                               .arg(escaped(content))
                               .arg(created, 0, 'g', 15)
                               .arg(n % 50 ? "true" : "false")
                               .arg(n, 8, 16, QChar('0'));
                    if (n % 5 == 0)
                        for (int c = 0; c < 2; ++c)
                            xml += QString("<comment><body>%1</body><authorname>Bo</authorname><authoremail/>"
                                           "<authorurl/><url>http://host/e/%2/comments/%3</url><commentid>%2%3"
                                           "</commentid><datecreated>2020-01-01</datecreated><published>true"
                                           "</published></comment>")
                                       .arg(escaped(paragraph(c)))
                                       .arg(n)
                                       .arg(c);
                    xml += "</comments></blogitem>\n";
                }
            }
            xml += "</blogitems>\n";
            const QString path = folder + QString::asprintf("publish/%04d/%02d/", month.year(), month.month());
            QDir().mkpath(path);
            QFile file(path + "blogs.xml");
            file.open(QIODevice::WriteOnly);
            file.write(xml.toUtf8());
        }
        posts = n;
    }

    QTemporaryDir dir;
    QString folder;
    QDate first, last;
    int posts = 0;
};

Store &store()
{
    static Store instance;
    return instance;
}

void LoadShownMonth(benchmark::State &state)
{
    Store &s = store();
    TLocalXML local(s.folder);
    int shown = 0;
    local.OnClear = [&](TLocalXML *) { shown = 0; };
    local.OnItemLoaded = [&](TLocalXML *, TPublishItem *) { ++shown; };
    const QDate month(s.last.year(), s.last.month(), 1);
    for (auto _ : state) {
        local.LoadItemsBetween(plat::EncodeDate(month.year(), month.month(), 1),
                               plat::EncodeDate(s.last.year(), s.last.month(), s.last.day()));
        benchmark::DoNotOptimize(shown);
    }
    state.counters["posts_shown"] = shown;
    state.SetItemsProcessed(state.iterations() * shown);
}
BENCHMARK(LoadShownMonth)->Unit(benchmark::kMillisecond);

void LoadAllItems(benchmark::State &state)
{
    Store &s = store();
    TLocalXML local(s.folder);
    int shown = 0;
    local.OnClear = [&](TLocalXML *) { shown = 0; };
    local.OnItemLoaded = [&](TLocalXML *, TPublishItem *) { ++shown; };
    for (auto _ : state)
        local.LoadAllItems();
    state.counters["posts_shown"] = shown;
    state.counters["posts_in_store"] = s.posts;
    state.SetItemsProcessed(state.iterations() * shown);
}
BENCHMARK(LoadAllItems)->Unit(benchmark::kMillisecond)->Iterations(3);

void SavePost(benchmark::State &state)
{
    Store &s = store();
    TBlogSettings settings(s.folder);
    settings.Load();
    TPublishItems items;
    items.Folder = s.folder;
    TPublishItem *post = items.Add();
    post->Blog = settings.Blogs.GetItem(0);
    post->Title = "Saved again and again";
    post->Content = paragraph(1) + paragraph(2);
    post->DateCreated = plat::EncodeDate(s.last.year(), s.last.month(), 10) + 0.3;
    for (auto _ : state)
        items.SavePost(post);
}
BENCHMARK(SavePost)->Unit(benchmark::kMillisecond)->Iterations(3);

void CountUnpublished(benchmark::State &state)
{
    Store &s = store();
    TLocalXML local(s.folder);
    int posts = 0, comments = 0;
    for (auto _ : state)
        local.CountUnpublished(posts, comments);
    state.counters["unpublished"] = posts;
}
BENCHMARK(CountUnpublished)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
