// Markers, the selection, clean-up after edits, and the proofing marks on characters.
#include "htmldoc/zpDataChunk.h"

#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpStrings.h"

namespace {

QChar nbspChar()
{
    return HtmlCodeTable().GetNbspChar();
}

// True when b is a or follows it.
bool reaches(const TzpChunkElement *a, const TzpChunkElement *b)
{
    // A linear walk that includes a itself. It gives false when either pointer is null.
    for (; a; a = a->Next)
        if (a == b)
            return true;
    return false;
}

} // namespace

// ---- markers ----

TzpChunkElement *TzpDataChunk::InsertMarker(int32_t markerId, TzpChunkElement *target, bool after)
{
    // The new marker becomes an element of the list beside target, before it or after it as the
    // flag says.
    TzpChunkElement *marker = NewMarkerElement(markerId);
    InsertElement(marker, target, after);
    return marker;
}

void TzpDataChunk::MarkRange(TzpChunkElement *first, TzpChunkElement *last, int32_t startId,
                             int32_t endId)
{
    // A negative id means no marker at that end. For a range of one element the start goes before
    // it and the end after it, so the markers stand in order.
    if (startId >= 0)
        InsertMarker(startId, first, false);
    if (endId >= 0)
        InsertMarker(endId, last, true);
}

void TzpDataChunk::MarkElement(TzpChunkElement *element, int32_t startId, int32_t endId)
{
    MarkRange(element, element, startId, endId);
}

bool TzpDataChunk::MarkSelection(int32_t startId, int32_t endId)
{
    // Block tags are skipped at both ends, so that the markers land beside selected content and
    // not outside its block. Once a first element is found a last one exists too, which is why the
    // second lookup is not checked.
    TzpChunkElement *first = GetFirstSelected(true);
    if (!first)
        return false;
    MarkRange(first, GetLastSelected(true), startId, endId);
    return true;
}

TzpChunkElement *TzpDataChunk::InsertMarkerAtCaret(int32_t markerId, bool after)
{
    // Without a caret no marker is created, and null is returned.
    TzpChunkElement *caret = FindCaret();
    return caret ? InsertMarker(markerId, caret, after) : nullptr;
}

TzpChunkElement *TzpDataChunk::PrependMarker(int32_t markerId)
{
    TzpChunkElement *marker = NewMarkerElement(markerId);
    PrependElement(marker);
    return marker;
}

TzpChunkElement *TzpDataChunk::AppendMarker(int32_t markerId)
{
    TzpChunkElement *marker = NewMarkerElement(markerId);
    AppendElement(marker);
    return marker;
}

// Widens the marked range step by step: first by a custom tag pair directly around the element,
// then by the link it stands in. For a link holding a custom pair that holds x, the markers go
// around the whole link.
void TzpDataChunk::MarkElementWithEnclosingLink(TzpChunkElement *element, int32_t startId,
                                                int32_t endId)
{
    TzpChunkElement *start = element;
    TzpChunkElement *end = element;
    // Both neighbours must be custom tags, otherwise neither is taken in.
    if (IsCustomOpenTag(element->Prev) && IsCustomCloseTag(element->Next)) {
        start = element->Prev;
        end = element->Next;
    }
    // The nearest link tag only: the search is not balanced.
    TzpChunkElement *link = FindTagAnyKind(zpTag::A, start, false);
    // If the nearest link tag before the element is a closing one, that link has already ended and
    // the element is not inside it. If the link has no closing tag ahead, the range is widened at
    // its start alone.
    if (link && TagKindOf(link) == zpTagOpening) {
        start = link;
        if (TzpChunkElement *close = FindTag(zpTag::A, zpTagClosing, end, true))
            end = close;
    }
    MarkRange(start, end, startId, endId);
}

void TzpDataChunk::DeleteMarker(int32_t markerId)
{
    if (TzpChunkElement *marker = FindMarker(markerId))
        DeleteElement(marker, true);
}

