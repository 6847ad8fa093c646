// Attribute lists, styles, the style sheet's CSS text and the style context tree.
#include "htmldoc/zpCssParser.h"
#include "htmldoc/zpStyleSheets.h"

#include "tests/htmldoc/PrintQString.h"
#include "tests/htmldoc/stylesheets/FakeFontTarget.h"

#include <gtest/gtest.h>

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }

// Builds the list through a throwaway style, so it passes through the same declaration parsing as
// real styles. It is returned by value and outlives that style.
TzpCSSAttributeList listOf(const char *declarations)
{
    TzpStyle style(0, S(declarations));
    return style.Attributes;
}
} // namespace

// The output follows the list's own order, not that of the declarations: padding, margin,
// border-width come back as margin, padding, border. Four equal sides fold into one shorthand, but
// three equal sides or one that differs are written side by side. A lone 0 gains its unit, while
// "0 auto" is kept as text.
TEST(AttributeList, CssTextFoldsEqualSides)
{
    const struct {
        const char *declarations;
        const char *css;
    } cases[] = {
        {"margin:10px; color:red", "margin:10px;color:red;"},
        {"margin:10px; margin-left:5px; color:red",
         "margin-top:10px;margin-bottom:10px;margin-left:5px;margin-right:10px;color:red;"},
        {"border-width:1px; border-style:solid", "border:1px;border-style:solid;"},
        {"padding:2px; margin:0; border-width:3px", "margin:0px;padding:2px;border:3px;"},
        {"margin:50%", "margin:50%;"},
        {"margin:0 auto", "margin:0 auto;"},
        {"margin-top:1px; margin-bottom:1px; margin-left:1px",
         "margin-top:1px;margin-bottom:1px;margin-left:1px;"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(listOf(c.declarations).GetCssText(), S(c.css)) << c.declarations;
}

TEST(AttributeList, LineBreakAndIndent)
{
    TzpCSSAttributeList list = listOf("color:red; font-weight:bold");
    list.LineBreak = true;
    list.Indent = true;
    // The line break stands between the attributes and not after the last one, so the caller has
    // to add its own before a closing brace.
    EXPECT_EQ(list.GetCssText(), S("  font-weight:bold;\r\n  color:red;"));

    TzpCSSAttributeList single = listOf("background-color:red"); // one slot: no indent
    single.Indent = true;
    single.LineBreak = true;
    EXPECT_EQ(single.GetCssText(), S("background-color:red;"));
}

TEST(AttributeList, MergeRemoveEqualAndDelete)
{
    TzpCSSAttributeList list = listOf("color:blue; font-weight:bold");
    // The merged list wins where both have the attribute; what it lacks, here the weight, stays.
    list.Merge(listOf("color:red"));
    EXPECT_EQ(list.GetCssText(), S("font-weight:bold;color:red;"));

    // An attribute goes only if name and value both agree: the red colour is dropped, while the
    // weight differs and stays bold.
    TzpCSSAttributeList other = listOf("color:red; font-weight:normal");
    list.RemoveEqual(other);
    EXPECT_EQ(list.GetCssText(), S("font-weight:bold;"));

    TzpCSSAttributeList align;
    align.SetTextAlign(3);
    EXPECT_EQ(align.GetTextAlign(), 3);
    // Deleting empties the slot but does not shrink the list, so slot count and number of
    // attributes can differ. An absent alignment reads as 0.
    const int slotCount = align.SlotCount();
    align.DeleteAttribute(zpCss::TextAlign);
    EXPECT_FALSE(align.HasAttribute(zpCss::TextAlign));
    EXPECT_EQ(align.SlotCount(), slotCount);
    EXPECT_EQ(align.GetTextAlign(), 0);
    align.SetTextAlign(9); // a new attribute out of range is stored as left
    EXPECT_EQ(align.GetTextAlign(), 1);
    align.SetTextAlign(9); // an existing one takes the number as it is
    EXPECT_EQ(align.GetTextAlign(), 9);
    // An id beyond the slots gives null, so callers must check before they use the result.
    EXPECT_EQ(align.GetAttribute(99), nullptr);
}

TEST(AttributeList, SetAttributeCopiesAndEquals)
{
    TzpCSSAttributeList a;
    {
        TzpCSSColorAttribute red(S("red"));
        a.SetAttribute(red);
    } // the caller's attribute is gone; the list holds its own
    EXPECT_EQ(a.GetAttribute(zpCss::Color)->GetValueText(), S("red"));
    TzpCSSColorAttribute blue(S("blue"));
    // The pointer taken here must stay valid when the same attribute is set again: the new value
    // is assigned to the held object instead of replacing it.
    TzpCSSAttribute *held = a.GetAttribute(zpCss::Color);
    a.SetAttribute(blue);
    EXPECT_EQ(a.GetAttribute(zpCss::Color), held); // assigned in place
    EXPECT_EQ(held->GetValueText(), S("blue"));

    TzpCSSAttributeList b;
    b.SetAttribute(blue);
    EXPECT_TRUE(a.Equals(b));
    TzpCSSLengthAttribute width(zpCss::Width, S("3px"));
    b.SetAttribute(width);
    // Compared both ways round, because the lists differ in length and an extra attribute must be
    // noticed from either side.
    EXPECT_FALSE(a.Equals(b));
    EXPECT_FALSE(b.Equals(a));
    b.DeleteAttribute(zpCss::Width);
    EXPECT_TRUE(a.Equals(b)); // empty slots beyond the end count as empty

    const TzpCSSAttributeList copy(b);
    EXPECT_TRUE(copy.Equals(b));
    // The copy keeps emptied slots too, here the one left by the deleted width.
    EXPECT_EQ(copy.SlotCount(), b.SlotCount());
    // Fractions are rounded to whole pixels, not cut: 2.6 becomes 3. In the next line a keyword is
    // read back as its number.
    EXPECT_EQ(listOf("width:2.6px").GetLengthInPixels(zpCss::Width), 3);
    EXPECT_EQ(listOf("list-style-type:square").GetAttributeValue(zpCss::ListStyleType), 3);
}

TEST(AttributeList, ApplyChangesToCanvas)
{
    const TzpCSSAttributeList before = listOf("font-weight:bold; color:red; font-size:10pt");
    FakeFontTarget canvas;
    // The receiver describes what is already in force and the argument what is wanted. With equal
    // lists the canvas is not touched.
    before.ApplyChangesToCanvas(canvas, listOf("font-weight:bold; color:red; font-size:10pt"));
    EXPECT_TRUE(canvas.log.isEmpty());
    // Only differences are applied: the colour is equal and gives no entry, italic is new, and
    // bold turns off. The font size, missing from the wanted list, gives no entry either.
    before.ApplyChangesToCanvas(canvas, listOf("font-weight:normal; color:red; font-style:italic"));
    EXPECT_EQ(canvas.log, (QStringList{"italic=1", "bold=0"}));
    canvas.log.clear();
    // With the canvas at 12, the list's 10pt is a real change and appears as size=10.
    canvas.size = 12;
    before.ApplyToCanvas(canvas);
    EXPECT_EQ(canvas.log, (QStringList{"size=10", "bold=1", "color=000000ff"}));
}

// One string with a known attribute, a shorthand, an unknown name and a piece without a colon. The
// shorthand sets all four sides, the unknown pair is kept separately and written after the known
// ones, and the last piece is dropped.
TEST(Style, DeclarationsAndRules)
{
    TzpStyle style(1, S("color: red; margin: 4px; foo: bar; nothing"));
    style.Name = S("p");
    EXPECT_TRUE(style.Attributes.HasAttribute(zpCss::Color));
    for (int side : {zpCss::MarginTop, zpCss::MarginBottom, zpCss::MarginLeft, zpCss::MarginRight})
        EXPECT_EQ(style.Attributes.GetLengthInPixels(side), 4);
    EXPECT_EQ(style.UnknownAttributes.Count(), 1);
    EXPECT_EQ(style.UnknownAttributes.Values(S("foo")), S("bar"));
    EXPECT_EQ(style.GetCssRule(), S("p { margin:4px;color:red;foo:bar; }"));

    // The four layout switches are turned on together; afterwards only the brace switch is turned
    // off, which moves the opening brace up and changes nothing else.
    style.LineBreak = style.MultiLine = style.BraceOnOwnLine = style.IndentUnknown = true;
    EXPECT_EQ(style.GetCssRule(),
              S("p\r\n{\r\n  margin:4px;\r\n  color:red;\r\n  foo:bar;\r\n}"));
    style.BraceOnOwnLine = false;
    EXPECT_EQ(style.GetCssRule(), S("p {\r\n  margin:4px;\r\n  color:red;\r\n  foo:bar;\r\n}"));

    TzpStyle one(2, S("background-color:red")); // one slot: compact even when multi-line
    one.Name = S("x");
    one.IsClass = true;
    one.MultiLine = true;
    EXPECT_EQ(one.GetCssRule(), S(".x { background-color:red; }"));
    // A style without attributes gives no rule at all, not a selector with empty braces.
    TzpStyle empty(3, QString());
    EXPECT_EQ(empty.GetCssRule(), QString());
    EXPECT_EQ(empty.GetCssText(), QString());

    // An empty value removes the unknown attribute, and the name is matched without regard to
    // case: FOO removes foo.
    style.SetUnknownAttribute(S("FOO"), QString());
    EXPECT_EQ(style.UnknownAttributes.Count(), 0);
}

TEST(Style, BorderShorthands)
{
    // The parts of the shorthand are told apart by what they are: a length, a style word and a
    // colour.
    TzpStyle style(0, S("border: 2px dotted blue"));
    EXPECT_EQ(style.GetCssText(), S("border:2px;border-color:blue;border-style:dotted;"));

    // Without a length the width of that side becomes 0px. The colour is written for the whole
    // border, although only the left side was named.
    TzpStyle left(0, S("border-left: red"));
    EXPECT_EQ(left.GetCssText(), S("border-left-width:0px;border-color:red;"));

    // The first declaration sets all four widths to 1px and the second changes the top to 3px, so
    // the widths no longer fold into one.
    TzpStyle widths(0, S("border: 1px; border-top: 3px solid"));
    EXPECT_EQ(widths.GetCssText(),
              S("border-top-width:3px;border-bottom-width:1px;border-left-width:1px;"
                "border-right-width:1px;border-style:solid;"));
}

TEST(Style, ErrorsOfSetAttributeAsString)
{
    TzpStyle style(0, QString());
    // The message repeats the name as it was given, capital included. FAIL covers the case that
    // nothing is thrown.
    try {
        style.SetAttributeAsString(S("Foo"), S("1"));
        FAIL();
    } catch (const EzpHtmlEditCssParserUnknownAttributeException &e) {
        EXPECT_EQ(e.Message, S("TzpStyle.SetAttributeAsString: Unknown CSS attribute name \"Foo\""));
    }
}

TEST(Style, CloneAndDifference)
{
    TzpStyle style(4, S("color:red; x-y: z"));
    style.Name = S("q");
    style.IsClass = true;
    style.Output = false;
    // The clone takes over id, name, class mark, output flag and both kinds of attributes.
    const auto copy = style.Clone();
    EXPECT_EQ(copy->Id, 4);
    EXPECT_EQ(copy->GetSelectorName(), S(".q"));
    EXPECT_FALSE(copy->Output);
    EXPECT_TRUE(copy->SameAttributes(style));
    EXPECT_EQ(copy->UnknownAttributes.Count(), 1);
    // The copy turns blue and the original must stay red, which shows that they share no attribute
    // objects. Colours hold red in the lowest byte and blue in the third: 0x000000FF and
    // 0x00FF0000.
    copy->SetAttributeValue(zpCss::Color, 0x00FF0000);
    EXPECT_EQ(style.GetAttributeValue(zpCss::Color), 0x000000FF);

    // The result holds what the second text has and the first does not have in the same form: the
    // equal colour is left out and the changed weight is given with its new value.
    EXPECT_EQ(StyleDeclarationsDifference(S("color:red;font-weight:bold"),
                                          S("color:red;font-weight:normal")),
              S("font-weight:normal;"));
    EXPECT_EQ(TzpStyle(0, S("font-family: Arial")).GetAttributeText(zpCss::FontFamily), S("Arial"));
    EXPECT_EQ(TzpStyle(0, QString()).GetAttributeText(zpCss::FontFamily), QString());
    // The dot is added only where it is missing, and an empty name stays empty instead of becoming
    // a lone dot.
    EXPECT_EQ(ClassSelectorName(S("x")), S(".x"));
    EXPECT_EQ(ClassSelectorName(S(".x")), S(".x"));
    EXPECT_EQ(ClassSelectorName(QString()), QString());
}

TEST(StyleSheet, StylesAndKeys)
{
    TzpStyleSheet sheet;
    // A new sheet already holds the empty style under id 0, so added styles start at 1. It does
    // not appear in the CSS text.
    EXPECT_EQ(sheet.GetCount(), 1);
    EXPECT_EQ(sheet.GetStyle(0)->Name, S("internal-empty"));
    EXPECT_EQ(sheet.GetEmptyStyleId(), 0);
    EXPECT_EQ(sheet.GetCssText(), QString());

    const int p = sheet.AddStyle(S("P"), false, true, S("color:red"));
    // Names are matched without regard to case, and adding a name that exists returns its id and
    // leaves the style as it is: the colour remains red.
    EXPECT_EQ(sheet.AddStyle(S("p"), false, true, S("color:blue")), p);
    EXPECT_EQ(sheet.GetStyle(p)->GetAttributeValue(zpCss::Color), 0x000000FF);
    // A class and a tag of the same name are two styles. Lookup tells them apart by the leading
    // dot.
    const int classX = sheet.AddStyle(S("x"), true, true, QString());
    const int tagX = sheet.AddStyle(S("x"), false, true, QString());
    EXPECT_NE(classX, tagX);
    EXPECT_EQ(sheet.IndexOfStyle(S(".X")), classX);
    EXPECT_EQ(sheet.IndexOfStyle(S("x")), tagX);
    EXPECT_EQ(sheet.IndexOfStyle(S("y")), -1);
    EXPECT_EQ(sheet.GetStyleByName(S("y")), nullptr);
    EXPECT_EQ(sheet.GetStyle(99), nullptr);
    EXPECT_EQ(sheet.GetStyle(-1), nullptr);
    EXPECT_EQ(sheet.GetLastStyleId(), 3);

    // The sheet takes ownership of the style and files it under its own next id, 4, whatever id
    // the style was made with.
    auto ready = std::make_unique<TzpStyle>(0, S("float:right"));
    ready->Name = S("img");
    EXPECT_EQ(sheet.AddStyleObject(std::move(ready)), 4);
    EXPECT_EQ(sheet.IndexOfStyle(S("IMG")), 4);
    // 1 stands for right; 2 is the answer both for a style without float and for an id that does
    // not exist.
    EXPECT_EQ(sheet.GetFloat(4), 1);
    EXPECT_EQ(sheet.GetFloat(p), 2);
    EXPECT_EQ(sheet.GetFloat(-1), 2);
    EXPECT_TRUE(sheet.StyleHasAttribute(4, zpCss::Float));
    EXPECT_FALSE(sheet.StyleHasAttribute(42, zpCss::Float));
}

TEST(StyleSheet, CompactAndBeautifiedText)
{
    TzpStyleSheet sheet;
    sheet.AddStyle(S("p"), false, true, S("color: red; margin: 4px; foo: bar"));
    // Its output flag is off, so this style is in the sheet but is left out of the text.
    sheet.AddStyle(S("hidden"), false, false, S("color: blue"));
    sheet.AddStyle(S("note"), true, true, S("background-color: yellow"));
    EXPECT_EQ(sheet.GetCssText(),
              S("p { margin:4px;color:red;foo:bar; }\r\n.note { background-color:yellow; }"));
    sheet.Beautify = true;
    EXPECT_EQ(sheet.GetCssText(),
              S("p\r\n{\r\n  margin:4px;\r\n  color:red;\r\n  foo:bar;\r\n}\r\n"
                ".note { background-color:yellow; }"));
    // The empty style writes no rule, but the line break before it is still written, so the text
    // now ends with one.
    sheet.AddStyle(S("empty"), false, true, QString());
    sheet.Beautify = false;
    EXPECT_EQ(sheet.GetCssText(),
              S("p { margin:4px;color:red;foo:bar; }\r\n.note { background-color:yellow; }\r\n"));
}

namespace {
// Notes each question as "style/attribute" and answers through ioDelete, where true drops the
// attribute and false keeps it.
struct UnknownHandler {
    bool deleteIt = false;
    QStringList calls;
    void Handle(void *sender, const QString &style, const QString &attribute, bool &ioDelete)
    {
        calls << style + u'/' + attribute;
        ioDelete = deleteIt;
    }
};
} // namespace

TEST(StyleSheet, SetStyleAttributeAndUnknownHandler)
{
    TzpStyleSheet sheet;
    // An unset event leaves nobody to decide about the unknown name, so the call raises.
    EXPECT_THROW(sheet.SetStyleAttribute(S("p"), S("foo"), S("1"), false, {}),
                 EzpHtmlEditCssParserUnknownAttributeException);
    UnknownHandler handler;
    handler.deleteIt = true;
    const auto event = TUnknownStyleAttributeEvent::Of<&UnknownHandler::Handle>(&handler);
    sheet.SetStyleAttribute(S("p"), S("foo"), S("1"), false, event);
    EXPECT_EQ(sheet.GetStyleByName(S("p"))->UnknownAttributes.Count(), 0);
    handler.deleteIt = false;
    sheet.SetStyleAttribute(S("p"), S("foo"), S("1"), false, event);
    EXPECT_EQ(sheet.GetStyleByName(S("p"))->UnknownAttributes.Values(S("foo")), S("1"));
    // The handler was asked both times; its first answer was not remembered.
    EXPECT_EQ(handler.calls, (QStringList{"p/foo", "p/foo"}));
    // The style n does not exist yet and is made on the way, as a class because of the flag.
    sheet.SetStyleAttribute(S("n"), S("color"), S("red"), true, event);
    EXPECT_TRUE(sheet.StyleHasAttribute(sheet.IndexOfStyle(S(".n")), zpCss::Color));
}

namespace {
// Counts its notifications only, so the tests can tell one call from two.
struct TreeListener {
    int calls = 0;
    void Changed(void *) { ++calls; }
};
} // namespace

TEST(StyleContextTree, ResolvesAndCachesPaths)
{
    TzpStyleSheet sheet;
    const int body = sheet.AddStyle(S("body"), false, true, S("color:black; font-size:10pt"));
    const int p = sheet.AddStyle(S("p"), false, true, S("color:red"));
    const int em = sheet.AddStyle(S("note"), true, true, S("font-weight:bold"));
    TzpStyleContextTree tree(&sheet);

    // The empty path stands for the body style, from which the other paths inherit.
    TzpCSSAttributeList *root = tree.GetAttributesFor({});
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetCssText(), S("font-size:10pt;color:black;"));
    // Same pointer, not just equal content: a path once resolved is kept and handed out again.
    EXPECT_EQ(tree.GetAttributesFor({}), root);
    (void)body;

    // The zeros are the id of the empty style and add nothing. The size comes down from body,
    // while the colour of p replaces black.
    TzpCSSAttributeList *pathP = tree.GetAttributesFor({p, 0, 0});
    ASSERT_TRUE(pathP);
    EXPECT_EQ(pathP->GetCssText(), S("font-size:10pt;color:red;"));
    EXPECT_EQ(tree.GetAttributesFor({p, 0, 0}), pathP);
    EXPECT_EQ(tree.GetAttributesFor({p, em})->GetCssText(), S("font-size:10pt;font-weight:bold;color:red;"));
    // One unknown id makes the whole path fail with null; there is no partial result.
    EXPECT_EQ(tree.GetAttributesFor({99}), nullptr);

    TreeListener a, b;
    tree.AddChangeHandler(TNotifyEvent::Of<&TreeListener::Changed>(&a));
    tree.AddChangeHandler(TNotifyEvent::Of<&TreeListener::Changed>(&b));
    // Clearing tells each registered handler once. The path is then asked for again instead of
    // using pathP, and gives the same attributes.
    tree.Clear();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    TzpCSSAttributeList *again = tree.GetAttributesFor({p, 0, 0});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetCssText(), S("font-size:10pt;color:red;"));
    // The handler is removed with a newly made event, so events are matched by object and method.
    // Only b hears the second clearing.
    tree.RemoveChangeHandler(TNotifyEvent::Of<&TreeListener::Changed>(&a));
    tree.Clear();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 2);
}

