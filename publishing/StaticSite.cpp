/*
 * Turns a template and a list of posts into a blog's folder of HTML pages and an RSS feed. Build
 * drives the run: it sorts the posts, fills the site-wide tags once in prepare, and hands that
 * text to the writers of the archive, the index with the feed, and the single posts. Each writer
 * drops the blocks meant for other page kinds, splits the rest at the Blogger block and repeats
 * the middle part per post through RenderItem. Local pictures and media are copied into the folder
 * while posts are rendered, and writePage puts each page on disk. PostPages holds the post pages
 * of the latest run.
 */
#include "publishing/StaticSite.h"

#include "feeds/qxRSS.h"
#include "platform/rtl/Exception.h"
#include "publishing/BlogComments.h"
#include "publishing/Blogs.h"
#include "publishing/PublishItem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>

namespace {

// Paths and links are joined by plain concatenation in this class, so both bases must end in a
// slash. Empty text becomes "/".
QString withSlash(QString text)
{
    text = text.trimmed();
    if (!text.endsWith(u'/'))
        text += u'/';
    return text;
}

// The date a post is filed and shown under: created, else modified; 0 when it has neither.
TDateTime postDate(const TPublishItem &post)
{
    return post.DateCreated > 0 ? post.DateCreated : post.DateModified > 0 ? post.DateModified : 0;
}

QString encodeSegments(const QString &relative)
{
    // Each piece is encoded on its own because encoding the whole path would also turn the slashes
    // into "%2F". "a b/c.htm" becomes "a%20b/c.htm".
    QStringList pieces = relative.split(u'/');
    for (QString &piece : pieces)
        piece = QString::fromLatin1(QUrl::toPercentEncoding(piece));
    return pieces.join(u'/');
}

bool sameBytes(const QString &a, const QString &b)
{
    // The sizes are compared before the contents are read, which spares reading large media that
    // differ in length. A file that cannot be opened counts as different.
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    return fa.readAll() == fb.readAll();
}

} // namespace

TStaticSite::TStaticSite(const QString &dataFolder, const TQuillboxBlog &blog)
    : m_dataFolder(withSlash(dataFolder)), m_blog(blog)
{
    // The blog's name is cleaned like a post title so that it stays a single folder name. If
    // nothing is left of it, the second argument acts as the key and the folder is "post-blog".
    m_site = m_dataFolder + QStringLiteral("publish/") + SafeFileTitle(blog.Name, QStringLiteral("blog")) + u'/';
    m_link = withSlash(blog.Link);
}

// ---- the template mark-up ----

QString TStaticSite::GetBlockContent(const QString &name, const QString &text)
{
    // Returns what lies between the first start mark and the first end mark, matched with case.
    // For "a<X>b</X>c" the marks are found at 1 and 5, so one character is taken from position 4:
    // "b". A missing mark, or an end before the start, gives an empty string, the same as an empty
    // block.
    const QString open = u'<' + name + u'>';
    const QString close = QStringLiteral("</") + name + u'>';
    const int start = int(text.indexOf(open));
    const int end = int(text.indexOf(close));
    if (start < 0 || end < 0 || end < start + open.size())
        return QString();
    return text.mid(start + open.size(), end - start - open.size());
}

QString TStaticSite::ReplaceBlock(const QString &text, const QString &name, const QString &replacement)
{
    // Replaces the first block of that name together with its marks. The end is searched from the
    // start mark on, so an earlier stray end mark is passed over; if either mark is missing the
    // text comes back unchanged.
    const QString open = u'<' + name + u'>';
    const QString close = QStringLiteral("</") + name + u'>';
    const int start = int(text.indexOf(open));
    const int end = int(text.indexOf(close, start < 0 ? 0 : start));
    if (start < 0 || end < 0)
        return text;
    return text.left(start) + replacement + text.mid(end + close.size());
}

QString TStaticSite::RemoveBlocks(const QString &text, const QString &name)
{
    // Removes each complete block with its content. Blocks of one name cannot nest, as the first
    // end mark after a start closes it.
    const QString open = u'<' + name + u'>';
    const QString close = QStringLiteral("</") + name + u'>';
    QString result = text;
    int from = 0;
    for (;;) {
        const int start = int(result.indexOf(open, from));
        if (start < 0)
            break;
        const int end = int(result.indexOf(close, start));
        if (end < 0)
            break; // a block without its end stays
        result.remove(start, end + close.size() - start);
        // After the removal the following text has moved to start, so the search goes on there. In
        // "a<X>b</X>c<X>d</X>" the first pass leaves "ac<X>d</X>" and the second "ac".
        from = start;
    }
    return result;
}

QString TStaticSite::RemoveMarks(const QString &text, const QString &name)
{
    // Drops the marks and keeps what they enclose, for blocks that apply to the page being made:
    // "<ItemPage>a</ItemPage>" becomes "a".
    QString result = text;
    result.remove(u'<' + name + u'>');
    result.remove(QStringLiteral("</") + name + u'>');
    return result;
}

