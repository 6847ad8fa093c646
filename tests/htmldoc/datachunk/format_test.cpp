// Inline formatting between markers and block restructuring.
#include "ChunkCases.h"

#include "htmldoc/zpLookupLists.h"

namespace {
// Parses one tag from UTF-8 text. The result owns the tag and is handed straight to the method
// under test, so a case keeps no handle to it.
std::unique_ptr<TzpHtmlTag> Tag(const char *text)
{
    return TzpHtmlTag::CreateFromText({}, QString::fromUtf8(text));
}
// Puts brackets around the joined entries so that an empty list still shows as [] in the expected
// text.
QString Texts(const TStringList &list)
{
    QStringList all;
    for (int i = 0; i < list.Count(); ++i)
        all.append(list[i]);
    return u'[' + all.join(u',') + u']';
}
// Callback for the outer-tag walks. The context must point to a QString, because the cast is
// unchecked; the appended index and tag record the visiting order too.
void addIndex(void *context, int index, TzpChunkElement *tag)
{
    *static_cast<QString *>(context) += QString::number(index) + chunktext::DumpElement(tag);
}
} // namespace

TEST(InlineFormatting, EnclosingInlineTags)
{
    // Index 0 is the innermost tag still open at the position, so the i pair closed before the
    // caret is not counted. With b, span and b nested around x, the lookup by tag id gives 2 for
    // b, the outermost match, although the nearest b has index 0. The callback may be null when
    // just the count is wanted, and a missing marker gives 0.
    RunCases({
        ROW("<p><b>a<i>b</i><u>c|</u></b></p>", OP(QString seen; int n = c.ForEachOuterInlineTagAtCaret(addIndex, &seen);
                                                  return J({N(n), seen});), "2 0<u>1<b>"),
        ROW("<b>x</b><i><s>y</s>[3]", OP(QString seen; int n = c.ForEachOuterInlineTagAtMarker(3, addIndex, &seen);
                                        return J({N(n), seen, N(c.ForEachOuterInlineTagAtMarker(4, nullptr, nullptr))});), "1 0<i> 0"),
        // A block tag ends the walk.
        ROW("<b><p>x|</p></b>", OP(return N(c.ForEachOuterInlineTagAtCaret(nullptr, nullptr));), "0"),
        ROW("<b><span><b>x|</b></span></b>", OP(return J({Desc(c, c.GetOuterInlineTagAtCaret(0)), Desc(c, c.GetOuterInlineTagAtCaret(2)),
                                                        Desc(c, c.GetOuterInlineTagAtCaret(3)), N(c.IndexOfInlineTagAtCaret(zpTag::B)),
                                                        N(c.IndexOfInlineTagAtCaret(zpTag::Span)), N(c.IndexOfInlineTagAtCaret(zpTag::I)),
                                                        B(c.HasInlineTagAtCaret(zpTag::Span)), B(c.HasInlineTagAtCaret(zpTag::A))});),
            "<b>@2 <b>@0 nil 2 1 -1 true false"),
        ROW("x", OP(return J({N(c.IndexOfInlineTagAtCaret(zpTag::B)), Desc(c, c.GetOuterInlineTagAtCaret(0))});), "-1 nil"),
    });
}

