// The image cache: entries, eviction, scaled copies, and which picture files it may read.
#include "htmledit/zpImageCache.h"

#include "htmldoc/zpTagParser.h"

#include "tests/htmldoc/PrintQString.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exercises the picture cache from two sides: the bookkeeping of its entries, and the rule for
// which local files may be read into them. Entries are found by source string or by a rising id
// that is separate from their position, and AddRef and Release count where a picture is shown,
// which decides what a full cache can drop. Pictures may be missing at first and arrive later by
// id or through LoadLocalGraphics. The file tests build a temporary folder tree with links, a
// device and a pipe, first checking path resolution alone and then loading through the cache.
TEST(ImageCache, GrowsWhileNothingCanBeEvicted)
{
    TzpImageCache cache;
    EXPECT_EQ(cache.Items.size(), 40u);
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(cache.Add(QString("img%1.png").arg(i), nullptr, nullptr), i);
    EXPECT_EQ(cache.Items.size(), 41u);
    EXPECT_EQ(cache.Count, 41);
    // A duplicate is turned away with -1 and uses up no id, so the next id is still 41.
    EXPECT_EQ(cache.Add("img3.png", nullptr, nullptr), -1) << "a cached source";
    EXPECT_EQ(cache.NextImageId, 41);
}

// Both img7 and img9 qualify, and only the earlier one goes. Entries that were never shown, such
// as img0, are kept although their count is 0 too; the highest count reached tells the two kinds
// apart.
TEST(ImageCache, AFullCacheDropsTheFirstEntryThatWasShownAndIsShownNowhere)
{
    TzpImageCache cache;
    for (int i = 0; i < 40; ++i)
        cache.Add(QString("img%1.png").arg(i), nullptr, nullptr);
    cache.AddRef("img5.png");     // shown now: not evictable
    cache.AddRef("img7.png");
    cache.Release("img7.png");    // shown once, shown nowhere now
    cache.AddRef("img9.png");
    cache.Release("img9.png");

    // Id and position part ways here: the new entry gets id 40 but sits at index 39, because
    // dropping img7 moved the later entries down by one.
    EXPECT_EQ(cache.Add("new.png", nullptr, nullptr), 40);
    EXPECT_EQ(cache.Items.size(), 40u);
    EXPECT_FALSE(cache.Contains("img7.png"));
    EXPECT_TRUE(cache.Contains("img9.png"));
    EXPECT_EQ(cache.IndexOfSource("img8.png"), 7) << "later entries moved down";
    EXPECT_EQ(cache.IndexOfSource("new.png"), 39);
    EXPECT_EQ(cache.IdOfSource("new.png"), 40);
    TzpImageCacheElement element;
    ASSERT_TRUE(cache.FindById(5, element));
    EXPECT_EQ(element.RefCount, 1);
    EXPECT_EQ(element.MaxRefCount, 1);
}

// Sources are compared exactly, so a third spelling finds neither entry.
TEST(ImageCache, SourcesDifferingInCaseAreTwoEntries)
{
    TzpImageCache cache;
    EXPECT_EQ(cache.Add("Pic.png", nullptr, nullptr), 0);
    EXPECT_EQ(cache.Add("pic.png", nullptr, nullptr), 1);
    EXPECT_EQ(cache.IdOfSource("PIC.png"), -1);
}

