// Searches over the document content: tags, matching tags, enclosing blocks, characters by
// index, and the predicates the editing operations ask before they change anything.
#include "ChunkCases.h"

#include "htmldoc/zpLookupLists.h"

// In the expected strings an element is written as its text, an @ and its index among all
// elements; nil means that nothing was found.
TEST(Search, TagsAndMarkers)
{
    // A null start means the first element when searching forward and the last when searching
    // backward. The start itself is examined too: the forward search from the p at 0 returns that
    // same p. Values of id are compared by case, so X does not find x, and a null name finds no
    // anchor. The search for a custom tag runs back from the caret and takes the nearest opening
    // one, at 3, not the closed one at 0; without a caret it gives nil. Of two carets the first is
    // found.
    RunCases({
        ROW("<p>a</p><p id=\"x\">b</p><a name=\"n\">c</a><a name=\"m\"></a>",
            OP(return J({Desc(c, c.FindTag(zpTag::P, zpTagClosing, nullptr, true)),
                         Desc(c, c.FindTag(zpTag::P, zpTagOpening, nullptr, false)),
                         Desc(c, c.FindTag(zpTag::P, zpTagOpening, E(c, "b"), false)),
                         Desc(c, c.FindTag(zpTag::P, zpTagOpening, E(c, "<p>"), true)),
                         Desc(c, c.FindTagAnyKind(zpTag::A, nullptr, false)),
                         Desc(c, c.FindTagAnyKind(zpTag::Ul, nullptr, true)),
                         Desc(c, c.FindTagByIdAttribute(QStringLiteral("x"))),
                         Desc(c, c.FindTagByIdAttribute(QStringLiteral("X"))),
                         Desc(c, c.FindAnchorByName(QStringLiteral("m"))),
                         Desc(c, c.FindAnchorByName(QString()))});),
            "</p>@2 <p id=\"x\">@3 <p id=\"x\">@3 <p>@0 </a>@10 nil <p id=\"x\">@3 nil <a name=\"m\">@9 nil"),
        ROW("<@cust>x</@cust><@cust>y|", OP(return Desc(c, c.FindCustomTagBeforeCaret());), "<@cust>@3"),
        ROW("<@cust>x", OP(return Desc(c, c.FindCustomTagBeforeCaret());), "nil"),
        ROW("a[1]b[1]", OP(return J({Desc(c, c.FindMarker(1)), Desc(c, c.FindMarker(2)), Desc(c, c.FindCaret())});),
            "[1]@1 nil nil"),
        ROW("|a|", OP(return J({Desc(c, c.FindCaret()), B(c.HasCaret())});), "|@0 true"),
        ROW("a", OP(return B(c.HasCaret());), "false"),
    });
}

