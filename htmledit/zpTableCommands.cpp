/*
 * Inserts, resizes, deletes and steps through HTML tables by changing the tag elements of a
 * document chunk. The editor's methods pack a command into a TzpMessage and pass it to
 * editCaretBlock or EditDocument; HandleTableEdit answers such messages by finding the table in
 * the chunk and editing it. Dragging a column border starts from the laid-out nodes instead: Press
 * picks a border and its limits, Move keeps the last allowed position, Paint shows it and Release
 * turns the distance into one resize message. The meaning of a message's Int fields depends on its
 * id, so the code that fills them and the handler that reads them must change together.
 */
#include "htmledit/zpTableCommands.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpSpans.h"

#include <QPainter>

#include <algorithm>

namespace {

// The table around the caret: its access object, focused on it until freed; none outside.
std::unique_ptr<TzpTableDataAccess> tableAtCaret(TzpDataChunk &chunk, TzpStyleSheet *sheet)
{
    TzpChunkElement *caret = chunk.FindCaret();
    TzpChunkElement *open = caret ? chunk.FindEnclosingTagOfId(caret, zpTag::Table) : nullptr;
    TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
    // A table counts only with both of its tags: the access object is built on the pair, so an
    // opening tag without its match is treated as no table.
    if (!open || !close)
        return nullptr;
    return std::make_unique<TzpTableDataAccess>(&chunk, open, close, sheet, false);
}

// Finds the table by element id rather than by the caret, for column drags, where the caret may be
// somewhere else. An id that no longer names an opening table tag gives null, and the resize then
// does nothing.
std::unique_ptr<TzpTableDataAccess> tableOfElement(TzpDataChunk &chunk, int32_t tableId,
                                                   TzpStyleSheet *sheet)
{
    TzpChunkElement *open = chunk.FindElementById(tableId);
    if (!TzpDataChunk::IsTagOfIdAndKind(open, zpTag::Table, zpTagOpening))
        return nullptr;
    TzpChunkElement *close = chunk.FindMatchingTag(open, nullptr);
    if (!close)
        return nullptr;
    return std::make_unique<TzpTableDataAccess>(&chunk, open, close, sheet, false);
}

// A new table of empty cells before the caret. In a text block the block is split around it;
// the caret goes into the first cell.
void insertTable(TzpHTMLEditBase &editor, TzpDataChunk &chunk, int rows, int columns)
{
    // The whole table is built by inserting before the caret element, so there has to be one; a
    // chunk without a caret gets the table at its end.
    if (!chunk.HasCaret())
        chunk.PlaceCaretAtEnd();
    TzpChunkElement *caret = chunk.FindCaret();
    if (!caret)
        return;
    auto tag = [&](uint8_t id, uint8_t kind) { return NewTagElement(editor.CreateTag(id, kind)); };
    TzpChunkElement *open = chunk.FindEnclosingBlock(caret);
    TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
    // The fallback id decides nothing: split tests open first and is false without an enclosing
    // block.
    const uint8_t blockId = open ? TzpDataChunk::TagIdOf(open) : 38;
    // Cells, list items, divs and block quotes can hold a table themselves, so there it goes in at
    // the caret. Any other block, such as a paragraph, is closed before the table and opened again
    // after it.
    const bool split = open && close && blockId != zpTag::Td && blockId != zpTag::Th &&
                       blockId != zpTag::Li && blockId != zpTag::Div && blockId != zpTag::Blockquote;
    TzpChunkElement *newClose = nullptr;
    if (split) {
        // Inline tags open at the caret have to be dealt with before the block is closed there, or
        // the closing tag would land inside them and break the nesting.
        chunk.SplitInlineTagsAt(caret);
        newClose = CopyChunkElement(close, true);
        chunk.InsertElementBefore(newClose, caret);
    }
    TzpChunkElement *firstCell = nullptr;
    // Each element goes directly before the caret, so the order of the calls is the order in the
    // document. One row of two columns gives table, tr, td, /td, td, /td, /tr, /table, with the
    // caret still behind them.
    chunk.InsertElementBefore(tag(zpTag::Table, zpTagOpening), caret);
    for (int r = 0; r < rows; ++r) {
        chunk.InsertElementBefore(tag(zpTag::Tr, zpTagOpening), caret);
        for (int c = 0; c < columns; ++c) {
            TzpChunkElement *cell = tag(zpTag::Td, zpTagOpening);
            chunk.InsertElementBefore(cell, caret);
            chunk.InsertElementBefore(tag(zpTag::Td, zpTagClosing), caret);
            if (!firstCell)
                firstCell = cell;
        }
        chunk.InsertElementBefore(tag(zpTag::Tr, zpTagClosing), caret);
    }
    TzpChunkElement *tableClose = tag(zpTag::Table, zpTagClosing);
    chunk.InsertElementBefore(tableClose, caret);
    if (split) {
        // Reopens the block for what followed the caret; the old closing tag now ends this second
        // half.
        TzpChunkElement *newOpen = CopyChunkElement(open, true);
        chunk.InsertElementBefore(newOpen, caret);
    }
    // The caret marks the insertion point until here, so it may move only after the last
    // insertion. There is a first cell because HandleTableEdit clamps rows and columns to at least
    // 1.
    chunk.SetCaret(firstCell, true);
    // A half left empty goes, except the block after the table: the caret needs a place there.
    if (split) {
        // Looks through the first half, from the old opening tag to the new closing one. A tag, an
        // object or a non-blank character counts as content; a half with only blanks is deleted
        // along with its two tags.
        bool empty = true;
        for (TzpChunkElement *e = open->Next; e && e != newClose; e = e->Next)
            empty = empty && !TzpDataChunk::IsTag(e) && !TzpDataChunk::IsObject(e) &&
                    !TzpDataChunk::IsNonBlankChar(e);
        if (empty)
            chunk.DeleteRange(open, newClose);
    }
}

} // namespace

