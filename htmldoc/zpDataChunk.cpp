/*
 * Keeps a piece of a document as a doubly linked list of elements (characters, tags, caret,
 * markers) and also reads and writes the float side of a tag. Elements come from a slot pool and
 * belong to the chunk that links them; inserting, moving and extracting relink the same elements,
 * while Clone copies them. Focusing narrows First and Last to a part of the list, so the other
 * methods see that part alone until Unfocus joins it to its surroundings again. The static tests
 * at the end classify single elements.
 */
#include "htmldoc/zpDataChunk.h"

#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpSlotPool.h"
#include "htmldoc/zpStrings.h"

#include <atomic>
#include <new>

// 0 is left and 1 is right, the order of the declarations in SetTagStyleFloat; other values are no
// side.
bool IsFloatSide(int alignment)
{
    return alignment == 0 || alignment == 1;
}

bool SameFloatSide(int a, int b)
{
    return (a == 0 && b == 0) || (a == 1 && b == 1);
}

// The inline style wins over the class style, and both win over the align kind. A float that is no
// side does not end the search, and the align kind is returned unchecked, so callers may receive a
// value that is no side.
int GetTagFloat(TzpHtmlTag &tag, const TzpStyleSheet &sheet)
{
    int f = sheet.GetFloat(tag.GetInlineStyleId());
    if (IsFloatSide(f))
        return f;
    f = sheet.GetFloat(tag.GetClassStyleId());
    if (IsFloatSide(f))
        return f;
    return tag.GetAlignKind();
}

// Picks the place to write so that GetTagFloat then finds the wanted side. If the class already
// floats that way, the inline float is removed and the class shows through. If the class floats
// the other way, an inline float has to override it: class 0 with alignment 1 gives the inline
// style float:right. With no side in the class, an existing inline float is replaced, and
// otherwise the align kind alone carries the side.
void ApplyTagFloat(TzpHtmlTag &tag, int alignment, const TzpStyleSheet &sheet,
                   const TzpResolveInlineStyleEvent &resolver)
{
    const bool inlineSide = IsFloatSide(sheet.GetFloat(tag.GetInlineStyleId()));
    if (IsFloatSide(alignment)) {
        const int classFloat = sheet.GetFloat(tag.GetClassStyleId());
        if (IsFloatSide(classFloat)) {
            if (SameFloatSide(classFloat, alignment)) {
                SetTagStyleFloat(tag, 3, sheet, resolver);
                tag.SetAlign(5);
            } else {
                SetTagStyleFloat(tag, alignment, sheet, resolver);
            }
        } else if (inlineSide) {
            SetTagStyleFloat(tag, alignment, sheet, resolver);
            tag.SetAlign(5);
        } else {
            tag.SetAlign(uint8_t(alignment));
        }
        return;
    }
    // An inline side would hide the new align kind, since it is looked up first.
    if (inlineSide)
        SetTagStyleFloat(tag, 3, sheet, resolver);
    tag.SetAlign(uint8_t(alignment));
}

// Takes 0 left, 1 right, 2 none and 3 for removing the float; other values, or a missing resolver,
// change nothing. The style in the sheet is not edited: a copy is changed, its CSS text goes to
// the resolver, and the tag receives the id that comes back.
void SetTagStyleFloat(TzpHtmlTag &tag, int floatValue, const TzpStyleSheet &sheet,
                      const TzpResolveInlineStyleEvent &resolver)
{
    if (floatValue < 0 || floatValue > 3 || !resolver)
        return;
    const auto resolve = [&](const QString &declarations) {
        // A resolver that leaves the id alone leaves the tag without an inline style.
        int32_t id = zpNoStyle;
        resolver(nullptr, declarations, id);
        tag.SetInlineStyleId(id);
    };
    const TzpStyle *inlineStyle = sheet.GetStyle(tag.GetInlineStyleId());
    if (!inlineStyle) {
        static const char *const declarations[3] = {"float:left", "float:right", "float:none"};
        // Without an inline style a removal (3) has nothing to do.
        if (floatValue < 3)
            resolve(QString::fromLatin1(declarations[floatValue]));
        return;
    }
    const auto copy = inlineStyle->Clone();
    if (floatValue == 3) {
        if (!copy->Attributes.HasAttribute(zpCss::Float))
            return;
        copy->Attributes.DeleteAttribute(zpCss::Float);
    } else {
        // Creates the attribute when it is missing, so that the numeric value below has an entry
        // to replace.
        if (!copy->Attributes.HasAttribute(zpCss::Float))
            copy->SetAttributeAsString(QStringLiteral("float"), QStringLiteral("none"));
        // Stored values lie one above the parameter: left 0 is stored as 1, none 2 as 3.
        copy->SetAttributeValue(zpCss::Float, floatValue + 1);
    }
    resolve(copy->GetCssText());
}

