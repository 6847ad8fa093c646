#pragma once
// The one main of every bench program (bench/BenchMain.cpp): the application the bench needs, then
// Google Benchmark with a reporter that keeps each run's time, so that a bench can print project /
// floor ratios of the same run. A bench with steps of its own around the run registers them once,
// at namespace scope:
//
//     const qbbench::Register benchSetup({.app = qbbench::App::Widgets, .report = printRatios});
//
// Without a registration the program runs its benchmarks with no application at all.
#include "bench/RatioReporter.h"

#include <functional>

namespace qbbench {

// The Qt application made before the run. Gui and Widgets run on the offscreen platform unless
// QT_QPA_PLATFORM names another.
enum class App { None, Core, Gui, Widgets };

struct Setup {
    App app = App::None;
    // First of all, before any thread or application exists (a forked server starts here). A child
    // mode of the program answers its exit code; -1 goes on.
    std::function<int(int argc, char **argv)> beforeApplication{};
    // Once the application exists, before the run.
    std::function<void()> afterApplication{};
    // After the run, with the times of every benchmark: ratios and reports.
    std::function<void(const RatioReporter &reporter, const char *program)> report{};
    // Before the application goes: what must be freed while it still exists.
    std::function<void()> afterRun{};
    // Last, once the application has gone (forked servers are stopped here).
    std::function<void()> atExit{};
};

// Registers the bench's set-up; one per program.
struct Register {
    explicit Register(Setup setup);
};

} // namespace qbbench
