#pragma once
// The start address of the main program's command line and its hand-over to the running main
// window. Both senders (a second Quillbox and AddFeedToQuillbox) build the message the same way:
// the kind (0 page, 1 feed) and the address text, answered with 1 by the main window.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace plat {

constexpr quint8 StartKindPage = 0;
constexpr quint8 StartKindFeed = 1;

// The main window as the hand-over finds it.
inline QString MainWindowClass() { return QStringLiteral("TForm1"); }
inline QString MainWindowTitle() { return QStringLiteral("Quillbox"); }

// The marker by which a command-line address is a feed.
inline QString FeedMarker() { return QStringLiteral("feed://"); }

// A sender waits this long for the main window's answer; a feed may open a modal dialog there.
constexpr int HandOverTimeoutMs = 30000;

struct StartAddress {
    QString address; // empty without an argument
    quint8 kind = StartKindPage;
};

// The start address from the program's arguments (without the program name): the first argument;
// when it holds "feed://" (case-sensitive) it is a feed and the first "feed://", found without
// regard to case, is removed. Other arguments are ignored.
StartAddress ParseStartAddress(const QStringList &arguments);

// The address a feed link stands for, ready for an HTTP client: "feed://host/x" gives
// "http://host/x", "feed:https://host/x" and "feed://https://host/x" give "https://host/x"; a
// repeated feed scheme goes too. A text without a leading feed scheme is returned unchanged.
QString FeedLinkToAddress(const QString &text);

// Hands an address over to the running main window (found by title, and by class when one is
// given) and waits for its answer: the answer, or -1 when no window took it.
qintptr HandOverAddress(const QString &className, quint8 kind, const QString &address);

// How the program starts the browser engine (Chromium), decided before the application object.
struct WebEngineStart {
    // Chromium refuses to start as root with its sandbox on: only then is the sandbox switched
    // off (the switch already set in the environment is kept as it is).
    bool disableSandbox = false;
    // The engine's switches: without a display server (the offscreen platform) no GPU process.
    QByteArray chromiumFlags;
};
WebEngineStart DecideWebEngineStart(bool runsAsRoot, bool sandboxSwitchSet, const QByteArray &platform,
                                    const QByteArray &chromiumFlags);

} // namespace plat
