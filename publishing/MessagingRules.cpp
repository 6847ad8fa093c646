/*
 * Checks, loads and stores the XMPP account, and turns typed or HTML text into subjects,
 * addresses, groups and recipients. The account is held as one user@domain text that User and
 * Domain split on demand, while the preferences keep the two parts separately. StoreXmppAccount
 * checks nothing itself, so CheckXmppAccount has to be run before it. The functions keep no state
 * between calls.
 */
#include "publishing/MessagingRules.h"

#include "core/Stringutils.h"
#include "core/qxPreferences.h"

#include <QFileInfo>

namespace messaging_rules {

QString TXmppAccount::User() const
{
    return Account.section(QLatin1Char('@'), 0, 0).trimmed();
}

QString TXmppAccount::Domain() const
{
    // Takes everything after the first "@", so "a@b@c" gives "b@c"; CheckXmppAccount therefore
    // counts the "@" signs itself.
    return Account.section(QLatin1Char('@'), 1).trimmed();
}

QString CheckXmppAccount(const TXmppAccount &a)
{
    QStringList wrong;
    const QString account = a.Account.trimmed();
    if (account.count(QLatin1Char('@')) != 1 || a.User().isEmpty() || a.Domain().isEmpty() || account.contains(QLatin1Char(' '))
        || account.contains(QLatin1Char('/')))
        wrong << QStringLiteral("The account is written as user@domain, for example ann@example.org.");
    if (a.Port < 1 || a.Port > 65535)
        wrong << QStringLiteral("The port is a number from 1 to 65535 (usually 5222).");
    if (!a.CaFile.trimmed().isEmpty() && !QFileInfo(a.CaFile.trimmed()).isFile())
        wrong << QStringLiteral("The CA file does not exist: ") + a.CaFile.trimmed();
    return wrong.join(QLatin1Char('\n'));
}

TXmppAccount LoadXmppAccount(const TqxPreferences &s)
{
    TXmppAccount a;
    const QString user = s.GetXmppUser();
    // Without a user the domain is left out too, so the account reads as not set instead of
    // "@domain".
    a.Account = user.isEmpty() ? QString() : user + QLatin1Char('@') + s.GetXmppDomain();
    a.Server = s.GetXmppServer();
    a.Port = s.GetXmppPort();
    a.Password = s.GetXmppPassword();
    a.RequireTls = s.GetXmppRequireTls();
    a.CaFile = s.GetXmppCaFile();
    return a;
}

void StoreXmppAccount(const TXmppAccount &a, TqxPreferences &s)
{
    s.SetXmppUser(a.User());
    s.SetXmppDomain(a.Domain());
    // An empty server is stored as the domain, so a later load shows the domain as the server.
    s.SetXmppServer(a.Server.trimmed().isEmpty() ? a.Domain() : a.Server.trimmed());
    s.SetXmppPort(a.Port);
    s.SetXmppPassword(a.Password);
    s.SetXmppRequireTls(a.RequireTls);
    s.SetXmppCaFile(a.CaFile.trimmed());
}

QString DeriveSubject(const QString &html)
{
    TStringutils utils;
    QString text = utils.StripHtmlTags(html);
    if (text.trimmed().toLower().startsWith(QLatin1String("found at"))) {
        // Searched in the untrimmed text, as blanks may stand before the phrase; 8 is its length.
        const int at = int(text.indexOf(QLatin1String("found at"), 0, Qt::CaseInsensitive));
        text.remove(at, 8);
    }
    QString head = text.left(200).trimmed();
    head.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString subject;
    for (const QString &word : head.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Tested before a word is added, so the subject may pass 60: at 59 characters a 10-letter
        // word still goes in, giving 69 after trimming.
        if (subject.length() >= 60)
            break;
        if (word.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
            word.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            continue;
        subject += word + QLatin1Char(' ');
    }
    return subject.trimmed();
}

bool IsServiceAddress(const QString &address, const QString &serviceDomain)
{
    const int at = int(address.indexOf(QLatin1Char('@')));
    return at < 0 || address.mid(at + 1).trimmed().compare(serviceDomain, Qt::CaseInsensitive) == 0;
}

QString WithServiceDomain(const QString &text, const QString &serviceDomain)
{
    return text.contains(QLatin1Char('@')) ? text : text + QLatin1Char('@') + serviceDomain;
}

QStringList GroupsOf(const QStringList &items, const QString &text)
{
    QStringList groups = items;
    if (text.compare(QLatin1String("<none>"), Qt::CaseInsensitive) != 0)
        groups << text;
    groups.removeDuplicates();
    groups.sort();
    // Removing one empty entry is enough, because duplicates are already gone.
    groups.removeOne(QString());
    return groups;
}

QStringList RecipientsOf(const QString &commaText)
{
    QStringList out;
    for (const QString &r : commaText.split(QLatin1Char(',')))
        if (!r.trimmed().isEmpty())
            out << r.trimmed();
    return out;
}

} // namespace messaging_rules
