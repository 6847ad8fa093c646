// Pictures in the text: where they are read from, the size they take, downsizing.
#include "tests/htmledit/editor/TestHost.h"

#include "htmledit/zpImageNode.h"
#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// "width x height" of every inline picture of the document as shown (inside its margins), in
// order. The box on the line is the picture with its margins.
QStringList ImageBoxes(TzpHTMLEditBase &edit)
{
    QStringList boxes;
    for (TzpTextNode *line : edit.TextNodes())
        for (int i = 0; i < line->Boxes.Count; ++i) {
            const TzpLineBox &box = line->Boxes.GetBox(i);
            if (box.Kind != zpBoxObject)
                continue;
            TzpImageNode *image = nullptr;
            EXPECT_TRUE(IsSkinOfImage(box.Node, image));
            if (!image)
                continue;
            EXPECT_EQ(box.Width, image->Width);
            EXPECT_EQ(box.Height, image->Height);
            boxes << QStringLiteral("%1x%2").arg(image->InnerWidth()).arg(image->InnerHeight());
        }
    return boxes;
}

struct Pictures {
    Pictures()
    {
        QDir(folder.path()).mkdir("doc");
        QImage(30, 20, QImage::Format_RGB32).save(folder.path() + "/doc/pic.png");
        QImage(500, 100, QImage::Format_RGB32).save(folder.path() + "/doc/wide.png");
        QImage(40, 40, QImage::Format_RGB32).save(folder.path() + "/outside.png");
    }
    QString Doc() const { return folder.path() + "/doc"; }
    QTemporaryDir folder;
};

TEST(Images, OnlyFilesOfTheDocumentsFolderAreRead)
{
    Pictures pictures;
    struct Case {
        QString Html;
        QStringList Boxes;
    } cases[] = {
        {"<p><img src=\"pic.png\" /></p>", {"30x20"}},
        {"<p><img src=\"file://" + pictures.Doc() + "/pic.png\" /></p>", {"30x20"}},
        // Outside the folder, devices and what is no file at all: a 50 x 50 placeholder.
        {"<p><img src=\"../outside.png\" /></p>", {"50x50"}},
        {"<p><img src=\"" + pictures.folder.path() + "/outside.png\" /></p>", {"50x50"}},
        {"<p><img src=\"/dev/zero\" /></p>", {"50x50"}},
        {"<p><img src=\".\" /></p>", {"50x50"}},
        {"<p><img src=\"ftp://example.org/x.png\" /></p>", {"50x50"}},
    };
    for (const Case &c : cases) {
        EditorFixture f;
        f.Edit->ImageFolder = pictures.Doc();
        f.Load(c.Html);
        EXPECT_EQ(ImageBoxes(*f.Edit), c.Boxes) << c.Html.toStdString();
        EXPECT_EQ(f.Body(), c.Html); // the tag itself is kept as it was
    }
}

// What the host is asked, in order, through the request events.
struct RequestLog {
    explicit RequestLog(TzpHTMLEditBase &edit) : Edit(edit)
    {
        edit.OnInitiateImageRequesting = TzpInitiateImageRequestingEvent(
            [](void *data, TzpHTMLEditBase *, const TImageIDArray &ids) {
                QStringList names;
                for (int32_t id : ids)
                    names << static_cast<RequestLog *>(data)->SourceOf(id);
                static_cast<RequestLog *>(data)->Events << "initiate " + names.join(',');
            },
            this);
        edit.OnRequestImage = TzpRequestImageEvent(
            [](void *data, TzpHTMLEditBase *, int32_t id, int32_t width, int32_t height, QImage &picture,
               std::shared_ptr<void> &owner) {
                auto *log = static_cast<RequestLog *>(data);
                const QString source = log->SourceOf(id);
                log->Events << QStringLiteral("request %1 %2x%3").arg(source).arg(width).arg(height);
                if (source.startsWith("https:")) {
                    picture = QImage(12, 34, QImage::Format_RGB32);
                    owner = log->Owner;
                }
            },
            this);
        edit.OnDoneRequestingImages = TzpEditNotifyEvent(
            [](void *data, TzpHTMLEditBase *) { static_cast<RequestLog *>(data)->Events << "done"; }, this);
    }
    QString SourceOf(int32_t id) const
    {
        TzpImageCacheElement entry;
        return Edit.ImageCache->FindById(id, entry) ? entry.Source : QStringLiteral("?");
    }
    TzpHTMLEditBase &Edit;
    QStringList Events;
    std::shared_ptr<int> Owner = std::make_shared<int>(1);
};

