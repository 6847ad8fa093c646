#pragma once
// The processes the alerter works for: the main program that started it and every client that
// said hello. The alerter ends once all of them are gone, however they ended (an exit without the
// close text, a crash, a kill, the end of the session), so that it never outlives its program.
//
// A process is watched through a descriptor of the process itself (pidfd), which a later process
// with the same number cannot stand in for; where the kernel has none, its state is looked at
// twice a second.

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

class QSocketNotifier;

class TOwnerWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int PollInterval = 500; // ms, without pidfd

    explicit TOwnerWatch(QObject *parent = nullptr);
    ~TOwnerWatch() override;

    // Watches a live process of the current user; false (and nothing watched) for any other.
    // Watching a process again changes nothing.
    bool Watch(qint64 pid);
    bool Watching(qint64 pid) const { return FOwners.count(pid) > 0; }
    int Count() const { return int(FOwners.size()); }

    // True while the process exists, belongs to the current user and has not ended (a process that
    // ended but was not yet collected by its parent counts as ended).
    static bool IsLiveProcessOfUser(qint64 pid);

signals:
    void Ended(qint64 pid);
    // The last watched process ended.
    void AllGone();

private:
    struct Owner {
        int pidfd = -1;
        std::unique_ptr<QSocketNotifier> notifier;
    };
    void End(qint64 pid);
    void Poll();

    std::map<qint64, Owner> FOwners;
    QTimer FPoll;
};
