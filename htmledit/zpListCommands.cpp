// List items moved into and out of nested lists, a list item made a paragraph, lists renamed
// and joined; HTML fragments inserted at the caret.
#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpListKeys.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpTableCommands.h"

namespace {

// What may stand between two tags that still count as neighbours; skipBack and skipForward pass
// over it and return null at the end of the chunk.
bool passable(const TzpChunkElement *e)
{
    return TzpDataChunk::IsBlankChar(e) || TzpDataChunk::IsMarker(e);
}

TzpChunkElement *skipBack(TzpChunkElement *e)
{
    while (e && passable(e))
        e = e->Prev;
    return e;
}

TzpChunkElement *skipForward(TzpChunkElement *e)
{
    while (e && passable(e))
        e = e->Next;
    return e;
}

// The tag takes another name; its attributes stay.
void rename(TzpHTMLEditBase &editor, TzpChunkElement *e, uint8_t tagId)
{
    if (!e || !e->Tag)
        return;
    // Only the tag inside the element is replaced, with the same kind, so pointers to the element
    // and its place in the chunk stay good for the callers.
    std::unique_ptr<TzpHtmlTag> tag = editor.CreateTag(tagId, TzpDataChunk::TagKindOf(e));
    for (int i = 0; i < e->Tag->GetAttributeCount(); ++i)
        tag->SetAttribute(e->Tag->GetAttributeNameAt(i), e->Tag->GetAttributeValueAt(i));
    e->Tag = std::move(tag);
}

TzpChunkElement *newTag(TzpHTMLEditBase &editor, uint8_t id, uint8_t kind)
{
    return NewTagElement(editor.CreateTag(id, kind));
}

// Only the id is checked, so a closing list tag counts too.
bool isList(const TzpChunkElement *e)
{
    const uint8_t id = TzpDataChunk::TagIdOf(e);
    return TzpDataChunk::IsTag(e) && (id == zpTag::Ul || id == zpTag::Ol);
}

// The list item at the caret: its two tags; false outside list items.
bool caretItem(TzpDataChunk &chunk, TzpChunkElement *&item, TzpChunkElement *&itemEnd)
{
    TzpChunkElement *caret = chunk.FindCaret();
    item = caret ? chunk.FindEnclosingTagOfId(caret, zpTag::Li) : nullptr;
    itemEnd = item ? chunk.FindMatchingTag(item, nullptr) : nullptr;
    return item && itemEnd;
}

void indent(TzpHTMLEditBase &editor, TzpDataChunk &chunk, uint8_t listId)
{
    TzpChunkElement *item = nullptr, *itemEnd = nullptr;
    if (!caretItem(chunk, item, itemEnd))
        return;
    // Only an item that follows another: it goes into that one.
    TzpChunkElement *previousEnd = skipBack(item->Prev);
    if (!TzpDataChunk::IsTagOfIdAndKind(previousEnd, zpTag::Li, zpTagClosing))
        return;
    // The previous item's closing tag moves behind this item, which puts this one inside it:
    // <li>A</li><li>B</li> becomes <li>A<li>B</li></li>. The list tags around B follow below.
    chunk.MoveElementAfter(previousEnd, itemEnd);
    TzpChunkElement *before = skipBack(item->Prev);
    if (TzpDataChunk::IsTagOfIdAndKind(before, listId, zpTagClosing)) {
        // The item before ends with a nested list of the kind: the item joins it.
        for (TzpChunkElement *e = before; e && e != item;)
            e = chunk.DeleteElementGetNext(e, true);
    } else {
        chunk.InsertElementBefore(newTag(editor, listId, zpTagOpening), item);
    }
    chunk.InsertElementAfter(newTag(editor, listId, zpTagClosing), itemEnd);
}

void outdent(TzpHTMLEditBase &editor, TzpDataChunk &chunk)
{
    TzpChunkElement *item = nullptr, *itemEnd = nullptr;
    if (caretItem(chunk, item, itemEnd))
        OutdentListItem(editor, chunk, item);
}

// The caret's item becomes a paragraph between the two parts of its list.
void itemToParagraph(TzpHTMLEditBase &editor, TzpDataChunk &chunk)
{
    TzpChunkElement *item = nullptr, *itemEnd = nullptr;
    if (!caretItem(chunk, item, itemEnd))
        return;
    TzpChunkElement *list = chunk.FindParentBlock(item);
    TzpChunkElement *listEnd = isList(list) ? chunk.FindMatchingTag(list, nullptr) : nullptr;
    if (!listEnd)
        return;
    // Whether other items stand before or after this one decides how the list is cut: alone, the
    // list's tags go; first or last, one list tag moves past the item; in the middle, <ul>A B
    // C</ul> becomes <ul>A</ul>, B, <ul>C</ul> with copies of the list's own tags.
    const bool before = skipForward(list->Next) != item;
    const bool after = skipForward(itemEnd->Next) != listEnd;
    if (!before && !after) {
        chunk.DeleteElement(list, true);
        chunk.DeleteElement(listEnd, true);
    } else if (!before) {
        chunk.MoveElementAfter(list, itemEnd);
    } else if (!after) {
        chunk.MoveElementBefore(listEnd, item);
    } else {
        chunk.InsertElementBefore(CopyChunkElement(listEnd, true), item);
        chunk.InsertElementAfter(CopyChunkElement(list, true), itemEnd);
    }
    rename(editor, item, zpTag::P);
    rename(editor, itemEnd, zpTag::P);
}

// With a selection, the lists are gathered first and renamed afterwards, each once, however many
// selected elements lie in it. Each element leads to the list of its innermost item, so an outer
// list is renamed only if it has selected content of its own. Without a selection only the list at
// the caret is taken.
void renameLists(TzpHTMLEditBase &editor, TzpDataChunk &chunk, uint8_t listId)
{
    std::vector<TzpChunkElement *> lists;
    auto addListOf = [&](TzpChunkElement *e) {
        TzpChunkElement *item = e ? chunk.FindEnclosingTagOfId(e, zpTag::Li) : nullptr;
        TzpChunkElement *list = item ? chunk.FindParentBlock(item) : nullptr;
        if (isList(list) && std::find(lists.begin(), lists.end(), list) == lists.end())
            lists.push_back(list);
    };
    if (chunk.HasSelection()) {
        for (TzpChunkElement *e = chunk.First; e; e = e->Next)
            if (e->Selected && !TzpDataChunk::IsBlockTag(e))
                addListOf(e);
    } else if (TzpChunkElement *list = chunk.FindListAtCaret()) {
        lists.push_back(list);
    }
    for (TzpChunkElement *list : lists) {
        TzpChunkElement *listEnd = chunk.FindMatchingTag(list, nullptr);
        if (!listEnd || TzpDataChunk::TagIdOf(list) == listId)
            continue;
        rename(editor, list, listId);
        rename(editor, listEnd, listId);
    }
}

// Looks from the first element up to, but not including, the second, which must lie in the
// direction walked. Blanks, markers and inline tags do not count as content; line breaks and
// images do.
bool holdsContent(TzpChunkElement *from, TzpChunkElement *to, bool forward)
{
    for (TzpChunkElement *e = from; e && e != to; e = forward ? e->Next : e->Prev)
        if (TzpDataChunk::IsNonBlankChar(e) || TzpDataChunk::IsObject(e) ||
            TzpDataChunk::IsImageTag(e) || TzpDataChunk::IsTagOfIdAndKind(e, zpTag::Br, zpTagEmpty))
            return true;
    return false;
}

bool isBlankBlock(TzpDataChunk &chunk, TzpChunkElement *open)
{
    TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
    return close && !holdsContent(open->Next, close, true);
}

// A new block at the caret: the caret's block is split there, and the caret starts the second
// half. Without AllowMultipleEmptyBlocks no empty block is made next to another empty one. A
// table cell is never split: the break is a line break there.
void newBlockAtCaret(TzpHTMLEditBase &editor, TzpDataChunk &chunk)
{
    TzpChunkElement *caret = chunk.FindCaret();
    TzpChunkElement *open = caret ? chunk.FindEnclosingBlock(caret) : nullptr;
    TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
    if (!open || !close)
        return;
    const uint8_t id = TzpDataChunk::TagIdOf(open);
    if (id == zpTag::Td || id == zpTag::Th) {
        chunk.InsertElementBefore(newTag(editor, zpTag::Br, zpTagEmpty), caret);
        return;
    }
    const bool before = holdsContent(caret->Prev, open, false);
    const bool after = holdsContent(caret->Next, close, true);
    if (!editor.EditingOptions.AllowMultipleEmptyBlocks) {
        // The caret ends a filled block and an empty sibling follows: the caret goes there instead
        // of a second empty block being made.
        if (before && !after) {
            bool sibling = false;
            TzpChunkElement *next = chunk.FindNextBlock(caret, sibling);
            if (next && sibling && isBlankBlock(chunk, next)) {
                chunk.SetCaret(next, true);
                return;
            }
        }
        // The caret's block would leave an empty first half next to a block that is already empty,
        // so nothing is split.
        if (!before) {
            TzpChunkElement *previous = chunk.FindPreviousBlock(caret);
            if (previous && isBlankBlock(chunk, previous))
                return;
        }
    }
    // The inline elements must be closed before the caret and reopened after it, or the block tags
    // would cut through them: <p><b>a|b</b></p> becomes <p><b>a</b></p><p>|<b>b</b></p>. Both
    // block tags go in front of the caret, the closing one first, which leaves the caret in the
    // second block.
    chunk.SplitInlineTagsAt(caret);
    chunk.InsertElementBefore(CopyChunkElement(close, true), caret);
    chunk.InsertElementBefore(CopyChunkElement(open, true), caret);
}

// Uses up the content from its front: stretches without block tags go in at the caret as they are,
// and block tags turn into new blocks made from the caret's own block. The fragment's block tags
// themselves, with their names and attributes, are not carried over.
void insertRuns(TzpHTMLEditBase &editor, TzpDataChunk &chunk, TzpDataChunk &content)
{
    if (!chunk.HasCaret())
        chunk.PlaceCaretAtEnd();
    chunk.EnsureCaretInTextBlock(editor.StyleCallbacks);
    if (!chunk.FindCaret())
        return;
    // A fragment that is one paragraph (the import clean-up wraps inline text in one) is text.
    if (TzpDataChunk::IsTagOfIdAndKind(content.First, zpTag::P, zpTagOpening) &&
        content.FindMatchingTag(content.First, nullptr) == content.Last) {
        // Without this the closing tag left after the text would be met as a block tag in the loop
        // below and start a new block.
        content.DeleteElement(content.First, true);
        content.DeleteElement(content.Last, true);
    }
    while (TzpDataChunk::IsBlockTag(content.First))
        content.DeleteElement(content.First, true);
    for (int guard = 0; !content.IsEmpty() && guard < 1000000; ++guard) {
        TzpChunkElement *block = content.First;
        while (block && !TzpDataChunk::IsBlockTag(block))
            block = block->Next;
        // Neighbouring block tags and the blanks among them make one break together: in A</p> <p>B
        // the two tags give a single new block between A and B.
        if (block == content.First) {
            newBlockAtCaret(editor, chunk);
            while (content.First && (TzpDataChunk::IsBlockTag(content.First) ||
                                     TzpDataChunk::IsBlankChar(content.First)))
                content.DeleteElement(content.First, true);
            continue;
        }
        std::unique_ptr<TzpDataChunk> run;
        if (block) {
            run = content.ExtractRange(content.First, block->Prev);
        } else {
            // No block tag is left, so this is the last run. Its leading blanks are dropped, and
            // if that empties the content nothing is inserted.
            while (TzpDataChunk::IsBlankChar(content.First))
                content.DeleteElement(content.First, true);
            if (content.IsEmpty())
                break;
            run = content.ExtractRange(content.First, content.Last);
        }
        if (run)
            chunk.InsertChunk(*run, chunk.FindCaret(), false);
    }
}

} // namespace