// Returns true when the message was a table command, even if no table was found and nothing
// changed, so that it is not offered to other handlers. Ids unknown here go to the list handler
// and, if that declines, to the span handler. Without an editor the result is false.
bool HandleTableEdit(TzpDocumentNode &node, TzpDataChunk &chunk, TzpMessage &message)
{
    TzpHTMLEditBase *editor = node.Editor();
    if (!editor)
        return false;
    TzpStyleSheet *sheet = editor->StyleSheet.get();
    switch (message.Id) {
    case zpEdit::InsertRowBelow:
    case zpEdit::InsertRowAbove:
    case zpEdit::InsertColumnRight:
    case zpEdit::InsertColumnLeft:
    case zpEdit::DeleteRow:
    case zpEdit::DeleteColumn:
    case zpEdit::MoveToCell:
    case zpEdit::AppendRowAndMove: {
        auto table = tableAtCaret(chunk, sheet);
        if (!table)
            return true;
        switch (message.Id) {
        case zpEdit::InsertRowBelow:
            table->InsertRowBelow();
            break;
        case zpEdit::InsertRowAbove:
            table->InsertRowAbove();
            break;
        case zpEdit::InsertColumnRight:
            table->InsertColumnRight();
            break;
        case zpEdit::InsertColumnLeft:
            table->InsertColumnLeft();
            break;
        case zpEdit::DeleteRow:
            table->DeleteRow();
            break;
        case zpEdit::DeleteColumn:
            table->DeleteColumn();
            break;
        case zpEdit::MoveToCell:
            table->MoveCaretToCell(message.Int1, message.Int2);
            break;
        case zpEdit::AppendRowAndMove: {
            // The row is read before the insertion, so the target does not depend on where
            // InsertRowBelow leaves the caret. From row 2 the new row is 3, and the caret goes to
            // column 0 of it.
            const int row = table->GetCaretRow();
            table->InsertRowBelow();
            table->MoveCaretToCell(0, row + 1);
            break;
        }
        default:
            break;
        }
        return true;
    }
    case zpEdit::DeleteTable: {
        TzpChunkElement *caret = chunk.FindCaret();
        TzpChunkElement *open = caret ? chunk.FindEnclosingTagOfId(caret, zpTag::Table) : nullptr;
        TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
        if (!open || !close)
            return true;
        // The caret lies between the table's tags and would be deleted with them. It is taken out
        // first and a new one set behind the closing tag; that spot may be outside any text block,
        // which the last call puts right.
        chunk.DeleteElement(caret, true);
        chunk.InsertElementAfter(NewCaretElement(), close);
        chunk.DeleteRange(open, close);
        chunk.EnsureCaretInTextBlock(editor->StyleCallbacks);
        return true;
    }
    case zpEdit::ResizeColumn:
    case zpEdit::ResizeTable: {
        auto table = tableOfElement(chunk, message.ElementId, sheet);
        if (!table)
            return true;
        if (message.Id == zpEdit::ResizeColumn) {
            // Int1 is the border, Int2 the distance and Int3 the room the columns share. Without
            // positive room there is nothing to divide, so the message is dropped.
            if (message.Int3 > 0)
                table->ResizeColumn(message.Int1, message.Int2, message.Int3);
        } else {
            table->ResizeTable(message.Int1, message.Int2, message.Int3, message.Int4);
        }
        return true;
    }
    case zpEdit::InsertTable:
        // Limits the size to 100 rows by 50 columns, and to at least one of each: a request for
        // 200 by 0 makes 100 rows of one column.
        insertTable(*editor, chunk, std::clamp(message.Int1, 1, 100), std::clamp(message.Int2, 1, 50));
        return true;
    case zpEdit::RoomBesideTable: {
        TzpChunkElement *open = chunk.FindElementById(message.ElementId);
        TzpChunkElement *close = open ? chunk.FindMatchingTag(open, nullptr) : nullptr;
        if (!close)
            return true;
        // Old placeholders, the selection and the old caret go before the new line is made, so
        // that the chunk ends up with one caret and one placeholder.
        chunk.DeletePlaceholderChars();
        RemoveSelectionAnchor(chunk);
        chunk.SetSelectedRange(false, 0, 0, true, {});
        if (TzpChunkElement *caret = chunk.FindCaret())
            chunk.DeleteElement(caret, true);
        // A no-break space holds the new line open; it goes again when the caret leaves it.
        TzpChunkElement *space = NewCharElement(QChar(0xA0));
        space->Placeholder = 1;
        TzpChunkElement *caret = NewCaretElement();
        // Bool1 asks for room below the table. The result is table, space, caret below it, or
        // caret, space, table above it.
        if (message.Bool1) {
            chunk.InsertElementAfter(space, close);
            chunk.InsertElementAfter(caret, space);
        } else {
            chunk.InsertElementBefore(caret, open);
            chunk.InsertElementBefore(space, open);
        }
        return true;
    }
    default:
        return HandleListEdit(node, chunk, message) || HandleSpanEdit(node, chunk, message);
    }
}

