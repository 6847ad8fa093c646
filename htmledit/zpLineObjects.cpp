/*
 * Keeps the boxes of a text block in one array in the order they were added, and derives
 * positions, heights and word limits by scanning it. Only the first Count entries are in use; the
 * rest of Boxes is spare room. Callers meet two kinds of index: a position counts all boxes, while
 * n counts from zero within one kind, and IndexOfKind turns the second into the first. Adding and
 * removing must keep Count, TextCount and ObjectCount in step. TzpSmartTagFragments reads a
 * finished list once and keeps its own rectangles.
 */
#include "htmledit/zpLineObjects.h"

#include "htmldoc/zpDataChunk.h"
#include "htmledit/zpWindow.h"

#include <algorithm>
#include <limits>

TzpLineObjects::TzpLineObjects(bool ownsObjects) : OwnsObjects(ownsObjects)
{
    Boxes.resize(32);
    Capacity = 32;
}

TzpLineObjects::~TzpLineObjects() { Clear(); }

// Has to run before Count is raised, since the caller then writes to the slot at Count. 32 slots
// become 64; after Clear the capacity is 0 and the next add makes it 8. The resize can move the
// boxes, so pointers from TextBox or GetBox do not outlive an add.
void TzpLineObjects::grow()
{
    if (Count + 1 <= Capacity)
        return;
    // Doubling: a line of a hundred characters grows a few times, not a dozen.
    Capacity = std::max(Capacity * 2, Capacity + 8);
    Boxes.resize(size_t(Capacity));
}

void TzpLineObjects::freeNode(TzpLineBox &box)
{
    if (OwnsObjects && box.Kind == zpBoxObject && box.Node) {
        delete box.Node; // the boxes own their nodes when the list owns objects
        box.Node = nullptr;
    }
}

void TzpLineObjects::AddText(int32_t x, int32_t y, int32_t width, int32_t height, bool runStart,
                             int32_t descent, TzpChunkElement *element)
{
    grow();
    TzpLineBox &box = Boxes[size_t(Count++)];
    box = TzpLineBox{zpBoxChar, x, y, width, height, uint8_t(runStart ? 1 : 0), nullptr, descent,
                     element};
    ++TextCount;
}

void TzpLineObjects::AddObject(int32_t x, int32_t y, int32_t width, int32_t height,
                               TzpWindow *node)
{
    grow();
    TzpLineBox &box = Boxes[size_t(Count++)];
    box = TzpLineBox{zpBoxObject, x, y, width, height, 0, node, 0, nullptr};
    ++ObjectCount;
}

void TzpLineObjects::Clear()
{
    for (int i = 0; i < Count; ++i)
        freeNode(Boxes[size_t(i)]);
    Boxes.clear();
    Capacity = Count = TextCount = ObjectCount = 0;
}

// The && lets n count down only on boxes of the wanted kind: with char, object, char and n = 1 for
// characters, the result is position 2.
int TzpLineObjects::IndexOfKind(uint8_t kind, int n) const
{
    for (int i = 0; i < Count; ++i)
        if (Boxes[size_t(i)].Kind == kind && n-- == 0)
            return i;
    return -1;
}

int TzpLineObjects::NextOfKind(uint8_t kind, int from) const
{
    for (int i = std::max(from, 0); i < Count; ++i)
        if (Boxes[size_t(i)].Kind == kind)
            return i;
    return -1;
}

TzpLineBox *TzpLineObjects::TextBox(int n)
{
    const int i = IndexOfKind(zpBoxChar, n);
    return i < 0 ? nullptr : &Boxes[size_t(i)];
}

TzpLineBox *TzpLineObjects::ObjectBox(int n)
{
    const int i = IndexOfKind(zpBoxObject, n);
    return i < 0 ? nullptr : &Boxes[size_t(i)];
}

TzpLineBox *TzpLineObjects::LastTextBox()
{
    for (int i = Count - 1; i >= 0; --i)
        if (Boxes[size_t(i)].Kind == zpBoxChar)
            return &Boxes[size_t(i)];
    return nullptr;
}

bool TzpLineObjects::LastTextRunStart()
{
    TzpLineBox *box = LastTextBox();
    return box && box->RunStart;
}

int32_t TzpLineObjects::MaxTextHeight() const
{
    int32_t result = 0;
    for (int i = 0; i < Count; ++i)
        if (Boxes[size_t(i)].Kind == zpBoxChar)
            result = std::max(result, Boxes[size_t(i)].Height);
    return result;
}

int32_t TzpLineObjects::MaxDescent() const
{
    int32_t result = 0;
    for (int i = 0; i < Count; ++i)
        if (Boxes[size_t(i)].Kind == zpBoxChar)
            result = std::max(result, Boxes[size_t(i)].Descent);
    return result;
}

// Bottom is inclusive. Without any text box, top stays at the largest integer and bottom at -1, so
// a bottom above top tells the caller there was no text.
void TzpLineObjects::VerticalExtent(int32_t &top, int32_t &bottom) const
{
    top = std::numeric_limits<int32_t>::max();
    bottom = -1;
    for (int i = 0; i < Count; ++i) {
        const TzpLineBox &box = Boxes[size_t(i)];
        if (box.Kind != zpBoxChar)
            continue;
        top = std::min(top, box.Y);
        bottom = std::max(bottom, box.Y + box.Height - 1);
    }
}

// n must name an existing text box; TextBoxRect, StrikeY and BaselineY need the same. Right is the
// last pixel inside: X 10 and width 5 give 10 to 14.
void TzpLineObjects::TextBoxSpan(int n, int32_t &left, int32_t &right)
{
    TzpLineBox *box = TextBox(n);
    left = box->X;
    right = box->X + box->Width - 1;
}