// ---- elements ----

namespace {
// Shared by all chunks, so elements keep distinct ids when they move between them. It starts at 1
// because NewChunkElement takes 0 as a request for a new id.
std::atomic<int32_t> g_nextElementId{1};
}

int32_t NextElementId()
{
    return g_nextElementId.fetch_add(1);
}

// Elements come from a pool of slots (see zpSlotPool.h): a document of a megabyte is most of a
// million elements, one per character.
using ElementPool = zpSlots::TPool<sizeof(TzpChunkElement), alignof(TzpChunkElement)>;

TzpChunkElement *NewChunkElement(int32_t id)
{
    // Constructed in place in a pool slot, so the element must be released with FreeChunkElement
    // and not with delete.
    auto *element = new (ElementPool::Take()) TzpChunkElement;
    element->Id = id == 0 ? NextElementId() : id;
    return element;
}

// Does not unlink: an element still in a list must be taken out first, or its neighbours keep
// pointing at a returned slot. Null is accepted.
void FreeChunkElement(TzpChunkElement *element)
{
    if (!element)
        return;
    element->~TzpChunkElement(); // the owned tag goes with it
    ElementPool::Give(element);
}

TzpChunkElement *NewCharElement(QChar c)
{
    TzpChunkElement *element = NewChunkElement();
    element->Char = c;
    return element;
}

TzpChunkElement *NewTagElement(std::unique_ptr<TzpHtmlTag> tag)
{
    TzpChunkElement *element = NewChunkElement();
    element->Kind = zpElementTag;
    element->Tag = std::move(tag);
    return element;
}

TzpChunkElement *NewCaretElement()
{
    TzpChunkElement *element = NewChunkElement();
    element->Kind = zpElementCaret;
    return element;
}

TzpChunkElement *NewMarkerElement(int32_t markerId)
{
    TzpChunkElement *element = NewChunkElement();
    element->Kind = zpElementMarker;
    element->MarkerId = markerId;
    return element;
}

// Links are not copied, so the caller has to insert the result. Without newId the copy shares its
// id with the source, which makes an id unique within one chunk but not across a chunk and its
// clone.
TzpChunkElement *CopyChunkElement(const TzpChunkElement *element, bool newId)
{
    TzpChunkElement *copy = NewChunkElement(newId ? 0 : element->Id);
    copy->Selected = element->Selected;
    copy->Kind = element->Kind;
    switch (element->Kind) {
    case zpElementTag:
        // Each element owns its tag, so the tag is copied as well and not shared.
        if (element->Tag)
            copy->Tag = element->Tag->CreateCopy();
        break;
    case zpElementChar:
        copy->Char = element->Char;
        copy->AnnotationFlag = element->AnnotationFlag;
        copy->AnnotationGroup = element->AnnotationGroup;
        copy->AnnotationOwner = element->AnnotationOwner;
        copy->Placeholder = element->Placeholder;
        break;
    default:
        copy->Object = element->Object;
        copy->MarkerId = element->MarkerId;
        break;
    }
    return copy;
}

// ---- the whole chunk ----

TzpDataChunk::~TzpDataChunk()
{
    // Must come first: while focused, First reaches just the focused part, and the elements around
    // it would not be freed.
    Unfocus();
    FreeElementList(First);
}

