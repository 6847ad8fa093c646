/*
 * Shows a sprite on a canvas by saving the pixels under it, drawing it, and writing the pixels
 * back when it moves or goes. Background, X and Y describe the place where the sprite stands now
 * and are valid while Visible is set. The subclasses change just the drawing or the image; saving
 * and restoring stay in the base class.
 */
#include "htmledit/zpMovableBitmap.h"

#include "htmledit/zpCanvas.h"
#include "htmledit/zpGraphics.h"

#include <QPainter>

namespace {
// Copies the source (or a part of it) onto the target at the point.
void blit(QImage &target, const QPoint &at, const QImage &source,
          const QRect &part = QRect())
{
    QPainter painter(&target);
    // Source mode replaces the target's pixels instead of blending, so a restored background
    // matches what was saved.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (part.isNull())
        painter.drawImage(at, source);
    else
        painter.drawImage(at, source, part);
}
} // namespace

TzpMovableBitmap::TzpMovableBitmap(TzpCanvas *canvas, QImage image)
    : Canvas(canvas), Image(std::move(image))
{
}

// A sprite that is still visible writes to its canvas here, so the canvas must outlive it.
TzpMovableBitmap::~TzpMovableBitmap() { Hide(); }

void TzpMovableBitmap::DrawImage(QImage &target, int x, int y) { blit(target, QPoint(x, y), Image); }

void TzpMovableBitmap::ShowAt(int x, int y)
{
    if (Visible) {
        MoveTo(x, y);
        return;
    }
    // Saved before the sprite is drawn; otherwise the sprite would become part of its own
    // background.
    Background = Canvas->CopyRect(rectAt(x, y));
    X = x;
    Y = y;
    if (QImage *target = Canvas->GetHandle())
        DrawImage(*target, x, y);
    Visible = true;
}

void TzpMovableBitmap::MoveTo(int x, int y)
{
    if (!Visible)
        return;
    QImage *target = Canvas->GetHandle();
    if (!target)
        return;
    const QRect oldRect = rectAt(X, Y);
    const QRect newRect = rectAt(x, y);
    // Touching rectangles count as overlapping (borders included).
    const bool near = oldRect.adjusted(0, 0, 1, 1).intersects(newRect);
    // A sprite 10 wide at x 0 counts as reaching column 10, so a move to x 10 comes here and a
    // move to x 11 takes the other branch.
    if (near) {
        const QRect united = oldRect.united(newRect);
        std::optional<QImage> area = Canvas->CopyRect(united);
        if (area) {
            if (Background)
                blit(*area, oldRect.topLeft() - united.topLeft(), *Background);
            // The order matters: the old background is already back in the area, and the sprite is
            // not yet drawn at its new place. The target then changes in a single blit.
            Background = area->copy(QRect(newRect.topLeft() - united.topLeft(), newRect.size()));
            DrawImage(*area, newRect.left() - united.left(), newRect.top() - united.top());
            blit(*target, united.topLeft(), *area);
        }
    } else {
        if (Background)
            blit(*target, oldRect.topLeft(), *Background);
        Background = Canvas->CopyRect(newRect);
        DrawImage(*target, x, y);
    }
    X = x;
    Y = y;
}

void TzpMovableBitmap::Hide()
{
    if (!Visible)
        return;
    if (QImage *target = Canvas->GetHandle(); target && Background)
        blit(*target, QPoint(X, Y), *Background);
    Visible = false;
}

void TzpAlphaBlendedMovableBitmap::DrawImage(QImage &target, int x, int y)
{
    AlphaBlendGraphic(Image, &target, x, y, Image.width(), Image.height(), 128);
}

void TzpSelectionFrameMovableBitmap::DrawImage(QImage &target, int x, int y)
{
    const int w = Image.width(), h = Image.height();
    auto plot = [&](int px, int py) {
        if (target.rect().contains(px, py))
            target.setPixel(px, py, qRgb(0, 0, 0));
    };
    for (int i = 0; i < w; ++i) {
        plot(x + i, y);
        plot(x + i, y + h - 1);
    }
    for (int j = 0; j < h; ++j) {
        plot(x, y + j);
        plot(x + w - 1, y + j);
    }
}

QImage TzpVerticalResizingBar::makeBar(int width, int height)
{
    // The image is at least 1 by 1, but the loops use the width and height as given, so a width of
    // 0 leaves one white column.
    QImage bar(std::max(width, 1), std::max(height, 1), QImage::Format_RGB888);
    bar.fill(Qt::white);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; y += 2) // a dotted pen: every other pixel
            bar.setPixel(x, y, qRgb(0, 0, 0));
    return bar;
}

TzpVerticalResizingBar::TzpVerticalResizingBar(TzpCanvas *canvas, int width, int height)
    : TzpMovableBitmap(canvas, makeBar(width, height))
{
}
