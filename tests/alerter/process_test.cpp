// The built QuillboxAlerter as its own process on a virtual X display: a text rises into view,
// "__close__" is only a text, and "__CLOSE__" ends the program with status 0. While it runs, the
// main program finds its window by the title "quillboxalerter". The alerter gets a runtime folder
// and a public port (QB_ALERTER_PORT) of its own, so that no alerter of the user meets it.

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QUdpSocket>

#include "platform/os/Instance.h"
#include "platform/os/UdpOwner.h"
#include "tests/programs/ProgramTestSupport.h"

#include <gtest/gtest.h>

namespace {

// An Xvfb server on a free display, ended with the test.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            FError = "Xvfb is not installed (scripts/install-deps.sh installs xvfb)";
            return;
        }
        FProcess.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        while (!FProcess.canReadLine() && FProcess.waitForReadyRead(20000)) {
        }
        const QByteArray number = FProcess.readLine().trimmed();
        if (number.isEmpty())
            FError = "Xvfb did not start: " + FProcess.readAllStandardError().toStdString();
        else
            FDisplay = QLatin1Char(':') + QString::fromLatin1(number);
    }

    ~VirtualDisplay()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(5000)) {
                FProcess.kill();
                FProcess.waitForFinished();
            }
        }
    }

    QString Display() const { return FDisplay; }
    const std::string &Error() const { return FError; }

private:
    QProcess FProcess;
    QString FDisplay;
    std::string FError;
};

// Ends the alerter when a failed assertion leaves the test early, so the port is free again.
struct StopOnExit {
    QProcess &process;
    ~StopOnExit()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

TEST(AlerterProcess, ShowsTextsUntilCloseEndsIt)
{
    const QString program = QStringLiteral(QB_DIST_DIR "/desktop client/QuillboxAlerter");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the QuillboxAlerter target first";
    progtest::PrivateSession session;
    ASSERT_TRUE(session.isValid());
    // A free port: bound for a moment, then handed to the alerter.
    quint16 port = 0;
    {
        QUdpSocket probe;
        plat::NoProxy(probe);
        ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
        port = probe.localPort();
    }
    ASSERT_FALSE(plat::WindowExists(QStringLiteral("quillboxalerter")));

    VirtualDisplay display;
    ASSERT_FALSE(display.Display().isEmpty()) << display.Error();

    const QString shot = QDir::current().absoluteFilePath(QStringLiteral("alerter-shot.png"));
    QFile::remove(shot);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QB_ALERTER_SHOT"), shot);
    env.insert(QStringLiteral("QB_ALERTER_PORT"), QString::number(port));
    // Sanitizer builds: the X platform's D-Bus library keeps one buffer to the end; ours must not.
    const QString suppressions = QDir::current().absoluteFilePath(QStringLiteral("lsan-suppressions.txt"));
    {
        QFile file(suppressions);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("leak:libdbus-1.so\n");
    }
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
#if defined(__SANITIZE_THREAD__)
    // The alerter starts no thread of its own: its only other threads are Qt's X event reader and
    // D-Bus connection, which hand events to the main thread through Qt's own (uninstrumented)
    // locks, so their allocations and frees look like races. Accesses made by our code are still
    // checked; only the calls Qt makes itself are left out.
    const QString tsanOptions = env.value(QStringLiteral("TSAN_OPTIONS"));
    env.insert(QStringLiteral("TSAN_OPTIONS"),
               (tsanOptions.isEmpty() ? QString() : tsanOptions + u':')
                   + QStringLiteral("ignore_noninstrumented_modules=1"));
#endif
    QProcess alerter;
    alerter.setProcessEnvironment(env);
    alerter.setProcessChannelMode(QProcess::MergedChannels);
    alerter.start(program, {});
    ASSERT_TRUE(alerter.waitForStarted()) << alerter.errorString().toStdString();
    StopOnExit stop{alerter};

    // The alerter opens its port soon after it starts; repeat the text until the popup has risen.
    // The small-letter "__close__" is a text like any other and must not end the program.
    QUdpSocket sender;
    plat::NoProxy(sender);
    QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(shot)) {
        ASSERT_FALSE(deadline.hasExpired()) << "no popup: " << alerter.readAll().toStdString();
        sender.writeDatagram(QByteArray("__close__"), QHostAddress::LocalHost, port);
        ASSERT_FALSE(alerter.waitForFinished(200))
            << "the alerter ended (status " << alerter.exitCode() << "): " << alerter.readAll().toStdString();
    }
    EXPECT_EQ(alerter.state(), QProcess::Running);
    EXPECT_TRUE(plat::WindowExists(QStringLiteral("quillboxalerter")));

    // The screen where the popup stands: caption bar on top, the text on the grey panel.
    const QImage image(shot);
    ASSERT_EQ(image.size(), QSize(251, 100));
    EXPECT_EQ(QColor(image.pixel(0, 50)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(200, 80)), QColor(245, 245, 245));
    const QColor caption(image.pixel(60, 2));
    EXPECT_GT(caption.red(), 200);
    EXPECT_LT(caption.blue(), 120);
    int dark = 0;
    for (int y = 29; y < 45; ++y)
        for (int x = 5; x < 100; ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20) << "no text on the panel";

    sender.writeDatagram(QByteArray("__CLOSE__"), QHostAddress::LocalHost, port);
    ASSERT_TRUE(alerter.waitForFinished(60000)) << "__CLOSE__ did not end the alerter";
    EXPECT_EQ(alerter.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(alerter.exitCode(), 0) << alerter.readAll().toStdString();
    EXPECT_FALSE(plat::WindowExists(QStringLiteral("quillboxalerter")));
}

} // namespace
