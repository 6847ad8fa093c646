#pragma once
// Bitmap routines of the editor: 24-bit copies and stretches of a picture, a percentage blend of
// two bitmaps, a colour overlay, and drawing a picture with a constant alpha. A bitmap is a
// QImage in Format_RGB888; "none" is an empty optional.
#include "htmldoc/zpGeometry.h"
#include "htmldoc/zpGlobals.h"

#include <QImage>
#include <optional>

TPoint MakePoint(int32_t x, int32_t y);
// A new 24-bit bitmap of the size (-1 takes the picture's dimension); none when it cannot be made.
std::optional<QImage> Create24BitBitmap(const QImage &picture, int width, int height);
// Create24BitBitmap, then the picture drawn at 0, 0 when both sizes are -1, else stretched over
// the whole bitmap.
std::optional<QImage> CopyTo24BitBitmap(const QImage &picture, int width, int height);
// Every byte: (100 - percentage) * first / 100 + percentage * second / 100, each term truncated.
// The result has the first bitmap's size; the second is at least as large.
std::optional<QImage> BlendBitmaps(const QImage &first, const QImage &second, int percentage);
std::optional<QImage> OverlayColor(const QImage &picture, TColor color, int percentage);
// Draws the picture stretched over (x, y, width, height) of the target with the constant alpha
// 0..255 (source over, no per-pixel alpha). False when nothing was drawn.
bool AlphaBlendGraphic(const QImage &picture, QImage *target, int x, int y, int width, int height,
                       int alpha);
