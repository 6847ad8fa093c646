// Pictures as windows: floated pictures with the text round them, selecting a picture with the
// mouse, resizing it by its handle, dragging it to a side or into a paragraph of its own, and
// the picture operations of the control. On the fixed-metric canvas a character is 8 pixels wide
// and a line 16 high; the page's content starts at (10, 10); a picture has 5 pixel margins.
// A float placed beside a line shifts the line's text (the line keeps its width); the lines
// after it are narrowed.
#include "tests/htmledit/editor/TestHost.h"

#include "htmledit/zpImageNode.h"
#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Pictures {
    Pictures()
    {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(folder.path() + "/pic.png");
        QImage tall(20, 60, QImage::Format_RGB32);
        tall.fill(Qt::blue);
        tall.save(folder.path() + "/tall.png");
    }
    QTemporaryDir folder;
};

// "left,top,width,height" of every floated picture's skin, in the root's order.
QStringList Floats(TzpHTMLEditBase &edit)
{
    QStringList floats;
    if (TzpBodyNode *root = edit.GetRootWindow())
        for (TzpWindow *window : root->FloatingWindows->Items())
            floats << QStringLiteral("%1,%2,%3,%4").arg(window->Left).arg(window->Top).arg(window->Width).arg(window->Height);
    return floats;
}

struct PictureFixture : EditorFixture {
    explicit PictureFixture(int width = 400, int height = 300) : EditorFixture(width, height)
    {
        Edit->ImageFolder = pictures.folder.path();
        Edit->OnImageSelected = TzpImageSelectedEvent(
            [](void *data, TzpHTMLEditBase *, TzpImage *image, bool &, bool &) {
                static_cast<QStringList *>(data)->append("selected " + image->GetSrc());
            },
            &Events);
        Edit->OnImageUnselected = TzpImageEvent(
            [](void *data, TzpHTMLEditBase *, TzpImage *image) {
                static_cast<QStringList *>(data)->append("unselected " + image->GetSrc());
            },
            &Events);
    }
    TzpImageNode *Image(int index = 0)
    {
        std::vector<TzpImageNode *> images;
        std::function<void(TzpWindow *)> walk = [&](TzpWindow *w) {
            if (auto *image = dynamic_cast<TzpImageNode *>(w))
                images.push_back(image);
            for (TzpWindow *child : w->Children.Items())
                walk(child);
        };
        walk(Edit->GetRootWindow());
        return index < int(images.size()) ? images[size_t(index)] : nullptr;
    }
    void Click(int x, int y, int clicks = 1)
    {
        Edit->MouseDown(x, y, false, clicks);
        Edit->MouseUp(x, y);
    }
    void Drag(int x0, int y0, int x1, int y1)
    {
        Edit->MouseDown(x0, y0, false, 1);
        Edit->MouseMove((x0 + x1) / 2, (y0 + y1) / 2, true);
        Edit->MouseMove(x1, y1, true);
        Edit->MouseUp(x1, y1);
    }
    Pictures pictures;
    QStringList Events;
};

// ---- floats ----

struct FloatCase {
    const char *Name;
    int Width;
    const char *Html;
    QStringList Lines;
    QStringList Floats;
};

