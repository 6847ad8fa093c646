#include "htmledit/zpGraphics.h"

#include "htmledit/zpCanvas.h"

#include <QPainter>

TPoint MakePoint(int32_t x, int32_t y) { return {x, y}; }

std::optional<QImage> Create24BitBitmap(const QImage &picture, int width, int height)
{
    const int w = width == -1 ? picture.width() : width;
    const int h = height == -1 ? picture.height() : height;
    if (w <= 0 || h <= 0)
        return std::nullopt;
    QImage bitmap(w, h, QImage::Format_RGB888);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.fill(Qt::black);
    return bitmap;
}

std::optional<QImage> CopyTo24BitBitmap(const QImage &picture, int width, int height)
{
    std::optional<QImage> bitmap = Create24BitBitmap(picture, width, height);
    if (!bitmap)
        return std::nullopt;
    QPainter painter(&*bitmap);
    if (width == -1 && height == -1)
        painter.drawImage(QPoint(0, 0), picture);
    else
        painter.drawImage(bitmap->rect(), picture);
    painter.end();
    return bitmap;
}

std::optional<QImage> BlendBitmaps(const QImage &first, const QImage &second, int percentage)
{
    if (first.isNull() || second.width() < first.width() || second.height() < first.height())
        return std::nullopt;
    const QImage a = first.convertToFormat(QImage::Format_RGB888);
    const QImage b = second.convertToFormat(QImage::Format_RGB888);
    QImage result(a.size(), QImage::Format_RGB888);
    if (result.isNull())
        return std::nullopt;
    const int bytes = a.width() * 3;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *pa = a.constScanLine(y);
        const uchar *pb = b.constScanLine(y);
        uchar *out = result.scanLine(y);
        for (int i = 0; i < bytes; ++i)
            out[i] = uchar((100 - percentage) * pa[i] / 100 + percentage * pb[i] / 100);
    }
    return result;
}

std::optional<QImage> OverlayColor(const QImage &picture, TColor color, int percentage)
{
    std::optional<QImage> copy = CopyTo24BitBitmap(picture, -1, -1);
    if (!copy)
        return std::nullopt;
    QImage fill(copy->size(), QImage::Format_RGB888);
    fill.fill(ToQColor(color));
    return BlendBitmaps(*copy, fill, percentage);
}

bool AlphaBlendGraphic(const QImage &picture, QImage *target, int x, int y, int width, int height,
                       int alpha)
{
    if (!target || picture.isNull() || width <= 0 || height <= 0)
        return false;
    QImage source(width, height, QImage::Format_RGB888);
    if (source.isNull())
        return false;
    {
        QPainter painter(&source);
        painter.drawImage(source.rect(), picture);
    }
    alpha = std::clamp(alpha, 0, 255);
    const QRect area = QRect(x, y, width, height).intersected(target->rect());
    for (int ty = area.top(); ty <= area.bottom(); ++ty)
        for (int tx = area.left(); tx <= area.right(); ++tx) {
            const QRgb s = source.pixel(tx - x, ty - y);
            const QRgb d = target->pixel(tx, ty);
            auto mix = [alpha](int sc, int dc) { return (sc * alpha + dc * (255 - alpha) + 127) / 255; };
            target->setPixel(tx, ty, qRgb(mix(qRed(s), qRed(d)), mix(qGreen(s), qGreen(d)),
                                          mix(qBlue(s), qBlue(d))));
        }
    return true;
}