void TzpDataChunk::DeleteMarkersInRange(int32_t lowId, int32_t highId)
{
    // Both bounds are inclusive. The walk takes its next element from the deletion, because e no
    // longer exists after it.
    for (TzpChunkElement *e = First; e;) {
        if (e->Kind == zpElementMarker && e->MarkerId >= lowId && e->MarkerId <= highId)
            e = DeleteElementGetNext(e, true);
        else
            e = e->Next;
    }
}

// The common precondition of the methods working between two markers: both exist, they differ, and
// start comes before end. On false the outputs may be null or out of order and must not be used.
bool TzpDataChunk::findMarkerPair(int32_t startId, int32_t endId, TzpChunkElement *&start,
                                  TzpChunkElement *&end) const
{
    start = FindMarker(startId);
    end = FindMarker(endId);
    return start && end && start != end && reaches(start, end);
}

void TzpDataChunk::DeleteBetweenMarkers(int32_t startId, int32_t endId, bool deleteMarkers)
{
    TzpChunkElement *start, *end;
    if (!findMarkerPair(startId, endId, start, end))
        return;
    // With adjacent markers there is nothing to delete, and the range from start->Next to
    // end->Prev would run backwards.
    if (start->Next != end)
        DeleteRange(start->Next, end->Prev);
    if (deleteMarkers) {
        DeleteElement(start, true);
        DeleteElement(end, true);
    }
}

TzpChunkElement *TzpDataChunk::InsertTagAtMarker(std::unique_ptr<TzpHtmlTag> tag,
                                                 int32_t markerId, bool after, bool deleteMarker)
{
    // If the marker is missing, the tag is freed with its unique_ptr and null is returned.
    TzpChunkElement *marker = FindMarker(markerId);
    if (!marker)
        return nullptr;
    TzpChunkElement *element = InsertTag(std::move(tag), marker, after);
    // The marker is the reference point of the insertion, so it can go only afterwards.
    if (deleteMarker)
        DeleteElement(marker, true);
    return element;
}

void TzpDataChunk::InsertElementAtMarker(int32_t markerId, TzpChunkElement *element, bool after,
                                         bool deleteMarker)
{
    // If the marker is missing, the element is not linked in and remains with the caller.
    TzpChunkElement *marker = FindMarker(markerId);
    if (!marker)
        return;
    InsertElement(element, marker, after);
    if (deleteMarker)
        DeleteElement(marker, true);
}

TzpChunkElement *TzpDataChunk::InsertCopyAtMarker(int32_t markerId, const TzpChunkElement *element,
                                                  bool after, bool deleteMarker)
{
    // Checked before copying, because InsertElementAtMarker would leave the copy unlinked if the
    // marker were missing.
    if (!FindMarker(markerId))
        return nullptr;
    TzpChunkElement *copy = CopyChunkElement(element, true);
    InsertElementAtMarker(markerId, copy, after, deleteMarker);
    return copy;
}

// Moves what stands between two markers to a third one; the range markers themselves are not
// moved. If any of the three is missing or the range is out of order, nothing changes and no
// marker is deleted.
void TzpDataChunk::MoveMarkedRangeToMarker(int32_t startId, int32_t endId, int32_t targetId,
                                           bool after, bool deleteRangeMarkers, bool deleteTarget)
{
    TzpChunkElement *start, *end;
    TzpChunkElement *target = FindMarker(targetId);
    if (!target || !findMarkerPair(startId, endId, start, end))
        return;
    if (start->Next != end) {
        TzpChunkElement *first = start->Next;
        TzpChunkElement *last = end->Prev;
        // A target inside the stretch would be moved with it and cut the list apart.
        bool targetInside = false;
        for (TzpChunkElement *e = first; e != end; e = e->Next)
            targetInside = targetInside || e == target;
        // When the target lies inside the range the content stays put, but the requested marker
        // deletions below still happen.
        if (!targetInside)
            MoveRange(first, last, after, target);
    }
    if (deleteRangeMarkers) {
        DeleteElement(start, true);
        DeleteElement(end, true);
    }
    if (deleteTarget)
        DeleteElement(target, true);
}

