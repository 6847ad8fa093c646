// Inline formatting between markers (splitting inline elements at the range ends, wrapping,
// restyling, unwrapping) and block restructuring (splitting, wrapping with merging, joining).
#include "htmldoc/zpDataChunk.h"

#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpStrings.h"

#include <vector>

namespace {

// True when b is a or follows it.
bool reaches(const TzpChunkElement *a, const TzpChunkElement *b)
{
    // Walks forward link by link, so the cost grows with the distance. A null a, or a null b,
    // gives false.
    for (; a; a = a->Next)
        if (a == b)
            return true;
    return false;
}

void collectTag(void *context, int, TzpChunkElement *tag)
{
    // The index is ignored because the tags arrive in index order, so a tag's place in the vector
    // equals its index.
    static_cast<std::vector<TzpChunkElement *> *>(context)->push_back(tag);
}

QString htmlOf(const TzpChunkElement *e, const TzpStyleSheet *sheet)
{
    // Produces the text that tags are compared by in this file, so two tags count as equal when
    // they serialize alike under the given sheet.
    return TzpDataChunk::ElementToHtml(e, sheet, QString(), false);
}

} // namespace

// ---- the enclosing inline tags ----

int TzpDataChunk::ForEachOuterInlineTag(TzpChunkElement *start, TzpOuterInlineTagProc callback,
                                        void *context) const
{
    // Walks backwards and counts finished elements as negative depth, so their opening tags cancel
    // out instead of being reported. In <b><i>x</i>| the walk meets </i> (depth -1), x, <i> (back
    // to 0) and then reports <b> with index 0.
    int depth = 0;
    int index = 0;
    // A block tag ends the walk, so inline elements are not followed across a block boundary. The
    // start element itself is examined too.
    for (TzpChunkElement *e = start; e && !IsBlockTag(e); e = e->Prev) {
        if (IsInlineCloseTag(e)) {
            --depth;
        } else if (IsInlineOpenTag(e)) {
            if (depth != 0) {
                ++depth;
            } else {
                // Without a callback the walk still counts, and the result is the number of
                // enclosing tags. Index 0 is the innermost tag.
                if (callback)
                    callback(context, index, e);
                ++index;
            }
        }
    }
    return index;
}

int TzpDataChunk::ForEachOuterInlineTagAtCaret(TzpOuterInlineTagProc callback, void *context) const
{
    return ForEachOuterInlineTag(FindCaret(), callback, context);
}

int TzpDataChunk::ForEachOuterInlineTagAtMarker(int32_t markerId, TzpOuterInlineTagProc callback,
                                                void *context) const
{
    return ForEachOuterInlineTag(FindMarker(markerId), callback, context);
}

// Index 0 is the innermost enclosing tag. An index outside the collected tags gives null.
TzpChunkElement *TzpDataChunk::GetOuterInlineTagAtCaret(int index) const
{
    std::vector<TzpChunkElement *> tags;
    ForEachOuterInlineTagAtCaret(collectTag, &tags);
    return index >= 0 && index < int(tags.size()) ? tags[size_t(index)] : nullptr;
}

int TzpDataChunk::IndexOfInlineTagAtCaret(uint8_t tagId) const
{
    std::vector<TzpChunkElement *> tags;
    ForEachOuterInlineTagAtCaret(collectTag, &tags);
    // Searches from the outermost tag inwards, so when elements of the same id are nested the
    // outermost one's index is returned.
    for (int i = int(tags.size()) - 1; i >= 0; --i)
        if (TagIdOf(tags[size_t(i)]) == tagId)
            return i;
    return -1;
}

bool TzpDataChunk::HasInlineTagAtCaret(uint8_t tagId) const
{
    return IndexOfInlineTagAtCaret(tagId) != -1;
}

// ---- splitting ----

void TzpDataChunk::WrapWithTagCopies(TzpChunkElement *anchor, TzpChunkElement *opening,
                                     TzpChunkElement *closing)
{
    // Cuts one element in two around the anchor, which ends up outside both halves: <b>x|y</b>
    // becomes <b>x</b>|<b>y</b>. The copies go directly beside the anchor, so callers that cut
    // several nested elements must pass the innermost first.
    InsertElementBefore(CopyChunkElement(closing, true), anchor);
    InsertElementAfter(CopyChunkElement(opening, true), anchor);
}