// ---------------------------------------------------------------------------------------------
// The editor's table operations

bool TzpHTMLEditBase::IsCaretInTable()
{
    // Climbs from the caret's text node to the root and stops at the first cell. runTableEdit
    // calls this with DocumentLock already held, so the lock must let the same thread in again.
    TzpDocumentLockGuard lock(DocumentLock);
    for (TzpWindow *w = CaretTextNode(); w; w = w->Parent)
        if (dynamic_cast<TzpTableCellNode *>(w))
            return true;
    return false;
}

namespace {

// The nearest cell around the window, the window itself included, so in a nested table it is the
// inner cell. Null outside tables.
TzpTableCellNode *cellOf(TzpWindow *window)
{
    for (; window; window = window->Parent)
        if (auto *cell = dynamic_cast<TzpTableCellNode *>(window))
            return cell;
    return nullptr;
}

// A window counts as inside itself.
bool isInside(const TzpWindow *window, const TzpWindow *ancestor)
{
    for (; window; window = window->Parent)
        if (window == ancestor)
            return true;
    return false;
}

} // namespace

// Finds the line the caret moves to from the given one, going through the text nodes in order,
// forwards or backwards, to the first acceptable one. Returns null if the line is not in the list
// or nothing beyond it fits.
TzpTextNode *TzpHTMLEditBase::verticalTarget(TzpTextNode *line, bool down, int32_t x)
{
    const std::vector<TzpTextNode *> nodes = TextNodes();
    const auto at = std::find(nodes.begin(), nodes.end(), line);
    if (at == nodes.end())
        return nullptr;
    TzpTableCellNode *own = cellOf(line);
    // The caret goes to the cell above or below, not to the one beside it.
    auto takes = [&](TzpTextNode *candidate) {
        // Lines outside tables and in the caret's own cell are accepted at any x; another cell
        // must contain x, its right edge excluded. With cells at 0 to 99 and 100 to 199 and x at
        // 40, moving down from the first cell skips the second and takes the first cell of the
        // next row.
        TzpTableCellNode *cell = cellOf(candidate);
        if (!cell || cell == own)
            return true;
        const int32_t left = cell->AbsoluteLeft();
        return x >= left && x < left + cell->Width;
    };
    if (down) {
        for (auto it = at + 1; it != nodes.end(); ++it)
            if (takes(*it))
                return *it;
    } else {
        // The step back comes before the test, so the starting line is never its own target.
        for (auto it = at; it != nodes.begin();) {
            --it;
            if (takes(*it))
                return *it;
        }
    }
    return nullptr;
}

