#pragma once
// The boxes of a laid-out text block: one per character and one per inline object, each with a
// position and a size. The text layout node adds them while it measures, removes trailing ones
// when a word goes to the next line, places them, and asks them geometry questions.
// TzpSmartTagFragments turns the boxes of characters carrying one smart-tag annotation into one
// rectangle per run, for underlining.
#include "htmldoc/zpGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TzpChunkElement;
class TzpWindow;

constexpr uint8_t zpBoxChar = 0, zpBoxObject = 1;

struct TzpLineBox {
    uint8_t Kind = zpBoxChar;
    int32_t X = -1; // until the line is placed: the character's letter spacing
    int32_t Y = -1;
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t RunStart = 0;       // character: the first of a word
    TzpWindow *Node = nullptr;  // object: its layout node (owned when the list owns objects)
    int32_t Descent = 0;        // character
    TzpChunkElement *Element = nullptr; // character: its content element, not owned
};

class TzpLineObjects {
public:
    explicit TzpLineObjects(bool ownsObjects);
    ~TzpLineObjects();
    TzpLineObjects(const TzpLineObjects &) = delete;
    TzpLineObjects &operator=(const TzpLineObjects &) = delete;

    void AddText(int32_t x, int32_t y, int32_t width, int32_t height, bool runStart,
                 int32_t descent, TzpChunkElement *element);
    // With owned objects the list takes the node over.
    void AddObject(int32_t x, int32_t y, int32_t width, int32_t height, TzpWindow *node);
    void Clear();
    void Trim() { Boxes.resize(size_t(Count)); Capacity = Count; }

    TzpLineBox &GetBox(int position) { return Boxes[size_t(position)]; }
    const TzpLineBox &GetBox(int position) const { return Boxes[size_t(position)]; }
    TzpLineBox *TextBox(int n);
    TzpLineBox *ObjectBox(int n);
    int IndexOfKind(uint8_t kind, int n) const;
    int NextOfKind(uint8_t kind, int from) const;
    TzpLineBox *LastTextBox();
    bool LastTextRunStart();

    int32_t MaxTextHeight() const;
    int32_t MaxDescent() const;
    void VerticalExtent(int32_t &top, int32_t &bottom) const;
    void TextBoxSpan(int n, int32_t &left, int32_t &right);
    void TextBoxRect(int n, TRect &rect);
    void TextSpan(int firstN, int lastN, int32_t &left, int32_t &right);
    int32_t GapAfterText(int n);
    int32_t SpanWidth(int fromPosition, int toPosition) const;
    int32_t StrikeY(int n);
    int32_t BaselineY(int n);
    int RunEndFrom(int position) const;
    void ShiftTextX(int fromPosition, int toPosition, int32_t dx);
    void RemoveAt(int position);
    void RemoveLastText();
    void RemoveLastWord();

    std::vector<TzpLineBox> Boxes; // its length is the capacity
    int Capacity = 0;
    int Count = 0;
    int TextCount = 0;
    int ObjectCount = 0;
    bool OwnsObjects;

private:
    void grow();
    void freeNode(TzpLineBox &box);
};

struct TzpSmartTagFragment {
    int32_t Left, Top, Right, Bottom;
    int32_t AnnotationFlag = 0;
    int32_t AnnotationGroup = 0;
    void *AnnotationInterface = nullptr; // not counted
};

class TzpSmartTagFragments {
public:
    explicit TzpSmartTagFragments(const TzpLineObjects &lineObjects);
    int Count() const { return int(m_fragments.size()); }
    const TzpSmartTagFragment *GetFragment(int index) const;

private:
    std::vector<TzpSmartTagFragment> m_fragments;
};
