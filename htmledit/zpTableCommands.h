#pragma once
// Edits of the document's structure: table rows, columns, cells and widths, and list items
// moved in and out of nested lists. Each edit is one message of the bracket that the root runs
// on its collected content (see zpHtmlEdit.h), so an undo restores the document exactly.
//
// The column drag lives here as well: a press on a column border of a table (or its right
// border) starts it, the release turns the distance into one resize edit.
#include "htmledit/zpHtmlEdit.h"

class TzpDocumentNode;
class TzpTableNode;

namespace zpEdit {
constexpr int32_t IndentItem = 330;        // TagId: the kind of the nested list
constexpr int32_t OutdentItem = 340;
constexpr int32_t RenameList = 880;        // TagId; with a selection, every selected item's list
constexpr int32_t InsertRowBelow = 4600;
constexpr int32_t InsertRowAbove = 4610;
constexpr int32_t InsertColumnRight = 4620;
constexpr int32_t InsertColumnLeft = 4630;
constexpr int32_t DeleteRow = 4640;
constexpr int32_t DeleteColumn = 4650;
constexpr int32_t MoveToCell = 4660;       // Int1 column, Int2 row
constexpr int32_t DeleteTable = 4670;
constexpr int32_t ResizeColumn = 4680;     // ElementId table; Int1 border, Int2 delta, Int3 room
constexpr int32_t ResizeTable = 4690;      // ElementId table; Int1 delta, Int2 width, Int3 reference,
                                           // Int4 deduction
constexpr int32_t AppendRowAndMove = 4601; // Tab in the last cell: a row below, then its first cell
constexpr int32_t InsertTable = 4605;      // Int1 rows, Int2 columns of empty cells at the caret
constexpr int32_t RoomBesideTable = 4700;  // ElementId table; Bool1 below it, else above: a
                                           // placeholder space and the caret
} // namespace zpEdit

// The table and list edits on the root's collected content; false for another message.
bool HandleTableEdit(TzpDocumentNode &node, TzpDataChunk &chunk, TzpMessage &message);
bool HandleListEdit(TzpDocumentNode &node, TzpDataChunk &chunk, TzpMessage &message);
// The item moves out of its nested list into the list item around that list, the items after
// it staying below it.
void OutdentListItem(TzpHTMLEditBase &editor, TzpDataChunk &chunk, TzpChunkElement *item);
// A list that ends right before open (or begins right after close) of the same kind joins it.
void JoinAdjacentLists(TzpDataChunk &chunk, TzpChunkElement *open, TzpChunkElement *close);
// Selections of words, lines and blocks, and inline pairs taken off around the caret.
bool HandleSpanEdit(TzpDocumentNode &node, TzpDataChunk &chunk, TzpMessage &message);

// The drag of a column border: which table, which border, where the bar stands.
class TzpColumnDrag {
public:
    // A press at the absolute point: true when it lies on a column border zone (3 pixels each
    // side of the border, over the table's height) and a drag started.
    bool Press(TzpHTMLEditBase &editor, int32_t x, int32_t y);
    // Follows the mouse; the bar stays at the last place where the border may stand.
    void Move(int32_t x);
    // Ends the drag: the resize edit, when the border moved.
    void Release(TzpHTMLEditBase &editor);
    bool Dragging() const { return m_table != nullptr; }
    // Whether the absolute point lies on a border zone (the cursor shows it).
    static bool OverBorder(TzpHTMLEditBase &editor, int32_t x, int32_t y);
    int32_t BarX() const { return m_lastValidX; }
    // The dotted bar where the border would go, over the table's height.
    void Paint(QImage &target, int32_t scrollY) const;

private:
    TzpTableNode *m_table = nullptr;
    int m_border = -1;        // border i lies right of column i; the last one is the table's
    int32_t m_startX = 0;
    int32_t m_lastValidX = 0;
    int32_t m_minX = 0, m_maxX = 0;
};
