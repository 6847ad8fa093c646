#pragma once
// The control's caret: where it stands relative to the root window and in the document, and
// whether the control's window shows it. The control draws it; this object places it.
#include "htmldoc/zpGeometry.h"

#include <cstdint>

class IzpEditorControl;
class TzpScrollCanvas;
class TzpWindowManager;

class TzpCaret {
public:
    TzpCaret(IzpEditorControl *control, TzpScrollCanvas *canvas, TzpWindowManager *windowManager,
             bool designing);
    ~TzpCaret();
    TzpCaret(const TzpCaret &) = delete;
    TzpCaret &operator=(const TzpCaret &) = delete;

    // Root-relative position; shown carets are made again at the new place.
    void SetPosition(int32_t x, int32_t y);
    void SetSize(int32_t width, int32_t height);
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    // Places the caret again when the root window or the view moved since it was placed.
    void UpdatePosition();
    void SetVisible(bool show);
    bool IsShown() const { return CaretShown; }
    int32_t GetX() const { return X; }
    void SetSuppressed(bool value);
    TPoint GetClientPosition() const;

    IzpEditorControl *Control;
    TzpScrollCanvas *Canvas;
    TzpWindowManager *WindowManager;
    bool Designing;
    bool CaretShown = false;
    int32_t X = 0, Y = 0;
    int32_t AbsX = 0, AbsY = 0;
    int32_t CaretWidth = 2, CaretHeight = 15;
    int32_t OriginX = 0, OriginY = 0;
    bool Suppressed = false;

private:
    TPoint rootPosition() const;
    TPoint viewOrigin() const;
    void hide();
};