// Moves the item out of its nested list to stand right after the item that holds the list:
// <li>A<ul><li>X</li><li>B</li><li>C</li></ul></li> with B becomes
// <li>A<ul><li>X</li></ul></li><li>B<ul><li>C</li></ul></li>. An item whose list lies in no other
// item is left as it is.
void OutdentListItem(TzpHTMLEditBase &editor, TzpDataChunk &chunk, TzpChunkElement *item)
{
    TzpChunkElement *itemEnd = item ? chunk.FindMatchingTag(item, nullptr) : nullptr;
    if (!itemEnd)
        return;
    TzpChunkElement *list = chunk.FindParentBlock(item);
    TzpChunkElement *listEnd = isList(list) ? chunk.FindMatchingTag(list, nullptr) : nullptr;
    if (!listEnd)
        return;
    // The item around the list, at most two blocks up.
    TzpChunkElement *outer = chunk.FindParentBlock(list);
    if (outer && TzpDataChunk::TagIdOf(outer) != zpTag::Li)
        outer = chunk.FindParentBlock(outer);
    if (!outer || TzpDataChunk::TagIdOf(outer) != zpTag::Li)
        return;
    TzpChunkElement *outerEnd = chunk.FindMatchingTag(outer, nullptr);
    if (!outerEnd)
        return;
    // The items after it stay below it: they become a list nested in the item.
    if (skipForward(itemEnd->Next) != listEnd) {
        std::unique_ptr<TzpDataChunk> following = chunk.ExtractRange(itemEnd->Next, listEnd->Prev);
        // All three pieces are inserted before the item's closing tag, so they must come in this
        // order: opening tag, following items, closing tag.
        chunk.InsertElementBefore(newTag(editor, TzpDataChunk::TagIdOf(list), zpTagOpening), itemEnd);
        if (following)
            chunk.InsertChunk(*following, itemEnd, false);
        chunk.InsertElementBefore(newTag(editor, TzpDataChunk::TagIdOf(list), zpTagClosing), itemEnd);
    }
    // Checked after the following items have moved in, so a first item counts as the only one here
    // too. The list's tags then go, or an empty list would stay behind in the outer item.
    if (skipForward(list->Next) == item && skipForward(itemEnd->Next) == listEnd) {
        chunk.DeleteElement(list, true);
        chunk.DeleteElement(listEnd, true);
    }
    std::unique_ptr<TzpDataChunk> moved = chunk.ExtractRange(item, itemEnd);
    if (moved)
        chunk.InsertChunk(*moved, outerEnd, true);
}

