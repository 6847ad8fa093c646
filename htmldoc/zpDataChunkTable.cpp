// A row and column view of one table of the document content for one table command.
#include "htmldoc/zpDataChunk.h"

#include "htmldoc/zpGeometry.h"
#include "htmldoc/zpLookupLists.h"

#include "platform/rtl/SysUtils.h"

// Gives null for an index outside the row, so callers may pass the -1 of a failed caret lookup or
// the number of a column that a short row lacks.
TzpTableCellDataAccess *TzpTableRowDataAccess::GetCell(int index) const
{
    return index >= 0 && index < GetCellCount() ? Cells[size_t(index)].get() : nullptr;
}

TzpTableCellDataAccess *TzpTableRowDataAccess::GetLastCell() const
{
    return Cells.empty() ? nullptr : Cells.back().get();
}

// Focus narrows the chunk to the table's range, and the members that read Chunk->First take the
// table's opening tag from there. When it fails, m_focused stays false, no rows are indexed and
// the edits find nothing to work on.
TzpTableDataAccess::TzpTableDataAccess(TzpDataChunk *chunk, TzpChunkElement *tableTag,
                                       TzpChunkElement *tableEnd, TzpStyleSheet *styleSheet,
                                       bool ownsChunk)
    : Chunk(chunk), StyleSheet(styleSheet), OwnsChunk(ownsChunk ? 1 : 0)
{
    // With ownsChunk set, the chunk is deleted together with this object. Otherwise the caller
    // must keep it alive for longer than the access.
    if (ownsChunk)
        m_ownedChunk.reset(chunk);
    m_focused = Chunk->Focus(tableTag, tableEnd);
    BuildIndex();
}

TzpTableDataAccess::~TzpTableDataAccess()
{
    // The focus is given back here in the body, while an owned chunk still exists; its member is
    // destroyed only afterwards.
    Rows.clear();
    if (m_focused)
        Chunk->Unfocus();
}

// Rows and cells hold plain pointers into the element chain, so the methods that insert or delete
// elements end with a call to this one. It destroys the old row and cell objects: a row or cell
// pointer fetched before the call must not be used after it.
void TzpTableDataAccess::BuildIndex()
{
    Rows.clear();
    if (!m_focused)
        return;
    TzpChunkElement *from = Chunk->First;
    while (TzpChunkElement *rowTag = Chunk->FindTag(zpTag::Tr, zpTagOpening, from, true)) {
        TzpChunkElement *rowEnd = Chunk->FindMatchingTag(rowTag, nullptr);
        if (!rowEnd)
            break; // a row without its end ends the table's readable part
        auto row = std::make_unique<TzpTableRowDataAccess>();
        row->RowTag = rowTag;
        row->RowEnd = rowEnd;
        // Walks the elements between the row's tags and takes each opening Td or Th as the start
        // of a cell. Text and other tags between cells are stepped over one at a time.
        for (TzpChunkElement *e = rowTag->Next; e && e != rowEnd;) {
            const uint8_t id = TzpDataChunk::TagIdOf(e);
            if ((id == zpTag::Td || id == zpTag::Th) && TzpDataChunk::TagKindOf(e) == zpTagOpening) {
                bool passedCaret = false;
                // The search for the cell's end stops at the row's end and reports on the way
                // whether it passed the caret, so finding the caret cell needs no second walk. A
                // cell without an end is not indexed, and the walk goes on with the element after
                // its opening tag.
                TzpChunkElement *cellEnd = Chunk->FindMatchingTagPassingCaret(e, rowEnd, passedCaret);
                if (cellEnd) {
                    auto cell = std::make_unique<TzpTableCellDataAccess>();
                    cell->CellTag = e;
                    cell->CellEnd = cellEnd;
                    cell->HasCaret = passedCaret ? 1 : 0;
                    row->Cells.push_back(std::move(cell));
                    e = cellEnd->Next; // a table inside the cell is not indexed
                    continue;
                }
            }
            e = e->Next;
        }
        Rows.push_back(std::move(row));
        from = rowEnd; // rows of tables inside cells lie before it
    }
}

TzpTableRowDataAccess *TzpTableDataAccess::GetRow(int index) const
{
    return index >= 0 && index < GetRowCount() ? Rows[size_t(index)].get() : nullptr;
}

