#pragma once
// A pacer the test fires by hand: the animation runs step by step, never by the clock.

#include "alerter/Pacer.h"

#include <gtest/gtest.h>

class ManualPacer : public plat::Pacer {
public:
    void Start(int ms) override
    {
        delay = ms;
        active = true;
        ++starts;
    }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }

    // Runs the pending call; returns the delay the animation asked for next, or -1 when it stopped.
    int Fire()
    {
        EXPECT_TRUE(active) << "nothing is pending";
        active = false;
        OnTick();
        return active ? delay : -1;
    }

    int delay = -1;
    bool active = false;
    int starts = 0;
};