void TzpLineObjects::TextBoxRect(int n, TRect &rect)
{
    TzpLineBox *box = TextBox(n);
    rect = {box->X, box->Y, box->X + box->Width - 1, box->Y + box->Height - 1};
}

void TzpLineObjects::TextSpan(int firstN, int lastN, int32_t &left, int32_t &right)
{
    int32_t ignored;
    TextBoxSpan(firstN, left, ignored);
    TextBoxSpan(lastN, ignored, right);
}

// Measured from the last pixel of the box, so touching boxes give 1: X 10 with width 5 ends at 14,
// and the next box starts at 15. Without a next character the gap is 0.
int32_t TzpLineObjects::GapAfterText(int n)
{
    TzpLineBox *box = TextBox(n);
    TzpLineBox *next = TextBox(n + 1);
    if (!box || !next)
        return 0;
    return next->X - (box->X + box->Width - 1);
}

// Takes positions, not text numbers, and both must be in use. From X 10 to a box at X 30 with
// width 6 the width is 26.
int32_t TzpLineObjects::SpanWidth(int fromPosition, int toPosition) const
{
    const TzpLineBox &from = Boxes[size_t(fromPosition)];
    const TzpLineBox &to = Boxes[size_t(toPosition)];
    return to.X + to.Width - from.X;
}

// Halves the part above the descent: Y 100, height 20 and descent 4 give 109. BaselineY gives 115
// for the same box, the last row above the descent.
int32_t TzpLineObjects::StrikeY(int n)
{
    TzpLineBox *box = TextBox(n);
    return box->Y + (box->Height - box->Descent) / 2 + 1;
}

int32_t TzpLineObjects::BaselineY(int n)
{
    TzpLineBox *box = TextBox(n);
    return box->Y + box->Height - box->Descent - 1;
}

// Gives the position of the word's last character; a following object ends the word just as a new
// run start does.
int TzpLineObjects::RunEndFrom(int position) const
{
    while (position + 1 < Count && Boxes[size_t(position + 1)].Kind == zpBoxChar &&
           !Boxes[size_t(position + 1)].RunStart)
        ++position;
    return position;
}

void TzpLineObjects::ShiftTextX(int fromPosition, int toPosition, int32_t dx)
{
    for (int i = std::max(fromPosition, 0); i <= toPosition && i < Count; ++i)
        if (Boxes[size_t(i)].Kind == zpBoxChar)
            Boxes[size_t(i)].X += dx;
}

void TzpLineObjects::RemoveAt(int position)
{
    if (position < 0 || position >= Count)
        return;
    TzpLineBox &box = Boxes[size_t(position)];
    // The node is freed and the kind counted before the boxes move down, because afterwards this
    // reference shows the next box.
    freeNode(box);
    if (box.Kind == zpBoxChar)
        --TextCount;
    else
        --ObjectCount;
    std::move(Boxes.begin() + position + 1, Boxes.begin() + Count, Boxes.begin() + position);
    --Count;
    // The slot left over still holds a copy of the last box; clearing it leaves no second pointer
    // to that box's node.
    Boxes[size_t(Count)] = TzpLineBox{};
}

void TzpLineObjects::RemoveLastText()
{
    for (int i = Count - 1; i >= 0; --i)
        if (Boxes[size_t(i)].Kind == zpBoxChar) {
            RemoveAt(i);
            return;
        }
}

// Takes characters off the end until the last one is a run start, then takes that one too. Objects
// between or after them stay, and with no text left the final call does nothing.
void TzpLineObjects::RemoveLastWord()
{
    while (TextCount > 0 && !LastTextBox()->RunStart)
        RemoveLastText();
    RemoveLastText();
}

// Joins neighbouring annotated characters of one group into a rectangle. Another group or a
// character without annotation ends it, while object boxes are passed over and do not. The flag,
// group and owner come from the run's first character.
TzpSmartTagFragments::TzpSmartTagFragments(const TzpLineObjects &lineObjects)
{
    constexpr int32_t big = std::numeric_limits<int32_t>::max();
    bool open = false;
    TzpSmartTagFragment fragment{big, big, -1, -1};
    auto close = [&] {
        if (open)
            m_fragments.push_back(fragment);
        open = false;
        fragment = TzpSmartTagFragment{big, big, -1, -1};
    };
    for (int i = 0; i < lineObjects.Count; ++i) {
        const TzpLineBox &box = lineObjects.GetBox(i);
        if (box.Kind != zpBoxChar)
            continue;
        const TzpChunkElement *element = box.Element;
        if (element && TzpDataChunk::IsCharAnnotated(element)) {
            if (open && fragment.AnnotationGroup != element->AnnotationGroup)
                close();
            if (!open) {
                open = true;
                fragment.AnnotationFlag = element->AnnotationFlag;
                fragment.AnnotationGroup = element->AnnotationGroup;
                fragment.AnnotationInterface = element->AnnotationOwner;
            }
            fragment.Left = std::min(fragment.Left, box.X);
            fragment.Top = std::min(fragment.Top, box.Y);
            fragment.Right = std::max(fragment.Right, box.X + box.Width - 1);
            fragment.Bottom = std::max(fragment.Bottom, box.Y + box.Height - 1);
        } else {
            close();
        }
    }
    // A run that reaches the last box has nothing after it to end it, so it is stored here.
    close();
}

const TzpSmartTagFragment *TzpSmartTagFragments::GetFragment(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return &m_fragments[size_t(index)];
}
