// The caret: where it goes when a block or document is entered, moves by character and by
// word, steps over custom tags, objects and links, and stays inside a block that holds text.
#include "htmldoc/zpDataChunk.h"

#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpStrings.h"

// Keeps the caret as an element inside the chunk's own linked list, so its position is simply
// which elements stand before and after it. Movement and placement pick a target element and hand
// it to SetCaret, which relinks the existing caret beside it or creates one if the chunk has none.
// Character moves get their target from GetCharBesideCaret, and word moves repeat character moves
// while the character class stays the same. The queries look up the caret again and walk outwards
// from it, so they reflect whatever the last move or deletion left behind.
void TzpDataChunk::SetCaret(TzpChunkElement *target, bool after)
{
    TzpChunkElement *caret = FindCaret();
    // The caret can't be its own anchor: once unlinked, it would no longer mark a place in the
    // list.
    if (caret == target)
        return;
    // Reusing the element keeps pointers to the caret valid across a move and avoids a second
    // caret.
    if (caret)
        UnlinkElement(caret);
    else
        caret = NewCaretElement();
    InsertElement(caret, target, after);
}

void TzpDataChunk::EnsureCaretInTextBlock(const TzpHtmlTagCallbacks &callbacks)
{
    TzpChunkElement *caret = FindCaret();
    if (!caret || IsInTextBlock(caret))
        return;
    TzpChunkElement *next = caret->Next ? FindTextBlockTag(caret->Next, true) : nullptr;
    TzpChunkElement *previous = caret->Prev ? FindTextBlockTag(caret->Prev, false) : nullptr;
    // A block ahead wins over one behind. The caret lands on the far side of the tag found: after
    // it when searching forward, before it when searching backward.
    if (next) {
        SetCaret(next, true);
    } else if (previous) {
        SetCaret(previous, false);
    } else {
        // With no text block in either direction, a new paragraph is built around the caret, which
        // itself stays where it is.
        InsertTag(TzpHtmlTag::CreateFromTagId(callbacks, zpTagOpening, zpTag::P), caret, false);
        InsertTag(TzpHtmlTag::CreateFromTagId(callbacks, zpTagClosing, zpTag::P), caret, true);
    }
}

namespace {
// Class 0 is treated as blank by the word moves, and class 2 is what FindWordAtCaret accepts as
// part of a word. The element must not be null.
inline int classOf(const TzpChunkElement *c)
{
    return CharClass(c->Char);
}
} // namespace

// Unlike SetCaret, this doesn't look for an existing caret, so it adds a new one on each call.
TzpChunkElement *TzpDataChunk::InsertCaret(TzpChunkElement *target, bool after)
{
    TzpChunkElement *caret = NewCaretElement();
    InsertElement(caret, target, after);
    return caret;
}

void TzpDataChunk::SetCaretAtMarker(int32_t markerId, bool deleteMarker, bool after)
{
    TzpChunkElement *marker = FindMarker(markerId);
    if (!marker)
        return;
    SetCaret(marker, after);
    // The marker is the anchor for the move, so it can go only after the caret has been placed.
    if (deleteMarker)
        DeleteElement(marker, true);
}

// Removes the direct neighbour whatever its kind, tags included, whereas DeleteCharBeforeCaret and
// DeleteCharAfterCaret ask for a character.
void TzpDataChunk::DeleteBesideCaret(bool after)
{
    TzpChunkElement *caret = FindCaret();
    if (TzpChunkElement *neighbour = caret ? (after ? caret->Next : caret->Prev) : nullptr)
        DeleteElement(neighbour, true);
}

void TzpDataChunk::DeleteCharBeforeCaret()
{
    if (TzpChunkElement *c = GetCharBesideCaret(true, false))
        DeleteElement(c, true);
}

void TzpDataChunk::DeleteCharAfterCaret()
{
    if (TzpChunkElement *c = GetCharBesideCaret(false, false))
        DeleteElement(c, true);
}

TzpChunkElement *TzpDataChunk::GetCharBesideCaret(bool backwards, bool skipBlanks) const
{
    return GetAdjacentChar(FindCaret(), backwards, skipBlanks);
}

