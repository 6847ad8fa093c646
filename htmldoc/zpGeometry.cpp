/*
 * Does the integer arithmetic for rectangles, compares two sets of rectangles and turns a table's
 * column widths into pixels. For a comparison, one set goes in through AddRectangle, the other is
 * checked off through MatchRectangle, and only then does SetsAreEqual give the answer. A width
 * list is filled by hand or from the first row of a table through TzpTableDataAccess.
 * GetColumnPlacement then adds up the results of GetColumnPixelWidth, which picks the percent or
 * the pixel calculation by the types in the list.
 */
#include "htmldoc/zpGeometry.h"

#include "htmldoc/zpDataChunk.h"
#include "htmldoc/zpLookupLists.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

void SetRectCoords(int32_t left, int32_t top, int32_t right, int32_t bottom, TRect &rect)
{
    rect = {left, top, right, bottom};
}

void SetPointCoords(int32_t x, int32_t y, TPoint &point)
{
    point = {x, y};
}

bool RectCoordsIntersect(int32_t left1, int32_t top1, int32_t right1, int32_t bottom1,
                         int32_t left2, int32_t top2, int32_t right2, int32_t bottom2)
{
    // Edges belong to the rectangle, so a shared coordinate counts as contact: 0 to 10 meets 10 to
    // 20, but not 11 to 20. Each rectangle must have its left and top no greater than its right
    // and bottom.
    return !(right1 < left2 || right2 < left1 || bottom2 < top1 || bottom1 < top2);
}

bool RectanglesIntersect(const TRect &a, const TRect &b)
{
    return RectCoordsIntersect(a.Left, a.Top, a.Right, a.Bottom, b.Left, b.Top, b.Right, b.Bottom);
}

bool RangesOverlap(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // The ranges a to b and c to d include their ends, as the rectangle test does in each
    // direction.
    return !(b < c || d < a);
}

bool PointInRectInclusive(const TPoint &point, const TRect &rect)
{
    return rect.Left <= point.X && point.X <= rect.Right && rect.Top <= point.Y &&
           point.Y <= rect.Bottom;
}

void UnionRectangles(const TRect &a, const TRect &b, TRect &result)
{
    // The new rectangle is complete before it is assigned, so result may be the same object as a
    // or b.
    result = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
              std::max(a.Bottom, b.Bottom)};
}

int32_t RectWidthInclusive(const TRect &rect)
{
    return rect.Right - rect.Left + 1;
}

int32_t RectHeightInclusive(const TRect &rect)
{
    return rect.Bottom - rect.Top + 1;
}

int32_t ScaleByRatio(double x, double a, double b)
{
    // Takes x from a scale of a to one of b: 30 with a 100 and b 50 gives 15. The caller must
    // ensure that a is not 0.
    return plat::RoundInt32(b / a * x);
}

int32_t ScaleByInverseRatio(double x, double a, double b)
{
    // The opposite direction: the same 30, 100 and 50 give 60, and here b must not be 0.
    return plat::RoundInt32(a / b * x);
}

void TzpRectangleList::AddRect(const TzpRectangleRecord &record)
{
    m_items.push_back(std::make_unique<TzpRectangleRecord>(record));
}

void TzpRectangleList::DeleteRect(int index)
{
    // The index is not checked, and later rectangles move down by one.
    m_items.erase(m_items.begin() + index);
}

void TzpRectangleSetComparison::AddRectangle(const TzpRectangleRecord &record)
{
    Rectangles.AddRect(record);
}

bool TzpRectangleSetComparison::MatchRectangle(const TzpRectangleRecord &record)
{
    for (int i = 0; i < Rectangles.Count(); ++i)
        if (Rectangles.GetRect(i).Rect == record.Rect) {
            // A match is used up, so duplicates are counted: two equal rectangles in the new set
            // need two in the old one. The loop is left at once because the deletion shifts the
            // indexes.
            Rectangles.DeleteRect(i);
            return true;
        }
    // Stays set for the life of the object unless a caller resets it, so later matches cannot hide
    // one failure.
    Mismatch = 1;
    return false;
}

// ---- column widths ----

void TzpColumnWidthList::AddColumn(int32_t width, uint8_t widthType)
{
    m_columns.push_back({width, widthType});
}

TzpColumnWidthTypes TzpColumnWidthList::GetColumnWidthTypes() const
{
    TzpColumnWidthTypes types = 0;
    for (const Column &column : m_columns) {
        // Tested before the type is used as a shift count. Valid types are collected as bits:
        // pixel and percent columns together give 3.
        if (column.WidthType > zpColumnNotSet)
            throw EzpHtmlEditException(
                QStringLiteral("TzpColumnWidthList.GetColumnWidthTypes: Unkown column width type"));
        types |= zpColumnTypeBit(column.WidthType);
    }
    return types;
}