// Makes an empty line above or below the table when a vertical move finds none there. The line
// must sit directly in a cell, as the climb is by fixed steps: cell, row, table. Returns true if
// the edit was sent.
bool TzpHTMLEditBase::roomBesideTable(TzpTextNode *line, TzpTextNode *target, bool down)
{
    auto *cell = dynamic_cast<TzpTableCellNode *>(line->Parent);
    auto *table = cell && cell->Parent ? dynamic_cast<TzpTableNode *>(cell->Parent->Parent) : nullptr;
    // A table of the body has the body's own lines round it; inside a block there may be none
    // between the table and the block's edge.
    if (ReadOnly || !table || !table->OpenTag || !table->Parent || table->Parent == RootWindow)
        return false;
    // A target within the block that holds the table means there is already a line to go to, so no
    // new one is needed.
    if (target && isInside(target, table->Parent))
        return false;
    TzpMessage edit(zpRouteDirect, zpEdit::RoomBesideTable, nullptr);
    edit.ElementId = table->OpenTag->Id;
    edit.Bool1 = down;
    ChangeKind = dcUnknownChange;
    EditDocument(edit, true);
    return true;
}

// The common path of the commands that need the caret in a table; it does nothing when read-only,
// without a root or outside a table.
void TzpHTMLEditBase::runTableEdit(int32_t id, int32_t int1, int32_t int2)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow || !IsCaretInTable())
        return;
    TzpMessage edit(zpRouteDirect, id, nullptr);
    edit.Int1 = int1;
    edit.Int2 = int2;
    ChangeKind = dcUnknownChange;
    // Moving between cells changes nothing that undo must keep. The edits stay inside the
    // table, so only the top block around it is laid out again; deleting the table is the
    // root's.
    const bool change = id != zpEdit::MoveToCell;
    // Tries the top block around the caret first and falls back to the whole document when
    // editCaretBlock returns false. DeleteTable skips the first attempt.
    if (id == zpEdit::DeleteTable || !editCaretBlock(edit, change, change))
        EditDocument(edit, change, change);
    m_desiredCaretX = -1;
}

void TzpHTMLEditBase::InsertRowBelow() { runTableEdit(zpEdit::InsertRowBelow); }
void TzpHTMLEditBase::InsertRowAbove() { runTableEdit(zpEdit::InsertRowAbove); }
void TzpHTMLEditBase::InsertColumnRight() { runTableEdit(zpEdit::InsertColumnRight); }
void TzpHTMLEditBase::InsertColumnLeft() { runTableEdit(zpEdit::InsertColumnLeft); }
void TzpHTMLEditBase::DeleteRow() { runTableEdit(zpEdit::DeleteRow); }
void TzpHTMLEditBase::DeleteColumn() { runTableEdit(zpEdit::DeleteColumn); }
void TzpHTMLEditBase::DeleteTable() { runTableEdit(zpEdit::DeleteTable); }
// Takes the column first, then the row, the order in which HandleTableEdit passes Int1 and Int2 on
// to MoveCaretToCell.
void TzpHTMLEditBase::MoveToCell(int column, int row) { runTableEdit(zpEdit::MoveToCell, column, row); }

