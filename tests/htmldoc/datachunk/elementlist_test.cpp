// The element list: linking, adding content, copies, focusing and the element classes.
#include "ChunkCases.h"

#include "htmldoc/zpLookupLists.h"

namespace {
// Checks TzpDataChunk as a doubly linked list of elements: linking and unlinking, extracting parts
// into chunks of their own, adding tags and text, cloning, focusing a range and classifying
// elements. Most tests are tables of rows that compare dumps, while those that look at ids,
// pointers or lifetimes build their chunks directly. Elements pass to the chunk when they are
// linked in; once unlinked, they belong to the caller until they are freed or linked again. Focus
// narrows the chunk to a range that First, Last and the operations then treat as the whole, until
// Unfocus joins the rest back on.
std::unique_ptr<TzpHtmlTag> Tag(const char *text)
{
    return TzpHtmlTag::CreateFromText({}, QString::fromUtf8(text));
}
} // namespace

TEST(ElementList, Linking)
{
    // The flag of InsertElement means after the target when true, but that of InsertElementAtCaret
    // means before the caret: b with true and x with false turn a|c into ab|xc. An unlinked
    // element keeps its own Next pointer, and the row that unlinks one has to free it. ExtractUpTo
    // includes the given element, and takes the whole chunk when given null. ExtractTagPair
    // accepts either tag of the pair, and answers null without changing the chunk if the partner
    // is absent.
    RunCases({
        ROW("", OP(c.AppendElement(NewCharElement(u'a')); c.PrependElement(NewCharElement(u'b'));
                   return D(c);), "ba"),
        ROW("", OP(c.PrependElement(NewCaretElement()); c.AppendElementAfterLast(NewMarkerElement(2));
                   return D(c);), "|[2]"),
        ROW("ac", OP(c.InsertElement(NewCharElement(u'b'), E(c, "a"), true);
                     c.InsertElement(NewCharElement(u'0'), E(c, "a"), false);
                     c.InsertElement(NewCharElement(u'd'), E(c, "c"), true); return D(c);), "0abcd"),
        ROW("a|c", OP(c.InsertElementAtCaret(NewCharElement(u'b'), true);
                      c.InsertElementAtCaret(NewCharElement(u'x'), false); return D(c);), "ab|xc"),
        ROW("abc", OP(TzpChunkElement *a = E(c, "a"); c.UnlinkElement(a);
                      QString s = D(c) + "/" + B(a->Next == E(c, "b")); FreeChunkElement(a); return s;),
            "bc/true"),
        ROW("abc", OP(c.DeleteElement(E(c, "c"), true); c.DeleteElement(E(c, "a"), true); return D(c);), "b"),
        ROW("abc", OP(QString s = Desc(c, c.DeleteElementGetNext(E(c, "b"), true)); return s + " " + D(c);), "c@1 ac"),
        ROW("abc", OP(QString s = Desc(c, c.DeleteElementGetNext(E(c, "c"), true)); return s + " " + D(c);), "nil ab"),
        ROW("a[1]b[2]", OP(c.DeleteFirstOfKind(zpElementMarker); c.DeleteFirstOfKind(zpElementCaret);
                           return D(c);), "ab[2]"),
        ROW("abcde", OP(c.DeleteRange(E(c, "b"), E(c, "d")); return D(c);), "ae"),
        ROW("abcde", OP(c.MoveRange(E(c, "a"), E(c, "b"), true, E(c, "e")); return D(c);), "cdeab"),
        ROW("abcde", OP(c.MoveRange(E(c, "d"), E(c, "e"), false, E(c, "a")); return D(c);), "deabc"),
        ROW("abc", OP(c.MoveElementAfter(E(c, "a"), E(c, "c")); return D(c);), "bca"),
        ROW("abc", OP(c.MoveElementBefore(E(c, "c"), E(c, "a")); return D(c);), "cab"),
        ROW("abc", OP(c.MoveElementBefore(E(c, "b"), E(c, "b")); return D(c);), "abc"),
        // A detached range linked into an empty chunk becomes the chunk, target unused.
        ROW("xy", OP(TzpChunkElement *x = E(c, "x"), *y = E(c, "y"); c.UnlinkRange(x, y);
                     QString s = D(c); c.LinkRange(x, y, true, nullptr); return s + "/" + D(c);), "/xy"),
        ROW("abcd", OP(auto part = c.ExtractRange(E(c, "b"), E(c, "c")); return D(c) + "/" + D(*part);), "ad/bc"),
        ROW("abcd", OP(auto part = c.ExtractUpTo(E(c, "b")); return D(c) + "/" + D(*part);), "cd/ab"),
        ROW("abcd", OP(auto part = c.ExtractUpTo(nullptr); return D(c) + "/" + D(*part);), "/abcd"),
        ROW("x<b>y<i>z</i></b>w", OP(auto part = c.ExtractTagPair(E(c, "</b>")); return D(c) + "/" + D(*part);),
            "xw/<b>y<i>z</i></b>"),
        ROW("x<b>y", OP(QString s = B(c.ExtractTagPair(E(c, "<b>")) == nullptr); return s + "/" + D(c);), "true/x<b>y"),
    });
}

