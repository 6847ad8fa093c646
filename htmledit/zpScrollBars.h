/*
 * Gives the editor one interface for a scroll bar, whether or not a real one stands behind it. The
 * base class answers reads with -1 or false and ignores writes, so it can be used as an empty bar.
 * The derived class keeps two borrowed pointers: position, range, tracking and visibility go to
 * the bar, while enabling goes through the control.
 */
#pragma once
// The editor talks to its scroll bar through TzpScrollBar; TzpVCLScrollBar passes the calls to
// the control's real scroll bar (the widget library implements IzpControlScrollBar).
#include <cstdint>

// A declaration is enough, because only a pointer is kept here.
class IzpEditorControl;

class IzpControlScrollBar {
public:
    virtual ~IzpControlScrollBar() = default;
    virtual int GetPosition() const = 0;
    virtual void SetPosition(int position) = 0;
    virtual int GetRange() const = 0;
    virtual void SetRange(int range) = 0;
    virtual bool GetTracking() const = 0;
    virtual void SetTracking(bool tracking) = 0;
    virtual bool GetVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
};

constexpr uint8_t zpScrollVertical = 0, zpScrollHorizontal = 1;

class TzpScrollBar {
public:
    explicit TzpScrollBar(uint8_t kind) : Kind(kind) {}
    virtual ~TzpScrollBar() = default;

    virtual bool IsAvailable() { return false; }
    virtual void SetEnabled(bool enabled) {}
    // -1 tells a missing bar from a real one standing at position 0.
    virtual int GetPosition() { return -1; }
    virtual void SetPosition(int position) {}
    virtual int GetRange() { return -1; }
    virtual void SetRange(int range) {}
    virtual bool GetTracking() { return false; }
    virtual void SetTracking(bool tracking) {}
    virtual bool GetVisible() { return false; }
    virtual void SetVisible(bool visible) {}

    uint8_t Kind;
};

class TzpVCLScrollBar : public TzpScrollBar {
public:
    TzpVCLScrollBar(uint8_t kind, IzpControlScrollBar *scrollBar, IzpEditorControl *control)
        : TzpScrollBar(kind), Control(control), ScrollBar(scrollBar)
    {
    }
    bool IsAvailable() override { return false; }
    void SetEnabled(bool enabled) override;
    // The pointer is used without a test, here and in the calls below, so the bar must not be
    // null.
    int GetPosition() override { return ScrollBar->GetPosition(); }
    void SetPosition(int position) override { ScrollBar->SetPosition(position); }
    int GetRange() override { return ScrollBar->GetRange(); }
    void SetRange(int range) override { ScrollBar->SetRange(range); }
    bool GetTracking() override { return ScrollBar->GetTracking(); }
    void SetTracking(bool tracking) override { ScrollBar->SetTracking(tracking); }
    bool GetVisible() override { return ScrollBar->GetVisible(); }
    void SetVisible(bool visible) override { ScrollBar->SetVisible(visible); }

    // May be null, in which case SetEnabled does nothing. Neither pointer is deleted here.
    IzpEditorControl *Control;
    IzpControlScrollBar *ScrollBar;
};
