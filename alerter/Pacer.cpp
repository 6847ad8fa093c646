/*
 * Forwards a precise single-shot QTimer to OnTick, so one Start gives at most one call and a
 * further tick needs another Start; an empty OnTick is skipped.
 */
#include "alerter/Pacer.h"

#include <QTimer>

namespace plat {

TimerPacer::TimerPacer()
    : FTimer(std::make_unique<QTimer>())
{
    FTimer->setSingleShot(true);
    FTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
        if (OnTick)
            OnTick();
    });
}

TimerPacer::~TimerPacer() = default;

void TimerPacer::Start(int ms)
{
    FTimer->start(ms);
}

void TimerPacer::Stop()
{
    FTimer->stop();
}

bool TimerPacer::IsActive() const
{
    return FTimer->isActive();
}

} // namespace plat