int32_t TzpColumnWidthList::SumWidthsOfTypes(TzpColumnWidthTypes types) const
{
    int32_t sum = 0;
    for (const Column &column : m_columns)
        if (column.WidthType <= zpColumnNotSet && (types & zpColumnTypeBit(column.WidthType)))
            sum += column.Width;
    return sum;
}

bool TzpColumnWidthList::AllColumnsOfType(uint8_t widthType) const
{
    return std::all_of(m_columns.begin(), m_columns.end(),
                       [&](const Column &c) { return c.WidthType == widthType; });
}

bool TzpColumnWidthList::AllColumnsSameType() const
{
    return m_columns.empty() || AllColumnsOfType(m_columns.front().WidthType);
}

void TzpColumnWidthList::LoadFromTable(TzpDataChunk &chunk)
{
    Clear();
    TzpChunkElement *table = chunk.FindTag(zpTag::Table, zpTagOpening, nullptr, true);
    TzpChunkElement *tableEnd = table ? chunk.FindMatchingTag(table, nullptr) : nullptr;
    // Without a complete table the list stays empty, as it was cleared first.
    if (!tableEnd)
        return;
    // The access only borrows the chunk and focuses it until this method returns. It needs no
    // style sheet because only widths are read.
    TzpTableDataAccess access(&chunk, table, tableEnd, nullptr, false);
    LoadFromAccess(access);
}

void TzpColumnWidthList::LoadFromAccess(const TzpTableDataAccess &access)
{
    Clear();
    if (access.GetRowCount() == 0)
        return;
    const int count = access.GetRow(0)->GetCellCount();
    for (int i = 0; i < count; ++i) {
        int32_t width;
        uint8_t type;
        access.GetColumnWidth(i, width, type);
        AddColumn(width, type);
    }
}

int32_t TzpColumnWidthList::percentColumnPixelWidth(int index, int32_t total) const
{
    // Shares are taken relative to their sum, so they need not add up to 100: 20 and 30 in a table
    // of 200 pixels become 80 and 120.
    double sum = 0;
    for (const Column &column : m_columns)
        sum += column.Width;
    // Covers an empty list as well and keeps the division below from having a zero divisor.
    if (sum <= 0)
        return 0;
    const size_t n = m_columns.size();
    std::vector<double> exact(n);
    std::vector<int32_t> rounded(n);
    int64_t roundedSum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double share = sum == 100 ? m_columns[i].Width : m_columns[i].Width * 100.0 / sum;
        exact[i] = total * share / 100.0;
        rounded[i] = plat::RoundInt32(exact[i]);
        roundedSum += rounded[i];
    }
    // The column rounded most exactly takes the difference; among equals the highest index.
    size_t best = n - 1;
    for (size_t i = n; i-- > 0;)
        if (std::abs(exact[i] - rounded[i]) < std::abs(exact[best] - rounded[best]))
            best = i;
    // Makes the columns add up to exactly total. Three columns of 33 in 100 pixels round to 33
    // each, and the last one takes the missing pixel. All columns are computed even for one index,
    // so that separate calls agree with each other.
    rounded[best] += int32_t(total - roundedSum);
    return rounded[size_t(index)];
}

int32_t TzpColumnWidthList::GetColumnPixelWidth(int index, int32_t total) const
{
    if (index < 0 || index >= GetCount())
        return 0;
    if (AllColumnsOfType(zpColumnPercent))
        return percentColumnPixelWidth(index, total);
    if (AllColumnsOfType(zpColumnPixels)) {
        // The rest is negative when the columns are wider than the table, and they then shrink.
        // Widths of 100 and 200 become 130 and 230 for a total of 360, but 70 and 170 for 240.
        const double rest = double(total) - SumWidthsOfTypes(zpColumnTypeBit(zpColumnPixels));
        return GetWidth(index) + plat::RoundInt32(rest / GetCount());
    }
    return 0;
}

void TzpColumnWidthList::GetColumnPlacement(int index, int32_t spacing, int32_t total,
                                            int32_t &left, int32_t &width) const
{
    left = index * spacing;
    for (int i = 0; i < index; ++i)
        left += GetColumnPixelWidth(i, total);
    width = GetColumnPixelWidth(index, total);
    // Picks up what rounding leaves over, and only ever widens. Three pixel columns of 33 in a
    // total of 100 without spacing stay at 33 each, so the last starts at 66 and is widened to 34.
    if (index == GetCount() - 1 && total - left - width > 0)
        width = total - left;
}