class FloatLayout : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatLayout, TextFlowsRoundFloatedPictures)
{
    const FloatCase &c = GetParam();
    PictureFixture f(c.Width, 300);
    f.Load(QString::fromUtf8(c.Html));
    EXPECT_EQ(Lines(*f.Edit), c.Lines) << c.Name;
    EXPECT_EQ(Floats(*f.Edit), c.Floats) << c.Name;
    // The page covers every float.
    for (TzpWindow *window : f.Edit->GetRootWindow()->FloatingWindows->Items())
        EXPECT_GE(f.Edit->GetRootWindow()->Height, window->Top + window->Height) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Golden, FloatLayout,
    ::testing::Values(
        // The 20 x 60 picture with its margins is 30 x 70 (y 10 to 79): the lines beside it
        // start at 40 and are 150 wide; the one from y 90 is 180 wide again.
        FloatCase{"left float", 200,
                  "<p><img src=\"tall.png\" align=\"left\" />aaaa bbbb cccc dddd eeee ffff gggg hhhh "
                  "iiii jjjj kkkk llll mmmm nnnn oooo pppp</p>",
                  {"10,10,180:aaaa bbbb cccc", "40,26,150:dddd eeee ffff", "40,42,150:gggg hhhh iiii",
                   "40,58,150:jjjj kkkk llll", "40,74,150:mmmm nnnn oooo", "10,90,180:pppp"},
                  {"10,10,30,70"}},
        FloatCase{"right float", 200,
                  "<p><img src=\"tall.png\" align=\"right\" />aaaa bbbb cccc dddd eeee ffff gggg hhhh "
                  "iiii jjjj kkkk llll mmmm nnnn oooo</p>",
                  {"10,10,180:aaaa bbbb cccc", "10,26,150:dddd eeee ffff", "10,42,150:gggg hhhh iiii",
                   "10,58,150:jjjj kkkk llll", "10,74,150:mmmm nnnn oooo"},
                  {"160,10,30,70"}},
        // Text before the picture on its line: the picture goes below that line.
        FloatCase{"float after text", 200, "<p>aa <img src=\"tall.png\" align=\"left\" />bb</p>",
                  {"10,10,180:aa bb"}, {"10,26,30,70"}},
        // Two on one side stand side by side; the following block flows round both.
        FloatCase{"two left floats", 400,
                  "<p><img src=\"tall.png\" align=\"left\" /><img src=\"tall.png\" align=\"left\" />x</p><p>y</p>",
                  {"10,10,380:x", "70,36,320:y"}, {"10,10,30,70", "40,10,30,70"}},
        // Wider than the line: downsized to it (30 x 20 inside its margins); its line has no
        // room left, and the text goes below it.
        FloatCase{"float wider than the line", 60,
                  "<p><img src=\"pic.png\" align=\"left\" width=\"500\" />ab</p>",
                  {"10,10,40:", "10,40,40:ab"}, {"10,10,40,30"}}),
    [](const ::testing::TestParamInfo<FloatCase> &info) {
        QString name = QString::fromUtf8(info.param.Name);
        return name.replace(' ', '_').toStdString();
    });

TEST(ImageWindows, FloatsSurviveEditsAndSaves)
{
    PictureFixture f(200, 300);
    const QString html = "<p><img src=\"tall.png\" align=\"left\" />ab|</p><p>cd</p>";
    f.LoadWithCaret(html);
    f.Edit->InsertTextAtCaret("x");
    EXPECT_EQ(f.Body(), "<p><img src=\"tall.png\" align=\"left\" />abx</p><p>cd</p>");
    EXPECT_EQ(Floats(*f.Edit), QStringList{"10,10,30,70"});
    EXPECT_EQ(Lines(*f.Edit), (QStringList{"10,10,180:abx", "40,36,150:cd"}));
    // The first line's text starts right of the float.
    EXPECT_EQ(f.Edit->TextNodes().front()->Boxes.TextBox(0)->X, 30);
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), "<p><img src=\"tall.png\" align=\"left\" />ab</p><p>cd</p>");
    EXPECT_EQ(Floats(*f.Edit).size(), 1);
}

