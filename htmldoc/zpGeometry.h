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
