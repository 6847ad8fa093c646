// Reading tag texts into name, kind and attributes, rendering them back, and the change hooks.
#include "htmldoc/zpTagParser.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// Joins the attributes in their stored order. The brackets make empty values and stray blanks
// visible, as in "x=[]" or "class=[x ]".
QString attributesOf(const TzpMarkupTag &tag)
{
    QStringList parts;
    for (int i = 0; i < tag.GetAttributeCount(); ++i)
        parts << tag.GetAttributeNameAt(i) + u'=' + u'[' + tag.GetAttributeValueAt(i) + u']';
    return parts.join(u' ');
}

// One tag text with what reading it must give and how it is rendered afterwards. quotedOnly is
// passed to the tag and makes it skip values that stand without quotes.
struct ReadCase {
    const char *text;
    bool quotedOnly;
    const char *name;
    // In these tables 0 is an opening tag, 1 a closing one and 2 one that closes itself with "/>".
    int kind;
    const char *attributes; // name=[value] ...
    const char *rendered;
};

} // namespace

TEST(MarkupTag, ReadsAndRendersTagTexts)
{
    // An unquoted value runs on over blanks until the next name with "=": in "x=b c d=e" the value
    // of x is "b c". A slash right before ">" makes the tag self-closing, even after an unclosed
    // quote, but one inside "a/b.gif" belongs to the value. Blanks at the start of a quoted value
    // are dropped, those at its end are kept. Text without a complete tag leaves the name empty
    // and renders as nothing.
    const ReadCase cases[] = {
        {"<A HREF=\"x.html\" Target=_blank>", false, "a", 0, "href=[x.html] target=[_blank]",
         "<a href=\"x.html\" target=\"_blank\">"},
        {"</P>", false, "p", 1, "", "</p>"},
        {"<br/>", false, "br", 2, "", "<br />"},
        {"<br />", false, "br", 2, "", "<br />"},
        {"<img src=a.gif/>", false, "img", 2, "src=[a.gif]", "<img src=\"a.gif\" />"},
        {"<img src=a/b.gif />", false, "img", 2, "src=[a/b.gif]", "<img src=\"a/b.gif\" />"},
        {"<p class='x'>", false, "p", 0, "class=[x]", "<p class=\"x\">"},
        {"<p class=x>", true, "p", 0, "", "<p>"},
        {"<p class=' x '>", true, "p", 0, "class=[x ]", "<p class=\"x \">"},
        {"<a x=b c d=e>", false, "a", 0, "x=[b c] d=[e]", "<a x=\"b c\" d=\"e\">"},
        {"<a x = \"1\"  y='2'>", false, "a", 0, "x=[1] y=[2]", "<a x=\"1\" y=\"2\">"},
        {"<a x=b=c y=1>", false, "a", 0, "", "<a>"},           // unreadable value ends reading
        {"<a x=b\"c\">", false, "a", 0, "x=[b]", "<a x=\"b\">"},
        {"<a title=\"abc/>", false, "a", 2, "title=[abc]", "<a title=\"abc\" />"},
        {"<a title=\"abc>", false, "a", 0, "title=[abc]", "<a title=\"abc\">"},
        {"<a x=>", false, "a", 0, "x=[]", "<a x=\"\">"},
        {"<a x=/>", false, "a", 2, "x=[]", "<a x=\"\" />"},
        {"<p x=1 \t>", false, "p", 0, "x=[1]", "<p x=\"1\">"},
        {"< p >", false, "p", 0, "", "<p>"},
        {"<>", false, "", 0, "", ""},
        {"no tag", false, "", 0, "", ""},
        {"<p", false, "", 0, "", ""},
        {"text <b> more", false, "b", 0, "", "<b>"},
        {"<!-- EDITING POSITION -->", false, "!--", 0, "", "<!-->"},
        {"<!DOCTYPE html>", false, "!doctype", 0, "", "<!doctype>"},
    };
    for (const auto &c : cases) {
        // The flags after the text are, in order: keep the case of names, let empty values delete
        // attributes, and read quoted values only.
        TzpMarkupTag tag(S(c.text), false, false, c.quotedOnly);
        EXPECT_EQ(tag.GetTagName(), S(c.name)) << c.text;
        EXPECT_EQ(tag.GetTagKind(), c.kind) << c.text;
        EXPECT_EQ(attributesOf(tag), S(c.attributes)) << c.text;
        // The rendered form is normalised, not the source text: names in lower case, values in
        // double quotes, a blank before "/>".
        EXPECT_EQ(tag.GetTagText(), S(c.rendered)) << c.text;
    }
}