// Takes ownership of elements that are already linked to each other. It clears the outward links
// of the two ends but not the neighbours' links to them, so the range must have been unlinked
// before, as ExtractRange does.
std::unique_ptr<TzpDataChunk> TzpDataChunk::CreateFromRange(TzpChunkElement *first,
                                                            TzpChunkElement *last)
{
    auto chunk = std::make_unique<TzpDataChunk>();
    chunk->First = first;
    chunk->Last = last;
    if (first)
        first->Prev = nullptr;
    if (last)
        last->Next = nullptr;
    return chunk;
}

// Moves the elements and leaves the other chunk empty; Clone is the way to get a copy.
std::unique_ptr<TzpDataChunk> TzpDataChunk::CreateFromChunk(TzpDataChunk &other)
{
    auto chunk = std::make_unique<TzpDataChunk>();
    chunk->InsertChunk(other, nullptr, true);
    return chunk;
}

// Element ids are kept, so a position noted by id can be found again in the clone. Of a focused
// chunk just the focused part is copied.
std::unique_ptr<TzpDataChunk> TzpDataChunk::Clone(bool clearSelection) const
{
    auto chunk = std::make_unique<TzpDataChunk>();
    for (const TzpChunkElement *e = First; e; e = e->Next) {
        TzpChunkElement *copy = CopyChunkElement(e, false);
        if (clearSelection)
            copy->Selected = 0;
        chunk->AppendElement(copy);
    }
    return chunk;
}

bool TzpDataChunk::IsNilOrEmpty(const TzpDataChunk *chunk)
{
    return !chunk || chunk->IsEmpty();
}

// True from three elements on: an opening tag, a character and a closing tag qualify, the two tags
// alone do not.
bool TzpDataChunk::HasInnerElements() const
{
    return First && First->Next && First->Next->Next;
}

bool TzpDataChunk::ContainsElement(const TzpChunkElement *element) const
{
    for (const TzpChunkElement *e = First; e; e = e->Next)
        if (e == element)
            return true;
    return false;
}

int32_t TzpDataChunk::GetFirstElementId() const
{
    return First ? First->Id : 0;
}

TzpChunkElement *TzpDataChunk::FindElementById(int32_t id) const
{
    for (TzpChunkElement *e = First; e; e = e->Next)
        if (e->Id == id)
            return e;
    return nullptr;
}

// One walk from the front settles the order, as ids say nothing about position. The result is 0
// when neither id is found.
int32_t TzpDataChunk::WhichIdComesFirst(int32_t idA, int32_t idB) const
{
    for (const TzpChunkElement *e = First; e; e = e->Next) {
        if (e->Id == idA)
            return idA;
        if (e->Id == idB)
            return idB;
    }
    return 0;
}

TzpChunkElement *TzpDataChunk::FindElementOfKind(uint8_t kind, TzpChunkElement *start,
                                                 bool forward) const
{
    return FindElementOfKinds(zpKindBit(kind), start, forward);
}

// The start element is tested too, so a search for the next match has to begin at the neighbour of
// the last one. A null start means the first or the last element, depending on the direction.
TzpChunkElement *TzpDataChunk::FindElementOfKinds(TzpElementKinds kinds, TzpChunkElement *start,
                                                  bool forward) const
{
    TzpChunkElement *e = start ? start : (forward ? First : Last);
    while (e && !(kinds & zpKindBit(e->Kind)))
        e = forward ? e->Next : e->Prev;
    return e;
}

void TzpDataChunk::ResetTagStyleCaches()
{
    for (TzpChunkElement *e = First; e; e = e->Next)
        if (e->Kind == zpElementTag && e->Tag)
            e->Tag->ResetStyleIds();
}

// ---- linking ----

void TzpDataChunk::AppendElement(TzpChunkElement *element)
{
    // Both links are overwritten, so the element must not be part of a list at this point.
    element->Next = nullptr;
    element->Prev = Last;
    if (Last)
        Last->Next = element;
    else
        First = element;
    Last = element;
}

void TzpDataChunk::AppendElementAfterLast(TzpChunkElement *element)
{
    if (Last)
        InsertElementAfter(element, Last);
    else
        AppendElement(element);
}

// An empty chunk has no element to insert before, so the append path sets First and Last.
void TzpDataChunk::PrependElement(TzpChunkElement *element)
{
    if (First)
        InsertElementBefore(element, First);
    else
        AppendElement(element);
}