// Typing beside floats lays out the caret's block alone while its height and its own floats
// stay; otherwise the whole document. Either way the result is the layout of a fresh load, and
// undo gives the loaded document back.
TEST(ImageWindows, EditsBesideFloatsLayOutAsAFreshLoad)
{
    const QString html = "<p><img src=\"tall.png\" align=\"left\" />ab</p><p>c|d</p><p>ef</p>";
    const std::vector<std::function<void(TzpHTMLEditBase &)>> edits{
        // Beside the float: the block keeps its height.
        [](TzpHTMLEditBase &e) { e.InsertTextAtCaret("x"); },
        // The block grows: the float's block and the lines below move.
        [](TzpHTMLEditBase &e) { e.InsertTextAtCaret("some words that wrap round the picture and on"); },
        // Text before the picture in its own block pushes the float below the first line.
        [](TzpHTMLEditBase &e) {
            e.KeyDown(zpKey::Up, 0);
            e.KeyDown(zpKey::Home, 0);
            e.InsertTextAtCaret("longer words first");
        },
        [](TzpHTMLEditBase &e) { e.KeyDown(zpKey::Back, 0); },
        [](TzpHTMLEditBase &e) { e.KeyDown(zpKey::Return, scShift); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        PictureFixture f(200, 300);
        f.LoadWithCaret(html);
        const QStringList loadedLines = Lines(*f.Edit), loadedFloats = Floats(*f.Edit);
        edits[i](*f.Edit);
        const QString edited = f.CaretBody();
        const QStringList lines = Lines(*f.Edit), floats = Floats(*f.Edit);
        f.Edit->Undo();
        EXPECT_EQ(f.Body(), QString(html).remove('|')) << i;
        EXPECT_EQ(Lines(*f.Edit), loadedLines) << i;
        EXPECT_EQ(Floats(*f.Edit), loadedFloats) << i;
        f.LoadWithCaret(edited);
        EXPECT_EQ(Lines(*f.Edit), lines) << i << " " << edited.toStdString();
        EXPECT_EQ(Floats(*f.Edit), floats) << i << " " << edited.toStdString();
    }
}

// ---- geometry ----

TEST(ImageWindows, DropAlignmentByZones)
{
    // A line from 0 to 299: thirds of 100.
    struct Case {
        int32_t Cx;
        uint8_t Allowed;
        int Expected;
    } cases[] = {
        {10, 7, 0}, {150, 7, 2}, {250, 7, 1}, {99, 7, 0}, {100, 7, 2}, {200, 7, 1},
        {-50, 7, 0}, {400, 7, 1},
        // Left and right only: halves, never the centre.
        {149, 5, 0}, {150, 5, 0}, {151, 5, 1}, {-5, 5, 0}, {999, 5, 1},
        // One side alone takes the whole line.
        {280, 1, 0}, {20, 4, 1}, {10, 2, 2},
        // Left and centre: beyond the right end is the centre.
        {400, 3, 2}, {50, 3, 0},
        // Centre and right: before the left end is the centre.
        {-10, 6, 2}, {250, 6, 1},
        // Nothing allowed counts as everything.
        {150, 0, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TzpImageNode::DropAlignment(0, 299, c.Cx, c.Allowed), c.Expected)
            << "cx " << c.Cx << " allowed " << int(c.Allowed);
}

TEST(ImageWindows, ResizeFrameKeepsTheProportionOfTheLargerCandidate)
{
    const TRect inner{100, 50, 139, 69}; // 40 x 20
    struct Case {
        int32_t X, Y;
        bool Keep, RightFloat;
        TRect Expected;
    } cases[] = {
        // x gives 60 wide (30 high), y gives 25 high (50 wide): the larger is x's.
        {159, 74, true, false, {100, 50, 159, 79}},
        // y gives 40 high (80 wide) against x's 50 x 25.
        {149, 89, true, false, {100, 50, 179, 89}},
        {159, 74, false, false, {100, 50, 159, 74}},
        // A right float keeps its right edge: the handle is on the left.
        {80, 69, true, true, {80, 50, 139, 79}},
        // A handle left of the picture still leaves one pixel.
        {0, 0, false, false, {100, 50, 100, 50}},
    };
    for (const Case &c : cases) {
        const TRect r = TzpImageNode::ResizeFrame(inner, c.X, c.Y, c.Keep, c.RightFloat);
        EXPECT_EQ(QString("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom),
                  QString("%1,%2,%3,%4").arg(c.Expected.Left).arg(c.Expected.Top).arg(c.Expected.Right).arg(c.Expected.Bottom))
            << c.X << "," << c.Y;
    }
}

// ---- selecting with the mouse ----

// "ab", then the 30 x 20 picture inside its margins at x 31..60, y 15..34 (the line is 30 high),
// then "cd".
const char *const InlinePicture = "<p>ab<img src=\"pic.png\" />cd</p><p>efgh ijkl</p>";

TEST(ImageWindows, AClickSelectsAndAClickElsewhereOrEscapeUnselects)
{
    PictureFixture f;
    f.Load(InlinePicture);
    ASSERT_NE(f.Image(), nullptr);
    EXPECT_EQ(f.Image()->InnerRect().Left, 31);
    EXPECT_EQ(f.Image()->InnerRect().Top, 15);

    f.Click(40, 25);
    EXPECT_EQ(f.Events, QStringList{"selected pic.png"});
    EXPECT_TRUE(f.Edit->IsImageSelected());
    EXPECT_TRUE(f.Image()->Selected);
    EXPECT_TRUE(f.Image()->CanResize && f.Image()->CanDrag);
    // Typing waits while a picture is selected.
    f.Edit->InsertTextAtCaret("x");
    EXPECT_EQ(f.Body(), InlinePicture);

    f.Click(12, 12); // on "a"
    EXPECT_EQ(f.Events, (QStringList{"selected pic.png", "unselected pic.png"}));
    EXPECT_FALSE(f.Edit->IsImageSelected());
    EXPECT_FALSE(f.Image()->Selected);

    f.Click(40, 25);
    EXPECT_TRUE(f.Edit->KeyDown(zpKey::Escape, 0));
    EXPECT_EQ(f.Events.last(), "unselected pic.png");
    EXPECT_EQ(f.Edit->SelectionMode, 0);

    // Read-only: selected, but neither resizable nor movable whatever the handler says.
    f.Edit->ReadOnly = true;
    f.Edit->OnImageSelected = TzpImageSelectedEvent(
        [](void *, TzpHTMLEditBase *, TzpImage *, bool &resize, bool &drag) { resize = drag = true; }, nullptr);
    f.Click(40, 25);
    EXPECT_TRUE(f.Image()->Selected);
    EXPECT_FALSE(f.Image()->CanResize || f.Image()->CanDrag);
}

// Selecting a picture ends a text selection over blocks entirely: opening and closing tags left
// marked as selected made the next typed character delete them with the text between them.
TEST(ImageWindows, SelectingAPictureEndsATextSelectionOverBlocks)
{
    PictureFixture f(435, 200);
    const QString quote = QStringLiteral(
        "<p>word %1<br /><div class=\"quote\"><div>On Friday Anna wrote:<br /></div><blockquote><div>Here they "
        "are:<div><img src=\"pic.png\" />%2<br /></div><div>Anna</div></div></blockquote></div></p>");
    f.LoadWithCaret(quote.arg("", "|"));
    // From the caret (on the picture's line) up to the first line.
    f.Edit->KeyDown(zpKey::Up, scShift);
    f.Edit->KeyDown(zpKey::Up, scShift);
    ASSERT_EQ(f.Edit->GetSelectedText(), "On Friday Anna wrote:Here they are:");
    ASSERT_NE(f.Image(), nullptr);
    const TRect picture = f.Image()->InnerRect();
    f.Click(picture.Left + 5, picture.Top + 5);
    ASSERT_TRUE(f.Edit->IsImageSelected());
    EXPECT_FALSE(f.Edit->GetRootWindow()->GetChunk(true)->HasSelection());

    // Escape gives the caret back where it was; typing goes there only.
    EXPECT_TRUE(f.Edit->KeyDown(zpKey::Escape, 0));
    ASSERT_FALSE(f.Edit->IsImageSelected());
    f.Edit->InsertTextAtCaret("x");
    EXPECT_EQ(f.CaretBody(), quote.arg("x|", ""));
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), quote.arg("", ""));
}

TEST(ImageWindows, ClickEventsAndDoubleClicks)
{
    PictureFixture f;
    f.Load(InlinePicture);
    struct Record {
        QStringList Calls;
        bool Select = true;
    } record;
    f.Edit->OnImageClicked = TzpImageClickedEvent(
        [](void *data, TzpHTMLEditBase *, TzpImage *, int button, const TPoint &point, bool &select) {
            auto *r = static_cast<Record *>(data);
            r->Calls << QString("click %1 at %2,%3").arg(button).arg(point.X).arg(point.Y);
            select = select && r->Select;
        },
        &record);
    f.Edit->OnImageDoubleClicked = TzpImagePointEvent(
        [](void *data, TzpHTMLEditBase *, TzpImage *image, const TPoint &) {
            static_cast<Record *>(data)->Calls << "double " + image->GetSrc();
        },
        &record);

    // Refused by the host: no selection, and the second press of a double click does nothing.
    record.Select = false;
    f.Click(40, 25);
    f.Click(40, 25, 2);
    EXPECT_EQ(record.Calls, QStringList{"click 1 at 40,25"});
    EXPECT_FALSE(f.Edit->IsImageSelected());

    // On the selected picture the double click fires at the button up, without a click event.
    record.Select = true;
    record.Calls.clear();
    f.Edit->MouseDown(40, 25, false, 1);
    f.Edit->MouseUp(40, 25);
    f.Edit->MouseDown(40, 25, false, 2);
    EXPECT_EQ(record.Calls, QStringList{"click 1 at 40,25"});
    f.Edit->MouseUp(40, 25);
    EXPECT_EQ(record.Calls, (QStringList{"click 1 at 40,25", "double pic.png"}));
    EXPECT_EQ(f.Body(), InlinePicture);
}

// ---- resizing ----

TEST(ImageWindows, TheHandleResizesInProportionWithinTheLimits)
{
    PictureFixture f;
    f.Load(InlinePicture);
    QList<int> sizes;
    f.Edit->OnImageResizingSizeChanged = TzpImageSizeEvent(
        [](void *data, TzpHTMLEditBase *, TzpImage *, int32_t w, int32_t h) {
            *static_cast<QList<int> *>(data) << w << h;
        },
        &sizes);
    f.Click(40, 25);
    // The handle is the 6 x 6 square inside the bottom-right corner: x 54..59, y 28..33. The
    // height may not go below 30, so the y candidate is 45 x 30 and the x candidate 57 x 38
    // wins.
    f.Drag(57, 31, 87, 31);
    EXPECT_EQ(sizes.mid(sizes.size() - 2), (QList<int>{57, 38}));
    EXPECT_EQ(f.Body(), "<p>ab<img src=\"pic.png\" width=\"57\" height=\"38\" />cd</p><p>efgh ijkl</p>");
    EXPECT_TRUE(f.Edit->IsImageSelected()); // selected again in the new layout
    EXPECT_EQ(f.Image()->InnerWidth(), 57);
    // No wider than the line: the 380 pixels less the margins.
    f.Drag(f.Image()->HandleRect().Left + 2, f.Image()->HandleRect().Top + 2, 2000, 40);
    EXPECT_EQ(f.Body(), "<p>ab<img src=\"pic.png\" width=\"370\" height=\"247\" />cd</p><p>efgh ijkl</p>");
    f.Edit->Undo();
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), InlinePicture);

    // A resize the host does not confirm changes nothing.
    f.Edit->OnImageConfirmResize = TzpImageConfirmResizeEvent(
        [](void *, TzpHTMLEditBase *, TzpImage *, int32_t, int32_t, bool &confirm) { confirm = false; }, nullptr);
    f.Click(40, 25);
    f.Drag(57, 31, 87, 31);
    EXPECT_EQ(f.Body(), InlinePicture);
}