// Reads the flags set by the last BuildIndex and does not search the chunk. The result is -1 when
// the caret is in no indexed cell, which GetRow turns into null.
int TzpTableDataAccess::GetCaretRow() const
{
    for (int r = 0; r < GetRowCount(); ++r)
        for (const auto &cell : Rows[size_t(r)]->Cells)
            if (cell->HasCaret)
                return r;
    return -1;
}

int TzpTableDataAccess::GetCaretColumn() const
{
    const TzpTableRowDataAccess *row = GetRow(GetCaretRow());
    if (!row)
        return -1;
    for (int c = 0; c < row->GetCellCount(); ++c)
        if (row->Cells[size_t(c)]->HasCaret)
            return c;
    return -1;
}

// ---- rows ----

void TzpTableDataAccess::insertRowCopy(int rowIndex, bool after)
{
    // An unknown row, such as the -1 from GetCaretRow, leaves the table unchanged.
    const TzpTableRowDataAccess *row = GetRow(rowIndex);
    if (!row)
        return;
    // The sequence is built in order after an anchor: directly after the row's end, or after
    // a first element put directly before its opening tag.
    TzpChunkElement *rowCopy = CopyChunkElement(row->RowTag, true);
    Chunk->InsertElement(rowCopy, after ? row->RowEnd : row->RowTag, after);
    TzpChunkElement *last = rowCopy;
    // Only the tags of each cell are copied, so the new cells have the old attributes but no
    // content. A row of two cells gives Tr, Td, /Td, Td, /Td, /Tr, with last moving along as the
    // anchor for the next pair.
    for (const auto &cell : row->Cells) {
        TzpChunkElement *open = CopyChunkElement(cell->CellTag, true);
        Chunk->InsertElementAfter(open, last);
        TzpChunkElement *close = CopyChunkElement(cell->CellEnd, true);
        Chunk->InsertElementAfter(close, open);
        last = close;
    }
    Chunk->InsertElementAfter(CopyChunkElement(row->RowEnd, true), last);
    // This has to come last, because row points into the index that is rebuilt here.
    BuildIndex();
}

void TzpTableDataAccess::InsertRowAfter(int rowIndex)
{
    insertRowCopy(rowIndex, true);
}

void TzpTableDataAccess::InsertRowBefore(int rowIndex)
{
    insertRowCopy(rowIndex, false);
}

void TzpTableDataAccess::InsertRowBelow()
{
    InsertRowAfter(GetCaretRow());
}

void TzpTableDataAccess::InsertRowAbove()
{
    InsertRowBefore(GetCaretRow());
}

// Neither removes an existing caret nor refreshes the index; both are left to the caller.
void TzpTableDataAccess::insertCaretAfter(TzpChunkElement *element)
{
    Chunk->InsertElementAfter(NewCaretElement(), element);
}

void TzpTableDataAccess::DeleteRowAt(int rowIndex)
{
    const TzpTableRowDataAccess *row = GetRow(rowIndex);
    // The only row of a table is never deleted.
    if (GetRowCount() < 2 || !row)
        return;
    // The caret lies inside the range about to go, so a new one is first placed in the row below,
    // or in the row above when the last row is deleted. With three rows, deleting row 2 puts it in
    // row 1.
    if (rowIndex == GetCaretRow()) {
        const TzpTableRowDataAccess *target =
            GetRow(rowIndex + 1 < GetRowCount() ? rowIndex + 1 : rowIndex - 1);
        const TzpTableCellDataAccess *cell = target->GetCell(0);
        // A row without cells takes the caret directly after its opening tag.
        insertCaretAfter(cell ? cell->CellTag : target->RowTag);
    }
    Chunk->DeleteRange(row->RowTag, row->RowEnd);
    BuildIndex();
}

void TzpTableDataAccess::DeleteRow()
{
    DeleteRowAt(GetCaretRow());
}

// ---- columns ----

TzpTableCellDataAccess *TzpTableDataAccess::firstRowCell(int index) const
{
    // The first row stands for the whole table wherever column widths are read or written.
    const TzpTableRowDataAccess *row = GetRow(0);
    return row ? row->GetCell(index) : nullptr;
}

// A tag keeps a percent width as a negative number, a pixel width as a positive one and no width
// as 0. So -30 gives 30 here, while a width of 120 pixels gives 0.
int32_t TzpTableDataAccess::percentOf(int columnIndex) const
{
    const TzpTableCellDataAccess *cell = firstRowCell(columnIndex);
    const int32_t width = cell ? cell->CellTag->Tag->GetWidth() : 0;
    return width < 0 ? -width : 0;
}