// The kind of the given tag sets the direction: an opening tag searches forward, a closing one
// backward. Tags of the same id are counted on the way, and the match is where the count returns
// to zero. From the b at 0, the b at 2 raises the count, the closing one at 4 lowers it, and the
// one at 6 ends the search.
TEST(Search, FindMatchingTag)
{
    // The second argument is the last element examined: with b as the limit the closing p is out
    // of reach, with the closing p itself it is found. Searching backward, the empty b at 2 counts
    // as one more closing tag, so the opening b at 0 no longer balances and the result is nil. The
    // caret flag is written in both cases, which is why passed2 starts as true. FindTagBalanced
    // starts from any element and skips complete pairs: from the outer closing td at 10 it passes
    // over the inner table, 9 back to 3, and returns the table at 0.
    RunCases({
        ROW("<b>x<b>y</b>z</b>", OP(return J({Desc(c, c.FindMatchingTag(E(c, "<b>"), nullptr)),
                                             Desc(c, c.FindMatchingTag(E(c, "</b>"), nullptr)),
                                             Desc(c, c.FindMatchingTag(E(c, "</b>", 2), nullptr))});),
            "</b>@6 <b>@2 <b>@0"),
        ROW("<br /><b />", OP(return Desc(c, c.FindMatchingTag(E(c, "<br />"), nullptr));), "nil"),
        ROW("<p>ab</p>", OP(return J({Desc(c, c.FindMatchingTag(E(c, "<p>"), E(c, "b"))),
                                     Desc(c, c.FindMatchingTag(E(c, "<p>"), E(c, "</p>")))});), "nil </p>@3"),
        ROW("<p>ab", OP(return Desc(c, c.FindMatchingTag(E(c, "<p>"), nullptr));), "nil"),
        // Other ids are not counted; an empty tag of the id counts as a closing one.
        ROW("<p><i></p></i>", OP(return Desc(c, c.FindMatchingTag(E(c, "<p>"), nullptr));), "</p>@2"),
        ROW("<b>x<b />y</b>", OP(return Desc(c, c.FindMatchingTag(E(c, "<b>"), nullptr));), "<b />@2"),
        ROW("<b>x<b />y</b>", OP(return Desc(c, c.FindMatchingTag(E(c, "</b>"), nullptr));), "nil"),
        ROW("<td>a|</td><td>b</td>", OP(bool passed = false; TzpChunkElement *m = c.FindMatchingTagPassingCaret(E(c, "<td>"), nullptr, passed);
                                        bool passed2 = true; c.FindMatchingTagPassingCaret(E(c, "<td>", 2), nullptr, passed2);
                                        return J({Desc(c, m), B(passed), B(passed2)});), "</td>@3 true false"),
        ROW("<table><tr><td><table><tr><td>|</td></tr></table></td></tr></table>",
            OP(return J({Desc(c, c.FindTagBalanced(zpTag::Table, zpTagOpening, E(c, "|"), false)),
                         Desc(c, c.FindTagBalanced(zpTag::Table, zpTagClosing, E(c, "|"), true)),
                         Desc(c, c.FindTagBalanced(zpTag::Table, zpTagOpening, E(c, "</td>", 2), false)),
                         Desc(c, c.FindTagBalanced(zpTag::Tr, zpTagClosing, E(c, "<tr>"), true))});),
            "<table>@3 </table>@9 <table>@0 </tr>@11"),
        ROW("<table></table>|<table></table>", OP(return J({Desc(c, c.FindTagBalanced(zpTag::Table, zpTagOpening, E(c, "|"), false)),
                                                    Desc(c, c.FindTagBalanced(zpTag::Table, zpTagClosing, nullptr, true))});),
            "nil nil"),
    });
}

TEST(Search, InlinePairs)
{
    // Refuses links, so the search has to go on past a pair that is complete but not wanted.
    const TzpInlinePairCheck notLink = [](void *, TzpChunkElement *opening, TzpChunkElement *) {
        return TzpDataChunk::TagIdOf(opening) != zpTag::A;
    };
    TzpChunkElement *opening, *closing;
    // Tags without their matching tag never make a pair.
    EXPECT_FALSE(chunktext::Parse("<a>x</a><b>y<i>z")->FindInlinePair(notLink, nullptr, opening, closing));
    auto d = chunktext::Parse("<a>x</a><b>y<i>z</i>");
    // The link is turned down by the check and the b has no closing tag, which leaves the i pair
    // at 5 and 7.
    ASSERT_TRUE(d->FindInlinePair(notLink, nullptr, opening, closing));
    EXPECT_EQ(chunktext::Describe(*d, opening), QStringLiteral("<i>@5"));
    EXPECT_EQ(chunktext::Describe(*d, closing), QStringLiteral("</i>@7"));
    EXPECT_FALSE(chunktext::Parse("<a>x</a>")->FindInlinePair(notLink, nullptr, opening, closing));
    // The earlier success left a pointer here, so null shows that a failed search resets it.
    EXPECT_EQ(opening, nullptr);
}

