#pragma once
// A drawing surface over the fixed-metric canvas with a 500 x 300 white back buffer, showing
// document rows 100..399 (the view rectangle (0, 100, 499, 399)).
#include "tests/htmledit/support/FixedMetricCanvas.h"

#include "htmledit/zpScrollCanvas.h"

#include <QColor>
#include <QImage>

struct DrawingSetup {
    DrawingSetup()
    {
        auto canvas = std::make_unique<FixedMetricCanvas>();
        fixed = canvas.get();
        surface = std::make_unique<TzpScrollCanvas>(std::move(canvas));
        buffer.fill(Qt::white);
        surface->SetHandle(&buffer);
        surface->SetSize(500, 300);
        surface->SetOrigin(0, 100);
    }
    // The colour of a window pixel as a TColor-like 0xRRGGBB for readable failures.
    unsigned rgb(int x, int y) const { return buffer.pixel(x, y) & 0xFFFFFFu; }

    QImage buffer{500, 300, QImage::Format_RGB32};
    FixedMetricCanvas *fixed = nullptr;
    std::unique_ptr<TzpScrollCanvas> surface;
};

constexpr unsigned kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;