// Merges the list with a neighbour on either side that has the same tag and only blanks or markers
// between; these are deleted along with the two tags. The opening tag of the earlier list survives
// with its attributes. Afterwards open and close may be deleted, so the caller must not go on
// using them.
void JoinAdjacentLists(TzpDataChunk &chunk, TzpChunkElement *open, TzpChunkElement *close)
{
    if (!open || !close)
        return;
    const uint8_t id = TzpDataChunk::TagIdOf(open);
    TzpChunkElement *next = skipForward(close->Next);
    if (TzpDataChunk::IsTagOfIdAndKind(next, id, zpTagOpening)) {
        for (TzpChunkElement *e = close; e && e != next;)
            e = chunk.DeleteElementGetNext(e, true);
        chunk.DeleteElement(next, true);
    }
    TzpChunkElement *previous = skipBack(open->Prev);
    if (TzpDataChunk::IsTagOfIdAndKind(previous, id, zpTagClosing)) {
        for (TzpChunkElement *e = previous; e && e != open;)
            e = chunk.DeleteElementGetNext(e, true);
        chunk.DeleteElement(open, true);
    }
}

// True means the message was taken, even if the caret's place allowed no change; other messages go
// on to HandleListKeyEdit. A TagId other than Ol counts as Ul.
bool HandleListEdit(TzpDocumentNode &node, TzpDataChunk &chunk, TzpMessage &message)
{
    TzpHTMLEditBase *editor = node.Editor();
    if (!editor)
        return false;
    switch (message.Id) {
    case zpEdit::IndentItem:
        indent(*editor, chunk, message.TagId == zpTag::Ol ? zpTag::Ol : zpTag::Ul);
        return true;
    case zpEdit::OutdentItem:
        outdent(*editor, chunk);
        return true;
    case zpEdit::RemoveList:
        itemToParagraph(*editor, chunk);
        return true;
    // The chunk goes in as it stands, block tags included; InsertRuns is the one that breaks it up
    // at its blocks.
    case zpEdit::InsertInline:
        if (!chunk.HasCaret())
            chunk.PlaceCaretAtEnd();
        if (message.Chunk && chunk.FindCaret())
            chunk.InsertChunk(*message.Chunk, chunk.FindCaret(), false);
        return true;
    case zpEdit::InsertRuns:
        if (message.Chunk)
            insertRuns(*editor, chunk, *message.Chunk);
        return true;
    case zpEdit::RenameList:
        renameLists(*editor, chunk, message.TagId == zpTag::Ol ? zpTag::Ol : zpTag::Ul);
        return true;
    default:
        return HandleListKeyEdit(node, chunk, message);
    }
}

