/*
 * Fetches blog comments that arrive as mails, stores them with their posts and deletes those mails
 * from the server. CommentMailboxes lists the boxes and TCommentMailCheck::Run goes through them:
 * a mail passes from the subject test through bodyText and ReadCommentMail to a lookup of its
 * post. A new comment goes to the store through writer and also into the copy held by lookup, and
 * the two must stay in step for duplicates to be noticed. Deletion comes last, so a mail that
 * could not be used or stored is not deleted.
 */
#include "publishing/CommentMails.h"

#include "core/Stringutils.h"
#include "feeds/MimeMessage.h"
#include "platform/net/Pop3Client.h"
#include "platform/rtl/SysUtils.h"
#include "publishing/BlogComments.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"

#include <QRandomGenerator>

namespace comment_mails {

bool IsCommentSubject(const QString &subject) { return subject.startsWith(SubjectTag, Qt::CaseSensitive); }

// The tag is cut out once, and the trimmed rest is the key that Run looks up as the post's Guid.
QString KeyOfSubject(const QString &subject)
{
    QString rest = subject;
    const int at = int(rest.indexOf(SubjectTag, 0, Qt::CaseInsensitive));
    if (at >= 0)
        rest.remove(at, SubjectTag.size());
    return rest.trimmed();
}

QString AuthorUrlOf(const QString &piece)
{
    QString url = piece.trimmed();
    if (!url.contains(QLatin1String("http://")))
        url.prepend(QStringLiteral("http://"));
    return TStringutils::IsUrl(url) ? url : QString();
}

std::optional<CommentMail> ReadCommentMail(const QString &subject, const QString &body)
{
    if (!IsCommentSubject(subject))
        return std::nullopt;
    CommentMail mail;
    mail.key = KeyOfSubject(subject);
    QString flat = body;
    // The pair is replaced first, so that it becomes one space and not two.
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    flat.replace(u'\r', u' ');
    flat.replace(u'\n', u' ');
    // Empty pieces count, so that a missing e-mail does not move the text.
    const QStringList pieces = flat.split(u'|');
    // The pieces are name, e-mail, address, text and, when present, date. "Ann|||Nice post" splits
    // into four with the middle two empty and is accepted; "Ann|Nice post" gives only two and is
    // refused, as is a mail without a key or with a blank text.
    if (mail.key.isEmpty() || pieces.size() < 4 || pieces[3].trimmed().isEmpty())
        return std::nullopt;
    mail.authorName = pieces[0];
    mail.authorEmail = pieces[1].trimmed();
    mail.authorUrl = AuthorUrlOf(pieces[2]);
    mail.text = pieces[3];
    mail.date = pieces.size() > 4 ? pieces[4].trimmed() : QString(); // the mail's last line break
    return mail;
}

} // namespace comment_mails

std::vector<TCommentMailbox> CommentMailboxes(const TBlogs &blogs)
{
    std::vector<TCommentMailbox> boxes;
    for (int i = 0; i < blogs.Count(); ++i) {
        // The cast gives null for the other kinds of blog; only TFtpBlog has comment settings.
        const auto *ftp = dynamic_cast<const TFtpBlog *>(blogs.GetItem(i));
        if (ftp && ftp->CommentsEnabled)
            boxes.push_back({ftp->Name, ftp->CommentsPop3, ftp->CommentsEmail, ftp->CommentsPassword});
    }
    return boxes;
}

namespace {

QString bodyText(const plat::MimeMessage &message)
{
    // The message's own text comes first, then the first plain part, then the first part of
    // whatever type. A mail with none of these gives an empty text, which ReadCommentMail refuses.
    if (!message.text.isEmpty())
        return message.text;
    for (const auto &part : message.parts)
        if (part.contentType == u"text/plain")
            return part.text;
    return message.parts.isEmpty() ? QString() : message.parts.first().text;
}

bool alreadyStored(const TPublishItem &post, const TBlogComment &comment)
{
    if (!post.Comments)
        return false;
    for (int i = 0; i < post.Comments->Count(); ++i) {
        const TBlogComment *stored = post.Comments->GetItem(i);
        // Only values taken from the mail are compared. Url and CommentId are made from the clock,
        // the former also from a random number, so they can differ for the same mail. Body must be
        // passed in HTML-escaped, the form in which Run stores it.
        if (stored->AuthorName == comment.AuthorName && stored->AuthorEmail == comment.AuthorEmail
            && stored->Body == comment.Body && stored->DateCreated == comment.DateCreated)
            return true;
    }
    return false;
}

} // namespace

