// The post list's model (posts with their comment rows, texts, marks, sorting, title editing,
// colours) and the post editor's dialogs.
#include "mainwindow/ui/BlogEntriesModel.h"
#include "platform/rtl/DateTime.h"
#include "publishing/Blogs.h"
#include "publishing/PublishItem.h"
#include "publishing/ui/formPostDialogs.h"

#include <QCheckBox>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The three posts are shown in the order a, b, c, so before a sort they are rows 0, 1 and 2, and
// the tests address them by these numbers. Their titles, dates, authors, comment counts and marks
// are chosen so that the columns do not all sort the same way. Only b is published and has an
// enclosure, and only c has comments.
class BlogEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        ftp = blogs.Add<TFtpBlog>();
        ftp->Name = "Sails";
        hosted = blogs.Add<TAtomQuillboxBlog>();
        hosted->Name = "anchors";
        a = post("Beta", ftp, 39500, "Cid");
        b = post("alpha", hosted, 39600, "ann");
        c = post("Gamma", ftp, 39400, "Bo");
        b->Published = true;
        b->Enclosure = std::make_shared<TRSSItemEnclosure>();
        // The two comments differ in their published flag, false here and true below, which
        // decides the font test. The line break in this text is there to show that a cell holds
        // one line.
        c->EnsureComments()->AddComment("Reader", "r@example.org", "", false, 7, "2008-03-05T09:04:00", "u1",
                                        "first line\nsecond");
        c->EnsureComments()->AddComment("Other", "o@example.org", "", true, 8, "2008-03-06T10:00:00", "u2", "ok");
        for (TPublishItem *p : {a, b, c})
            model.ShowBlogEntry(p);
    }
    TPublishItem *post(const QString &title, TCustomBlog *blog, double created, const QString &author)
    {
        TPublishItem *p = items.Add();
        p->Title = title;
        p->Blog = blog;
        p->DateCreated = created;
        // One more than the creation value keeps both date columns in the same order: c, a, b.
        p->DateModified = created + 1;
        p->AuthorName = author;
        p->Guid = TPublishItem::NewGuid();
        return p;
    }
    // Reads through the model in row order, so the result shows the current sort. Comment rows are
    // left out, because index() is called without a parent.
    QStringList titles() const
    {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.data(model.index(i, TBlogEntriesModel::colTitle)).toString();
        return out;
    }

    // Members are destroyed in reverse order, so the model goes before the posts and blogs it was
    // given pointers to. Keep it declared last.
    TBlogs blogs;
    TFtpBlog *ftp = nullptr;
    TAtomQuillboxBlog *hosted = nullptr;
    TPublishItems items;
    TPublishItem *a, *b, *c;
    TBlogEntriesModel model;
};

TEST_F(BlogEntries, PostRowsWithTheirCommentRows)
{
    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex gamma = model.index(2, 0);
    ASSERT_EQ(model.rowCount(gamma), 2);
    const QModelIndex comment = model.index(0, TBlogEntriesModel::colTitle, gamma);
    EXPECT_EQ(model.data(comment).toString(), "first line second");
    EXPECT_EQ(model.data(model.index(0, TBlogEntriesModel::colAuthor, gamma)).toString(), "Reader<r@example.org>");
    EXPECT_EQ(model.PostAt(comment), c);
    EXPECT_EQ(model.CommentAt(comment)->CommentId, 7);
    // A post row has no comment, and the null pointer is how a caller tells the two kinds of row
    // apart.
    EXPECT_EQ(model.CommentAt(gamma), nullptr);
    EXPECT_EQ(model.parent(comment), gamma);
    EXPECT_EQ(model.data(model.index(2, TBlogEntriesModel::colComments)).toString(), "2");
    EXPECT_EQ(model.data(model.index(0, TBlogEntriesModel::colComments)).toString(), "0");
    EXPECT_EQ(model.data(model.index(2, TBlogEntriesModel::colBlog)).toString(), "Sails");
    // Comment rows: blue, bold while not published.
    EXPECT_EQ(model.data(comment, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_TRUE(model.data(comment, Qt::FontRole).value<QFont>().bold());
    // The second comment is published, so the model returns no font at all and not one with bold
    // switched off.
    EXPECT_FALSE(model.data(model.index(1, 1, gamma), Qt::FontRole).isValid());
    // Marks: published, enclosure, blog kind.
    EXPECT_FALSE(model.data(model.index(1, TBlogEntriesModel::colPublished), Qt::DecorationRole).isNull());
    EXPECT_TRUE(model.data(model.index(0, TBlogEntriesModel::colPublished), Qt::DecorationRole).isNull());
    EXPECT_FALSE(model.data(model.index(1, TBlogEntriesModel::colEnclosure), Qt::DecorationRole).isNull());
    EXPECT_EQ(TBlogEntriesModel::BlogKind(ftp), 0);
    EXPECT_EQ(TBlogEntriesModel::BlogKind(hosted), 4);
    // Showing a post again reuses its row and lists its comments again.
    model.ShowBlogEntry(c);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowCount(model.index(2, 0)), 4);
}

TEST_F(BlogEntries, SortsByEachColumn)
{
    const struct {
        int column;
        QStringList ascending;
    } cases[] = {
        {TBlogEntriesModel::colTitle, {"alpha", "Beta", "Gamma"}},
        {TBlogEntriesModel::colBlog, {"alpha", "Beta", "Gamma"}}, // anchors, Sails, Sails (stable)
        {TBlogEntriesModel::colDate, {"Gamma", "Beta", "alpha"}},
        {TBlogEntriesModel::colModified, {"Gamma", "Beta", "alpha"}},
        {TBlogEntriesModel::colAuthor, {"alpha", "Gamma", "Beta"}}, // ann, Bo, Cid
        {TBlogEntriesModel::colComments, {"alpha", "Beta", "Gamma"}},
        {TBlogEntriesModel::colPublished, {"Beta", "Gamma", "alpha"}},
        {TBlogEntriesModel::colKind, {"Beta", "Gamma", "alpha"}},
    };
    // Inside this loop c is the test case and hides the fixture's post of the same name.
    for (const auto &c : cases) {
        // Sorting by title first fixes the starting order, so posts with equal keys must keep it.
        // By comment count, alpha and Beta both have 0 and stay in title order, and Gamma with 2
        // comes last.
        model.sort(TBlogEntriesModel::colTitle);
        model.sort(c.column, Qt::AscendingOrder);
        EXPECT_EQ(titles(), c.ascending) << c.column;
    }
    model.sort(TBlogEntriesModel::colDate, Qt::DescendingOrder);
    // Creation values fall from 39600 through 39500 to 39400.
    EXPECT_EQ(titles(), QStringList({"alpha", "Beta", "Gamma"}));
    // The comments move with their post.
    EXPECT_EQ(model.rowCount(model.index(2, 0)), 2);
}

TEST_F(BlogEntries, TitlesAreEditedOnPostRowsOnly)
{
    // Stays null until the callback runs, which is how the refused edit below is told from the
    // accepted one.
    TPublishItem *edited = nullptr;
    model.OnTitleEdited = [&](TPublishItem *p) { edited = p; };
    const QModelIndex title = model.index(0, TBlogEntriesModel::colTitle);
    EXPECT_TRUE(model.flags(title) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, TBlogEntriesModel::colBlog)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 1, model.index(2, 0))) & Qt::ItemIsEditable);
    // A title of blanks only is refused: setData returns false and the callback is not called.
    EXPECT_FALSE(model.setData(title, "   "));
    EXPECT_EQ(edited, nullptr);
    // Blanks around the text are cut off before it is stored in the post itself, and the callback
    // gets that same post.
    EXPECT_TRUE(model.setData(title, " New title "));
    EXPECT_EQ(a->Title, "New title");
    EXPECT_EQ(edited, a);
}