TzpChunkElement *TzpDataChunk::GetContentBesideCaret(bool forward) const
{
    TzpChunkElement *caret = FindCaret();
    TzpChunkElement *neighbour = caret ? (forward ? caret->Next : caret->Prev) : nullptr;
    return neighbour ? FindContentElement(neighbour, forward) : nullptr;
}

TzpChunkElement *TzpDataChunk::GetImageBesideCaret(bool after) const
{
    TzpChunkElement *caret = FindCaret();
    TzpChunkElement *e = caret ? (after ? caret->Next : caret->Prev) : nullptr;
    // Only one custom tag is stepped over, so an image behind two of them isn't reported.
    if (IsCustomTag(e))
        e = after ? e->Next : e->Prev;
    return IsImageTag(e) ? e : nullptr;
}

void TzpDataChunk::PlaceCaretAtStart()
{
    if (IsEmpty()) {
        AppendCaret();
        return;
    }
    // Targets in order of preference: a non-blank character, then a blank one, then simply the
    // first element.
    TzpChunkElement *target = FindNonBlankChar(nullptr, nullptr);
    if (!target)
        target = FindBlankChar(nullptr, nullptr);
    if (!target)
        target = First;
    SetCaret(target, false);
    if (HasObjectBeforeCaret())
        MoveCaretBeforeFirstObject();
    TzpChunkElement *caret = FindCaret();
    // The caret backs out of a link first, then in front of a custom tag that precedes that new
    // position. For a custom tag, a link and then text, it ends before the custom tag.
    if (TzpChunkElement *link = FindTag(zpTag::A, zpTagOpening, caret, false)) {
        SetCaret(link, false);
        caret = FindCaret();
    }
    if (TzpChunkElement *custom = FindTag(zpTag::Cust, zpTagOpening, caret, false))
        SetCaret(custom, false);
}

void TzpDataChunk::PlaceCaretAtEnd()
{
    // A line break found by this search takes priority over the end of the list, and the caret
    // goes in front of it.
    if (TzpChunkElement *br = FindTag(zpTag::Br, zpTagEmpty, nullptr, false))
        SetCaret(br, false);
    else if (IsEmpty())
        AppendCaret();
    else if (Last->Kind != zpElementCaret)
        SetCaret(Last, true);
}

bool TzpDataChunk::PlaceCaretAtEndIfText()
{
    if (!FindElementOfKind(zpElementChar, nullptr, true))
        return false;
    PlaceCaretAtEnd();
    return true;
}

bool TzpDataChunk::MoveCaretRightOneChar()
{
    TzpChunkElement *c = GetCharBesideCaret(false, false);
    if (!c)
        return false;
    SetCaret(c, true);
    return true;
}

bool TzpDataChunk::MoveCaretLeftOneChar()
{
    TzpChunkElement *target = GetCharBesideCaret(true, false);
    if (!target)
        return false;
    // Custom tags and objects directly before the character are passed in the same move. With A,
    // an object, B and then the caret, one step left puts the caret between A and the object.
    while (IsCustomTag(target->Prev) || IsObject(target->Prev))
        target = target->Prev;
    SetCaret(target, false);
    return true;
}

// Skips blanks first, then one run of equal class, so from the end of "foo bar " the caret stops
// before the b. If only blanks lie to the left, it returns false although the caret has already
// moved past them.
bool TzpDataChunk::MoveCaretWordLeft()
{
    TzpChunkElement *c = GetCharBesideCaret(true, false);
    if (!c)
        return false;
    while (classOf(c) == 0) {
        if (!MoveCaretLeftOneChar())
            break;
        c = GetCharBesideCaret(true, false);
        if (!c)
            return false; // only blanks were left of the caret
    }
    const int k = classOf(c);
    while (c && classOf(c) == k) {
        if (!MoveCaretLeftOneChar())
            break;
        c = GetCharBesideCaret(true, false);
    }
    return true;
}

