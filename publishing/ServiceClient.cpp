/*
 * Builds the addresses, clients, requests and form bodies that the service's clients share.
 * Settings come from the preferences, NewClient turns their limits into a configured HTTP client,
 * and Send runs one request on it and folds each outcome into a TAnswer. A caller therefore tests
 * Status and Error instead of catching exceptions. Headers such as Digest credentials must be
 * added to the client before Send is called.
 */
#include "publishing/ServiceClient.h"

#include "core/Stringutils.h"
#include "core/qxPreferences.h"

#include <QUrl>

TServiceSettings TServiceSettings::FromPreferences(const TqxPreferences &prefs)
{
    TServiceSettings s;
    // Hosts and the certificate path lose surrounding blanks; names, passwords and the salt are
    // taken exactly as stored, since a blank may belong to them. The size and time limits keep
    // their defaults.
    s.ServiceHost = prefs.GetServiceHost().trimmed();
    s.WebHost = prefs.GetWebHost().trimmed();
    s.CommentUser = prefs.GetCommentUser();
    s.CommentPassword = prefs.GetCommentPassword();
    s.BlogUser = prefs.GetBlogCreationUser();
    s.BlogPassword = prefs.GetBlogCreationPassword();
    s.Salt = prefs.GetServiceSalt();
    s.CaFile = prefs.GetHttpCaFile().trimmed();
    return s;
}

QString TServiceSettings::BaseOf(const QString &host)
{
    QString base = host.trimmed();
    if (!base.contains(QLatin1String("://")))
        base = QStringLiteral("http://") + base;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QString TServiceSettings::ServiceAddress(const QString &path) const
{
    return BaseOf(ServiceHost) + path;
}

QString TServiceSettings::SecretAddress(const QString &path) const
{
    const QString host = ServiceHost.trimmed();
    return host.contains(QLatin1String("://")) ? BaseOf(host) + path : BaseOf(QStringLiteral("https://") + host) + path;
}

QString TServiceSettings::WebAddress(const QString &path) const
{
    return BaseOf(WebHost.isEmpty() ? ServiceHost : WebHost) + path;
}

namespace svc {

const QString UserAgent = QStringLiteral("Quillbox 0.9");

QString TAnswer::Header(const QString &name) const
{
    for (const auto &h : Headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}

QString TAnswer::Challenge() const
{
    // A server may offer several schemes in separate headers; Header would return just the first,
    // so they are collected here in the order received.
    QStringList values;
    for (const auto &h : Headers)
        if (h.first.compare(QLatin1String("WWW-Authenticate"), Qt::CaseInsensitive) == 0)
            values << h.second;
    return values.join(u'\n');
}

std::unique_ptr<plat::HttpClient> NewClient(const TServiceSettings &settings)
{
    auto client = std::make_unique<plat::HttpClient>();
    client->setUserAgent(UserAgent);
    client->setCaFile(settings.CaFile);
    client->setHandleRedirects(false);
    client->setConnectTimeout(30000);
    client->setReadTimeout(60000);
    client->setDeadline(settings.DeadlineMs);
    client->setLowSpeedLimit(settings.LowSpeedBytes, settings.LowSpeedSeconds);
    client->setMaxBody(settings.MaxAnswerBytes);
    return client;
}

// Runs one request and reports it through the result: Status is set when an answer came, Error
// when none did. The handlers go from narrow to general, since the first one that matches is
// taken.
TAnswer Send(plat::HttpClient &client, const QString &method, const QString &url, const QByteArray &body,
             const QString &contentType)
{
    TAnswer a;
    try {
        if (method == QLatin1String("GET"))
            a.Body = client.Get(url);
        else if (method == QLatin1String("POST"))
            a.Body = client.Post(url, body, contentType);
        else if (method == QLatin1String("PUT"))
            a.Body = client.Put(url, body, contentType);
        else if (method == QLatin1String("DELETE"))
            a.Body = client.Delete(url);
        a.Status = client.responseCode();
    } catch (const plat::EHttpProtocolError &e) {
        // An HTTP error status is still an answer, so a 409 arrives as Status 409 with its text in
        // Body and an empty Error.
        a.Status = e.ErrorCode;
        a.Body = e.ErrorMessage.toUtf8();
    } catch (const plat::EHttpTlsError &) {
        a.Error = QStringLiteral("The server's certificate was not accepted");
    } catch (const plat::EHttpTimeout &) {
        a.Error = QStringLiteral("The server did not answer in time");
    } catch (const plat::EHttpAborted &) {
        a.Error = QStringLiteral("The request was stopped");
    } catch (const plat::EHttpSocketError &) {
        a.Error = QStringLiteral("No connection to the server");
    } catch (const plat::EHttpError &e) {
        // the answer cap, an address refused: the reason names neither address nor credentials
        a.Error = e.Message.startsWith(QLatin1String("The answer is larger")) ? e.Message
                                                                               : QStringLiteral("The request failed");
    } catch (const std::exception &) {
        a.Error = QStringLiteral("The request failed");
    }
    // Covers a call that returned without an exception but also without a status, so that Status 0
    // comes with a reason.
    if (a.Status == 0 && a.Error.isEmpty())
        a.Error = QStringLiteral("No answer from the server");
    if (a.Status != 0)
        a.Headers = client.responseHeaders();
    // The Request-URI as it went out: path and query of the address, escapes kept as written.
    const QByteArray encoded = QUrl(url).toEncoded();
    const int schemeEnd = int(encoded.indexOf("://"));
    const int pathStart = schemeEnd < 0 ? -1 : int(encoded.indexOf('/', schemeEnd + 3));
    a.RequestUri = pathStart < 0 ? QStringLiteral("/") : QString::fromLatin1(encoded.mid(pathStart));
    const int fragment = int(a.RequestUri.indexOf(u'#'));
    if (fragment >= 0)
        a.RequestUri.truncate(fragment);
    return a;
}

void AddHeaderLine(plat::HttpClient &client, const QString &line)
{
    // Only the first colon splits the line, so colons within the value survive. A line with no
    // colon, or with nothing before it, adds no header.
    const int colon = int(line.indexOf(u':'));
    if (colon > 0)
        client.setRequestHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
}

QByteArray FormEncode(const QString &value)
{
    static const QByteArray special("*#%<> []&=+");
    QByteArray out;
    for (const char ch : value.toUtf8()) {
        // The cast matters where char is signed: bytes of 128 and more would be negative and give
        // a wrong index into the digits. "a b&é" becomes "a%20b%26%C3%A9".
        const auto b = static_cast<unsigned char>(ch);
        if (b < 33 || b > 127 || special.contains(ch)) {
            static const char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

QByteArray BuildForm(const std::vector<std::pair<QString, QString>> &pairs)
{
    QByteArray out;
    for (const auto &p : pairs) {
        if (!out.isEmpty())
            out += '&';
        // Field names go out unencoded, so they must be plain text without "&" or "=".
        out += p.first.toUtf8() + '=' + FormEncode(p.second);
    }
    return out;
}

QString U(const QString &value)
{
    // A value passed through here and then BuildForm is encoded twice: "a b" becomes "a%20b", then
    // "a%2520b".
    return TStringutils::UrlEncode(value, false);
}

} // namespace svc
