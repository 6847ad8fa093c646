// Markers, the selection, clean-up after edits and the marks of proofing on characters.
#include "ChunkCases.h"

#include "htmldoc/zpLookupLists.h"

namespace {
std::unique_ptr<TzpHtmlTag> Tag(const char *text)
{
    return TzpHtmlTag::CreateFromText({}, QString::fromUtf8(text));
}
} // namespace

TEST(Markers, PuttingMarkers)
{
    // An id of -1 means that no marker is put on that side, whereas 0 is an ordinary id. The flag
    // of the insert calls chooses the place: true puts the marker behind the element or caret,
    // false in front. Without a caret the result is null and the chunk stays as it was. Marking
    // the selection skips a leading block tag, so marker 1 lands inside the p in front of a. The
    // new marker is itself unselected, which is why the dump shows the selection broken around it.
    RunCases({
        ROW("ab", OP(c.MarkRange(E(c, "a"), E(c, "b"), -1, 7); return D(c);), "ab[7]"),
        ROW("ab", OP(c.MarkRange(E(c, "a"), E(c, "b"), 3, -1); return D(c);), "[3]ab"),
        ROW("abc", OP(c.MarkElement(E(c, "b"), 1, 2); return D(c);), "a[1]b[2]c"),
        ROW("ab", OP(c.InsertMarker(5, E(c, "a"), true); c.InsertMarker(6, E(c, "a"), false); return D(c);),
            "[6]a[5]b"),
        ROW("a|b", OP(c.InsertMarkerAtCaret(1, false); c.InsertMarkerAtCaret(2, true); return D(c);), "a[1]|[2]b"),
        ROW("ab", OP(return J({Desc(c, c.InsertMarkerAtCaret(1, true)), D(c)});), "nil ab"),
        ROW("", OP(c.PrependMarker(1); c.AppendMarker(2); c.PrependMarker(0); return D(c);), "[0][1][2]"),
        // Only block tags selected: nothing to mark.
        ROW("«<p>»a«</p>»", OP(return J({B(c.MarkSelection(1, 2)), D(c)});), "false «<p>»a«</p>»"),
        ROW("<div>«<p>ab</p><p>c»d</p></div>", OP(return J({B(c.MarkSelection(1, 2)), D(c)});),
            "true <div>«<p>»[1]«ab</p><p>c»[2]d</p></div>"),
        ROW("x«y»z", OP(c.MarkSelection(-1, 2); return D(c);), "x«y»[2]z"),
    });
}

TEST(Markers, MarkElementWithEnclosingLink)
{
    // The markers go around the outermost pair that applies: a custom pair around the element, or
    // the whole link even when the element sits deeper, inside a b. With a custom pair inside a
    // link, the link wins. An element with neither gets the markers directly at its sides.
    RunCases({
        ROW("ab", OP(c.MarkElementWithEnclosingLink(E(c, "a"), 1, 2); return D(c);), "[1]a[2]b"),
        ROW("x<@cust>{img}</@cust>y", OP(c.MarkElementWithEnclosingLink(E(c, "{img}"), 1, 2); return D(c);),
            "x[1]<@cust>{img}</@cust>[2]y"),
        ROW("<a href=\"u\">x<b>y</b>z</a>w", OP(c.MarkElementWithEnclosingLink(E(c, "y"), 1, 2); return D(c);),
            "[1]<a href=\"u\">x<b>y</b>z</a>[2]w"),
        ROW("<a href=\"u\">x<@cust>{i}</@cust></a>", OP(c.MarkElementWithEnclosingLink(E(c, "{i}"), 1, 2); return D(c);),
            "[1]<a href=\"u\">x<@cust>{i}</@cust></a>[2]"),
        // After the link's end the nearest link tag is a closing one: no widening.
        ROW("<a>x</a>y", OP(c.MarkElementWithEnclosingLink(E(c, "y"), 1, 2); return D(c);), "<a>x</a>[1]y[2]"),
    });
}

