// Formatting the selection by applying a tag's style or wrapping it (with a custom tag around),
// and the queries about the caret's link and list.
#include "tests/htmledit/editor/TestHost.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// One formatting call and the HTML it must leave.
struct ApplyCase {
    const char *Name;
    const char *Before; // the caret at the start of the selection, which runs to the line's end
    // True removes from inner spans the properties that the new tag sets; false only puts the tag
    // around the selection.
    bool Apply;
    // Only the opening tag is given; the matching end tag appears in the result.
    const char *TagText;
    const char *After;
};

TEST(ApplyTagToSelection, ApplyDropsOverriddenDeclarationsWrapKeepsThem)
{
    // With Apply, only the overridden property leaves an inner span. A span left without
    // attributes disappears, while one that still has a class or another property stays. The style
    // that remains is written anew, as "font-weight:bold;" without the blank.
    const ApplyCase cases[] = {
        {"apply: an inner span of the same style goes", "<p>|a<span style=\"color: red\">bc</span>d</p>", true,
         "<span style=\"color: red\">", "<p><span style=\"color: red\">abcd</span></p>"},
        {"apply: an inner span keeps what the tag does not set",
         "<p>|a<span style=\"color: red; font-weight: bold\">bc</span>d</p>", true, "<span style=\"color: red\">",
         "<p><span style=\"color: red\">a<span style=\"font-weight:bold;\">bc</span>d</span></p>"},
        // Apply means the new style shows over the whole selection: another value goes too.
        {"apply: an inner span's other value of the property goes",
         "<p>|a<span style=\"color: blue; font-weight: bold\">bc</span>d</p>", true, "<span style=\"color: red\">",
         "<p><span style=\"color: red\">a<span style=\"font-weight:bold;\">bc</span>d</span></p>"},
        {"apply: a class keeps an inner span", "<p>|a<span class=\"k\" style=\"color: red\">bc</span></p>", true,
         "<span style=\"color: red\">", "<p><span style=\"color: red\">a<span class=\"k\">bc</span></span></p>"},
        {"wrap: the inner span stays as it was", "<p>|a<span style=\"color: red\">bc</span>d</p>", false,
         "<span style=\"color: red\">",
         "<p><span style=\"color: red\">a<span style=\"color: red\">bc</span>d</span></p>"},
    };
    for (const ApplyCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EditorFixture f;
        f.LoadWithCaret(c.Before);
        // Shift+End stretches the selection from the loaded caret to the end of the line, so the
        // bar in Before is enough to describe it.
        f.Edit->KeyDown(zpKey::End, scShift);
        f.Edit->ApplyTagToSelection(c.TagText, c.Apply);
        EXPECT_EQ(f.Body(), c.After);
        f.Edit->Undo();
        // The original without its caret bar is the expected text, so undo must also bring back
        // the inner style exactly as it was spelled, blanks included.
        EXPECT_EQ(f.Body(), QString(c.Before).remove(u'|'));
        f.Edit->Redo();
        EXPECT_EQ(f.Body(), c.After);
    }
}

TEST(ApplyTagToSelection, ACustomTagWrapsTheNewTag)
{
    EditorFixture f;
    // A custom tag's content is written as its host rebuilds it: here, as the page shows it.
    f.Edit->OnRecreateCustomTag = TzpRecreateCustomTagEvent(
        [](void *, TzpHTMLEditBase *, TzpMarkupTag &tag, const QString &inner) { tag.SetInnerText(inner); }, nullptr);
    f.LoadWithCaret("<p>a|bc</p>");
    f.Edit->KeyDown(zpKey::Right, scShift);
    // The third argument goes outside the first, giving the custom tag around the bold one. Both
    // are added as a single step, since one undo removes them together.
    f.Edit->ApplyTagToSelection("<b>", false, "<note kind=\"x\">");
    EXPECT_EQ(f.Body(), "<p>a<note kind=\"x\"><b>b</b></note>c</p>");
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), "<p>abc</p>");
    f.Edit->Redo();
    EXPECT_EQ(f.Body(), "<p>a<note kind=\"x\"><b>b</b></note>c</p>");
}

// Two refusals are checked in turn: first no selection in an editable document, then a selection
// in a read-only one. Neither may leave an undo step, which the last check covers for both calls.
TEST(ApplyTagToSelection, NothingWithoutASelectionOrWhenReadOnly)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|bc</p>");
    f.Edit->ApplyTagToSelection("<b>", true);
    EXPECT_EQ(f.CaretBody(), "<p>a|bc</p>");
    f.Edit->KeyDown(zpKey::Right, scShift);
    f.Edit->SetReadOnly(true);
    f.Edit->ApplyTagToSelection("<b>", false);
    EXPECT_EQ(f.Body(), "<p>abc</p>");
    EXPECT_FALSE(f.Edit->CanUndo());
}

struct QueryCase {
    const char *Html;
    // TopLevelList asks whether the caret's list lies in no other list; a table around it does not
    // count as one. BlockHasList asks whether the caret's own item holds a further list, so it is
    // true at "one" with "two" nested below it, and false at "two" itself.
    bool InLink, TopLevelList, BlockHasList;
};

TEST(CaretQueries, LinkAndLists)
{
    // The link rows pin down the edges: a caret at the end of the link's text, before its end tag,
    // is in the link, and one just after the end tag is not. Tags between the caret and the link,
    // such as bold, make no difference.
    const QueryCase cases[] = {
        {"<p>pl|ain</p>", false, false, false},
        {"<p>a <a href=\"u\">li|nk</a></p>", true, false, false},
        {"<p>a <a href=\"u\"><b>bo|ld</b></a></p>", true, false, false},
        {"<p>a| <a href=\"u\">link</a></p>", false, false, false},
        {"<p><a href=\"u\">link</a>| b</p>", false, false, false},
        {"<ul><li>on|e</li></ul>", false, true, false},
        {"<ul><li>on|e<ul><li>two</li></ul></li></ul>", false, true, true},
        {"<ul><li>one<ol><li>tw|o</li></ol></li></ul>", false, false, false},
        {"<ol><li><a href=\"u\">x|</a></li></ol>", true, true, false},
        {"<table><tr><td><ul><li>c|</li></ul></td></tr></table>", false, true, false},
    };
    for (const QueryCase &c : cases) {
        // The rows have no names, so the HTML itself identifies the one that failed.
        SCOPED_TRACE(c.Html);
        EditorFixture f;
        f.LoadWithCaret(c.Html);
        EXPECT_EQ(f.Edit->IsCaretInLink(), c.InLink);
        EXPECT_EQ(f.Edit->IsInTopLevelList(), c.TopLevelList);
        EXPECT_EQ(f.Edit->CaretBlockHasList(), c.BlockHasList);
    }
}

} // namespace
