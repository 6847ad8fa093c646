#pragma once
// Comment mails: a blog published as a static site by FTP has no server of its own for reader
// comments; each comment arrives as an e-mail in the mailbox the blog's settings name. The check
// logs in to every such mailbox, turns each comment mail into a comment of its post in the post
// store, and deletes the mail once its comment is stored.
//
//   subject  "[QUILLBOX]" at the very start, then the post's key
//   body     author name | author e-mail | author address | comment text | date
//
// Comments are outside input: the text is kept HTML-escaped, so that whatever shows or publishes
// it as HTML shows the text and runs nothing; an author address that is no web address is dropped.
//
// A mail is deleted only after its comment is stored (or found stored already, so a mail read
// twice gives one comment). A mail whose body does not hold the pieces, or whose post is not in
// the store, stays on the server untouched. An error ends the work on that mailbox only.
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class TBlogs;

namespace comment_mails {

inline const QString SubjectTag = QStringLiteral("[QUILLBOX]");

// The tag, exactly so, at the start of the subject.
bool IsCommentSubject(const QString &subject);
// The subject after the first occurrence of the tag (any case) is removed, trimmed.
QString KeyOfSubject(const QString &subject);

struct CommentMail {
    QString key;
    QString authorName;  // untrimmed
    QString authorEmail; // trimmed
    QString authorUrl;   // "http://" put in front when missing; empty when no web address
    QString text;        // as written
    QString date;        // as written, without the blanks around it
};
// Nothing for a mail that is not a comment mail or lacks a key or the comment text.
std::optional<CommentMail> ReadCommentMail(const QString &subject, const QString &body);
QString AuthorUrlOf(const QString &piece);

} // namespace comment_mails

// One mailbox to read: an FTP blog with comment mail switched on.
struct TCommentMailbox {
    QString blogName;
    QString server; // the POP3 host as the settings give it
    QString user;   // the mailbox address
    QString password;
};
std::vector<TCommentMailbox> CommentMailboxes(const TBlogs &blogs);

// The check itself; blocking, for a worker thread. The events are raised on the thread that runs it.
class TCommentMailCheck {
public:
    QString DataFolder; // of the post store, ending with "/"
    QString CaFile;     // certificates to trust in place of the system's (empty: the system's)
    int TimeoutMs = 30000;
    // Bounds of one mailbox's session: a comment mail is a few kilobytes, so a larger mail ends
    // the mailbox's check with an error (the mail stays on the server); at most MaxMessages mails
    // are read per check (the rest wait for the next one); the session ends after DeadlineMs.
    qint64 MaxMailBytes = 1024 * 1024;
    int MaxMessages = 1000;
    int DeadlineMs = 5 * 60 * 1000;
    int LowSpeedBytes = 64, LowSpeedSeconds = 30;

    std::function<void(const QString &subject)> OnSubject;
    std::function<void(int found)> OnFound;
    std::function<void(int position, int maximum)> OnProgress;
    std::function<TDateTime()> Clock; // the comments' key and the store's walks; now when empty

    // Reads every mailbox in order; answers the number of comment mails seen.
    int Run(const std::vector<TCommentMailbox> &mailboxes);
    // From any thread: the command under way ends, no further mail or mailbox is read.
    void Cancel() { m_stop.store(true); }
    bool Cancelled() const { return m_stop.load(); }

    int FoundCount = 0;
    int StoredCount = 0;
    QStringList Errors; // one line per mailbox that failed, without its password

private:
    std::atomic<bool> m_stop{false};
};
