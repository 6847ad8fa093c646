#pragma once
// Editor messages: the control, the layout windows and the window manager talk only through
// these. A message has an identifier, a routing kind, a target, a position, mouse and keyboard
// state and general payload slots whose meaning belongs to the handler of each identifier.
#include "htmldoc/zpGeometry.h"
#include "htmldoc/zpGlobals.h"
#include "htmledit/zpFlags.h"

#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>

class TzpWindow;
class TzpHtmlTag;
class TzpDataChunk;

// Shift state of a mouse or key event, one bit each.
using TShiftState = uint8_t;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                      ssDouble = 64;

// The mouse button of an event: 0 left, 1 right, 2 middle.
enum TMouseButton : uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// Routing kinds of a message.
constexpr uint8_t zpRouteFocus = 0, zpRoutePosition = 1, zpRouteDirect = 2;

class TzpMouseButtons {
public:
    TzpMouseButtons() = default;
    TzpMouseButtons(bool left, bool middle, bool right) : Left(left), Middle(middle), Right(right) {}
    virtual ~TzpMouseButtons() = default;

    virtual std::unique_ptr<TzpMouseButtons> Clone() const;
    // Clears the two further buttons and sets exactly the matching one (a value outside 0..2
    // only clears the further buttons).
    void SetButton(int button);
    // 0 when Left, else 1 when Right, else 2 when Middle, else 0.
    int GetButton() const;

    bool Left = false;
    bool Middle = false;
    bool Right = false;
    bool Extra1 = false;
    bool Extra2 = false;
};

class TzpVCLMouseButtons : public TzpMouseButtons {
public:
    using TzpMouseButtons::TzpMouseButtons;
};

class TzpMessage {
public:
    TzpMessage(uint8_t routing, int32_t id, TzpWindow *target);
    static std::unique_ptr<TzpMessage> CreateForRoot(uint8_t routing, int32_t id, bool toRoot);
    virtual ~TzpMessage();
    TzpMessage(const TzpMessage &) = delete;
    TzpMessage &operator=(const TzpMessage &) = delete;

    // Same routing and id, addressed to target (none: the source's target); every other field
    // copied; the flags are a copy with entry 0 (a clone) set.
    virtual std::unique_ptr<TzpMessage> Clone(TzpWindow *target = nullptr) const;

    bool IsHandled() const { return HandledCount > 0; }
    void MarkHandled(TzpWindow *by);
    void ResetHandled();
    bool IsMouseButtonDown() const { return (Shift & (ssLeft | ssRight | ssMiddle | ssDouble)) != 0; }
    bool IsCatchAreaHit() const { return Routing == zpRoutePosition && CatchIndex >= 0; }
    bool IsEditing() const;
    bool IsClone() const { return Flags->GetFlag(0); }
    TPoint GetPosition() const { return Position; }
    void SetPosition(const TPoint &point) { Position = point; }
    // Params addressed 1 to 10.
    int32_t GetParam(int index) const { return Params[size_t(index - 1)]; }
    void SetParam(int index, int32_t value) { Params[size_t(index - 1)] = value; }

    std::unique_ptr<TzpFlags> Flags; // 0: a clone; 1: an identifier that changes the document
    bool Handled = false;
    TzpWindow *HandledBy = nullptr;
    int32_t HandledCount = 0;
    TzpWindow *Target = nullptr;
    TzpWindow *Node = nullptr;
    uint8_t Routing = 0;
    int32_t Id = 0;
    TPoint Position;
    TzpWindow *SourceWindow = nullptr;
    std::unique_ptr<TzpMouseButtons> Buttons;
    TShiftState Shift = 0;
    QString Text1, Text2;
    void *Object = nullptr; // not owned
    bool Bool1 = false, Bool2 = false;
    int32_t CatchIndex = -1;
    int32_t Int1 = 0, Int2 = 0, Int3 = 0;
    TzpWindow *Node2 = nullptr;
    bool FreeAfterDispatch = true;
    TzpHtmlTag *Tag = nullptr; // not owned
    uint8_t TagId = 0;
    std::array<int32_t, 10> Params{};
    bool ToRoot = false;
    bool Bool3 = false, Bool4 = false;
    std::shared_ptr<void> Interface; // counted; released with the message
    bool Bool5 = false, Bool6 = false;
    QString Text3, Text4;
    TzpDataChunk *Chunk = nullptr; // not owned
    // Slots the layout nodes use beside the ones above: a fourth integer, the id of a content
    // element, and a block or picture alignment.
    int32_t Int4 = 0;
    int32_t ElementId = 0;
    uint8_t AlignValue = 0;

protected:
    void copyFieldsTo(TzpMessage &copy) const;
};

class TzpNotifyDocumentChangeMsg : public TzpMessage {
public:
    TzpNotifyDocumentChangeMsg(uint8_t changeKind, TzpWindow *target); // a TzpDocumentChange
    std::unique_ptr<TzpMessage> Clone(TzpWindow *target = nullptr) const override;
    uint8_t ChangeKind;
};

// First in, first out. A message pushed as a unique_ptr belongs to the queue (and to whoever
// pops it); one pushed by reference stays its sender's, who reads it after delivery and frees it
// (its FreeAfterDispatch is cleared, so nothing along the way frees it).
class TzpMessageQueue {
public:
    struct Entry {
        TzpMessage *Message = nullptr;
        std::unique_ptr<TzpMessage> Owned; // none for a borrowed message
    };

    void Push(std::unique_ptr<TzpMessage> message);
    void PushBorrowed(TzpMessage &message);
    // Enqueues a clone (same target) that the queue owns; the caller keeps its message.
    TzpMessage *PushCopy(const TzpMessage &message);
    // The oldest entry; LastPosted becomes none (also when more messages remain).
    Entry Pop();
    int Count() const { return int(m_items.size()); }
    TzpMessage *GetLastPosted() const { return m_lastPosted; }
    void Clear();

private:
    std::deque<Entry> m_items;
    TzpMessage *m_lastPosted = nullptr;
};
