// The document's tag object: tag ids, cached style ids through the owner's callbacks, sizes,
// alignment, and image floats.
#include "htmldoc/zpDataChunk.h"
#include "htmldoc/zpHtmlTag.h"
#include "htmldoc/zpLookupLists.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// The owner: resolves selectors and inline styles over a real style sheet and counts the asks.
class Owner {
public:
    Owner()
    {
        // The second argument of AddStyle makes a class style: "left" is found later under the
        // selector ".left", "img" under its plain name.
        sheet.AddStyle(S("body"), false, true, QString());
        sheet.AddStyle(S("img"), false, true, S("border-width:0"));
        sheet.AddStyle(S("left"), true, true, S("float:left"));
        sheet.AddStyle(S("right"), true, true, S("float:right"));
        sheet.AddStyle(S("plain"), true, true, S("color:red"));
    }
    TzpHtmlTagCallbacks Callbacks()
    {
        // The callbacks are bound to this object, so an Owner has to outlive the tags made with
        // them. The tests declare it before their tags for that reason.
        TzpHtmlTagCallbacks c;
        c.ResolveInlineStyle = TzpResolveInlineStyleEvent::Of<&Owner::ResolveInline>(this);
        c.ResolveSelector = TzpResolveSelectorEvent::Of<&Owner::ResolveSelector>(this);
        c.GetInlineStyleText = TzpGetInlineStyleTextEvent::Of<&Owner::InlineText>(this);
        c.GetClassNameOfStyle = TzpGetClassNameOfStyleEvent::Of<&Owner::ClassName>(this);
        return c;
    }
    TzpResolveInlineStyleEvent Resolver()
    {
        // The float functions take the inline resolver as an argument of its own, next to the
        // sheet.
        return TzpResolveInlineStyleEvent::Of<&Owner::ResolveInline>(this);
    }

    void ResolveInline(TzpHtmlTag *, const QString &declarations, int32_t &id)
    {
        // Counted before the early return, so a question about blank declarations is an ask too.
        ++asks;
        if (TrimmedEmpty(declarations)) {
            // -1 means that there is no style. A tag whose last declaration is taken away loses
            // its style attribute through this answer.
            id = -1;
            return;
        }
        // One inline style per distinct declarations text.
        TzpStyle probe(0, declarations);
        // The name is built from the parsed declarations, not the raw text, so two spellings that
        // parse to the same style share one name.
        id = sheet.AddStyle(S("@inline ") + probe.GetCssText(), false, false, declarations);
    }
    void ResolveSelector(TzpHtmlTag *, const QString &selector, int32_t &id)
    {
        ++asks;
        id = sheet.IndexOfStyle(selector);
    }
    // The id is used unchecked, so it must belong to a style in the sheet; -1 may not reach this
    // callback or the next.
    void InlineText(TzpHtmlTag *, int32_t id, QString &text) { text = sheet.GetStyle(id)->GetCssText(); }
    void ClassName(TzpHtmlTag *, int32_t id, QString &name) { name = sheet.GetStyle(id)->Name; }

    static bool TrimmedEmpty(const QString &s) { return s.trimmed().isEmpty(); }

    TzpStyleSheet sheet;
    int asks = 0;
};

} // namespace

// Kind 0 gives an opening tag, 1 a closing one and 2 a self-closed one. Kind 3 has no text, and
// neither has the Drv tag.
TEST(HtmlTag, CreateFromTagIdAndText)
{
    Owner owner;
    const struct {
        int kind;
        int id;
        const char *text;
    } cases[] = {
        {0, zpTag::P, "<p>"}, {1, zpTag::Table, "</table>"}, {2, zpTag::Br, "<br />"},
        {3, zpTag::P, ""},    {0, zpTag::Drv, ""},           {0, zpTag::Comment, "<!-->"},
    };
    for (const auto &c : cases) {
        auto tag = TzpHtmlTag::CreateFromTagId(owner.Callbacks(), uint8_t(c.kind), uint8_t(c.id));
        EXPECT_EQ(tag->GetTagText(), S(c.text)) << c.kind << "/" << c.id;
        // -2 marks a style id that has not been asked for yet, as opposed to -1, which is the
        // answer "none".
        EXPECT_EQ(tag->TagStyleId, -2);
        EXPECT_EQ(tag->CustomHasEndTag, 1);
    }
    // Parsing evens out the writing: names become lower case, values get quotes, and an attribute
    // without a value gets its own name as the value.
    auto tag = TzpHtmlTag::CreateFromText(owner.Callbacks(), S("<TD NOWRAP Width=30%>"));
    EXPECT_EQ(tag->GetTagId(), zpTag::Td);
    EXPECT_EQ(tag->GetTagText(), S("<td nowrap=\"nowrap\" width=\"30%\">"));
    // Percent widths are reported as negative numbers, so 30% is -30 and a positive result is in
    // pixels.
    EXPECT_EQ(tag->GetWidth(), -30);
    auto font = TzpHtmlTag::CreateFromText(owner.Callbacks(), S("<font>"));
    // 38 is also the id that "div" gets further down. Setting the name from an id replaces it, and
    // both the id and the text follow.
    EXPECT_EQ(font->GetTagId(), 38);
    SetTagNameFromId(*font, zpTag::B);
    EXPECT_EQ(font->GetTagId(), zpTag::B);
    EXPECT_EQ(font->GetTagText(), S("<b>"));
}