// ---- dragging ----

TEST(ImageWindows, DraggingToASideFloatsThePictureAtTheLineThere)
{
    PictureFixture f;
    f.Load(InlinePicture);
    f.Click(40, 25);
    // Grabbed 9 right of and 10 below the picture's corner; dropped with its top at y 60 by
    // the right end of the second paragraph's line.
    f.Drag(40, 25, 370, 70);
    EXPECT_EQ(f.Body(), "<p>abcd</p><p><img src=\"pic.png\" align=\"right\" />efgh ijkl</p>");
    EXPECT_EQ(Floats(*f.Edit).size(), 1);
    EXPECT_TRUE(f.Edit->IsImageSelected());
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), InlinePicture);
}

TEST(ImageWindows, ASmallDragOfAFloatChangesNothing)
{
    PictureFixture f;
    const QString html = "<p><img src=\"pic.png\" align=\"left\" />abcd</p>";
    f.Load(html);
    f.Click(20, 20);
    ASSERT_TRUE(f.Edit->IsImageSelected());
    f.Drag(20, 20, 24, 23);
    EXPECT_EQ(f.Body(), html);
    EXPECT_FALSE(f.Edit->CanUndo());
    // Escape during a drag cancels it.
    f.Edit->MouseDown(20, 20, false, 1);
    f.Edit->MouseMove(300, 20, true);
    EXPECT_TRUE(f.Image()->Dragging);
    f.Edit->KeyDown(zpKey::Escape, 0);
    f.Edit->MouseUp(300, 20);
    EXPECT_EQ(f.Body(), html);
}

