#pragma once
// The live preview while the user drags an image's resize handle: the picture (alpha-blended)
// or a dotted frame at the new size, over the document, restoring what was under it at every
// move.
#include "htmldoc/zpGeometry.h"

#include <QImage>
#include <optional>

class TzpAbstractCanvas;

class TzpImageResizingObject {
public:
    // alphaPercent 0..100 becomes Alpha 0..255 (halves to the even neighbour, at most 255).
    TzpImageResizingObject(TzpAbstractCanvas *canvas, const QImage *graphic, int alphaPercent);
    ~TzpImageResizingObject();
    TzpImageResizingObject(const TzpImageResizingObject &) = delete;
    TzpImageResizingObject &operator=(const TzpImageResizingObject &) = delete;

    // The preview at a new place and size (document coordinates, inclusive).
    void MoveTo(const TRect &rect);
    void Hide();

    TzpAbstractCanvas *Canvas;
    const QImage *Graphic;
    int32_t Alpha;
    bool Shown = false;
    TRect ShownRect;
    std::optional<QImage> Background;
};