TEST(MarkupTag, MinimizedAttributesDoNotEndReading)
{
    // A lone attribute name keeps the attributes after it; it reads as name="name".
    const ReadCase cases[] = {
        {"<td nowrap width=10>", false, "td", 0, "nowrap=[nowrap] width=[10]",
         "<td nowrap=\"nowrap\" width=\"10\">"},
        {"<input CHECKED type=\"checkbox\" name=x>", false, "input", 0,
         "checked=[checked] type=[checkbox] name=[x]",
         "<input checked=\"checked\" type=\"checkbox\" name=\"x\">"},
        {"<input checked/>", false, "input", 2, "checked=[checked]", "<input checked=\"checked\" />"},
        {"<input checked />", false, "input", 2, "checked=[checked]", "<input checked=\"checked\" />"},
        {"<img ismap src=\"a.gif\" width=\"20\">", true, "img", 0,
         "ismap=[ismap] src=[a.gif] width=[20]", "<img ismap=\"ismap\" src=\"a.gif\" width=\"20\">"},
        {"<p 'odd' class=x>", false, "p", 0, "", "<p>"}, // a quoted word is no attribute name
    };
    for (const auto &c : cases) {
        TzpMarkupTag tag(S(c.text), false, false, c.quotedOnly);
        EXPECT_EQ(tag.GetTagName(), S(c.name)) << c.text;
        EXPECT_EQ(tag.GetTagKind(), c.kind) << c.text;
        EXPECT_EQ(attributesOf(tag), S(c.attributes)) << c.text;
        EXPECT_EQ(tag.GetTagText(), S(c.rendered)) << c.text;
    }
    // Also on a tag whose empty values delete.
    TzpMarkupTag deleting(S("<td nowrap width=10>"), false, true, false);
    EXPECT_EQ(attributesOf(deleting), S("nowrap=[nowrap] width=[10]"));
}

TEST(MarkupTag, QuotesInValuesReadBackUnchanged)
{
    // The values cover double quotes alone, an apostrophe alone, both together, and a style text
    // as it occurs in practice.
    const char *values[] = {"say \"hi\"", "it's", "both \" and '", "font-family:\"Times New Roman\""};
    for (const char *v : values) {
        TzpMarkupTag tag(S("<p>"));
        tag.SetAttribute(S("title"), S(v));
        const QString text = tag.GetTagText();
        TzpMarkupTag again(text);
        // With at most one kind of quote in the value, the other kind can enclose it and the value
        // returns unchanged.
        if (!S(v).contains(u'\'') || !S(v).contains(u'"')) {
            EXPECT_EQ(again.GetAttribute(S("title")), S(v)) << text.toStdString();
        } else {
            // Both quote characters: the double quote is written as its entity.
            EXPECT_EQ(text, S("<p title=\"both &quot; and '\">"));
            // Reading does not turn the entity back, so this value differs from the one that was
            // set.
            EXPECT_EQ(again.GetAttribute(S("title")), S("both &quot; and '"));
        }
        // If a quote inside the value ended it too early, the rest could be read as further
        // attributes and the count would rise.
        EXPECT_EQ(again.GetAttributeCount(), 1) << text.toStdString();
    }
}

TEST(MarkupTag, CaseSensitiveTagsKeepNames)
{
    // With the first flag set, names are stored as written and looked up exactly.
    TzpMarkupTag tag(S("<Foo Bar=1>"), true, false, false);
    EXPECT_EQ(tag.GetTagName(), S("Foo"));
    EXPECT_TRUE(tag.HasAttribute(S("Bar")));
    EXPECT_FALSE(tag.HasAttribute(S("bar")));
    // By default both sides are folded, so any mix of cases finds the attribute.
    TzpMarkupTag folding(S("<Foo Bar=1>"));
    EXPECT_TRUE(folding.HasAttribute(S("BAR")));
    EXPECT_EQ(folding.GetAttribute(S("bAr")), S("1"));
}

