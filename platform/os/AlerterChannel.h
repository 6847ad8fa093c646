#pragma once
// How the main program and the alerter program of one user meet.
//
// The alerter is a window of the user's private runtime folder (Instance.h), titled
// "quillboxalerter": only the user's own processes reach it. A client says hello there (a copy-data
// message of kind AlerterHelloKind) with its process id and the local port its alerts leave from;
// the alerter answers with a UDP port on 127.0.0.1 kept for that client alone: a socket connected to
// the client's port, so that the kernel hands it nothing from any other sender. So each user has an
// alert channel of their own, and a flood by other users never reaches it. The alerts themselves
// stay what they were: one datagram of text each.
//
// The alerter also watches each process that said hello (and the one named on its command line)
// and ends once all of them are gone.
//
// The environment value QB_ALERTER_PORT=<n> gives the alerter a public port as well, on which it
// hears every sender of the same user; a client that finds no alerter window sends there. Without
// it there is no fixed port at all.
#include <QString>
#include <QtGlobal>

namespace plat {

inline constexpr quint32 AlerterHelloKind = 0x51424148; // "QBAH"

inline QString AlerterWindowClass() { return QStringLiteral("TQuillboxAlert"); }
inline QString AlerterWindowTitle() { return QStringLiteral("quillboxalerter"); }
// The alerter's command-line option naming the program it serves: "--owner-pid <pid>".
inline QString AlerterOwnerOption() { return QStringLiteral("--owner-pid"); }

// The port of QB_ALERTER_PORT, 0 when it is not set or not a port number.
quint16 ConfiguredAlerterPort();

// The hello's text: "<pid> <port>".
QString AlerterHelloText(qint64 pid, quint16 senderPort);
// False when the text is not a hello (the pid must be above 0, the port above 0).
bool ParseAlerterHello(const QString &text, qint64 &pid, quint16 &senderPort);

// The alerter's answer carries a mark, so that another window's plain result is never taken
// for a port.
qintptr AlerterHelloAnswer(quint16 channelPort);
// The channel's port in an answer, 0 when the answer is none.
quint16 AlerterChannelPort(qintptr answer);

} // namespace plat