TEST(Markers, DeletingAndUsingMarkers)
{
    // Deleting by id removes the first marker with that id, so the second 1 stays; the range form
    // includes both ends, 100 and 102. In the insert calls the first flag puts the new element
    // behind the marker and the second deletes the marker. A move takes three flags: place behind
    // the target, delete the range's markers, delete the target marker. With true, false, false
    // the text ab lands behind 3 and the others stay; with false, true, true it lands in the same
    // place and all three go. A copy gets an id of its own.
    RunCases({
        ROW("a[1]b[1]", OP(c.DeleteMarker(1); c.DeleteMarker(9); return D(c);), "ab[1]"),
        ROW("[99][100]a[101][102][103]", OP(c.DeleteMarkersInRange(100, 102); return D(c);), "[99]a[103]"),
        ROW("a[1]bc[2]d", OP(c.DeleteBetweenMarkers(1, 2, false); return D(c);), "a[1][2]d"),
        ROW("a[1]bc[2]d", OP(c.DeleteBetweenMarkers(1, 2, true); return D(c);), "ad"),
        ROW("a[1][2]d", OP(c.DeleteBetweenMarkers(1, 2, false); return D(c);), "a[1][2]d"),
        ROW("a[1][2]d", OP(c.DeleteBetweenMarkers(1, 2, true); return D(c);), "ad"),
        // Markers in the wrong order or missing: nothing happens.
        ROW("a[2]bc[1]d", OP(c.DeleteBetweenMarkers(1, 2, true); return D(c);), "a[2]bc[1]d"),
        ROW("a[1]bc", OP(c.DeleteBetweenMarkers(1, 2, true); return D(c);), "a[1]bc"),
        ROW("a[1]b", OP(c.InsertTagAtMarker(Tag("<br />"), 1, true, false); return D(c);), "a[1]<br />b"),
        ROW("a[1]b", OP(c.InsertTagAtMarker(Tag("<br />"), 1, false, true); return D(c);), "a<br />b"),
        ROW("ab", OP(return J({Desc(c, c.InsertTagAtMarker(Tag("<br />"), 1, false, true)), D(c)});), "nil ab"),
        ROW("a[1]b", OP(c.InsertElementAtMarker(1, NewCaretElement(), false, true); return D(c);), "a|b"),
        ROW("<i>a</i>[1]", OP(TzpChunkElement *copy = c.InsertCopyAtMarker(1, E(c, "<i>"), true, false);
                              return J({D(c), B(copy->Id != E(c, "<i>")->Id)});), "<i>a</i>[1]<i> true"),
        ROW("[3]x[1]ab[2]y", OP(c.MoveMarkedRangeToMarker(1, 2, 3, true, false, false); return D(c);),
            "[3]abx[1][2]y"),
        ROW("[3]x[1]ab[2]y", OP(c.MoveMarkedRangeToMarker(1, 2, 3, false, true, true); return D(c);), "abxy"),
        ROW("x[1][2]y[3]", OP(c.MoveMarkedRangeToMarker(1, 2, 3, false, true, false); return D(c);), "xy[3]"),
        // A target inside the stretch stays where it is.
        ROW("[1]a[3]b[2]", OP(c.MoveMarkedRangeToMarker(1, 2, 3, true, false, false); return D(c);), "[1]a[3]b[2]"),
    });
}