TEST(HtmlTag, StyleIdsAreCachedAndReset)
{
    Owner owner;
    auto tag = TzpHtmlTag::CreateFromText(owner.Callbacks(), S("<img class=\"right\" style=\"color:red\">"));
    EXPECT_EQ(tag->GetTagStyleId(), owner.sheet.IndexOfStyle(S("img")));
    EXPECT_EQ(tag->GetClassStyleId(), owner.sheet.IndexOfStyle(S(".right")));
    const int inlineId = tag->GetInlineStyleId();
    EXPECT_GT(inlineId, 0);
    // The count is taken after each id has been resolved once; the three repeated calls must not
    // raise it.
    const int asks = owner.asks;
    tag->GetTagStyleId();
    tag->GetClassStyleId();
    tag->GetInlineStyleId();
    EXPECT_EQ(owner.asks, asks); // cached

    tag->SetTagName(S("div")); // tag id and tag style reset; class and inline kept
    EXPECT_EQ(tag->TagId, 38);
    EXPECT_EQ(tag->TagStyleId, -2);
    EXPECT_NE(tag->ClassStyleId, -2);
    EXPECT_EQ(tag->InlineStyleId, inlineId);
    // The sheet has no "div" style, so the new name resolves to none.
    EXPECT_EQ(tag->GetTagStyleId(), -1);

    // The attribute name is matched without regard to case, and a new class makes the cached class
    // id stale, so it goes back to -2.
    tag->SetAttribute(S("CLASS"), S("left"));
    EXPECT_EQ(tag->ClassStyleId, -2);
    EXPECT_EQ(tag->GetClassStyleId(), owner.sheet.IndexOfStyle(S(".left")));
    tag->SetAttribute(S("style"), S("color:blue")); // does not touch the inline cache
    EXPECT_EQ(tag->InlineStyleId, inlineId);

    tag->SetClassStyleId(-1); // keeps the class attribute
    EXPECT_EQ(tag->GetAttribute(S("class")), S("left"));
    // Going from id to attribute uses the owner's class name callback, the reverse of the lookup
    // by selector.
    tag->SetClassStyleId(owner.sheet.IndexOfStyle(S(".plain")));
    EXPECT_EQ(tag->GetAttribute(S("class")), S("plain"));
    tag->RemoveClass();
    EXPECT_FALSE(tag->HasAttribute(S("class")));
    EXPECT_EQ(tag->GetClassStyleId(), -1); // "." alone resolves to nothing

    // For the inline style -1 does remove the attribute, unlike the class id above.
    tag->SetInlineStyleId(-1);
    EXPECT_FALSE(tag->HasAttribute(S("style")));
    EXPECT_EQ(tag->GetInlineStyleId(), -1);
    tag->ResetStyleIds();
    EXPECT_EQ(tag->InlineStyleId, -2);

    // Without callbacks the styles count as absent, even though the tag has both attributes.
    auto bare = TzpHtmlTag::CreateFromText({}, S("<p class=x style=\"color:red\">"));
    EXPECT_EQ(bare->GetTagStyleId(), -1);
    EXPECT_EQ(bare->GetClassStyleId(), -1);
    EXPECT_EQ(bare->GetInlineStyleId(), -1);
}

TEST(HtmlTag, CopyIsIndependentAndKeepsCaches)
{
    Owner owner;
    auto tag = TzpHtmlTag::CreateFromText(owner.Callbacks(), S("<@cust a=\"1\">"));
    tag->CustomTagText = S("<foo a='1'>");
    tag->CustomInnerText = S("x");
    tag->CustomHasEndTag = 0;
    // Fills the cached tag id before the copy is made. The check on the copy reads the field
    // directly, so the value must have been carried over.
    tag->GetTagId();
    auto copy = tag->CreateCopy();
    EXPECT_EQ(copy->TagId, zpTag::Cust);
    EXPECT_EQ(copy->CustomTagText, S("<foo a='1'>"));
    EXPECT_EQ(copy->CustomHasEndTag, 0);
    copy->SetAttribute(S("a"), S("2"));
    EXPECT_EQ(tag->GetAttribute(S("a")), S("1"));
}