void TzpDataChunk::SplitInlineTagsAt(TzpChunkElement *anchor)
{
    // The tags are collected before the first insertion because the copies would change what the
    // backward walk sees. With <b><i>x|y</i></b>, <i> is cut first and <b> second, which gives
    // </i></b>|<b><i>, correctly nested.
    std::vector<TzpChunkElement *> tags;
    ForEachOuterInlineTag(anchor, collectTag, &tags);
    // An opening tag without a closing tag is left uncut, since there is nothing to copy for its
    // first half.
    for (TzpChunkElement *tag : tags)
        if (TzpChunkElement *closing = FindMatchingTag(tag, nullptr))
            WrapWithTagCopies(anchor, tag, closing);
}

void TzpDataChunk::SplitInlineTagsAtMarker(int32_t markerId)
{
    if (TzpChunkElement *marker = FindMarker(markerId))
        SplitInlineTagsAt(marker);
}

// Cuts the inline elements that cross either end of the range. Elements lying wholly inside the
// range, or enclosing all of it, stay in one piece.
void TzpDataChunk::SplitInlineTagsInRange(TzpChunkElement *from, TzpChunkElement *to)
{
    // The scan below has no null check and stops only at to, so to must be reachable from from.
    if (!from || !to || !reaches(from, to))
        return;
    // One element at a time, innermost first at either end, so that the copies nest: at the
    // start the first closing tag whose opening tag lies before from is the innermost; at the
    // end the last opening tag whose closing tag lies after to is.
    for (;;) {
        TzpChunkElement *crossingStart = nullptr, *opening = nullptr;
        TzpChunkElement *crossingEnd = nullptr, *closing = nullptr;
        for (TzpChunkElement *e = from;; e = e->Next) {
            // A closing tag crosses the start when its opening tag is not found on the way back to
            // from. One that has no opening tag anywhere is passed over, as there is nothing to
            // copy.
            if (!crossingStart && IsInlineCloseTag(e) && !FindMatchingTag(e, from)) {
                if ((opening = FindMatchingTag(e, nullptr)))
                    crossingStart = e;
            } else if (IsInlineOpenTag(e) && !FindMatchingTag(e, to)) {
                // Later hits overwrite earlier ones, which leaves the last crossing opening tag,
                // as the end needs.
                if (TzpChunkElement *match = FindMatchingTag(e, nullptr)) {
                    crossingEnd = e;
                    closing = match;
                }
            }
            if (e == to)
                break;
        }
        // One cut is made per pass, with the start going first, because the insertion outdates
        // what the scan found. Afterwards the old closing tag matches the copy inside the range,
        // so the same crossing is not found again and the loop ends. For [ and ] as ends,
        // <b>w[x</b>y] becomes <b>w</b>[<b>x</b>y].
        if (crossingStart)
            WrapWithTagCopies(from, opening, crossingStart); // closed before from, reopened after
        else if (crossingEnd)
            WrapWithTagCopies(to, crossingEnd, closing); // closed before to, reopened after
        else
            return;
    }
}

void TzpDataChunk::SplitInlineTagsBetweenMarkers(int32_t startId, int32_t endId)
{
    SplitInlineTagsInRange(FindMarker(startId), FindMarker(endId));
}

void TzpDataChunk::SplitTagsEqualToTextAtMarker(int32_t markerId, const QString &tagText,
                                                const TzpStyleSheet *sheet)
{
    TzpChunkElement *marker = FindMarker(markerId);
    if (!marker)
        return;
    // Cuts from the innermost tag outwards, up to and including the first one whose text equals
    // tagText. The inner elements have to be cut as well, or the halves of the matching one would
    // overlap them.
    std::vector<TzpChunkElement *> tags;
    ForEachOuterInlineTag(marker, collectTag, &tags);
    for (TzpChunkElement *tag : tags) {
        if (TzpChunkElement *closing = FindMatchingTag(tag, nullptr))
            WrapWithTagCopies(marker, tag, closing);
        if (htmlOf(tag, sheet) == tagText)
            break;
    }
}

// ---- formatting between markers ----

