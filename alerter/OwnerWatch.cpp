#include "alerter/OwnerWatch.h"

#include <QFile>
#include <QSocketNotifier>

#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace {

int OpenProcess(qint64 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

} // namespace

TOwnerWatch::TOwnerWatch(QObject *parent) : QObject(parent)
{
    FPoll.setInterval(PollInterval);
    connect(&FPoll, &QTimer::timeout, this, &TOwnerWatch::Poll);
}

TOwnerWatch::~TOwnerWatch()
{
    for (auto &[pid, owner] : FOwners) {
        owner.notifier.reset();
        if (owner.pidfd >= 0)
            ::close(owner.pidfd);
    }
}

bool TOwnerWatch::IsLiveProcessOfUser(qint64 pid)
{
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    // The status file, not the owner of the process's folder: a process that made itself
    // undumpable (as browser engines do) has a folder owned by root.
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool live = false, own = false;
    const QList<QByteArray> lines = file.read(16384).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("State:")) {
            const QByteArray state = line.mid(6).trimmed();
            live = !state.isEmpty() && state[0] != 'Z' && state[0] != 'X';
        } else if (line.startsWith("Uid:")) {
            // Real, effective, saved and file-system user: the effective one.
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            own = ids.size() > 1 && ids[1].toULongLong() == ::geteuid();
        }
    }
    return live && own;
}

bool TOwnerWatch::Watch(qint64 pid)
{
    if (FOwners.count(pid))
        return true;
    Owner owner;
    owner.pidfd = OpenProcess(pid);
    // Looked at after the descriptor was made: a process that ends in between still makes it
    // readable, so nothing is missed.
    if (!IsLiveProcessOfUser(pid)) {
        if (owner.pidfd >= 0)
            ::close(owner.pidfd);
        return false;
    }
    if (owner.pidfd >= 0) {
        owner.notifier = std::make_unique<QSocketNotifier>(owner.pidfd, QSocketNotifier::Read);
        connect(owner.notifier.get(), &QSocketNotifier::activated, this, [this, pid] { End(pid); });
    } else if (!FPoll.isActive()) {
        FPoll.start();
    }
    FOwners.emplace(pid, std::move(owner));
    return true;
}

void TOwnerWatch::End(qint64 pid)
{
    const auto it = FOwners.find(pid);
    if (it == FOwners.end())
        return;
    it->second.notifier.reset();
    if (it->second.pidfd >= 0)
        ::close(it->second.pidfd);
    FOwners.erase(it);
    emit Ended(pid);
    if (FOwners.empty()) {
        FPoll.stop();
        emit AllGone();
    }
}

void TOwnerWatch::Poll()
{
    std::vector<qint64> ended;
    for (const auto &[pid, owner] : FOwners)
        if (owner.pidfd < 0 && !IsLiveProcessOfUser(pid))
            ended.push_back(pid);
    for (qint64 pid : ended)
        End(pid);
}