TEST(ImageWindows, WithOnlyTheSidesAllowedThereIsNoCentreDrop)
{
    PictureFixture f;
    f.Load(InlinePicture);
    f.Edit->OnImageStartDragging = TzpImageStartDraggingEvent(
        [](void *, TzpHTMLEditBase *, TzpImage *, uint8_t &allowed) { allowed = 1 | 4; }, nullptr);
    f.Click(40, 25);
    // The middle of the second line: with the halves it is the right half.
    f.Drag(40, 25, 210, 70);
    EXPECT_EQ(f.Body(), "<p>abcd</p><p><img src=\"pic.png\" align=\"right\" />efgh ijkl</p>");
}

TEST(ImageWindows, ACentreDropMakesAParagraphOfItsOwn)
{
    PictureFixture f;
    f.Load(InlinePicture);
    f.Click(40, 25);
    // Over the lower half of the second paragraph, in the middle third.
    TzpTextNode *second = f.Edit->TextNodes().back();
    const int y = second->AbsoluteTop() + second->Height - 2;
    f.Drag(40, 25, 200, y + 10);
    EXPECT_EQ(f.Body(), "<p>abcd</p><p>efgh ijkl</p><p style=\"text-align:center;\"><img src=\"pic.png\" /></p>");
    EXPECT_TRUE(f.Edit->IsImageSelected());
    // A floated picture dropped in the centre floats no more; above the upper half.
    f.Load("<p><img src=\"pic.png\" align=\"left\" />abcd</p><p>efgh</p>");
    f.Click(20, 20);
    TzpTextNode *last = f.Edit->TextNodes().back();
    f.Drag(20, 20, 200, last->AbsoluteTop() + 5);
    EXPECT_EQ(f.Body(), "<p>abcd</p><p style=\"text-align:center;\"><img src=\"pic.png\" align=\"middle\" /></p><p>efgh</p>");
}

