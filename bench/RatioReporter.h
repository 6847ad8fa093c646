#pragma once
// A console reporter that keeps each run's real time per iteration, so a benchmark program can print
// project / floor ratios from one run at its end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (!run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void ratio(const char *what, const std::string &project, const std::string &floor, double goal) const
    {
        const auto p = times.find(project), f = times.find(floor);
        if (p == times.end() || f == times.end() || f->second <= 0)
            return;
        const double r = p->second / f->second;
        std::printf("%-48s %6.2f   (goal %s %.1f)\n", what, r, r <= goal ? "met:" : "MISSED:", goal);
    }
    // A ratio printed for comparison only, without a goal.
    void reference(const char *what, const std::string &project, const std::string &floor) const
    {
        const auto p = times.find(project), f = times.find(floor);
        if (p == times.end() || f == times.end() || f->second <= 0)
            return;
        std::printf("%-48s %6.2f   (for comparison)\n", what, p->second / f->second);
    }
    std::map<std::string, double> times;
};