// A block's opening tag counts as inside the block, its closing tag as already outside.
// FindParentBlock goes one block further out in both cases.
TEST(Search, EnclosingBlocks)
{
    // By index: div 0, x 1, p 2, y 3, closing p 4, z 5, closing div 6. From the opening p the
    // enclosing block is that p at 2 and the parent is the div at 0; from the closing p they are 0
    // and 2.
    const char *doc = "<div>x<p>y</p>z</div>";
    // FindEnclosingBlockEnd skips inner blocks, so x leads to 6 and not to 4. FindAncestorBlock
    // checks the block at the given distance: from an inner li the ul is one level up and the
    // outer li two, so Li is found with 2 but not with 1. It does not need the closing tags.
    // FindPreviousBlock passes over the div and returns the paragraph before it. The flag of
    // FindNextBlock is true when the next paragraph stands in the same div, and false when it
    // follows outside. FindListAtCaret ignores a list that is already closed before the caret.
    RunCases({
        ROW(doc, OP(return J({Desc(c, c.FindEnclosingBlock(E(c, "y"))), Desc(c, c.FindEnclosingBlock(E(c, "z"))),
                              Desc(c, c.FindEnclosingBlock(E(c, "<p>"))), Desc(c, c.FindEnclosingBlock(E(c, "</p>"))),
                              Desc(c, c.FindParentBlock(E(c, "<p>"))), Desc(c, c.FindParentBlock(E(c, "</p>"))),
                              Desc(c, c.FindParentBlock(E(c, "<div>")))});),
            "<p>@2 <div>@0 <p>@2 <div>@0 <div>@0 <p>@2 nil"),
        ROW(doc, OP(return J({Desc(c, c.FindEnclosingBlockEnd(E(c, "y"))), Desc(c, c.FindEnclosingBlockEnd(E(c, "x")))});),
            "</p>@4 </div>@6"),
        ROW("a<p>b</p>c", OP(return J({Desc(c, c.FindEnclosingBlock(E(c, "a"))), Desc(c, c.FindEnclosingBlock(E(c, "c"))),
                                      Desc(c, c.FindEnclosingBlockEnd(E(c, "c")))});), "nil nil nil"),
        ROW("<li>a<ul><li>b</li><li>c</li></ul></li>",
            OP(return J({Desc(c, c.FindAncestorBlock(E(c, "<li>", 3), zpTag::Li, 2)),
                         Desc(c, c.FindAncestorBlock(E(c, "<li>", 3), zpTag::Li, 1)),
                         Desc(c, c.FindAncestorBlock(E(c, "<li>", 2), zpTag::Li, 2)),
                         Desc(c, c.FindAncestorBlock(E(c, "c"), zpTag::Li, 2))});),
            "<li>@0 nil <li>@0 nil"),
        ROW("<ul><li>a<ul><li>b</li><li>c", OP(return Desc(c, c.FindAncestorBlock(E(c, "<li>", 3), zpTag::Li, 2));), "<li>@1"),
        ROW("<div><p>a</p><p>b</p></div>", OP(return J({Desc(c, c.FindEnclosingTagOfId(E(c, "b"), zpTag::Div)),
                                                       Desc(c, c.FindEnclosingTagOfId(E(c, "b"), zpTag::Li)),
                                                       Desc(c, c.FindEnclosingTagOfId(E(c, "b"), zpTag::B))});), "<div>@0 nil nil"),
        ROW("<p>a</p><div><p>b</p></div>", OP(return J({Desc(c, c.FindPreviousBlock(E(c, "b"))),
                                                       Desc(c, c.FindPreviousBlock(E(c, "a")))});), "<p>@0 nil"),
        ROW("<div><p>a</p>x</div><p>b</p>y", OP(bool s1, s2, s3; TzpChunkElement *n1 = c.FindNextBlock(E(c, "a"), s1);
                                               TzpChunkElement *n2 = c.FindNextBlock(E(c, "<p>"), s2);
                                               TzpChunkElement *n3 = c.FindNextBlock(E(c, "b"), s3);
                                               return J({Desc(c, n1), B(s1), Desc(c, n2), B(s2), Desc(c, n3), B(c.FindNextBlock(E(c, "y"), s3) == nullptr)});),
            "<p>@6 false <p>@6 false nil true"),
        ROW("<div><p>a</p><p>b</p></div>", OP(bool s; TzpChunkElement *n = c.FindNextBlock(E(c, "a"), s); return J({Desc(c, n), B(s)});),
            "<p>@4 true"),
        ROW("<ul><li>a<ol><li>b</li></ol>|</li></ul>", OP(return Desc(c, c.FindListAtCaret());), "<ul>@0"),
        ROW("<ul><li>a<ol><li>b|</li></ol></li></ul>", OP(return Desc(c, c.FindListAtCaret());), "<ol>@3"),
        ROW("<ul></ul>|", OP(return Desc(c, c.FindListAtCaret());), "nil"),
        ROW("<ul>a", OP(return Desc(c, c.FindListAtCaret());), "nil"),
    });
}