// ---------------------------------------------------------------------------------------------
// The editor's list operations

void TzpHTMLEditBase::IncreaseListIndent(int kind)
{
    TzpDocumentLockGuard lock(DocumentLock);
    const uint8_t state = GetListState();
    if (ReadOnly || !RootWindow || state == 38)
        return;
    TzpMessage edit(zpRouteDirect, zpEdit::IndentItem, nullptr);
    // Kind 0 asks for an ordered list and kind 2 for the kind of the current list, so 2 inside an
    // ordered list gives Ol. Other values give Ul.
    edit.TagId = kind == 0 || (kind == 2 && state == zpTag::Ol) ? zpTag::Ol : zpTag::Ul;
    EditDocument(edit, true);
}

void TzpHTMLEditBase::DecreaseListIndent()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow || GetListState() == 38)
        return;
    TzpMessage edit(zpRouteDirect, zpEdit::OutdentItem, nullptr);
    EditDocument(edit, true);
}

void TzpHTMLEditBase::ChangeListType(bool ordered)
{
    TzpDocumentLockGuard lock(DocumentLock);
    const uint8_t want = ordered ? zpTag::Ol : zpTag::Ul;
    const uint8_t state = GetListState();
    // A list that already has the wanted kind leaves here, so no edit is started for it.
    if (ReadOnly || !RootWindow || state == 38 || state == want)
        return;
    TzpMessage edit(zpRouteDirect, zpEdit::RenameList, nullptr);
    edit.TagId = want;
    EditDocument(edit, true);
}

