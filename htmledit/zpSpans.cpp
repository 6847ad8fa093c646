/*
 * Makes selections around the caret, takes inline formatting off there and reports which spans,
 * blocks and table surround it. The editor's methods take the document lock, pack their arguments
 * into a message and hand it to EditDocument; HandleSpanEdit carries out those message ids on a
 * chunk. The reporting classes copy tags and values out of the content, so they are snapshots that
 * go stale with the next edit. Removing a list entry therefore goes back through the editor by
 * index or tag text and leaves the list itself unchanged.
 */
#include "htmledit/zpSpans.h"

#include "htmldoc/zpHtmlTag.h"
#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpStyleStack.h"
#include "htmledit/zpTableCommands.h"

namespace {

// Message ids of the selection edits, beside the caret moves of the control.
namespace zpSelect {
constexpr int32_t Block = 1350;      // the caret's block
constexpr int32_t Word = 1351;       // the word at the caret
constexpr int32_t Elements = 1352;   // ElementId .. Int1
constexpr int32_t BlockEdge = 1353;  // Bool1: to the end
constexpr int32_t RemoveSpan = 790;  // Int1 index; Bool1 leave only; Bool2 with a custom pair
} // namespace zpSelect

// Anchor before first, caret after last: the range is selected, the caret at its end.
void selectElements(TzpDataChunk &chunk, TzpChunkElement *first, TzpChunkElement *last)
{
    // The old anchor goes before the range is checked, so a null or reversed range returns without
    // a new selection.
    RemoveSelectionAnchor(chunk);
    chunk.SetSelectedRange(false, 0, 0, true, {});
    if (!first || !last)
        return;
    if (TzpChunkElement *caret = chunk.FindCaret()) {
        // The caret is placed relative to last, so it cannot be an end of the range itself. If it
        // is both ends, first moves to its right and last to its left; the order check below then
        // rejects the reversed pair.
        if (caret == first)
            first = caret->Next;
        if (caret == last)
            last = caret->Prev;
    }
    if (!first || !last || chunk.WhichIdComesFirst(first->Id, last->Id) != first->Id)
        return;
    // Both ends must be in place before SelectFromAnchor, which takes the range from them. The
    // flag picks the side: false is before the element, true is after it.
    chunk.InsertMarker(zpSelectionAnchorMarker, first, false);
    chunk.SetCaret(last, true);
    SelectFromAnchor(chunk);
}

// The context must point to a vector of element pointers. Tags are stored in the order of the
// walk, which is what gives removeSpan's index its meaning.
void collectOuter(void *context, int, TzpChunkElement *opening)
{
    static_cast<std::vector<TzpChunkElement *> *>(context)->push_back(opening);
}

// Removes the inline tag pair with the given index around the caret, and keeps the text between.
// The index counts in the same walk that fills TzpSpansAroundCursorList, and one out of range
// changes nothing.
void removeSpan(TzpDataChunk &chunk, int index, bool leaveOnly, bool withCustom)
{
    std::vector<TzpChunkElement *> tags;
    chunk.ForEachOuterInlineTagAtCaret(&collectOuter, &tags);
    if (index < 0 || index >= int(tags.size()))
        return;
    TzpChunkElement *open = tags[size_t(index)];
    // The closing tag and the caret are both found before anything is changed, so a tag without a
    // partner is left whole.
    TzpChunkElement *close = chunk.FindMatchingTag(open, nullptr);
    TzpChunkElement *caret = chunk.FindCaret();
    if (!close || !caret)
        return;
    if (leaveOnly) {
        // Leaving is enough only when nothing but blanks, inline tags, markers and comments lies
        // between the caret and the closing tag. If a letter follows, the code goes on below and
        // deletes the pair although leaveOnly is set.
        bool blanksOnly = true;
        for (TzpChunkElement *e = caret->Next; e && e != close && blanksOnly; e = e->Next)
            blanksOnly = TzpDataChunk::IsBlankChar(e) || TzpDataChunk::IsInlineTag(e) ||
                         TzpDataChunk::IsMarker(e) || TzpDataChunk::TagIdOf(e) == zpTag::Comment;
        if (blanksOnly) {
            // The caret steps out of the formatting, the blanks with it.
            for (TzpChunkElement *e = close->Prev; e && e != caret;) {
                // The move relinks e, so its predecessor is read first. Going backwards and
                // inserting each blank directly after close keeps their order: of blanks A and B,
                // B moves first and A then lands before it.
                TzpChunkElement *previous = e->Prev;
                if (TzpDataChunk::IsBlankChar(e))
                    chunk.MoveElementAfter(e, close);
                e = previous;
            }
            chunk.SetCaret(close, true);
            return;
        }
    }
    // The custom pair goes only if it hugs the span on both sides. It is deleted first, while open
    // and close still lead to their neighbours.
    if (withCustom && TzpDataChunk::IsCustomOpenTag(open->Prev) &&
        TzpDataChunk::IsCustomCloseTag(close->Next)) {
        chunk.DeleteElement(open->Prev, true);
        chunk.DeleteElement(close->Next, true);
    }
    chunk.DeleteElement(open, true);
    chunk.DeleteElement(close, true);
}

// Climbs from the caret's text node to the nearest TzpDivNode, or gives null when there is none.
// It takes no lock itself.
TzpDivNode *caretBlockNode(TzpHTMLEditBase &editor)
{
    for (TzpWindow *w = editor.CaretTextNode(); w; w = w->Parent)
        if (auto *block = dynamic_cast<TzpDivNode *>(w))
            return block;
    return nullptr;
}

} // namespace

