#include "htmledit/zpListKeys.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpTableCommands.h"

namespace {

constexpr int32_t zpKeyMarker = 110; // the caret's place while the blocks around it change

using E = TzpDataChunk;

bool isCell(const TzpChunkElement *e)
{
    const uint8_t id = E::TagIdOf(e);
    return E::IsTag(e) && (id == zpTag::Td || id == zpTag::Th);
}

bool isList(const TzpChunkElement *e)
{
    const uint8_t id = E::TagIdOf(e);
    return E::IsTag(e) && (id == zpTag::Ul || id == zpTag::Ol);
}

// Blanks, the caret and markers only (and comments, which show nothing), from (not including)
// one element up to another.
bool onlyBlanksBetween(const TzpChunkElement *from, const TzpChunkElement *to)
{
    for (const TzpChunkElement *e = from ? from->Next : nullptr; e && e != to; e = e->Next)
        if (!E::IsBlankChar(e) && !E::IsCaret(e) && !E::IsMarker(e) &&
            !(E::IsTag(e) && E::TagIdOf(e) == zpTag::Comment))
            return false;
    return true;
}

// What a deletion may take or stand at: a character, a break, a picture, an object.
bool isContent(const TzpChunkElement *e)
{
    if (E::IsChar(e) || E::IsObject(e))
        return true;
    const uint8_t id = E::TagIdOf(e);
    return E::IsTag(e) && E::TagKindOf(e) == zpTagEmpty && (id == zpTag::Br || id == zpTag::Img);
}

// The nearest content before (after) the caret within its block; none at the block's edge.
TzpChunkElement *contentBeside(TzpChunkElement *caret, bool after)
{
    for (TzpChunkElement *e = after ? caret->Next : caret->Prev; e; e = after ? e->Next : e->Prev) {
        if (E::IsBlockTag(e))
            return nullptr;
        if (isContent(e))
            return e;
    }
    return nullptr;
}

// A non-blank character (or a picture) from one element up to another, walking either way.
bool holdsText(TzpChunkElement *from, TzpChunkElement *to, bool forward)
{
    for (TzpChunkElement *e = from; e && e != to; e = forward ? e->Next : e->Prev)
        if (E::IsNonBlankChar(e) || E::IsObject(e) || E::IsImageTag(e))
            return true;
    return false;
}

// The closing tag of the text block before the element, or the opening tag of the one after
// it: list tags and the edges of other blocks around are passed, a table's never.
TzpChunkElement *adjacentTextBlock(TzpChunkElement *from, bool after)
{
    for (TzpChunkElement *e = after ? from->Next : from->Prev; e; e = after ? e->Next : e->Prev) {
        if (!E::IsBlockTag(e))
            continue;
        const uint8_t id = E::TagIdOf(e);
        if (id == zpTag::Table || id == zpTag::Tr || isCell(e))
            return nullptr;
        const bool facing = after ? E::IsBlockOpenTag(e) : E::IsBlockCloseTag(e);
        if (!facing || !E::IsTextBlockId(id))
            continue;
        // A block whose edge is another block's: the line lies deeper.
        TzpChunkElement *inner = after ? e->Next : e->Prev;
        while (inner && (E::IsBlankChar(inner) || E::IsMarker(inner) || E::IsCaret(inner)))
            inner = after ? inner->Next : inner->Prev;
        if (!(after ? E::IsBlockOpenTag(inner) : E::IsBlockCloseTag(inner)))
            return e;
    }
    return nullptr;
}

// The line that a deletion at the caret's block edge joins: the closing tag of the text block
// before (the opening tag of the one after). From the block's own edge it is the block beside
// the block; from a nested block's edge (text after or before a nested list) it is the line
// beside the caret inside that nested block. ownEdge tells which.
TzpChunkElement *joinedLine(TzpChunkElement *caret, TzpChunkElement *open, TzpChunkElement *close,
                            bool forward, bool &ownEdge)
{
    TzpChunkElement *tag = forward ? caret->Next : caret->Prev;
    while (tag && !E::IsBlockTag(tag))
        tag = forward ? tag->Next : tag->Prev;
    ownEdge = tag == (forward ? close : open);
    return adjacentTextBlock(ownEdge ? tag : caret, forward);
}

QString classOf(const TzpChunkElement *e)
{
    return e && e->Tag ? e->Tag->GetAttribute(QStringLiteral("class")) : QString();
}

void setClass(TzpChunkElement *e, const QString &className)
{
    if (!e || !e->Tag)
        return;
    QString name = className;
    if (name.size() >= 2 && name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty())
        e->Tag->RemoveAttribute(QStringLiteral("class"));
    else
        e->Tag->SetAttribute(QStringLiteral("class"), name);
    e->Tag->ResetStyleIds();
}

// The copy of the content that holds the caret's innermost block: that block's own node when
// it has one, else the root's.
std::unique_ptr<TzpDataChunk> caretSurroundings(TzpHTMLEditBase &editor)
{
    TzpTextNode *text = editor.CaretTextNode();
    auto *block = text ? dynamic_cast<TzpDocumentNode *>(text->Parent) : nullptr;
    if (block && block != static_cast<TzpWindow *>(editor.GetRootWindow()))
        return block->GetChunk(true);
    return editor.GetRootWindow()->GetChunk(true);
}

// The keys' edits stay among the caret's top block and its neighbours: those alone are laid
// out again when they can be, else the whole document.
void runEdit(TzpHTMLEditBase &editor, TzpMessage &edit, bool snapshot,
             const std::vector<int32_t> &needed = {}, bool notifyChange = true)
{
    if (!editor.EditTopBlocks(edit, snapshot, needed, notifyChange))
        editor.EditDocument(edit, snapshot, notifyChange);
}

// ---- the edits --------------------------------------------------------------------------------

// The caret is replaced by the marker.
TzpChunkElement *caretToMarker(TzpDataChunk &chunk)
{
    TzpChunkElement *caret = chunk.FindCaret();
    if (!caret)
        return nullptr;
    TzpChunkElement *marker = chunk.InsertMarker(zpKeyMarker, caret, true);
    chunk.DeleteElement(caret, true);
    return marker;
}

void markerToCaret(TzpHTMLEditBase &editor, TzpDataChunk &chunk)
{
    if (chunk.FindMarker(zpKeyMarker))
        chunk.SetCaretAtMarker(zpKeyMarker, true, false);
    chunk.DeleteMarker(zpKeyMarker);
    if (chunk.HasCaret())
        chunk.EnsureCaretInTextBlock(editor.StyleCallbacks);
}

// Every block around the marker is split there, from the innermost outwards, up to a table
// cell: a block with nothing before the marker lets it out in front (and goes when nothing
// follows either), one with nothing after it lets it out behind, any other is cut in two.
void splitBlocksAroundMarker(TzpDataChunk &chunk)
{
    for (int guard = 0; guard < 1000; ++guard) {
        TzpChunkElement *marker = chunk.FindMarker(zpKeyMarker);
        TzpChunkElement *open = marker ? chunk.FindEnclosingBlock(marker) : nullptr;
        TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
        if (!open || !close || isCell(open))
            return;
        if (onlyBlanksBetween(open, marker)) {
            const bool empty = onlyBlanksBetween(marker, close);
            chunk.MoveElementBefore(marker, open);
            if (empty)
                chunk.DeleteRange(open, close);
        } else if (onlyBlanksBetween(marker, close)) {
            chunk.MoveElementAfter(marker, close);
        } else {
            chunk.SplitInlineTagsAt(marker);
            chunk.InsertElementBefore(CopyChunkElement(close, true), marker);
            chunk.InsertElementAfter(CopyChunkElement(open, true), marker);
        }
    }
}

// The marker goes into an empty paragraph that ends right before it or starts right after it,
// or into a new one.
void markerIntoParagraph(TzpHTMLEditBase &editor, TzpDataChunk &chunk)
{
    TzpChunkElement *marker = chunk.FindMarker(zpKeyMarker);
    if (!marker)
        return;
    TzpChunkElement *before = marker->Prev;
    TzpChunkElement *after = marker->Next;
    if (E::IsTagOfIdAndKind(before, zpTag::P, zpTagClosing) &&
        E::IsTagOfIdAndKind(before->Prev, zpTag::P, zpTagOpening)) {
        chunk.MoveElementBefore(marker, before);
    } else if (E::IsTagOfIdAndKind(after, zpTag::P, zpTagOpening) &&
               E::IsTagOfIdAndKind(after->Next, zpTag::P, zpTagClosing)) {
        chunk.MoveElementAfter(marker, after);
    } else {
        chunk.InsertTag(editor.CreateTag(zpTag::P, zpTagOpening), marker, false);
        chunk.InsertTag(editor.CreateTag(zpTag::P, zpTagClosing), marker, true);
    }
}

// The list's children (block pairs at its first level): how many, and where the item stands.
void listChildren(TzpDataChunk &chunk, TzpChunkElement *list, TzpChunkElement *listEnd,
                  TzpChunkElement *item, int &count, int &index)
{
    count = 0;
    index = -1;
    for (TzpChunkElement *e = list->Next; e && e != listEnd; e = e->Next) {
        if (!E::IsBlockOpenTag(e))
            continue;
        if (e == item)
            index = count;
        ++count;
        TzpChunkElement *end = chunk.FindMatchingTag(e, listEnd);
        if (!end)
            return;
        e = end;
    }
}

// Enter in an empty list item: the item goes, its lists are split around its place, and a
// paragraph takes the caret there. In a table cell the last (or first) item of a list leaves
// the caret in the cell itself, so that no paragraph is added below the list.
void endList(TzpHTMLEditBase &editor, TzpDataChunk &chunk)
{
    TzpChunkElement *caret = chunk.FindCaret();
    TzpChunkElement *item = caret ? chunk.FindEnclosingBlock(caret) : nullptr;
    if (!E::IsTagOfIdAndKind(item, zpTag::Li, zpTagOpening))
        return;
    DropPendingFormats(chunk, 0);
    TzpChunkElement *list = chunk.FindParentBlock(item);
    TzpChunkElement *listEnd = list ? chunk.FindMatchingTag(list, nullptr) : nullptr;
    bool middle = false;
    if (listEnd) {
        int count = 0, index = -1;
        listChildren(chunk, list, listEnd, item, count, index);
        middle = count > 2 && index > 0 && index < count - 1;
    }
    bool inTable = false;
    for (TzpChunkElement *b = chunk.FindParentBlock(item); b && !inTable; b = chunk.FindParentBlock(b))
        inTable = isCell(b);
    caretToMarker(chunk);
    splitBlocksAroundMarker(chunk);
    if (!inTable || middle)
        markerIntoParagraph(editor, chunk);
    markerToCaret(editor, chunk);
}

// Backspace at the start of a top-level item: the items of its first nested list move out one
// level, one after the other, so none of them is lost with the item's list tags; then the
// item becomes a paragraph between the two parts of its list.
void itemToParagraph(TzpHTMLEditBase &editor, TzpDataChunk &chunk)
{
    TzpChunkElement *caret = chunk.FindCaret();
    TzpChunkElement *item = caret ? chunk.FindEnclosingTagOfId(caret, zpTag::Li) : nullptr;
    TzpChunkElement *itemEnd = item ? chunk.FindMatchingTag(item, nullptr) : nullptr;
    if (!itemEnd)
        return;
    TzpChunkElement *nested = nullptr;
    for (TzpChunkElement *e = item->Next; e && e != itemEnd; e = e->Next) {
        if (isList(e) && E::IsBlockOpenTag(e) && chunk.FindParentBlock(e) == item) {
            nested = e;
            break;
        }
    }
    if (TzpChunkElement *nestedEnd = nested ? chunk.FindMatchingTag(nested, itemEnd) : nullptr) {
        // Their first elements, taken before any of them moves.
        std::vector<TzpChunkElement *> items;
        for (TzpChunkElement *e = nested->Next; e && e != nestedEnd; e = e->Next) {
            if (!E::IsBlockOpenTag(e))
                continue;
            if (E::TagIdOf(e) == zpTag::Li)
                items.push_back(e);
            TzpChunkElement *end = chunk.FindMatchingTag(e, nestedEnd);
            if (!end)
                break;
            e = end;
        }
        for (TzpChunkElement *nestedItem : items)
            OutdentListItem(editor, chunk, nestedItem);
    }
    // The item becomes a paragraph, its list split around it.
    TzpMessage toParagraph(zpRouteDirect, zpEdit::RemoveList, nullptr);
    TzpDocumentNode *root = editor.GetRootWindow();
    HandleListEdit(*root, chunk, toParagraph);
}

// Backspace at the start of a block that stands in a list item: the block's tags go, so its
// content stands in the item itself.
void unwrapListBlock(TzpDataChunk &chunk)
{
    TzpChunkElement *caret = chunk.FindCaret();
    TzpChunkElement *open = caret ? chunk.FindEnclosingBlock(caret) : nullptr;
    TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
    if (!close || E::TagIdOf(open) == zpTag::Li || isCell(open))
        return;
    chunk.DeleteElement(open, true);
    chunk.DeleteElement(close, true);
}

// Backspace at a block's start or Delete at its end: the caret's block and the one before
// (after) it become one; the first of them stays and, when asked, takes the class.
void mergeBlocks(TzpHTMLEditBase &editor, TzpDataChunk &chunk, bool forward, bool setClass_,
                 const QString &className)
{
    TzpChunkElement *caret = chunk.FindCaret();
    TzpChunkElement *open = caret ? chunk.FindEnclosingBlock(caret) : nullptr;
    TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
    if (!close || isCell(open))
        return;
    bool ownEdge = false;
    TzpChunkElement *line = joinedLine(caret, open, close, forward, ownEdge);
    if (!line)
        return;
    TzpChunkElement *first = open;
    if (forward) {
        chunk.InsertMarker(100, line, true);
        chunk.InsertMarkerAtCaret(101, true);
    } else {
        first = chunk.FindMatchingTag(line, nullptr);
        chunk.InsertMarkerAtCaret(100, false);
        chunk.InsertMarker(101, line, false);
    }
    if (setClass_)
        setClass(first, className);
    chunk.MergeBlockAtMarkers(100, 101);
    chunk.DeleteMarker(100);
    chunk.DeleteMarker(101);
    chunk.EnsureCaretInTextBlock(editor.StyleCallbacks);
}

// After a split: the caret's block and the block before it take their classes.
void setBlockClasses(TzpDataChunk &chunk, const QString &firstClass, const QString &secondClass)
{
    TzpChunkElement *caret = chunk.FindCaret();
    TzpChunkElement *second = caret ? chunk.FindEnclosingBlock(caret) : nullptr;
    TzpChunkElement *first = second ? chunk.FindPreviousBlock(caret) : nullptr;
    setClass(second, secondClass);
    if (first && first != second)
        setClass(first, firstClass);
}

// The caret stands inside a custom tag: where the block may split instead. Walking over the run
// of custom tags beside the caret (before it, then after it), the element beyond the run is kept
// when it lies outside every custom tag; the split goes beside it (after it when keptAfter).
bool splitBesideCustomRun(TzpDataChunk &chunk, TzpChunkElement *caret, TzpChunkElement *&kept,
                          bool &keptAfter)
{
    for (const bool backwards : {true, false}) {
        bool run = false;
        TzpChunkElement *e = backwards ? caret->Prev : caret->Next;
        for (; e && (E::IsCustomTag(e) || E::IsMarker(e) || E::TagIdOf(e) == zpTag::Comment);
             e = backwards ? e->Prev : e->Next)
            run = run || E::IsCustomTag(e);
        if (run && e && !chunk.IsInsideTag(e, zpTag::Cust)) {
            kept = e;
            keptAfter = backwards;
            return true;
        }
    }
    return false;
}

} // namespace