// Walks back from the caret to the nearest block tag. Blanks, markers and inline tags on the way
// do not matter, so in <p><b> |x the caret is at the start. Running out of elements counts as the
// start too.
bool TzpHTMLEditBase::caretAtBlockStart()
{
    if (!RootWindow)
        return false;
    auto content = RootWindow->GetChunk(true);
    TzpChunkElement *caret = content->FindCaret();
    if (!caret)
        return false;
    for (TzpChunkElement *e = caret->Prev; e; e = e->Prev) {
        if (TzpDataChunk::IsBlockTag(e))
            return true;
        if (TzpDataChunk::IsNonBlankChar(e) || TzpDataChunk::IsObject(e) ||
            TzpDataChunk::IsTagOfIdAndKind(e, zpTag::Img, zpTagEmpty) ||
            TzpDataChunk::IsTagOfIdAndKind(e, zpTag::Br, zpTagEmpty))
            return false;
    }
    return true;
}

// Tells whether anything stands before or after the caret within its top block. The walk crosses
// the tags of inner blocks: in <div><p>a|</p><p>b</p></div> the b counts as content after the
// caret. Unlike in caretAtBlockStart, a blank character is content here. A top window that is not
// a TzpDivNode gives false.
bool TzpHTMLEditBase::caretContentInTopBlock(bool after)
{
    auto *block = dynamic_cast<TzpDivNode *>(CaretTopWindow());
    if (!block)
        return false;
    auto content = block->GetChunk(true);
    TzpChunkElement *caret = content->FindCaret();
    if (!caret)
        return false;
    for (TzpChunkElement *e = after ? caret->Next : caret->Prev; e; e = after ? e->Next : e->Prev) {
        // A table cell's edge is never crossed, so a table keeps the edit to itself only
        // where the caret's cell has the content.
        const uint8_t id = TzpDataChunk::TagIdOf(e);
        if (TzpDataChunk::IsTag(e) && (id == zpTag::Td || id == zpTag::Th || id == zpTag::Tr))
            return false;
        if (TzpDataChunk::IsChar(e) || TzpDataChunk::IsObject(e) || TzpDataChunk::IsImageTag(e) ||
            TzpDataChunk::IsTagOfIdAndKind(e, zpTag::Br, zpTagEmpty))
            return true;
    }
    return false;
}