void TzpDataChunk::InsertElement(TzpChunkElement *element, TzpChunkElement *target, bool after)
{
    if (after)
        InsertElementAfter(element, target);
    else
        InsertElementBefore(element, target);
}

// The target must belong to this chunk and must not be null. First moves along when the target was
// the head.
void TzpDataChunk::InsertElementBefore(TzpChunkElement *element, TzpChunkElement *target)
{
    element->Prev = target->Prev;
    element->Next = target;
    if (target->Prev)
        target->Prev->Next = element;
    else
        First = element;
    // Set after the old predecessor has been relinked, since that one is reached through this very
    // pointer.
    target->Prev = element;
}

void TzpDataChunk::InsertElementAfter(TzpChunkElement *element, TzpChunkElement *target)
{
    element->Prev = target;
    element->Next = target->Next;
    if (target->Next)
        target->Next->Prev = element;
    else
        Last = element;
    target->Next = element;
}

// Needs a caret in the chunk, because its element serves as the target.
void TzpDataChunk::InsertElementAtCaret(TzpChunkElement *element, bool before)
{
    InsertElement(element, FindCaret(), !before);
}

// Repairs the neighbours and the chunk's ends, but the element keeps its own old links; they mean
// nothing until it is inserted again.
void TzpDataChunk::UnlinkElement(TzpChunkElement *element)
{
    if (element->Prev)
        element->Prev->Next = element->Next;
    else
        First = element->Next;
    if (element->Next)
        element->Next->Prev = element->Prev;
    else
        Last = element->Prev;
}

// With free false the element passes to the caller, who must insert it again or free it.
void TzpDataChunk::DeleteElement(TzpChunkElement *element, bool free)
{
    UnlinkElement(element);
    if (free)
        FreeChunkElement(element);
}

TzpChunkElement *TzpDataChunk::DeleteElementGetNext(TzpChunkElement *element, bool free)
{
    // Read before the deletion, as the element may be gone afterwards; this lets a loop delete
    // while it walks.
    TzpChunkElement *next = element->Next;
    DeleteElement(element, free);
    return next;
}

void TzpDataChunk::DeleteFirstOfKind(uint8_t kind)
{
    if (TzpChunkElement *e = FindElementOfKind(kind, nullptr, true))
        DeleteElement(e, true);
}

// The last element must be reachable from the first by Next. The links inside the range stay
// intact, and with both ends cleared the range is a complete list that can be walked, freed or
// linked elsewhere.
void TzpDataChunk::UnlinkRange(TzpChunkElement *first, TzpChunkElement *last)
{
    TzpChunkElement *before = first->Prev;
    TzpChunkElement *after = last->Next;
    if (before)
        before->Next = after;
    else
        First = after;
    if (after)
        after->Prev = before;
    else
        Last = before;
    first->Prev = nullptr;
    last->Next = nullptr;
}

// Frees to the end of the links, so a range must be cut off first. First and Last are not
// adjusted.
void TzpDataChunk::FreeElementList(TzpChunkElement *element)
{
    while (element) {
        TzpChunkElement *next = element->Next;
        FreeChunkElement(element);
        element = next;
    }
}

void TzpDataChunk::DeleteRange(TzpChunkElement *first, TzpChunkElement *last)
{
    UnlinkRange(first, last);
    FreeElementList(first);
}

void TzpDataChunk::LinkRange(TzpChunkElement *first, TzpChunkElement *last, bool after,
                             TzpChunkElement *target)
{
    // In an empty chunk the range becomes the whole list and the target is ignored, so it may be
    // null; otherwise it must be an element of this chunk.
    if (!First) {
        first->Prev = nullptr;
        last->Next = nullptr;
        First = first;
        Last = last;
        return;
    }
    if (after) {
        first->Prev = target;
        last->Next = target->Next;
        if (target->Next)
            target->Next->Prev = last;
        else
            Last = last;
        target->Next = first;
    } else {
        first->Prev = target->Prev;
        last->Next = target;
        if (target->Prev)
            target->Prev->Next = first;
        else
            First = first;
        target->Prev = last;
    }
}