int TCommentMailCheck::Run(const std::vector<TCommentMailbox> &mailboxes)
{
    using namespace comment_mails;
    FoundCount = 0;
    StoredCount = 0;
    Errors.clear();
    // Called before the early return, so that a listener starts from zero even when there is no
    // mailbox to read.
    if (OnFound)
        OnFound(0);
    if (mailboxes.empty())
        return 0;
    const auto now = [this] { return Clock ? Clock() : plat::Now(); };

    // Every post is looked up, not only those of the calendar's range: a comment on an older post
    // must not be lost. The lookup copy also keeps what was stored during this check.
    TLocalXML lookup(DataFolder);
    TLocalXML writer(DataFolder);
    if (Clock) {
        lookup.Clock = Clock;
        writer.Clock = Clock;
    }
    lookup.LoadAllItems();

    for (const TCommentMailbox &box : mailboxes) {
        if (m_stop.load())
            break;
        plat::Pop3Client pop;
        // The try covers one mailbox: a failed login or a broken connection becomes a line in
        // Errors under the blog's name, and the next mailbox still gets its turn.
        try {
            pop.setServer(box.server);
            pop.setUserName(box.user);
            pop.setPassword(box.password);
            if (!CaFile.isEmpty())
                pop.setCaFile(CaFile);
            pop.setConnectTimeout(TimeoutMs);
            pop.setReadTimeout(TimeoutMs);
            pop.setDeadline(DeadlineMs);
            pop.setLowSpeedLimit(LowSpeedBytes, LowSpeedSeconds);
            pop.setMaxMessageSize(MaxMailBytes);
            pop.setStopFlag(&m_stop);
            pop.connect();
            const int waiting = pop.messageCount();
            // A server may claim any number: only the first MaxMessages are read this time.
            const int count = qMin(waiting, qMax(0, MaxMessages));
            // With 500 mails waiting and MaxMessages at 200, count is 200 and the surplus is
            // reported. A negative MaxMessages counts as 0.
            if (waiting > count)
                Errors << box.blogName + QStringLiteral(": %1 mails are waiting; the first %2 were read, the rest wait for the next check")
                                             .arg(waiting)
                                             .arg(count);
            // POP3 keeps message numbers fixed during a session, even after deletions, so counting
            // upwards skips no mail.
            for (int number = 1; number <= count && !m_stop.load(); ++number) {
                if (OnProgress)
                    OnProgress(number, count);
                QByteArray raw;
                try {
                    raw = pop.message(number);
                } catch (const plat::EPop3TooLarge &) {
                    // Raised again only to give the text the mail's number and the limit; the
                    // handler at the end of the mailbox puts it into Errors.
                    throw plat::EPop3TooLarge(QStringLiteral("Mail %1 is larger than %2 KB and is no comment mail; it was left on the server")
                                                  .arg(number)
                                                  .arg(MaxMailBytes / 1024),
                                              0);
                }
                const plat::MimeMessage message = plat::MimeMessage::parse(raw);
                if (OnSubject)
                    OnSubject(message.subject);
                if (!IsCommentSubject(message.subject))
                    continue;
                // Counted by subject alone, so malformed mails, unknown posts and duplicates are
                // included and FoundCount can be higher than StoredCount.
                ++FoundCount;
                if (OnFound)
                    OnFound(FoundCount);
                const std::optional<CommentMail> mail = ReadCommentMail(message.subject, bodyText(message));
                if (!mail)
                    continue; // malformed: kept on the server
                TPublishItem *post = lookup.FindItemByGuid(mail->key);
                if (!post)
                    continue; // no such post here: kept for a later check
                TBlogComment comment;
                comment.AuthorName = mail->authorName;
                comment.AuthorEmail = mail->authorEmail;
                comment.AuthorUrl = mail->authorUrl;
                comment.Published = false;
                comment.DateCreated = mail->date;
                // Escaped before alreadyStored is asked, because the stored comments hold the
                // escaped form; with the raw text, a repeated mail containing "<" would not be
                // recognised.
                comment.Body = mail->text.toHtmlEscaped();
                if (!alreadyStored(*post, comment)) {
                    // The anchor is the whole day number followed by a random number from 1000 to
                    // 9998: day 45000 and 1234 give "#c450001234".
                    comment.Url = post->Guid + QStringLiteral("#c") + QString::number(plat::Trunc(now()))
                                  + QString::number(QRandomGenerator::global()->bounded(1000, 9999));
                    comment.CommentId = TBlogComments::CommentIdFor(now());
                    // The store comes first. If this throws, the copy in lookup and StoredCount
                    // stay as they were and the mail is not deleted, so a later check can try it
                    // again.
                    writer.AddCommentToItem(post->Guid, comment);
                    post->EnsureComments()->AddComment(comment.AuthorName, comment.AuthorEmail, comment.AuthorUrl,
                                                       comment.Published, comment.CommentId, comment.DateCreated,
                                                       comment.Url, comment.Body);
                    ++StoredCount;
                }
                // Reached for duplicates too: a mail whose comment was stored earlier but which is
                // still in the box is removed without storing it twice.
                pop.deleteMessage(number);
            }
        } catch (const std::exception &error) {
            Errors << box.blogName + QStringLiteral(": ") + QString::fromUtf8(error.what());
        }
        // Runs after a failure as well, since the handler above does not leave the loop.
        pop.disconnect();
    }
    return FoundCount;
}