TEST(StyleContextTree, StylesAddedAfterNodesWereMade)
{
    // Nodes made before a style existed get a slot for it when the style is asked for.
    TzpStyleSheet sheet;
    sheet.AddStyle(S("body"), false, true, S("color:black"));
    const int p = sheet.AddStyle(S("p"), false, true, S("color:red"));
    TzpStyleContextTree tree(&sheet);
    // Resolving this path makes the nodes while the sheet is still small.
    ASSERT_TRUE(tree.GetAttributesFor({p}));
    int late = 0;
    // Forty more styles push the ids well past those known when the nodes were made; late ends as
    // the id of the last one.
    for (int i = 0; i < 40; ++i)
        late = sheet.AddStyle(QStringLiteral("late%1").arg(i), true, true, S("font-weight:bold"));
    TzpCSSAttributeList *list = tree.GetAttributesFor({p, late});
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCssText(), S("font-weight:bold;color:red;"));
    // The same two styles the other way round, so the late style is now looked up directly below
    // the root.
    EXPECT_EQ(tree.GetAttributesFor({late, p})->GetCssText(), S("font-weight:bold;color:red;"));
}

TEST(StyleContextTree, DestroyedSheetUnbindsTheTree)
{
    // Held by pointer so that the sheet can be destroyed while the tree lives on.
    auto sheet = std::make_unique<TzpStyleSheet>();
    sheet->AddStyle(S("body"), false, true, S("color:black"));
    TzpStyleContextTree tree(sheet.get());
    TreeListener listener;
    tree.AddChangeHandler(TNotifyEvent::Of<&TreeListener::Changed>(&listener));
    ASSERT_TRUE(tree.GetAttributesFor({}));
    sheet.reset();
    // The tree drops its pointer to the sheet, tells its listeners once, and from then on answers
    // null for any path, even the one it had resolved before.
    EXPECT_EQ(tree.GetStyleSheet(), nullptr);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(tree.GetAttributesFor({}), nullptr);

    // A tree destroyed first leaves the sheet without its notification.
    TzpStyleSheet other;
    { TzpStyleContextTree shortLived(&other); }
    // If the notification were still set, destroying the sheet at the end of the test would call
    // into a tree that no longer exists.
    EXPECT_FALSE(other.OnDestroyNotify);
}
