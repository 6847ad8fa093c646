#pragma once
// What paces the popup's animation: calls OnTick once, a given time after Start. The program uses a
// timer; tests use a pacer they fire by hand, so that nothing in them depends on the clock.

#include <functional>
#include <memory>

class QTimer;

namespace plat {

class Pacer {
public:
    virtual ~Pacer() = default;
    // Calls OnTick once, ms milliseconds from now; a pending call is replaced.
    virtual void Start(int ms) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

    std::function<void()> OnTick;
};

class TimerPacer : public Pacer {
public:
    TimerPacer();
    ~TimerPacer() override;
    void Start(int ms) override;
    void Stop() override;
    bool IsActive() const override;

private:
    std::unique_ptr<QTimer> FTimer;
};

} // namespace plat