TEST(Images, PicturesAreAskedForByIdInOneBatchPerLoadOrInsertion)
{
    Pictures pictures;
    EditorFixture f;
    f.Edit->ImageFolder = pictures.Doc();
    RequestLog log(*f.Edit);
    f.Load("<p><img src=\"https://example.org/a.png\" width=\"7\" /><img src=\"pic.png\" />"
           "<img src=\"https://example.org/a.png\" /></p>");
    // One entry per source; the host's picture for the address, the folder's file for the other.
    EXPECT_EQ(log.Events, (QStringList{"initiate https://example.org/a.png,pic.png",
                                       "request https://example.org/a.png 7x0", "request pic.png 0x0", "done"}));
    EXPECT_EQ(ImageBoxes(*f.Edit), (QStringList{"7x20", "30x20", "12x34"}));
    // The cache keeps the host's owner of the picture's data while the picture is kept.
    EXPECT_EQ(log.Owner.use_count(), 2);

    // Pictures the cache holds are not asked for again; a fragment's new one is.
    log.Events.clear();
    f.Edit->InsertHtml("<img src=\"pic.png\" /><img src=\"missing.png\" />", true);
    EXPECT_EQ(log.Events, (QStringList{"initiate missing.png", "request missing.png 0x0", "done"}));
    log.Events.clear();
    f.Load("<p><img src=\"pic.png\" /></p>");
    // A picture that did not come is asked for again with the next batch, and only it.
    EXPECT_EQ(log.Events, (QStringList{"initiate missing.png", "request missing.png 0x0", "done"}));
    log.Events.clear();
    f.Edit->InsertImage("https://example.org/b.png", 2, QString(), QString(), 0, 0, false, QString());
    EXPECT_EQ(log.Events, QStringList{"request https://example.org/b.png 0x0"}); // at once, alone
    EXPECT_EQ(ImageBoxes(*f.Edit), (QStringList{"12x34", "30x20"}));

    // A new document folder: every source is resolved again.
    log.Events.clear();
    f.Edit->ImageFolder = pictures.folder.path();
    f.Load("<p><img src=\"pic.png\" /></p>");
    EXPECT_EQ(log.Events, (QStringList{"initiate pic.png", "request pic.png 0x0", "done"}));
    EXPECT_EQ(ImageBoxes(*f.Edit), QStringList{"50x50"});
    EXPECT_EQ(log.Owner.use_count(), 1); // the old cache let go of the host's owner
}

TEST(Images, APictureShownAtAnotherSizeIsOneSharedCopyTheHostMayMake)
{
    Pictures pictures;
    EditorFixture f;
    f.Edit->ImageFolder = pictures.Doc();
    QStringList asked;
    f.Edit->OnRequestResizedGraphic = TzpRequestResizedGraphicEvent(
        [](void *data, TzpHTMLEditBase *, const QString &source, int32_t width, int32_t height, QImage &picture) {
            static_cast<QStringList *>(data)->append(QStringLiteral("%1 %2x%3").arg(source).arg(width).arg(height));
            if (width == 60) {
                picture = QImage(width, height, QImage::Format_RGB32);
                picture.fill(Qt::green);
            }
        },
        &asked);
    f.Load("<p><img src=\"pic.png\" width=\"60\" /><img src=\"pic.png\" width=\"60\" />"
           "<img src=\"pic.png\" width=\"15\" /><img src=\"pic.png\" /></p>");
    QImage target(400, 300, QImage::Format_RGB32);
    f.Edit->PaintDocument(target);
    // Once per size; the picture's own size needs no copy.
    EXPECT_EQ(asked, (QStringList{"pic.png 60x40", "pic.png 15x10"}));
    TzpImageCacheElement entry;
    ASSERT_TRUE(f.Edit->ImageCache->FindBySource("pic.png", entry));
    EXPECT_EQ(entry.RefCount, 4);
    ASSERT_NE(entry.ScaledVersions->FindBySize(60, 40), nullptr);
    EXPECT_EQ(entry.ScaledVersions->FindBySize(60, 40)->UseCount, 2);
    // The host's copy is drawn; the control scales the one the host left to it.
    EXPECT_EQ(target.pixel(10 + 5 + 3, 10 + 5 + 3), QColor(Qt::green).rgb());
    ASSERT_NE(entry.ScaledVersions->FindBySize(15, 10), nullptr);
    EXPECT_EQ(entry.ScaledVersions->FindBySize(15, 10)->Graphic->size(), QSize(15, 10));

    // A new document lets the nodes go: nothing is counted in any more.
    f.Load("<p>x</p>");
    ASSERT_TRUE(f.Edit->ImageCache->FindBySource("pic.png", entry));
    EXPECT_EQ(entry.RefCount, 0);
    EXPECT_EQ(entry.ScaledVersions->FindBySize(60, 40)->UseCount, 0);
}

