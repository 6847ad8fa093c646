// Searches over the document content: tags, matching tags, enclosing blocks and predicates over
// ranges. All are linear walks of the list.
#include "htmldoc/zpDataChunk.h"

#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpStrings.h"

namespace {
inline TzpChunkElement *step(const TzpChunkElement *e, bool forward)
{
    return forward ? e->Next : e->Prev;
}
} // namespace

TzpChunkElement *TzpDataChunk::FindCaret() const
{
    return FindElementOfKind(zpElementCaret, nullptr, true);
}

TzpChunkElement *TzpDataChunk::FindMarker(int32_t markerId) const
{
    for (TzpChunkElement *e = First; e; e = e->Next)
        if (e->Kind == zpElementMarker && e->MarkerId == markerId)
            return e;
    return nullptr;
}

// The start element itself is tested. A null start means the whole list, from the end the
// direction calls for, so a caller going on from a hit must pass its neighbour and check that for
// null first.
TzpChunkElement *TzpDataChunk::FindTag(uint8_t tagId, uint8_t tagKind, TzpChunkElement *start,
                                       bool forward) const
{
    for (TzpChunkElement *e = start ? start : (forward ? First : Last); e; e = step(e, forward))
        if (IsTagOfIdAndKind(e, tagId, tagKind))
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindTagAnyKind(uint8_t tagId, TzpChunkElement *start,
                                              bool forward) const
{
    for (TzpChunkElement *e = start ? start : (forward ? First : Last); e; e = step(e, forward))
        if (TagIdOf(e) == tagId)
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindMatchingTag(TzpChunkElement *tag, TzpChunkElement *limit) const
{
    bool passedCaret = false;
    return FindMatchingTagPassingCaret(tag, limit, passedCaret);
}

// Opening tags search forwards and closing tags backwards; other kinds have no partner. From the
// outer of two nested b tags, the inner opening raises depth to 1, its closing tag lowers it to 0,
// and the next closing tag is returned. passedCaret can be true even when no match is found.
TzpChunkElement *TzpDataChunk::FindMatchingTagPassingCaret(TzpChunkElement *tag,
                                                           TzpChunkElement *limit,
                                                           bool &passedCaret) const
{
    passedCaret = false;
    const uint8_t kind = TagKindOf(tag);
    if (kind != zpTagOpening && kind != zpTagClosing)
        return nullptr;
    const bool forward = kind == zpTagOpening;
    const uint8_t id = TagIdOf(tag);
    int depth = 0;
    for (TzpChunkElement *e = step(tag, forward); e; e = step(e, forward)) {
        if (e->Kind == zpElementCaret)
            passedCaret = true;
        if (TagIdOf(e) == id) {
            const uint8_t k = TagKindOf(e);
            // Forwards an opening tag nests deeper; backwards a closing or empty one does.
            const bool sameWay = forward ? k == zpTagOpening : k != zpTagOpening;
            if (sameWay) {
                ++depth;
            } else if (depth == 0) {
                return e;
            } else {
                --depth;
            }
        }
        // Tested after the match, so the limit element can itself be the partner; a null limit
        // searches to the end of the list.
        if (e == limit)
            return nullptr;
    }
    return nullptr;
}

// The element itself takes part: an opening block tag returns itself, while a closing one returns
// the block around its own pair. Behind a closed p inside a div, count goes to -1 at the p's
// closing tag and back to 0 at its opening tag, so the div's opening tag is the one returned.
TzpChunkElement *TzpDataChunk::FindEnclosingBlock(TzpChunkElement *element) const
{
    int count = 0;
    for (TzpChunkElement *e = element; e; e = e->Prev) {
        if (IsBlockCloseTag(e)) {
            --count;
        } else if (IsBlockOpenTag(e)) {
            if (count == 0)
                return e;
            ++count;
        }
    }
    return nullptr;
}

// Null both when there is no enclosing block and when that block is never closed.
TzpChunkElement *TzpDataChunk::FindEnclosingBlockEnd(TzpChunkElement *element) const
{
    TzpChunkElement *open = FindEnclosingBlock(element);
    return open ? FindMatchingTag(open, nullptr) : nullptr;
}

// Opening tags without a partner are passed over, and without a check the first complete pair is
// taken. Both outputs are null when nothing is found.
bool TzpDataChunk::FindInlinePair(TzpInlinePairCheck check, void *context,
                                  TzpChunkElement *&opening, TzpChunkElement *&closing) const
{
    for (TzpChunkElement *e = First; e; e = e->Next) {
        if (!IsInlineOpenTag(e))
            continue;
        TzpChunkElement *match = FindMatchingTag(e, nullptr);
        if (match && (!check || check(context, e, match))) {
            opening = e;
            closing = match;
            return true;
        }
    }
    opening = closing = nullptr;
    return false;
}

TzpChunkElement *TzpDataChunk::FindBlockTag(TzpChunkElement *start, bool forward) const
{
    for (TzpChunkElement *e = start ? start : (forward ? First : Last); e; e = step(e, forward))
        if (IsBlockTag(e))
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindBlockOpenTag(TzpChunkElement *start, bool forward) const
{
    for (TzpChunkElement *e = start ? start : (forward ? First : Last); e; e = step(e, forward))
        if (IsBlockOpenTag(e))
            return e;
    return nullptr;
}

// Accepts opening and closing tags alike, so the caller must look at the kind of the result.
TzpChunkElement *TzpDataChunk::FindTextBlockTag(TzpChunkElement *start, bool forward) const
{
    for (TzpChunkElement *e = start ? start : (forward ? First : Last); e; e = step(e, forward))
        if (IsBlockTag(e) && IsTextBlockId(TagIdOf(e)))
            return e;
    return nullptr;
}

// Only the innermost block decides; a text block further out does not count.
bool TzpDataChunk::IsInTextBlock(TzpChunkElement *element) const
{
    TzpChunkElement *block = FindEnclosingBlock(element);
    return block && IsTextBlockId(TagIdOf(block));
}

// The element itself is never returned. The walk crosses tags, carets and markers, so the
// character found may belong to another block.
TzpChunkElement *TzpDataChunk::GetAdjacentChar(TzpChunkElement *element, bool backwards,
                                               bool skipBlanks) const
{
    if (!element)
        return nullptr;
    for (TzpChunkElement *e = step(element, !backwards); e; e = step(e, !backwards))
        if (e->Kind == zpElementChar && !(skipBlanks && IsSpaceOrTab(e)))
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindTagByIdAttribute(const QString &text) const
{
    const QString name = QStringLiteral("id");
    // Testing for the attribute first means that a search for an empty text finds only tags that
    // really carry an id.
    for (TzpChunkElement *e = First; e; e = e->Next)
        if (IsTag(e) && e->Tag && e->Tag->HasAttribute(name) && e->Tag->GetAttribute(name) == text)
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindAnchorByName(const QString &text) const
{
    const QString name = QStringLiteral("name");
    for (TzpChunkElement *e = First; e; e = e->Next)
        if (IsTagOfIdAndKind(e, zpTag::A, zpTagOpening) && e->Tag->HasAttribute(name) &&
            e->Tag->GetAttribute(name) == text)
            return e;
    return nullptr;
}

// Takes the nearest opening custom tag at any distance before the caret, whether or not it has
// been closed in between.
TzpChunkElement *TzpDataChunk::FindCustomTagBeforeCaret() const
{
    TzpChunkElement *caret = FindCaret();
    return caret ? FindTag(zpTag::Cust, zpTagOpening, caret, false) : nullptr;
}

// Unlike FindTag, it starts beyond the start element and returns null for a null start. One signed
// counter serves both directions: searching forwards for a closing tag, an inner pair moves it to
// 1 and back to 0; searching backwards for an opening tag, it moves to -1 and back.
TzpChunkElement *TzpDataChunk::FindTagBalanced(uint8_t tagId, uint8_t wantedKind,
                                               TzpChunkElement *start, bool forward) const
{
    if (!start)
        return nullptr;
    int count = 0;
    for (TzpChunkElement *e = step(start, forward); e; e = step(e, forward)) {
        if (TagIdOf(e) != tagId)
            continue;
        const uint8_t kind = TagKindOf(e);
        if (kind == zpTagOpening) {
            if (count == 0 && wantedKind == zpTagOpening)
                return e;
            ++count;
        } else if (kind == zpTagClosing) {
            if (count == 0 && wantedKind == zpTagClosing)
                return e;
            --count;
        }
    }
    return nullptr;
}

// Counts like FindEnclosingBlock, but looks at tags of one id only, so other blocks left open in
// between do not matter. Ids outside the range from H1 to Th give null without a walk.
TzpChunkElement *TzpDataChunk::FindEnclosingTagOfId(TzpChunkElement *element,
                                                    uint8_t blockTagId) const
{
    if (blockTagId < zpTag::H1 || blockTagId > zpTag::Th)
        return nullptr;
    int count = 0;
    for (TzpChunkElement *e = element; e; e = e->Prev) {
        if (TagIdOf(e) != blockTagId)
            continue;
        if (TagKindOf(e) == zpTagClosing) {
            --count;
        } else if (TagKindOf(e) == zpTagOpening) {
            if (count == 0)
                return e;
            ++count;
        }
    }
    return nullptr;
}

// Starts before the element, so an opening block tag gives the block around it, where
// FindEnclosingBlock would give the tag itself. From a closing tag it gives that block's own
// opening tag.
TzpChunkElement *TzpDataChunk::FindParentBlock(TzpChunkElement *element) const
{
    if (!element)
        return nullptr;
    int count = 0;
    for (TzpChunkElement *e = element->Prev; e; e = e->Prev) {
        if (IsBlockCloseTag(e)) {
            ++count;
        } else if (IsBlockOpenTag(e)) {
            if (count == 0)
                return e;
            --count;
        }
    }
    return nullptr;
}

// Follows the chain of enclosing blocks for at most the given number of levels. From an li inside
// a ul inside a div, the ul is met at level 1 and the div at level 2, so with levels 1 a search
// for the div ends at the ul with null.
TzpChunkElement *TzpDataChunk::FindAncestorBlock(TzpChunkElement *blockOpenTag, uint8_t tagId,
                                                 int levels) const
{
    if (!IsBlockOpenTag(blockOpenTag))
        return nullptr;
    int level = 1; // the block just around the start
    for (TzpChunkElement *e = blockOpenTag->Prev; e; e = e->Prev) {
        if (IsBlockCloseTag(e)) {
            --level;
        } else if (IsBlockOpenTag(e)) {
            // A closed sibling lowers level to 0 at its closing tag, so its opening tag is not
            // taken for an ancestor and only brings level back to 1.
            if (TagIdOf(e) == tagId && level > 0)
                return e;
            if (level == levels)
                return nullptr;
            ++level;
        }
    }
    return nullptr;
}

// The first closing block tag before the enclosing block decides, so of nested blocks ending
// together the outermost is returned. Opening tags are passed over, so the result may lie outside
// the parent.
TzpChunkElement *TzpDataChunk::FindPreviousBlock(TzpChunkElement *element) const
{
    TzpChunkElement *open = FindEnclosingBlock(element);
    if (!open)
        return nullptr;
    for (TzpChunkElement *e = open->Prev; e; e = e->Prev)
        if (IsBlockCloseTag(e))
            return FindMatchingTag(e, nullptr);
    return nullptr;
}

// sibling turns false once a closing block tag is passed, which means the next block lies outside
// the parent. It can be true with a null result, so check the result first.
TzpChunkElement *TzpDataChunk::FindNextBlock(TzpChunkElement *element, bool &sibling) const
{
    sibling = true;
    TzpChunkElement *end = FindEnclosingBlockEnd(element);
    if (!end)
        return nullptr;
    for (TzpChunkElement *e = end->Next; e; e = e->Next) {
        if (IsBlockOpenTag(e))
            return e;
        if (IsBlockCloseTag(e))
            sibling = false;
    }
    return nullptr;
}

// Closed lists are skipped by counting: behind an ol that was closed inside a ul, its closing tag
// raises count to 1, its opening tag brings it back to 0, and the ul is returned.
TzpChunkElement *TzpDataChunk::FindListAtCaret() const
{
    TzpChunkElement *caret = FindCaret();
    if (!caret)
        return nullptr;
    int count = 0;
    for (TzpChunkElement *e = caret->Prev; e; e = e->Prev) {
        const uint8_t id = TagIdOf(e);
        if (id != zpTag::Ul && id != zpTag::Ol)
            continue;
        if (TagKindOf(e) == zpTagOpening) {
            if (count <= 0)
                return e;
            --count;
        } else {
            ++count;
        }
    }
    return nullptr;
}

// Looks for a closing tag separated from start only by block boundaries at the same depth. From a
// div's opening tag preceded by the closing tags of another div and its last p, a search for p has
// opened and closed both at 1 when it reaches the p's closing tag, and returns it. Inline tags and
// non-blank characters end the search; carets and markers do not.
TzpChunkElement *TzpDataChunk::FindClosingBlockBefore(TzpChunkElement *start, uint8_t tagId) const
{
    int closed = 0;
    int opened = 0;
    for (TzpChunkElement *e = start; e; e = e->Prev) {
        if (e->Kind == zpElementTag) {
            if (!IsBlockTag(e))
                return nullptr;
            if (TagIdOf(e) == tagId && TagKindOf(e) == zpTagClosing) {
                if (closed == opened)
                    return e;
            } else if (TagKindOf(e) == zpTagOpening) {
                // An opening tag after a closing one means that a whole block lies in between.
                if (closed > 0)
                    return nullptr;
                ++opened;
            } else {
                ++closed;
            }
        } else if (e->Kind == zpElementChar && !IsBlankChar(e)) {
            return nullptr;
        }
    }
    return nullptr;
}

// The forward mirror of FindClosingBlockBefore. From a div's closing tag followed by the opening
// tags of another div and a p, closed and opened are both 1 at the p, which is returned.
TzpChunkElement *TzpDataChunk::FindOpeningBlockAfter(TzpChunkElement *start, uint8_t tagId) const
{
    int closed = 0;
    int opened = 0;
    for (TzpChunkElement *e = start; e; e = e->Next) {
        if (e->Kind == zpElementTag) {
            if (!IsBlockTag(e))
                return nullptr;
            if (TagIdOf(e) == tagId && TagKindOf(e) == zpTagOpening) {
                if (closed == opened)
                    return e;
            } else if (TagKindOf(e) == zpTagOpening) {
                ++opened;
            } else {
                // A block opened since the start has ended without the wanted tag being found, so
                // a whole block lies in between.
                if (opened > 0)
                    return nullptr;
                ++closed;
            }
        } else if (e->Kind == zpElementChar && !IsBlankChar(e)) {
            return nullptr;
        }
    }
    return nullptr;
}

// Steps over carets and markers, which hold a position but no content.
TzpChunkElement *TzpDataChunk::FindContentElement(TzpChunkElement *start, bool forward) const
{
    return FindElementOfKinds(zpKindBit(zpElementTag) | zpKindBit(zpElementChar) |
                                  zpKindBit(zpElementObject),
                              start, forward);
}

// The last element is included, because it is tested before the comparison with to. A null from
// starts at the first element and a null to runs to the end.
TzpChunkElement *TzpDataChunk::FindNonBlankChar(TzpChunkElement *from, TzpChunkElement *to) const
{
    for (TzpChunkElement *e = from ? from : First; e; e = e->Next) {
        if (IsNonBlankChar(e))
            return e;
        if (e == to)
            break;
    }
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindBlankChar(TzpChunkElement *from, TzpChunkElement *to) const
{
    for (TzpChunkElement *e = from ? from : First; e; e = e->Next) {
        if (IsBlankChar(e))
            return e;
        if (e == to)
            break;
    }
    return nullptr;
}

TzpChunkElement *TzpDataChunk::FindFirstBlankChar() const
{
    return FindBlankChar(nullptr, nullptr);
}

TzpChunkElement *TzpDataChunk::GetNonBlankCharByIndex(int index) const
{
    for (TzpChunkElement *e = First; e; e = e->Next)
        if (IsNonBlankChar(e) && index-- == 0)
            return e;
    return nullptr;
}

TzpChunkElement *TzpDataChunk::GetFirstNonBlankChar() const
{
    return GetNonBlankCharByIndex(0);
}

// Only blanks before the first other character are left out; later ones count. With skipping,
// index 2 in "  ab c" is the space between b and c.
TzpChunkElement *TzpDataChunk::GetCharByIndex(int index, bool skipLeadingBlanks) const
{
    bool leading = skipLeadingBlanks;
    for (TzpChunkElement *e = First; e; e = e->Next) {
        if (e->Kind != zpElementChar)
            continue;
        if (leading && IsSpaceOrTab(e))
            continue;
        leading = false;
        if (index-- == 0)
            return e;
    }
    return nullptr;
}

// Searches the stretch before each closed table, then jumps behind that table's end. Nested tables
// are skipped with the outer one, since FindMatchingTag counts depth.
TzpChunkElement *TzpDataChunk::FindFirstNonBlankCharOutsideTables() const
{
    TzpChunkElement *position = First;
    while (position) {
        // The next table that is closed; one without its closing tag counts as no table.
        TzpChunkElement *table = FindTag(zpTag::Table, zpTagOpening, position, true);
        TzpChunkElement *tableEnd = nullptr;
        // Moves on from a table without an end to the next opening tag. The test of Next matters:
        // a null start would send FindTag back to the first element and the loop might not end.
        while (table && !(tableEnd = FindMatchingTag(table, nullptr)))
            table = table->Next ? FindTag(zpTag::Table, zpTagOpening, table->Next, true) : nullptr;
        if (!table)
            return FindNonBlankChar(position, nullptr);
        // When a table starts right at position there is nothing to search before it, and a range
        // ending at its Prev would never meet its end and run through the whole rest of the list.
        if (position != table)
            if (TzpChunkElement *found = FindNonBlankChar(position, table->Prev))
                return found;
        position = tableEnd->Next;
    }
    return nullptr;
}

bool TzpDataChunk::HasCaret() const
{
    return FindCaret() != nullptr;
}

bool TzpDataChunk::HasNonBlankChar() const
{
    return FindNonBlankChar(nullptr, nullptr) != nullptr;
}

bool TzpDataChunk::HasBlankOrDelimiter() const
{
    for (const TzpChunkElement *e = First; e; e = e->Next)
        if (e->Kind == zpElementChar && CharClass(e->Char) != 2)
            return true;
    return false;
}

// A null from gives false here, while RangeHasNonBlankChar takes it as the start of the document.
bool TzpDataChunk::RangeHasBlockTag(TzpChunkElement *from, TzpChunkElement *to,
                                    uint8_t tagId) const
{
    for (TzpChunkElement *e = from; e; e = e->Next) {
        if (IsBlockTag(e) && TagIdOf(e) == tagId)
            return true;
        if (e == to)
            break;
    }
    return false;
}

bool TzpDataChunk::RangeHasNonBlankChar(TzpChunkElement *from, TzpChunkElement *to) const
{
    return FindNonBlankChar(from, to) != nullptr;
}

// Each element must be of a kind whose flag is set. The range includes both ends unless exclusive
// is set; a null to runs to the end of the list, and an empty range counts as blank.
bool TzpDataChunk::RangeIsBlank(TzpChunkElement *from, TzpChunkElement *to, bool exclusive,
                                bool allowBlanks, bool allowMarkers, bool allowCaret) const
{
    TzpChunkElement *start = from;
    TzpChunkElement *stop = to ? to->Next : nullptr;
    if (exclusive) {
        // Without this, the walk would start behind the element it should stop at and run to the
        // end of the list.
        if (from == to)
            return true;
        start = from ? from->Next : nullptr;
        stop = to;
    }
    for (TzpChunkElement *e = start; e && e != stop; e = e->Next) {
        const bool allowed = (allowCaret && e->Kind == zpElementCaret) ||
                             (allowMarkers && e->Kind == zpElementMarker) ||
                             (allowBlanks && IsBlankChar(e));
        if (!allowed)
            return false;
    }
    return true;
}

// Characters fail even when blank, while carets, markers and objects pass, as does an empty range.
bool TzpDataChunk::RangeHasOnlyImagesOrCustomTags(TzpChunkElement *from, TzpChunkElement *to) const
{
    for (TzpChunkElement *e = from; e; e = e->Next) {
        if (e->Kind == zpElementChar)
            return false;
        if (e->Kind == zpElementTag && !IsImageTag(e) && !IsCustomTag(e))
            return false;
        if (e == to)
            break;
    }
    return true;
}

// An opening tag of the id counts as inside itself. A closing tag does not count as inside its own
// pair, because it first sets count to -1.
bool TzpDataChunk::IsInsideTag(TzpChunkElement *element, uint8_t tagId) const
{
    int count = 0;
    for (TzpChunkElement *e = element; e; e = e->Prev) {
        if (TagIdOf(e) != tagId)
            continue;
        if (TagKindOf(e) == zpTagOpening) {
            if (count == 0)
                return true;
            ++count;
        } else if (TagKindOf(e) == zpTagClosing) {
            --count;
        }
    }
    return false;
}

// Accepts either tag of the pair. The two must be direct neighbours, so a blank, caret or marker
// between them makes the paragraph non-empty.
bool TzpDataChunk::IsEmptyParagraphTag(const TzpChunkElement *element)
{
    if (IsTagOfIdAndKind(element, zpTag::P, zpTagOpening))
        return IsTagOfIdAndKind(element->Next, zpTag::P, zpTagClosing);
    if (IsTagOfIdAndKind(element, zpTag::P, zpTagClosing))
        return IsTagOfIdAndKind(element->Prev, zpTag::P, zpTagOpening);
    return false;
}

// openingTag is set only on success; its closing tag is then the next element, so both can be
// reached from it.
bool TzpDataChunk::IsFollowedByEmptyParagraph(const TzpChunkElement *element,
                                              TzpChunkElement *&openingTag)
{
    openingTag = nullptr;
    TzpChunkElement *next = element ? element->Next : nullptr;
    if (!IsTagOfIdAndKind(next, zpTag::P, zpTagOpening) || !IsEmptyParagraphTag(next))
        return false;
    openingTag = next;
    return true;
}

bool TzpDataChunk::IsPrecededByEmptyParagraph(const TzpChunkElement *element,
                                              TzpChunkElement *&closingTag)
{
    closingTag = nullptr;
    TzpChunkElement *previous = element ? element->Prev : nullptr;
    if (!IsTagOfIdAndKind(previous, zpTag::P, zpTagClosing) || !IsEmptyParagraphTag(previous))
        return false;
    closingTag = previous;
    return true;
}

// The nearest A tag before the element decides: an opening one means the element is inside a link,
// a closing one that the link has ended. Nesting is not counted. An A tag itself gives null.
TzpChunkElement *TzpDataChunk::GetEnclosingLink(TzpChunkElement *element) const
{
    if (!element || TagIdOf(element) == zpTag::A)
        return nullptr;
    TzpChunkElement *link = FindTagAnyKind(zpTag::A, element, false);
    return link && TagKindOf(link) == zpTagOpening ? link : nullptr;
}

// Here the element itself is tested as well, so an opening A tag counts as inside its link, unlike
// in GetEnclosingLink.
bool TzpDataChunk::IsElementInsideLink(int32_t elementId) const
{
    TzpChunkElement *element = FindElementById(elementId);
    TzpChunkElement *link = element ? FindTagAnyKind(zpTag::A, element, false) : nullptr;
    return link && TagKindOf(link) == zpTagOpening;
}

// Without an enclosing block the whole document is examined; a block without its end tag throws.
// Text in nested blocks counts, and so does an image, even when there is no text.
bool TzpDataChunk::BlockHasContent(TzpChunkElement *element) const
{
    // The block's range, found as FocusBlock finds it, without narrowing the chunk.
    TzpChunkElement *from = First;
    TzpChunkElement *to = Last;
    if (TzpChunkElement *open = FindEnclosingBlock(element)) {
        to = FindMatchingTag(open, nullptr);
        if (!to)
            throw EzpHtmlEditException(
                QStringLiteral("TzpDataChunk.FocusBlock: could not find block end tag!"));
        from = open;
    }
    for (TzpChunkElement *e = from; e; e = e->Next) {
        if (IsNonBlankChar(e) || IsTagOfIdAndKind(e, zpTag::Img, zpTagEmpty))
            return true;
        if (e == to)
            break;
    }
    return false;
}

// Depth is compared before the block adds to it, so level 0 means the outermost blocks and -1 any
// depth. For a p inside a div, level 1 counts the p only.
int TzpDataChunk::CountBlocks(uint64_t tagIds, int level) const
{
    int count = 0;
    int depth = 0;
    for (const TzpChunkElement *e = First; e; e = e->Next) {
        if (IsBlockOpenTag(e)) {
            const uint8_t id = TagIdOf(e);
            // The mask has 64 bits, so blocks with higher ids are never counted, though they still
            // add to the depth.
            if (id < 64 && (tagIds & zpTagBit(id)) && (level == -1 || depth == level))
                ++count;
            ++depth;
        } else if (IsBlockCloseTag(e) && depth > 0) {
            --depth;
        }
    }
    return count;
}
