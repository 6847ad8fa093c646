/*
 * Builds RSS 2.0 documents as an XML tree in memory and keeps a snippet store in the same shape.
 * The constructor prepares the root, WriteChannel hangs a channel under it and remembers it in
 * Channel, and AddItem and AddSnippet both obtain their element from newItem, which needs that
 * channel. Removal works the other way: it finds nodes by path in the document instead of through
 * Channel. Nothing here saves the tree; the methods only change it.
 */
#include "feeds/qxRSS.h"

#include "core/Stringutils.h"
#include "core/model/BlogItem.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QDateTime>
#include <QLocale>

namespace {

// English day and month names whatever the user's locale: the dates of feeds are read by machines.
QString rfcLikeDate(const QDateTime &when, const char *format)
{
    return QLocale::c().toString(when, QString::fromLatin1(format));
}

} // namespace

const QString TqxRSS::Generator = QStringLiteral("Quillbox 0.99");

TqxRSS::TqxRSS()
{
    Root.setAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    rssNode = Root;
}

// An empty text still produces the element, so a channel or item has the same set of children
// whichever values were missing.
plat::XmlNode TqxRSS::appendText(plat::XmlNode &parent, const QString &name, const QString &text)
{
    plat::XmlNode element = Document.createElement(name);
    element.setText(text);
    return parent.appendChild(element);
}

void TqxRSS::WriteChannel(const QString &title, const QString &link, const QString &description,
                          const QString &copyright, const QString &language)
{
    plat::XmlNode channel = rssNode.appendChild(Document.createElement(QStringLiteral("channel")));
    appendText(channel, QStringLiteral("title"), title);
    appendText(channel, QStringLiteral("link"), link);
    appendText(channel, QStringLiteral("description"), description);
    appendText(channel, QStringLiteral("generator"), Generator);
    appendText(channel, QStringLiteral("copyright"), copyright);
    appendText(channel, QStringLiteral("language"), language);
    // newItem appends to Channel, so a second call of WriteChannel adds another channel and later
    // items go into that one.
    Channel = channel;
    channelNode = channel;
}

// The item is already part of the document when it is returned, before it has any children; the
// callers fill it in place.
plat::XmlNode TqxRSS::newItem()
{
    if (Channel.isNull())
        throw plat::EXmlError(QStringLiteral("The document has no channel to add an item to"));
    return Channel.appendChild(Document.createElement(QStringLiteral("item")));
}

void TqxRSS::AddItem(const TRDFItem &item)
{
    plat::XmlNode element = newItem();
    // An untitled item borrows the first 25 characters of its plain description; a title of blanks
    // counts as given.
    appendText(element, QStringLiteral("title"), item.title.isEmpty() ? item.description.left(25) : item.title);
    appendText(element, QStringLiteral("link"), item.link);
    TStringutils strings;
    appendText(element, QStringLiteral("description"), strings.HtmlDecode(item.htmlDescription));
    // A date that is present is written unparsed, as it came; one that is empty or only blanks is
    // replaced by the current local time.
    appendText(element, QStringLiteral("pubDate"),
               item.date.trimmed().isEmpty() ? rfcLikeDate(QDateTime::currentDateTime(), "ddd, d MMM yyyy H:mm:ss ")
                                             : item.date);
    appendText(element, QStringLiteral("author"), item.author);
    // Only mediaEnclosure leads to an enclosure element; the item's enclosure address string is
    // not consulted.
    if (item.mediaEnclosure) {
        plat::XmlNode enclosure = element.appendChild(Document.createElement(QStringLiteral("enclosure")));
        enclosure.setAttribute(QStringLiteral("url"), item.mediaEnclosure->url);
        enclosure.setAttribute(QStringLiteral("length"), QString::number(item.mediaEnclosure->length));
        enclosure.setAttribute(QStringLiteral("type"), item.mediaEnclosure->type);
    }
}

// ---------------------------------------------------------------------------------------------

const QString TqxMarloRSS::MarloNamespace = QStringLiteral("http://www.quillbox.org/marlo/snippet");

void TqxMarloRSS::AddSnippet(const TGrabData &snippet)
{
    plat::XmlNode element = newItem();
    appendText(element, QStringLiteral("title"), snippet.title.isEmpty() ? snippet.text.left(25) : snippet.title);
    appendText(element, QStringLiteral("link"), snippet.link);
    appendText(element, QStringLiteral("description"), snippet.text);
    appendText(element, QStringLiteral("pubDate"),
               rfcLikeDate(plat::QDateTimeFromDateTime(snippet.date), "ddd, dd MMM yyyy HH:mm:ss "));

    plat::XmlNode marlo = Document.createElement(QStringLiteral("marlo:snippet"));
    // Declaring the prefix on each snippet element keeps it bound for the marlo children below,
    // with no declaration needed on the root.
    marlo.setAttribute(QStringLiteral("xmlns:marlo"), MarloNamespace);
    marlo = element.appendChild(marlo);
    appendText(marlo, QStringLiteral("marlo:category"), snippet.category);
    appendText(marlo, QStringLiteral("marlo:db"), snippet.db);
    appendText(marlo, QStringLiteral("marlo:feedid"), QString::number(snippet.feedid));
    // The day number with fraction, written the same in every locale.
    appendText(marlo, QStringLiteral("marlo:date"), QString::number(snippet.date, 'g', 15));
    appendText(marlo, QStringLiteral("marlo:note"), snippet.note);
    appendText(marlo, QStringLiteral("marlo:html"), snippet.html);
    appendText(marlo, QStringLiteral("marlo:id"), QString::number(snippet.id));
}

void TqxMarloRSS::DeleteSnippet(int32_t id)
{
    plat::XmlNode channel = Document.selectSingleNode(QStringLiteral("rss/channel"));
    for (const plat::XmlNode idNode : Document.selectNodes(QStringLiteral("rss/channel/item/marlo:snippet/marlo:id"))) {
        bool ok = false;
        const int value = idNode.text().trimmed().toInt(&ok);
        // Ids are checked in document order up to the match. With ids 3, x, 7, deleting 3
        // succeeds, while deleting 7 raises at x and removes nothing.
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(idNode.text()));
        if (value == id) {
            // Two steps up lead from marlo:id through marlo:snippet to the item, so the whole item
            // goes.
            channel.removeChild(idNode.parentNode().parentNode());
            return;
        }
    }
}

void TqxMarloRSS::ClearItems()
{
    plat::XmlNode channel = Document.selectSingleNode(QStringLiteral("rss/channel"));
    // Only item elements are removed; the channel and its title, link and other children stay,
    // ready for new snippets.
    for (const plat::XmlNode item : Document.selectNodes(QStringLiteral("rss/channel/item")))
        channel.removeChild(item);
}