// Stores the share negated, the form percentOf reads back. A share of 0 is the same as no width.
void TzpTableDataAccess::setPercent(int columnIndex, int32_t percent)
{
    if (TzpTableCellDataAccess *cell = firstRowCell(columnIndex))
        cell->CellTag->Tag->SetWidth(-percent);
}

void TzpTableDataAccess::insertColumn(int columnIndex, bool after)
{
    // The column must exist in the first row, which ensures that the first new cell made below
    // belongs to that row.
    if (columnIndex < 0 || !firstRowCell(columnIndex))
        return;
    TzpChunkElement *firstRowNewCell = nullptr;
    // The index is not touched during the loop, so its cell pointers stay usable while elements
    // are inserted into the chunk around them.
    for (const auto &row : Rows) {
        // A row too short for the column gets the new cell at its end.
        const TzpTableCellDataAccess *cell = row->GetCell(columnIndex);
        const bool atEnd = !cell;
        // A row without any cell has no tag to copy and is left as it is.
        if (atEnd && !(cell = row->GetLastCell()))
            continue;
        TzpChunkElement *open = CopyChunkElement(cell->CellTag, true);
        TzpChunkElement *close = CopyChunkElement(cell->CellEnd, true);
        if (after || atEnd)
            Chunk->InsertElementAfter(open, cell->CellEnd);
        else
            Chunk->InsertElementBefore(open, cell->CellTag);
        Chunk->InsertElementAfter(close, open);
        if (!firstRowNewCell)
            firstRowNewCell = open;
    }
    // The widths below are read through the index, so it must already contain the new column.
    BuildIndex();

    TzpColumnWidthList widths;
    widths.LoadFromAccess(*this);
    // Shares are redistributed only when the whole first row uses percent; other tables keep the
    // width that was copied with the tag.
    if (!widths.AllColumnsOfType(zpColumnPercent))
        return;
    // The first row had at least one cell before the insertion, so n is at least 2 and the
    // division by n - 1 has a nonzero divisor.
    const int n = GetRow(0)->GetCellCount();
    int newIndex = 0;
    // The new column is found by the identity of its tag, which serves both insertion before and
    // after.
    while (newIndex < n && firstRowCell(newIndex)->CellTag != firstRowNewCell)
        ++newIndex;
    // The new column gets an even share, and the others give it up in equal parts. Inserting after
    // the first of 33, 33, 34 makes n 4, a 25 and b 8: the old columns become 25, 25, 26 and the
    // new one 25. That adds up to 101, so normalizing lowers the new one to 24.
    const int32_t a = plat::RoundInt32(100.0 / n);
    const int32_t b = plat::RoundInt32(double(a) / (n - 1));
    for (int i = 0; i < n; ++i)
        if (i != newIndex)
            setPercent(i, percentOf(i) - b);
    setPercent(newIndex, a);
    NormalizePercentWidths(newIndex);
}

void TzpTableDataAccess::InsertColumnAfter(int columnIndex)
{
    insertColumn(columnIndex, true);
}

void TzpTableDataAccess::InsertColumnBefore(int columnIndex)
{
    insertColumn(columnIndex, false);
}

void TzpTableDataAccess::InsertColumnRight()
{
    InsertColumnAfter(GetCaretColumn());
}

void TzpTableDataAccess::InsertColumnLeft()
{
    InsertColumnBefore(GetCaretColumn());
}

void TzpTableDataAccess::DeleteColumnAt(int columnIndex)
{
    const TzpTableRowDataAccess *first = GetRow(0);
    // The first row keeps at least one cell. The test for a negative index also stops the -1 of a
    // caret outside the table from matching GetCaretColumn below.
    if (!first || first->GetCellCount() < 2 || columnIndex < 0)
        return;
    // As with rows, the caret moves out before its cell is deleted: to the right neighbour, or to
    // the left one from the last cell. In a row of three cells, deleting column 2 puts it in
    // column 1.
    if (columnIndex == GetCaretColumn()) {
        const TzpTableRowDataAccess *caretRow = GetRow(GetCaretRow());
        const bool last = columnIndex == caretRow->GetCellCount() - 1;
        if (const TzpTableCellDataAccess *cell = caretRow->GetCell(last ? columnIndex - 1 : columnIndex + 1))
            insertCaretAfter(cell->CellTag);
    }
    // Rows too short for the column lose nothing. The widths of the remaining columns are not
    // redistributed.
    for (const auto &row : Rows)
        if (const TzpTableCellDataAccess *cell = row->GetCell(columnIndex))
            Chunk->DeleteRange(cell->CellTag, cell->CellEnd);
    BuildIndex();
}