// Empties the other chunk but does not destroy it. A null target means the end of this chunk,
// whatever the after flag says.
void TzpDataChunk::InsertChunk(TzpDataChunk &other, TzpChunkElement *target, bool after)
{
    if (other.IsEmpty())
        return;
    TzpChunkElement *first = other.First;
    TzpChunkElement *last = other.Last;
    other.UnlinkRange(first, last);
    if (target)
        LinkRange(first, last, after, target);
    else
        LinkRange(first, last, true, Last);
}

void TzpDataChunk::InsertChunkAtHead(TzpDataChunk &other)
{
    if (other.IsEmpty())
        return;
    TzpChunkElement *first = other.First;
    TzpChunkElement *last = other.Last;
    other.UnlinkRange(first, last);
    LinkRange(first, last, false, First);
}

// The target must lie outside the range; one inside it would be cut out too, and the range would
// be linked to itself.
void TzpDataChunk::MoveRange(TzpChunkElement *first, TzpChunkElement *last, bool after,
                             TzpChunkElement *target)
{
    UnlinkRange(first, last);
    LinkRange(first, last, after, target);
}

void TzpDataChunk::MoveElementAfter(TzpChunkElement *element, TzpChunkElement *target)
{
    // Once unlinked, an element inserted next to itself would point at itself and be lost to the
    // list.
    if (element == target)
        return;
    UnlinkElement(element);
    InsertElementAfter(element, target);
}

void TzpDataChunk::MoveElementBefore(TzpChunkElement *element, TzpChunkElement *target)
{
    if (element == target)
        return;
    UnlinkElement(element);
    InsertElementBefore(element, target);
}

std::unique_ptr<TzpDataChunk> TzpDataChunk::ExtractRange(TzpChunkElement *first,
                                                         TzpChunkElement *last)
{
    UnlinkRange(first, last);
    return CreateFromRange(first, last);
}

// The element itself is included, and null takes everything.
std::unique_ptr<TzpDataChunk> TzpDataChunk::ExtractUpTo(TzpChunkElement *element)
{
    if (IsEmpty())
        return std::make_unique<TzpDataChunk>();
    return ExtractRange(First, element ? element : Last);
}

// Accepts either tag of the pair. A closing tag has its match in front of it, so the ends are
// swapped to keep the range in list order. Without a match the result is null and the chunk stays
// unchanged.
std::unique_ptr<TzpDataChunk> TzpDataChunk::ExtractTagPair(TzpChunkElement *tag)
{
    TzpChunkElement *match = FindMatchingTag(tag, nullptr);
    if (!match)
        return nullptr;
    if (TagKindOf(tag) == zpTagClosing)
        return ExtractRange(match, tag);
    return ExtractRange(tag, match);
}

// Afterwards the outer chunk holds the two tags and the inner one what stood between them. A pair
// with nothing inside gives an empty inner chunk, whereas a missing pair leaves both pointers
// null.
void TzpDataChunk::ExtractTagPairAndContent(TzpChunkElement *tag,
                                            std::unique_ptr<TzpDataChunk> &outer,
                                            std::unique_ptr<TzpDataChunk> &inner)
{
    outer = ExtractTagPair(tag);
    if (!outer) {
        inner.reset();
        return;
    }
    if (outer->HasInnerElements())
        inner = outer->ExtractRange(outer->First->Next, outer->Last->Prev);
    else
        inner = std::make_unique<TzpDataChunk>();
}

// ---- adding content ----

TzpChunkElement *TzpDataChunk::AppendTag(std::unique_ptr<TzpHtmlTag> tag)
{
    TzpChunkElement *element = NewTagElement(std::move(tag));
    AppendElement(element);
    return element;
}

TzpChunkElement *TzpDataChunk::PrependTag(std::unique_ptr<TzpHtmlTag> tag)
{
    TzpChunkElement *element = NewTagElement(std::move(tag));
    PrependElement(element);
    return element;
}

TzpChunkElement *TzpDataChunk::InsertTag(std::unique_ptr<TzpHtmlTag> tag,
                                         TzpChunkElement *target, bool after)
{
    TzpChunkElement *element = NewTagElement(std::move(tag));
    InsertElement(element, target, after);
    return element;
}

