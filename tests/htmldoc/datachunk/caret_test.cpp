// The caret: placing it, moving it by character and word, over objects and links, and the
// questions about what stands beside it.
#include "ChunkCases.h"

#include "htmldoc/zpLookupLists.h"

// Checks the caret operations of TzpDataChunk by writing a chunk as text, running an operation on
// it and comparing the resulting text. In the notation the caret is a bar, a number in square
// brackets is a marker and a name in braces is an object. Desc adds the element's index after an
// @, counted from 0 with tags, markers and the caret included. The caret is itself an element of
// the list, so a row without a bar tests an operation on a chunk that has no caret. Where a row
// reports both a result and the chunk, the operation has to run before D takes the dump.
TEST(Caret, SettingAndInserting)
{
    // With true the caret lands after the given element, with false before it. SetCaret,
    // MoveCaretTo and SetCaretAtMarker move an existing caret, whereas InsertCaret adds a second
    // one, and FindCaret then answers the first. The third argument of SetCaretAtMarker decides
    // whether the marker stays, and a marker number that is not found leaves the caret where it
    // was.
    RunCases({
        ROW("a|bc", OP(c.SetCaret(E(c, "c"), true); return D(c);), "abc|"),
        ROW("abc", OP(c.SetCaret(E(c, "b"), false); return D(c);), "a|bc"),
        ROW("a|b", OP(c.SetCaret(E(c, "|"), true); c.MoveCaretTo(E(c, "a"), false); return D(c);), "|ab"),
        ROW("a|b", OP(c.InsertCaret(E(c, "b"), true); return J({D(c), Desc(c, c.FindCaret())});), "a|b| |@1"),
        ROW("a[1]b|", OP(c.SetCaretAtMarker(1, false, true); return D(c);), "a[1]|b"),
        ROW("a[1]b", OP(c.SetCaretAtMarker(1, true, false); c.SetCaretAtMarker(2, true, false); return D(c);), "a|b"),
    });
}

TEST(Caret, DeletingBesideTheCaret)
{
    // DeleteBesideCaret removes the direct neighbour whatever it is, here a tag: true takes the
    // one after the caret, false the one before. The two DeleteChar methods pass over inline tags
    // to reach a character, and do nothing when there is none.
    RunCases({
        ROW("a<b>|</b>c", OP(c.DeleteBesideCaret(true); return D(c);), "a<b>|c"),
        ROW("a<b>|</b>c", OP(c.DeleteBesideCaret(false); return D(c);), "a|</b>c"),
        ROW("|", OP(c.DeleteBesideCaret(false); c.DeleteBesideCaret(true); return D(c);), "|"),
        ROW("ab<i>|</i>cd", OP(c.DeleteCharBeforeCaret(); c.DeleteCharAfterCaret(); return D(c);), "a<i>|</i>d"),
        ROW("<p>|</p>", OP(c.DeleteCharBeforeCaret(); c.DeleteCharAfterCaret(); return D(c);), "<p>|</p>"),
    });
}