void TzpTableDataAccess::DeleteColumn()
{
    DeleteColumnAt(GetCaretColumn());
}

void TzpTableDataAccess::MoveCaretToCell(int column, int row)
{
    const TzpTableRowDataAccess *targetRow = GetRow(row);
    const TzpTableCellDataAccess *target = targetRow ? targetRow->GetCell(column) : nullptr;
    // The target is checked before the old caret is removed, so a wrong column or row leaves the
    // caret where it was.
    if (!target)
        return;
    const TzpTableRowDataAccess *caretRow = GetRow(GetCaretRow());
    const TzpTableCellDataAccess *caretCell = caretRow ? caretRow->GetCell(GetCaretColumn()) : nullptr;
    // The search starts at the caret's own cell if there is one. The old caret goes before the new
    // one is inserted, so that the chunk does not end up with two.
    if (TzpChunkElement *caret = Chunk->FindElementOfKind(
            zpElementCaret, caretCell ? caretCell->CellTag : nullptr, true))
        Chunk->DeleteElement(caret, true);
    insertCaretAfter(target->CellTag);
    // Refreshes the HasCaret flags, on which GetCaretRow and GetCaretColumn depend.
    BuildIndex();
}

// ---- widths ----

void TzpTableDataAccess::GetColumnWidth(int columnIndex, int32_t &width, uint8_t &widthType) const
{
    // Splits the signed width of the tag into a positive number and a type: -25 becomes 25
    // percent, 120 becomes 120 pixels. A column that does not exist is reported as not set.
    const TzpTableCellDataAccess *cell = firstRowCell(columnIndex);
    const int32_t w = cell ? cell->CellTag->Tag->GetWidth() : 0;
    if (w < 0) {
        width = -w;
        widthType = zpColumnPercent;
    } else if (w == 0) {
        width = 0;
        widthType = zpColumnNotSet;
    } else {
        width = w;
        widthType = zpColumnPixels;
    }
}

// Puts the whole difference to 100 on the given column. Shares of 33, 33 and 33 add up to 99, so
// that column becomes 34.
void TzpTableDataAccess::NormalizePercentWidths(int columnIndex)
{
    const TzpTableRowDataAccess *first = GetRow(0);
    if (!first || !first->GetCell(columnIndex))
        return;
    int32_t total = 0;
    for (int i = 0; i < first->GetCellCount(); ++i)
        total += percentOf(i);
    if (total != 100)
        setPercent(columnIndex, percentOf(columnIndex) + 100 - total);
}

void TzpTableDataAccess::MovePercentBorder(int columnIndex, int32_t points)
{
    if (!firstRowCell(columnIndex))
        return;
    // What one column gains the next one loses: moving the border of 40 and 60 by 5 gives 45 and
    // 55.
    setPercent(columnIndex, percentOf(columnIndex) + points);
    if (firstRowCell(columnIndex + 1)) // the last column has no border to a next one
        setPercent(columnIndex + 1, percentOf(columnIndex + 1) - points);
    // Also evens out a sum that was not 100 before. For the last column of 40 and 60, a move by 5
    // makes the sum 105, and this step returns it to 60.
    NormalizePercentWidths(columnIndex);
}

void TzpTableDataAccess::EqualizePercentWidths()
{
    const TzpTableRowDataAccess *first = GetRow(0);
    if (!first || first->GetCellCount() == 0)
        return;
    // Rounding may leave the sum beside 100, as with three columns of 33. ResizeColumn relies on
    // the MovePercentBorder call that follows to correct it.
    const int32_t share = plat::RoundInt32(100.0 / first->GetCellCount());
    for (int i = 0; i < first->GetCellCount(); ++i)
        setPercent(i, share);
}

