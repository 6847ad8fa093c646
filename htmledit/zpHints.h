#pragma once
// Hints of the layout windows: the settings of one hint, the areas of a window that trigger it,
// and the hint object a window keeps while its hint is shown.
#include "htmldoc/zpGeometry.h"
#include "htmldoc/zpGlobals.h"

#include <QString>
#include <memory>
#include <vector>

class TzpWindow;

class TzpHintSettings {
public:
    // The pause a hint waits before it shows; the application's hint pause.
    static constexpr int DefaultPause = 500;

    int Pause = DefaultPause;    // milliseconds
    int MaxWidth = 160;          // pixels
    TColor Color = TColor(0xFF000018); // the system colour of hint backgrounds
};

class TzpHintTriggerArea {
public:
    TzpHintTriggerArea(TzpWindow *window, const QString &text,
                       std::unique_ptr<TzpHintSettings> settings);
    virtual ~TzpHintTriggerArea() = default;
    // Point in the window's coordinates. The base area contains nothing.
    virtual bool Contains(const TPoint &point) const { return false; }

    TzpWindow *Window;
    QString Text;
    std::unique_ptr<TzpHintSettings> Settings;
};

class TzpRectangularHintTriggerArea : public TzpHintTriggerArea {
public:
    TzpRectangularHintTriggerArea(TzpWindow *window, const QString &text,
                                  std::unique_ptr<TzpHintSettings> settings, const TRect &bounds);
    // Borders included.
    bool Contains(const TPoint &point) const override;

    TRect Bounds;
};

class TzpHintTriggerAreaList {
public:
    TzpHintTriggerArea *GetArea(int index) const { return m_areas[size_t(index)].get(); }
    TzpHintTriggerArea *AddArea(std::unique_ptr<TzpHintTriggerArea> area);
    int Count() const { return int(m_areas.size()); }

private:
    std::vector<std::unique_ptr<TzpHintTriggerArea>> m_areas;
};

// What a window shows as its hint; the control derives the visible hint from it.
class TzpHintWindow {
public:
    explicit TzpHintWindow(TzpHintTriggerArea *area) : Area(area) {}
    virtual ~TzpHintWindow() = default;

    TzpHintTriggerArea *Area;
};