void TzpDataChunk::MakeTagPairFromText(const TzpHtmlTagCallbacks &callbacks,
                                       const QString &tagText,
                                       std::unique_ptr<TzpHtmlTag> &opening,
                                       std::unique_ptr<TzpHtmlTag> &closing)
{
    // The closing tag is derived from the opening one so that both have the same name. Its
    // attributes are cleared because a closing tag carries none.
    opening = TzpHtmlTag::CreateFromText(callbacks, tagText);
    closing = opening->CreateCopy();
    closing->SetTagKind(zpTagClosing);
    closing->ClearAttributes();
}

void TzpDataChunk::MakeCustomTagPair(const QString &rawText, const TzpHtmlTagCallbacks &callbacks,
                                     std::unique_ptr<TzpHtmlTag> &opening,
                                     std::unique_ptr<TzpHtmlTag> &closing)
{
    opening = TzpHtmlTag::CreateFromTagId(callbacks, zpTagOpening, zpTag::Cust);
    closing = TzpHtmlTag::CreateFromTagId(callbacks, zpTagClosing, zpTag::Cust);
    // Both tags hold the same raw text. It is kept in CustomTagText and is not parsed into a name
    // and attributes here.
    opening->CustomTagText = rawText;
    closing->CustomTagText = rawText;
}

void TzpDataChunk::WrapMarkedRangeInTag(const TzpHtmlTagCallbacks &callbacks, int32_t startId,
                                        int32_t endId, const QString &tagText,
                                        const TzpStyleSheet *, const TzpResolveInlineStyleEvent &)
{
    TzpChunkElement *start, *end;
    // Nothing happens unless both markers exist, differ and stand in order.
    if (!findMarkerPair(startId, endId, start, end))
        return;
    // Cutting the crossing elements first means the new pair encloses whole elements only.
    SplitInlineTagsInRange(start, end);
    std::unique_ptr<TzpHtmlTag> opening, closing;
    MakeTagPairFromText(callbacks, tagText, opening, closing);
    // The pair goes outside the markers, before start and after end, so the markers still delimit
    // the same content afterwards.
    InsertTag(std::move(opening), start, false);
    InsertTag(std::move(closing), end, true);
}