TEST_F(BlogEntries, RowsAlternateTheirColours)
{
    model.AlternateColor = QColor(1, 2, 3);
    // Even rows keep the fixed grey, and AlternateColor applies to the odd ones.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(model.data(model.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(1, 2, 3));
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(PostDialogs, PictureSizesFollowEachOtherInProportion)
{
    // The result is changed * ownOther / ownChanged, rounded with halves going to the even number:
    // 300 * 600 / 800 = 225, and 5 * 2 / 4 = 2.5 gives 2. An own size of 0 gives 0, so nothing is
    // divided by it.
    const struct {
        int changed, ownChanged, ownOther, expected;
    } cases[] = {
        {300, 800, 600, 225}, {5, 4, 2, 2} /* 2.5 to even */, {3, 4, 2, 2} /* 1.5 to even */,
        {1000, 1600, 1200, 750}, {10, 0, 5, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TfrmInsertPicture::LinkedSize(c.changed, c.ownChanged, c.ownOther), c.expected) << c.changed;

    QTemporaryDir dir;
    const QString path = dir.filePath("p.png");
    // A real file is needed, because the dialog takes the starting width and height from the
    // picture.
    QImage(800, 600, QImage::Format_RGB32).save(path);
    TfrmInsertPicture dialog(nullptr);
    dialog.ChooseFile(path);
    EXPECT_EQ(dialog.GetSource(), path);
    EXPECT_EQ(dialog.Width, 800);
    EXPECT_EQ(dialog.Height, 600);
    // Setting a spin box from code emits the same change signal as typing, so the linked box
    // follows at once.
    dialog.UDWidth->setValue(300);
    EXPECT_EQ(dialog.UDHeight->value(), 225);
    EXPECT_EQ(dialog.Height, 225);
    dialog.UDHeight->setValue(150);
    // The link works in both directions: 150 * 800 / 600 = 200.
    EXPECT_EQ(dialog.UDWidth->value(), 200);
    // Without "Aspect ratio" the other box stays, and so do the sizes handed over.
    dialog.CheckBox1->setChecked(false);
    dialog.UDWidth->setValue(500);
    EXPECT_EQ(dialog.UDHeight->value(), 150);
    EXPECT_EQ(dialog.Width, 200);
}

TEST(PostDialogs, LinkTitleFallsBackToTheAddressAndAltTextRoundTrips)
{
    TfrmAddEditLink link(nullptr);
    link.edtUrl->setText("http://example.org/");
    EXPECT_EQ(link.GetTitle(), "http://example.org/");
    link.SetTitle("Example");
    // A title of its own wins over the address, and the address stays as it was.
    EXPECT_EQ(link.GetTitle(), "Example");
    EXPECT_EQ(link.GetUrl(), "http://example.org/");
    EXPECT_EQ(link.edtUrl->placeholderText(), "http://");
    TfrmImageAltText alt(nullptr);
    alt.SetAltText("a boat");
    EXPECT_EQ(alt.GetAltText(), "a boat");
}

} // namespace
