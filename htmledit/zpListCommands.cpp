// List items moved into and out of nested lists, a list item made a paragraph, lists renamed
// and joined.
#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpTableCommands.h"

namespace {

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
    std::unique_ptr<TzpHtmlTag> tag = editor.CreateTag(tagId, TzpDataChunk::TagKindOf(e));
    for (int i = 0; i < e->Tag->GetAttributeCount(); ++i)
        tag->SetAttribute(e->Tag->GetAttributeNameAt(i), e->Tag->GetAttributeValueAt(i));
    e->Tag = std::move(tag);
}

TzpChunkElement *newTag(TzpHTMLEditBase &editor, uint8_t id, uint8_t kind)
{
    return NewTagElement(editor.CreateTag(id, kind));
}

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
    if (!caretItem(chunk, item, itemEnd))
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
        chunk.InsertElementBefore(newTag(editor, TzpDataChunk::TagIdOf(list), zpTagOpening), itemEnd);
        if (following)
            chunk.InsertChunk(*following, itemEnd, false);
        chunk.InsertElementBefore(newTag(editor, TzpDataChunk::TagIdOf(list), zpTagClosing), itemEnd);
    }
    if (skipForward(list->Next) == item && skipForward(itemEnd->Next) == listEnd) {
        chunk.DeleteElement(list, true);
        chunk.DeleteElement(listEnd, true);
    }
    std::unique_ptr<TzpDataChunk> moved = chunk.ExtractRange(item, itemEnd);
    if (moved)
        chunk.InsertChunk(*moved, outerEnd, true);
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

} // namespace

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
    case zpEdit::RenameList:
        renameLists(*editor, chunk, message.TagId == zpTag::Ol ? zpTag::Ol : zpTag::Ul);
        return true;
    default:
        return false;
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
    if (ReadOnly || !RootWindow || state == 38 || state == want)
        return;
    TzpMessage edit(zpRouteDirect, zpEdit::RenameList, nullptr);
    edit.TagId = want;
    EditDocument(edit, true);
}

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
