#pragma once
// Reading mail folders on disk for the text import: an mbox file (with the sub-folders a mail
// program keeps beside it in "<name>.sbd/") or a Maildir folder (with every Maildir below it).
// Messages are parsed with GMime: the subject decoded, the body the first plain-text part that is
// no attachment (else the first HTML part, as markup).
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace plat {

class EMailFolderError : public Exception {
public:
    using Exception::Exception;
};

struct MailText {
    QString subject;
    QString body;
    bool bodyIsHtml = false;
};

// One folder of messages: an mbox file or a Maildir folder.
struct MailFolder {
    QString path;
    bool maildir = false;
    int count = 0; // messages in the folder
};

// The folder at the path and every folder below it, in order (the folder before its sub-folders,
// sub-folders by name). An mbox file's sub-folders are the mbox files of "<file>.sbd/". A path that
// is neither an mbox file nor a Maildir gives an empty list.
QList<MailFolder> CollectMailFolders(const QString &path);

// Reads the messages of the folder in order and hands each to the callback until it answers false.
// Raises EMailFolderError when the folder cannot be read; a message that does not parse is passed
// over.
void ReadMailFolder(const MailFolder &folder, const std::function<bool(const MailText &)> &take);

// One message from its raw bytes (RFC 5322).
MailText ParseMailMessage(const QByteArray &raw);

} // namespace plat
