#pragma once
// What every starter of a test peer shares: a free port on 127.0.0.1, a check that the peer
// listens, and the stop of the peer's process (SIGTERM, then SIGKILL).
#include <QProcess>

#include <memory>

namespace qbtest {

// A TCP port of 127.0.0.1 the kernel chose as free (free again once the probe is closed).
int FreePort();

// Whether something accepts connections on the port of 127.0.0.1.
bool CanConnect(int port);

// Ends a peer the test started: SIGTERM, SIGKILL when it has not ended within graceMs; the
// process object goes.
void StopPeer(std::unique_ptr<QProcess> &process, int graceMs = 10000);

} // namespace qbtest