QString TStaticSite::ReplaceTag(const QString &text, const QString &tag, const QString &value)
{
    // Tags are matched without regard to case, unlike the block marks, so "<$blogtitle$>" works in
    // a template but "<blogger>" does not.
    QString result = text;
    return result.replace(tag, value, Qt::CaseInsensitive);
}

// Cuts a page into the text before the posts, the pattern for one post and the text after them.
// Without the block the whole text is Head and the empty Body makes posts render as nothing.
TStaticSite::TBody TStaticSite::SplitAtBloggerBlock(const QString &text)
{
    const QString open = QStringLiteral("<Blogger>");
    const QString close = QStringLiteral("</Blogger>");
    TBody parts;
    const int start = int(text.indexOf(open));
    if (start < 0) {
        parts.Head = text;
        return parts;
    }
    int end = int(text.indexOf(close, start));
    // A block that is never closed reaches to the end of the text; the qMin below then keeps the
    // start of Tail within bounds, and Tail is empty.
    if (end < 0)
        end = int(text.size());
    parts.Head = text.left(start);
    parts.Body = text.mid(start + open.size(), end - start - open.size());
    parts.Tail = text.mid(qMin(int(text.size()), end + int(close.size())));
    return parts;
}

// Repeats the first block of that name once per entry, replacing each tag by its value with case
// respected. No entries means the block disappears. Values are put in one after another, so they
// must be escaped already: a raw "<$...$>" in one value could be replaced by a later tag.
QString TStaticSite::RepeatBlock(const QString &text, const QString &name,
                                 const QList<QList<QPair<QString, QString>>> &entries)
{
    const QString open = u'<' + name + u'>';
    if (!text.contains(open) || !text.contains(QStringLiteral("</") + name + u'>'))
        return text;
    const QString content = GetBlockContent(name, text);
    QString repeated;
    for (const auto &entry : entries) {
        QString one = content;
        for (const auto &tag : entry)
            one.replace(tag.first, tag.second);
        repeated += one;
    }
    return ReplaceBlock(text, name, repeated);
}

// ---- values ----

QString TStaticSite::Escape(const QString &text)
{
    QString out;
    // One pass over the characters means that an "&" added for one of them is not escaped again.
    // Both kinds of quotes are covered, so the result also fits inside attributes.
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString TStaticSite::SafeUrl(const QString &address)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed);
    const QString scheme = url.scheme().toLower();
    // Only addresses with one of these schemes are passed on. A relative address has no scheme and
    // becomes "#", as do an empty one and "javascript:" links.
    if (url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto"))
        return Escape(trimmed);
    return QStringLiteral("#");
}

// Makes one file name from free text, without an extension. "What? A/B..." loses "?" and "/", then
// the dots at the end, and becomes "What AB".
QString TStaticSite::SafeFileTitle(const QString &title, const QString &guid)
{
    QString name;
    for (const QChar c : title) {
        if (c.unicode() < 32 || c.unicode() == 127 || QStringLiteral("\"*/:<>?\\|").contains(c))
            continue;
        name += c;
    }
    name = name.trimmed();
    // Leading dots go, so a title can produce neither ".." nor a hidden file.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // The cut to 120 characters can expose a new blank at the end, hence the second trim. Trailing
    // dots are dropped after the cut for the same reason.
    name = name.left(120).trimmed();
    while (name.endsWith(u'.'))
        name.chop(1);
    // A title of only forbidden characters or dots ends up here. Its guid keeps letters, digits
    // and hyphens, so "{12-ab}" gives "post-12-ab"; with no usable guid the name is "post".
    if (name.isEmpty()) {
        QString key = guid;
        key.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")));
        name = QStringLiteral("post") + (key.isEmpty() ? QString() : u'-' + key);
    }
    return name;
}

QString TStaticSite::RfcDate(TDateTime value)
{
    const QDateTime at = plat::QDateTimeFromDateTime(value);
    // The offset is handled in minutes and its sign is written apart, so -210 becomes 3 hours and
    // 30 minutes and prints as "-0330". The C locale keeps day and month names English, as feed
    // readers expect.
    const int offset = at.offsetFromUtc() / 60;
    const int hours = qAbs(offset) / 60, minutes = qAbs(offset) % 60;
    return QLocale::c().toString(at, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + (offset < 0 ? u'-' : u'+')
           + QStringLiteral("%1%2").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0'));
}

QString TStaticSite::GetMetaData()
{
    return QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />"
                          "<meta name=\"MSSmartTagsPreventParsing\" content=\"true\" />"
                          "<meta name=\"generator\" content=\"Quillbox\" />");
}