// Passes the run at the caret, then any blanks, to stop at the start of the next run. The result
// says whether a character still follows, while moved says whether the caret changed place: from
// the start of "bar" alone, moved is true and the result false.
bool TzpDataChunk::MoveCaretWordRight(bool &moved)
{
    moved = false;
    TzpChunkElement *c = GetCharBesideCaret(false, false);
    if (!c)
        return false;
    const int k = classOf(c);
    while (c && classOf(c) == k) {
        moved = MoveCaretRightOneChar() || moved;
        c = GetCharBesideCaret(false, false);
    }
    while (c && classOf(c) == 0) {
        moved = MoveCaretRightOneChar() || moved;
        c = GetCharBesideCaret(false, false);
    }
    return c != nullptr;
}

void TzpDataChunk::MoveCaretBeforeObjects()
{
    TzpChunkElement *caret = FindCaret();
    if (!caret)
        return;
    TzpChunkElement *p = caret;
    // Inside a link every element is passed, text included; outside, only custom tags and objects
    // are. The caret stays put during the walk and is relinked once at the end.
    while (p->Prev && (IsCustomTag(p->Prev) || IsObject(p->Prev) || GetEnclosingLink(p)))
        p = p->Prev;
    if (p != caret)
        SetCaret(p, false);
}

void TzpDataChunk::MoveCaretAfterObjects()
{
    TzpChunkElement *caret = FindCaret();
    if (!caret)
        return;
    TzpChunkElement *p = caret;
    while (p->Next && (IsCustomTag(p->Next) || IsObject(p->Next) || GetEnclosingLink(p)))
        p = p->Next;
    if (p != caret)
        SetCaret(p, true);
}

void TzpDataChunk::MoveCaretBeforeFirstObject()
{
    if (TzpChunkElement *object = FindElementOfKind(zpElementObject, nullptr, true))
        SetCaret(object, false);
}

// Looks all the way back to the start of the list, not just at the neighbour.
bool TzpDataChunk::HasObjectBeforeCaret() const
{
    TzpChunkElement *caret = FindCaret();
    for (const TzpChunkElement *e = caret ? caret->Prev : nullptr; e; e = e->Prev)
        if (e->Kind == zpElementObject)
            return true;
    return false;
}

// Tags and objects don't count, so a caret after "a", an opening tag and "b" has index 2. A
// missing caret gives -1, distinct from 0 at the start.
int32_t TzpDataChunk::GetCaretCharIndex() const
{
    TzpChunkElement *caret = FindCaret();
    if (!caret)
        return -1;
    int32_t count = 0;
    for (const TzpChunkElement *e = caret->Prev; e; e = e->Prev)
        count += e->Kind == zpElementChar;
    return count;
}

// With "a b" after the caret the result is 3 when all is true and 2 otherwise. A missing caret
// gives -1.
int32_t TzpDataChunk::CountCharsAfterCaret(bool all) const
{
    TzpChunkElement *caret = FindCaret();
    if (!caret)
        return -1;
    int32_t count = 0;
    for (const TzpChunkElement *e = caret->Next; e; e = e->Next)
        count += all ? IsChar(e) : IsNonBlankChar(e);
    return count;
}

bool TzpDataChunk::IsBlankBeforeCaret() const
{
    return IsSpaceOrTab(GetCharBesideCaret(true, false));
}

bool TzpDataChunk::IsBlankAfterCaret() const
{
    return IsSpaceOrTab(GetCharBesideCaret(false, false));
}

bool TzpDataChunk::GetBlanksAroundCaret(TzpChunkElement *&before, TzpChunkElement *&after) const
{
    before = GetCharBesideCaret(true, false);
    after = GetCharBesideCaret(false, false);
    if (IsSpaceOrTab(before) && IsSpaceOrTab(after))
        return true;
    // The caller gets both blanks or neither, never just one.
    before = after = nullptr;
    return false;
}

bool TzpDataChunk::IsCaretInEmptyTagPair(uint8_t tagId, TzpChunkElement *&opening,
                                         TzpChunkElement *&closing) const
{
    opening = closing = nullptr;
    TzpChunkElement *caret = FindCaret();
    // Both tags must touch the caret, so even a single space between them makes the pair count as
    // not empty.
    if (!caret || !IsTagOfIdAndKind(caret->Prev, tagId, zpTagOpening) ||
        !IsTagOfIdAndKind(caret->Next, tagId, zpTagClosing))
        return false;
    opening = caret->Prev;
    closing = caret->Next;
    return true;
}