// True means that the id belongs here, even if the edit found nothing to do; false leaves the
// message to others.
bool HandleSpanEdit(TzpDocumentNode &, TzpDataChunk &chunk, TzpMessage &message)
{
    switch (message.Id) {
    case zpSelect::Block: {
        TzpChunkElement *caret = chunk.FindCaret();
        TzpChunkElement *open = caret ? chunk.FindEnclosingBlock(caret) : nullptr;
        TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
        // In an empty block the opening tag's next element is the closing tag, so there is nothing
        // to select and the present selection stays.
        if (open && close && open->Next != close)
            selectElements(chunk, open->Next, close->Prev);
        return true;
    }
    case zpSelect::Word: {
        TzpChunkElement *caret = chunk.FindCaret();
        if (!caret)
            return true;
        TzpChunkElement *first = nullptr, *last = nullptr;
        // The word is searched with the chunk focused on the caret's block. The focus is given
        // back only if it was obtained here, and before the selection is set.
        const bool focused = chunk.TryFocusBlock(caret);
        const bool found = chunk.FindWordAtCaret(first, last);
        if (focused)
            chunk.Unfocus();
        if (found)
            selectElements(chunk, first, last);
        return true;
    }
    case zpSelect::Elements:
        selectElements(chunk, chunk.FindElementById(message.ElementId), chunk.FindElementById(message.Int1));
        return true;
    case zpSelect::BlockEdge: {
        TzpChunkElement *caret = chunk.FindCaret();
        TzpChunkElement *open = caret ? chunk.FindEnclosingBlock(caret) : nullptr;
        TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
        if (!open || !close)
            return true;
        // An anchor already present is kept, so the selection extends from where it began and not
        // from the caret's present place. A new one has to go in before the caret moves away.
        if (!chunk.FindMarker(zpSelectionAnchorMarker))
            chunk.InsertMarkerAtCaret(zpSelectionAnchorMarker, false);
        // Both targets lie inside the block: directly before its closing tag or directly after its
        // opening tag.
        if (message.Bool1)
            chunk.SetCaret(close, false);
        else
            chunk.SetCaret(open, true);
        SelectFromAnchor(chunk);
        return true;
    }
    case zpSelect::RemoveSpan:
        removeSpan(chunk, message.Int1, message.Bool1, message.Bool2);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The editor's selection operations

void TzpHTMLEditBase::runSelectionEdit(int32_t id, int32_t int1)
{
    // SelectCaretBlock already holds this lock when it calls here, so the same thread must be able
    // to take it twice.
    TzpDocumentLockGuard lock(DocumentLock);
    if (!RootWindow)
        return;
    TzpMessage edit(zpRouteDirect, id, nullptr);
    edit.Int1 = int1;
    EditDocument(edit, false, false);
    m_desiredCaretX = -1;
}

// Works as a toggle: with a selection present it only clears it, and the next call selects the
// block.
void TzpHTMLEditBase::SelectCaretBlock()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (HasSelection())
        ClearSelection();
    else
        runSelectionEdit(zpSelect::Block);
}

// A toggle like SelectCaretBlock, but the range comes from the laid-out line and not from the
// document's tags.
void TzpHTMLEditBase::SelectCaretLine()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (HasSelection()) {
        ClearSelection();
        return;
    }
    TzpTextNode *line = CaretTextNode();
    if (!line || !line->LineChunk)
        return;
    TzpChunkElement *first = nullptr, *last = nullptr;
    // The caret and markers are passed over because they are no lasting ends: selectElements
    // removes the old anchor before it uses the range. A line holding nothing else is left alone.
    for (TzpChunkElement *e = line->LineChunk->First; e; e = e->Next)
        if (!TzpDataChunk::IsCaret(e) && !TzpDataChunk::IsMarker(e)) {
            first = first ? first : e;
            last = e;
        }
    if (!first)
        return;
    // The ends travel as ids, since the handler has to find the elements again in the chunk it is
    // given.
    TzpMessage edit(zpRouteDirect, zpSelect::Elements, nullptr);
    edit.ElementId = first->Id;
    edit.Int1 = last->Id;
    EditDocument(edit, false, false);
}

