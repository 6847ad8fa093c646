#include "htmldoc/zpGeometry.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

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
    return !(right1 < left2 || right2 < left1 || bottom2 < top1 || bottom1 < top2);
}

bool RectanglesIntersect(const TRect &a, const TRect &b)
{
    return RectCoordsIntersect(a.Left, a.Top, a.Right, a.Bottom, b.Left, b.Top, b.Right, b.Bottom);
}

bool RangesOverlap(int32_t a, int32_t b, int32_t c, int32_t d)
{
    return !(b < c || d < a);
}

bool PointInRectInclusive(const TPoint &point, const TRect &rect)
{
    return rect.Left <= point.X && point.X <= rect.Right && rect.Top <= point.Y &&
           point.Y <= rect.Bottom;
}

void UnionRectangles(const TRect &a, const TRect &b, TRect &result)
{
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
    return int32_t(plat::Round(b / a * x));
}

int32_t ScaleByInverseRatio(double x, double a, double b)
{
    return int32_t(plat::Round(a / b * x));
}

void TzpRectangleList::AddRect(const TzpRectangleRecord &record)
{
    m_items.push_back(std::make_unique<TzpRectangleRecord>(record));
}

void TzpRectangleList::DeleteRect(int index)
{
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
            Rectangles.DeleteRect(i);
            return true;
        }
    Mismatch = 1;
    return false;
}