TzpChunkElement *TzpDataChunk::InsertChar(QChar c, TzpChunkElement *target, bool after)
{
    TzpChunkElement *element = NewCharElement(c);
    InsertElement(element, target, after);
    return element;
}

// Takes the characters as they are, without the whitespace folding of AppendText.
void TzpDataChunk::InsertText(const QString &text, TzpChunkElement *target, bool after)
{
    // After the target each character goes after the one before it; before the target each
    // goes directly before the target, which keeps the order too.
    TzpChunkElement *anchor = target;
    for (QChar c : text) {
        TzpChunkElement *element = InsertChar(c, anchor, after);
        if (after)
            anchor = element;
    }
}

// Folds whitespace while appending: carriage returns vanish, tabs and line feeds become spaces,
// and a run of spaces shrinks to one. For example a, CR, LF, tab, b is stored as a, space, b. A
// space that already ends the chunk is not considered, as the flag starts anew with each call.
void TzpDataChunk::AppendText(const QString &text)
{
    bool lastWasSpace = false;
    for (QChar c : text) {
        if (c == u'\r')
            continue;
        if (c == u'\t' || c == u'\n')
            c = u' ';
        if (c == u' ') {
            if (lastWasSpace)
                continue;
            lastWasSpace = true;
        } else {
            lastWasSpace = false;
        }
        AppendElement(NewCharElement(c));
    }
}

TzpChunkElement *TzpDataChunk::AppendCaret()
{
    TzpChunkElement *caret = NewCaretElement();
    AppendElement(caret);
    return caret;
}

// Each element goes directly before the caret, which keeps the order and leaves the caret behind
// the text. Without a caret nothing is inserted.
void TzpDataChunk::InsertTextAtCaret(const QString &text, bool selected)
{
    TzpChunkElement *caret = FindCaret();
    if (!caret)
        return;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        TzpChunkElement *element;
        if (c == u'\r') {
            element = NewTagElement(
                TzpHtmlTag::CreateFromText(TzpHtmlTagCallbacks(), QStringLiteral("<br />")));
            // CR followed by LF is one line break, so the LF is skipped.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            element = NewCharElement(c);
        }
        element->Selected = selected ? 1 : 0;
        InsertElementBefore(element, caret);
    }
}

// ---- focus ----

bool TzpDataChunk::Focus(TzpChunkElement *first, TzpChunkElement *last)
{
    if (!first || !last)
        return false;
    // A range whose last does not follow its first would cut the list apart.
    const TzpChunkElement *e = first;
    while (e && e != last)
        e = e->Next;
    if (!e)
        return false;
    // The former ends and the outer neighbours are kept for Unfocus. There is one set of them, so
    // a focus has to be ended before another begins.
    SavedFirst = First;
    SavedLast = Last;
    OuterPrev = first->Prev;
    OuterNext = last->Next;
    First = first;
    Last = last;
    // With the outward links cut, walks in both directions stop at the edges of the focus.
    first->Prev = nullptr;
    last->Next = nullptr;
    return true;
}

// Joins the present First and Last, not the ones given to Focus, to the outer neighbours, so what
// was added or removed at the edges meanwhile is respected.
TzpDataChunk &TzpDataChunk::Unfocus()
{
    if (!IsFocused())
        return *this;
    if (First) {
        // Without an outer predecessor the focus began at the head of the list, so the present
        // First is the true head and stays. The same holds for Last below.
        if (OuterPrev) {
            OuterPrev->Next = First;
            First->Prev = OuterPrev;
            First = SavedFirst;
        }
        if (OuterNext) {
            OuterNext->Prev = Last;
            Last->Next = OuterNext;
            Last = SavedLast;
        }
    } else {
        // The focused part was emptied, so its two neighbours are joined directly. If one is
        // missing, the other becomes the new end: without a predecessor the list now starts at
        // OuterNext.
        if (OuterPrev)
            OuterPrev->Next = OuterNext;
        if (OuterNext)
            OuterNext->Prev = OuterPrev;
        First = OuterPrev ? SavedFirst : OuterNext;
        Last = OuterNext ? SavedLast : OuterPrev;
    }
    SavedFirst = SavedLast = OuterPrev = OuterNext = nullptr;
    return *this;
}