void TzpHTMLEditBase::SelectWordAtCaret() { runSelectionEdit(zpSelect::Word); }

void TzpHTMLEditBase::SelectToBlockEdge(bool end)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (!RootWindow)
        return;
    TzpMessage edit(zpRouteDirect, zpSelect::BlockEdge, nullptr);
    edit.Bool1 = end;
    EditDocument(edit, false, false);
}

void TzpHTMLEditBase::RemoveSpanAroundCursor(int index, bool leaveOnly, bool withCustomTag)
{
    TzpDocumentLockGuard lock(DocumentLock);
    // Only this operation looks at ReadOnly; the selection methods above also work in a read-only
    // editor.
    if (ReadOnly || !RootWindow)
        return;
    TzpMessage edit(zpRouteDirect, zpSelect::RemoveSpan, nullptr);
    edit.Int1 = index;
    edit.Bool1 = leaveOnly;
    edit.Bool2 = withCustomTag;
    // The second argument is true here, unlike in the selection edits, as this edit changes the
    // document's content.
    EditDocument(edit, true);
}

// Returns the editor's own Block object after refreshing it, or null when the caret is in no
// block. The next call refills the same object, so copy values that must last.
TzpBlock *TzpHTMLEditBase::GetBlockAroundCursor()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (!caretBlockNode(*this))
        return nullptr;
    Block->Refresh();
    return Block.get();
}

// Like GetBlockAroundCursor, this hands out one shared object that the editor keeps.
TzpTable *TzpHTMLEditBase::GetTableAroundCursor()
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (!IsCaretInTable())
        return nullptr;
    Table->Refresh();
    return Table.get();
}

TzpBlocksAroundCursorList &TzpHTMLEditBase::GetBlocksAroundCursor()
{
    TzpDocumentLockGuard lock(DocumentLock);
    BlocksAroundCursor->Rebuild();
    return *BlocksAroundCursor;
}

// Unlike the getters above, this builds a new list at each call, and the caller owns it.
std::unique_ptr<TzpSpansAroundSelectionList> TzpHTMLEditBase::GetSpansAroundSelection()
{
    TzpDocumentLockGuard lock(DocumentLock);
    return std::make_unique<TzpSpansAroundSelectionList>(this);
}

// ---------------------------------------------------------------------------------------------
// Span lists

void TzpSpanList::Add(std::unique_ptr<TzpMarkupTag> tag, TzpTextNode *node)
{
    // Null tags are dropped here, which lets the searches below use an entry's tag without a
    // check.
    if (tag)
        Entries.emplace_back(std::move(tag), node);
}

void TzpSpanList::AddElement(TzpChunkElement *element, TzpTextNode *node)
{
    Add(TzpDataChunk::CopyElementTag(element), node);
}

void TzpSpanList::AddTagText(const QString &tagText)
{
    Add(std::make_unique<TzpMarkupTag>(tagText), nullptr);
}

void TzpSpanList::Remove(int, bool, bool) {}

