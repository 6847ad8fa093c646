// Enter beside and inside custom tags (tags the host accepts but the editor does not know; the
// loader keeps each as an "@cust" pair around the text shown for it): the content a custom tag
// stands for is never cut in two. Checked on the root's content, each case undone and redone.
#include "tests/htmledit/editor/TestHost.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

using namespace zpKey;

// The body's content, tags as their text (custom tags as "<@cust>" and "</@cust>"; comments,
// which show nothing, left out), the caret as "|"; markers as "[n]" so that a stray one shows.
QString content(TzpHTMLEditBase &edit)
{
    std::unique_ptr<TzpDataChunk> chunk = edit.GetRootWindow()->GetChunk(true);
    QString out;
    for (const TzpChunkElement *e = chunk->First; e; e = e->Next) {
        switch (e->Kind) {
        case zpElementTag:
            if (TzpDataChunk::IsCustomTag(e))
                out += TzpDataChunk::IsCustomOpenTag(e) ? QStringLiteral("<@cust>") : QStringLiteral("</@cust>");
            else if (TzpDataChunk::TagIdOf(e) != zpTag::Body && TzpDataChunk::TagIdOf(e) != zpTag::Comment)
                out += e->Tag->GetTagText();
            break;
        case zpElementChar:
            out += e->Char;
            break;
        case zpElementCaret:
            out += u'|';
            break;
        case zpElementMarker:
            out += QStringLiteral("[%1]").arg(e->MarkerId);
            break;
        default:
            out += QStringLiteral("{object}");
        }
    }
    return out;
}

struct CustomFixture : EditorFixture {
    CustomFixture()
    {
        Edit->OnSupportedCustomTag = TzpSupportedCustomTagEvent(
            [](void *, TzpHTMLEditBase *, const TzpMarkupTag &, bool &supported) { supported = true; },
            nullptr);
    }
};

struct EnterCase {
    const char *Name;
    const char *Before; // HTML; "|" is the caret
    TShortCut Shift;
    const char *After;  // the content as content() writes it
};

class EnterBesideCustomTags : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterBesideCustomTags, EditUndoAndRedo)
{
    const EnterCase &c = GetParam();
    CustomFixture f;
    f.LoadWithCaret(QString::fromUtf8(c.Before));
    const QString before = content(*f.Edit);
    f.Edit->KeyDown(Return, c.Shift);
    const QString after = content(*f.Edit);
    EXPECT_EQ(after, QString::fromUtf8(c.After)) << "loaded as " << before.toStdString();
    if (after == before) {
        EXPECT_FALSE(f.Edit->CanUndo()) << "a key that changed nothing left an undo step";
        return;
    }
    ASSERT_TRUE(f.Edit->CanUndo());
    f.Edit->Undo();
    EXPECT_EQ(content(*f.Edit), before);
    f.Edit->Redo();
    EXPECT_EQ(content(*f.Edit), after);
}