// ---- the control's picture operations ----

TEST(ImageWindows, InsertSelectAndDelete)
{
    PictureFixture f;
    f.LoadWithCaret("<p>ab|cd</p>");
    int changes = 0;
    f.Edit->OnDocumentChanged = TzpEditNotifyEvent([](void *data, TzpHTMLEditBase *) { ++*static_cast<int *>(data); }, &changes);
    f.Edit->InsertImage("pic.png", 2, QString(), QString(), 0, 0, true, QString());
    EXPECT_EQ(f.Body(), "<p>ab<img src=\"pic.png\" alt=\"\" />cd</p>");
    EXPECT_EQ(f.Events, QStringList{"selected pic.png"});
    EXPECT_EQ(changes, 1);
    f.Edit->DeleteSelectedImage();
    EXPECT_EQ(f.Events, (QStringList{"selected pic.png", "unselected pic.png"}));
    EXPECT_EQ(f.Body(), "<p>abcd</p>");
    EXPECT_EQ(f.Edit->SelectionMode, 0);
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), "<p>ab<img src=\"pic.png\" alt=\"\" />cd</p>");

    f.Edit->InsertImage("pic.png", 1, "photo", "border: 1px solid", 40, 30, false, "a cat");
    EXPECT_TRUE(f.Body().contains("width=\"40\" height=\"30\""));
    EXPECT_TRUE(f.Body().contains("alt=\"a cat\""));
    EXPECT_TRUE(f.Body().contains("class=\"photo\""));
    EXPECT_FALSE(f.Edit->IsImageSelected());

    // Read-only: nothing.
    const QString before = f.Body();
    f.Edit->ReadOnly = true;
    f.Edit->InsertImage("pic.png", 2, QString(), QString(), 0, 0, true, QString());
    EXPECT_EQ(f.Body(), before);
}

