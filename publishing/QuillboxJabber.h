#pragma once
// The program's own messaging account: resource "quillbox", every contact in the service's XMPP
// domain, texts carried in Base64, and the message archive: one XML file per contact, one line per
// message (newest first in files of earlier versions, appended in the order archived since):
//
//   <?xml version="1.0" encoding="UTF-8" ?>
//   <messages>
//   <message published="false" uuid=".." status="unread" to=".." from=".." added="46000.5"><subject>..</subject><body>..</body></message>
//   </messages>
//
// subject and body hold the Base64 texts as sent or received; added is the date-time number written
// with "." whatever the locale. An archive file that does not parse is moved aside (a name ending
// in ".unreadable-<time>") before a new one is started, never overwritten.
//
// Messages sent and received are archived without waiting: their files are written by a thread of
// the archive's own, several messages of a contact at a time, appended at the file's end (before
// the root's end tag) so that a message costs its own line, not the file; readers give them
// newest first. At most a bounded number wait to be written: beyond it the archiving caller waits.
// Every read of the archive (and ArchiveMessage itself) first waits until what was handed over is
// written, so it sees every message archived before it.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "publishing/JabberClient.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace xmpp {

// An archive file that does not parse; the message is the parser's reason and the file.
class EArchiveError : public Exception {
public:
    using Exception::Exception;
};

class TqxMessage {
public:
    QString To;
    QString Body;
    QString Subject;
    QString From;
    TDateTime Added = 0;
    uint8_t Status = 1; // 0 read, 1 unread, 2 to be deleted from the archive
    QString Uuid;
    bool Published = false;

    void SetUnread(uint8_t status) { Status = status; }
};

class TqxMessages {
public:
    QString ArchiveFolder; // "" = the default folder, taken on first use

    TqxMessage *Add();
    TqxMessage *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    int Count() const { return int(m_items.size()); }
    void AddMessage(const TqxMessage &message);

    // The contact's file: local part + "@" + domain + ".xml" without characters invalid in file
    // names, in the archive folder.
    QString ArchiveFileOf(const QString &jid);
    // Adds the messages of one file whose added lies within the bounds (0 = no bound); with
    // unpublishedOnly only those not yet published. A missing file adds nothing; one that does not
    // parse raises EArchiveError.
    void LoadFile(const QString &path, bool unpublishedOnly, TDateTime lower, TDateTime upper);
    // Writes status and published flag back into the archive (status 2 removes the message).
    // Errors are ignored.
    void SaveMessage(const TqxMessage &message);
    void SaveAll(bool markPublished);
    QString ExportXml() const;
    // Base64 text to plain; empty, or not Base64, gives "".
    static QString DecodeText(const QString &text);

private:
    QString folder();
    std::vector<std::unique_ptr<TqxMessage>> m_items;
};

} // namespace xmpp

class TQuillboxJabber : public TqxJabberClient {
public:
    TQuillboxJabber();
    ~TQuillboxJabber() override; // returns once its messages are archived

    bool ArchiveEnabled = false;
    QString ArchiveFolder;  // "" = TqxHelper::GetArchiveFolder()
    QString ServiceDomain;  // the service's XMPP domain; "" = Host

    // Messaging through the user's own XMPP server (no maker's service): contacts keep their own
    // domain, and only a bare name gets the account's domain.
    bool AnyDomain = false;

    // The text before the first "@" (all of it without one) + "@" + the service's XMPP domain; with
    // AnyDomain an address that holds "@" stays as it is.
    QString ForceServiceDomain(const QString &jid) const;

    bool Connected() const override;
    void AddRosterItem(const QString &jid, const QString &group, const QString &name) override;
    void UpdateRosterItem(const QString &jid, const TStringList &groups, const QString &name) override;
    // Subject and body go out in Base64; with the archive on, a message written to the server is
    // archived (status read). One that was not written is not archived and gives false.
    bool SendMessage(const QString &to, const QString &body, const QString &subject, const QString &language,
                     int kind) override;
    // Archives (status unread) what arrived as it arrived, then delivers the decoded texts.
    void IncomingMessage(const QString &body, const QString &subject, const QString &from, const QString &to,
                         const QString &language, int kind) override;

    // Adds one message to its contact's file (nothing when neither text is longer than 4
    // characters) and returns once it is written. from "" means an outgoing message (from becomes
    // the user's JID).
    void ArchiveMessage(const QString &body, const QString &subject, const QString &from, const QString &to,
                        int status);
    // Returns once every message archived so far is in its file.
    static void FlushArchive();
    // What the archive's writer did in this process: bytes written to archive files, and the most
    // messages that waited to be written at once.
    struct TArchiveCounters {
        qint64 BytesWritten = 0;
        int MostQueued = 0;
    };
    static TArchiveCounters ArchiveCounters();
    QString EnsureArchiveFolder();

    // Messages of the contacts (all archive files for none) from 2006-01-01 up to now.
    std::unique_ptr<xmpp::TqxMessages> LoadArchive(const QStringList *contacts);
    std::unique_ptr<xmpp::TqxMessages> LoadMessagesBetween(const QStringList *contacts, TDateTime lower, TDateTime upper);
    std::unique_ptr<xmpp::TqxMessages> LoadMessagesFrom(const QStringList *contacts, bool unpublishedOnly,
                                                        TDateTime lower, TDateTime upper);
    std::unique_ptr<xmpp::TqxMessages> LoadContactMessages(const QString &jid, bool unpublishedOnly);

private:
    // queued: handed to the archive's writer without waiting for the file.
    void archive(const QString &body, const QString &subject, const QString &from, const QString &to, int status,
                 bool queued);
};
