#pragma once
// TXMLRPCPing: tells a weblog-update service that a blog has changed, with the XML-RPC call
// "weblogUpdates.ping" (the blog's name and address as two string parameters) sent by HTTP POST.
// Blocking; for a worker thread.
#include <QByteArray>
#include <QString>

class TXMLRPCPing {
public:
    TXMLRPCPing(const QString &host, int port, const QString &endPoint);

    // True when the answer is no XML-RPC fault (a fault, an error status or an answer that is no
    // XML-RPC response give false). A connection failure or time-out raises plat::EHttpError.
    bool Ping(const QString &blogName, const QString &blogAddress);

    // The request body of the call.
    static QByteArray MethodCall(const QString &blogName, const QString &blogAddress);

    QString Host;
    int Port = 80;
    QString EndPoint;
    int TimeoutMs = 20000;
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