TEST(Caret, WhatStandsBesideTheCaret)
{
    // Mind the direction flags: true means before the caret in GetCharBesideCaret, but after it in
    // GetContentBesideCaret and GetImageBesideCaret. The second flag of GetCharBesideCaret skips
    // spaces, though not a no-break space. An image is found past a custom tag but not past a
    // marker. Element pointers are declared without a value, so the methods must set them to null
    // when they answer false. IsCaretInEmptyInlinePair does not compare the two tag names.
    RunCases({
        ROW("a <b>|&nbsp;", OP(return J({Desc(c, c.GetCharBesideCaret(true, false)), Desc(c, c.GetCharBesideCaret(true, true)),
                                        Desc(c, c.GetCharBesideCaret(false, true)), Desc(c, c.GetContentBesideCaret(false)),
                                        Desc(c, c.GetContentBesideCaret(true))});),
            " @1 a@0 &nbsp;@4 <b>@2 &nbsp;@4"),
        ROW("[1]|[2]", OP(return J({Desc(c, c.GetContentBesideCaret(true)), Desc(c, c.GetContentBesideCaret(false))});), "nil nil"),
        ROW("|<@cust><img src=\"a\" /></@cust>", OP(return Desc(c, c.GetImageBesideCaret(true));), "<img src=\"a\" />@2"),
        ROW("<img />|x", OP(return J({Desc(c, c.GetImageBesideCaret(false)), Desc(c, c.GetImageBesideCaret(true))});), "<img />@0 nil"),
        ROW("<img />[1]|", OP(return Desc(c, c.GetImageBesideCaret(false));), "nil"),
        ROW("a{o}b|c d", OP(return J({B(c.HasObjectBeforeCaret()), N(c.GetCaretCharIndex()), N(c.CountCharsAfterCaret(true)),
                                     N(c.CountCharsAfterCaret(false))});), "true 2 3 2"),
        ROW("ab", OP(return J({B(c.HasObjectBeforeCaret()), N(c.GetCaretCharIndex()), N(c.CountCharsAfterCaret(true))});), "false -1 -1"),
        ROW("a <i>|</i>\tb", OP(TzpChunkElement *x, *y; bool both = c.GetBlanksAroundCaret(x, y);
                                return J({B(c.IsBlankBeforeCaret()), B(c.IsBlankAfterCaret()), B(both), Desc(c, x), Desc(c, y)});),
            "true true true  @1 &#9;@5"),
        ROW("a |&nbsp;b", OP(TzpChunkElement *x, *y; bool both = c.GetBlanksAroundCaret(x, y);
                             return J({B(c.IsBlankAfterCaret()), B(both), Desc(c, x), Desc(c, y)});), "false false nil nil"),
        ROW("<b>|</b><i>x", OP(TzpChunkElement *o, *k; bool b = c.IsCaretInEmptyTagPair(zpTag::B, o, k);
                              TzpChunkElement *o2, *k2; bool i = c.IsCaretInEmptyTagPair(zpTag::I, o2, k2);
                              return J({B(b), Desc(c, o), Desc(c, k), B(i), Desc(c, o2), B(c.IsCaretInEmptyInlinePair())});),
            "true <b>@0 </b>@2 false nil true"),
        ROW("<b>|</i>", OP(return B(c.IsCaretInEmptyInlinePair());), "true"),
        ROW("<p>|</p>", OP(return B(c.IsCaretInEmptyInlinePair());), "false"),
        ROW("<a href=\"u\">x|</a>", OP(return J({B(c.IsCaretInsideTag(zpTag::A)), B(c.IsCaretInsideTag(zpTag::B))});), "true false"),
    });
}

TEST(Caret, BesideABreak)
{
    // The first flag picks the side, true being after the caret; the second lets spaces be
    // skipped. Inline tags, markers and objects are passed over even without it, but a no-break
    // space or a letter ends the search. A br written as an opening tag does not count as a break.
    RunCases({
        ROW("|  <br />", OP(return J({B(c.IsCaretBesideBreak(true, true)), B(c.IsCaretBesideBreak(true, false))});), "true false"),
        ROW("|<b>[1]{o}</b><br />", OP(return B(c.IsCaretBesideBreak(true, false));), "true"),
        ROW("| &nbsp;<br />", OP(return B(c.IsCaretBesideBreak(true, true));), "false"),
        ROW("<br />x|<br>", OP(return J({B(c.IsCaretBesideBreak(false, true)), B(c.IsCaretBesideBreak(true, true))});), "false false"),
        ROW("<br /> |", OP(return B(c.IsCaretBesideBreak(false, true));), "true"),
    });
}

TEST(Caret, PlacingAtStartAndEnd)
{
    // The start is the place before the first object or non-blank character, where a no-break
    // space counts as non-blank. The caret goes inside a b tag but stays outside a link or custom
    // tag. If there are only blanks it goes before the first, and with no characters at all to the
    // head of the chunk. The end is before a trailing break, otherwise after the last element.
    // PlaceCaretAtEndIfText inserts no caret when it answers false.
    RunCases({
        ROW(" <a href=\"u\">link</a> text", OP(c.PlaceCaretAtStart(); return D(c);), " |<a href=\"u\">link</a> text"),
        ROW("<b>x</b>", OP(c.PlaceCaretAtStart(); return D(c);), "<b>|x</b>"),
        ROW("<p>  ab|</p>", OP(c.PlaceCaretAtStart(); return D(c);), "<p>  |ab</p>"),
        ROW("<p> &nbsp;</p>", OP(c.PlaceCaretAtStart(); return D(c);), "<p> |&nbsp;</p>"),
        ROW("<p>  </p>", OP(c.PlaceCaretAtStart(); return D(c);), "<p>|  </p>"),
        ROW("<p></p>", OP(c.PlaceCaretAtStart(); return D(c);), "|<p></p>"),
        ROW("", OP(c.PlaceCaretAtStart(); return D(c);), "|"),
        ROW("<p>{o}x{k}y</p>", OP(c.PlaceCaretAtStart(); return D(c);), "<p>|{o}x{k}y</p>"),
        ROW("<@cust><b>x</b></@cust>", OP(c.PlaceCaretAtStart(); return D(c);), "|<@cust><b>x</b></@cust>"),
        ROW("ab<br />cd<br />", OP(c.PlaceCaretAtEnd(); return D(c);), "ab<br />cd|<br />"),
        ROW("a|bc", OP(c.PlaceCaretAtEnd(); return D(c);), "abc|"),
        ROW("abc|", OP(c.PlaceCaretAtEnd(); return D(c);), "abc|"),
        ROW("", OP(c.PlaceCaretAtEnd(); return D(c);), "|"),
        ROW("<p></p>", OP(return J({B(c.PlaceCaretAtEndIfText()), D(c)});), "false <p></p>"),
        ROW("<p>x</p>", OP(return J({B(c.PlaceCaretAtEndIfText()), D(c)});), "true <p>x</p>|"),
    });
}