// Remove is virtual, so the kind of list decides how the document changes and what the two flags
// mean. The entry stays in Entries.
void TzpSpanList::RemoveTagByName(const QString &name, bool flag1, bool flag2)
{
    const int index = IndexOfName(name);
    if (index >= 0)
        Remove(index, flag1, flag2);
}

void TzpSpanList::RemoveTagByText(const QString &tagText, bool flag1, bool flag2)
{
    const int index = IndexOfText(tagText);
    if (index >= 0)
        Remove(index, flag1, flag2);
}

// The comparison is case-sensitive, so B does not find b.
int TzpSpanList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Entries[size_t(i)].first->GetTagName() == name)
            return i;
    return -1;
}

int TzpSpanList::IndexOfText(const QString &tagText) const
{
    for (int i = 0; i < Count(); ++i)
        if (Entries[size_t(i)].first->GetTagText() == tagText)
            return i;
    return -1;
}

// Compares pointers and not contents: a tag with equal text that is not held by this list gives
// -1.
int TzpSpanList::IndexOfTag(const TzpMarkupTag *tag) const
{
    for (int i = 0; i < Count(); ++i)
        if (Entries[size_t(i)].first.get() == tag)
            return i;
    return -1;
}

// An index out of range gives null, which GetTagText turns into an empty string.
TzpMarkupTag *TzpSpanList::GetTag(int index) const
{
    return index >= 0 && index < Count() ? Entries[size_t(index)].first.get() : nullptr;
}

QString TzpSpanList::GetTagText(int index) const
{
    const TzpMarkupTag *tag = GetTag(index);
    return tag ? tag->GetTagText() : QString();
}

namespace {
void addOuter(void *context, int, TzpChunkElement *opening)
{
    static_cast<TzpSpanList *>(context)->AddElement(opening, nullptr);
}
} // namespace

TzpSpansAroundCursorList::TzpSpansAroundCursorList(TzpHTMLEditBase *editor, const TzpDataChunk &chunk)
    : TzpSpanList(editor)
{
    chunk.ForEachOuterInlineTagAtCaret(&addOuter, this);
}

// The editor counts the index in the document as it is now, while this list keeps its old entries.
// After entry 0 of two is removed, the other span is still 1 here but 0 in the document, so fetch
// a new list between removals.
void TzpSpansAroundCursorList::Remove(int index, bool flag1, bool flag2)
{
    if (Editor && index >= 0 && index < Count())
        Editor->RemoveSpanAroundCursor(index, flag1, flag2);
}

TzpSpansAroundSelectionList::TzpSpansAroundSelectionList(TzpHTMLEditBase *editor)
    : TzpSpanList(editor)
{
    // Without a selection the list simply stays empty.
    if (!editor || !editor->GetRootWindow() || !editor->HasSelection())
        return;
    auto content = editor->GetRootWindow()->GetChunk(true);
    std::unique_ptr<TStringList> common = content->GetCommonInlineTagsOfSelection(editor->StyleSheet.get());
    for (int i = 0; common && i < common->Count(); ++i)
        AddTagText(common->Strings(i));
}

// A tag common to the selection may come from several elements, so it is removed by its text and
// not by a position. Both flags are ignored.
void TzpSpansAroundSelectionList::Remove(int index, bool, bool)
{
    if (Editor && index >= 0 && index < Count())
        Editor->RemoveTagFromSelection(GetTagText(index));
}

TzpCustomTagsAroundCursorList::TzpCustomTagsAroundCursorList(TzpHTMLEditBase *editor,
                                                             const TzpDataChunk &chunk)
    : Editor(editor)
{
    // The tag is rebuilt from its text, so it outlives the chunk, which in TzpBlock::Refresh is a
    // temporary copy.
    if (TzpChunkElement *custom = chunk.FindCustomTagBeforeCaret())
        if (custom->Tag)
            CustomTag = std::make_unique<TzpMarkupTag>(custom->Tag->GetTagText());
}

// ---------------------------------------------------------------------------------------------
// Block, table and the blocks around the caret