void TzpTableDataAccess::ResizeColumn(int columnIndex, int32_t delta, int32_t tableWidth)
{
    TzpColumnWidthList widths;
    widths.LoadFromAccess(*this);
    TzpTableCellDataAccess *cell = firstRowCell(columnIndex);
    // AllColumnsOfType is true for an empty list, so a table without the column has to leave
    // before the types are tested.
    if (!cell)
        return;
    // Turns the pixel delta into points of the table width: 30 pixels of 600 are 5 points. It is
    // called only after tableWidth has been tested for 0.
    const auto points = [&] { return plat::RoundInt32(double(delta) * 100 / tableWidth); };
    // The next column gives up what this one gains, so the pair keeps its sum. The last column has
    // no partner and changes alone.
    if (widths.AllColumnsOfType(zpColumnPixels)) {
        cell->CellTag->Tag->SetWidth(cell->CellTag->Tag->GetWidth() + delta);
        if (TzpTableCellDataAccess *next = firstRowCell(columnIndex + 1))
            next->CellTag->Tag->SetWidth(next->CellTag->Tag->GetWidth() - delta);
    } else if (widths.AllColumnsOfType(zpColumnPercent)) {
        if (tableWidth != 0) // no share of a table without width
            MovePercentBorder(columnIndex, points());
    } else if (widths.AllColumnsOfType(zpColumnNotSet)) {
        // Columns without widths first get equal shares, so that the border has percentages to
        // move. A row of mixed types matches no branch and stays unchanged.
        if (tableWidth != 0) {
            EqualizePercentWidths();
            MovePercentBorder(columnIndex, points());
        }
    }
}

int32_t TzpTableDataAccess::percentOfReference(int32_t delta, int32_t width, int32_t referenceWidth,
                                               int32_t deduction, bool &ok) const
{
    // A reference width of 0 allows no percentage; ok tells the caller to keep the old width.
    // Otherwise, a delta of 50, a width of 410, a deduction of 10 and a reference of 900 give 50.
    ok = referenceWidth != 0;
    return ok ? plat::RoundInt32(double(delta + width - deduction) * 100 / referenceWidth) : 0;
}

void TzpTableDataAccess::ResizeTable(int32_t delta, int32_t width, int32_t referenceWidth,
                                     int32_t deduction)
{
    if (!m_focused)
        return;
    TzpHtmlTag *table = Chunk->First->Tag.get();
    if (!table)
        return;
    bool ok = false;
    // The sign of the table's own width selects the unit, and the new width is stored in the same
    // unit.
    const int32_t tableWidth = table->GetWidth();
    if (tableWidth < 0) {
        const int32_t percent = percentOfReference(delta, width, referenceWidth, deduction, ok);
        if (ok)
            table->SetWidth(-percent);
    } else if (tableWidth > 0) {
        table->SetWidth(tableWidth + delta);
    } else {
        // Without a table width the columns decide: pixel columns pass the delta to the last cell
        // of the first row, while percent or unset columns give the table itself a percent width.
        // Mixed types change nothing.
        TzpColumnWidthList widths;
        widths.LoadFromAccess(*this);
        const TzpTableRowDataAccess *first = GetRow(0);
        // The count is tested first because an empty list also passes as all pixels, and there
        // might then be no last cell to resize.
        if (widths.GetCount() > 0 && widths.AllColumnsOfType(zpColumnPixels)) {
            TzpHtmlTag *lastCell = first->GetLastCell()->CellTag->Tag.get();
            lastCell->SetWidth(lastCell->GetWidth() + delta);
        } else if (widths.AllColumnsOfType(zpColumnPercent) || widths.AllColumnsOfType(zpColumnNotSet)) {
            const int32_t percent = percentOfReference(delta, width, referenceWidth, deduction, ok);
            if (ok)
                table->SetWidth(-percent);
        }
    }
    BuildIndex();
}

bool TzpTableDataAccess::HasTableWidth() const
{
    // Percent and pixel widths both count, since only 0 means not set.
    return m_focused && Chunk->First->Tag && Chunk->First->Tag->GetWidth() != 0;
}

void TzpTableDataAccess::GetClassName(QString &text) const
{
    // Cleared first, so the text is empty whenever the focus, the style sheet, the tag or the
    // style is absent.
    text.clear();
    if (!m_focused || !StyleSheet || !Chunk->First->Tag)
        return;
    if (const TzpStyle *style = StyleSheet->GetStyle(Chunk->First->Tag->GetClassStyleId()))
        text = style->Name;
}

void TzpTableDataAccess::GetInlineStyle(QString &text) const
{
    text.clear();
    if (!m_focused || !StyleSheet || !Chunk->First->Tag)
        return;
    // Inline styles are looked up in the same style sheet by an id of their own; the result is
    // built from the attributes, not from the style's name.
    if (const TzpStyle *style = StyleSheet->GetStyle(Chunk->First->Tag->GetInlineStyleId()))
        text = style->Attributes.GetCssText();
}
