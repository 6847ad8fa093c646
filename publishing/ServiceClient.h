#pragma once
// What every client of the maker's web service shares: its settings (addresses, the service's
// own two accounts, the salt, the certificate file for https), and one request that never raises.
//
// The service host and the web host are host names ("service.example", sent over http) or base
// addresses with a scheme ("https://service.example:8443"). Certificates of https addresses are
// verified as everywhere else. With no service host the clients send nothing.
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class TqxPreferences;

namespace plat {
// The maker's service, by the name its windows and the reading-log upload texts show.
inline QString ServiceName() { return QStringLiteral("Lumenlist"); }
} // namespace plat

class TServiceSettings {
public:
    QString ServiceHost;
    QString WebHost;         // receives the reading-log upload; empty: the service host
    QString CommentUser;     // the comment-registration account (HTTP Basic)
    QString CommentPassword;
    QString BlogUser;        // the blog-creation account (HTTP Digest)
    QString BlogPassword;
    QString Salt;            // appended to a blog password before it is hashed for "pwd:" lines
    QString CaFile;          // certificates trusted for https; "" = the system's
    // Bounds of every exchange with the service: no answer is larger than MaxAnswerBytes (a real one
    // is a few hundred kilobytes), none takes longer than DeadlineMs, none moves fewer than
    // LowSpeedBytes a second for LowSpeedSeconds. Kept as settings so that tests can lower them.
    qint64 MaxAnswerBytes = 16LL * 1024 * 1024;
    int DeadlineMs = 120000;
    int LowSpeedBytes = 64;
    int LowSpeedSeconds = 30;

    static TServiceSettings FromPreferences(const TqxPreferences &prefs);
    bool Configured() const { return !ServiceHost.trimmed().isEmpty(); }
    // Base address + path ("/sdk/profile.php").
    QString ServiceAddress(const QString &path) const;
    QString WebAddress(const QString &path) const;
    // The address of a request that carries the hosted blog's password: https when the service host
    // is a bare host name; plain http only when the user wrote "http://" in front of it.
    QString SecretAddress(const QString &path) const;
    static QString BaseOf(const QString &host);
};

namespace svc {

extern const QString UserAgent; // "Quillbox 0.9"

// The answer of one request. Status 0 when no answer came (no connection, a dropped one).
struct TAnswer {
    int Status = 0;
    QByteArray Body;
    plat::HttpHeaders Headers;
    QString RequestUri; // path and query of the request sent
    QString Error;      // why no answer came; never holds the address or credentials

    bool Ok() const { return Status >= 200 && Status < 300; }
    QString Header(const QString &name) const;
    // Every WWW-Authenticate value, one per line.
    QString Challenge() const;
};

// A new client with the service's user agent, the certificate file, time-outs, the deadline and
// the answer cap; redirects are not followed (a refusal must reach the caller as it is).
std::unique_ptr<plat::HttpClient> NewClient(const TServiceSettings &settings);

// Sends the request; never raises.
TAnswer Send(plat::HttpClient &client, const QString &method, const QString &url, const QByteArray &body = QByteArray(),
             const QString &contentType = QString());

// The Authorization line of a Digest answer added to a client as a request header.
void AddHeaderLine(plat::HttpClient &client, const QString &line);

// The form encoding of the service's form fields: "*", "#", "%", "<", ">", blank, "[", "]", every
// byte below 33 or above 127, and "&", "=", "+" (which a form reader would take as structure)
// become "%" and two upper-case hexadecimal digits, over the UTF-8 bytes.
QByteArray FormEncode(const QString &value);
// name=value pairs joined by "&", each value form-encoded.
QByteArray BuildForm(const std::vector<std::pair<QString, QString>> &pairs);
// TStringutils::UrlEncode with blanks as %20.
QString U(const QString &value);

} // namespace svc