// Wraps the range in a new styled tag after reducing the styles already inside it. Inline tags in
// the range keep what is left of their declarations; those left with nothing are unwrapped or lose
// their inline style. The new pair is put around the markers last.
void TzpDataChunk::ApplyStyleToMarkedRange(const TzpHtmlTagCallbacks &callbacks, int32_t startId,
                                           int32_t endId, const QString &tagText,
                                           const TzpStyleSheet *sheet,
                                           const TzpResolveInlineStyleEvent &resolver, bool dropOverridden)
{
    TzpChunkElement *start, *end;
    if (!findMarkerPair(startId, endId, start, end))
        return;
    SplitInlineTagsInRange(start, end);

    // The new tag as plain markup: names in lower case, an empty value removes its attribute.
    TzpMarkupTag plain(tagText, false, true, false);
    // The new style is compared with each old one below, and the tag id decides whether an emptied
    // tag is redundant.
    const QString newStyle = plain.GetAttribute(QStringLiteral("style"));
    const uint8_t newTagId = TagNameToId(plain.GetTagName());

    // An inline pair that wraps the range exactly (blanks and carets aside) joins it.
    TzpChunkElement *first = start;
    TzpChunkElement *last = end;
    // Skips outwards over blanks and carets, looking for a pair directly around the markers. With
    // <span> [x] </span> both tags are found and restyled together with the range. If the tags
    // found do not match each other, the range stays from start to end.
    TzpChunkElement *before = start->Prev;
    while (IsBlankChar(before) || IsCaret(before))
        before = before->Prev;
    if (IsInlineOpenTag(before)) {
        TzpChunkElement *after = end->Next;
        while (IsBlankChar(after) || IsCaret(after))
            after = after->Next;
        if (after && FindMatchingTag(before, nullptr) == after) {
            first = before;
            last = after;
        }
    }

    // Focusing makes First and the end of the chain those of the range, so the loop needs no end
    // test of its own. If it fails, the old styles are left alone and the new pair is still
    // inserted.
    if (Focus(first, last)) {
        try {
            for (TzpChunkElement *q = First; q;) {
                // Taken beforehand, because q may be deleted below.
                TzpChunkElement *next = q->Next;
                const int32_t styleId = IsInlineOpenTag(q) ? q->Tag->GetInlineStyleId() : zpNoStyle;
                if (styleId != zpNoStyle) {
                    const TzpStyle *style = sheet ? sheet->GetStyle(styleId) : nullptr;
                    // The sheet's entry for the id comes first. Without a sheet or without an
                    // entry, the tag's own style attribute is used.
                    const QString declarations =
                        style ? style->GetCssText() : q->Tag->GetAttribute(QStringLiteral("style"));
                    // dropOverridden selects how the old declarations are reduced against the new
                    // style. Whatever remains has to stay on the old tag.
                    const QString rest = dropOverridden ? StyleDeclarationsNotSetBy(newStyle, declarations)
                                                       : StyleDeclarationsDifference(newStyle, declarations);
                    if (!rest.trimmed().isEmpty()) {
                        // The remaining declarations need a style id of their own, which the
                        // resolver supplies. The id starts as zpNoStyle, so that is what the tag
                        // gets if no resolver is set.
                        int32_t id = zpNoStyle;
                        if (resolver)
                            resolver(nullptr, rest, id);
                        q->Tag->SetInlineStyleId(id);
                    } else if (TagIdOf(q) == newTagId && q->Tag->GetAttributeCount() == 1) {
                        // Nothing but the style made it differ from the new tag: unwrap it.
                        // A tag with a class, an id or any other attribute keeps its meaning.
                        if (TzpChunkElement *closing = FindMatchingTag(q, nullptr)) {
                            // In an empty pair the next element is the closing tag that is about
                            // to be deleted, so the walk has to continue behind it.
                            if (next == closing)
                                next = closing->Next;
                            DeleteElement(closing, true);
                            DeleteElement(q, true);
                        } else {
                            // An opening tag without a partner cannot be unwrapped, so it just
                            // loses its style.
                            q->Tag->SetInlineStyleId(zpNoStyle);
                        }
                    } else {
                        q->Tag->SetInlineStyleId(zpNoStyle);
                    }
                }
                q = next;
            }
        } catch (...) {
            // The chunk must be unfocused on this path too, or it would stay narrowed to the range
            // after the exception.
            Unfocus();
            throw;
        }
        Unfocus();
    }

    std::unique_ptr<TzpHtmlTag> opening, closing;
    MakeTagPairFromText(callbacks, plain.GetTagText(), opening, closing);
    // Unwrapping deleted tags but not the markers, so start and end are still valid anchors.
    InsertTag(std::move(opening), start, false);
    InsertTag(std::move(closing), end, true);
}

void TzpDataChunk::WrapMarkedRangeInCustomTag(int32_t startId, int32_t endId,
                                              const TzpHtmlTagCallbacks &callbacks,
                                              const QString &rawText)
{
    TzpChunkElement *start, *end;
    if (!findMarkerPair(startId, endId, start, end))
        return;
    // Same order as for ordinary tags: cut the crossing elements, then insert the pair outside the
    // markers.
    SplitInlineTagsInRange(start, end);
    std::unique_ptr<TzpHtmlTag> opening, closing;
    MakeCustomTagPair(rawText, callbacks, opening, closing);
    InsertTag(std::move(opening), start, false);
    InsertTag(std::move(closing), end, true);
}

void TzpDataChunk::RemoveTagFromMarkedRange(int32_t startId, int32_t endId,
                                            const TzpStyleSheet *sheet, const QString &tagText)
{
    TzpChunkElement *start, *end;
    if (!findMarkerPair(startId, endId, start, end))
        return;
    // Cutting at both markers gives the part inside a pair of its own, which can then be deleted
    // alone. With <b> as the text, <b>x[y]z</b> becomes <b>x</b>[<b>y</b>]<b>z</b> and finally
    // <b>x</b>[y]<b>z</b>.
    SplitTagsEqualToTextAtMarker(startId, tagText, sheet);
    SplitTagsEqualToTextAtMarker(endId, tagText, sheet);
    DeleteTagPairsByTextBetweenMarkers(startId, endId, sheet, tagText);
}

