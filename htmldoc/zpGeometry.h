#pragma once
// Rectangle and point routines of the editor's layout code. Rectangles are inclusive: a
// rectangle covers right - left + 1 columns and bottom - top + 1 rows.
#include <cstdint>
#include <memory>
#include <vector>

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TRect &) const = default;
};

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint &) const = default;
};

void SetRectCoords(int32_t left, int32_t top, int32_t right, int32_t bottom, TRect &rect);
void SetPointCoords(int32_t x, int32_t y, TPoint &point);
bool RectCoordsIntersect(int32_t left1, int32_t top1, int32_t right1, int32_t bottom1,
                         int32_t left2, int32_t top2, int32_t right2, int32_t bottom2);
bool RectanglesIntersect(const TRect &a, const TRect &b);
bool RangesOverlap(int32_t a, int32_t b, int32_t c, int32_t d);
bool PointInRectInclusive(const TPoint &point, const TRect &rect);
void UnionRectangles(const TRect &a, const TRect &b, TRect &result);
int32_t RectWidthInclusive(const TRect &rect);
int32_t RectHeightInclusive(const TRect &rect);
// Proportional scaling, rounded half to even: Round(b / a * x) and Round(a / b * x).
int32_t ScaleByRatio(double x, double a, double b);
int32_t ScaleByInverseRatio(double x, double a, double b);

// A rectangle with one further value that is carried along and not compared.
struct TzpRectangleRecord {
    TRect Rect;
    int32_t Data = 0;
};

class TzpRectangleList {
public:
    const TzpRectangleRecord &GetRect(int index) const { return *m_items[index]; }
    void AddRect(const TzpRectangleRecord &record);
    void DeleteRect(int index);
    int Count() const { return int(m_items.size()); }

private:
    std::vector<std::unique_ptr<TzpRectangleRecord>> m_items;
};

// Tells whether the rectangles of one layout round are those of the round before.
class TzpRectangleSetComparison {
public:
    void AddRectangle(const TzpRectangleRecord &record);
    bool MatchRectangle(const TzpRectangleRecord &record);
    bool SetsAreEqual() const { return Rectangles.Count() == 0 && Mismatch == 0; }

    TzpRectangleList Rectangles;
    uint8_t Mismatch = 0;
};

// ---- column widths of a table ----

class TzpDataChunk;
class TzpTableDataAccess;

// Column width types, and sets of them (bit 1 pixels, 2 percent, 4 not set).
constexpr uint8_t zpColumnPixels = 0, zpColumnPercent = 1, zpColumnNotSet = 2;
using TzpColumnWidthTypes = uint8_t;
constexpr TzpColumnWidthTypes zpColumnTypeBit(uint8_t type) { return TzpColumnWidthTypes(1u << type); }

// The widths of a table's columns as its first row gives them: pixels, percent, or none.
class TzpColumnWidthList {
public:
    struct Column {
        int32_t Width = 0; // pixels or percent; 0 when not set
        uint8_t WidthType = zpColumnNotSet;
    };

    void AddColumn(int32_t width, uint8_t widthType);
    void Clear() { m_columns.clear(); }
    int GetCount() const { return int(m_columns.size()); }
    // Indexes are not checked beyond what the vector's at() does (std::out_of_range).
    int32_t GetWidth(int index) const { return m_columns.at(size_t(index)).Width; }
    void SetWidth(int index, int32_t width) { m_columns.at(size_t(index)).Width = width; }
    uint8_t GetWidthType(int index) const { return m_columns.at(size_t(index)).WidthType; }
    // The types in use; raises EzpHtmlEditException for a type other than 0, 1, 2.
    TzpColumnWidthTypes GetColumnWidthTypes() const;
    int32_t SumWidthsOfTypes(TzpColumnWidthTypes types) const;
    bool AllColumnsOfType(uint8_t widthType) const; // true for no columns
    bool AllColumnsSameType() const;                // true for no columns
    // The first row of the chunk's first table.
    void LoadFromTable(TzpDataChunk &chunk);
    void LoadFromAccess(const TzpTableDataAccess &access);
    // A column's width in pixels for a table of the total width: percent columns share the
    // total (rounding left to the column with the smallest rounding error); pixel columns share
    // what is left over equally; 0 for mixed types or columns without width.
    int32_t GetColumnPixelWidth(int index, int32_t total) const;
    // The column's left edge (cell spacing before each column) and width; the last column
    // reaches the table's width.
    void GetColumnPlacement(int index, int32_t spacing, int32_t total, int32_t &left,
                            int32_t &width) const;

private:
    int32_t percentColumnPixelWidth(int index, int32_t total) const;

    std::vector<Column> m_columns;
};
