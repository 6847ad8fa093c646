// Formats chosen with nothing selected wait at the caret for the next typed text; moving the
// caret away drops them. Checked on the saved HTML ("|" marks the caret), undone step by step.
#include "tests/htmledit/editor/TestHost.h"

#include "htmldoc/zpLookupLists.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zpKey;

// The table cases load a body with a marked caret, run a chain of editor commands and compare the
// saved HTML, then undo everything and redo it. The small helpers build those chains from key
// presses and typed text, so a row reads as a list of steps. The single tests after the table look
// at what a waiting format does before any text arrives: it shows in the font style state but not
// in the saved body. The last test applies fonts and colours to a real selection, where the span
// is written at once.
struct PendingCase {
    const char *Name;
    const char *Before;
    std::function<void(TzpHTMLEditBase &)> Steps;
    const char *After;
};

// The table's tests register under the prefixed name Table/PendingFormat, so they do not clash
// with the plain TEST cases that also use the suite name PendingFormat.
class PendingFormat : public ::testing::TestWithParam<PendingCase> {};

TEST_P(PendingFormat, TypedTextTakesItAndUndoes)
{
    const PendingCase &c = GetParam();
    EditorFixture f;
    f.LoadWithCaret(QString::fromUtf8(c.Before));
    const QString before = f.CaretBody();
    c.Steps(*f.Edit);
    EXPECT_EQ(f.CaretBody(), QString::fromUtf8(c.After));
    // Every step undoes back to the start, and redoes to the end.
    int steps = 0;
    // The limit of 20 keeps an undo history that never runs out from hanging the test. The number
    // of steps is not checked, only that undoing all of them restores text and caret, and that as
    // many redos bring the final state back. This also holds for the row that types nothing and
    // only moves to another block.
    while (f.Edit->CanUndo() && steps < 20) {
        f.Edit->Undo();
        ++steps;
    }
    EXPECT_EQ(f.CaretBody(), before);
    for (int i = 0; i < steps; ++i)
        f.Edit->Redo();
    EXPECT_EQ(f.CaretBody(), QString::fromUtf8(c.After));
}

const auto ctrl = [](char key) { return [key](TzpHTMLEditBase &e) { e.KeyDown(uint8_t(key), scCtrl); }; };
// The lambda keeps the pointer, not a copy of the text, and runs only when the test does, so pass
// string literals or other text that lives as long.
const auto type = [](const char *text) { return [text](TzpHTMLEditBase &e) { e.InsertTextAtCaret(text); }; };
// The list is copied into the returned function, because the temporary vector in the table row is
// gone by the time the steps run, in the order given.
std::function<void(TzpHTMLEditBase &)> steps(std::vector<std::function<void(TzpHTMLEditBase &)>> list)
{
    return [list](TzpHTMLEditBase &e) {
        for (const auto &step : list)
            step(e);
    };
}

// The place of the typed text tells whether the format survived. In "a move drops it", Left puts
// the caret between "a" and "b", so a plain "x" gives "ax|b". Choosing bold a second time after
// typing moves the caret out of the run, so "y" lands behind the closing tag.
INSTANTIATE_TEST_SUITE_P(
    Table, PendingFormat,
    ::testing::Values(
        PendingCase{"bold then typing", "<p>ab|</p>", steps({ctrl('B'), type("cd")}), "<p>ab<b>cd|</b></p>"},
        PendingCase{"italic in the middle", "<p>a|b</p>", steps({ctrl('I'), type("x")}), "<p>a<i>x|</i>b</p>"},
        PendingCase{"bold and underline together", "<p>a|</p>", steps({ctrl('B'), ctrl('U'), type("x")}),
                    "<p>a<b><u>x|</u></b></p>"},
        PendingCase{"bold again ends the bold run", "<p>a|</p>",
                    steps({ctrl('B'), type("x"), ctrl('B'), type("y")}), "<p>a<b>x</b>y|</p>"},
        PendingCase{"bold twice before typing leaves plain text", "<p>a|</p>",
                    steps({ctrl('B'), ctrl('B'), type("y")}), "<p>ay|</p>"},
        PendingCase{"a move drops it", "<p>ab|</p>", steps({ctrl('B'), [](TzpHTMLEditBase &e) { e.KeyDown(Left, 0); }, type("x")}),
                    "<p>ax|b</p>"},
        PendingCase{"a move to another block drops it", "<p>a|</p><p>b</p>",
                    steps({ctrl('B'), [](TzpHTMLEditBase &e) { e.KeyDown(Down, 0); }}), "<p>a</p><p>b|</p>"},
        PendingCase{"enter carries it to the new paragraph", "<p>ab|</p>",
                    steps({ctrl('B'), [](TzpHTMLEditBase &e) { e.KeyDown(Return, 0); }, type("x")}),
                    "<p>ab</p><p><b>x|</b></p>"},
        PendingCase{"an item holding only it is empty: enter ends the list", "<ul><li>a</li><li>|</li></ul>",
                    steps({ctrl('B'), [](TzpHTMLEditBase &e) { e.KeyDown(Return, 0); }}),
                    "<ul><li>a</li></ul><p>|</p>"},
        PendingCase{"backspace keeps it", "<p>ab|</p>",
                    steps({ctrl('I'), [](TzpHTMLEditBase &e) { e.KeyDown(Back, 0); }, type("x")}),
                    "<p>a<i>x|</i></p>"},
        PendingCase{"in an empty paragraph", "<p>a</p><p>|</p>", steps({ctrl('B'), type("x")}),
                    "<p>a</p><p><b>x|</b></p>"},
        PendingCase{"a font at the caret", "<p>a|</p>",
                    [](TzpHTMLEditBase &e) {
                        // The size 12 is written in points, colour 0 comes out as black, and style
                        // 1 is bold.
                        e.ApplyFontAtCaret("Arial", 12, 0, 1);
                        e.InsertTextAtCaret("x");
                    },
                    "<p>a<span style=\"font-family:Arial;font-size:12pt;color:black;font-weight:bold\">x|</span></p>"},
        PendingCase{"colours at the caret", "<p>a|</p>",
                    [](TzpHTMLEditBase &e) {
                        // The low byte of a colour is red, so 0x0000FF is written as red. Passing
                        // zpColorNone leaves that declaration out of the style.
                        e.ApplyColorsAtCaret(0x0000FF, zpColorNone);
                        e.InsertTextAtCaret("x");
                    },
                    "<p>a<span style=\"color:red\">x|</span></p>"}),

    CaseName());