TEST(ElementList, WholeChunks)
{
    // InsertChunk moves the elements instead of copying them, so the other chunk is empty
    // afterwards. A null target appends at the end even though the flag says before.
    // CreateFromChunk empties its source in the same way.
    RunCases({
        ROW("ab", OP(auto other = chunktext::Parse("xy"); c.InsertChunk(*other, E(c, "a"), true);
                     return D(c) + "/" + B(other->IsEmpty());), "axyb/true"),
        ROW("ab", OP(auto other = chunktext::Parse("xy"); c.InsertChunk(*other, nullptr, false); return D(c);),
            "abxy"),
        ROW("", OP(auto other = chunktext::Parse("xy"); c.InsertChunk(*other, nullptr, false); return D(c);), "xy"),
        ROW("ab", OP(auto other = chunktext::Parse("xy"); c.InsertChunkAtHead(*other); return D(c);), "xyab"),
        ROW("ab", OP(TzpDataChunk empty; c.InsertChunk(empty, E(c, "a"), false); return D(c);), "ab"),
        ROW("a|b", OP(auto moved = TzpDataChunk::CreateFromChunk(c); return D(c) + "/" + D(*moved);), "/a|b"),
    });
}

TEST(ElementList, UnlinkingTheWholeChunkKeepsTheRange)
{
    auto c = chunktext::Parse("a<b>c</b>");
    // Both ends must be read before UnlinkRange, since the chunk has no pointers to them
    // afterwards. The links inside the range survive, which lets DumpList walk it and
    // CreateFromRange take it over.
    TzpChunkElement *first = c->First, *last = c->Last;
    c->UnlinkRange(first, last);
    EXPECT_TRUE(c->IsEmpty());
    EXPECT_EQ(c->Last, nullptr);
    EXPECT_EQ(chunktext::DumpList(first), QStringLiteral("a<b>c</b>"));
    auto range = TzpDataChunk::CreateFromRange(first, last);
    EXPECT_EQ(D(*range), QStringLiteral("a<b>c</b>"));
}

TEST(ElementList, ExtractTagPairAndContent)
{
    // The first result gets the two tags and the second what stood between them. An empty pair
    // gives an empty second chunk, not a null one. Null in both means that no closing tag was
    // found, and then nothing has been removed.
    RunCases({
        ROW("x<b></b>y", OP(std::unique_ptr<TzpDataChunk> outer, inner;
                           c.ExtractTagPairAndContent(E(c, "<b>"), outer, inner);
                           return D(c) + "/" + D(*outer) + "/" + D(*inner) + "/" + B(inner->IsEmpty());),
            "xy/<b></b>//true"),
        ROW("x<p>a<b>b</b></p>y", OP(std::unique_ptr<TzpDataChunk> outer, inner;
                                    c.ExtractTagPairAndContent(E(c, "<p>"), outer, inner);
                                    return D(c) + "/" + D(*outer) + "/" + D(*inner);),
            "xy/<p></p>/a<b>b</b>"),
        ROW("<p>a", OP(std::unique_ptr<TzpDataChunk> outer, inner;
                      c.ExtractTagPairAndContent(E(c, "<p>"), outer, inner);
                      return B(!outer && !inner) + "/" + D(c);), "true/<p>a"),
    });
}