TEST(Caret, MovingByCharacter)
{
    // One step takes the caret past a character together with the tags on the way to it. Going
    // left, custom tags and objects in front of that character are passed as well, so the caret in
    // the fourth row ends before the object and not between it and x.
    RunCases({
        ROW("a|<b>b</b>", OP(bool moved = c.MoveCaretRightOneChar(); return J({B(moved), D(c)});), "true a<b>b|</b>"),
        ROW("ab|", OP(bool moved = c.MoveCaretRightOneChar(); return J({B(moved), D(c)});), "false ab|"),
        ROW("x<@cust>|", OP(bool moved = c.MoveCaretLeftOneChar(); return J({B(moved), D(c)});), "true |x<@cust>"),
        ROW("a{o}<@cust>x|", OP(bool moved = c.MoveCaretLeftOneChar(); return J({B(moved), D(c)});), "true a|{o}<@cust>x"),
        ROW("<b>|x", OP(bool moved = c.MoveCaretLeftOneChar(); return J({B(moved), D(c)});), "false <b>|x"),
        ROW("ab", OP(return J({B(c.MoveCaretLeftOneChar()), B(c.MoveCaretRightOneChar())});), "false false"),
    });
}

TEST(Caret, MovingByWord)
{
    // A false result does not mean that the caret stood still: from two leading blanks
    // MoveCaretWordLeft answers false and still goes to the start. MoveCaretWordRight reports the
    // movement separately through its argument, which one row presets to true to show that it gets
    // overwritten. Tags do not split a word, so a and bc count as one.
    RunCases({
        ROW("foo bar|", OP(bool r = c.MoveCaretWordLeft(); return J({B(r), D(c)});), "true foo |bar"),
        ROW("foo, |", OP(bool r = c.MoveCaretWordLeft(); return J({B(r), D(c)});), "true foo|, "),
        ROW("  |x", OP(bool r = c.MoveCaretWordLeft(); return J({B(r), D(c)});), "false |  x"),
        ROW("|x", OP(bool r = c.MoveCaretWordLeft(); return J({B(r), D(c)});), "false |x"),
        ROW("a<b>bc|</b>", OP(bool r = c.MoveCaretWordLeft(); return J({B(r), D(c)});), "true |a<b>bc</b>"),
        ROW("|foo bar", OP(bool moved; bool r = c.MoveCaretWordRight(moved); return J({B(r), B(moved), D(c)});), "true true foo |bar"),
        ROW("foo|", OP(bool moved = true; bool r = c.MoveCaretWordRight(moved); return J({B(r), B(moved), D(c)});), "false false foo|"),
        ROW("|ab.. ", OP(bool moved; bool r = c.MoveCaretWordRight(moved); return J({B(r), B(moved), D(c)});), "true true ab|.. "),
        ROW("ab|..  ", OP(bool moved; bool r = c.MoveCaretWordRight(moved); return J({B(r), B(moved), D(c)});), "false true ab..  |"),
    });
}

TEST(Caret, StepsOverObjectsAndLinks)
{
    // A link counts as one unit with the objects next to it: from the middle of its text the caret
    // leaves the whole link, and then the adjoining object too. Without an object or link beside
    // it, the caret stays put.
    RunCases({
        ROW("x<@cust>{o}</@cust>|y", OP(c.MoveCaretBeforeObjects(); return D(c);), "x|<@cust>{o}</@cust>y"),
        ROW("x<a href=\"u\">li|nk</a>y", OP(c.MoveCaretBeforeObjects(); return D(c);), "x|<a href=\"u\">link</a>y"),
        ROW("x{o}<a href=\"u\">l|</a>y", OP(c.MoveCaretBeforeObjects(); return D(c);), "x|{o}<a href=\"u\">l</a>y"),
        ROW("x|y", OP(c.MoveCaretBeforeObjects(); c.MoveCaretAfterObjects(); return D(c);), "x|y"),
        ROW("x|<@cust>{o}</@cust>y", OP(c.MoveCaretAfterObjects(); return D(c);), "x<@cust>{o}</@cust>|y"),
        ROW("x<a href=\"u\">li|nk</a>{o}y", OP(c.MoveCaretAfterObjects(); return D(c);), "x<a href=\"u\">link</a>{o}|y"),
        ROW("ab{o}c{k}|", OP(c.MoveCaretBeforeFirstObject(); return D(c);), "ab|{o}c{k}"),
    });
}