// Tags open at a marker are closed in front of it and reopened behind it as copies, attributes
// included, so the marker ends up outside them.
TEST(InlineFormatting, Splitting)
{
    // Between two markers a tag is split just where it crosses one of them: a pair around both
    // markers, like u, stays whole. A copy may come out empty, as the link after marker 2 does.
    // The split by tag text stops at the tag with that text, so the i around b survives; when no
    // tag matches, all the enclosing ones are split.
    RunCases({
        ROW("<b>a[1]b</b>c[2]d", OP(c.SplitInlineTagsBetweenMarkers(1, 2); return D(c);), "<b>a</b>[1]<b>b</b>c[2]d"),
        ROW("a[1]<i>b[2]c</i>", OP(c.SplitInlineTagsBetweenMarkers(1, 2); return D(c);), "a[1]<i>b</i>[2]<i>c</i>"),
        ROW("<u>a[1]<b>b</b>c[2]d</u>", OP(c.SplitInlineTagsBetweenMarkers(1, 2); return D(c);), "<u>a[1]<b>b</b>c[2]d</u>"),
        ROW("<b>a<i>b[1]c</i>d</b>e<u>f[2]g</u>", OP(c.SplitInlineTagsBetweenMarkers(1, 2); return D(c);),
            "<b>a<i>b</i></b>[1]<b><i>c</i>d</b>e<u>f</u>[2]<u>g</u>"),
        // Elements nested across the end are closed innermost first, so the copies nest.
        ROW("[1]<s><a href=\"x\"><u>c</u>[2]</a></s>", OP(c.SplitInlineTagsBetweenMarkers(1, 2); return D(c);),
            "[1]<s><a href=\"x\"><u>c</u></a></s>[2]<s><a href=\"x\"></a></s>"),
        ROW("<b><i>x[1]y</i>z</b>[2]", OP(c.SplitInlineTagsBetweenMarkers(1, 2); return D(c);),
            "<b><i>x</i></b>[1]<b><i>y</i>z</b>[2]"),
        ROW("<b><i>x[1]y</i></b>", OP(c.SplitInlineTagsAtMarker(1); return D(c);), "<b><i>x</i></b>[1]<b><i>y</i></b>"),
        ROW("<a href=\"u\">x|y</a>", OP(c.SplitInlineTagsAt(E(c, "|")); return D(c);), "<a href=\"u\">x</a>|<a href=\"u\">y</a>"),
        // A tag without its matching tag is left whole.
        ROW("<b>x[1]y", OP(c.SplitInlineTagsAtMarker(1); c.SplitInlineTagsBetweenMarkers(1, 9); return D(c);), "<b>x[1]y"),
        ROW("<b>a[1]b[2]c", OP(c.SplitInlineTagsBetweenMarkers(1, 2); return D(c);), "<b>a[1]b[2]c"),
        ROW("x[1]y", OP(c.WrapWithTagCopies(E(c, "[1]"), chunktext::Parse("<s>")->First, chunktext::Parse("</s>")->First); return D(c);),
            "x</s>[1]<s>y"),
        ROW("<i><b>a<i>b[1]c</i>d</b></i>", OP(c.SplitTagsEqualToTextAtMarker(1, QStringLiteral("<b>"), nullptr); return D(c);),
            "<i><b>a<i>b</i></b>[1]<b><i>c</i>d</b></i>"),
        ROW("<i><b>a[1]b</b></i>", OP(c.SplitTagsEqualToTextAtMarker(1, QStringLiteral("<u>"), nullptr); return D(c);),
            "<i><b>a</b></i>[1]<i><b>b</b></i>"),
    });
}