TEST(Markers, MarkNextSelectedBlock)
{
    // The counter is passed by reference and grows by two for each range marked. From 100, the
    // first call marks b with 100 and 101 and returns the closing p, at index 5 because both
    // markers are already in. The second call returns the next opening p without marking anything,
    // and the third marks c with 102 and 103, leaving 104. A returned element therefore does not
    // prove that a range was made; a caller has to compare the counter. A null start gives null.
    RunCases({
        ROW("<p>a«b</p><p>c»d</p><p>e</p>", OP(int32_t n = 100; QString s;
            for (TzpChunkElement *e = c.First; (e = c.MarkNextSelectedBlock(e, n));) s += Desc(c, e) + " ";
            return s + N(n) + " " + D(c);),
            "</p>@5 <p>@6 </p>@11 104 <p>a[100]«b»[101]«</p><p>»[102]«c»[103]d</p><p>e</p>"),
        ROW("<p>ab</p>", OP(int32_t n = 7; return J({Desc(c, c.MarkNextSelectedBlock(c.First, n)), N(n)});), "nil 7"),
        ROW("<p>ab</p>", OP(int32_t n = 7; return Desc(c, c.MarkNextSelectedBlock(nullptr, n));), "nil"),
        // A selected element outside every block: no range, the walk still gets its end.
        ROW("«x»<p>a</p>", OP(int32_t n = 1; return J({Desc(c, c.MarkNextSelectedBlock(c.First, n)), N(n), D(c)});),
            "<p>@1 1 «x»<p>a</p>"),
    });
}

TEST(Selection, SetSelectedRange)
{
    // Turns element names into ids and a null name into 0, which leaves that end of the range
    // open.
    const auto ids = [](TzpDataChunk &c, const char *from, const char *to) {
        return std::pair<int32_t, int32_t>(from ? E(c, from)->Id : 0, to ? E(c, to)->Id : 0);
    };
    // The result tells whether a flag changed, so repeating the same call gives false. The first
    // argument sets or clears the flags within the range, both ends included, and the fourth also
    // deselects what lies outside it. The caret is passed over, which splits the dumped selection
    // around it. With c as start and an open end, clearing turns the old selection into cde.
    RunCases({
        ROW("a|<b>c</b>", OP(bool first = c.SetSelectedRange(true, 0, 0, false, {});
                               bool again = c.SetSelectedRange(true, 0, 0, false, {});
                               return J({B(first), B(again), D(c)});), "true false «a»|«<b>c</b>»"),
        ROW("abcde", OP(auto [f, t] = ids(c, "b", "d"); c.SetSelectedRange(true, f, t, false, {}); return D(c);),
            "a«bcd»e"),
        ROW("«abcde»", OP(auto [f, t] = ids(c, "b", "c"); c.SetSelectedRange(false, f, t, false, {}); return D(c);),
            "«a»bc«de»"),
        ROW("«ab»cd«e»", OP(auto [f, t] = ids(c, "c", nullptr); c.SetSelectedRange(true, f, t, true, {}); return D(c);),
            "ab«cde»"),
        ROW("«ab»cde", OP(auto [f, t] = ids(c, "d", "d"); c.SetSelectedRange(true, f, t, true, {}); return D(c);),
            "abc«d»e"),
        // The end id before the start id selects nothing, with or without clearing (clearing
        // then clears everything instead of selecting to the end of the document).
        ROW("a«b»cde", OP(auto [f, t] = ids(c, "d", "b"); return J({B(c.SetSelectedRange(true, f, t, false, {})), D(c)});),
            "false a«b»cde"),
        ROW("a«b»cde", OP(auto [f, t] = ids(c, "d", "b"); return J({B(c.SetSelectedRange(true, f, t, true, {})), D(c)});),
            "true abcde"),
        ROW("", OP(return B(c.SetSelectedRange(true, 0, 0, true, {}));), "false"),
    });
}

namespace {
struct SelectionReport {
    QString seen;
    // The flag is read from the element at the time of the call, so the log shows its new value,
    // and the entries show the order of the reports.
    void Changed(void *node, TzpDataChunk *chunk, TzpChunkElement *element)
    {
        seen += chunktext::ObjectName(node) + u'=' + QString::number(element->Selected) + u' ';
    }
};
} // namespace