TEST(ImageCache, PicturesAreRequestedForEntriesWithoutOneAndStoredById)
{
    TzpImageCache cache;
    TzpMarkupTag tag("<img src=\"a.png\">");
    // The tag is a local passed by address, so the cache can only refer to it and must not delete
    // it.
    cache.Add("a.png", nullptr, &tag);
    cache.Add("b.png", std::make_unique<QImage>(2, 2, QImage::Format_RGB32), nullptr);
    cache.Add("c.png", nullptr, nullptr);
    TImageIDArray ids;
    cache.GetIdsWithoutGraphic(ids);
    EXPECT_EQ(ids, (TImageIDArray{0, 2}));
    cache.SetGraphicById(0, std::make_unique<QImage>(3, 3, QImage::Format_RGB32));
    // An id that no entry has is ignored.
    cache.SetGraphicById(99, std::make_unique<QImage>(3, 3, QImage::Format_RGB32));
    TzpImageCacheElement element;
    ASSERT_TRUE(cache.FindBySource("a.png", element));
    EXPECT_EQ(element.Tag, nullptr) << "the request was answered";
    ASSERT_NE(cache.GetGraphic("a.png"), nullptr);
    EXPECT_EQ(cache.GetGraphic("a.png")->size(), QSize(3, 3));
    EXPECT_EQ(cache.GetGraphic("missing.png"), nullptr);
    // The array still holds {0, 2} from the first call and has to come back as {2}, so the call
    // replaces the contents and does not append.
    cache.GetIdsWithoutGraphic(ids);
    EXPECT_EQ(ids, TImageIDArray{2});
}

// Stands in for the code that scales pictures. It counts the requests, and leaving out empty is
// how it refuses one.
struct ScaleMaker {
    void Make(TzpImageCache *, const QString &, int32_t w, int32_t h, std::unique_ptr<QImage> &out)
    {
        ++made;
        if (refuse)
            return;
        out = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
    }
    int made = 0;
    bool refuse = false;
};

TEST(ImageCache, NodesShowingOneSizeShareOneScaledCopy)
{
    TzpImageCache cache;
    ScaleMaker maker;
    // The event is bound to the maker's address, so the maker has to stay alive while the cache
    // can call it.
    cache.OnCreateScaledGraphic = TzpCreateScaledGraphicEvent::Of<&ScaleMaker::Make>(&maker);
    EXPECT_EQ(cache.GetScaledGraphic("none.png", 10, 10), nullptr);
    cache.Add("a.png", nullptr, nullptr);
    // Two references stand for two nodes showing the picture, which sets how many scaled copies
    // may be kept.
    cache.AddRef("a.png");
    cache.AddRef("a.png");
    QImage *first = cache.GetScaledGraphic("a.png", 40, 30);
    QImage *second = cache.GetScaledGraphic("a.png", 40, 30);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The count of 1 also shows that the unknown source above never reached the handler.
    EXPECT_EQ(maker.made, 1);
    TzpImageCacheElement element;
    // The element is read again further down without a new lookup, so ScaledVersions has to refer
    // to the cache's live list and not to a snapshot.
    cache.FindBySource("a.png", element);
    EXPECT_EQ(element.ScaledVersions->FindBySize(40, 30)->UseCount, 2);

    // Two copies for two nodes: a third size first drops a copy nobody uses.
    cache.ReleaseScaledGraphic("a.png", 40, 30);
    cache.ReleaseScaledGraphic("a.png", 40, 30);
    // Two copies are within the limit, so the unused 40 x 30 copy survives this request and goes
    // with the next one.
    cache.GetScaledGraphic("a.png", 20, 15);
    EXPECT_EQ(element.ScaledVersions->GetCount(), 2);
    cache.GetScaledGraphic("a.png", 10, 5);
    EXPECT_EQ(element.ScaledVersions->GetCount(), 2);
    EXPECT_EQ(element.ScaledVersions->FindBySize(40, 30), nullptr) << "the unused copy went";

    maker.refuse = true;
    EXPECT_EQ(cache.GetScaledGraphic("a.png", 1, 1), nullptr);
}

// ---- which files the cache may read ----

void writePng(const QString &path)
{
    // The unusual 2 x 3 size lets the loading test recognise this picture.
    QImage image(2, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(path, "PNG")) << qPrintable(path);
}