TEST(ElementList, AddingContent)
{
    // AppendText folds a run of blanks and line ends into one space, also at the start of the
    // text. InsertTextAtCaret keeps line structure instead: CR LF and a lone CR each become a br,
    // while a lone LF stays a character. Its text lands before the caret, marked as selected when
    // the flag is true, and nothing is inserted if the chunk has no caret.
    RunCases({
        ROW("a", OP(c.AppendTag(Tag("</b>")); c.PrependTag(Tag("<b>")); return D(c);), "<b>a</b>"),
        ROW("", OP(c.PrependTag(Tag("<br />")); return D(c);), "<br />"),
        ROW("ac", OP(TzpChunkElement *t = c.InsertTag(Tag("<i>"), E(c, "c"), false);
                     c.InsertChar(u'b', t, true); return D(c);), "a<i>bc"),
        ROW("|", OP(c.InsertText(QStringLiteral("ab"), E(c, "|"), true); return D(c);), "|ab"),
        ROW("|", OP(c.InsertText(QStringLiteral("ab"), E(c, "|"), false); return D(c);), "ab|"),
        ROW("x", OP(c.InsertText(QString(), E(c, "x"), false); return D(c);), "x"),
        ROW("", OP(c.AppendText(QStringLiteral("a\r\n\tb  c")); return D(c);), "a b c"),
        ROW("", OP(c.AppendText(QStringLiteral("  a \n b")); return D(c);), " a b"),
        // Nothing is compared with what the chunk held before: both spaces stay.
        ROW("x ", OP(c.AppendText(QStringLiteral(" y")); return D(c);), "x  y"),
        ROW("a", OP(c.AppendCaret(); return D(c);), "a|"),
        ROW("<p>|</p>", OP(c.InsertTextAtCaret(QStringLiteral("x\r\ny\rz\n"), false); return D(c);),
            "<p>x<br />y<br />z&#10;|</p>"),
        ROW("a|", OP(c.InsertTextAtCaret(QStringLiteral("bc"), true); return D(c);), "a«bc»|"),
        ROW("ab", OP(c.InsertTextAtCaret(QStringLiteral("x"), false); return D(c);), "ab"),
    });
}

TEST(ElementList, QueriesOverTheWholeChunk)
{
    // HasInnerElements asks for something between the first and last element, so two elements are
    // not enough. WhichIdComesFirst goes by list order, not by argument order; an id that is not
    // in the chunk loses to one that is, and 0 comes back if neither is there. FindElementOfKind
    // counts the start element itself as a candidate. With a null start it begins at the end when
    // searching backwards, which is why the first search finds c at index 4.
    RunCases({
        ROW("", OP(return B(c.IsEmpty()) + B(c.HasInnerElements()) + N(c.GetFirstElementId());), "truefalse0"),
        ROW("ab", OP(return B(c.HasInnerElements());), "false"),
        ROW("abc", OP(return B(c.HasInnerElements()) + B(c.ContainsElement(E(c, "c")));), "truetrue"),
        ROW("abc", OP(return B(c.GetFirstElementId() == E(c, "a")->Id);), "true"),
        ROW("abc", OP(return Desc(c, c.FindElementById(E(c, "b")->Id)) + " " + Desc(c, c.FindElementById(-5));),
            "b@1 nil"),
        ROW("abc", OP(const int32_t a = E(c, "a")->Id, b = E(c, "c")->Id;
                      return N(c.WhichIdComesFirst(b, a) == a) + N(c.WhichIdComesFirst(-1, b) == b) +
                             N(c.WhichIdComesFirst(-1, -2));), "110"),
        ROW("a|b[1]c", OP(return Desc(c, c.FindElementOfKind(zpElementChar, nullptr, false)) + " " +
                                Desc(c, c.FindElementOfKind(zpElementChar, E(c, "|"), true)) + " " +
                                Desc(c, c.FindElementOfKind(zpElementChar, E(c, "a"), true)) + " " +
                                Desc(c, c.FindElementOfKinds(zpKindBit(zpElementCaret) | zpKindBit(zpElementMarker),
                                                             nullptr, false)) + " " +
                                Desc(c, c.FindElementOfKind(zpElementObject, nullptr, true));),
            "c@4 b@2 a@0 [1]@3 nil"),
    });
    EXPECT_TRUE(TzpDataChunk::IsNilOrEmpty(nullptr));
    EXPECT_TRUE(TzpDataChunk::IsNilOrEmpty(chunktext::Parse("").get()));
    // A caret is an element like the others, so a chunk that holds nothing else is not empty.
    EXPECT_FALSE(TzpDataChunk::IsNilOrEmpty(chunktext::Parse("|").get()));
}