TEST(PendingFormat, TheStateShowsBeforeAnythingIsTyped)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|</p>");
    EXPECT_EQ(f.Edit->GetFontStyleState(), 0);
    f.Edit->KeyDown('B', scCtrl);
    EXPECT_EQ(f.Edit->GetFontStyleState(), 1);
    f.Edit->KeyDown('U', scCtrl);
    // The state is a sum of bits: bold gives 1 and underline adds 4, so both together read 5.
    EXPECT_EQ(f.Edit->GetFontStyleState(), 5);
    f.Edit->KeyDown(Left, 0);
    EXPECT_EQ(f.Edit->GetFontStyleState(), 0);
    EXPECT_EQ(f.Body(), "<p>a</p>");
}

TEST(PendingFormat, NotSavedUntilTextIsTyped)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|b</p>");
    f.Edit->KeyDown('B', scCtrl);
    // Saving with bold still waiting must not write an empty bold element around the caret.
    EXPECT_EQ(f.Body(), "<p>ab</p>");
    EXPECT_EQ(f.Edit->GetFontStyleState(), 1); // saving leaves it waiting
    f.Edit->InsertTextAtCaret("x");
    EXPECT_EQ(f.Body(), "<p>a<b>x</b>b</p>");
}

TEST(PendingFormat, NothingInAReadOnlyControl)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|</p>");
    f.Edit->SetReadOnly(true);
    // Both ways in are tried, the key and the direct call, and neither may leave a waiting format
    // or an undo step.
    f.Edit->KeyDown('B', scCtrl);
    f.Edit->ApplyColorsAtCaret(0xFF, zpColorNone);
    EXPECT_EQ(f.CaretBody(), "<p>a|</p>");
    EXPECT_FALSE(f.Edit->CanUndo());
}

TEST(FontSpans, AroundTheSelection)
{
    const struct {
        std::function<void(TzpHTMLEditBase &)> Apply;
        const char *After;
    } cases[] = {
        {[](TzpHTMLEditBase &e) { e.ApplyFontToSelection("Arial", 12, 0, 3); },
         "<p><span style=\"font-family:Arial;font-size:12pt;color:black;font-weight:bold;font-style:italic\">ab</span>c</p>"},
        {[](TzpHTMLEditBase &e) { e.ApplyColorsToSelection(0x0000FF, 0x00FF00); },
         "<p><span style=\"color:red;background-color:lime\">ab</span>c</p>"},
        {[](TzpHTMLEditBase &e) { e.ApplyColorsToSelection(zpColorNone, zpColorNone); }, "<p>abc</p>"},
    };
    // Two presses of Shift+Right select "ab" and leave "c" outside the span. Style 3 is bold (1)
    // plus italic (2), and 0x00FF00 as the second colour becomes a lime background. With no colour
    // given at all, no span is written.
    for (const auto &c : cases) {
        EditorFixture f;
        f.LoadWithCaret("<p>|abc</p>");
        f.Edit->KeyDown(Right, scShift);
        f.Edit->KeyDown(Right, scShift);
        c.Apply(*f.Edit);
        EXPECT_EQ(f.Body(), QString::fromUtf8(c.After));
    }
}

} // namespace