INSTANTIATE_TEST_SUITE_P(
    Enter, EnterBesideCustomTags,
    ::testing::Values(
        // Outside every custom tag the block splits at the caret as always.
        EnterCase{"outside splits at the caret", "<p>a|b<x-var>cd</x-var>e</p>", 0,
                  "<p>a</p><p>|b<@cust>cd</@cust>e</p>"},
        EnterCase{"right after a custom tag splits there", "<p>a<x-var>cd</x-var>|e</p>", 0,
                  "<p>a<@cust>cd</@cust></p><p>|e</p>"},
        // At the start of the content a custom tag shows, the split goes before the tag.
        EnterCase{"at the start of the content", "<p>a<x-var>|cd</x-var>e</p>", 0,
                  "<p>a</p><p>|<@cust>cd</@cust>e</p>"},
        // At its end, after it.
        EnterCase{"at the end of the content", "<p>a<x-var>cd|</x-var>e</p>", 0,
                  "<p>a<@cust>cd</@cust></p><p>|e</p>"},
        EnterCase{"at the start of a block", "<p><x-var>|cd</x-var>e</p>", 0,
                  "<p></p><p>|<@cust>cd</@cust>e</p>"},
        EnterCase{"at the end of a block", "<p>a<x-var>cd|</x-var></p>", 0,
                  "<p>a<@cust>cd</@cust></p><p>|</p>"},
        // A run of custom tags is passed as a whole.
        EnterCase{"a run of two", "<p>a<x-out><x-in>|cd</x-in></x-out>e</p>", 0,
                  "<p>a</p><p>|<@cust><@cust>cd</@cust></@cust>e</p>"},
        EnterCase{"a run of two at the end", "<p>a<x-out>b<x-in>cd|</x-in></x-out>e</p>", 0,
                  "<p>a<@cust>b<@cust>cd</@cust></@cust></p><p>|e</p>"},
        // In the middle of the content nothing happens.
        EnterCase{"in the middle does nothing", "<p>a<x-var>c|d</x-var>e</p>", 0,
                  "<p>a<@cust>c|d</@cust>e</p>"},
        // Beyond the run lies the content of an outer custom tag: nothing happens.
        EnterCase{"nested inside another does nothing", "<p>a<x-out>b<x-in>|cd</x-in></x-out>e</p>", 0,
                  "<p>a<@cust>b<@cust>|cd</@cust></@cust>e</p>"},
        EnterCase{"a list item splits before the tag", "<ul><li>a<x-var>|cd</x-var></li></ul>", 0,
                  "<ul><li>a</li><li>|<@cust>cd</@cust></li></ul>"},
        // In a table cell Enter breaks the line, but not inside a custom tag.
        EnterCase{"a cell breaks the line outside", "<table><tr><td>a|<x-var>cd</x-var></td></tr></table>",
                  0, "<table><tr><td>a<br />|<@cust>cd</@cust></td></tr></table>"},
        EnterCase{"a cell does nothing inside", "<table><tr><td>a<x-var>c|d</x-var></td></tr></table>", 0,
                  "<table><tr><td>a<@cust>c|d</@cust></td></tr></table>"},
        EnterCase{"a cell does nothing at the edge", "<table><tr><td>a<x-var>|cd</x-var></td></tr></table>",
                  0, "<table><tr><td>a<@cust>|cd</@cust></td></tr></table>"},
        // Inside a link Enter does nothing.
        EnterCase{"inside a link does nothing", "<p><a href=\"u\">a|b</a></p>", 0,
                  "<p><a href=\"u\">a|b</a></p>"}),
    CaseName());

// With a selection inside a custom tag Enter changes nothing: the selection stays.
TEST(EnterBesideCustomTagsSelection, InsideACustomTagKeepsTheSelection)
{
    CustomFixture f;
    f.LoadWithCaret(QStringLiteral("<p>a<x-var>|cde</x-var>f</p>"));
    f.Edit->KeyDown(Right, scShift);
    ASSERT_TRUE(f.Edit->HasSelection());
    const QString before = content(*f.Edit);
    f.Edit->KeyDown(Return, 0);
    EXPECT_EQ(content(*f.Edit), before);
    EXPECT_TRUE(f.Edit->HasSelection());
}

// A selection outside custom tags is replaced by the split as before.
TEST(EnterBesideCustomTagsSelection, OutsideTheSelectionGoesAndTheBlockSplits)
{
    CustomFixture f;
    f.LoadWithCaret(QStringLiteral("<p>a|bc<x-var>d</x-var></p>"));
    f.Edit->KeyDown(Right, scShift);
    ASSERT_TRUE(f.Edit->HasSelection());
    f.Edit->KeyDown(Return, 0);
    EXPECT_EQ(content(*f.Edit), QStringLiteral("<p>a</p><p>|c<@cust>d</@cust></p>"));
}

// The split beside a custom tag asks OnSplitBlock like any other, and its classes go to the
// two halves.
TEST(EnterBesideCustomTagsEvent, ClassesOfTheTwoHalves)
{
    CustomFixture f;
    f.LoadWithCaret(QStringLiteral("<p class=\"k\">a<x-var>|cd</x-var></p>"));
    int calls = 0;
    f.Edit->OnSplitBlock = TzpSplitBlockEvent(
        [](void *data, TzpHTMLEditBase *, const QString &, uint8_t, QString &first, QString &second,
           bool &) {
            ++*static_cast<int *>(data);
            first = QStringLiteral("one");
            second = QStringLiteral("two");
        },
        &calls);
    f.Edit->KeyDown(Return, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(content(*f.Edit),
              QStringLiteral("<p class=\"one\">a</p><p class=\"two\">|<@cust>cd</@cust></p>"));
}

} // namespace