// Focuses from the opening tag of the enclosing block to its closing tag, both included. Outside
// blocks the flag decides between the whole chunk and a plain false. An opening tag without its
// partner raises an exception.
bool TzpDataChunk::focusBlock(TzpChunkElement *element, bool wholeChunkOutsideBlocks)
{
    TzpChunkElement *open = FindEnclosingBlock(element);
    if (!open)
        return wholeChunkOutsideBlocks && Focus(First, Last);
    TzpChunkElement *close = FindMatchingTag(open, nullptr);
    if (!close)
        throw EzpHtmlEditException(
            QStringLiteral("TzpDataChunk.FocusBlock: could not find block end tag!"));
    return Focus(open, close);
}

bool TzpDataChunk::FocusBlock(TzpChunkElement *element)
{
    return focusBlock(element, true);
}

bool TzpDataChunk::TryFocusBlock(TzpChunkElement *element)
{
    return focusBlock(element, false);
}

namespace {
// Both marker variants come through here, so a missing marker raises an exception even for
// TryFocusMarkedBlock; the gentler form concerns just a missing block.
TzpChunkElement *requireMarker(const TzpDataChunk &chunk, int32_t markerId)
{
    TzpChunkElement *marker = chunk.FindMarker(markerId);
    if (!marker)
        throw EzpHtmlEditException(
            QStringLiteral("TzpDataChunk.FocusMarkedBlock: could not find marker!"));
    return marker;
}
} // namespace

bool TzpDataChunk::FocusMarkedBlock(int32_t markerId)
{
    return FocusBlock(requireMarker(*this, markerId));
}

bool TzpDataChunk::TryFocusMarkedBlock(int32_t markerId)
{
    return TryFocusBlock(requireMarker(*this, markerId));
}

bool TzpDataChunk::FocusCaretBlock()
{
    return FocusBlock(FindCaret());
}

bool TzpDataChunk::FocusCaretTable()
{
    TzpChunkElement *caret = FindCaret();
    if (!caret)
        return false;
    // Either search may find nothing; Focus refuses a null end, so the result is then false and
    // the chunk stays as it was.
    return Focus(FindTag(zpTag::Table, zpTagOpening, caret, false),
                 FindTag(zpTag::Table, zpTagClosing, caret, true));
}

// The focus runs from the first to the last selected element, without a search for enclosing tags.
// An empty selection is an error here and not a false result.
bool TzpDataChunk::FocusSmallestBlockContainingAllSelectedElements()
{
    TzpChunkElement *first = GetFirstSelected(false);
    if (!first)
        throw EzpHtmlEditException(QStringLiteral(
            "TzpDataChunk.FocusSmallestBlockContainingAllSelectedElements: no selected elements "
            "found!"));
    return Focus(first, GetLastSelected(false));
}

// ---- element classes ----

uint8_t TzpDataChunk::TagIdOf(const TzpChunkElement *e)
{
    // 255 stands for no tag. As a kind it equals neither opening nor closing, so the tests below
    // that ask for one of these fail for characters and carets without a check of their own.
    return IsTag(e) && e->Tag ? e->Tag->GetTagId() : 255;
}

uint8_t TzpDataChunk::TagKindOf(const TzpChunkElement *e)
{
    return IsTag(e) && e->Tag ? e->Tag->GetTagKind() : 255;
}

bool TzpDataChunk::IsSpaceOrTab(const TzpChunkElement *e)
{
    // The leading colons reach the free function for a single character; the member of the same
    // name would hide it.
    return IsChar(e) && ::IsSpaceOrTab(e->Char);
}

bool TzpDataChunk::IsBlankChar(const TzpChunkElement *e)
{
    return IsChar(e) && (::IsSpaceOrTab(e->Char) || e->Char == HtmlCodeTable().GetNbspChar());
}

// Not the opposite of IsBlankChar: the nbsp character passes both tests.
bool TzpDataChunk::IsNonBlankChar(const TzpChunkElement *e)
{
    return IsChar(e) && !::IsSpaceOrTab(e->Char);
}

bool TzpDataChunk::IsWordChar(const TzpChunkElement *e)
{
    return IsChar(e) && CharClass(e->Char) == 2;
}