// A number is read up to the first character that does not fit, so "50%x" is still 50 percent. "%"
// and "x" have no number and are not valid. An image accepts pixels but no percentage, and a
// paragraph has no width at all.
TEST(HtmlTag, Sizes)
{
    const struct {
        const char *text;
        bool validWidth;
        int32_t width;
    } cases[] = {
        {"<td width=\"30%\">", true, -30},   {"<table width=\"50%x\">", true, -50},
        {"<th width=\"%\">", false, 0},      {"<td width=\"120\">", true, 120},
        {"<td>", false, 0},                  {"<img width=\"40%\">", false, 0},
        {"<img width=\"40\">", true, 40},    {"<img>", false, 0},
        {"<p width=\"40\">", false, 0},      {"<td width=\"x\">", false, 0},
    };
    for (const auto &c : cases) {
        auto tag = TzpHtmlTag::CreateFromText({}, S(c.text));
        EXPECT_EQ(tag->HasValidWidth(), c.validWidth) << c.text;
        EXPECT_EQ(tag->GetWidth(), c.width) << c.text;
    }
    auto td = TzpHtmlTag::CreateFromText({}, S("<td>"));
    // The negative form works in both directions on a table cell: -30 is written as "30%".
    td->SetWidth(-30);
    EXPECT_EQ(td->GetAttribute(S("width")), S("30%"));
    td->SetHeight(25);
    EXPECT_EQ(td->GetHeight(), 25);
    auto div = TzpHtmlTag::CreateFromText({}, S("<div>"));
    div->SetWidth(-30);
    // A div has no percent form, so the number is written as it is.
    EXPECT_EQ(div->GetAttribute(S("width")), S("-30"));

    auto table = TzpHtmlTag::CreateFromText({}, S("<table cellspacing=2 cellpadding=x>"));
    EXPECT_EQ(table->GetCellSpacing(), 2);
    // A padding that is not a number gives -1, which keeps it apart from a real 0.
    EXPECT_EQ(table->GetCellPadding(), -1);
}

TEST(HtmlTag, Align)
{
    auto tag = TzpHtmlTag::CreateFromText({}, S("<img>"));
    // Without the attribute the alignment is 2, the same as for "middle".
    EXPECT_EQ(tag->GetAlignKind(), 2);
    // The position of each word is its alignment code, which the loop uses for writing and for
    // reading back.
    const char *words[] = {"left", "right", "middle", "top", "bottom"};
    for (uint8_t k = 0; k < 5; ++k) {
        tag->SetAlign(k);
        EXPECT_EQ(tag->GetAttribute(S("align")), S(words[k]));
        EXPECT_EQ(tag->GetAlignKind(), k);
    }
    tag->SetAttribute(S("align"), S("RIGHT"));
    EXPECT_EQ(tag->GetAlignKind(), 1);
    tag->SetAttribute(S("align"), S("center"));
    // "center" is not one of the five words and falls back to 2.
    EXPECT_EQ(tag->GetAlignKind(), 2);
    // Codes above 5 are ignored, while 5 removes the attribute.
    tag->SetAlign(6);
    EXPECT_EQ(tag->GetAttribute(S("align")), S("center"));
    tag->SetAlign(5);
    EXPECT_FALSE(tag->HasAttribute(S("align")));
}

// A side in the inline style wins over one in the class style, and the align attribute is read
// only when neither gives a side. Codes 0 and 1 are left and right.
TEST(ImageFloat, GetTagFloat)
{
    Owner owner;
    const struct {
        const char *text;
        int expected;
    } cases[] = {
        {"<img>", 2},
        {"<img align=top>", 3},
        {"<img class=left align=top>", 0},
        {"<img class=left style=\"float:right\">", 1},
        {"<img class=left style=\"float:none\">", 0}, // float:none does not hide the class side
        {"<img class=plain align=bottom>", 4},
    };
    for (const auto &c : cases) {
        auto tag = TzpHtmlTag::CreateFromText(owner.Callbacks(), S(c.text));
        EXPECT_EQ(GetTagFloat(*tag, owner.sheet), c.expected) << c.text;
    }
    EXPECT_TRUE(IsFloatSide(0));
    EXPECT_TRUE(IsFloatSide(1));
    EXPECT_FALSE(IsFloatSide(2));
    EXPECT_TRUE(SameFloatSide(1, 1));
    // Two equal codes are not enough: both must be a side, and 2 is none.
    EXPECT_FALSE(SameFloatSide(2, 2));
    EXPECT_FALSE(SameFloatSide(0, 1));
}