// The two searches differ in strictness. Both pass over blanks, but only the backward one accepts
// other block tags on the way, and only while they balance.
TEST(Search, BlocksBesideAPosition)
{
    // Going back from the marker, the opening p is met first and then cancelled by the closing p,
    // so the blockquote end at 0 is accepted. In the row with an empty div, the closing div comes
    // first and ends the search. Text or an inline tag ends it too. The start element is examined
    // as well, as the row with the closing ul shows. Forward, a p of either kind or an i tag
    // before the blockquote already gives nil.
    RunCases({
        ROW("</blockquote> [1]", OP(return Desc(c, c.FindClosingBlockBefore(E(c, "[1]"), zpTag::Blockquote));), "</blockquote>@0"),
        ROW("</blockquote>x[1]", OP(return Desc(c, c.FindClosingBlockBefore(E(c, "[1]"), zpTag::Blockquote));), "nil"),
        // Block tags between, balanced: an opening tag is met before as many closing tags.
        ROW("</blockquote></p>&nbsp;|<p>[1]", OP(return Desc(c, c.FindClosingBlockBefore(E(c, "[1]"), zpTag::Blockquote));),
            "</blockquote>@0"),
        ROW("<blockquote><p>a</p></blockquote></div><div>[1]", OP(return Desc(c, c.FindClosingBlockBefore(E(c, "[1]"), zpTag::Blockquote));),
            "</blockquote>@4"),
        ROW("</blockquote><div></div>[1]", OP(return Desc(c, c.FindClosingBlockBefore(E(c, "[1]"), zpTag::Blockquote));), "nil"),
        ROW("</blockquote></blockquote><p>[1]", OP(return Desc(c, c.FindClosingBlockBefore(E(c, "[1]"), zpTag::Blockquote));), "nil"),
        ROW("</blockquote><b>[1]", OP(return Desc(c, c.FindClosingBlockBefore(E(c, "[1]"), zpTag::Blockquote));), "nil"),
        ROW("</ul>", OP(return Desc(c, c.FindClosingBlockBefore(E(c, "</ul>"), zpTag::Ul));), "</ul>@0"),
        ROW("[1] <blockquote>", OP(return Desc(c, c.FindOpeningBlockAfter(E(c, "[1]"), zpTag::Blockquote));), "<blockquote>@2"),
        ROW("[1]x<blockquote>", OP(return Desc(c, c.FindOpeningBlockAfter(E(c, "[1]"), zpTag::Blockquote));), "nil"),
        ROW("[1]</p><blockquote>", OP(return Desc(c, c.FindOpeningBlockAfter(E(c, "[1]"), zpTag::Blockquote));), "nil"),
        ROW("[1]<p></p><blockquote>", OP(return Desc(c, c.FindOpeningBlockAfter(E(c, "[1]"), zpTag::Blockquote));), "nil"),
        ROW("[1]<i><blockquote>", OP(return Desc(c, c.FindOpeningBlockAfter(E(c, "[1]"), zpTag::Blockquote));), "nil"),
    });
}