void TzpDataChunk::DeleteTagPairsByTextBetweenMarkers(int32_t startId, int32_t endId,
                                                      const TzpStyleSheet *sheet,
                                                      const QString &tagText)
{
    TzpChunkElement *start, *end;
    if (!findMarkerPair(startId, endId, start, end))
        return;
    TzpChunkElement *opening, *closing;
    // The search restarts at the start marker after each deletion, since the tags it found are
    // gone. Each pass removes one pair, so nested pairs with equal text all go and the loop ends.
    // The content of the pairs stays.
    while (FindInlinePairByText(start, end, closing, opening, sheet, tagText)) {
        DeleteElement(opening, true);
        DeleteElement(closing, true);
    }
}

bool TzpDataChunk::FindInlinePairByText(TzpChunkElement *from, TzpChunkElement *to,
                                        TzpChunkElement *&closing, TzpChunkElement *&opening,
                                        const TzpStyleSheet *sheet, const QString &tagText) const
{
    // The element to is not examined. A null to extends the search to the end of the list.
    for (TzpChunkElement *e = from; e && e != to; e = e->Next) {
        if (!IsInlineOpenTag(e) || htmlOf(e, sheet) != tagText)
            continue;
        // The partner must be found before to. An element that opens in the range and closes
        // beyond it is skipped, and the search goes on.
        if (TzpChunkElement *match = FindMatchingTag(e, to)) {
            opening = e;
            closing = match;
            return true;
        }
    }
    opening = closing = nullptr;
    return false;
}

// ---- the inline state of the selection ----

std::unique_ptr<TStringList> TzpDataChunk::GetInlineTagTexts(const TzpStyleSheet *sheet) const
{
    // Lists the distinct texts in order of first appearance.
    auto texts = std::make_unique<TStringList>();
    QStringList seen;
    for (const TzpChunkElement *e = First; e; e = e->Next) {
        if (!IsInlineOpenTag(e))
            continue;
        const QString text = htmlOf(e, sheet);
        if (!seen.contains(text)) {
            seen.append(text);
            texts->Add(text);
        }
    }
    return texts;
}

std::unique_ptr<TStringList> TzpDataChunk::GetCommonInlineTagsOfSelection(
    const TzpStyleSheet *sheet) const
{
    auto common = std::make_unique<TStringList>();
    // Block tags count as selected here. Without a selection the list is returned empty.
    TzpChunkElement *first = GetFirstSelected(false);
    if (!first)
        return common;
    TzpChunkElement *last = GetLastSelected(false);
    // The candidates come from the whole content in document order, and the result keeps that
    // order.
    const auto all = GetInlineTagTexts(sheet);

    // The text runs from the first to the last selected element: maximal stretches of directly
    // adjacent characters, those of only spaces and TABs passed. Each run's enclosing tags are
    // looked up in the whole content, so that tags around the selection count too.
    std::vector<QStringList> runs;
    for (TzpChunkElement *e = first; e; e = e == last ? nullptr : e->Next) {
        // A run starts at a character that does not follow another character. The first selected
        // element is an exception: it may start a run in the middle of a word.
        if (e->Kind != zpElementChar || (e->Prev && e->Prev->Kind == zpElementChar && e != first))
            continue;
        bool hasText = false;
        for (TzpChunkElement *c = e; c && c->Kind == zpElementChar; c = c == last ? nullptr : c->Next)
            hasText = hasText || !IsSpaceOrTab(c);
        if (!hasText)
            continue;
        std::vector<TzpChunkElement *> tags;
        // Looking up the first character is enough, because no tag stands between the characters
        // of a run.
        ForEachOuterInlineTag(e, collectTag, &tags);
        QStringList texts;
        for (const TzpChunkElement *tag : tags)
            texts.append(htmlOf(tag, sheet));
        runs.push_back(texts);
    }
    for (int i = 0; i < all->Count(); ++i) {
        const QString &text = all->Strings(i);
        // A candidate must enclose all the runs. For <b>a</b><b><i>c</i></b> the runs have {<b>}
        // and {<i>, <b>}, so <b> alone is common. If there are no runs, each candidate passes.
        bool everyRun = true;
        for (const QStringList &run : runs)
            everyRun = everyRun && run.contains(text);
        if (everyRun)
            common->Add(text);
    }
    return common;
}

// ---- blocks ----

