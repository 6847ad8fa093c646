#pragma once
// What the kernel needs of the editing control's widget: its client size, visibility and focus,
// the caret of its window, the arrows of its scroll bars, and the two requests of the layout
// nodes that only the control can carry out. The widget library implements it; tests use a fake.
#include "htmldoc/zpGeometry.h"

#include <QString>
#include <cstdint>

// The smart-tag menu of an annotated run: the annotation's owner, the run's text, the run's
// rectangle (document coordinates, inclusive) and the point where the menu opens.
struct TzpSmartTagMenuRequest {
    void *Annotation = nullptr;
    QString Text;
    TRect Rect;
    TPoint Point;
};

class IzpEditorControl {
public:
    virtual ~IzpEditorControl() = default;

    virtual int32_t GetClientWidth() const = 0;
    virtual int32_t GetClientHeight() const = 0;
    virtual bool IsControlVisible() const = 0;
    virtual bool HasFocus() const = 0;

    // The caret of the control's window (the control draws it; these place and show it).
    virtual bool CreateSystemCaret(int32_t width, int32_t height) = 0;
    virtual void SetSystemCaretPos(int32_t x, int32_t y) = 0;
    virtual void ShowSystemCaret() = 0;
    virtual void DestroySystemCaret() = 0;

    // Enables or disables both arrows of the window's scroll bar of the kind (0 vertical,
    // 1 horizontal).
    virtual void EnableScrollBarArrows(uint8_t kind, bool enable) = 0;

    // Scrolls so that the end of the document is shown.
    virtual void ScrollToBottom() = 0;
    virtual void ShowSmartTagMenu(const TzpSmartTagMenuRequest &request) = 0;
};