// A no-break space is not blank in these methods, while a space and a tab are. A found space shows
// as itself before the @, hence the double spaces in the expected strings.
TEST(Search, Characters)
{
    // Indexes start at 0, and with true as second argument GetCharByIndex leaves blanks out of the
    // count: in the first row 0 gives a at 2. The direction flags run opposite ways: true means
    // backward for GetAdjacentChar but forward for FindContentElement. GetAdjacentChar steps over
    // tags and the caret, and with its last argument true over blanks also. A table without a
    // closing tag does not hide its text, so a at 1 is found even when a complete table follows
    // it. Content elements are tags, characters and objects; a marker or caret is passed over.
    RunCases({
        ROW("  ab", OP(return J({Desc(c, c.GetCharByIndex(0, true)), Desc(c, c.GetCharByIndex(0, false)),
                                Desc(c, c.GetCharByIndex(1, true)), Desc(c, c.GetCharByIndex(2, true))});), "a@2  @0 b@3 nil"),
        ROW("<p> a b</p>", OP(return J({Desc(c, c.GetNonBlankCharByIndex(1)), Desc(c, c.GetFirstNonBlankChar()),
                                       Desc(c, c.GetNonBlankCharByIndex(2))});), "b@4 a@2 nil"),
        ROW(" \t&nbsp;x y", OP(return J({Desc(c, c.FindNonBlankChar(nullptr, nullptr)), Desc(c, c.FindNonBlankChar(E(c, " "), E(c, "&#9;"))),
                                        Desc(c, c.FindBlankChar(E(c, "x"), nullptr)), Desc(c, c.FindFirstBlankChar()),
                                        Desc(c, c.FindBlankChar(E(c, "x"), E(c, "x")))});),
            "&nbsp;@2 nil  @4  @0 nil"),
        ROW("a <b>|&nbsp; b", OP(return J({Desc(c, c.GetAdjacentChar(E(c, "|"), true, false)), Desc(c, c.GetAdjacentChar(E(c, "|"), true, true)),
                                           Desc(c, c.GetAdjacentChar(E(c, "|"), false, true)), Desc(c, c.GetAdjacentChar(E(c, "&nbsp;"), false, true)),
                                           Desc(c, c.GetAdjacentChar(E(c, "b"), false, false))});),
            " @1 a@0 &nbsp;@4 b@6 nil"),
        ROW("<p>x</p><table><tr><td>a</td></tr></table> <p>b</p>", OP(return Desc(c, c.FindFirstNonBlankCharOutsideTables());), "x@1"),
        ROW(" <table><tr><td>a</td></tr></table> <p>b</p>", OP(return Desc(c, c.FindFirstNonBlankCharOutsideTables());), "b@10"),
        ROW("<table><td>a</td></table><table>c</table>", OP(return Desc(c, c.FindFirstNonBlankCharOutsideTables());), "nil"),
        ROW("<table>a", OP(return Desc(c, c.FindFirstNonBlankCharOutsideTables());), "a@1"),
        ROW("<table>a<table>b</table>c", OP(return Desc(c, c.FindFirstNonBlankCharOutsideTables());), "a@1"),
        ROW("", OP(return Desc(c, c.FindFirstNonBlankCharOutsideTables());), "nil"),
        ROW("<b>x|", OP(return J({Desc(c, c.FindContentElement(E(c, "|"), false)), Desc(c, c.FindContentElement(E(c, "|"), true)),
                                 Desc(c, c.FindContentElement(nullptr, true))});), "x@1 nil <b>@0"),
        ROW("[1]{o}", OP(return Desc(c, c.FindContentElement(nullptr, true));), "{o}@1"),
    });
}