TEST(Selection, ObjectElementsAreReportedWhenTheirFlagChanges)
{
    SelectionReport report;
    const auto event = TzpObjectSelectionEvent::Of<&SelectionReport::Changed>(&report);
    auto c = chunktext::Parse("{a}x{b}«{c}»y");
    // The range runs from the start of the document to object b, and clearing deselects object c.
    // The character x changes too but is not reported, because the event is for objects. The
    // reports come in document order.
    c->SetSelectedRange(true, 0, chunktext::Find(*c, "{b}")->Id, true, event);
    EXPECT_EQ(report.seen, QStringLiteral("a=1 b=1 c=0 "));
    EXPECT_EQ(D(*c), QStringLiteral("«{a}x{b}»{c}y"));
}

TEST(Selection, FindingSelectedElements)
{
    // Passing true to the first and last lookups skips tags but not markers, so the last one is
    // the marker at index 3 and not the closing p at 4. The general lookup takes the direction
    // first, true for forwards, and then the same skip flag. Searching for the next selected
    // element starts with the given element itself: b finds b. A selection of just a tag and a
    // marker counts as a selection but has no selected character.
    RunCases({
        ROW("a«<p>b[1]</p>»c", OP(return J({Desc(c, c.GetFirstSelected(false)), Desc(c, c.GetFirstSelected(true)),
                                          Desc(c, c.GetLastSelected(false)), Desc(c, c.GetLastSelected(true)),
                                          Desc(c, c.FindSelected(true, false)), Desc(c, c.FindSelected(false, true))});),
            "<p>@1 b@2 </p>@4 [1]@3 <p>@1 [1]@3"),
        ROW("a«b»c«d»", OP(return J({Desc(c, c.FindNextSelected(E(c, "c"))), Desc(c, c.FindNextSelected(E(c, "b"))),
                                     Desc(c, c.GetFirstSelectedChar()), Desc(c, c.GetLastSelectedChar())});),
            "d@3 b@1 b@1 d@3"),
        ROW("«<p>»x«[1]»", OP(return J({Desc(c, c.GetFirstSelectedChar()), B(c.HasSelection())});), "nil true"),
        ROW("ab", OP(return J({Desc(c, c.GetFirstSelected(false)), B(c.HasSelection())});), "nil false"),
    });
}

TEST(Selection, DeleteSelection)
{
    // Tags go in pairs, so a pair with one selected tag keeps both, and the closing i that stays
    // loses its selected flag. An empty tag such as a break has no partner and is deleted like a
    // character. When everything was selected, the caret gets a new paragraph around it. A caret
    // left outside the text blocks moves to the start of the next one, or to the end of the
    // previous one if none follows.
    RunCases({
        // Everything selected: only what is neither tag nor character stays.
        ROW("«a<b>b»|«c</b>[1]d»", OP(c.DeleteSelection({}); return D(c);), "<p>|</p>[1]"),
        // The opening tag is selected, its closing tag not: the tags stay.
        ROW("<p>a«<b>bc»</b>d|</p>", OP(c.DeleteSelection({}); return D(c);), "<p>a<b></b>d|</p>"),
        ROW("<p>«a<br />»b|</p>", OP(c.DeleteSelection({}); return D(c);), "<p>b|</p>"),
        // A selected closing tag stays with its unselected opening tag.
        ROW("<p><i>a«b</i>c»|</p>", OP(c.DeleteSelection({}); return D(c);), "<p><i>a</i>|</p>"),
        // Carets, markers and objects inside a deleted pair stay, with their flags.
        ROW("<p>«x<b>a[2]{o}b</b>»|</p>", OP(c.DeleteSelection({}); return D(c);), "<p>«[2]{o}»|</p>"),
        // The caret outside every text block goes into the next one.
        ROW("<ul>|«a»</ul><p>b</p>", OP(c.DeleteSelection({}); return D(c);), "<ul></ul><p>|b</p>"),
        ROW("<p>b</p><ul>|«a»</ul>", OP(c.DeleteSelection({}); return D(c);), "<p>b|</p><ul></ul>"),
        ROW("ab", OP(c.DeleteSelection({}); return D(c);), "ab"),
    });
}