// Takes rows first, unlike MoveToCell. It does not use runTableEdit, which would refuse a caret
// outside a table. Sizes below 1 are ignored here; sizes that are too large are cut down by the
// handler.
void TzpHTMLEditBase::InsertTable(int rows, int columns)
{
    TzpDocumentLockGuard lock(DocumentLock);
    if (ReadOnly || !RootWindow || rows < 1 || columns < 1)
        return;
    TzpMessage edit(zpRouteDirect, zpEdit::InsertTable, nullptr);
    edit.Int1 = rows;
    edit.Int2 = columns;
    ChangeKind = dcUnknownChange;
    EditDocument(edit, true);
    m_desiredCaretX = -1;
}

// Returns false only when there is no table around the caret. True therefore does not mean the
// caret moved: it stays put in a read-only document and when going back from the first cell.
bool TzpHTMLEditBase::TabBetweenCells(bool back)
{
    TzpDocumentLockGuard lock(DocumentLock);
    TzpTable *table = GetTableAroundCursor();
    if (!table)
        return false;
    if (ReadOnly)
        return true;
    const int row = table->CaretRow, column = table->CaretColumn;
    if (row < 0 || column < 0)
        return true;
    if (HasSelection())
        ClearSelection();
    if (!back) {
        const int lastColumn = table->LastColumnIndex();
        // In a table of 3 rows and 2 columns, row 2 column 1 is the last cell and gets a new row,
        // row 1 column 0 leads to column 1, and row 1 column 1 leads to column 0 of row 2.
        if (row >= table->LastRowIndex() && column >= lastColumn) {
            // Past the last cell: a new row, and the caret in its first cell.
            runTableEdit(zpEdit::AppendRowAndMove);
        } else if (column < lastColumn) {
            MoveToCell(column + 1, row);
        } else {
            MoveToCell(0, row + 1);
        }
        return true;
    }
    if (column > 0) {
        MoveToCell(column - 1, row);
    } else if (row > 0) {
        // The previous row's last cell; rows may hold fewer cells than the first.
        auto content = RootWindow->GetChunk(true);
        // The access object works on the chunk, so content is declared first and outlives it. If
        // the row cannot be read, the table's last column is used; a previous row of 2 cells gives
        // column 1.
        auto access = tableAtCaret(*content, StyleSheet.get());
        const TzpTableRowDataAccess *previous = access ? access->GetRow(row - 1) : nullptr;
        const int cells = previous ? previous->GetCellCount() : table->LastColumnIndex() + 1;
        MoveToCell(std::max(cells - 1, 0), row - 1);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Column drag

namespace {

// Adds a table before the tables nested in it. The callers rely on this: walking the list
// backwards meets inner tables first.
void collectTables(TzpWindow *window, std::vector<TzpTableNode *> &tables)
{
    if (auto *table = dynamic_cast<TzpTableNode *>(window))
        tables.push_back(table);
    for (TzpWindow *child : window->Children.Items())
        collectTables(child, tables);
}

// The cells of the table's first row, in order.
std::vector<TzpTableCellNode *> firstRowCells(TzpTableNode &table)
{
    std::vector<TzpTableCellNode *> cells;
    for (TzpWindow *child : table.Children.Items())
        if (auto *row = dynamic_cast<TzpTableRowNode *>(child)) {
            for (TzpWindow *cell : row->Children.Items())
                if (auto *c = dynamic_cast<TzpTableCellNode *>(cell))
                    cells.push_back(c);
            break;
        }
    return cells;
}

// The widest character box in the lines of the column's cells.
int32_t widestCharacter(TzpTableNode &table, int column)
{
    int32_t widest = 0;
    for (TzpWindow *child : table.Children.Items()) {
        auto *row = dynamic_cast<TzpTableRowNode *>(child);
        if (!row)
            continue;
        for (TzpWindow *cell : row->Children.Items()) {
            auto *c = dynamic_cast<TzpTableCellNode *>(cell);
            // Cells are matched by their Column, not by their position among the row's children. A
            // column without text gives 0.
            if (!c || c->Column != column)
                continue;
            std::vector<TzpTextNode *> lines;
            c->CollectTextNodes(lines);
            for (TzpTextNode *line : lines)
                for (int i = 0; i < line->Boxes.TextCount; ++i)
                    widest = std::max(widest, line->Boxes.TextBox(i)->Width);
        }
    }
    return widest;
}

// Passes back the width type of the first cell and returns whether the rest of the first row
// agrees. A row without cells counts as one type, not set.
bool allColumnsOfOneType(TzpTableNode &table, uint8_t &type)
{
    bool first = true, same = true;
    type = zpColumnNotSet;
    for (TzpTableCellNode *cell : firstRowCells(table)) {
        const int32_t w = cell->OpenTag && cell->OpenTag->Tag && cell->OpenTag->Tag->HasValidWidth()
                              ? cell->OpenTag->Tag->GetWidth()
                              : 0;
        // The sign of the width carries its unit: -50 is a percentage, 120 is pixels, and 0 or no
        // valid width means not set. A row with -50 and 120 is mixed and gives false.
        const uint8_t t = w < 0 ? zpColumnPercent : w > 0 ? zpColumnPixels : zpColumnNotSet;
        if (first)
            type = t;
        same = same && t == type;
        first = false;
    }
    return same;
}

bool hasWidth(TzpTableNode &table)
{
    return table.OpenTag && table.OpenTag->Tag && table.OpenTag->Tag->HasValidWidth() &&
           table.OpenTag->Tag->GetWidth() != 0;
}

int32_t rightBorderX(TzpTableNode &table)
{
    // The middle of the right border, from the last pixel inside the table's box. With left 10,
    // width 200, no margin and a border of 2 it is 10 + 200 - 1 - 0 - 1 = 208.
    return table.AbsoluteLeft() + table.Width - 1 - table.Margin.Right - table.BorderWidth.Right / 2;
}

// Border i (right of column i) of the table: its x, or the table's right border for the last.
bool borderX(TzpTableNode &table, int border, int32_t &x)
{
    const std::vector<TzpTableCellNode *> cells = firstRowCells(table);
    if (border + 1 < int(cells.size())) {
        // An inner border lies halfway between two neighbouring cells, so that the spacing is
        // split evenly: a right edge of 100 and a left edge of 104 give 102. The callers count
        // borders from 0.
        const TRect a = cells[size_t(border)]->GetAbsoluteRect();
        const TRect b = cells[size_t(border + 1)]->GetAbsoluteRect();
        x = (a.Right + b.Left) / 2;
        return true;
    }
    if (border == int(cells.size()) - 1 && !cells.empty()) {
        x = rightBorderX(table);
        return true;
    }
    return false;
}

} // namespace

bool TzpColumnDrag::OverBorder(TzpHTMLEditBase &editor, int32_t x, int32_t y)
{
    TzpColumnDrag probe;
    if (!editor.GetRootWindow())
        return false;
    std::vector<TzpTableNode *> tables;
    collectTables(editor.GetRootWindow(), tables);
    // Inner tables first: their borders lie over the outer table's cells.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        TzpTableNode &table = **it;
        const TRect r = table.GetAbsoluteRect();
        if (y < r.Top || y > r.Bottom)
            continue;
        const int count = int(firstRowCells(table).size());
        for (int i = 0; i < count; ++i) {
            int32_t bx = 0;
            // The border can be hit up to 3 pixels to either side, 7 pixels in all. Press uses the
            // same range, so both agree on what is a border.
            if (borderX(table, i, bx) && x >= bx - 3 && x <= bx + 3)
                return true;
        }
    }
    return false;
}

// Starts a drag if the point is on a border that may move, and works out how far it may go.
// m_table is cleared first, so a false result leaves no earlier drag running. It points at a
// layout node, which has to live until Release.
bool TzpColumnDrag::Press(TzpHTMLEditBase &editor, int32_t x, int32_t y)
{
    m_table = nullptr;
    if (editor.ReadOnly || !editor.GetRootWindow())
        return false;
    std::vector<TzpTableNode *> tables;
    collectTables(editor.GetRootWindow(), tables);
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        TzpTableNode &table = **it;
        const TRect r = table.GetAbsoluteRect();
        if (y < r.Top || y > r.Bottom)
            continue;
        const std::vector<TzpTableCellNode *> cells = firstRowCells(table);
        const int count = int(cells.size());
        for (int i = 0; i < count; ++i) {
            int32_t bx = 0;
            if (!borderX(table, i, bx) || x < bx - 3 || x > bx + 3)
                continue;
            uint8_t type = zpColumnNotSet;
            const bool oneType = allColumnsOfOneType(table, type);
            // The table's right border moves only where that gives the table a new width.
            if (i == count - 1 && !oneType)
                return false;
            const int32_t spacing = table.CellSpacing;
            const TzpTableCellNode &left = *cells[size_t(i)];
            // The border may not come nearer to a cell's content than that column's widest
            // character.
            m_minX = left.AbsoluteLeft() + left.InsetWidth() + widestCharacter(table, i) +
                     spacing / 2 + 1;
            if (i < count - 1) {
                const TzpTableCellNode &right = *cells[size_t(i + 1)];
                // The mirror image for the right-hand cell: at 110 with width 100 and the same
                // inset, character and spacing, the highest x is 110 + 100 - 1 - 4 - 12 - 1 - 1 =
                // 191.
                m_maxX = right.AbsoluteLeft() + right.Width - 1 - right.InsetWidth() -
                         widestCharacter(table, i + 1) - spacing / 2 - 1;
            } else {
                // The right border has no upper limit. The lower one stays only for a table
                // without a width of its own whose columns are all in pixels.
                m_maxX = INT32_MAX;
                if (hasWidth(table) || type != zpColumnPixels)
                    m_minX = INT32_MIN;
            }
            m_table = &table;
            m_border = i;
            // Both start at the border, not at the mouse position, so a press without a move
            // leaves them equal and Release sends nothing.
            m_startX = bx;
            m_lastValidX = bx;
            return true;
        }
    }
    return false;
}

