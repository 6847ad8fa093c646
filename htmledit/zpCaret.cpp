/*
 * Turns a root-relative caret position into document coordinates and then window coordinates, and
 * makes or destroys the control's system caret to match. X and Y hold the root-relative place,
 * AbsX and AbsY add the root window's corner, and subtracting the view origin gives the window
 * point. A change of place or size while the caret is shown goes through hide and then SetVisible,
 * which checks visibility and focus anew.
 */
#include "htmledit/zpCaret.h"

#include "htmledit/zpEditorControl.h"
#include "htmledit/zpScrollCanvas.h"
#include "htmledit/zpWindowManager.h"

TzpCaret::TzpCaret(IzpEditorControl *control, TzpScrollCanvas *canvas,
                   TzpWindowManager *windowManager, bool designing)
    : Control(control), Canvas(canvas), WindowManager(windowManager), Designing(designing)
{
    const TPoint origin = viewOrigin();
    OriginX = origin.X;
    OriginY = origin.Y;
}

TzpCaret::~TzpCaret()
{
    if (CaretShown && Control)
        Control->DestroySystemCaret();
}

TPoint TzpCaret::rootPosition() const
{
    if (WindowManager && WindowManager->GetRoot())
        return {WindowManager->GetRoot()->Left, WindowManager->GetRoot()->Top};
    return {};
}

TPoint TzpCaret::viewOrigin() const
{
    return Canvas ? TPoint{Canvas->ViewRect.Left, Canvas->ViewRect.Top} : TPoint{};
}

void TzpCaret::hide()
{
    if (Control)
        Control->DestroySystemCaret();
    CaretShown = false;
}

void TzpCaret::SetPosition(int32_t x, int32_t y)
{
    X = x;
    Y = y;
    const TPoint root = rootPosition();
    AbsX = x + root.X;
    AbsY = y + root.Y;
    if (CaretShown) {
        // hide clears CaretShown; with it still set, SetVisible(true) would do nothing and the
        // caret would stay at the old place.
        hide();
        SetVisible(true);
    }
}

void TzpCaret::SetSize(int32_t width, int32_t height)
{
    CaretWidth = width;
    CaretHeight = height;
    if (CaretShown) {
        hide();
        SetVisible(true);
    }
}

void TzpCaret::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    CaretWidth = width;
    CaretHeight = height;
    // The size is stored first, so a shown caret is made again just once, with the new size and
    // place together.
    SetPosition(x, y);
}

void TzpCaret::UpdatePosition()
{
    const TPoint root = rootPosition();
    const TPoint origin = viewOrigin();
    // With X = 10 and AbsX = 15, a root whose Left goes from 5 to 8 gives 18, so the caret is
    // placed again. Unchanged sums and origin leave the caret alone.
    if (root.X + X != AbsX || root.Y + Y != AbsY || origin.X != OriginX || origin.Y != OriginY)
        SetPosition(X, Y);
}

void TzpCaret::SetVisible(bool show)
{
    if (Suppressed || Designing || !Control)
        return;
    if (CaretShown && !show) {
        hide();
        return;
    }
    if (!CaretShown && show) {
        if (!Control->IsControlVisible() || !Control->HasFocus())
            return;
        const TPoint origin = viewOrigin();
        OriginX = origin.X;
        OriginY = origin.Y;
        // When creation fails, CaretShown stays false, so a later SetVisible(true) tries again.
        if (!Control->CreateSystemCaret(CaretWidth, CaretHeight))
            return;
        CaretShown = true;
        // With AbsY = 500 and a view scrolled to 480, the caret stands at 20 in the window.
        Control->SetSystemCaretPos(AbsX - OriginX, AbsY - OriginY);
        Control->ShowSystemCaret();
    }
}

void TzpCaret::SetSuppressed(bool value)
{
    if (value == Suppressed)
        return;
    if (value) {
        if (CaretShown)
            hide();
        Suppressed = true;
    } else {
        // Cleared before the call, because SetVisible returns at once while Suppressed is set.
        Suppressed = false;
        SetVisible(true);
    }
}

TPoint TzpCaret::GetClientPosition() const
{
    const TPoint origin = viewOrigin();
    return {AbsX - origin.X, AbsY - origin.Y};
}