TEST(MarkupTag, ParseKeepsExistingAttributesSetTagTextDoesNot)
{
    TzpMarkupTag tag(S("<p a=1>"));
    // ParseTagText replaces the name but adds to the attributes already there; SetTagText starts
    // from none.
    tag.ParseTagText(S("<div b=2>"));
    EXPECT_EQ(tag.GetTagName(), S("div"));
    EXPECT_EQ(attributesOf(tag), S("a=[1] b=[2]"));
    tag.SetTagText(S("<span c=3>"));
    EXPECT_EQ(attributesOf(tag), S("c=[3]"));
}

TEST(MarkupTag, IntegerAttributes)
{
    TzpMarkupTag tag(S("<td width=\"50%\" height=20 border=x10>"));
    // Starts at 0 so that the -1 seen after the first failure must come from the call.
    int32_t v = 0;
    EXPECT_FALSE(tag.GetIntegerAttribute(S("width"), v));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(tag.GetIntegerAttribute(S("height"), v));
    EXPECT_EQ(v, 20);
    // A leading "x" marks a hexadecimal number, so "x10" is 16.
    EXPECT_TRUE(tag.GetIntegerAttribute(S("border"), v));
    EXPECT_EQ(v, 16);
    // A missing attribute overwrites the 16 left by the call before; callers cannot keep a default
    // in the variable.
    EXPECT_FALSE(tag.GetIntegerAttribute(S("missing"), v));
    EXPECT_EQ(v, -1);
}

namespace {

// Records every hook and change notification.
class RecordingTag : public TzpMarkupTag {
public:
    // The base constructor gets an empty text, and its virtual calls would not reach the overrides
    // of this class yet, so the log starts empty.
    RecordingTag(bool emptyValueDeletes) : TzpMarkupTag(QString(), false, emptyValueDeletes, false)
    {
        OnChange = TNotifyEvent::Of<&RecordingTag::changed>(this);
    }
    QStringList log;

protected:
    void NameChanged(const QString &name) override { log << "name:" + name; }
    void KindChanged(uint8_t kind) override { log << QStringLiteral("kind:%1").arg(kind); }
    void AttributeChanged(const QString &name, const QString &value) override
    {
        log << "changed:" + name + u'=' + value;
    }
    void AttributeRemoved(const QString &name) override { log << "removed:" + name; }

private:
    void changed(void *sender)
    {
        // The sender arrives as an untyped pointer. Casting to the base class first makes sure
        // that the address compared is that of the base part, which need not equal the address of
        // the whole object.
        EXPECT_EQ(sender, static_cast<TzpMarkupTagParser *>(this));
        log << "change";
    }
};

} // namespace

TEST(MarkupTag, HooksAndNotifications)
{
    RecordingTag tag(true);
    // Kind, name and each attribute run their hook first and then notify. One more notification
    // closes the whole operation, which is why "change" stands twice at the end.
    tag.SetTagText(S("</X a=1>"));
    EXPECT_EQ(tag.log, (QStringList{"kind:1", "change", "name:x", "change", "changed:a=1", "change",
                                    "change"}));
    tag.log.clear();
    // The removal is logged under the folded name "a". The second call finds nothing to remove and
    // runs no hook, yet it still notifies.
    tag.SetAttribute(S("A"), QString()); // empty deletes
    tag.SetAttribute(S("b"), QString()); // missing stays missing
    EXPECT_EQ(tag.log, (QStringList{"removed:a", "change", "change"}));
    EXPECT_FALSE(tag.HasAttribute(S("a")));

    tag.log.clear();
    tag.SetAttribute(S("c"), S("1"));
    // Setting by index runs the hook but sends no notification, and an index past the end does
    // nothing at all. RemoveAttribute also stays without a notification and passes the name on as
    // the caller wrote it, here "C".
    tag.SetAttributeValueAt(0, S("2"));
    tag.SetAttributeValueAt(5, S("3"));
    tag.RemoveAttribute(S("C"));
    EXPECT_EQ(tag.log, (QStringList{"changed:c=1", "change", "changed:c=2", "removed:C"}));

    tag.log.clear();
    tag.SetAttribute(S("d"), S("1"));
    tag.SetAttribute(S("e"), S("2"));
    // Drops the entries made while setting up, so that only the clearing is compared.
    tag.log.clear();
    tag.ClearAttributes();
    // Each attribute is reported in its stored order, without any "change".
    EXPECT_EQ(tag.log, (QStringList{"removed:d", "removed:e"}));
    EXPECT_EQ(tag.GetAttributeCount(), 0);

    tag.log.clear();
    tag.SetInnerText(S("inner"));
    EXPECT_EQ(tag.log, QStringList{"change"});

    // Without the delete flag an empty value is stored. HasAttribute is needed to see this, since
    // GetAttribute returns an empty text for a missing attribute too.
    RecordingTag keeping(false);
    keeping.SetAttribute(S("a"), S("1"));
    keeping.SetAttribute(S("a"), QString());
    EXPECT_TRUE(keeping.HasAttribute(S("a")));
    EXPECT_EQ(keeping.GetAttribute(S("a")), QString());
}