TEST(Caret, EnsureCaretInTextBlock)
{
    // A caret already in a text block stays. Otherwise it enters the next text block, failing that
    // the end of the previous one, and failing that a new p is made around it. In the first row
    // the following p is taken although a table cell comes before the caret. A chunk without a
    // caret is left unchanged.
    RunCases({
        ROW("<table><tr><td>a</td></tr></table>|<p>b</p>", OP(c.EnsureCaretInTextBlock({}); return D(c);),
            "<table><tr><td>a</td></tr></table><p>|b</p>"),
        ROW("<p>b</p><ul>|</ul>", OP(c.EnsureCaretInTextBlock({}); return D(c);), "<p>b|</p><ul></ul>"),
        ROW("<ul>|</ul>", OP(c.EnsureCaretInTextBlock({}); return D(c);), "<ul><p>|</p></ul>"),
        ROW("|", OP(c.EnsureCaretInTextBlock({}); return D(c);), "<p>|</p>"),
        ROW("<li>a|</li>", OP(c.EnsureCaretInTextBlock({}); return D(c);), "<li>a|</li>"),
        ROW("x", OP(c.EnsureCaretInTextBlock({}); return D(c);), "x"),
        // The next text block's tag may be a closing one.
        ROW("<td><ul>|</ul></td>", OP(c.EnsureCaretInTextBlock({}); return D(c);), "<td><ul></ul></td>|"),
    });
}

TEST(Caret, Words)
{
    // A word runs through tags and the caret: in the first row it starts at a, index 0, and ends
    // at e, index 7, since the b tags and the caret are counted too. A caret touching either end
    // of a word is enough. With a blank before it and nothing after it there is no word, and the
    // first element comes back as null.
    RunCases({
        ROW("ab<b>c|d</b>e f", OP(TzpChunkElement *f, *l; bool r = c.FindWordAtCaret(f, l); return J({B(r), Desc(c, f), Desc(c, l)});),
            "true a@0 e@7"),
        ROW("ab |", OP(TzpChunkElement *f, *l; bool r = c.FindWordAtCaret(f, l); return J({B(r), Desc(c, f)});), "false nil"),
        ROW("ab|, x", OP(TzpChunkElement *f, *l; bool r = c.FindWordAtCaret(f, l); return J({B(r), Desc(c, f), Desc(c, l)});), "true a@0 b@1"),
        ROW(", |ab", OP(TzpChunkElement *f, *l; bool r = c.FindWordAtCaret(f, l); return J({B(r), Desc(c, f), Desc(c, l)});), "true a@3 b@4"),
        ROW("ab", OP(TzpChunkElement *f, *l; bool r = c.FindWordAtCaret(f, l); return J({B(r), Desc(c, f)});), "false nil"),
        ROW(" ,ab cd<i>ef</i>.", OP(return J({Desc(c, c.FindFirstWordChar()), Desc(c, c.FindLastWordStart()),
                                              Desc(c, c.FindWordEnd(E(c, "a"))), Desc(c, c.FindWordEnd(E(c, "c"))),
                                              B(c.EndsWithWordChar())});), "a@2 c@5 b@3 f@9 false"),
        ROW("ab<b>", OP(return B(c.EndsWithWordChar());), "true"),
        ROW(", .", OP(return J({Desc(c, c.FindFirstWordChar()), Desc(c, c.FindLastWordStart())});), "nil nil"),
    });
}

TEST(Caret, ReadCharRun)
{
    // The element pointer is passed by reference and ends on the last character read, so the
    // caller can go on from there. The caret is skipped, while a blank, a tag or a change of
    // selection ends the run. Starting on a blank clears both the text and the pointer.
    RunCases({
        ROW("ab|c de", OP(TzpChunkElement *e = E(c, "a"); QString t; c.ReadCharRun(e, t); return J({t, Desc(c, e)});), "abc c@3"),
        ROW("a«bc»d", OP(TzpChunkElement *e = E(c, "a"); QString t; c.ReadCharRun(e, t); return J({t, Desc(c, e)});), "a a@0"),
        ROW("a«bc»d", OP(TzpChunkElement *e = E(c, "b"); QString t; c.ReadCharRun(e, t); return J({t, Desc(c, e)});), "bc c@2"),
        ROW("a<b>c", OP(TzpChunkElement *e = E(c, "a"); QString t; c.ReadCharRun(e, t); return J({t, Desc(c, e)});), "a a@0"),
        ROW(" a", OP(TzpChunkElement *e = E(c, " "); QString t = QStringLiteral("x"); c.ReadCharRun(e, t); return J({"[" + t + "]", Desc(c, e)});),
            "[] nil"),
    });
}