// Puts one marker pair around the selected content of the next stretch between block tags and
// returns the tag ending it. A caller can pass that result back in to go through the selection
// block by block, until null comes back.
TzpChunkElement *TzpDataChunk::MarkNextSelectedBlock(TzpChunkElement *element,
                                                     int32_t &nextMarkerId)
{
    if (!element)
        return nullptr;
    // The search includes element itself, so a selected block tag returned by the previous call is
    // taken up here.
    TzpChunkElement *q = FindNextSelected(element);
    if (!q)
        return nullptr;
    TzpChunkElement *from;
    TzpChunkElement *to;
    if (!IsBlockTag(q)) {
        from = FindBlockTag(q, false);
        to = FindBlockTag(q, true);
    } else {
        // A selected block tag starts the stretch itself. The search for the end begins behind it,
        // otherwise it would be its own end.
        from = q;
        to = q->Next ? FindBlockTag(q->Next, true) : nullptr;
    }
    // Focusing confines MarkSelection to this stretch, since it looks for the first and last
    // selected element of the whole chunk.
    if (from && to && Focus(from, to)) {
        try {
            // Two ids are used up per marked stretch. If just block tags are selected in it, no
            // marker is set and the counter stays.
            if (MarkSelection(nextMarkerId, nextMarkerId + 1))
                nextMarkerId += 2;
        } catch (...) {
            // Undoes the narrowing before the exception goes on, so the caller gets the whole
            // chunk back.
            Unfocus();
            throw;
        }
        Unfocus();
    }
    return to;
}

// ---- selection ----

bool TzpDataChunk::SetSelectedRange(bool value, int32_t fromId, int32_t toId, bool clearOutside,
                                    const TzpObjectSelectionEvent &objectEvent)
{
    if (IsEmpty())
        return false;
    // Sets or clears the flag from fromId to toId, both ends included. With elements 1 to 5, from
    // 2 to 4 and clearOutside, 2, 3 and 4 receive the flag while 1 and 5 are cleared.
    const uint8_t flag = value ? 1 : 0;
    bool changed = false;
    const auto setFlag = [&](TzpChunkElement *e, uint8_t v) {
        // The caret is left out of the selection. Elements that already have the wanted value are
        // passed over, so they neither count as a change nor raise the object event.
        if (e->Kind == zpElementCaret || e->Selected == v)
            return;
        e->Selected = v;
        changed = true;
        if (e->Kind == zpElementObject && objectEvent)
            objectEvent(e->Object, this, e);
    };
    // An id of 0 stands for the first element as the start and for the last as the end.
    const auto isFrom = [&](const TzpChunkElement *e) { return fromId == 0 ? e == First : e->Id == fromId; };
    const auto isTo = [&](const TzpChunkElement *e) { return toId == 0 ? e == Last : e->Id == toId; };
    // before: the range has not begun; inside; after: it is over (or, met with the end id
    // first, it is empty).
    enum { before, inside, after } state = before;
    for (TzpChunkElement *e = First; e; e = e->Next) {
        if (state == before) {
            if (isFrom(e)) {
                state = inside;
            } else if (isTo(e)) {
                // The end id came before the start id, so the range is empty and a later start id
                // no longer opens it.
                state = after;
                if (!clearOutside)
                    break;
            }
        }
        if (state == inside) {
            setFlag(e, flag);
            // Tested in the same step as the start, so a range of a single element begins and ends
            // on it. If the end id does not occur, the range runs to the last element.
            if (isTo(e)) {
                state = after;
                if (!clearOutside)
                    break;
            }
        } else if (clearOutside) {
            // Clears elements before and after the range alike, even when value is false.
            setFlag(e, 0);
        }
    }
    return changed;
}