// Range ends are inclusive in these calls, with the exception of RangeIsBlank, whose first flag
// decides it.
TEST(Search, PredicatesOverRanges)
{
    // RangeIsBlank with a true first flag looks only at what lies between the two ends; with false
    // the ends are tested too, and the letter a makes the range fail. The second flag admits
    // blanks, and the last two must both be set before a stretch holding a no-break space, a
    // marker and a caret passes. RangeHasBlockTag also counts a closing tag, as from b to the end
    // of the document. A marker or an object does not spoil a range of images and custom tags, but
    // a br does. IsInsideTag skips the nested link and still finds the outer one. Text directly in
    // a ul is in no text block, while text in a td is.
    RunCases({
        ROW(" \t|", OP(return J({B(c.HasNonBlankChar()), B(c.HasBlankOrDelimiter())});), "false true"),
        ROW("&nbsp;x", OP(return J({B(c.HasNonBlankChar()), B(c.HasBlankOrDelimiter())});), "true false"),
        ROW("x,", OP(return B(c.HasBlankOrDelimiter());), "true"),
        ROW("a<p>b</p><div>", OP(return J({B(c.RangeHasBlockTag(E(c, "a"), E(c, "b"), zpTag::P)),
                                          B(c.RangeHasBlockTag(E(c, "b"), nullptr, zpTag::P)),
                                          B(c.RangeHasBlockTag(E(c, "a"), E(c, "</p>"), zpTag::Div))});), "true true false"),
        ROW("a  b", OP(return J({B(c.RangeHasNonBlankChar(E(c, " "), E(c, " ", 2))), B(c.RangeHasNonBlankChar(E(c, " "), nullptr))});),
            "false true"),
        // Directly adjacent elements: the gap between them is blank whatever is allowed.
        ROW("ab", OP(return B(c.RangeIsBlank(E(c, "a"), E(c, "b"), true, false, false, false));), "true"),
        ROW("a b", OP(return J({B(c.RangeIsBlank(E(c, "a"), E(c, "b"), true, true, false, false)),
                               B(c.RangeIsBlank(E(c, "a"), E(c, "b"), true, false, true, true)),
                               B(c.RangeIsBlank(E(c, "a"), E(c, "b"), false, true, true, true))});), "true false false"),
        ROW("a&nbsp;[1]|b", OP(return J({B(c.RangeIsBlank(E(c, "a"), E(c, "b"), true, true, true, true)),
                                         B(c.RangeIsBlank(E(c, "a"), E(c, "b"), true, true, false, true)),
                                         B(c.RangeIsBlank(E(c, "a"), E(c, "b"), true, true, true, false)),
                                         B(c.RangeIsBlank(E(c, "&nbsp;"), E(c, "|"), false, true, true, true))});),
            "true false false true"),
        ROW("<img />[1]<@cust>{o}</@cust><br />x", OP(return J({B(c.RangeHasOnlyImagesOrCustomTags(E(c, "<img />"), E(c, "</@cust>"))),
                                                             B(c.RangeHasOnlyImagesOrCustomTags(E(c, "<img />"), E(c, "<br />"))),
                                                             B(c.RangeHasOnlyImagesOrCustomTags(E(c, "{o}"), nullptr))});),
            "true false false"),
        ROW("<a href=\"u\">w<a>v</a>x</a>y", OP(return J({B(c.IsInsideTag(E(c, "x"), zpTag::A)), B(c.IsInsideTag(E(c, "y"), zpTag::A)),
                                                       B(c.IsInsideTag(E(c, "<a href=\"u\">"), zpTag::A)), B(c.IsInsideTag(E(c, "x"), zpTag::B))});),
            "true false true false"),
        ROW("<ul><li>a</li>b</ul><td>c</td>", OP(return J({B(c.IsInTextBlock(E(c, "a"))), B(c.IsInTextBlock(E(c, "b"))),
                                                          B(c.IsInTextBlock(E(c, "c"))), B(c.IsInTextBlock(E(c, "<ul>")))});),
            "true false true false"),
    });
}