bool HandleListKeyEdit(TzpDocumentNode &node, TzpDataChunk &chunk, TzpMessage &message)
{
    TzpHTMLEditBase *editor = node.Editor();
    if (!editor)
        return false;
    switch (message.Id) {
    case zpEdit::EndList:
        endList(*editor, chunk);
        return true;
    case zpEdit::ItemToParagraph:
        itemToParagraph(*editor, chunk);
        return true;
    case zpEdit::UnwrapListBlock:
        unwrapListBlock(chunk);
        return true;
    case zpEdit::MergeBlocks:
        mergeBlocks(*editor, chunk, message.Bool1, message.Bool2, message.Text1);
        return true;
    case zpEdit::SetBlockClasses:
        setBlockClasses(chunk, message.Text1, message.Text2);
        return true;
    default:
        return HandleFormatEdit(node, chunk, message);
    }
}

// ---------------------------------------------------------------------------------------------
// The keys

namespace zpListKeys {

bool Enter(TzpHTMLEditBase &editor)
{
    if (!editor.GetRootWindow())
        return false;
    std::unique_ptr<TzpDataChunk> around = caretSurroundings(editor);
    TzpChunkElement *caret = around->FindCaret();
    TzpChunkElement *open = caret ? around->FindEnclosingBlock(caret) : nullptr;
    TzpChunkElement *close = open ? around->FindMatchingTag(open, nullptr) : nullptr;
    if (!close)
        return false;
    // The content a custom tag stands for is never cut in two, nor broken into lines.
    const bool inCustom = around->IsInsideTag(caret, zpTag::Cust);
    if (isCell(open))
        return inCustom; // else the cell takes a line break
    const bool selection = editor.HasSelection();
    if (!selection) {
        // An item that holds nothing but a format waiting at the caret is empty.
        DropPendingFormats(*around, 0);
        if (E::TagIdOf(open) == zpTag::Li && onlyBlanksBetween(open, close)) {
            if (inCustom)
                return true;
            TzpMessage edit(zpRouteDirect, zpEdit::EndList, nullptr);
            editor.ChangeKind = dcSplitBlock;
            runEdit(editor, edit, true);
            editor.ChangeKind = dcUnknownChange;
            return true;
        }
    }
    // Inside a link Enter does nothing: the link would be cut in two.
    if (around->IsCaretInsideTag(zpTag::A))
        return true;
    // A block with nothing in it is not split again when empty blocks may not pile up.
    if (!selection && !editor.EditingOptions.AllowMultipleEmptyBlocks &&
        !holdsText(open->Next, close, true))
        return true;
    // Inside a custom tag the block splits only beside the run of custom tags the caret
    // stands at, where the element beyond the run lies outside every custom tag.
    TzpChunkElement *kept = nullptr;
    bool keptAfter = false;
    if (inCustom && (selection || !splitBesideCustomRun(*around, caret, kept, keptAfter)))
        return true;
    if (selection)
        return false;
    TzpMessage split(zpRouteDirect, zpEdit::SplitBlock, nullptr);
    if (kept) {
        split.ElementId = kept->Id;
        split.Bool1 = keptAfter;
    }
    if (!editor.OnSplitBlock) {
        if (!kept)
            return false;
        editor.ChangeKind = dcSplitBlock;
        runEdit(editor, split, true);
        editor.ChangeKind = dcUnknownChange;
        return true;
    }
    const QString current = classOf(open);
    const bool before = holdsText(caret->Prev, open, false);
    const bool after = holdsText(caret->Next, close, true);
    const TzpCursorPosition position = !before ? cpBlockBegin : !after ? cpBlockEnd : cpBlockMiddle;
    QString first = current, second = current;
    bool allow = true;
    editor.DoSplitBlock(current, position, first, second, allow);
    if (!allow)
        return true;
    editor.ChangeKind = dcSplitBlock;
    if (first == current && second == current) {
        runEdit(editor, split, true);
        editor.ChangeKind = dcUnknownChange;
        return true;
    }
    runEdit(editor, split, true, {}, false);
    TzpMessage classes(zpRouteDirect, zpEdit::SetBlockClasses, nullptr);
    classes.Text1 = first;
    classes.Text2 = second;
    runEdit(editor, classes, false);
    editor.ChangeKind = dcUnknownChange;
    return true;
}

bool BeforeDelete(TzpHTMLEditBase &editor, bool forward, bool word)
{
    Q_UNUSED(word);
    if (!editor.GetRootWindow() || editor.HasSelection())
        return false;
    {
        // Most deletions stay inside the caret's block: the block's own copy tells.
        std::unique_ptr<TzpDataChunk> around = caretSurroundings(editor);
        TzpChunkElement *caret = around->FindCaret();
        if (!caret || contentBeside(caret, forward))
            return false;
    }
    std::unique_ptr<TzpDataChunk> whole = editor.GetRootWindow()->GetChunk(true);
    TzpChunkElement *caret = whole->FindCaret();
    TzpChunkElement *open = caret ? whole->FindEnclosingBlock(caret) : nullptr;
    TzpChunkElement *close = open ? whole->FindMatchingTag(open, nullptr) : nullptr;
    if (!close || isCell(open))
        return false;
    // Whether the caret stands at the start of its block's own first line (not after a block
    // nested in it).
    TzpChunkElement *tagBefore = caret->Prev;
    while (tagBefore && !E::IsBlockTag(tagBefore))
        tagBefore = tagBefore->Prev;
    const bool atOwnStart = tagBefore == open;
    // The nearest list item around a block, up to a table cell.
    auto itemAround = [&](TzpChunkElement *block) -> TzpChunkElement * {
        for (TzpChunkElement *b = whole->FindParentBlock(block); b; b = whole->FindParentBlock(b)) {
            if (isCell(b))
                return nullptr;
            if (E::TagIdOf(b) == zpTag::Li)
                return b;
        }
        return nullptr;
    };
    if (!forward && atOwnStart && E::TagIdOf(open) == zpTag::Li) {
        // The start of a list item: a nested item moves out one level, a top-level one becomes
        // a paragraph.
        if (itemAround(open)) {
            editor.DecreaseListIndent();
            return true;
        }
        TzpMessage edit(zpRouteDirect, zpEdit::ItemToParagraph, nullptr);
        runEdit(editor, edit, true);
        return true;
    }
    if (!forward && atOwnStart && itemAround(open)) {
        TzpMessage edit(zpRouteDirect, zpEdit::UnwrapListBlock, nullptr);
        runEdit(editor, edit, true);
        return true;
    }
    bool ownEdge = false;
    TzpChunkElement *line = joinedLine(caret, open, close, forward, ownEdge);
    if (!line)
        return false;
    TzpMessage edit(zpRouteDirect, zpEdit::MergeBlocks, nullptr);
    edit.Bool1 = forward;
    editor.ChangeKind = dcUnknownChange;
    // Text after a nested block joins the line before it without asking: no block merges.
    // The joined line must lie among the blocks laid out again.
    const std::vector<int32_t> needed{line->Id};
    if (!editor.OnMergeBlocks || (!forward && !ownEdge)) {
        runEdit(editor, edit, true, needed);
        return true;
    }
    // Two blocks are about to become one: the handler may choose the class the first keeps.
    TzpChunkElement *firstOpen = forward ? open : whole->FindMatchingTag(line, nullptr);
    TzpChunkElement *secondOpen = forward ? line : open;
    if (!firstOpen || !secondOpen)
        return false;
    auto blank = [&](TzpChunkElement *o) {
        TzpChunkElement *end = whole->FindMatchingTag(o, nullptr);
        return !end || !holdsText(o->Next, end, true);
    };
    const QString firstClass = classOf(firstOpen);
    QString merged = firstClass;
    editor.DoMergeBlocks(firstClass, classOf(secondOpen), blank(firstOpen), blank(secondOpen), merged);
    edit.Bool2 = merged != firstClass;
    edit.Text1 = merged;
    runEdit(editor, edit, true, needed);
    return true;
}

} // namespace zpListKeys
