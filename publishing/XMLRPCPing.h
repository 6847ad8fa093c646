#pragma once
// TXMLRPCPing: tells a weblog-update service that a blog has changed, with the XML-RPC call
// "weblogUpdates.ping" (the blog's name and address as two string parameters) sent by HTTP POST.
// Blocking; for a worker thread.
#include <QByteArray>
#include <QString>

#include <atomic>

class TXMLRPCPing {
public:
    TXMLRPCPing(const QString &host, int port, const QString &endPoint);

    // True when the answer is a well-formed XML-RPC response without a fault (a fault, an error
    // status, or an answer that does not parse or is no XML-RPC response give false). A connection
    // failure, a time-out, the deadline, an answer above MaxAnswerBytes or Stop raise plat::EHttpError.
    bool Ping(const QString &blogName, const QString &blogAddress);

    // The request body of the call.
    static QByteArray MethodCall(const QString &blogName, const QString &blogAddress);

    QString Host;
    int Port = 80;
    QString EndPoint;
    int TimeoutMs = 20000;  // connecting, and the longest pause without data
    int DeadlineMs = 60000; // the whole exchange
    int LowSpeedBytes = 16, LowSpeedSeconds = 20;
    qint64 MaxAnswerBytes = 1024 * 1024; // a real answer is a few hundred bytes
    const std::atomic<bool> *Stop = nullptr; // set from any thread: the exchange ends
    QString LastMessage; // the fault's text, or the service's message
};

// A ping server as the setting "pingserver" names it: a host name (port 80, path "/rpc2") or an
// address "http://host[:port][/path]". An empty text, or one that is neither, gives no host.
struct TPingTarget {
    QString Host;
    int Port = 80;
    QString EndPoint = QStringLiteral("/rpc2");
};
TPingTarget PingTargetOf(const QString &setting);