void TzpDataChunk::SplitBlockAtMarkers(int32_t startId, int32_t endId, bool trim)
{
    TzpChunkElement *start, *end;
    if (!findMarkerPair(startId, endId, start, end))
        return;
    if (trim) {
        // At most one element is removed at each end. If just one stood between the markers, the
        // first deletion leaves them adjacent and the second test fails, which protects the start
        // marker.
        if (start->Next != end)
            DeleteElement(start->Next, true);
        if (end->Prev != start)
            DeleteElement(end->Prev, true);
    }
    TzpChunkElement *open = FindEnclosingBlock(start);
    TzpChunkElement *close = open ? FindMatchingTag(open, nullptr) : nullptr;
    // Both markers must lie in the same block. Otherwise the block is not split, though trimming
    // has already taken place.
    if (!close || !reaches(end, close))
        return;
    // Both copies are made before anything is deleted, because the first branch can destroy the
    // opening tag that the second half still needs.
    TzpChunkElement *openCopy = CopyChunkElement(open, true);
    TzpChunkElement *closeCopy = CopyChunkElement(close, true);
    if (RangeIsBlank(open->Next, start, false, true, true, true)) {
        DeleteRange(open, start);
        // This half disappears together with its original opening tag, so the copied closing tag
        // is not inserted and must be freed.
        FreeChunkElement(closeCopy);
    } else {
        InsertElementBefore(closeCopy, start);
        DeleteElement(start, true);
    }
    if (RangeIsBlank(end, close->Prev, false, true, true, true)) {
        DeleteRange(end, close);
        FreeChunkElement(openCopy);
    } else {
        InsertElementAfter(openCopy, end);
        DeleteElement(end, true);
    }
}

// Wraps the range in a block, or with merge lets it join equal neighbours. <ul>a</ul>[x]<ul>b</ul>
// becomes <ul>a[x]b</ul>: the neighbour's remaining tag takes the place of the new one, so the
// tags stay balanced on each side independently.
void TzpDataChunk::WrapMarkedRangeMerging(int32_t startId, int32_t endId, bool merge,
                                          std::unique_ptr<TzpHtmlTag> opening,
                                          std::unique_ptr<TzpHtmlTag> closing)
{
    TzpChunkElement *start, *end;
    if (!findMarkerPair(startId, endId, start, end))
        return;
    // Both ids are read while the tags are still held here, before either is moved into the list.
    const uint8_t openingId = opening->GetTagId();
    const uint8_t closingId = closing->GetTagId();
    TzpChunkElement *before = merge ? FindClosingBlockBefore(start, openingId) : nullptr;
    if (before)
        DeleteRange(before, start->Prev); // the range joins the equal block before it
    else
        InsertTag(std::move(opening), start, true);
    // Without a merge the new tags go inside the markers, unlike the inline wraps. A tag that is
    // not inserted is freed when the method returns.
    TzpChunkElement *after = merge ? FindOpeningBlockAfter(end, closingId) : nullptr;
    if (after)
        DeleteRange(end->Next, after);
    else
        InsertTag(std::move(closing), end, false);
}

// Moves the content around the start marker to just behind the end marker and removes its block if
// that leaves it empty. With [ as the start and ] as the end marker, <p>a]</p><p>[b</p> becomes
// <p>ab</p>.
void TzpDataChunk::MergeBlockAtMarkers(int32_t startId, int32_t endId)
{
    TzpChunkElement *start = FindMarker(startId);
    TzpChunkElement *end = FindMarker(endId);
    if (!start || !end || start == end)
        return;
    // p and q are the nearest block tags on either side, opening or closing, so the stretch
    // between them contains no other block tag.
    TzpChunkElement *p = FindBlockTag(start, false);
    TzpChunkElement *q = FindBlockTag(start, true);
    if (!p || !q)
        return;
    // Deleted before the test, so that a block holding just this marker counts as empty and
    // nothing is moved.
    DeleteElement(start, true);
    if (p->Next != q) {
        // The end marker inside the moved stretch would cut the list apart.
        bool endInside = false;
        for (TzpChunkElement *e = p->Next; e != q; e = e->Next)
            endInside = endInside || e == end;
        if (!endInside)
            MoveRange(p->Next, q->Prev, true, end);
    }
    DeleteElement(end, true);
    // Adjacent tags are not enough: in </p><p> they belong to different blocks. They must match
    // each other before they are deleted as an empty pair.
    if (p->Next == q && FindMatchingTag(p, q) == q)
        DeleteAdjacentEmptyBlockPairs(p, q);
}
