/*
 * Builds the trigger areas of hints, which end up with a settings object even when the caller
 * passes none, and keeps them in a list that owns them. AddArea returns a plain pointer, and a
 * rectangular area answers hit tests from its bounds.
 */
#include "htmledit/zpHints.h"

TzpHintTriggerArea::TzpHintTriggerArea(TzpWindow *window, const QString &text,
                                       std::unique_ptr<TzpHintSettings> settings)
    : Window(window), Text(text), Settings(std::move(settings))
{
    if (!Settings)
        Settings = std::make_unique<TzpHintSettings>();
}

TzpRectangularHintTriggerArea::TzpRectangularHintTriggerArea(
    TzpWindow *window, const QString &text, std::unique_ptr<TzpHintSettings> settings,
    const TRect &bounds)
    : TzpHintTriggerArea(window, text, std::move(settings)), Bounds(bounds)
{
}

bool TzpRectangularHintTriggerArea::Contains(const TPoint &point) const
{
    return PointInRectInclusive(point, Bounds);
}

TzpHintTriggerArea *TzpHintTriggerAreaList::AddArea(std::unique_ptr<TzpHintTriggerArea> area)
{
    m_areas.push_back(std::move(area));
    return m_areas.back().get();
}
