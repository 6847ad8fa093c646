/*
 * Takes font settings from the style code and appends each one as a "name=value" entry to a single
 * list, so that a test can compare which settings were made and in what order. The size is also
 * kept, because it can be read back.
 */
#pragma once
// A font target that records what the CSS values do to it.
#include "htmldoc/zpFontTarget.h"

#include <QStringList>

class FakeFontTarget : public IzpFontTarget {
public:
    void SetFontName(const QString &name) override { log << "name=" + name; }
    void SetFontHeight(int height) override { log << QStringLiteral("height=%1").arg(height); }
    int GetFontSize() const override { return size; }
    void SetFontSize(int points) override
    {
        size = points;
        log << QStringLiteral("size=%1").arg(points);
    }
    void SetFontBold(bool bold) override { log << QStringLiteral("bold=%1").arg(bold); }
    void SetFontItalic(bool italic) override { log << QStringLiteral("italic=%1").arg(italic); }
    void SetFontColor(TColor color) override
    {
        // Eight hex digits padded with zeros, so red is logged as 000000ff.
        log << QStringLiteral("color=%1").arg(uint32_t(color), 8, 16, QLatin1Char('0'));
    }

    QStringList log;
    // Public so that a test can set the current size first.
    int size = 10;
};
