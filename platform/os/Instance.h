#pragma once
// One running instance per user and the hand-over of an address to it: the desktop's named mutex,
// top-level window search and copy-data message, rebuilt on per-user local sockets.
//
// Everything lives in one private folder of the user: $XDG_RUNTIME_DIR/quillbox-<uid>/ when
// XDG_RUNTIME_DIR is an absolute folder of the user, else quillbox-<uid>/ in the user's cache folder
// ($XDG_CACHE_HOME or ~/.cache; never a shared folder such as /tmp, where another user could
// create it first). The folder is
// created with mode 0700 and refused when it is not the user's own private folder; then no lock is
// taken and no window is found (callers carry on as if no other instance ran).
//
// A window is a listening socket named after hashes of its title and class. Titles and classes
// compare without regard to letter case, as the desktop's window search does ("quillboxalerter"
// finds the window titled "QuillboxAlerter").
//
// Wire format, one request per connection, integers little-endian:
//   request  u32 payload length, then "QBWM", u8 version 1, u8 operation 2 (copy data), u32 kind,
//            and three strings (class, title, text), each u32 byte length + UTF-8 bytes
//   answer   "QBWA", u8 status (0 handled, 1 not this window, 2 refused), i64 result
// Payloads above 512 KiB are dropped unread; texts above MaxTextLength characters are refused.
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace plat {

class InstanceMutex {
public:
    // The first call in a process with a name takes the name for the life of the process and returns
    // false. Any later call, in this or another process of the same user, returns true while the
    // holder lives. A holder that died (even killed) leaves a stale lock that the next caller takes
    // over. Names compare exactly. When the lock cannot be made at all the answer is false.
    static bool IsAlreadyRunning(const QString &name);
};

// The receiving side: a "window" with a class and a title that accepts copy-data messages.
// Create it on the main thread; OnCopyData then runs on the main thread.
class WindowEndpoint : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxTextLength = 64 * 1024; // characters of one message's text

    explicit WindowEndpoint(QObject *parent = nullptr);
    ~WindowEndpoint() override;

    // Starts listening; false when a live window of that class and title exists already or the
    // user's runtime folder is unusable. A socket left by a crashed program is replaced.
    bool Listen(const QString &className, const QString &title);
    void Close();
    bool IsListening() const;
    QString ServerPath() const; // the socket's file, while listening

    // The message handler; its result goes back to the sender. Without a handler the answer is 0.
    // An exception from the handler is logged and answered with 0.
    std::function<qintptr(quint32 kind, const QString &text)> OnCopyData;

private:
    void acceptConnections();
    void handleRequest(QLocalSocket *socket, const QByteArray &payload);

    std::unique_ptr<QLocalServer> m_server;
    QString m_className;
    QString m_title;
};

// True when a listening window with that class and title exists; an empty class matches any class.
bool FindWindow(const QString &className, const QString &title);
// True when a listening window of any class has that title.
bool WindowExists(const QString &title);
// Sends one copy-data message and waits for the answer, at most timeoutMs in all. The answer is the
// handler's result; -1 when no such window exists, the text is longer than MaxTextLength, or no
// answer came in time. Blocking: works without a running event loop. An empty class sends to the
// first window with that title.
qintptr SendCopyData(const QString &className, const QString &title, quint32 kind, const QString &text,
                     int timeoutMs = 5000);

} // namespace plat