TEST(ElementList, CloneCopiesEveryElementWithItsId)
{
    chunktext::StyleOwner owner;
    auto source = owner.Parse("«<p class=\"plain\">a{pic}»|«[3]»b</p>");
    // These fields do not show in the dump, so they get values here and are compared one by one on
    // the clone.
    TzpChunkElement *a = chunktext::Find(*source, "a");
    a->AnnotationFlag = 1;
    a->AnnotationGroup = 9;
    a->AnnotationOwner = &owner;
    a->Placeholder = 1;
    // Resolves the class style and so fills the cache in the tag. Without a resolved id here, the
    // later comparison of ClassStyleId would say little about whether the cache is copied.
    ASSERT_GE(source->First->Tag->GetClassStyleId(), 0);

    // The argument of Clone drops the selection: with true the angle quotes vanish from the dump
    // and Selected is 0 throughout, while everything else is kept.
    for (bool clear : {false, true}) {
        auto clone = source->Clone(clear);
        EXPECT_EQ(D(*clone), clear ? QStringLiteral("<p class=\"plain\">a{pic}|[3]b</p>")
                                   : D(*source));
        // The loop goes on while either list has elements left, so a clone that is too short or
        // too long fails the assertion instead of passing unnoticed.
        for (TzpChunkElement *s = source->First, *k = clone->First; s || k; s = s->Next, k = k->Next) {
            ASSERT_TRUE(s && k);
            EXPECT_EQ(k->Id, s->Id);
            EXPECT_EQ(k->Kind, s->Kind);
            // The object pointer is shared between source and clone, unlike the tag, which each
            // element owns.
            EXPECT_EQ(k->Object, s->Object);
            EXPECT_EQ(k->Selected, clear ? 0 : s->Selected);
            if (s->Kind == zpElementTag) {
                EXPECT_NE(k->Tag.get(), s->Tag.get()) << "a tag is copied, not shared";
                EXPECT_EQ(k->Tag->ClassStyleId, s->Tag->ClassStyleId) << "the caches go along";
            }
        }
        TzpChunkElement *ka = chunktext::Find(*clone, "a");
        EXPECT_EQ(ka->AnnotationFlag, 1);
        EXPECT_EQ(ka->AnnotationGroup, 9);
        EXPECT_EQ(ka->AnnotationOwner, &owner);
        EXPECT_EQ(ka->Placeholder, 1);
    }
    // The clones are gone: the source is whole, tags and object references included.
    EXPECT_EQ(D(*source), QStringLiteral("«<p class=\"plain\">a{pic}»|«[3]»b</p>"));

    // Unlike Clone, CopyChunkElement gives the copy a new id. The copy is in no chunk, so it has
    // to be freed by hand.
    TzpChunkElement *fresh = CopyChunkElement(a, true);
    EXPECT_NE(fresh->Id, a->Id);
    EXPECT_EQ(fresh->Char, a->Char);
    FreeChunkElement(fresh);
    FreeChunkElement(nullptr);
}

TEST(ElementList, ResetTagStyleCaches)
{
    chunktext::StyleOwner owner;
    auto c = owner.Parse("<p class=\"plain\" style=\"color:red\">x</p>");
    TzpHtmlTag &p = *c->First->Tag;
    // The three getters fill the caches that the reset must clear. Without these calls the fields
    // could still be unresolved from the start, and the checks at the end would prove nothing.
    p.GetTagStyleId();
    p.GetClassStyleId();
    p.GetInlineStyleId();
    ASSERT_NE(p.ClassStyleId, zpStyleUnresolved);
    c->ResetTagStyleCaches();
    EXPECT_EQ(p.TagStyleId, zpStyleUnresolved);
    EXPECT_EQ(p.ClassStyleId, zpStyleUnresolved);
    EXPECT_EQ(p.InlineStyleId, zpStyleUnresolved);
}