QString TStaticSite::BuildCommentForm(const QString &action, const QString &email, const QString &guid)
{
    // The hidden guid tells the receiving page which post a comment belongs to. The three
    // arguments stand inside attributes and are escaped for that.
    const QStringList lines{
        QStringLiteral("<form method=\"post\" action=\"") + Escape(action) + QStringLiteral("\">"),
        QStringLiteral("<input type=\"hidden\" name=\"guid\" value=\"") + Escape(guid) + QStringLiteral("\">"),
        QStringLiteral("<input type=\"hidden\" name=\"email\" value=\"") + Escape(email) + QStringLiteral("\">"),
        QStringLiteral("<table>"),
        QStringLiteral("<tr><td>Email</td><td><input class=\"commentemail\" type=\"text\" name=\"authoremail\"> "
                       "(required, not shown)</td>"),
        QStringLiteral("<tr><td>Url</td><td><input class=\"commenturl\" type=\"text\" name=\"authorurl\"></td>"),
        QStringLiteral("<tr><td>Name</td><td><input class=\"commentauthor\" type=\"text\" name=\"authorname\"></td>"),
        QStringLiteral("<tr><td valign=\"top\">Comment</td><td><textarea class=\"commenttext\" "
                       "name=\"comment\"></textarea></td>"),
        QStringLiteral("<tr><td>&nbsp;</td><td><input class=\"commentsubmit\" type=\"submit\" value=\"Save\"></td>"),
        QStringLiteral("</table>"),
        QStringLiteral("</form>"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString TStaticSite::StripHeader(const QString &templateText)
{
    QStringList lines = templateText.split(u'\n');
    int open = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // The CR is removed only from the copy being compared, so the remaining lines keep their
        // ends. The header must open and close on lines of their own.
        const QString line = QString(lines[i]).remove(u'\r');
        if (open < 0 && line.compare(QStringLiteral("<!--QUILLBOX"), Qt::CaseInsensitive) == 0) {
            open = i;
        } else if (open >= 0 && line == u"-->") {
            lines.erase(lines.begin() + open, lines.begin() + i + 1);
            return lines.join(u'\n');
        }
    }
    // Reached when there is no header or it is never closed; the template is then used whole
    // instead of losing its text.
    return templateText;
}

QString TStaticSite::LoadTemplate(const QString &name) const
{
    const QString path = m_dataFolder + QStringLiteral("publish/templates/") + name.trimmed();
    QFile file(path);
    // The name must be a plain file name, since a slash could lead out of the templates folder.
    // The tests run left to right, so the file is opened only once the name has passed.
    if (name.trimmed().isEmpty() || name.contains(u'/') || name.contains(u'\\') || !file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open the template ") + path);
    return QString::fromUtf8(file.readAll());
}

// ---- posts ----

bool TStaticSite::ofBlog(const TPublishItem &post) const
{
    // Blogs are matched by name without regard to case, so a post with no blog belongs to none.
    return post.Blog && post.Blog->Name.compare(m_blog.Name, Qt::CaseInsensitive) == 0;
}

// The path of a post's page below the site folder. Permalink and writeItemPages both take it from
// here, which keeps links and files in step. A post titled "Hello" without a date gives
// "undated/Hello.htm"; changing a title or the date it is filed under therefore moves its page.
QString TStaticSite::PageName(const TPublishItem &post) const
{
    const TDateTime date = postDate(post);
    const QString folder = date > 0 ? plat::QDateTimeFromDateTime(date).toString(QStringLiteral("yyyy/MM"))
                                    : QStringLiteral("undated");
    return folder + u'/' + SafeFileTitle(post.Title, post.Guid) + QStringLiteral(".htm");
}

QString TStaticSite::Permalink(const TPublishItem &post) const
{
    return m_link + encodeSegments(PageName(post));
}

// Fills the post pattern for one post. It also copies the post's local media onto the site, so
// rendering writes files, and doing so for the index, the archive and the post's page reuses the
// same copies.
QString TStaticSite::RenderItem(const QString &body, const TPublishItem &post)
{
    const QString content = CopyLocalImages(post.Content);
    const QString permalink = Escape(Permalink(post));
    QString dateText;
    if (postDate(post) > 0) {
        const QDateTime at = plat::QDateTimeFromDateTime(postDate(post));
        const QLocale locale;
        // A time of exactly midnight is taken as a date without a time, and only the date is
        // shown.
        dateText = at.time() == QTime(0, 0)
                       ? locale.toString(at.date(), QLocale::ShortFormat)
                       : locale.toString(at, locale.dateFormat(QLocale::ShortFormat) + u' '
                                                 + locale.timeFormat(QLocale::LongFormat));
    }
    // Comments exist only for a TFtpBlog with them switched on; for other blogs the cast gives
    // null and ftp is not used further.
    const auto *ftp = dynamic_cast<const TFtpBlog *>(&m_blog);
    const bool comments = ftp && ftp->CommentsEnabled;
    const QString title = Escape(post.Title);

    QString text = body;
    text = ReplaceTag(text, QStringLiteral("<$BlogDateHeaderDate$>"), dateText);
    text = ReplaceTag(text, QStringLiteral("<$BlogItemURL$>"), permalink);
    text = ReplaceTag(text, QStringLiteral("<$BlogItemTitle$>"), title);
    // Tags written in the content stay as the user wrote them: the content goes in last of the
    // tags the template's own text holds.
    const QString contentMark = QStringLiteral("\x01QBCONTENT\x01");
    text = ReplaceTag(text, QStringLiteral("<$BlogItemBody$>"), contentMark);
    text = ReplaceTag(text, QStringLiteral("<$BlogItemAuthor$>"), Escape(m_blog.AuthorName));
    text = ReplaceTag(text, QStringLiteral("<$BlogItemAuthorNickname$>"), Escape(m_blog.AuthorName));
    text = ReplaceTag(text, QStringLiteral("<$BlogItemAuthorEmail$>"), Escape(m_blog.AuthorEmail));
    text = ReplaceTag(text, QStringLiteral("<$BlogItemAuthorURL$>"), QString());
    text = ReplaceTag(text, QStringLiteral("<$BlogItemDateTime$>"), dateText);
    text = ReplaceTag(text, QStringLiteral("<$BlogItemNumber$>"), QString());
    text = ReplaceTag(text, QStringLiteral("<$BlogItemPermalinkURL$>"), permalink);
    text = ReplaceTag(text, QStringLiteral("<$BlogItemControl$>"), QString());
    text = ReplaceTag(text, QStringLiteral("<$BlogItemArchiveFileName$>"), QString());
    if (comments) {
        // The 24 is the length of the tag, which the number of comments replaces; a post without a
        // comment list shows 0.
        const int at = int(text.indexOf(QStringLiteral("<$BlogItemCommentCount$>"), 0, Qt::CaseInsensitive));
        if (at >= 0)
            text.replace(at, 24, QString::number(post.Comments ? post.Comments->Count() : 0));
        text = ReplaceTag(text, QStringLiteral("<$BlogItemCreate$>"),
                          BuildCommentForm(m_link + QStringLiteral("blogcomments.asp"), ftp->CommentsEmail, post.Guid));
        text = RemoveMarks(text, QStringLiteral("BlogItemCommentsEnabled"));
    } else {
        // The whole comment block goes first, and then tags that the template has outside it are
        // emptied.
        text = RemoveBlocks(text, QStringLiteral("BlogItemCommentsEnabled"));
        text = ReplaceTag(text, QStringLiteral("<$BlogItemCommentCount$>"), QString());
        text = ReplaceTag(text, QStringLiteral("<$BlogItemCreate$>"), QString());
    }
    for (const char *mark : {"BlogDateHeader", "BlogItemTitle", "BlogItemURL", "MainOrArchivePage", "ItemPage"})
        text = RemoveMarks(text, QString::fromLatin1(mark));
    text = ReplaceTag(text, QStringLiteral("<$BlogURL$>"), Escape(m_link));
    // From here on no tag is replaced in this post, so a tag quoted in an article about templates
    // survives.
    return text.replace(contentMark, content);
}

// Repeats the comment block for each comment that has text. It must run before RenderItem, which
// would otherwise see the block unfilled; with a null list the block vanishes.
QString TStaticSite::FillComments(const TBlogComments *comments, const QString &body) const
{
    QList<QList<QPair<QString, QString>>> entries;
    for (int i = 0; comments && i < comments->Count(); ++i) {
        const TBlogComment *c = comments->GetItem(i);
        if (c->Body.isEmpty())
            continue;
        // Comments come from anyone: their text is shown as text, line breaks kept.
        QString text = Escape(c->Body);
        // The breaks are added after escaping, or "<br />" would itself be shown as text. Turning
        // CR LF into LF first gives one break per line end.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("<br />"));
        const QString author = QStringLiteral("<a href=\"") + SafeUrl(c->Url) + QStringLiteral("\" rel=\"nofollow\">")
                               + Escape(c->AuthorName) + QStringLiteral("</a>");
        entries.append({{QStringLiteral("<$BlogCommentBody$>"), text},
                        {QStringLiteral("<$BlogCommentAuthor$>"), author},
                        {QStringLiteral("<$BlogCommentDeleteIcon$>"), QString()},
                        {QStringLiteral("<$BlogCommentDateTime$>"), Escape(c->DateCreated)},
                        {QStringLiteral("<$BlogCommentNumber$>"), QString::number(c->CommentId)}});
    }
    return RepeatBlock(body, QStringLiteral("BlogItemComments"), entries);
}

// ---- pictures ----

QString TStaticSite::copyLocalFile(const QString &link)
{
    QString path = link.mid(8); // after "file:///"
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    const QFileInfo source(path);
    // A file inside the site's folder (the blog's pictures and media folders) goes up with the
    // site where it lies.
    const QString site = QFileInfo(m_site).canonicalFilePath();
    // The canonical path has links and ".." resolved and is empty for a file that does not exist,
    // hence the empty checks. The added slash keeps a neighbour such as "blog2" from passing as
    // inside "blog".
    const QString canonical = source.canonicalFilePath();
    if (!site.isEmpty() && !canonical.isEmpty() && canonical.startsWith(site + u'/')) {
        QStringList parts = canonical.mid(site.size() + 1).split(u'/');
        for (QString &part : parts)
            part = QString::fromLatin1(QUrl::toPercentEncoding(part));
        return m_link + parts.join(u'/');
    }
    // Pictures go to the site's "images/", sound and video to its "media/"; one copy each, whatever
    // refers to it (the page, the feed's enclosure).
    static const QRegularExpression picture(QStringLiteral("^(jpe?g|png|gif|bmp|webp|svg)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString folder = picture.match(source.suffix()).hasMatch() ? QStringLiteral("images/") : QStringLiteral("media/");
    const QString images = m_site + folder;
    QDir().mkpath(images);
    QString name = source.fileName();
    if (name.isEmpty())
        return QString();
    // A picture of that name from another folder gets a name of its own.
    const QString base = source.completeBaseName(), suffix = source.suffix();
    // Counts up until the name is free or holds the same bytes. If a different "a.png" is there,
    // "a-2.png" is tried, then "a-3.png". Comparing contents lets repeated runs settle on the same
    // file.
    for (int n = 2; QFileInfo::exists(images + name) && !sameBytes(images + name, source.filePath()); ++n)
        name = base + u'-' + QString::number(n) + (suffix.isEmpty() ? QString() : u'.' + suffix);
    // If the file exists here, the loop stopped at an identical copy, which is used again.
    if (!QFileInfo::exists(images + name) && source.isFile()) {
        if (QFile::copy(source.filePath(), images + name)) {
            QFile copy(images + name);
            // A file must be open for its time to be set. The copy gets the present time, so it
            // shows when the file came onto the site and not the age of the source.
            if (copy.open(QIODevice::ReadWrite))
                copy.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        }
    }
    return m_link + folder + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// Collects the addresses first and replaces them in a second step, so the matching always works on
// the original text. Each address is copied once even if the post uses it several times.
QString TStaticSite::CopyLocalImages(const QString &text)
{
    // Pictures the post shows (an img's src) and the sound and video it plays (the src of an
    // audio, video or source element) are copied onto the site; other local files stay where they
    // are.
    static const QRegularExpression source(
        QStringLiteral("<(img|audio|video|source)\\b[^>]*?\\bsrc\\s*=\\s*([\"'])(file:///[^\"']+)\\2"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression picture(QStringLiteral("\\.(jpe?g|png|gif|bmp|webp|svg)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression media(QStringLiteral("\\.(mp3|ogg|oga|opus|wav|m4a|mp4|webm|ogv|flv)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList links;
    for (auto it = source.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString link = m.captured(3).trimmed();
        const bool isPicture = m.captured(1).compare(QLatin1String("img"), Qt::CaseInsensitive) == 0;
        // The extension must fit the element: an img pointing to an ".mp3", or a source element
        // with a ".png", is left alone.
        if ((isPicture ? picture : media).match(link).hasMatch() && !links.contains(link, Qt::CaseInsensitive))
            links << link;
    }
    QString result = text;
    for (const QString &link : links) {
        const QString address = copyLocalFile(link);
        // An empty address means nothing could be named, and the link stays as written. The new
        // address lands in an attribute and is escaped.
        if (!address.isEmpty())
            result.replace(link, Escape(address), Qt::CaseInsensitive);
    }
    return result;
}

QStringList TStaticSite::ListFilesByCreationDay(const QString &folder) const
{
    // A folder that does not exist yet gives an empty list, as on the first publish.
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    const auto day = [](const QFileInfo &f) {
        // Some file systems keep no birth time; the last change stands in for it.
        const QDateTime born = f.birthTime().isValid() ? f.birthTime() : f.lastModified();
        return born.date();
    };
    // The list arrives sorted by name and the sort is stable, so files of the same day stay in
    // name order. Comparing days and not times hides the order in which one run wrote them.
    std::stable_sort(files.begin(), files.end(), [&](const QFileInfo &a, const QFileInfo &b) { return day(a) < day(b); });
    QStringList names;
    for (const QFileInfo &f : files)
        names << f.fileName();
    return names;
}

// ---- the run ----

QString TStaticSite::prepare(QString text, const std::vector<TPost> &posts) const
{
    const QString feed = Escape(m_link + QStringLiteral("rss.xml"));
    const QString feedTag = QStringLiteral("<$BlogSiteFeedUrl$>");
    if (text.contains(QStringLiteral("<BlogSiteFeed>"))) {
        // The address is put into the block before ReplaceBlock sets the content back without its
        // marks. A feed tag elsewhere in the template is handled afterwards.
        QString block = GetBlockContent(QStringLiteral("BlogSiteFeed"), text);
        const int at = int(block.indexOf(feedTag, 0, Qt::CaseInsensitive));
        if (at >= 0)
            block.replace(at, feedTag.size(), feed);
        text = ReplaceBlock(text, QStringLiteral("BlogSiteFeed"), block);
    }
    const int at = int(text.indexOf(feedTag, 0, Qt::CaseInsensitive));
    if (at >= 0)
        text.replace(at, feedTag.size(), feed);

    // The member profile names what the user filled in: a profile never filled in (male is the
    // box's first choice, an age of 0) says nothing, and "not told" is not told.
    const TBlogProfile &profile = m_blog.Profile;
    const bool filled = profile.Age > 0 || !profile.Interests.trimmed().isEmpty() ||
                        !profile.Location.trimmed().isEmpty() || !profile.AboutMe.trimmed().isEmpty() ||
                        !profile.NickName.trimmed().isEmpty() || !profile.Url.trimmed().isEmpty() ||
                        profile.Gender == 1;
    QStringList member;
    // With Gender 0 and everything else empty, filled is false and no line appears. With Gender 0
    // and an Age of 30 there are two lines, gender and age. A value above 1 gives no gender line
    // even in a filled profile.
    if (filled && profile.Gender <= 1) {
        QString gender;
        GenderToText(profile.Gender, gender);
        member << QStringLiteral("Gender:%1 ").arg(Escape(gender));
    }
    if (profile.Age > 0)
        member << QStringLiteral("Age: %1").arg(profile.Age);
    if (!profile.Interests.trimmed().isEmpty())
        member << QStringLiteral("Interests: %1").arg(Escape(profile.Interests));
    const QList<QPair<QString, QString>> tags{
        {QStringLiteral("<$BlogPageTitle$>"), Escape(m_blog.Name)},
        {QStringLiteral("<$BlogTitle$>"), Escape(m_blog.Name)},
        {QStringLiteral("<$BlogMetaData$>"), GetMetaData()},
        {QStringLiteral("<$BlogDescription$>"), Escape(m_blog.Description)},
        {QStringLiteral("<$BlogSiteFeedLink$>"), QString()},
        {QStringLiteral("<$BlogOwnerFirstName$>"), QString()},
        {QStringLiteral("<$BlogOwnerLastName$>"), QString()},
        {QStringLiteral("<$BlogOwnerEmail$>"), Escape(m_blog.AuthorEmail)},
        {QStringLiteral("<$BlogOwnerFullName$>"), Escape(m_blog.AuthorName)},
        {QStringLiteral("<$BlogOwnerPhotoUrl$>"), QString()},
        {QStringLiteral("<$BlogOwnerNickname$>"), Escape(m_blog.Profile.NickName)},
        {QStringLiteral("<$BlogOwnerLocation$>"), Escape(m_blog.Profile.Location)},
        {QStringLiteral("<$BlogOwnerAboutMe$>"), Escape(m_blog.Profile.AboutMe)},
        {QStringLiteral("<$BlogOwnerProfileURL$>"), SafeUrl(m_blog.Profile.Url)},
        {QStringLiteral("<$BlogMemberProfile$>"), member.join(QStringLiteral("<br>"))},
        {QStringLiteral("<$BlogURL$>"), Escape(m_link)},
    };
    // The tags are replaced one after another. The user's texts are escaped, so a tag typed into
    // the description is not expanded by a later round.
    for (const auto &tag : tags)
        text = ReplaceTag(text, tag.first, tag.second);

    // The archive pages there before this run.
    QList<QList<QPair<QString, QString>>> archives;
    for (const QString &file : ListFilesByCreationDay(m_site + QStringLiteral("archive"))) {
        // Undoes the underscore that writeArchivePages puts between month and year, for display
        // only; the link keeps the real file name.
        const QString name = QFileInfo(file).completeBaseName().replace(u'_', u' ');
        archives.append({{QStringLiteral("<$BlogArchiveName$>"), Escape(name)},
                         {QStringLiteral("<$BlogArchiveURL$>"),
                          Escape(m_link + QStringLiteral("archive/") + QString::fromLatin1(QUrl::toPercentEncoding(file)))}});
    }
    text = RepeatBlock(text, QStringLiteral("BloggerArchives"), archives);

    QList<QList<QPair<QString, QString>>> previous;
    // The list takes in the blog's posts in the order given, which Build has made newest first.
    // The block has to be resolved here because its permalink tag is also a post tag, and
    // RenderItem would fill it with the wrong post.
    for (const TPost &post : posts)
        if (ofBlog(*post.Item))
            previous.append({{QStringLiteral("<$BlogPreviousItemTitle$>"), Escape(post.Item->Title)},
                             {QStringLiteral("<$BlogItemPermalinkURL$>"), Escape(Permalink(*post.Item))}});
    text = RepeatBlock(text, QStringLiteral("BloggerPreviousItems"), previous);

    std::vector<const TBlogRollEntry *> roll;
    for (int i = 0; m_blog.BlogRoll && i < m_blog.BlogRoll->Count(); ++i)
        if (m_blog.BlogRoll->GetItem(i)->SortIndex > 0)
            roll.push_back(m_blog.BlogRoll->GetItem(i));
    std::stable_sort(roll.begin(), roll.end(), [](auto *a, auto *b) { return a->SortIndex < b->SortIndex; });
    QList<QList<QPair<QString, QString>>> rollEntries;
    for (const TBlogRollEntry *entry : roll)
        rollEntries.append({{QStringLiteral("<$BlogRollTitle$>"), Escape(entry->Title)},
                            {QStringLiteral("<$BlogRollUrl$>"), SafeUrl(entry->Url)}});
    text = RepeatBlock(text, QStringLiteral("BlogRoll"), rollEntries);

    if (m_blog.PublishFavorites) {
        QList<QList<QPair<QString, QString>>> pages;
        // MostVisited is a callback the owner may leave unset; the inner block is then repeated
        // zero times and vanishes.
        if (MostVisited)
            for (const auto &page : MostVisited(10))
                pages.append({{QStringLiteral("<$QBFavouriteUrl$>"), SafeUrl(page.first)},
                              {QStringLiteral("<$QBFavouriteTitle$>"), Escape(page.second)}});
        text = RepeatBlock(text, QStringLiteral("QuillboxFavorite"), pages);
        // The outer marks differ from the inner ones by the final "s". They go only after the
        // inner block has been filled, and when favourites are off the outer block is removed with
        // its content.
        text = RemoveMarks(text, QStringLiteral("QuillboxFavorites"));
    } else {
        text = RemoveBlocks(text, QStringLiteral("QuillboxFavorites"));
    }
    if (!m_blog.PublishOpml)
        text = RemoveBlocks(text, QStringLiteral("QuillboxOPML"));
    if (!m_blog.PublishMostRead)
        text = RemoveBlocks(text, QStringLiteral("QuillboxMostReadBlogs"));
    return text;
}

void TStaticSite::writePage(const QString &relative, const QString &text) const
{
    // The marks of the page kinds that were kept go; the pages carry no unknown elements.
    QString page = text;
    for (const char *mark : {"MainPage", "ArchivePage", "ItemPage", "MainOrArchivePage", "QuillboxComments"})
        page = RemoveMarks(page, QString::fromLatin1(mark));
    const QString path = m_site + relative;
    // Every name is made here from cleaned parts; this is the last guard that a page stays inside.
    const QString clean = QDir::cleanPath(path);
    // The path is compared after ".." has been resolved, and with a slash added, so a folder whose
    // name merely begins like the site's does not pass.
    if (!clean.startsWith(QDir::cleanPath(m_site) + u'/'))
        throw Exception(QStringLiteral("A page would be written outside the blog's folder: ") + relative);
    QDir().mkpath(QFileInfo(clean).path());
    QString lines = page;
    // Templates and posts may mix line ends. Reducing them to LF first means that an existing CR
    // LF does not turn into CR CR LF.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    lines.replace(u'\n', QStringLiteral("\r\n"));
    QFile file(clean);
    // A failed open or write throws, which ends the run; pages written before it stay on disk.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(lines.toUtf8()) < 0)
        throw Exception(QStringLiteral("Cannot write ") + clean + QStringLiteral(": ") + file.errorString());
}

// Writes one page per month that has posts, rebuilt whole from the posts given. Posts without a
// date appear in no archive page, and pages of other months on disk are not touched.
void TStaticSite::writeArchivePages(const QString &prepared, const std::vector<TPost> &posts)
{
    QString variant = RemoveBlocks(prepared, QStringLiteral("MainPage"));
    variant = RemoveBlocks(variant, QStringLiteral("ItemPage"));
    const TBody parts = SplitAtBloggerBlock(variant);
    QDir().mkpath(m_site + QStringLiteral("archive"));
    QStringList keys;
    QMap<QString, QString> pages;
    for (const TPost &post : posts) {
        if (!ofBlog(*post.Item) || postDate(*post.Item) <= 0)
            continue;
        const QDate month = plat::QDateTimeFromDateTime(postDate(*post.Item)).date();
        // The month name follows the user's locale, and so do the file names; under another
        // language the same month gets another file.
        const QString key = SafeFileTitle(QLocale().monthName(month.month(), QLocale::LongFormat) + u'_'
                                              + QString::number(month.year()),
                                          QString());
        // The map would order the months by name, so the list keeps them in the order of the
        // posts, newest first. Posts of one month are appended to the same page.
        if (!keys.contains(key))
            keys << key;
        pages[key] += RenderItem(parts.Body, *post.Item);
    }
    for (const QString &key : keys)
        writePage(QStringLiteral("archive/") + key + QStringLiteral(".htm"),
                  RemoveBlocks(parts.Head + pages[key] + parts.Tail, QStringLiteral("QuillboxComments")));
}

// Builds the index page and the feed in one loop, so both hold the same posts: the newest ones of
// this blog, up to ItemsOnIndex.
void TStaticSite::writeIndexAndFeed(const QString &prepared, const std::vector<TPost> &posts)
{
    QString variant = prepared;
    for (const char *block : {"ArchivePage", "ItemPage", "QuillboxComments"})
        variant = RemoveBlocks(variant, QString::fromLatin1(block));
    const TBody parts = SplitAtBloggerBlock(variant);
    TqxRSS rss;
    rss.WriteChannel(m_blog.Name, m_link, m_blog.Description, m_blog.Copyright, m_blog.Language);
    QString page = parts.Head;
    int shown = 0;
    bool any = false;
    for (const TPost &post : posts) {
        if (!ofBlog(*post.Item))
            continue;
        // Set before the limit is checked, so a blog that has posts but shows none still gets its
        // index and feed. A blog without posts returns early and keeps the files it has.
        any = true;
        if (shown >= m_blog.ItemsOnIndex)
            break;
        ++shown;
        const TPublishItem &item = *post.Item;
        page += RenderItem(parts.Body, item);
        TRDFItem feed;
        feed.title = item.Title;
        feed.link = Permalink(item);
        // The writer decodes entities once: the content goes in encoded so that it arrives as it is.
        feed.htmlDescription = Escape(CopyLocalImages(item.Content));
        feed.author = QStringLiteral("%1 (%2)").arg(m_blog.AuthorEmail, m_blog.AuthorName);
        // The feed prefers the date of the last change, whereas the pages file and show a post
        // under its creation date.
        const TDateTime date = item.DateModified > 0 ? item.DateModified : postDate(item);
        if (date > 0)
            feed.date = RfcDate(date);
        if (item.Enclosure && !item.Enclosure->Url.isEmpty()) {
            TRDFEnclosure enclosure;
            enclosure.url = item.Enclosure->Url;
            // A feed reader cannot reach a local file, so it is copied onto the site and its
            // public address used. If the post's text refers to the same file, that copy is
            // shared.
            if (enclosure.url.startsWith(QStringLiteral("file:///"), Qt::CaseInsensitive))
                enclosure.url = copyLocalFile(enclosure.url);
            // The length is stored as text; what is not a number becomes 0.
            enclosure.length = item.Enclosure->Length.toLongLong();
            enclosure.type = item.Enclosure->Type;
            feed.mediaEnclosure = enclosure;
        }
        rss.AddItem(feed);
    }
    if (!any)
        return;
    QDir().mkpath(m_site);
    try {
        // The feed is written before the index, so a failure here leaves the old index in place.
        // The error is raised again with the path in it.
        rss.SaveToFile(m_site + QStringLiteral("rss.xml"));
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Cannot write ") + m_site + QStringLiteral("rss.xml: ") + QString::fromUtf8(e.what()));
    }
    writePage(QStringLiteral("index.htm"), page + parts.Tail);
}

void TStaticSite::writeItemPages(const QString &prepared, const std::vector<TPost> &posts)
{
    QString variant = RemoveBlocks(prepared, QStringLiteral("ArchivePage"));
    variant = RemoveBlocks(variant, QStringLiteral("MainOrArchivePage"));
    TBody parts = SplitAtBloggerBlock(variant);
    // Head and Tail lose the ItemPage marks here, while those in the post pattern are removed by
    // RenderItem.
    parts.Head = RemoveMarks(parts.Head, QStringLiteral("ItemPage"));
    parts.Tail = RemoveMarks(parts.Tail, QStringLiteral("ItemPage"));
    for (const TPost &post : posts) {
        // Only ticked posts get their own page written; the others still appear in the index, the
        // archive and the lists.
        if (!post.Ticked || !ofBlog(*post.Item))
            continue;
        const QString name = PageName(*post.Item);
        // The comments go into the pattern before the post's tags are filled. Their text is
        // escaped, so a tag typed by a commenter is not expanded.
        const QString body = FillComments(post.Item->Comments.get(), parts.Body);
        writePage(name, parts.Head + RenderItem(body, *post.Item) + parts.Tail);
        // Recorded after writePage has returned, so a page that could not be written is not
        // listed.
        PostPages.insert(name, post.Item->Guid);
    }
}

// Runs a complete publish. The items must not be null, as they are used without a check. The list
// is taken by value, so sorting leaves the caller's order alone. A failure in a writer leaves
// through an exception, and PostPages then holds what was written up to that point.
void TStaticSite::Build(const QString &templateText, std::vector<TPost> posts)
{
    PostPages.clear();
    // Newest first; posts without a date count as 0 and go last, and equal dates keep the caller's
    // order. The index limit, the archive and the list of previous posts rely on this order.
    std::stable_sort(posts.begin(), posts.end(),
                     [](const TPost &a, const TPost &b) { return postDate(*a.Item) > postDate(*b.Item); });
    // The folder must exist before rendering starts, because copyLocalFile compares real paths
    // with it.
    QDir().mkpath(m_site);
    QString prepared = prepare(StripHeader(templateText), posts);
    writeArchivePages(prepared, posts);
    // The archive list names the archive pages on disk: the ones this run wrote join it (the
    // first publish has none before).
    const QString withArchives = prepare(StripHeader(templateText), posts);
    // If a new month's page has appeared, the archive pages are written once more, as their first
    // version lacks the link to it. The index and post pages come after this and use the full list
    // from the start.
    if (withArchives != prepared) {
        prepared = withArchives;
        writeArchivePages(prepared, posts);
    }
    writeIndexAndFeed(prepared, posts);
    writeItemPages(prepared, posts);
}