void TzpBlock::Refresh()
{
    // Every field is reset before the node is checked, so without a block no values of an earlier
    // one remain.
    TzpDivNode *node = Editor ? caretBlockNode(*Editor) : nullptr;
    Spans.reset();
    CustomTags.reset();
    ClassName.clear();
    Id.clear();
    TagId = 38;
    if (!node)
        return;
    if (node->OpenTag && node->OpenTag->Tag) {
        ClassName = node->OpenTag->Tag->GetAttribute(QStringLiteral("class"));
        Id = node->OpenTag->Tag->GetAttribute(QStringLiteral("id"));
    }
    TagId = node->TagId();
    // Spans and custom tags from a copy of the block's content: the caret lies in it.
    auto content = node->GetChunk(true);
    Spans = std::make_unique<TzpSpansAroundCursorList>(Editor, *content);
    CustomTags = std::make_unique<TzpCustomTagsAroundCursorList>(Editor, *content);
}

// Refreshes only when no list exists yet; an existing one is returned as it is. Without a block at
// the caret the result is null.
TzpSpansAroundCursorList *TzpBlock::GetSpansAroundCursor()
{
    if (!Spans)
        Refresh();
    return Spans.get();
}

// Reads the caret's block afresh and not the fields of the last Refresh. Without a block, a tag or
// a context tree the answer is 0.
uint8_t TzpBlock::GetAlignment()
{
    TzpDivNode *node = Editor ? caretBlockNode(*Editor) : nullptr;
    if (!node || !node->OpenTag || !node->OpenTag->Tag || !Editor->GetContextTree())
        return 0;
    TzpHtmlTag &tag = *node->OpenTag->Tag;
    TzpStyleStack stack(Editor->GetContextTree());
    // The block's tag, class and inline styles are pushed in this order, so the inline style ends
    // on top. A negative id stands for no style and is skipped.
    for (int32_t id : {tag.GetTagStyleId(), tag.GetClassStyleId(), tag.GetInlineStyleId()})
        if (id >= 0)
            stack.Push(id);
    TzpCSSAttributeList *attributes = stack.GetAttributes();
    return attributes ? uint8_t(attributes->GetTextAlign()) : 0;
}

void TzpBlock::SetAlignment(uint8_t alignment)
{
    // An alignment equal to the present one causes no edit.
    if (Editor && !Editor->ReadOnly && alignment != GetAlignment())
        Editor->SetAlignment(alignment);
}

QString TzpBlock::GetInlineStyleText()
{
    TzpDivNode *node = Editor ? caretBlockNode(*Editor) : nullptr;
    return node && node->OpenTag && node->OpenTag->Tag
               ? node->OpenTag->Tag->GetAttribute(QStringLiteral("style"))
               : QString();
}

void TzpTable::Refresh()
{
    if (!Editor || !Editor->GetRootWindow())
        return;
    auto content = Editor->GetRootWindow()->GetChunk(true);
    TzpChunkElement *caret = content->FindCaret();
    TzpChunkElement *open = caret ? content->FindEnclosingTagOfId(caret, zpTag::Table) : nullptr;
    TzpChunkElement *close = open ? content->FindMatchingTag(open, nullptr) : nullptr;
    if (!open || !close)
        return;
    Id = open->Tag ? open->Tag->GetAttribute(QStringLiteral("id")) : QString();
    // The access object works on content through a raw pointer, so everything needed is copied
    // into the fields before both go out of scope.
    TzpTableDataAccess access(content.get(), open, close, Editor->StyleSheet.get(), false);
    CaretRow = access.GetCaretRow();
    CaretColumn = access.GetCaretColumn();
    RowCount = access.GetRowCount();
    // With three rows, the first of two cells, LastRowIndex gives 2 and LastColumnIndex 1. Without
    // a first row CellCount is 0 and the last column index -1.
    const TzpTableRowDataAccess *first = access.GetRow(0);
    CellCount = first ? first->GetCellCount() : 0;
    access.GetClassName(ClassName);
    access.GetInlineStyle(InlineStyle);
}

void TzpBlocksAroundCursorList::Rebuild()
{
    Tags.Clear();
    // The loop stops at the window without a parent, which keeps the outermost one out. Windows on
    // the way that are not TzpDivNodes add no entry.
    for (TzpWindow *w = Editor ? caretBlockNode(*Editor) : nullptr; w && w->Parent; w = w->Parent)
        if (auto *block = dynamic_cast<TzpDivNode *>(w))
            Tags.Add(std::make_unique<TzpMarkupTag>(QStringLiteral("<") + TagIdToName(block->TagId()) +
                                                    QStringLiteral(">")));
}