TEST(ElementList, Focus)
{
    // During focus, appending and prepending work at the ends of the range: x lands before e, and
    // the caret before the p. Unfocus has to repair First and Last when the range touched an end
    // of the chunk. With a and b deleted, First becomes c; with c and d deleted, Last becomes b;
    // with all four deleted, the chunk is empty. A null end is refused like a reversed range, and
    // Unfocus without a focus changes nothing.
    RunCases({
        // Operations see only the range; Unfocus joins it back.
        ROW("ab<p>cd</p>ef", OP(c.Focus(E(c, "<p>"), E(c, "</p>"));
                                QString inside = D(c);
                                c.AppendText(QStringLiteral("x")); c.PrependElement(NewCaretElement());
                                c.Unfocus(); return inside + " " + D(c);),
            "<p>cd</p> ab|<p>cd</p>xef"),
        // A range at the head emptied: the first element is the one after it.
        ROW("abcd", OP(c.Focus(E(c, "a"), E(c, "b")); c.DeleteRange(c.First, c.Last);
                      c.Unfocus(); return D(c) + " " + Desc(c, c.First);), "cd c@0"),
        // A range at the tail emptied: Last is the element before it.
        ROW("abcd", OP(c.Focus(E(c, "c"), E(c, "d")); c.DeleteRange(c.First, c.Last);
                      c.Unfocus(); return D(c) + " " + Desc(c, c.Last);), "ab b@1"),
        ROW("abcd", OP(c.Focus(E(c, "b"), E(c, "c")); c.DeleteRange(c.First, c.Last);
                      c.Unfocus(); return D(c);), "ad"),
        ROW("abcd", OP(c.Focus(E(c, "a"), E(c, "d")); c.DeleteRange(c.First, c.Last);
                      c.Unfocus(); return D(c) + B(c.IsEmpty());), "true"),
        // The range's own new first and last stay the chunk's where it touched the ends.
        ROW("abcd", OP(c.Focus(E(c, "a"), E(c, "b")); c.PrependElement(NewCaretElement());
                      c.Unfocus(); return D(c) + " " + Desc(c, c.First);), "|abcd |@0"),
        ROW("abcd", OP(c.Focus(E(c, "c"), E(c, "d")); c.AppendCaret();
                      c.Unfocus(); return D(c) + " " + Desc(c, c.Last);), "abcd| |@4"),
        ROW("abc", OP(QString s = B(c.Focus(nullptr, E(c, "a"))); s += B(c.Focus(E(c, "a"), nullptr)); return s + B(c.IsFocused()) + D(c);),
            "falsefalsefalseabc"),
        // A last that comes before the first is refused instead of cutting the list apart.
        ROW("abc", OP(QString s = B(c.Focus(E(c, "c"), E(c, "a"))); return s + B(c.IsFocused()) + D(c);), "falsefalseabc"),
        ROW("abc", OP(c.Unfocus(); return D(c);), "abc"),
        ROW("a|b", OP(c.Focus(E(c, "|"), E(c, "|")); QString s = D(c); c.Unfocus(); return s + D(c);), "|a|b"),
    });
}

