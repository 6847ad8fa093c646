// The pictures of a post on save: copied into the blog's pictures folder, pictures wider than the
// blog keeps shrunk once by area average and stored as JPEG (with transparency: as PNG), the HTML
// pointing at the copies; remote
// pictures, pictures the user did not pick and anything but a regular file left alone.
#include "publishing/PostContent.h"
#include "publishing/ui/PostPictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class PostPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_data = m_dir.path() + "/data/";
        m_pictures = m_dir.path() + "/My Pictures/";
        QDir().mkpath(m_data);
        QDir().mkpath(m_pictures);
    }
    QString picture(const QString &name, int width, int height, const char *format, QColor colour = Qt::red)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_pictures + name;
        EXPECT_TRUE(image.save(path, format, 95)) << path.toStdString();
        return path;
    }
    QString copyOf(const QString &name) const { return m_data + "publish/Blog/images/" + name; }
    QString img(const QString &path) const
    {
        return "<p><img src=\"" + post_content::FileAddress(path) + "\" alt=\"x\"></p>";
    }

    QTemporaryDir m_dir;
    QString m_data, m_pictures;
    TPostPictures m_post;
};

TEST_F(PostPictures, WideJpegIsShrunkAndTheHtmlPointsAtTheCopy)
{
    const QString photo = picture("big photo.jpg", 1200, 800, "JPEG");
    m_post.AddPicked(photo);
    const QString html = m_post.PrepareContentForSave(img(photo), m_data, "Blog");
    const QString copy = copyOf("big photo.jpg");
    EXPECT_EQ(html, img(copy));
    EXPECT_TRUE(html.contains("/publish/Blog/images/big%20photo.jpg"));
    EXPECT_EQ(QImageReader(copy).size(), QSize(600, 400));
    EXPECT_EQ(QImageReader(photo).size(), QSize(1200, 800)); // the original stays
}

