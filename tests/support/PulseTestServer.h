#pragma once
// A PulseAudio server of the test's own, in a temporary folder: a null sink "testsink" (what is
// played goes nowhere) and a source "testmic" that records that sink, both the defaults. start()
// also points this process's sound clients at it (PULSE_SERVER), so it must run before the first
// use of Qt Multimedia in the process. Stopped (SIGTERM) by the destructor.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qbtest {

class PulseTestServer {
public:
    PulseTestServer() = default;
    ~PulseTestServer();
    PulseTestServer(const PulseTestServer &) = delete;
    PulseTestServer &operator=(const PulseTestServer &) = delete;

    // False, with the reason, when pulseaudio is missing or does not come up.
    bool start(QString *error);
    QString serverAddress() const { return m_address; } // "unix:<folder>/run/native"

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    QString m_address;
};

} // namespace qbtest
