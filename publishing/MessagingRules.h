#pragma once
// What the messaging dialogs and the main window decide about addresses, subjects and groups,
// without a window.
#include <QString>
#include <QStringList>

class TqxPreferences;

namespace messaging_rules {

// The messaging account on any XMPP server: where to connect, as whom, and how.
struct TXmppAccount {
    QString Server;          // host to connect to; "" = the account's domain
    int Port = 5222;
    QString Account;         // user@domain ("" = none set)
    QString Password;
    bool RequireTls = false; // refuse a server that offers no STARTTLS
    QString CaFile;          // certificates trusted for TLS; "" = the system's

    QString User() const;    // before the "@"
    QString Domain() const;  // after the "@"
};
// "" when the account can be stored, otherwise what is wrong with it, one line each: the account
// is user@domain, the port 1..65535, a named CA file exists.
QString CheckXmppAccount(const TXmppAccount &account);
// From and into "xmppuser", "xmppdomain", "xmppserver", "xmppport", "xmpppassword",
// "xmpprequiretls" and "xmppcafile". An account with no user reads as "".
TXmppAccount LoadXmppAccount(const TqxPreferences &settings);
void StoreXmppAccount(const TXmppAccount &account, TqxPreferences &settings);

// The subject of a message from its HTML: the plain text without a leading "Found at", its first
// 200 characters split at blanks, words appended (each with a blank) while the subject is under 60
// characters, skipping "http://" and "file:" words; trimmed.
QString DeriveSubject(const QString &html);
// No "@", or the part after the first "@" (trimmed) equals the service's domain ignoring case.
bool IsServiceAddress(const QString &address, const QString &serviceDomain);
// The text with "@" + domain appended when it holds no "@".
QString WithServiceDomain(const QString &text, const QString &serviceDomain);
// The friend's groups from a group box: its items and, unless it is "<none>" (any case), its text;
// sorted, each once, without an empty entry.
QStringList GroupsOf(const QStringList &items, const QString &text);
// Recipients typed as comma text; blanks around each trimmed, empty ones dropped.
QStringList RecipientsOf(const QString &commaText);

} // namespace messaging_rules