TEST_F(PostPictures, WhatIsShrunkCopiedOrLeftByKind)
{
    const struct {
        const char *name;
        int width;
        const char *format;
        const char *storedAs; // file name of the copy the HTML points at
        int storedWidth;
    } cases[] = {
        {"wide.jpeg", 900, "JPEG", "wide.jpeg", 600},
        {"exact.jpg", 600, "JPEG", "exact.jpg", 600},   // fits: copied, not encoded again
        {"narrow.jpg", 599, "JPEG", "narrow.jpg", 599},
        {"upper.JPG", 1200, "JPEG", "upper.JPG", 600},  // the name's letter case does not matter
        {"screen.png", 1600, "PNG", "screen.jpg", 600}, // an opaque PNG is stored as JPEG beside it
        {"wide.bmp", 1200, "BMP", "wide.jpg", 600},     // so is a BMP
    };
    for (const auto &c : cases) {
        const QString path = picture(QString::fromLatin1(c.name), c.width, 300, c.format);
        m_post.AddPicked(path);
        const QString html = m_post.PrepareContentForSave(img(path), m_data, "Blog");
        const QString copy = copyOf(QString::fromLatin1(c.storedAs));
        EXPECT_EQ(html, img(copy)) << c.name;
        EXPECT_EQ(QImageReader(copy).size().width(), c.storedWidth) << c.name;
    }
    // Pictures that fit are plain copies, byte for byte.
    for (const char *name : {"narrow.jpg", "exact.jpg"}) {
        QFile original(m_pictures + name), copy(copyOf(name));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(original.readAll(), copy.readAll()) << name;
    }
    // A picture with transparency keeps it: shrunk, still a PNG.
    QImage clear(1000, 500, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QString clearPath = m_pictures + "clear.png";
    ASSERT_TRUE(clear.save(clearPath, "PNG"));
    m_post.AddPicked(clearPath);
    EXPECT_EQ(m_post.PrepareContentForSave(img(clearPath), m_data, "Blog"), img(copyOf("clear.png")));
    const QImage stored(copyOf("clear.png"));
    EXPECT_EQ(stored.size(), QSize(600, 300));
    EXPECT_TRUE(stored.hasAlphaChannel());
    EXPECT_EQ(qAlpha(stored.pixel(10, 10)), 0);
}

// Saved again and again, a post's pictures are shrunk once, from the original: the stored bytes do
// not change on the second and third save. A picture changed on disk between two saves gets a copy
// of its own; the copy other posts show is not written over.
TEST_F(PostPictures, PicturesAreShrunkOnceAndNeverWrittenOver)
{
    const QString photo = picture("photo.jpg", 1200, 800, "JPEG", Qt::red);
    const QString screen = picture("screen.png", 1600, 1200, "PNG", Qt::green);
    m_post.AddPicked(photo);
    m_post.AddPicked(screen);
    const QString html = img(photo) + img(screen);
    const QString expected = img(copyOf("photo.jpg")) + img(copyOf("screen.jpg"));
    const auto bytes = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ASSERT_EQ(m_post.PrepareContentForSave(html, m_data, "Blog"), expected);
    EXPECT_EQ(QImageReader(copyOf("photo.jpg")).size(), QSize(600, 400));
    EXPECT_EQ(QImageReader(copyOf("screen.jpg")).size(), QSize(600, 450));
    const QByteArray photoBytes = bytes(copyOf("photo.jpg"));
    const QByteArray screenBytes = bytes(copyOf("screen.jpg"));
    for (int save = 2; save <= 3; ++save) {
        EXPECT_EQ(m_post.PrepareContentForSave(html, m_data, "Blog"), expected) << save;
        EXPECT_EQ(bytes(copyOf("photo.jpg")), photoBytes) << save;
        EXPECT_EQ(bytes(copyOf("screen.jpg")), screenBytes) << save;
        // The post reopened points at the copies: they are left as they are.
        TPostPictures reopened;
        EXPECT_EQ(reopened.PrepareContentForSave(expected, m_data, "Blog"), expected) << save;
        EXPECT_EQ(bytes(copyOf("photo.jpg")), photoBytes) << save;
    }

    // The original changes (blue now): its new copy has a name of its own, the old one stays red.
    picture("photo.jpg", 1200, 800, "JPEG", Qt::blue);
    EXPECT_EQ(m_post.PrepareContentForSave(img(photo), m_data, "Blog"), img(copyOf("photo_2.jpg")));
    EXPECT_EQ(bytes(copyOf("photo.jpg")), photoBytes);
    EXPECT_GT(QColor(QImage(copyOf("photo_2.jpg")).pixel(5, 5)).blue(), 200);
}

TEST_F(PostPictures, RemoteUnpickedAndSpecialFilesAreLeftAlone)
{
    const QString unpicked = picture("private.jpg", 1200, 800, "JPEG");
    const QString fifo = m_pictures + "pipe.jpg";
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    m_post.AddPicked(fifo);
    const QString html = "<p><img src=\"http://example.org/remote.jpg\"><img src=\"https://example.org/b.png\">"
                         "<img src=\"" + post_content::FileAddress(unpicked) + "\">"
                         "<img src=\"" + post_content::FileAddress(fifo) + "\">"
                         "<img src=\"file:///nowhere/gone.jpg\"></p>";
    EXPECT_EQ(m_post.PrepareContentForSave(html, m_data, "Blog"), html);
    EXPECT_FALSE(QDir(m_data + "publish/Blog/images").exists() &&
                 !QDir(m_data + "publish/Blog/images").entryList(QDir::Files).isEmpty());
}

TEST_F(PostPictures, PicturesAlreadyInTheBlogsFolderStayWhereTheyAre)
{
    QDir().mkpath(m_data + "publish/Blog/images");
    QImage image(800, 200, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString stored = copyOf("old.jpg");
    ASSERT_TRUE(image.save(stored, "JPEG"));
    const QString html = img(stored);
    EXPECT_EQ(m_post.PrepareContentForSave(html, m_data, "Blog"), html);
    EXPECT_EQ(QImageReader(stored).size(), QSize(600, 150));
}

TEST_F(PostPictures, AnUnreadablePictureStopsTheSave)
{
    const QString broken = m_pictures + "broken.jpg";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    m_post.AddPicked(broken);
    EXPECT_THROW(m_post.PrepareContentForSave(img(broken), m_data, "Blog"), std::runtime_error);
}

TEST_F(PostPictures, SameNameFromAnotherFolderGetsANameOfItsOwn)
{
    QDir().mkpath(m_pictures + "trip");
    const QString home = picture("photo.jpg", 300, 200, "JPEG", Qt::red);
    const QString trip = picture("trip/photo.jpg", 300, 200, "JPEG", Qt::blue);
    const QString homeBmp = picture("scan.jpg", 300, 200, "JPEG", Qt::red);
    const QString tripBmp = picture("trip/scan.bmp", 900, 200, "BMP", Qt::blue);
    const auto colourOf = [](const QString &path) { return QColor(QImage(path).pixel(5, 5)); };

    // The first post keeps the plain names.
    TPostPictures first;
    first.AddPicked(home);
    first.AddPicked(homeBmp);
    EXPECT_EQ(first.PrepareContentForSave(img(home) + img(homeBmp), m_data, "Blog"),
              img(copyOf("photo.jpg")) + img(copyOf("scan.jpg")));

    // The second post's pictures of the same names go beside them; the first post's stay red.
    TPostPictures second;
    second.AddPicked(trip);
    second.AddPicked(tripBmp);
    const QString html = img(trip) + img(tripBmp);
    const QString expected = img(copyOf("photo_2.jpg")) + img(copyOf("scan_2.jpg"));
    EXPECT_EQ(second.PrepareContentForSave(html, m_data, "Blog"), expected);
    EXPECT_GT(colourOf(copyOf("photo.jpg")).red(), 200);
    EXPECT_GT(colourOf(copyOf("scan.jpg")).red(), 200) << "the shrunk BMP must not replace it";
    EXPECT_GT(colourOf(copyOf("photo_2.jpg")).blue(), 200);
    EXPECT_EQ(QImageReader(copyOf("scan_2.jpg")).size(), QSize(600, 133));

    // Saving the second post again writes the same copies, no third one.
    EXPECT_EQ(second.PrepareContentForSave(html, m_data, "Blog"), expected);
    EXPECT_FALSE(QFile::exists(copyOf("photo_3.jpg")));
    EXPECT_FALSE(QFile::exists(copyOf("scan_3.jpg")));

    // The same picture again in another post (same bytes) is the copy already there.
    TPostPictures third;
    third.AddPicked(home);
    EXPECT_EQ(third.PrepareContentForSave(img(home), m_data, "Blog"), img(copyOf("photo.jpg")));
    EXPECT_FALSE(QFile::exists(copyOf("photo_3.jpg")));
}

TEST_F(PostPictures, PastedPicturesAreStoredInTheBlogsFolderAtOnce)
{
    QImage shot(40, 30, QImage::Format_RGB32);
    shot.fill(Qt::green);
    EXPECT_EQ(TPostPictures::StorePastedPicture(shot, m_data, "Blog"), copyOf("pasted.png"));
    EXPECT_EQ(TPostPictures::StorePastedPicture(shot, m_data, "Blog"), copyOf("pasted_2.png"));
    EXPECT_EQ(QImage(copyOf("pasted_2.png")).size(), QSize(40, 30));
    EXPECT_TRUE(TPostPictures::StorePastedPicture(shot, m_data, "").isEmpty()) << "no blog: nowhere to keep it";

    const QString photo = picture("photo.png", 50, 20, "PNG");
    EXPECT_EQ(TPostPictures::StorePastedFile(photo, m_data, "Blog"), copyOf("photo.png"));
    EXPECT_EQ(TPostPictures::StorePastedFile(photo, m_data, "Blog"), copyOf("photo.png")) << "the same picture";
    EXPECT_EQ(TPostPictures::StorePastedFile(copyOf("photo.png"), m_data, "Blog"), copyOf("photo.png"));

    // Only regular files that are pictures are read.
    const QString fake = m_pictures + "fake.jpg";
    QFile text(fake);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("secret words");
    text.close();
    const QString fifo = m_pictures + "pipe.png";
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString notes = m_pictures + "notes.txt";
    QFile::copy(photo, notes);
    for (const QString &refused : {fake, fifo, notes, m_pictures + "gone.png", m_pictures})
        EXPECT_TRUE(TPostPictures::StorePastedFile(refused, m_data, "Blog").isEmpty()) << refused.toStdString();
    EXPECT_EQ(QDir(m_data + "publish/Blog/images").entryList(QDir::Files).size(), 3);
}

TEST_F(PostPictures, BlogNameCannotLeaveThePublishFolder)
{
    EXPECT_EQ(TPostPictures::PicturesFolder("/d/", "../../x"), "/d/publish/.._.._x/images/");
    EXPECT_EQ(TPostPictures::PicturesFolder("/d/", ".."), "/d/publish/_/images/");
}

TEST(DownscaleBitmap, AveragesTheCoveredAreaOfEachResultPixel)
{
    // 1200 by 800: each result pixel is the truncated average of a 2 by 2 block.
    QImage source(1200, 800, QImage::Format_RGB32);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1200; ++x)
            source.setPixel(x, y, qRgb(x % 2 ? 100 : 51, y % 2 ? 10 : 0, 255));
    const QImage half = TPostPictures::DownscaleBitmap(source, 600);
    ASSERT_EQ(half.size(), QSize(600, 400));
    EXPECT_EQ(qRed(half.pixel(10, 10)), 75);  // (51 + 100 + 51 + 100) / 4 = 75.5
    EXPECT_EQ(qGreen(half.pixel(10, 10)), 5); // (0 + 0 + 10 + 10) / 4
    EXPECT_GE(qBlue(half.pixel(10, 10)), 254);

    // 900 by 601: s = 1.5, 400 rows; a boundary source pixel counts with its covered half.
    QImage odd(900, 601, QImage::Format_RGB32);
    for (int x = 0; x < 900; ++x)
        for (int y = 0; y < 601; ++y)
            odd.setPixel(x, y, x % 3 == 1 ? qRgb(200, 0, 0) : qRgb(0, 0, 0));
    const QImage shrunk = TPostPictures::DownscaleBitmap(odd, 600);
    ASSERT_EQ(shrunk.size(), QSize(600, 400));
    // Result column 0 covers source columns 0 and half of 1: 0.5 * 200 / 1.5 = 66.7.
    EXPECT_NEAR(qRed(shrunk.pixel(0, 0)), 66, 1);
    // Column 1 covers half of 1 and all of 2: again 66.7.
    EXPECT_NEAR(qRed(shrunk.pixel(1, 0)), 66, 1);

    EXPECT_TRUE(TPostPictures::DownscaleBitmap(source, 1201).isNull());
}

} // namespace