TEST(Selection, DeleteSelectionRejectsATagOfUnknownKind)
{
    auto c = chunktext::Parse("<p>«<b>x»|</p>");
    // The kind is overwritten after parsing, and deletion must throw on a value it does not know
    // instead of treating the tag as one of the known kinds.
    chunktext::Find(*c, "<b>")->Tag->SetTagKind(7);
    EXPECT_THROW(c->DeleteSelection({}), EzpHtmlEditException);
}

TEST(Selection, KeepingOnlyTheSelectedPart)
{
    // The block layout node's order: characters, empty tags, inline pairs, block tags.
    RunCases({
        ROW("<p>a«b<br />»<img /><i>c</i><b>«d»</b></p>",
            OP(c.DeleteUnselectedChars(); QString s = D(c) + " / ";
               c.DeleteUnselectedEmptyTags(); s += D(c) + " / ";
               c.DeleteInlinePairsWithoutSelection(); s += D(c) + " / ";
               c.DeleteUnselectedBlockTags(); return s + D(c);),
            "<p>«b<br />»<img /><i></i><b>«d»</b></p> / <p>«b<br />»<i></i><b>«d»</b></p> / "
            "<p>«b<br />»<b>«d»</b></p> / «b<br />»<b>«d»</b>"),
        // Both tags selected but nothing inside: the pair goes; one selected tag keeps it.
        ROW("«<b></b><i>»x</i><u>«y»</u>", OP(c.DeleteInlinePairsWithoutSelection(); return D(c);), "«<b></b>»x<u>«y»</u>"),
        ROW("<b>x</b>«<p>»", OP(c.DeleteUnselectedBlockTags(); c.DeleteInlinePairsWithoutSelection(); return D(c);),
            "x«<p>»"),
    });
}

TEST(CleanUp, Blanks)
{
    // The flag decides whether no-break spaces are trimmed along with spaces and tabs. Deleting
    // leading spaces looks past an opening tag, so the blanks inside b go too, but it stops at a
    // no-break space. Collapsing keeps the last blank of a run, even across a tag: the blank
    // before b goes and the one inside stays. A no-break space does not join the run.
    RunCases({
        ROW(" \t&nbsp;a b&nbsp; ", OP(c.TrimLeadingBlanks(false); return D(c);), "&nbsp;a b&nbsp; "),
        ROW(" \t&nbsp;a b&nbsp; ", OP(c.TrimLeadingBlanks(true); return D(c);), "a b&nbsp; "),
        ROW(" \t&nbsp;a b&nbsp; ", OP(c.TrimTrailingBlanks(false); return D(c);), " &#9;&nbsp;a b&nbsp;"),
        ROW(" \t&nbsp;a b&nbsp; ", OP(c.TrimBlanks(true); return D(c);), "a b"),
        ROW(" <p>x</p> ", OP(c.TrimBlanks(true); return D(c);), "<p>x</p>"),
        ROW("  ", OP(c.TrimBlanks(false); return J({D(c), B(c.IsEmpty())});), " true"),
        ROW(" <b> \ta b", OP(return J({B(c.DeleteLeadingSpaces()), D(c)});), "true <b>a b"),
        ROW("<b>&nbsp; a", OP(return J({B(c.DeleteLeadingSpaces()), D(c)});), "false <b>&nbsp; a"),
        ROW("a <b> b", OP(return J({B(c.CollapseBlanks()), D(c)});), "true a<b> b"),
        ROW("a \t  b c&nbsp; d", OP(return J({B(c.CollapseBlanks()), D(c)});), "true a b c&nbsp; d"),
        ROW("a b", OP(return J({B(c.CollapseBlanks()), D(c)});), "false a b"),
    });
}

