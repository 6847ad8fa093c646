#pragma once
// What the messaging dialogs and the main window decide about addresses, subjects and groups,
// without a window.
#include <QString>
#include <QStringList>

namespace messaging_rules {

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