// Wrapping puts the new pair outside both markers and splits tags that cross the edge, which keeps
// the result nested. Removing splits the tag at the markers and drops the middle pair.
TEST(InlineFormatting, WrappingAndUnwrapping)
{
    // A custom tag's text stands for both ends of the pair in the HTML, where the markers do not
    // appear. Deleting pairs by text takes those lying wholly between the markers, nested ones
    // too, and leaves the b around z. The finder returns the closing tag before the opening one.
    // It compares the full tag text, so the b with a class is passed over and the pair at 4 and 6
    // is found.
    RunCases({
        ROW("[1]x[2]", OP(c.WrapMarkedRangeInTag({}, 1, 2, QStringLiteral("<b>"), nullptr, {}); return D(c);), "<b>[1]x[2]</b>"),
        ROW("<i>a[1]b</i>c[2]", OP(c.WrapMarkedRangeInTag({}, 1, 2, QStringLiteral("<a href=\"u\">"), nullptr, {}); return D(c);),
            "<i>a</i><a href=\"u\">[1]<i>b</i>c[2]</a>"),
        ROW("[1]x[2]", OP(c.WrapMarkedRangeInCustomTag(1, 2, {}, QStringLiteral("<%=x%>"));
                          return J({D(c), c.GetHtml(nullptr, nullptr, nullptr, QString(), false)});),
            "<@cust>[1]x[2]</@cust> <%=x%>x<%=x%>"),
        ROW("<b>a[1]b[2]c</b>", OP(c.RemoveTagFromMarkedRange(1, 2, nullptr, QStringLiteral("<b>")); return D(c);),
            "<b>a</b>[1]b[2]<b>c</b>"),
        ROW("<b>a<i>x[1]y</i></b>z[2]", OP(c.RemoveTagFromMarkedRange(1, 2, nullptr, QStringLiteral("<b>")); return D(c);),
            "<b>a<i>x</i></b>[1]<i>y</i>z[2]"),
        ROW("[1]<b>x</b><i><b>y</b></i>[2]<b>z</b>", OP(c.DeleteTagPairsByTextBetweenMarkers(1, 2, nullptr, QStringLiteral("<b>")); return D(c);),
            "[1]x<i>y</i>[2]<b>z</b>"),
        ROW("[1]<b>x[2]</b>", OP(TzpChunkElement *o, *k; bool found = c.FindInlinePairByText(E(c, "[1]"), E(c, "[2]"), k, o, nullptr, QStringLiteral("<b>"));
                                return J({B(found), Desc(c, o)});), "false nil"),
        ROW("[1]<b class=\"k\">x</b><b>y</b>[2]", OP(TzpChunkElement *o, *k; bool found = c.FindInlinePairByText(E(c, "[1]"), E(c, "[2]"), k, o, nullptr, QStringLiteral("<b>"));
                                                  return J({B(found), Desc(c, o), Desc(c, k)});), "true <b>@4 </b>@6"),
    });
}

TEST(InlineFormatting, MakeTagPairs)
{
    chunktext::StyleOwner owner;
    std::unique_ptr<TzpHtmlTag> opening, closing;
    // Tag and attribute names come out in lower case, the style value is kept, and the closing tag
    // gets the name alone.
    TzpDataChunk::MakeTagPairFromText(owner.Callbacks(), QStringLiteral("<SPAN Style=\"color:red\">"), opening, closing);
    EXPECT_EQ(opening->GetTagText(), QStringLiteral("<span style=\"color:red\">"));
    EXPECT_EQ(closing->GetTagText(), QStringLiteral("</span>"));
    EXPECT_GE(opening->GetInlineStyleId(), 0) << "the tags resolve through the callbacks";
    TzpDataChunk::MakeCustomTagPair(QStringLiteral("<%a%>"), owner.Callbacks(), opening, closing);
    EXPECT_EQ(opening->GetTagId(), zpTag::Cust);
    EXPECT_EQ(closing->GetTagKind(), zpTagClosing);
    // The closing tag carries the custom text as well, which is why the wrapped case above shows
    // it at both ends of the HTML.
    EXPECT_EQ(closing->CustomTagText, QStringLiteral("<%a%>"));
}