bool TzpDataChunk::IsCaretInEmptyInlinePair() const
{
    TzpChunkElement *caret = FindCaret();
    return caret && IsInlineOpenTag(caret->Prev) && IsInlineCloseTag(caret->Next);
}

bool TzpDataChunk::IsCaretBesideBreak(bool after, bool allowBlanks) const
{
    TzpChunkElement *caret = FindCaret();
    if (!caret)
        return false;
    TzpChunkElement *br = nullptr;
    // A null start means a search of the whole list elsewhere in this class, so a caret with no
    // neighbour on this side must not reach FindTag.
    if (TzpChunkElement *start = after ? caret->Next : caret->Prev)
        br = FindTag(zpTag::Br, zpTagEmpty, start, after);
    if (!br)
        return false;
    // Only characters block the way; tags and objects in between are ignored. A space between
    // caret and break is accepted only with allowBlanks.
    for (TzpChunkElement *e = after ? caret->Next : caret->Prev; e != br; e = after ? e->Next : e->Prev)
        if (e->Kind == zpElementChar && (!allowBlanks || !IsSpaceOrTab(e)))
            return false;
    return true;
}

bool TzpDataChunk::IsCaretInsideTag(uint8_t tagId) const
{
    TzpChunkElement *caret = FindCaret();
    return caret && IsInsideTag(caret, tagId);
}

bool TzpDataChunk::FindWordAtCaret(TzpChunkElement *&first, TzpChunkElement *&last) const
{
    first = last = nullptr;
    TzpChunkElement *caret = FindCaret();
    if (!caret)
        return false;
    // Walking outwards, first moves with each hit while last keeps the nearest one; the loop to
    // the right mirrors this. Elements that aren't characters are skipped, so a word partly in
    // bold is found whole. In "foo bar" with the caret after "foo", the result runs from f to the
    // second o.
    for (TzpChunkElement *e = caret->Prev; e; e = e->Prev) {
        if (e->Kind != zpElementChar)
            continue;
        if (classOf(e) != 2)
            break;
        first = e;
        if (!last)
            last = e;
    }
    for (TzpChunkElement *e = caret->Next; e; e = e->Next) {
        if (e->Kind != zpElementChar)
            continue;
        if (classOf(e) != 2)
            break;
        last = e;
        if (!first)
            first = e;
    }
    return first && last;
}

TzpChunkElement *TzpDataChunk::FindFirstWordChar() const
{
    for (TzpChunkElement *e = First; e; e = e->Next)
        if (IsWordChar(e))
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindLastWordStart() const
{
    TzpChunkElement *start = nullptr;
    for (TzpChunkElement *e = Last; e && !start; e = e->Prev)
        if (IsWordChar(e))
            start = e;
    // The scan from the end stopped on the word's last letter; this walks back to its first. For
    // "one two." that is the t of "two".
    while (start && IsWordChar(GetAdjacentChar(start, true, false)))
        start = GetAdjacentChar(start, true, false);
    return start;
}

// The given element isn't tested itself and comes back unchanged if no word character follows it.
TzpChunkElement *TzpDataChunk::FindWordEnd(TzpChunkElement *element) const
{
    while (element && IsWordChar(GetAdjacentChar(element, false, false)))
        element = GetAdjacentChar(element, false, false);
    return element;
}

bool TzpDataChunk::EndsWithWordChar() const
{
    return IsWordChar(FindElementOfKind(zpElementChar, nullptr, false));
}

// On entry element is where reading starts; on return it is the last character read, or null if
// there was none. The run ends at a blank, a tag or a change of selection state, but the caret
// doesn't split it: "ab", caret, "c d" yields "abc" with element on the c.
void TzpDataChunk::ReadCharRun(TzpChunkElement *&element, QString &text) const
{
    text.clear();
    TzpChunkElement *last = nullptr;
    if (element) {
        const uint8_t selected = element->Selected;
        for (TzpChunkElement *e = element; e; e = e->Next) {
            if (e->Kind == zpElementCaret)
                continue;
            if (!IsNonBlankChar(e) || e->Selected != selected)
                break;
            text += e->Char;
            last = e;
        }
    }
    element = last;
}
