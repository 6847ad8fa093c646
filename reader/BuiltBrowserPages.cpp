/*
 * Builds HTML pages by running an XSLT style sheet from a file over XML text: a feed as it was
 * received, or a document made here from a list of messages. An empty string means that no page
 * could be made, because the style sheet could not be read or the XML parsed or transformed.
 * Foreign text goes through attribute or cdata before it enters XML.
 */
#include "reader/BuiltBrowserPages.h"

#include "core/qxDateUtils.h"
#include "platform/xml/XmlDocument.h"
#include "reader/BrowserRules.h"

#include <QFile>

namespace built_pages {

namespace {

bool readText(const QString &path, QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(file.readAll());
    return true;
}

QString transform(const QString &styleText, const QString &documentText)
{
    // A parse failure and an exception both end as an empty string, so callers have one case to
    // test.
    try {
        plat::XmlDocument style;
        if (!style.loadXML(styleText))
            return QString();
        plat::XmlDocument doc;
        if (!doc.loadXML(documentText))
            return QString();
        return doc.transformNode(style);
    } catch (...) {
        return QString();
    }
}

QString attribute(const QString &text)
{
    QString out = text.toHtmlEscaped(); // & < > "
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

QString cdata(const QString &text)
{
    QString inner = text;
    // The end mark cannot stand inside a section, so it is split over two: a]]>b becomes one
    // section ending in a]] and a second starting with >b.
    inner.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return QLatin1String("<![CDATA[") + inner + QLatin1String("]]>");
}

} // namespace

QString FeedPage(const QString &styleSheetFile, const QString &feedXml, const QString &address)
{
    QString style;
    if (!readText(styleSheetFile, style))
        return QString();
    const QString html = transform(style, feedXml);
    if (html.isEmpty())
        return QString();
    // The address is filled in after the transformation, since the style sheet's output carries
    // the placeholder.
    return browser_rules::ReplaceFeedUrl(html, browser_rules::FeedSubscribeAddress(address));
}

QString MessageDocument(const TqxMessages &messages, const QString &userName)
{
    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") << QStringLiteral("<messages>");
    for (const TqxMessage &m : messages) {
        // Every text contains the empty string, so without the first test an unknown user would
        // make all messages outgoing.
        const bool out = !userName.isEmpty() && m.from.contains(userName);
        // One arg call fills all four places, so a percent sign in a name is not taken for a
        // place.
        lines << QStringLiteral("<message direction=\"%1\" to=\"%2\" from=\"%3\" added=\"%4\">")
                     .arg(out ? QStringLiteral("out") : QStringLiteral("in"), attribute(m.to), attribute(m.from),
                          TqxDateUtils::DateTimeToIso(m.date));
        lines << QLatin1String("<subject>") + cdata(m.subject) + QLatin1String("</subject>");
        lines << QLatin1String("<body>") + cdata(m.body) + QLatin1String("</body>");
        lines << QStringLiteral("</message>");
    }
    lines << QStringLiteral("</messages>");
    return lines.join(QLatin1String("\r\n"));
}

QString MessageHistoryPage(const QString &styleSheetFile, const QString &dataFolder, const TqxMessages &messages,
                           const QString &userName)
{
    QString style;
    if (!readText(styleSheetFile, style))
        return QString();
    // The folder goes into the style sheet's text: written as XML text so any name keeps it well formed.
    style.replace(QLatin1String("[STYLEROOT]"), attribute(dataFolder));
    return transform(style, MessageDocument(messages, userName));
}

} // namespace built_pages