// One new pair goes around the range, and the tags inside lose the declarations it makes
// redundant. A tag that loses its last declaration loses the whole style attribute, as b does.
TEST(InlineFormatting, ApplyStyleToMarkedRange)
{
    chunktext::StyleOwner owner;
    // Leaves the last parameter at its default, which drops inner declarations equal to the new
    // ones; passing true also drops other values of the same property. The marker ids are fixed,
    // so a case without marker 2 stays unchanged.
    const auto apply = [&](TzpDataChunk &c, const char *tag) {
        c.ApplyStyleToMarkedRange(owner.Callbacks(), 1, 2, QString::fromUtf8(tag), &owner.sheet, owner.Resolver());
        return D(c);
    };
    // Blanks between the old span and the markers do not stop it from counting as an exact wrap;
    // they end up outside the new pair. Rewritten inner styles gain a closing semicolon. The empty
    // title attribute does not reach the result.
    RunCases({
        // A range exactly wrapped by such a span: the pair is replaced, not nested.
        ROW("<p><span style=\"color:red\"> [1]x[2]&nbsp;</span></p>", OP(return apply(c, "<span style=\"color:red\">");),
            "<p> <span style=\"color:red\">[1]x[2]</span>&nbsp;</p>"),
        // An inner tag of another name keeps its place and loses the declaration.
        ROW("[1]<b style=\"color:red\">x</b>[2]", OP(return apply(c, "<span style=\"color:red\">");),
            "<span style=\"color:red\">[1]<b>x</b>[2]</span>"),
        // Other declarations of inner tags stay.
        ROW("[1]<span style=\"color:red;font-weight:bold\">x</span>[2]", OP(return apply(c, "<SPAN STYLE='color:red'>");),
            "<span style=\"color:red\">[1]<span style=\"font-weight:bold;\">x</span>[2]</span>"),
        // A declaration with another value stays.
        ROW("[1]<span style=\"color:blue\">x</span>[2]", OP(return apply(c, "<span style=\"color:red\">");),
            "<span style=\"color:red\">[1]<span style=\"color:blue;\">x</span>[2]</span>"),
        // Dropping overridden declarations: another value goes too; other properties stay.
        ROW("[1]<span style=\"color:blue;margin-left:2px\">x</span><b style=\"color:green\">y</b>[2]",
            OP(c.ApplyStyleToMarkedRange(owner.Callbacks(), 1, 2, "<span style=\"color:red\">", &owner.sheet,
                                         owner.Resolver(), true);
               return D(c);),
            "<span style=\"color:red\">[1]<span style=\"margin-left:2px;\">x</span><b>y</b>[2]</span>"),
        // A tag of the new tag's name that carries a class or an id keeps them and stays.
        ROW("[1]<span class=\"plain\" style=\"color:red\">x</span><span id=\"k\" style=\"color:red\">y</span>[2]",
            OP(return apply(c, "<span style=\"color:red\">");),
            "<span style=\"color:red\">[1]<span class=\"plain\">x</span><span id=\"k\">y</span>[2]</span>"),
        ROW("<b>a[1]b</b>c[2]", OP(return apply(c, "<span style=\"color:red\" title=\"\">");),
            "<b>a</b><span style=\"color:red\">[1]<b>b</b>c[2]</span>"),
        ROW("[1]x", OP(return apply(c, "<b>");), "[1]x"),
    }, owner.Callbacks());
}

TEST(InlineFormatting, InlineStateOfTheSelection)
{
    // The plain listing needs no selection, names each text once in order of first appearance and
    // includes the unclosed link. The common tags come outermost first, so i precedes b. A blank
    // between two b pairs does not break the match, but a letter outside them does. Nothing
    // selected gives an empty list.
    RunCases({
        ROW("<b>x</b><i>y</i><b>z</b><a href=\"u\">", OP(return Texts(*c.GetInlineTagTexts(nullptr));), "[<b>,<i>,<a href=\"u\">]"),
        ROW("«<b>x</b> <b>y</b>»", OP(return Texts(*c.GetCommonInlineTagsOfSelection(nullptr));), "[<b>]"),
        ROW("«<b>x</b> y»", OP(return Texts(*c.GetCommonInlineTagsOfSelection(nullptr));), "[]"),
        ROW("<b>x</b> y", OP(return Texts(*c.GetCommonInlineTagsOfSelection(nullptr));), "[]"),
        // Tags around the selected text count too.
        ROW("<p><i><b>ab«cd»</b></i><u>e</u></p>", OP(return Texts(*c.GetCommonInlineTagsOfSelection(nullptr));), "[<i>,<b>]"),
        // Every run between the first and last selected element counts, selected or not.
        ROW("<i>«a</i>x<i>b»</i>", OP(return Texts(*c.GetCommonInlineTagsOfSelection(nullptr));), "[]"),
        // Only blanks and images selected: every text is listed.
        ROW("<b>x</b><i>«<img /> »</i>", OP(return Texts(*c.GetCommonInlineTagsOfSelection(nullptr));), "[<b>,<i>]"),
    });
}