TEST(CleanUp, Tags)
{
    // A stray closing tag does not shift the nesting level, so x, y and z all count as top-level
    // text. Removing inline tags spares links unless told otherwise, and also spares the empty b.
    // Deleting by kind tells the empty break from the opening one. For the break beside the caret,
    // true looks forwards and false backwards, past letters but not out of the paragraph. Deleting
    // a marked block takes the innermost block around the marker with its whole content. Empty
    // pairs are removed outwards until a block still holds something.
    RunCases({
        ROW("a<p>b<i>c</i></p>d<br />e", OP(c.DeleteTopLevelChars(); return D(c);), "<p>b<i>c</i></p><br />"),
        ROW("x</b>y<b>z", OP(c.DeleteTopLevelChars(); return D(c);), "</b><b>"),
        ROW("<a href=\"u\"><b>x</b><span>y</span></a><p>z</p>", OP(c.DeleteInlineTags(false); return D(c);),
            "<a href=\"u\">xy</a><p>z</p>"),
        ROW("<a href=\"u\"><b>x</b></a><b />", OP(c.DeleteInlineTags(true); return D(c);), "x<b />"),
        ROW("<@cust>x</@cust><@cust />y", OP(c.DeleteCustomTags(); return D(c);), "xy"),
        ROW("<br />a<br>b<br />", OP(c.DeleteTags(zpTag::Br, zpTagEmpty); return D(c);), "a<br>b"),
        ROW("<p>a<br />b|c<br />d</p>", OP(c.DeleteBreakBesideCaret(true); return D(c);), "<p>a<br />b|cd</p>"),
        ROW("<p>a<br />b|c<br />d</p>", OP(c.DeleteBreakBesideCaret(false); return D(c);), "<p>ab|c<br />d</p>"),
        ROW("<p>a<br><b>b|</b></p>", OP(c.DeleteBreakBesideCaret(false); return D(c);), "<p>a<br><b>b|</b></p>"),
        // A break of another paragraph is not beside the caret.
        ROW("<p>a|</p><p><br />b</p>", OP(c.DeleteBreakBesideCaret(true); return D(c);), "<p>a|</p><p><br />b</p>"),
        ROW("<br /><p>|a</p>", OP(c.DeleteBreakBesideCaret(false); return D(c);), "<br /><p>|a</p>"),
        ROW("a<br />", OP(c.DeleteBreakBesideCaret(true); return D(c);), "a<br />"),
        ROW("<div>x<p>a[1]</p>y</div>", OP(c.DeleteMarkedBlock(1); return D(c);), "<div>xy</div>"),
        ROW("<div>x[1]<p>a</p></div>z", OP(c.DeleteMarkedBlock(1); return D(c);), "z"),
        ROW("x[1]", OP(c.DeleteMarkedBlock(1); return D(c);), "x[1]"),
        ROW("<div><p></p></div>x", OP(c.DeleteAdjacentEmptyBlockPairs(E(c, "<p>"), E(c, "</p>")); return D(c);), "x"),
        ROW("<div>a<p></p></div>", OP(c.DeleteAdjacentEmptyBlockPairs(E(c, "<p>"), E(c, "</p>")); return D(c);),
            "<div>a</div>"),
        ROW("<p>a</p>", OP(c.DeleteAdjacentEmptyBlockPairs(E(c, "<p>"), E(c, "</p>")); return D(c);), "<p>a</p>"),
    });
}

