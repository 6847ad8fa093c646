/*
 * Runs a bench from start to end: the set-up stored before main picks the Qt application and the
 * hooks around Google Benchmark. The inner block of main bounds the application's life. One
 * reporter prints the runs and keeps their times for the report hook.
 */
#include "bench/BenchMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qbbench {
namespace {

Setup &registered()
{
    // Built on first use, so a Register at namespace scope in another source file can fill it
    // whatever the order of static initialisation.
    static Setup setup;
    return setup;
}

std::unique_ptr<QCoreApplication> makeApplication(App app, int &argc, char **argv)
{
    // Qt reads the variable while the application is constructed, so it must be set before the
    // switch.
    if ((app == App::Gui || app == App::Widgets) && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    switch (app) {
    case App::None:
        return nullptr;
    case App::Core:
        return std::make_unique<QCoreApplication>(argc, argv);
    case App::Gui:
        return std::make_unique<QGuiApplication>(argc, argv);
    case App::Widgets:
        return std::make_unique<QApplication>(argc, argv);
    }
    return nullptr;
}

} // namespace

Register::Register(Setup setup) { registered() = std::move(setup); }

} // namespace qbbench

int main(int argc, char **argv)
{
    const qbbench::Setup &setup = qbbench::registered();
    if (setup.beforeApplication)
        if (const int code = setup.beforeApplication(argc, argv); code >= 0)
            return code;
    {
        const std::unique_ptr<QCoreApplication> app = qbbench::makeApplication(setup.app, argc, argv);
        if (setup.afterApplication)
            setup.afterApplication();
        // Comes after the application, whose constructor takes Qt's own options out of argc and
        // argv; Benchmark would reject them.
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (setup.report) {
            std::printf("\n");
            setup.report(reporter, argv[0]);
        }
        benchmark::Shutdown();
        if (setup.afterRun)
            setup.afterRun();
    }
    if (setup.atExit)
        setup.atExit();
    return 0;
}