TEST(Blocks, SplitBlockAtMarkers)
{
    // A successful split consumes both markers and gives the tail a copy of the opening tag with
    // its attributes. A side with just blanks or the caret counts as empty and goes with its tag,
    // hence cdx. Passing true also strips inline tags from the freed stretch. With marker 2
    // outside the block nothing changes.
    RunCases({
        ROW("<p>ab[1]cd[2]ef</p>", OP(c.SplitBlockAtMarkers(1, 2, false); return D(c);), "<p>ab</p>cd<p>ef</p>"),
        // At the block's start: the opening tag goes instead of leaving an empty block.
        ROW("<p>[1]cd[2]ef</p>", OP(c.SplitBlockAtMarkers(1, 2, false); return D(c);), "cd<p>ef</p>"),
        ROW("<p> |[1]cd[2]&nbsp;</p>x", OP(c.SplitBlockAtMarkers(1, 2, false); return D(c);), "cdx"),
        ROW("<li class=\"k\">a[1]<b>c</b>[2]e</li>", OP(c.SplitBlockAtMarkers(1, 2, true); return D(c);),
            "<li class=\"k\">a</li>c<li class=\"k\">e</li>"),
        ROW("<p>a[1]b</p>[2]", OP(c.SplitBlockAtMarkers(1, 2, false); return D(c);), "<p>a[1]b</p>[2]"),
    });
}

TEST(Blocks, WrapMarkedRangeMerging)
{
    const auto wrap = [](TzpDataChunk &c, bool merge) {
        c.WrapMarkedRangeMerging(1, 2, merge, Tag("<blockquote>"), Tag("</blockquote>"));
        return D(c);
    };
    // Without merging the new pair goes between the markers. With merging, a neighbouring
    // blockquote gives up the tag that faces the range, and blanks in between are dropped; with
    // neighbours on both sides all three become one block. The letter z in between prevents this.
    RunCases({
        ROW("[1]<p>a</p>[2]", OP(return wrap(c, false);), "[1]<blockquote><p>a</p></blockquote>[2]"),
        ROW("<blockquote><p>x</p></blockquote> [1]<p>a</p>[2]", OP(return wrap(c, true);),
            "<blockquote><p>x</p>[1]<p>a</p></blockquote>[2]"),
        ROW("[1]<p>a</p>[2]<blockquote><p>y</p></blockquote>", OP(return wrap(c, true);),
            "[1]<blockquote><p>a</p>[2]<p>y</p></blockquote>"),
        ROW("<blockquote>x</blockquote>[1]<p>a</p>[2]<blockquote>y</blockquote>", OP(return wrap(c, true);),
            "<blockquote>x[1]<p>a</p>[2]y</blockquote>"),
        ROW("<blockquote>x</blockquote>z[1]<p>a</p>[2]", OP(return wrap(c, true);),
            "<blockquote>x</blockquote>z[1]<blockquote><p>a</p></blockquote>[2]"),
        ROW("[1]<p>a</p>", OP(return wrap(c, true);), "[1]<p>a</p>"),
    });
}

TEST(Blocks, MergeBlockAtMarkers)
{
    // The text at marker 1 moves to marker 2 and both markers go. Blocks emptied by the move are
    // removed outwards, first the p and then its div, but a div that still holds another paragraph
    // stays. Without marker 2 nothing moves.
    RunCases({
        ROW("<p>a[2]</p><p>[1]b</p>", OP(c.MergeBlockAtMarkers(1, 2); return D(c);), "<p>ab</p>"),
        ROW("<div><p>a[2]</p></div><div><p>[1]b<i>c</i></p></div>", OP(c.MergeBlockAtMarkers(1, 2); return D(c);),
            "<div><p>ab<i>c</i></p></div>"),
        // A block with more than the merged text stays.
        ROW("<p>a[2]</p><div>[1]b<p>c</p></div>", OP(c.MergeBlockAtMarkers(1, 2); return D(c);), "<p>ab</p><div><p>c</p></div>"),
        ROW("<p>[1]</p><p>[2]x</p>", OP(c.MergeBlockAtMarkers(1, 2); return D(c);), "<p>x</p>"),
        ROW("<p>a[1]b</p>", OP(c.MergeBlockAtMarkers(1, 2); return D(c);), "<p>a[1]b</p>"),
    });
}