void TzpColumnDrag::Move(int32_t x)
{
    // A position beyond the limits is ignored, not cut to the limit. With limits 28 and 191,
    // moving to 150 and then to 300 leaves the border at 150.
    if (m_table && x >= m_minX && x <= m_maxX)
        m_lastValidX = x;
}

void TzpColumnDrag::Release(TzpHTMLEditBase &editor)
{
    TzpTableNode *table = m_table;
    // Ends the drag before any early return, so that neither Move nor Paint goes on using the
    // node.
    m_table = nullptr;
    if (!table || m_lastValidX == m_startX || !table->OpenTag)
        return;
    const int32_t delta = m_lastValidX - m_startX;
    const int count = int(firstRowCells(*table).size());
    TzpMessage edit(zpRouteDirect, zpEdit::ResizeColumn, nullptr);
    edit.ElementId = table->OpenTag->Id;
    const int32_t marginWidth = table->Margin.Left + table->Margin.Right;
    // An inner border moves width between its two neighbours; the distance is negative when it was
    // dragged to the left.
    if (m_border < count - 1) {
        edit.Int1 = m_border;
        edit.Int2 = delta;
        // The room the columns share: the row less the spacing between its cells.
        int32_t rowWidth = table->Width - table->InsetWidth();
        for (TzpWindow *child : table->Children.Items())
            if (dynamic_cast<TzpTableRowNode *>(child)) {
                rowWidth = child->Width;
                break;
            }
        // There is one gap fewer than there are columns: a row of 300 with 3 columns and a spacing
        // of 2 leaves 300 - 4 = 296.
        edit.Int3 = rowWidth - table->CellSpacing * (count - 1);
    } else {
        // The last border resizes the whole table, and the Int fields change meaning: distance,
        // present width, width available in the parent block, and the table's side margins.
        // Without a block parent the table's own width stands for the available one.
        edit.Id = zpEdit::ResizeTable;
        edit.Int1 = delta;
        edit.Int2 = table->Width;
        auto *parent = dynamic_cast<TzpBlockNode *>(table->Parent);
        edit.Int3 = parent ? parent->ContentWidth() : table->Width;
        edit.Int4 = marginWidth;
    }
    editor.EditDocument(edit, true);
}

void TzpColumnDrag::Paint(QImage &target, int32_t scrollY) const
{
    if (!m_table)
        return;
    const TRect r = m_table->GetAbsoluteRect();
    QPainter painter(&target);
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // The node's coordinates are those of the document, so scrollY is taken off to get image rows;
    // x is used as it is. The line leaves out the table's top and bottom margins.
    painter.drawLine(m_lastValidX, r.Top + m_table->Margin.Top - scrollY, m_lastValidX,
                     r.Bottom - m_table->Margin.Bottom - scrollY);
}