TzpChunkElement *TzpDataChunk::FindSelected(bool fromHead, bool skipBlockTags) const
{
    // The direction picks the end to search from, so the same loop serves the first and the last
    // selected element.
    for (TzpChunkElement *e = fromHead ? First : Last; e; e = fromHead ? e->Next : e->Prev)
        if (e->Selected && !(skipBlockTags && IsBlockTag(e)))
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::GetFirstSelected(bool skipBlockTags) const
{
    return FindSelected(true, skipBlockTags);
}

TzpChunkElement *TzpDataChunk::GetLastSelected(bool skipBlockTags) const
{
    return FindSelected(false, skipBlockTags);
}

TzpChunkElement *TzpDataChunk::FindNextSelected(TzpChunkElement *element) const
{
    // The element itself counts, and a null element gives null.
    for (TzpChunkElement *e = element; e; e = e->Next)
        if (e->Selected)
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::GetFirstSelectedChar() const
{
    for (TzpChunkElement *e = First; e; e = e->Next)
        if (e->Selected && e->Kind == zpElementChar)
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::GetLastSelectedChar() const
{
    for (TzpChunkElement *e = Last; e; e = e->Prev)
        if (e->Selected && e->Kind == zpElementChar)
            return e;
    return nullptr;
}

bool TzpDataChunk::HasSelection() const
{
    // Selected block tags count as a selection too.
    return FindSelected(true, false) != nullptr;
}

// Deletes the selected characters and empty tags, and the elements whose two tags are both
// selected. Elements that are partly selected keep their tags so that the markup stays balanced.
// Without a selection it returns at once and leaves the caret alone.
void TzpDataChunk::DeleteSelection(const TzpHtmlTagCallbacks &callbacks)
{
    TzpChunkElement *q = GetFirstSelected(false);
    if (!q)
        return;
    // The element behind the last selected one is not deleted by the loop, so it is a stable end
    // mark. It is null when the selection reaches the end of the list.
    TzpChunkElement *stop = GetLastSelected(false)->Next;
    while (q && q != stop) {
        TzpChunkElement *next = q->Next;
        if (q->Selected) {
            // Cleared first, so that tags and objects that survive are no longer selected.
            q->Selected = 0;
            if (q->Kind == zpElementChar) {
                DeleteElement(q, true);
            } else if (q->Kind == zpElementTag) {
                switch (TagKindOf(q)) {
                case zpTagEmpty:
                    DeleteElement(q, true);
                    break;
                case zpTagClosing:
                    // Left alone here. If its opening tag was selected, the pair has already been
                    // dealt with from there; if not, the opening tag stays and needs this partner.
                    break;
                case zpTagOpening: {
                    TzpChunkElement *close = FindMatchingTag(q, nullptr);
                    // A selected closing tag lies at or before the last selected element, so
                    // jumping behind it cannot overshoot stop.
                    if (close && close->Selected) {
                        for (TzpChunkElement *e = q; e != close;) {
                            // All tags and characters of the element go, selected or not. Carets,
                            // markers and objects are kept and end up in the surrounding content.
                            if (e->Kind == zpElementTag || e->Kind == zpElementChar)
                                e = DeleteElementGetNext(e, true);
                            else
                                e = e->Next;
                        }
                        next = DeleteElementGetNext(close, true);
                    }
                    break;
                }
                default:
                    throw EzpHtmlEditException(
                        QStringLiteral("TzpDataChunk.DeleteSelection: unhandled case!"));
                }
            }
        }
        q = next;
    }
    // The block around the caret may have been deleted, so the caret is brought back into a text
    // block at the end.
    EnsureCaretInTextBlock(callbacks);
}

void TzpDataChunk::DeleteUnselectedChars()
{
    for (TzpChunkElement *e = First; e;)
        e = e->Kind == zpElementChar && !e->Selected ? DeleteElementGetNext(e, true) : e->Next;
}

void TzpDataChunk::DeleteUnselectedEmptyTags()
{
    for (TzpChunkElement *e = First; e;)
        e = TagKindOf(e) == zpTagEmpty && !e->Selected ? DeleteElementGetNext(e, true) : e->Next;
}

void TzpDataChunk::DeleteUnselectedBlockTags()
{
    // Each tag is judged by its own flag and not together with its partner.
    for (TzpChunkElement *e = First; e;)
        e = IsBlockTag(e) && !e->Selected ? DeleteElementGetNext(e, true) : e->Next;
}

void TzpDataChunk::DeleteInlinePairsWithoutSelection()
{
    // A pair stays if both of its tags are selected or if anything between them is. One selected
    // tag around unselected content does not save it.
    const TzpInlinePairCheck holdsNoSelection = [](void *, TzpChunkElement *opening,
                                                   TzpChunkElement *closing) {
        if (opening->Selected && closing->Selected)
            return false;
        for (const TzpChunkElement *e = opening->Next; e != closing; e = e->Next)
            if (e->Selected)
                return false;
        return true;
    };
    TzpChunkElement *opening, *closing;
    // The search starts again after each pair because the list has changed. Just the tags go, so
    // the unselected content between them stays.
    while (FindInlinePair(holdsNoSelection, nullptr, opening, closing)) {
        DeleteElement(opening, true);
        DeleteElement(closing, true);
    }
}

// ---- clean-up ----

void TzpDataChunk::TrimLeadingBlanks(bool includeNbsp)
{
    // Stops at the first element that is not a blank, tags and markers included, so blanks inside
    // a leading element stay. With includeNbsp non-breaking spaces are trimmed as well.
    while (First && (includeNbsp ? IsBlankChar(First) : IsSpaceOrTab(First)))
        DeleteElement(First, true);
}

void TzpDataChunk::TrimTrailingBlanks(bool includeNbsp)
{
    while (Last && (includeNbsp ? IsBlankChar(Last) : IsSpaceOrTab(Last)))
        DeleteElement(Last, true);
}

void TzpDataChunk::TrimBlanks(bool includeNbsp)
{
    TrimLeadingBlanks(includeNbsp);
    TrimTrailingBlanks(includeNbsp);
}

bool TzpDataChunk::DeleteLeadingSpaces()
{
    bool deleted = false;
    // Unlike TrimLeadingBlanks this passes over tags and other elements, so spaces behind opening
    // tags are deleted up to the first character that is neither space nor TAB.
    for (TzpChunkElement *e = First; e;) {
        if (e->Kind != zpElementChar) {
            e = e->Next;
        } else if (IsSpaceOrTab(e)) {
            e = DeleteElementGetNext(e, true);
            deleted = true;
        } else {
            break;
        }
    }
    return deleted;
}

// Reduces each run of spaces and TABs to its last one. Elements other than characters do not
// interrupt a run: in a, space, <b>, space, c the first space is deleted and the one inside <b>
// stays.
bool TzpDataChunk::CollapseBlanks()
{
    bool deleted = false;
    TzpChunkElement *pending = nullptr; // the last blank of the current run so far
    for (TzpChunkElement *e = First; e;) {
        TzpChunkElement *next = e->Next;
        if (e->Kind == zpElementChar) {
            if (IsSpaceOrTab(e)) {
                if (pending) {
                    // The earlier blank lies behind the walk, so deleting it leaves e and next
                    // valid.
                    DeleteElement(pending, true);
                    deleted = true;
                }
                pending = e;
            } else {
                pending = nullptr;
            }
        }
        e = next;
    }
    return deleted;
}

// Deletes the characters that stand outside any tag pair. If an opening tag has no match, the walk
// goes on into what follows it, and characters there count as top level.
void TzpDataChunk::DeleteTopLevelChars()
{
    for (TzpChunkElement *e = First; e;) {
        if (e->Kind == zpElementTag) {
            // Only an opening tag's match lies ahead; the walk jumps past the whole pair.
            TzpChunkElement *match =
                TagKindOf(e) == zpTagOpening ? FindMatchingTag(e, nullptr) : nullptr;
            e = match ? match->Next : e->Next;
        } else if (e->Kind == zpElementChar) {
            e = DeleteElementGetNext(e, true);
        } else {
            e = e->Next;
        }
    }
}

void TzpDataChunk::DeleteInlineTags(bool includeLinks)
{
    for (TzpChunkElement *e = First; e;) {
        // Opening and closing tags are removed while their content stays. When links are excluded,
        // the tag id spares both tags of a link.
        const bool hit = IsInlineTag(e) && (includeLinks || TagIdOf(e) != zpTag::A);
        e = hit ? DeleteElementGetNext(e, true) : e->Next;
    }
}

void TzpDataChunk::DeleteCustomTags()
{
    for (TzpChunkElement *e = First; e;)
        e = IsCustomTag(e) ? DeleteElementGetNext(e, true) : e->Next;
}

void TzpDataChunk::DeleteTags(uint8_t tagId, uint8_t tagKind)
{
    // One call removes one kind of tag, so taking out a pair requires a call for the opening and
    // another for the closing kind.
    for (TzpChunkElement *e = First; e;)
        e = IsTagOfIdAndKind(e, tagId, tagKind) ? DeleteElementGetNext(e, true) : e->Next;
}

void TzpDataChunk::DeleteBreakBesideCaret(bool after)
{
    TzpChunkElement *caret = FindCaret();
    if (!caret)
        return;
    // The break need not touch the caret: text and inline tags in between are passed over. At most
    // one break is deleted.
    for (TzpChunkElement *e = after ? caret->Next : caret->Prev; e; e = after ? e->Next : e->Prev) {
        if (IsBlockTag(e))
            return; // a break of another block is not beside the caret
        if (IsTagOfIdAndKind(e, zpTag::Br, zpTagEmpty)) {
            DeleteElement(e, true);
            return;
        }
    }
}

void TzpDataChunk::DeleteMarkedBlock(int32_t markerId)
{
    TzpChunkElement *open = FindEnclosingBlock(FindMarker(markerId));
    TzpChunkElement *close = open ? FindMatchingTag(open, nullptr) : nullptr;
    // The range includes both block tags, so the marker inside goes as well. A block without a
    // closing tag is left as it is.
    if (close)
        DeleteRange(open, close);
}

void TzpDataChunk::DeleteAdjacentEmptyBlockPairs(TzpChunkElement *opening,
                                                 TzpChunkElement *closing)
{
    // Works outwards while the enclosing tags become adjacent. For <div><p></p></div> the inner
    // pair goes first, which brings the two div tags together, and then they go. Any element left
    // between two tags stops it.
    while (IsBlockOpenTag(opening) && IsBlockCloseTag(closing) && opening->Next == closing) {
        // The neighbours are read before the deletion, as the links are lost with the elements.
        TzpChunkElement *before = opening->Prev;
        TzpChunkElement *after = closing->Next;
        DeleteElement(opening, true);
        DeleteElement(closing, true);
        opening = before;
        closing = after;
    }
}

bool TzpDataChunk::DeletePlaceholderChars()
{
    bool deleted = false;
    for (TzpChunkElement *e = First; e;) {
        if (e->Kind == zpElementChar && e->Placeholder) {
            e = DeleteElementGetNext(e, true);
            deleted = true;
        } else {
            e = e->Next;
        }
    }
    return deleted;
}

bool TzpDataChunk::deletePairs(bool blanksAllowed, const TzpInlinePairEvent &event, void *context)
{
    // Deletes one pair per pass and then starts over, because a deletion can empty the element
    // around it. For <b><i></i></b> the first pass removes <i>, the second <b>, and the third
    // finds nothing and ends the loop.
    bool any = false;
    for (bool deleted = true; deleted;) {
        deleted = false;
        for (TzpChunkElement *e = First; e; e = e->Next) {
            if (!IsInlineOpenTag(e))
                continue;
            // The closing tag must follow directly, or after blanks where these are allowed. A
            // caret, marker or object in between therefore keeps the pair.
            TzpChunkElement *close = e->Next;
            if (blanksAllowed)
                while (IsBlankChar(close))
                    close = close->Next;
            if (!close || close != FindMatchingTag(e, close))
                continue;
            bool allow = true;
            // The event may veto by clearing allow. A vetoed pair is offered again in each later
            // pass, so the handler must be ready for repeated calls.
            if (event)
                event(context, this, e, allow, close);
            if (!allow)
                continue;
            // The range covers the tags and the blanks between them.
            DeleteRange(e, close);
            deleted = any = true;
            break; // the pass ends with each pair deleted
        }
    }
    return any;
}

bool TzpDataChunk::DeleteEmptyInlinePairs(const TzpInlinePairEvent &event, void *context)
{
    return deletePairs(false, event, context);
}

bool TzpDataChunk::DeleteBlankInlinePairs(const TzpInlinePairEvent &event, void *context)
{
    return deletePairs(true, event, context);
}

bool TzpDataChunk::UnwrapBlankInlinePairs()
{
    // Accepts pairs holding nothing but blanks and images, including empty ones. Links are kept
    // even when blank. In contrast to DeleteBlankInlinePairs the blanks and images survive, since
    // just the two tags are deleted.
    const TzpInlinePairCheck blankNoLink = [](void *, TzpChunkElement *opening,
                                              TzpChunkElement *closing) {
        if (TagIdOf(opening) == zpTag::A)
            return false;
        for (const TzpChunkElement *e = opening->Next; e != closing; e = e->Next)
            if (!IsBlankChar(e) && !IsImageTag(e))
                return false;
        return true;
    };
    bool any = false;
    TzpChunkElement *opening, *closing;
    while (FindInlinePair(blankNoLink, nullptr, opening, closing)) {
        DeleteElement(opening, true);
        DeleteElement(closing, true);
        any = true;
    }
    return any;
}

void TzpDataChunk::PutNbspIntoEmptyBlocks()
{
    const QChar nbsp = nbspChar();
    for (TzpChunkElement *e = First; e;) {
        if (!IsBlockOpenTag(e)) {
            e = e->Next;
            continue;
        }
        TzpChunkElement *r = e->Next;
        // Blanks and the caret do not count as content, so a block holding only these is treated
        // as empty.
        while (IsBlankChar(r) || IsCaret(r))
            r = r->Next;
        if (IsBlockCloseTag(r)) {
            InsertChar(nbsp, r, false);
            e = r->Next;
        } else {
            // Continues at r and not behind it, because r may be the opening tag of a nested
            // block. In <div><p></p></div> the walk goes from <div> to <p>, and only the inner
            // block gets the character.
            e = r;
        }
    }
}

void TzpDataChunk::RemoveNbspFromEmptyBlocks()
{
    const QChar nbsp = nbspChar();
    for (TzpChunkElement *e = First; e;) {
        if (e->Kind != zpElementChar || e->Char != nbsp) {
            e = e->Next;
            continue;
        }
        // Looks both ways from the character: it is deleted when nothing but blanks and carets
        // separate it from a block's opening tag before it and a block's closing tag after it.
        TzpChunkElement *b = e->Prev;
        while (IsBlankChar(b) || IsCaret(b))
            b = b->Prev;
        if (!IsBlockOpenTag(b)) {
            e = e->Next;
            continue;
        }
        TzpChunkElement *f = e->Next;
        while (IsBlankChar(f) || IsCaret(f))
            f = f->Next;
        if (IsBlockCloseTag(f))
            DeleteElement(e, true);
        // The stretch up to f has been judged as a whole, so the walk resumes behind it. At most
        // one character is deleted per block this way.
        e = f ? f->Next : nullptr;
    }
}

// ---- annotations ----

void TzpDataChunk::ClearCharAnnotation(TzpChunkElement *element)
{
    // The three fields are reset together, so no group or owner is left over on an unmarked
    // character.
    element->AnnotationFlag = 0;
    element->AnnotationGroup = 0;
    element->AnnotationOwner = nullptr;
}

bool TzpDataChunk::IsCharAnnotated(const TzpChunkElement *element)
{
    // Both a flag and a positive group are required. A null element counts as not annotated.
    return element && element->AnnotationFlag != 0 && element->AnnotationGroup > 0;
}

void TzpDataChunk::SetCharAnnotation(TzpChunkElement *from, TzpChunkElement *to, uint8_t flag,
                                     int32_t group, void *owner)
{
    // A null from means the first element and a null to the end of the list. The element to is
    // included; if it does not follow from, the marking runs to the end.
    for (TzpChunkElement *e = from ? from : First; e; e = e->Next) {
        if (e->Kind == zpElementChar) {
            e->AnnotationFlag = flag;
            e->AnnotationGroup = group;
            e->AnnotationOwner = owner;
        }
        if (e == to)
            break;
    }
}

void TzpDataChunk::ClearCharAnnotationsExceptGroup(int32_t group)
{
    // Characters of the given group keep their marks, and all other marked ones are reset
    // completely.
    for (TzpChunkElement *e = First; e; e = e->Next)
        if (e->Kind == zpElementChar && e->AnnotationFlag && e->AnnotationGroup != group)
            ClearCharAnnotation(e);
}

bool TzpDataChunk::RangeHasAnnotatedChars(TzpChunkElement *from, TzpChunkElement *to) const
{
    for (TzpChunkElement *e = from ? from : First; e; e = e->Next) {
        // The flag alone decides here, whereas IsCharAnnotated also asks for a positive group.
        if (e->Kind == zpElementChar && e->AnnotationFlag)
            return true;
        if (e == to)
            break;
    }
    return false;
}

bool TzpDataChunk::HasAnnotatedChars() const
{
    return RangeHasAnnotatedChars(nullptr, nullptr);
}

bool TzpDataChunk::IsCharBeforeCaretAnnotated() const
{
    TzpChunkElement *caret = FindCaret();
    // Without a caret the answer is false.
    return caret && IsCharAnnotated(GetAdjacentChar(caret, true, false));
}

QString TzpDataChunk::GetAnnotatedText(int32_t group) const
{
    QString text;
    // Joins the characters of the group in document order. Separate stretches run together without
    // a separator.
    for (const TzpChunkElement *e = First; e; e = e->Next)
        if (e->Kind == zpElementChar && IsCharAnnotated(e) && e->AnnotationGroup == group)
            text += e->Char;
    return text;
}

// Finds the first stretch of a group and returns its outer characters. Only an annotated character
// of another group ends it; plain characters and tags in between do not. For characters with
// groups 3, none, 3, 5, 3 and group 3, the run goes from the first to the third. Both outputs are
// null when nothing is found.
bool TzpDataChunk::FindAnnotatedRun(int32_t group, TzpChunkElement *&first,
                                    TzpChunkElement *&last) const
{
    first = last = nullptr;
    for (TzpChunkElement *e = First; e; e = e->Next) {
        if (e->Kind != zpElementChar || !IsCharAnnotated(e))
            continue;
        if (e->AnnotationGroup == group) {
            if (!first)
                first = e;
            last = e;
        } else if (first) {
            break;
        }
    }
    return first != nullptr;
}