TEST(ElementList, FocusBlocks)
{
    // FocusBlock takes the innermost block around the element, so b gives the p and c the div.
    // Outside a block it leaves the chunk as it was, which TryFocusBlock reports as false. The Try
    // form is no protection from a missing marker: TryFocusMarkedBlock answers false for a marker
    // outside a block but still raises if the marker does not exist. The focus on selected
    // elements runs from the first selected one to the last, even if that cuts through blocks.
    RunCases({
        ROW("x<div>a<p>b</p>c</div>y", OP(c.FocusBlock(E(c, "b")); return D(c);), "<p>b</p>"),
        ROW("x<div>a<p>b</p>c</div>y", OP(c.FocusBlock(E(c, "c")); return D(c);), "<div>a<p>b</p>c</div>"),
        ROW("x<div>a<p>b</p>c</div>y", OP(c.FocusBlock(E(c, "x")); return D(c);), "x<div>a<p>b</p>c</div>y"),
        ROW("x<p>b", OP(c.FocusBlock(E(c, "b")); return D(c);),
            "raises: TzpDataChunk.FocusBlock: could not find block end tag!"),
        ROW("x<div>a</div>y", OP(QString s = B(c.TryFocusBlock(E(c, "y"))); return s + D(c);), "falsex<div>a</div>y"),
        ROW("x<div>a</div>y", OP(QString s = B(c.TryFocusBlock(E(c, "a"))); return s + D(c);), "true<div>a</div>"),
        ROW("<p>a[4]</p><p>b</p>", OP(c.FocusMarkedBlock(4); return D(c);), "<p>a[4]</p>"),
        ROW("<p>a[4]</p>x", OP(c.FocusMarkedBlock(5); return D(c);),
            "raises: TzpDataChunk.FocusMarkedBlock: could not find marker!"),
        ROW("<p>a</p>x[4]", OP(QString s = B(c.TryFocusMarkedBlock(4)); return s + D(c);), "false<p>a</p>x[4]"),
        ROW("<p>a</p>x", OP(c.TryFocusMarkedBlock(4); return D(c);),
            "raises: TzpDataChunk.FocusMarkedBlock: could not find marker!"),
        ROW("<p>a</p><li>b|</li>", OP(c.FocusCaretBlock(); return D(c);), "<li>b|</li>"),
        ROW("<p>x</p><table><tr><td><p>a|</p></td></tr></table><table></table>",
            OP(QString s = B(c.FocusCaretTable()); return s + D(c);), "true<table><tr><td><p>a|</p></td></tr></table>"),
        ROW("<table>a|", OP(QString s = B(c.FocusCaretTable()); return s + D(c);), "false<table>a|"),
        ROW("<p>a«b</p><p>c»d</p>", OP(c.FocusSmallestBlockContainingAllSelectedElements(); return D(c);),
            "«b</p><p>c»"),
        ROW("<p>ab</p>", OP(c.FocusSmallestBlockContainingAllSelectedElements(); return D(c);),
            "raises: TzpDataChunk.FocusSmallestBlockContainingAllSelectedElements: no selected elements found!"),
    });
}

TEST(ElementList, DestroyingAFocusedChunkFreesEverything)
{
    // The tags hold a shared value: once every tag is freed, nothing holds it any more.
    auto token = std::make_shared<int>(1);
    // Watches the value without keeping it alive, so it expires only when the last tag holding it
    // has been freed.
    std::weak_ptr<int> watch = token;
    {
        auto c = chunktext::Parse("<p>a</p><p>b</p><p>c</p>");
        for (TzpChunkElement *e = c->First; e; e = e->Next)
            if (e->Kind == zpElementTag)
                e->Tag->Reserved = token;
        // Drops the test's own reference, leaving the six tags as the only holders.
        token.reset();
        // Focuses the middle paragraph, so that tags on both sides lie outside First and Last when
        // the chunk is destroyed. If the destructor freed only the focused range, the other four
        // tags would keep the value alive.
        ASSERT_TRUE(c->Focus(chunktext::Find(*c, "<p>", 2), chunktext::Find(*c, "</p>", 2)));
    }
    EXPECT_TRUE(watch.expired());
}