TEST(ImageWindows, APictureInsertedWithACustomTagIsSavedAsThatTag)
{
    PictureFixture f;
    f.LoadWithCaret("<p>ab|cd</p>");
    f.Edit->InsertImage("pic.png", 2, QString(), QString(), 0, 0, true, "x",
                        std::make_unique<TzpMarkupTag>("<gallery id=\"7\">"));
    EXPECT_EQ(f.Events, QStringList{"selected pic.png"});
    EXPECT_EQ(f.Body(), "<p>ab<gallery id=\"7\"></gallery>cd</p>");
    ASSERT_NE(f.Image(), nullptr);
    EXPECT_EQ(f.Image()->InnerWidth(), 30); // the picture shows in the tag's place
    f.Edit->DeleteSelectedImage(); // the pair goes with the picture
    EXPECT_EQ(f.Body(), "<p>abcd</p>");
    f.Edit->ReadOnly = true; // the tag is taken and freed here too
    f.Edit->InsertImage("pic.png", 2, QString(), QString(), 0, 0, true, "x", std::make_unique<TzpMarkupTag>("<g>"));
    EXPECT_EQ(f.Body(), "<p>abcd</p>");
}

TEST(ImageWindows, TheHostChangesThePicturesTagsThroughTheirCopies)
{
    PictureFixture f;
    f.LoadWithCaret("<p>ab|cd</p>");
    f.Edit->InsertImage("pic.png", 2, QString(), QString(), 0, 0, true, "x",
                        std::make_unique<TzpMarkupTag>("<gallery id=\"7\">"));
    int changes = 0;
    f.Edit->OnDocumentChanged = TzpEditNotifyEvent([](void *data, TzpHTMLEditBase *) { ++*static_cast<int *>(data); }, &changes);
    // The host writes the custom tag's content: here, as the page shows it.
    f.Edit->OnRecreateCustomTag = TzpRecreateCustomTagEvent(
        [](void *, TzpHTMLEditBase *, TzpMarkupTag &tag, const QString &inner) { tag.SetInnerText(inner); }, nullptr);
    TzpImage *image = f.Edit->SelectedImage;
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetCustomTag(), nullptr);
    EXPECT_EQ(image->GetCustomTag()->GetAttribute("id"), "7");
    EXPECT_EQ(image->GetImageTag()->GetAttribute("src"), "pic.png");
    image->GetCustomTag()->SetAttribute("id", "8");
    image->GetImageTag()->SetAttribute("width", "60");
    // Written at once; laid out again once the running event has returned.
    EXPECT_EQ(f.Body(), "<p>ab<gallery id=\"8\"><img src=\"pic.png\" alt=\"x\" width=\"60\" /></gallery>cd</p>");
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
    ASSERT_NE(f.Image(), nullptr);
    EXPECT_EQ(f.Image()->InnerWidth(), 60);
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), "<p>ab<gallery id=\"8\"><img src=\"pic.png\" alt=\"x\" /></gallery>cd</p>");
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), "<p>ab<gallery id=\"7\"><img src=\"pic.png\" alt=\"x\" /></gallery>cd</p>");

    // A picture without a custom tag pair has no such copy; read-only, a copy changes nothing.
    f.Load("<p><img src=\"pic.png\" /></p>");
    f.Click(20, 20);
    ASSERT_NE(f.Edit->SelectedImage, nullptr);
    EXPECT_EQ(f.Edit->SelectedImage->GetCustomTag(), nullptr);
    f.Edit->ReadOnly = true;
    f.Edit->SelectedImage->GetImageTag()->SetAttribute("alt", "y");
    EXPECT_EQ(f.Body(), "<p><img src=\"pic.png\" /></p>");
}

TEST(ImageWindows, TheHostsPictureObjectChangesItsTag)
{
    PictureFixture f;
    f.Load("<p>ab<img src=\"pic.png\" alt=\"old\" width=\"60\" />cd</p>");
    int changes = 0;
    f.Edit->OnDocumentChanged = TzpEditNotifyEvent([](void *data, TzpHTMLEditBase *) { ++*static_cast<int *>(data); }, &changes);
    f.Click(40, 25);
    TzpImage *image = f.Edit->SelectedImage;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetAlt(), "old");
    image->SetAlt("old");
    EXPECT_EQ(changes, 0);
    image->SetAlt("new");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.Body(), "<p>ab<img src=\"pic.png\" alt=\"new\" width=\"60\" />cd</p>");

    image->SetSize(-1, 200);
    EXPECT_EQ(f.Body(), "<p>ab<img src=\"pic.png\" alt=\"new\" height=\"200\" />cd</p>");
    ASSERT_TRUE(f.Edit->IsImageSelected()); // a new object for the new layout
    EXPECT_EQ(f.Image()->InnerWidth(), 300);
    f.Edit->SelectedImage->SetAlignment(1);
    EXPECT_EQ(f.Body(), "<p>ab<img src=\"pic.png\" alt=\"new\" height=\"200\" align=\"right\" />cd</p>");
    EXPECT_EQ(Floats(*f.Edit).size(), 1);
}

