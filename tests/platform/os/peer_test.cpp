// The roles of the peer process (see peer.h). Registered as a test only when QB_PEER_ROLE is set,
// so ordinary runs never see it.
#include "platform/os/Instance.h"

#include <QEventLoop>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

QString var(const char *name) { return qEnvironmentVariable((QByteArray("QB_PEER_") + name).constData()); }

void report(const QString &key, const QString &value)
{
    std::printf("peer:%s=%s\n", key.toUtf8().constData(), value.toUtf8().constData());
    std::fflush(stdout);
}

void waitForInputToClose()
{
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

class PeerRole : public ::testing::Test {
    void TestBody() override
    {
        const QString role = qEnvironmentVariable("QB_PEER_ROLE");
        if (role == QLatin1String("mutex")) {
            // Reports whether another holder exists; when this process got the name it keeps it
            // until its input closes (or it is killed).
            const bool running = plat::InstanceMutex::IsAlreadyRunning(var("NAME"));
            report(QStringLiteral("running"), QString::number(running));
            if (!running && var("HOLD") == QLatin1String("1"))
                waitForInputToClose();
        } else if (role == QLatin1String("listen")) {
            // A window that answers 1 (42 for kind 7) and ends on kind 99.
            QEventLoop loop;
            plat::WindowEndpoint endpoint;
            endpoint.OnCopyData = [&](quint32 kind, const QString &text) -> qintptr {
                report(QStringLiteral("got"), QString::number(kind) + u' '
                                                  + QString::fromLatin1(text.toUtf8().toBase64()));
                if (kind == 99)
                    loop.quit();
                return kind == 7 ? 42 : 1;
            };
            const bool ok = endpoint.Listen(var("CLASS"), var("TITLE"));
            report(QStringLiteral("listening"), QString::number(ok));
            if (ok)
                loop.exec();
        } else if (role == QLatin1String("send")) {
            // A sender with no running event loop, like the console hand-over program.
            const qintptr answer = plat::SendCopyData(var("CLASS"), var("TITLE"), var("KIND").toUInt(), var("TEXT"));
            report(QStringLiteral("answer"), QString::number(answer));
        } else {
            FAIL() << "unknown peer role " << role.toStdString();
        }
    }
};

const bool g_registered = [] {
    if (qEnvironmentVariableIsEmpty("QB_PEER_ROLE"))
        return false;
    ::testing::RegisterTest("PlatformPeer", "Run", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test * { return new PeerRole; });
    return true;
}();

} // namespace