bool TzpDataChunk::IsImageTag(const TzpChunkElement *e)
{
    return TagIdOf(e) == zpTag::Img;
}

bool TzpDataChunk::IsTagOfIdAndKind(const TzpChunkElement *e, uint8_t tagId, uint8_t tagKind)
{
    return IsTag(e) && TagIdOf(e) == tagId && TagKindOf(e) == tagKind;
}

namespace {
// These tests rely on the numeric order of the tag ids: inline tags lie at the bottom up to
// Strike, block tags from H1 to Th. A new id has to be placed within the right range.
bool isInlineId(uint8_t id) { return id <= zpTag::Strike; }
bool isBlockId(uint8_t id) { return id >= zpTag::H1 && id <= zpTag::Th; }
bool isListId(uint8_t id) { return id == zpTag::Ul || id == zpTag::Ol; }
} // namespace

// Tags of a kind other than opening or closing are refused, even when their id is inline.
bool TzpDataChunk::IsInlineTag(const TzpChunkElement *e)
{
    const uint8_t kind = TagKindOf(e);
    return isInlineId(TagIdOf(e)) && (kind == zpTagOpening || kind == zpTagClosing);
}

bool TzpDataChunk::IsInlineOpenTag(const TzpChunkElement *e)
{
    return isInlineId(TagIdOf(e)) && TagKindOf(e) == zpTagOpening;
}

bool TzpDataChunk::IsInlineCloseTag(const TzpChunkElement *e)
{
    return isInlineId(TagIdOf(e)) && TagKindOf(e) == zpTagClosing;
}

bool TzpDataChunk::IsBlockTag(const TzpChunkElement *e)
{
    const uint8_t kind = TagKindOf(e);
    return isBlockId(TagIdOf(e)) && (kind == zpTagOpening || kind == zpTagClosing);
}

bool TzpDataChunk::IsBlockOpenTag(const TzpChunkElement *e)
{
    return isBlockId(TagIdOf(e)) && TagKindOf(e) == zpTagOpening;
}

bool TzpDataChunk::IsBlockCloseTag(const TzpChunkElement *e)
{
    return isBlockId(TagIdOf(e)) && TagKindOf(e) == zpTagClosing;
}

bool TzpDataChunk::IsListOpenTag(const TzpChunkElement *e)
{
    return isListId(TagIdOf(e)) && TagKindOf(e) == zpTagOpening;
}

bool TzpDataChunk::IsListCloseTag(const TzpChunkElement *e)
{
    return isListId(TagIdOf(e)) && TagKindOf(e) == zpTagClosing;
}

bool TzpDataChunk::IsCustomTag(const TzpChunkElement *e)
{
    return TagIdOf(e) == zpTag::Cust;
}

bool TzpDataChunk::IsCustomOpenTag(const TzpChunkElement *e)
{
    return TagIdOf(e) == zpTag::Cust && TagKindOf(e) == zpTagOpening;
}

bool TzpDataChunk::IsCustomCloseTag(const TzpChunkElement *e)
{
    return TagIdOf(e) == zpTag::Cust && TagKindOf(e) == zpTagClosing;
}

// Narrower than isBlockId: past Blockquote just list items and the two cell tags count.
bool TzpDataChunk::IsTextBlockId(uint8_t tagId)
{
    return (tagId >= zpTag::H1 && tagId <= zpTag::Blockquote) || tagId == zpTag::Li ||
           tagId == zpTag::Td || tagId == zpTag::Th;
}

// Asks whether no character stands before the element; tags, markers and the caret are passed
// over. The element's own kind is not tested, and in a focused chunk the walk ends at the focus
// edge.
bool TzpDataChunk::IsFirstChar(const TzpChunkElement *e)
{
    if (!e)
        return false;
    for (const TzpChunkElement *p = e->Prev; p; p = p->Prev)
        if (p->Kind == zpElementChar)
            return false;
    return true;
}

// The mirror of IsFirstChar, walking towards the end; null gives false here too.
bool TzpDataChunk::IsLastChar(const TzpChunkElement *e)
{
    if (!e)
        return false;
    for (const TzpChunkElement *n = e->Next; n; n = n->Next)
        if (n->Kind == zpElementChar)
            return false;
    return true;
}
