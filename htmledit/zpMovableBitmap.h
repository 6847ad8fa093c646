#pragma once
// A sprite over the control's canvas (client coordinates): it saves the pixels it covers, draws
// itself, and puts the pixels back when it moves or disappears. Used while an image or a table
// column border is dragged. The sprite's rectangle at (x, y) is (x, y, x + width, y + height),
// right and bottom excluded.
#include <QImage>
#include <optional>

class TzpCanvas;

class TzpMovableBitmap {
public:
    // Takes the image.
    TzpMovableBitmap(TzpCanvas *canvas, QImage image);
    virtual ~TzpMovableBitmap();
    TzpMovableBitmap(const TzpMovableBitmap &) = delete;
    TzpMovableBitmap &operator=(const TzpMovableBitmap &) = delete;

    void ShowAt(int x, int y);
    void MoveTo(int x, int y);
    void Refresh() { MoveTo(X, Y); }
    void Hide();
    // Draws the sprite with its top-left corner at (x, y) of the target.
    virtual void DrawImage(QImage &target, int x, int y);

    bool Visible = false;
    std::optional<QImage> Background;
    TzpCanvas *Canvas;
    QImage Image;
    int X = 0, Y = 0;

protected:
    QRect rectAt(int x, int y) const { return QRect(x, y, Image.width(), Image.height()); }
};

// The dragged image drawn half-transparent.
class TzpAlphaBlendedMovableBitmap : public TzpMovableBitmap {
public:
    using TzpMovableBitmap::TzpMovableBitmap;
    void DrawImage(QImage &target, int x, int y) override;
};

// Only the outline of the dragged image, in black.
class TzpSelectionFrameMovableBitmap : public TzpMovableBitmap {
public:
    using TzpMovableBitmap::TzpMovableBitmap;
    void DrawImage(QImage &target, int x, int y) override;
};

// The dotted vertical bar of a column resize.
class TzpVerticalResizingBar : public TzpMovableBitmap {
public:
    TzpVerticalResizingBar(TzpCanvas *canvas, int width, int height);

private:
    static QImage makeBar(int width, int height);
};