// The two link queries disagree about the opening tag itself: GetEnclosingLink gives nil for it,
// while IsElementInsideLink says true.
TEST(Search, EmptyParagraphsAndLinks)
{
    // Both tags of an empty p pair count as empty paragraph tags, but those of an empty div do
    // not. The neighbour tests look at the directly adjacent element and return the nearer tag of
    // the pair: the opening p at 1 when looking forward, the closing p at 2 when looking back.
    // When the test fails the pointer is set to null. An id that no element has, such as -1, is
    // simply not inside a link.
    RunCases({
        ROW("x<p></p><p>a</p>y", OP(TzpChunkElement *t1, *t2, *t3;
                                    bool f1 = TzpDataChunk::IsFollowedByEmptyParagraph(E(c, "x"), t1);
                                    bool f2 = TzpDataChunk::IsFollowedByEmptyParagraph(E(c, "</p>"), t2);
                                    bool p1 = TzpDataChunk::IsPrecededByEmptyParagraph(E(c, "<p>", 2), t3);
                                    return J({B(TzpDataChunk::IsEmptyParagraphTag(E(c, "<p>"))), B(TzpDataChunk::IsEmptyParagraphTag(E(c, "</p>"))),
                                              B(TzpDataChunk::IsEmptyParagraphTag(E(c, "<p>", 2))), B(f1), Desc(c, t1), B(f2), Desc(c, t2), B(p1), Desc(c, t3)});),
            "true true false true <p>@1 false nil true </p>@2"),
        ROW("<div></div>", OP(return B(TzpDataChunk::IsEmptyParagraphTag(E(c, "<div>")));), "false"),
        ROW("<a href=\"u\">x</a>y", OP(return J({Desc(c, c.GetEnclosingLink(E(c, "x"))), Desc(c, c.GetEnclosingLink(E(c, "y"))),
                                                Desc(c, c.GetEnclosingLink(E(c, "<a href=\"u\">"))), Desc(c, c.GetEnclosingLink(E(c, "</a>"))),
                                                B(c.IsElementInsideLink(E(c, "x")->Id)), B(c.IsElementInsideLink(E(c, "<a href=\"u\">")->Id)),
                                                B(c.IsElementInsideLink(E(c, "y")->Id)), B(c.IsElementInsideLink(-1))});),
            "<a href=\"u\">@0 nil nil nil true true false false"),
    });
}

// BlockHasContent narrows the chunk to one block while it looks and must give that focus up again,
// which the IsFocused check confirms.
TEST(Search, BlockHasContentAndCountBlocks)
{
    // A lone space is no content, but a no-break space is. An image counts when written as an
    // empty tag, not as a bare opening one. A block without its end tag cannot be focused and
    // raises. CountBlocks takes a set of tag bits and a nesting level: 0 counts the outermost
    // blocks, 1 those one block deeper, and -1 all levels. The sample has one p at level 0 and one
    // inside the div, so P gives 1, 1 and 2.
    RunCases({
        ROW("<p> |&nbsp;</p><p><img /></p><p><img></p><p>x</p>",
            OP(return J({B(c.BlockHasContent(E(c, "|"))), B(c.BlockHasContent(E(c, "<img />"))),
                         B(c.BlockHasContent(E(c, "<img>"))), B(c.BlockHasContent(E(c, "x")))});),
            "true true false true"),
        ROW("<p> </p>x", OP(return J({B(c.BlockHasContent(E(c, " "))), B(c.BlockHasContent(E(c, "x"))), B(c.IsFocused())});),
            "false true false"),
        ROW("<p>x", OP(return B(c.BlockHasContent(E(c, "x")));), "raises: TzpDataChunk.FocusBlock: could not find block end tag!"),
        ROW("<p></p><div><p></p></div>", OP(return J({N(c.CountBlocks(zpTagBit(zpTag::P), 0)), N(c.CountBlocks(zpTagBit(zpTag::P), -1)),
                                                     N(c.CountBlocks(zpTagBit(zpTag::P) | zpTagBit(zpTag::Div), 0)),
                                                     N(c.CountBlocks(zpTagBit(zpTag::P), 1)), N(c.CountBlocks(zpTagBit(zpTag::Li), -1))});),
            "1 2 2 1 0"),
    });
}
