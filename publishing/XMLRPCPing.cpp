/*
 * Builds and sends the weblog ping and reads the answer, and turns the ping-server setting into
 * host, port and path. Ping posts the body from MethodCall, then walks the XML answer once, noting
 * whether it is a response, whether it holds a fault and what message it carries. Its result tells
 * success from refusal, and LastMessage holds the reason when there is one. PingTargetOf stands
 * apart and supplies values of the kind the constructor takes.
 */
#include "publishing/XMLRPCPing.h"

#include "platform/net/HttpClient.h"

#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

TXMLRPCPing::TXMLRPCPing(const QString &host, int port, const QString &endPoint)
    : Host(host.trimmed()), Port(port), EndPoint(endPoint)
{
}

QByteArray TXMLRPCPing::MethodCall(const QString &blogName, const QString &blogAddress)
{
    QByteArray body;
    QXmlStreamWriter w(&body);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("methodCall"));
    w.writeTextElement(QStringLiteral("methodName"), QStringLiteral("weblogUpdates.ping"));
    w.writeStartElement(QStringLiteral("params"));
    // The parameters have no names in the call, so their order matters: the blog's name, then its
    // address.
    for (const QString &value : {blogName, blogAddress}) {
        w.writeStartElement(QStringLiteral("param"));
        w.writeStartElement(QStringLiteral("value"));
        w.writeTextElement(QStringLiteral("string"), value);
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return body;
}

bool TXMLRPCPing::Ping(const QString &blogName, const QString &blogAddress)
{
    // Cleared first, so that the text of an earlier ping is not taken for this one's.
    LastMessage.clear();
    plat::HttpClient http;
    http.setConnectTimeout(TimeoutMs);
    http.setReadTimeout(TimeoutMs);
    // A redirect is not followed, so the call goes to the configured host and no other.
    http.setHandleRedirects(false);
    http.setDeadline(DeadlineMs);
    http.setLowSpeedLimit(LowSpeedBytes, LowSpeedSeconds);
    http.setMaxBody(MaxAnswerBytes);
    http.setStopFlag(Stop);
    // An end point "rpc2" becomes "/rpc2"; without the slash it would run into the port number.
    QString path = EndPoint.startsWith(u'/') ? EndPoint : u'/' + EndPoint;
    const QString url = QStringLiteral("http://") + Host + u':' + QString::number(Port) + path;
    QByteArray answer;
    try {
        answer = http.Post(url, MethodCall(blogName, blogAddress), QStringLiteral("text/xml"));
    } catch (const plat::EHttpProtocolError &e) {
        // Only an error status is turned into false here; other transport errors pass on to the
        // caller.
        LastMessage = e.Message;
        return false;
    }
    // <methodResponse><fault>...</fault></methodResponse> or <params>...; the service's message
    // lies in the struct member "message".
    QXmlStreamReader r(answer);
    bool response = false, fault = false;
    QString member;
    while (!r.atEnd()) {
        r.readNext();
        // An XML-RPC answer has no DTD; one with entities could expand far beyond the answer.
        if (r.isDTD()) {
            LastMessage = QStringLiteral("The answer declares a DTD");
            return false;
        }
        if (!r.isStartElement())
            continue;
        const QString name = r.name().toString();
        if (name == u"methodResponse")
            response = true;
        else if (name == u"fault")
            fault = true;
        else if (name == u"name")
            member = r.readElementText();
        else if ((name == u"string" || name == u"value") && (member == u"message" || member == u"faultString")) {
            // member is the last "name" read, so this is the value that belongs to it. Child
            // elements are included because the text may lie directly in "value" or in a "string"
            // inside it. An empty text does not wipe out a message found earlier.
            const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (!text.isEmpty())
                LastMessage = text;
        }
    }
    if (r.hasError()) {
        LastMessage = QStringLiteral("The answer could not be read: ") + r.errorString();
        return false;
    }
    if (!response) {
        LastMessage = QStringLiteral("The answer is no XML-RPC response");
        return false;
    }
    return !fault;
}

TPingTarget PingTargetOf(const QString &setting)
{
    TPingTarget target;
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return target;
    if (!text.contains(QLatin1String("://"))) {
        // A bare host name, as the setting always held it; nothing else may ride along.
        if (!text.contains(QRegularExpression(QStringLiteral("[\\s/?#@]"))))
            target.Host = text;
        // Port and EndPoint keep their defaults, 80 and "/rpc2".
        return target;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()
        || !url.userInfo().isEmpty())
        return target;
    target.Host = url.host();
    target.Port = url.port(80);
    // Kept percent-encoded, because Ping joins the end point to the address as it is.
    QString path = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    // An address without a path keeps "/rpc2", but a lone "/" replaces it. With a query and no
    // path the end point begins with "?", and Ping puts the slash before it.
    if (!path.isEmpty())
        target.EndPoint = path;
    return target;
}
