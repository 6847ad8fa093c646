/*
 * Prepares the texts and paths a post needs: a fingerprint, a cleaned title and content, media
 * elements and the path of its published page. Each function works on its arguments alone and
 * touches no file. FileAddress gives the kind of address that VideoElement and AudioElement take,
 * and those escape it for HTML themselves.
 */
#include "publishing/PostContent.h"

#include <QCryptographicHash>
#include <QUrl>

namespace post_content {

QString Fingerprint(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString CleanTitle(const QString &title)
{
    QString out;
    out.reserve(title.size());
    static const QString removed = QStringLiteral(".\"*/:<>?\\|");
    for (QChar c : title)
        if (!removed.contains(c))
            out += c;
    return out;
}

QString CleanContent(const QString &html)
{
    QString out = html;
    out.replace(QLatin1String("/*<![CDATA[*/"), QLatin1String("<![CDATA["), Qt::CaseInsensitive);
    out.replace(QLatin1String("/*]]>*/"), QLatin1String("]]>"), Qt::CaseInsensitive);
    return out;
}

QString FileAddress(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

namespace {
QString attribute(const QString &value)
{
    // Escapes quotes, "&" and angle brackets, so an address cannot end the src attribute early.
    return value.toHtmlEscaped();
}
} // namespace

QString VideoElement(const QString &address, int width, int height)
{
    return QStringLiteral("<video src=\"%1\" width=\"%2\" height=\"%3\" controls=\"controls\"></video>")
        .arg(attribute(address))
        .arg(width)
        .arg(height);
}

QString AudioElement(const QString &address)
{
    return QStringLiteral("<audio src=\"%1\" controls=\"controls\"></audio>").arg(attribute(address));
}

QString PublishedPagePath(const QString &dataFolder, const QString &blogName, int year, int month,
                          const QString &title)
{
    const auto unsafe = [](const QString &part) {
        return part.trimmed().isEmpty() || part.contains(u'/') || part.contains(u'\\') || part.contains(QChar(0)) ||
               part == QLatin1String(".") || part == QLatin1String("..");
    };
    // An empty result means there is no page, so callers must test for it before using the path.
    if (dataFolder.isEmpty() || unsafe(blogName) || unsafe(title))
        return QString();
    // The data folder must already end with a separator, as none is added. Year 2005 and month 6
    // give "2005/06/".
    return dataFolder + QStringLiteral("publish/") + blogName + u'/' + QString::asprintf("%04d/%02d/", year, month) +
           title + QStringLiteral(".htm");
}

} // namespace post_content