TEST(ElementList, ElementClasses)
{
    // Each element of the chunk answers the classes that hold for it.
    auto c = chunktext::Parse("<b></b><b /><p></p><ul></ul><ol><img /><br /><@cust></@cust><a> \t&nbsp;x-|{o}[1]");
    // The expected text joins the dumps of the matching elements in chunk order, so an element
    // added to the chunk above must also be added to each row whose class holds for it.
    // IsBlankChar and IsNonBlankChar are not opposites: both hold for a no-break space, and so
    // does IsWordChar, but IsSpaceOrTab does not. A self-closed b is a tag but not an inline one,
    // and the marker belongs to none of these classes.
    const struct {
        const char *name;
        bool (*test)(const TzpChunkElement *);
        const char *holds; // the notations of the elements it holds for
    } classes[] = {
        {"IsTag", TzpDataChunk::IsTag, "<b></b><b /><p></p><ul></ul><ol><img /><br /><@cust></@cust><a>"},
        {"IsChar", TzpDataChunk::IsChar, " &#9;&nbsp;x-"},
        {"IsCaret", TzpDataChunk::IsCaret, "|"},
        {"IsObject", TzpDataChunk::IsObject, "{o}"},
        {"IsSpaceOrTab", TzpDataChunk::IsSpaceOrTab, " &#9;"},
        {"IsBlankChar", TzpDataChunk::IsBlankChar, " &#9;&nbsp;"},
        {"IsNonBlankChar", TzpDataChunk::IsNonBlankChar, "&nbsp;x-"},
        {"IsWordChar", TzpDataChunk::IsWordChar, "&nbsp;x"},
        {"IsImageTag", TzpDataChunk::IsImageTag, "<img />"},
        {"IsInlineTag", TzpDataChunk::IsInlineTag, "<b></b><a>"},
        {"IsInlineOpenTag", TzpDataChunk::IsInlineOpenTag, "<b><a>"},
        {"IsInlineCloseTag", TzpDataChunk::IsInlineCloseTag, "</b>"},
        {"IsBlockTag", TzpDataChunk::IsBlockTag, "<p></p><ul></ul><ol>"},
        {"IsBlockOpenTag", TzpDataChunk::IsBlockOpenTag, "<p><ul><ol>"},
        {"IsBlockCloseTag", TzpDataChunk::IsBlockCloseTag, "</p></ul>"},
        {"IsListOpenTag", TzpDataChunk::IsListOpenTag, "<ul><ol>"},
        {"IsListCloseTag", TzpDataChunk::IsListCloseTag, "</ul>"},
        {"IsCustomTag", TzpDataChunk::IsCustomTag, "<@cust></@cust>"},
        {"IsCustomOpenTag", TzpDataChunk::IsCustomOpenTag, "<@cust>"},
        {"IsCustomCloseTag", TzpDataChunk::IsCustomCloseTag, "</@cust>"},
    };
    for (const auto &k : classes) {
        QString holds;
        for (const TzpChunkElement *e = c->First; e; e = e->Next)
            if (k.test(e))
                holds += chunktext::DumpElement(e);
        EXPECT_EQ(holds, QString::fromUtf8(k.holds)) << k.name;
        // The predicates must accept null, so callers can pass a neighbour pointer without testing
        // it first.
        EXPECT_FALSE(k.test(nullptr)) << k.name;
    }
    // The tag kind has to match as well as the id: a self-closed b counts as empty, not as
    // opening.
    EXPECT_TRUE(TzpDataChunk::IsTagOfIdAndKind(chunktext::Find(*c, "<b />"), zpTag::B, zpTagEmpty));
    EXPECT_FALSE(TzpDataChunk::IsTagOfIdAndKind(chunktext::Find(*c, "<b />"), zpTag::B, zpTagOpening));

    // Collects the accepted ids in ascending order, each followed by a blank, so one comparison
    // shows both missing and surplus ids. The blank at the end of the expected text belongs to it.
    QString textBlocks;
    for (int id = 0; id <= 38; ++id)
        if (TzpDataChunk::IsTextBlockId(uint8_t(id)))
            textBlocks += QString::number(id) + u' ';
    EXPECT_EQ(textBlocks, QStringLiteral("10 11 12 13 14 15 16 17 18 21 24 25 "));

    auto t = chunktext::Parse("<p>ab</p>|");
    // The question is whether another character comes before the element, not whether the element
    // is a character. So the p tag passes as well as a, and in the same way IsLastChar holds for
    // the caret at the end.
    EXPECT_TRUE(TzpDataChunk::IsFirstChar(chunktext::Find(*t, "<p>")));
    EXPECT_TRUE(TzpDataChunk::IsFirstChar(chunktext::Find(*t, "a")));
    EXPECT_FALSE(TzpDataChunk::IsFirstChar(chunktext::Find(*t, "b")));
    EXPECT_TRUE(TzpDataChunk::IsLastChar(chunktext::Find(*t, "b")));
    EXPECT_TRUE(TzpDataChunk::IsLastChar(chunktext::Find(*t, "|")));
    EXPECT_FALSE(TzpDataChunk::IsLastChar(chunktext::Find(*t, "a")));
}