TEST(Images, SizesFromTheTagThePictureAndTheRoom)
{
    Pictures pictures;
    struct Case {
        const char *Html;
        QStringList Boxes;
    } cases[] = {
        {"<p><img src=\"pic.png\" width=\"60\" height=\"10\" /></p>", {"60x10"}},
        {"<p><img src=\"pic.png\" width=\"60\" /></p>", {"60x40"}},   // in proportion
        {"<p><img src=\"pic.png\" height=\"40\" /></p>", {"60x40"}},
        // No picture: the tag's sides, 50 for a side it does not give; never a division by 0.
        {"<p><img src=\"missing.png\" width=\"30\" /></p>", {"30x50"}},
        {"<p><img src=\"missing.png\" height=\"7\" /></p>", {"50x7"}},
        {"<p><img src=\"missing.png\" /></p>", {"50x50"}},
        // Wider than the 380 pixels of the line: downsized in proportion, its 5 pixel margins
        // inside the line.
        {"<p><img src=\"wide.png\" /></p>", {"370x74"}},
        // Halves go to the even neighbour: 30 x 20 at height 9 is 13.5 wide.
        {"<p><img src=\"pic.png\" height=\"9\" /></p>", {"14x9"}},
        {"<p><img src=\"pic.png\" height=\"3\" /></p>", {"4x3"}},
        // Two that do not fit one line: the second goes to the next.
        {"<p><img src=\"wide.png\" width=\"200\" /><img src=\"wide.png\" width=\"200\" /></p>", {"200x40", "200x40"}},
    };
    for (const Case &c : cases) {
        EditorFixture f;
        f.Edit->ImageFolder = pictures.Doc();
        f.Load(c.Html);
        EXPECT_EQ(ImageBoxes(*f.Edit), c.Boxes) << c.Html;
    }
    EditorFixture f;
    f.Edit->ImageFolder = pictures.Doc();
    f.Load("<p><img src=\"wide.png\" width=\"200\" /><img src=\"wide.png\" width=\"200\" /></p>");
    EXPECT_EQ(f.Edit->TextNodes().size(), 2u);
    f.Edit->DownsizingEnabled = false;
    f.Load("<p><img src=\"wide.png\" /></p>");
    EXPECT_EQ(ImageBoxes(*f.Edit), QStringList{"500x100"});
}

TEST(Images, ALineGrowsToItsPictureWithTheTextInTheMiddle)
{
    Pictures pictures;
    EditorFixture f;
    f.Edit->ImageFolder = pictures.Doc();
    f.Load("<p>ab<img src=\"pic.png\" height=\"40\" width=\"30\" />c</p>");
    TzpTextNode *line = f.Edit->TextNodes().front();
    EXPECT_EQ(line->Height, 50); // the picture and its margins
    const TzpLineBox *a = line->Boxes.TextBox(0);
    EXPECT_EQ(a->Y, 17);
    EXPECT_EQ(line->Boxes.TextBox(2)->X, 16 + 40); // "c" after the picture
}

} // namespace