TEST(CleanUp, PlaceholdersAndNoBreakSpaces)
{
    auto c = chunktext::Parse("<p>a&nbsp;|&nbsp;</p>");
    EXPECT_FALSE(c->DeletePlaceholderChars());
    // The placeholder flag decides, not the text: the two no-break spaces look alike, and the one
    // before the caret survives.
    chunktext::Find(*c, "&nbsp;", 2)->Placeholder = 1;
    EXPECT_TRUE(c->DeletePlaceholderChars());
    EXPECT_EQ(D(*c), QStringLiteral("<p>a&nbsp;|</p>"));

    // A block with nothing but blanks or the caret counts as empty, and the new character goes in
    // front of the closing tag. An li that already holds a no-break space gets a second one, so
    // repeated calls add up. The reverse call takes away one per block, turning two into one. It
    // leaves alone blocks with other text, characters outside blocks and a p without its closing
    // tag.
    RunCases({
        ROW("<p></p><p> </p>", OP(c.PutNbspIntoEmptyBlocks(); return D(c);), "<p>&nbsp;</p><p> &nbsp;</p>"),
        ROW("<div><p>|</p></div><p>x</p><li>&nbsp;</li>", OP(c.PutNbspIntoEmptyBlocks(); return D(c);),
            "<div><p>|&nbsp;</p></div><p>x</p><li>&nbsp;&nbsp;</li>"),
        ROW("<p>&nbsp;</p>", OP(c.RemoveNbspFromEmptyBlocks(); return D(c);), "<p></p>"),
        ROW("<p> |&nbsp; </p><p>&nbsp;x</p>a&nbsp;<p>&nbsp;&nbsp;</p>", OP(c.RemoveNbspFromEmptyBlocks(); return D(c);),
            "<p> | </p><p>&nbsp;x</p>a&nbsp;<p>&nbsp;</p>"),
        ROW("<p>&nbsp;", OP(c.RemoveNbspFromEmptyBlocks(); return D(c);), "<p>&nbsp;"),
    });
}

namespace {
struct PairVeto {
    QString offered;
    // The answer goes back through the reference, which sits between the two tags in the parameter
    // list.
    void Offer(void *context, TzpDataChunk *chunk, TzpChunkElement *opening, bool &allow,
               TzpChunkElement *closing)
    {
        offered += chunktext::DumpElement(opening) + chunktext::DumpElement(closing) + u' ';
        // A named anchor stays.
        allow = !opening->Tag->HasAttribute(QStringLiteral("name"));
        EXPECT_EQ(context, this);
    }
};
} // namespace

TEST(CleanUp, EmptyAndBlankInlinePairs)
{
    PairVeto veto;
    const auto event = TzpInlinePairEvent::Of<&PairVeto::Offer>(&veto);
    auto c = chunktext::Parse("<b><i></i></b><a name=\"n\"></a>x<u> </u><s>y</s>");
    // Inner pairs are offered first, so removing i leaves b empty and b is offered in the same
    // run. The u pair holds a blank and is not offered here. The refused anchor does not stop the
    // call from returning true.
    EXPECT_TRUE(c->DeleteEmptyInlinePairs(event, &veto));
    EXPECT_EQ(D(*c), QStringLiteral("<a name=\"n\"></a>x<u> </u><s>y</s>"));
    EXPECT_EQ(veto.offered, QStringLiteral("<i></i> <b></b> <a name=\"n\"></a> "));
    // This variant also accepts pairs with nothing but blanks and deletes the blank of the u pair
    // with its tags.
    EXPECT_TRUE(c->DeleteBlankInlinePairs(event, &veto));
    EXPECT_EQ(D(*c), QStringLiteral("<a name=\"n\"></a>x<s>y</s>"));
    EXPECT_TRUE(c->DeleteEmptyInlinePairs({}, nullptr)) << "without an event every pair goes";
    EXPECT_EQ(D(*c), QStringLiteral("x<s>y</s>"));
    EXPECT_FALSE(c->DeleteEmptyInlinePairs({}, nullptr));

    // Tabs and no-break spaces count as blank, but a break keeps its pair when blank pairs are
    // deleted. Unwrapping removes just the tags, so the blank and the image of the b pair stay;
    // the second space in that result is the kept blank. Links are left alone even when blank.
    RunCases({
        ROW("<b></b><i></i>", OP(return J({B(c.DeleteEmptyInlinePairs({}, nullptr)), D(c)});), "true "),
        ROW("<b>&nbsp;\t</b>|<i>x</i>", OP(return J({B(c.DeleteBlankInlinePairs({}, nullptr)), D(c)});), "true |<i>x</i>"),
        ROW("<b><br /></b>", OP(return J({B(c.DeleteBlankInlinePairs({}, nullptr)), D(c)});), "false <b><br /></b>"),
        ROW("<b> <img /></b><a href=\"u\"> </a><i>x</i><u><s></s></u>",
            OP(return J({B(c.UnwrapBlankInlinePairs()), D(c)});), "true  <img /><a href=\"u\"> </a><i>x</i>"),
        ROW("<i>x</i>", OP(return J({B(c.UnwrapBlankInlinePairs()), D(c)});), "false <i>x</i>"),
    });
}