TEST(ImageWindows, ThePointerOverAPictureAndItsHandle)
{
    PictureFixture f;
    f.Load(InlinePicture);
    QStringList calls;
    f.Edit->OnImageMouseEnter = TzpImageMouseEnterEvent(
        [](void *data, TzpHTMLEditBase *, TzpImage *image, int &cursor) {
            static_cast<QStringList *>(data)->append("enter " + image->GetSrc());
            cursor = -21; // a hand
        },
        &calls);
    f.Edit->OnImageMouseLeave = TzpImageEvent(
        [](void *data, TzpHTMLEditBase *, TzpImage *) { static_cast<QStringList *>(data)->append("leave"); }, &calls);
    f.Edit->MouseMove(40, 25, false);
    f.Edit->MouseMove(42, 26, false); // once until the pointer leaves
    EXPECT_EQ(calls, QStringList{"enter pic.png"});
    EXPECT_EQ(f.Host.Cursor, -21);
    f.Edit->MouseMove(12, 12, false);
    EXPECT_EQ(calls, (QStringList{"enter pic.png", "leave"}));
    EXPECT_EQ(f.Host.Cursor, 0);
    // On the selected picture's handle: the diagonal resize shape.
    f.Click(40, 25);
    f.Edit->MouseMove(57, 31, false);
    EXPECT_EQ(f.Host.Cursor, -8);
    f.Edit->MouseMove(40, 25, false);
    EXPECT_NE(f.Host.Cursor, -8);
}

TEST(ImageWindows, ARightClickSelectsAndAsksForThePictureMenu)
{
    PictureFixture f;
    f.Load(InlinePicture);
    f.Edit->MouseDown(40, 25, false, 1, 2);
    f.Edit->MouseUp(40, 25);
    EXPECT_TRUE(f.Edit->IsImageSelected());
    EXPECT_EQ(f.Host.Popups, QStringList{"40,25"});
    // A right click on the text neither moves the caret nor asks for the menu.
    f.Edit->MouseDown(12, 12, false, 1, 2);
    EXPECT_EQ(f.Host.Popups.size(), 1);
    EXPECT_FALSE(f.Edit->IsImageSelected());
}

TEST(ImageWindows, ADownsizedPictureShowsTheOverlay)
{
    Pictures pictures;
    QImage wide(600, 100, QImage::Format_RGB32);
    wide.fill(Qt::green);
    wide.save(pictures.folder.path() + "/wide.png");
    auto canvas = std::make_unique<FixedMetricCanvas>();
    FixedMetricCanvas *calls = canvas.get();
    TestHost host;
    TzpHTMLEditBase edit(&host, std::move(canvas));
    edit.Loaded();
    edit.ImageFolder = pictures.folder.path();
    const QSize overlay = edit.ImageDownsizeOverlay.size();
    ASSERT_FALSE(overlay.isEmpty());
    const QString overlayDraw = QString(" %1x%2").arg(overlay.width()).arg(overlay.height());
    auto drawsOverlay = [&](const QString &html) {
        edit.LoadHtml(html, true, false);
        calls->Calls.clear();
        QImage target(400, 300, QImage::Format_RGB32);
        edit.PaintDocument(target);
        for (const QString &call : calls->Calls)
            if (call.startsWith("Draw") && call.endsWith(overlayDraw))
                return true;
        return false;
    };
    EXPECT_TRUE(drawsOverlay("<p><img src=\"wide.png\" /></p>"));  // 370 of 600 pixels
    EXPECT_FALSE(drawsOverlay("<p><img src=\"wide.png\" width=\"300\" /></p>")); // asked smaller
    edit.DownsizingEnabled = false;
    EXPECT_FALSE(drawsOverlay("<p><img src=\"wide.png\" /></p>"));
}

} // namespace