// The tree is removed when dir is destroyed, so its paths hold only while the object lives.
struct Folders {
    Folders()
    {
        root = dir.path();
        QDir(root).mkpath("doc/pics");
        QDir(root).mkpath("program");
        QDir(root).mkpath("outside");
        writePng(root + "/doc/pic.png");
        writePng(root + "/doc/pics/my pic.png");
        writePng(root + "/program/logo.png");
        writePng(root + "/outside/secret.png");
        // The link itself lies in an allowed folder and its target does not, so comparing the path
        // as written would not be enough.
        QFile::link(root + "/outside/secret.png", root + "/doc/link.png");
        // Reading this device never reaches an end, and opening a pipe for reading normally blocks
        // until somebody writes to it.
        QFile::link("/dev/zero", root + "/doc/zero.png");
        ::mkfifo(QFile::encodeName(root + "/doc/pipe.png").constData(), 0600);
    }
    QString doc() const { return root + "/doc"; }
    QStringList allowed() const { return {root + "/doc", root + "/program"}; }
    QTemporaryDir dir;
    QString root;
};

TEST(LocalPictures, OnlyRegularFilesInTheDocumentsOrTheProgramsFolder)
{
    Folders f;
    struct Case {
        QString source;
        QString expected; // relative to the temporary folder; empty: refused
    };
    // Relative sources start from the document's folder. Percent escapes are decoded, backslashes
    // separate folders and a query is cut off. Leaving the folder with ".." is accepted if the
    // path ends in another allowed folder.
    const Case cases[] = {
        {"pic.png", "doc/pic.png"},
        {"pics/my%20pic.png", "doc/pics/my pic.png"},
        {"pics\\my pic.png", "doc/pics/my pic.png"},
        {"pic.png?v=2", "doc/pic.png"},
        {"file://" + f.root + "/doc/pic.png", "doc/pic.png"},
        {f.root + "/program/logo.png", "program/logo.png"},
        {"../program/logo.png", "program/logo.png"},
        {"../outside/secret.png", ""},
        {f.root + "/outside/secret.png", ""},
        {"link.png", ""},                       // a link leading out of the folders
        {"zero.png", ""},                       // a device
        {"pipe.png", ""},                       // a named pipe
        {"pics", ""},                           // a folder
        {"missing.png", ""},
        {"http://127.0.0.1/pic.png", ""},
        {"https://example.org/pic.png", ""},
        {"ftp://127.0.0.1/pic.png", ""},
        {"data:image/png;base64,iVBORw0KGgo=", ""},
        {"file://server/share/pic.png", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        const QString resolved = ResolveLocalPicturePath(c.source, f.doc(), f.allowed());
        // The temporary folder may itself be reached through a link, so the expected path is made
        // canonical too. Refused cases stay empty; otherwise they would turn into the path of the
        // root folder.
        const QString expected = c.expected.isEmpty()
                                     ? QString()
                                     : QFileInfo(f.root + "/" + c.expected).canonicalFilePath();
        EXPECT_EQ(resolved, expected) << qPrintable(c.source);
    }
}

TEST(LocalPictures, TheCacheLoadsWhatItMayAndLeavesTheRest)
{
    Folders f;
    TzpImageCache cache;
    cache.Add("pic.png", nullptr, nullptr);
    cache.Add("pipe.png", nullptr, nullptr);
    cache.Add("zero.png", nullptr, nullptr);
    cache.Add("link.png", nullptr, nullptr);
    cache.Add("http://127.0.0.1:9/pic.png", nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    // Returns the number of pictures loaded: one of the five sources.
    EXPECT_EQ(cache.LoadLocalGraphics(f.doc(), f.allowed()), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20))
        << "a pipe must never be waited on";
    ASSERT_NE(cache.GetGraphic("pic.png"), nullptr);
    EXPECT_EQ(cache.GetGraphic("pic.png")->size(), QSize(2, 3));
    TImageIDArray ids;
    cache.GetIdsWithoutGraphic(ids);
    // Refused entries stay in the cache and are still listed as waiting for a picture.
    EXPECT_EQ(ids, (TImageIDArray{1, 2, 3, 4}));
}

} // namespace