TEST(MarkupTag, CopyCarriesEverythingAndRenderHook)
{
    TzpMarkupTag tag(S("<img src=a.gif alt='x' />"), false, true, false);
    tag.SetInnerText(S("inside"));
    // The function gets the pointer given beside it as its first argument and appends that text to
    // the rendered tag, so the "!" shows that the hook ran.
    tag.OnRender = TzpTagRenderEvent(
        [](void *data, const TzpMarkupTag *, QString &text) { text += *static_cast<QString *>(data); },
        new QString(QStringLiteral("!")));
    const TzpMarkupTag copy(tag);
    // Rendering the copy, not the source, shows that attributes, kind and hook were all carried
    // over.
    EXPECT_EQ(copy.GetTagText(), S("<img src=\"a.gif\" alt=\"x\" />!"));
    EXPECT_EQ(copy.GetInnerText(), S("inside"));
    EXPECT_TRUE(copy.EmptyValueDeletes());
    // The test frees the text itself, and only after the last rendering, because the hook reads it
    // each time.
    delete static_cast<QString *>(tag.OnRender.Data());
}

TEST(MarkupTag, OutOfRangeIndexes)
{
    TzpMarkupTag tag(S("<p a=1>"));
    // With one attribute only index 0 is valid; one past the end and a negative index both give an
    // empty text.
    EXPECT_EQ(tag.GetAttributeNameAt(1), QString());
    EXPECT_EQ(tag.GetAttributeValueAt(-1), QString());
    EXPECT_EQ(tag.GetAttribute(S("zz")), QString());
}

TEST(MarkupTagList, OwnsItsTags)
{
    // Counts destructions through a pointer, as the objects themselves are gone when the count is
    // read.
    struct Counted : TzpMarkupTag {
        explicit Counted(int *n) : n(n) {}
        ~Counted() override { ++*n; }
        int *n;
    };
    // Declared outside the block below so that it still exists when the list's destructor frees
    // the last tag.
    int freed = 0;
    {
        TzpMarkupTagList list;
        EXPECT_EQ(list.Add(std::make_unique<Counted>(&freed)), 0);
        EXPECT_EQ(list.Add(std::make_unique<Counted>(&freed)), 1);
        // Clear destroys the tags at once. The third one, added afterwards, is freed only when the
        // list leaves its scope, which brings the count from 2 to 3.
        list.Clear();
        EXPECT_EQ(freed, 2);
        list.Add(std::make_unique<Counted>(&freed));
    }
    EXPECT_EQ(freed, 3);
}

TEST(TagText, ExtractBody)
{
    QString body;
    // The body runs from the first "<" to the next ">", so text before it and the later ">" are
    // left out. Without both characters in that order there is no body.
    EXPECT_TRUE(ExtractTagBody(S("x<a b>c>"), body));
    EXPECT_EQ(body, S("a b"));
    EXPECT_FALSE(ExtractTagBody(S("a>b"), body));
    EXPECT_FALSE(ExtractTagBody(S("<a"), body));
    EXPECT_TRUE(IsMarkupWhitespace(u'\r'));
    // 160 is the no-break space, which is content and does not separate attributes.
    EXPECT_FALSE(IsMarkupWhitespace(QChar(160)));
}
