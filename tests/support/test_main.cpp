// Test entry point: a Qt application object on the main thread, so that code posting to the
// main-thread event loop (threads, timers, sockets) works inside tests.
#include <gtest/gtest.h>

#if defined(QB_TEST_GUI)
#include <QApplication>
using App = QApplication;
#elif defined(QB_TEST_GUIAPP)
#include <QGuiApplication>
using App = QGuiApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#if defined(QB_TEST_GUI) || defined(QB_TEST_GUIAPP)
    // ctest lists the tests without the tests' environment: never need a display for that.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    App app(argc, argv);
    return RUN_ALL_TESTS();
}