TEST(Annotations, MarksOnCharacters)
{
    int owner = 0;
    auto c = chunktext::Parse("ab<b>cdef</b>g|h");
    TzpChunkElement *a = chunktext::Find(*c, "a");
    EXPECT_FALSE(c->HasAnnotatedChars());
    c->SetCharAnnotation(chunktext::Find(*c, "b"), chunktext::Find(*c, "d"), 1, 5, &owner);
    // A null end runs to the end of the document, so f, g and h join group 6 and the caret between
    // them is no obstacle.
    c->SetCharAnnotation(chunktext::Find(*c, "f"), nullptr, 1, 6, &owner);
    EXPECT_EQ(chunktext::Find(*c, "<b>")->AnnotationGroup, 0) << "only characters are marked";
    EXPECT_EQ(chunktext::Find(*c, "c")->AnnotationOwner, &owner);
    EXPECT_TRUE(c->HasAnnotatedChars());
    // A null start means the beginning of the document, and the end element itself is included.
    EXPECT_FALSE(c->RangeHasAnnotatedChars(nullptr, a));
    EXPECT_TRUE(c->RangeHasAnnotatedChars(a, chunktext::Find(*c, "b")));
    EXPECT_EQ(c->GetAnnotatedText(5), QStringLiteral("bcd"));
    EXPECT_EQ(c->GetAnnotatedText(6), QStringLiteral("fgh"));
    EXPECT_TRUE(c->IsCharBeforeCaretAnnotated());

    // A flag with group 0 is set but does not count as annotated.
    a->AnnotationFlag = 2;
    EXPECT_FALSE(TzpDataChunk::IsCharAnnotated(a));
    // The range check looks at the flag alone, while the check of a single character also wants a
    // group, so the two disagree on this element.
    EXPECT_TRUE(c->RangeHasAnnotatedChars(nullptr, a));

    // Group 0 is not the group to keep, so this also resets the bare flag set on a.
    c->ClearCharAnnotationsExceptGroup(6);
    EXPECT_EQ(c->GetAnnotatedText(5), QString());
    EXPECT_EQ(a->AnnotationFlag, 0);
    EXPECT_EQ(c->GetAnnotatedText(6), QStringLiteral("fgh"));
    TzpDataChunk::ClearCharAnnotation(chunktext::Find(*c, "g"));
    EXPECT_FALSE(c->IsCharBeforeCaretAnnotated());
    EXPECT_EQ(chunktext::Find(*c, "g")->AnnotationOwner, nullptr);
}

TEST(Annotations, FindAnnotatedRun)
{
    auto c = chunktext::Parse("abcdef");
    // The group of each letter from a to f. The run of group 5 goes from a to d: the unmarked c is
    // bridged, but e belongs to group 6 and ends the run, so f is not reached.
    const int groups[] = {5, 5, 0, 5, 6, 5};
    int i = 0;
    for (TzpChunkElement *e = c->First; e; e = e->Next, ++i)
        if (groups[i])
            c->SetCharAnnotation(e, e, 1, groups[i], nullptr);
    TzpChunkElement *first, *last;
    ASSERT_TRUE(c->FindAnnotatedRun(5, first, last));
    EXPECT_EQ(chunktext::Describe(*c, first), QStringLiteral("a@0"));
    EXPECT_EQ(chunktext::Describe(*c, last), QStringLiteral("d@3"));
    ASSERT_TRUE(c->FindAnnotatedRun(6, first, last));
    EXPECT_EQ(first, last);
    EXPECT_FALSE(c->FindAnnotatedRun(7, first, last));
    // A failed search resets the output, which still pointed to e from the search before.
    EXPECT_EQ(first, nullptr);
}