// The float is kept in one place where possible. A side already given by the class needs no inline
// float, so class right with inline left, set to 1, just loses the inline float. The opposite side
// is written inline over the class. Without a side in any style, the align attribute carries the
// choice.
TEST(ImageFloat, ApplyTagFloatMatrix)
{
    // Each image starts with align="top"; results are the style and align attributes after.
    // "-" stands for an absent attribute.
    const struct {
        const char *classFloat; // class name: none, left, right
        const char *inlineStyle;
        // 0 to 4 are the codes of the align words, left to bottom; 5 asks for no alignment.
        int alignment;
        const char *style;
        const char *align;
    } cases[] = {
        // no float in any style
        {"", "", 0, "-", "left"},
        {"", "", 1, "-", "right"},
        {"", "", 2, "-", "middle"},
        {"", "", 3, "-", "top"},
        {"", "", 4, "-", "bottom"},
        {"", "", 5, "-", "-"},
        // a side in the inline style
        {"", "color:red;float:left;", 0, "color:red;float:left;", "-"},
        {"", "color:red;float:left;", 1, "color:red;float:right;", "-"},
        {"", "color:red;float:right;", 2, "color:red;", "middle"},
        {"", "color:red;float:right;", 5, "color:red;", "-"},
        {"", "float:left;", 4, "-", "bottom"},
        // float:none inline is no side
        {"", "color:red;float:none;", 0, "color:red;float:none;", "left"},
        {"", "color:red;float:none;", 2, "color:red;float:none;", "middle"},
        // a side in the class style
        {"left", "", 0, "-", "-"},
        {"left", "", 1, "float:right;", "top"},
        {"left", "", 2, "-", "middle"},
        {"left", "", 5, "-", "-"},
        {"right", "", 0, "float:left;", "top"},
        {"right", "", 1, "-", "-"},
        // both
        {"right", "color:red;float:left;", 1, "color:red;", "-"},
        {"right", "color:red;float:left;", 0, "color:red;float:left;", "top"},
        {"left", "color:red;float:right;", 2, "color:red;", "middle"},
        {"left", "color:red;float:none;", 0, "color:red;", "-"},
        {"left", "color:red;", 1, "color:red;float:right;", "top"},
    };
    for (const auto &c : cases) {
        // A new owner for each case, so inline styles added by an earlier case are not in the
        // sheet.
        Owner owner;
        // The starting align of "top" tells an attribute that was left alone from one that was
        // removed or rewritten.
        QString text = S("<img src=\"a.gif\" align=\"top\"");
        if (*c.classFloat)
            text += S(" class=\"") + S(c.classFloat) + u'"';
        if (*c.inlineStyle)
            text += S(" style=\"") + S(c.inlineStyle) + u'"';
        text += S(" />");
        auto tag = TzpHtmlTag::CreateFromText(owner.Callbacks(), text);
        ApplyTagFloat(*tag, c.alignment, owner.sheet, owner.Resolver());
        // An attribute that is missing and one that is empty would look the same without the "-".
        const auto attr = [&](const char *name) {
            return tag->HasAttribute(S(name)) ? tag->GetAttribute(S(name)) : S("-");
        };
        const std::string label = text.toStdString() + " -> " + std::to_string(c.alignment);
        EXPECT_EQ(attr("style"), S(c.style)) << label;
        EXPECT_EQ(attr("align"), S(c.align)) << label;
        EXPECT_EQ(attr("src"), S("a.gif")) << label;
        // The tag now shows the alignment asked for (a side in the class style stays in force
        // for the other alignments).
        const int shown = GetTagFloat(*tag, owner.sheet);
        // 5 is left out because it is never read back: a tag without align shows 2. With class
        // "left" and alignment 2 the tag still shows 0.
        if (c.alignment < 5 && (IsFloatSide(c.alignment) || !*c.classFloat)) {
            EXPECT_EQ(shown, c.alignment) << label;
        }
    }
}

// The codes differ from the alignments here: 2 writes an explicit float:none and 3 takes the float
// declaration out. On a tag without a style, 3 must not create an empty attribute.
TEST(ImageFloat, SetTagStyleFloat)
{
    Owner owner;
    auto tag = TzpHtmlTag::CreateFromText(owner.Callbacks(), S("<img>"));
    SetTagStyleFloat(*tag, 3, owner.sheet, owner.Resolver());
    EXPECT_FALSE(tag->HasAttribute(S("style")));
    SetTagStyleFloat(*tag, 2, owner.sheet, owner.Resolver());
    EXPECT_EQ(tag->GetAttribute(S("style")), S("float:none;"));
    // The new side replaces float:none instead of being added behind it.
    SetTagStyleFloat(*tag, 0, owner.sheet, owner.Resolver());
    EXPECT_EQ(tag->GetAttribute(S("style")), S("float:left;"));
    SetTagStyleFloat(*tag, 3, owner.sheet, owner.Resolver());
    EXPECT_FALSE(tag->HasAttribute(S("style"))); // nothing left: the empty text resolves to none
}
