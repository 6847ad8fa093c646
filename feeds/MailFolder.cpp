// GLib's headers name a member "signals", which Qt's headers define as a macro: GMime comes first.
#include <gmime/gmime.h>

#include "feeds/MailFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <mutex>

namespace plat {

namespace {

// GMime must be initialised before its other functions are used. Both ParseMailMessage and
// ReadMailFolder start here, and call_once lets them do so repeatedly and from several threads.
void initGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Either directory is enough, so a folder that has only "new" still counts.
bool isMaildir(const QString &folder)
{
    const QDir dir(folder);
    return dir.exists(QStringLiteral("cur")) || dir.exists(QStringLiteral("new"));
}

int countMboxMessages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    while (!f.atEnd()) {
        // readLine takes a whole line, so the separator is looked for at line starts only. Nothing
        // is parsed, which keeps counting cheap.
        if (f.readLine().startsWith("From "))
            ++count;
    }
    return count;
}

// Lists "cur" before "new", each by file name. "tmp" is left out because a Maildir keeps
// unfinished deliveries there. Counting and reading both use this list.
QStringList maildirMessages(const QString &folder)
{
    QStringList files;
    for (const char *sub : {"cur", "new"}) {
        QDir dir(folder + u'/' + QLatin1String(sub));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

void collectMbox(const QString &file, QList<MailFolder> &out)
{
    // Appended before the recursion, which puts a folder ahead of its sub-folders.
    out.append(MailFolder{file, false, countMboxMessages(file)});
    const QDir sub(file + QStringLiteral(".sbd"));
    if (!sub.exists())
        return;
    // Only files are followed: for "Inbox", the file "Inbox.sbd/Work" is collected, and
    // "Inbox.sbd/Work.sbd" is then reached through it.
    for (const QFileInfo &info : sub.entryInfoList(QDir::Files, QDir::Name)) {
        if (info.suffix().compare(QLatin1String("msf"), Qt::CaseInsensitive) != 0) // index files of the mail program
            collectMbox(info.filePath(), out);
    }
}

void collectMaildir(const QString &folder, QList<MailFolder> &out)
{
    out.append(MailFolder{folder, true, int(maildirMessages(folder).size())});
    const QDir dir(folder);
    // Maildir sub-folders often have names with a leading dot, such as ".Sent", which QDir lists
    // only with the Hidden flag.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        const QString name = info.fileName();
        // The three directories hold this folder's own messages. A symbolic link could lead back
        // to a parent and make the recursion endless.
        if (name == QLatin1String("cur") || name == QLatin1String("new") || name == QLatin1String("tmp") ||
            info.isSymLink())
            continue;
        if (isMaildir(info.filePath()))
            collectMaildir(info.filePath(), out);
    }
}

// The pointers are borrowed from the message and are valid only while it lives.
struct BodySearch {
    GMimeObject *plain = nullptr;
    GMimeObject *html = nullptr;
};

void findBody(GMimeObject *, GMimeObject *part, gpointer data)
{
    auto *search = static_cast<BodySearch *>(data);
    // The type test comes first because the cast to GMimePart is valid only for a part.
    if (!GMIME_IS_TEXT_PART(part) || g_mime_part_is_attachment(GMIME_PART(part)))
        return;
    GMimeContentType *type = g_mime_object_get_content_type(part);
    // The first part of each kind stays; later ones do not replace it.
    if (!search->plain && g_mime_content_type_is_type(type, "text", "plain"))
        search->plain = part;
    else if (!search->html && g_mime_content_type_is_type(type, "text", "html"))
        search->html = part;
}

MailText textOf(GMimeMessage *message)
{
    MailText mail;
    if (const char *subject = g_mime_message_get_subject(message))
        mail.subject = QString::fromUtf8(subject);
    BodySearch search;
    g_mime_message_foreach(message, findBody, &search);
    if (GMimeObject *mime = g_mime_message_get_mime_part(message); mime && GMIME_IS_TEXT_PART(mime) && !search.plain &&
                                                                  !search.html)
        search.plain = mime; // a single-part message without a content type
    // Plain text wins wherever it stands: with HTML first and plain text second, the plain part
    // becomes the body and bodyIsHtml stays false.
    GMimeObject *part = search.plain ? search.plain : search.html;
    if (part) {
        // The returned string belongs to the caller, hence the g_free once it is copied.
        if (char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(part))) {
            mail.body = QString::fromUtf8(text);
            g_free(text);
        }
        mail.bodyIsHtml = !search.plain;
    }
    return mail;
}

} // namespace

QList<MailFolder> CollectMailFolders(const QString &path)
{
    QList<MailFolder> out;
    const QFileInfo info(path);
    // Any regular file is taken as an mbox, whatever its name or contents.
    if (info.isFile())
        collectMbox(info.filePath(), out);
    else if (info.isDir() && isMaildir(path))
        collectMaildir(info.filePath(), out);
    return out;
}

MailText ParseMailMessage(const QByteArray &raw)
{
    initGMime();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    // The parser holds its own reference to the stream, so this gives up only the local one.
    g_object_unref(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    MailText mail;
    if (message) {
        // textOf copies the strings out, so the message can be released right after it.
        mail = textOf(message);
        g_object_unref(message);
    }
    return mail;
}

void ReadMailFolder(const MailFolder &folder, const std::function<bool(const MailText &)> &take)
{
    initGMime();
    if (folder.maildir) {
        for (const QString &file : maildirMessages(folder.path)) {
            QFile f(file);
            // Mail programs move and rename Maildir files, so one that was listed may be gone by
            // now; it is skipped.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            if (!take(ParseMailMessage(f.readAll())))
                return;
        }
        return;
    }
    const int fd = ::open(QFile::encodeName(folder.path).constData(), O_RDONLY | O_CLOEXEC);
    // Thrown before any GMime object exists, so there is nothing to release.
    if (fd < 0)
        throw EMailFolderError(QStringLiteral("Cannot read the mail folder %1").arg(folder.path));
    GMimeStream *stream = g_mime_stream_fs_new(fd); // owns the descriptor
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    g_object_unref(stream);
    // Has to precede the first message: in the default format the parser would not split the file
    // at its "From " lines.
    g_mime_parser_set_format(parser, GMIME_FORMAT_MBOX);
    while (!g_mime_parser_eos(parser)) {
        GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
        if (!message)
            break;
        const MailText mail = textOf(message);
        // The mail has its own copies of the strings, so the message is released before the
        // callback runs, whatever that answers.
        g_object_unref(message);
        if (!take(mail))
            break;
    }
    g_object_unref(parser);
}

} // namespace plat
