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

TEST(Images, NetworkPicturesComeFromTheHost)
{
    EditorFixture f;
    QStringList asked;
    f.Edit->OnRequestImage = TzpRequestImageEvent(
        [](void *data, TzpHTMLEditBase *, const QString &source, QImage &picture) {
            static_cast<QStringList *>(data)->append(source);
            picture = QImage(12, 34, QImage::Format_RGB32);
        },
        &asked);
    f.Load("<p><img src=\"https://example.org/a.png\" /><img src=\"https://example.org/a.png\" /></p>");
    EXPECT_EQ(ImageBoxes(*f.Edit), (QStringList{"12x34", "12x34"}));
    EXPECT_EQ(asked, QStringList{"https://example.org/a.png"}); // once per document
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
