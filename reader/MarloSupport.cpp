/*
 * Builds article pages as XML lines, turns them into HTML with a style sheet, and reads values
 * back out of finished pages. BeginPage prepares the style and opens "root" and "items", AddItem
 * adds an article and updates m_tally, and EndPage closes "items" and writes the tally, so the
 * three must run in that order for the joined lines to parse. TransformPage uses the style text
 * kept in m_style. RenderPage needs no earlier calls: it makes its own builder and finds the style
 * through the page's instruction. The static readers parse a page afresh on each call.
 */
#include "reader/MarloSupport.h"

#include "core/Stringutils.h"
#include "core/model/qxBaseSource.h"
#include "core/qxDateUtils.h"
#include "core/qxPreferences.h"
#include "platform/xml/XmlDocument.h"
#include "reader/FaviconCache.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <stdexcept>

namespace {

// The ampersand goes first; replaced last, it would also hit the entities just written and turn
// "&lt;" into "&amp;lt;".
QString escapeText(const QString &text)
{
    QString out = TMarloSupport::XmlSafe(text);
    out.replace(u'&', QLatin1String("&amp;"));
    out.replace(u'<', QLatin1String("&lt;"));
    out.replace(u'>', QLatin1String("&gt;"));
    return out;
}

// The tag is written as it stands, so callers must pass a valid element name; only the value is
// cleaned.
QString line(const char *tag, const QString &value, bool cdata)
{
    const QString name = QLatin1String(tag);
    return u'<' + name + u'>' + (cdata ? TMarloSupport::CData(value) : escapeText(value)) + QLatin1String("</") +
           name + u'>';
}

// Folds a parser exception into the same false as a failed parse, so the readers below have one
// failure path.
bool loadPage(const QString &text, plat::XmlDocument &doc)
{
    try {
        return doc.loadXML(text);
    } catch (...) {
        return false;
    }
}

// The content is decoded as UTF-8. On failure text is left as the caller had it.
bool readFile(const QString &fileName, QString &text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(file.readAll());
    return true;
}

} // namespace

TMarloSupport::TMarloSupport() = default;
TMarloSupport::~TMarloSupport() = default;

QString TMarloSupport::DataFolder() const
{
    // Callers append "favicons/" or "styles/" directly, so a folder set by hand must end with a
    // slash.
    return m_dataFolder.isEmpty() ? TqxPreferences::DataFolder() : m_dataFolder;
}

QString TMarloSupport::XmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // Characters beyond 16 bits come as two units and are kept only as a pair; the inner ++i
        // steps over the second half. A half on its own falls to the next test and is dropped.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        // Below 0x20 only tab, line feed and carriage return may stand in XML 1.0.
        if (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD)
            continue;
        out += c;
    }
    return out;
}

QString TMarloSupport::CData(const QString &text)
{
    // Cleaning has to come before the split: dropping a control character between "]]" and ">"
    // could otherwise create a new end marker. For example "a]]>b" becomes
    // "<![CDATA[a]]]]><![CDATA[>b]]>", which reads back as "a]]>b".
    QString inner = XmlSafe(text);
    inner.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return QLatin1String("<![CDATA[") + inner + QLatin1String("]]>");
}

int32_t TMarloSupport::MeanScore(int32_t sum, int32_t count)
{
    // A sum of -7 over 2 gives -3, not -4. The count test also prevents a division by zero.
    return count <= 0 ? 0 : sum / count; // C++ division truncates toward zero
}

QString TMarloSupport::FaviconName(const QString &feedUrl)
{
    // The name the favicon cache keeps the site's icon under, as a bitmap.
    QString name = TFaviconCache::CacheFileName(feedUrl);
    // Relies on the cache name ending in a four-character extension, which is swapped for the
    // bitmap one.
    name.chop(4); // ".ico"
    return name + QLatin1String(".bmp");
}

QString TMarloSupport::faviconPath(const QString &feedUrl) const
{
    const QString folder = DataFolder() + QLatin1String("favicons/");
    const QString bmp = folder + FaviconName(feedUrl);
    // Tries the bitmap first, then converts a cached icon and saves the bitmap beside it, so later
    // calls stop at this test. If neither works the default picture's path is returned without
    // checking that it exists.
    if (QFileInfo::exists(bmp))
        return bmp;
    const QString ico = bmp.left(bmp.size() - 4) + QLatin1String(".ico");
    if (QFileInfo::exists(ico)) {
        const QImage icon(ico);
        if (!icon.isNull() && icon.save(bmp, "BMP"))
            return bmp;
    }
    return folder + QLatin1String("default.bmp");
}

bool TMarloSupport::PrepareStyle(int fontSize, const QString &fontFamily, const QString &styleFile)
{
    QString style;
    // A failed read returns before m_style is assigned, so an earlier prepared style stays in use.
    if (!readText(styleFile, style))
        return false;
    style.replace(QLatin1String("FONTFAMILY"), fontFamily);
    style.replace(QLatin1String("FONTSIZE"), QString::number(fontSize));
    style.replace(QLatin1String("IMAGEPATH"), DataFolder() + QLatin1String("styles/"));
    m_style = style;
    return true;
}

namespace {

QString styleInstruction(const QString &styleFile)
{
    // The path becomes a file URL inside a double-quoted attribute, so quotes are escaped on top
    // of what escapeText handles. PageStyleFile undoes exactly these replacements.
    return QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"") +
           escapeText(QUrl::fromLocalFile(styleFile).toString()).replace(u'"', QLatin1String("&quot;")) +
           QStringLiteral("\"?>");
}

} // namespace

QStringList TMarloSupport::BeginPage(int fontSize, const QString &fontFamily, const QString &styleFile)
{
    // The style is read before any line is made, so a failure yields no half-open page. The tally
    // is not cleared here: a builder used for a second page still counts the first page's
    // articles.
    if (!PrepareStyle(fontSize, fontFamily, styleFile))
        throw std::runtime_error("Cannot open file \"" + styleFile.toStdString() + "\"");
    return {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), styleInstruction(styleFile),
            QStringLiteral("<root>"), QStringLiteral("<items>")};
}

QString TMarloSupport::PageStyleFile(const QString &pageText)
{
    const qsizetype start = pageText.indexOf(QLatin1String("<?xml-stylesheet"));
    if (start < 0)
        return QString();
    const qsizetype end = pageText.indexOf(QLatin1String("?>"), start);
    // An instruction longer than 4596 characters up to its "?>" is treated as none.
    if (end < 0 || end - start > 500 + 4096)
        return QString();
    const QString instruction = pageText.mid(start, end - start);
    const qsizetype href = instruction.indexOf(QLatin1String("href=\""));
    if (href < 0)
        return QString();
    const qsizetype close = instruction.indexOf(u'"', href + 6);
    if (close < 0)
        return QString();
    // The 6 is the length of href=" so the cut starts at the first character of the address and
    // stops before the closing quote.
    QString address = instruction.mid(href + 6, close - href - 6);
    address.replace(QLatin1String("&quot;"), QLatin1String("\""));
    address.replace(QLatin1String("&lt;"), QLatin1String("<"));
    address.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // The ampersand is restored last; done first, an escaped "&amp;lt;" would end up as "<"
    // instead of "&lt;".
    address.replace(QLatin1String("&amp;"), QLatin1String("&"));
    const QUrl url(address);
    return url.isLocalFile() ? url.toLocalFile() : address;
}

QString TMarloSupport::WithStyleFile(const QString &pageText, const QString &styleFile)
{
    const qsizetype start = pageText.indexOf(QLatin1String("<?xml-stylesheet"));
    if (start < 0)
        return pageText;
    const qsizetype end = pageText.indexOf(QLatin1String("?>"), start);
    if (end < 0)
        return pageText;
    QString out = pageText;
    // The 2 takes in the closing "?>", since styleInstruction writes its own. The rest of the page
    // is untouched.
    out.replace(start, end + 2 - start, styleInstruction(styleFile));
    return out;
}

QString TMarloSupport::RenderPage(const QString &pageText, int fontSize, const QString &fontFamily,
                                  const QString &dataFolder)
{
    TMarloSupport builder;
    builder.SetDataFolder(dataFolder);
    // A page without an instruction gives an empty file name, which cannot be opened, so it ends
    // here with an empty result.
    if (!builder.PrepareStyle(fontSize, fontFamily, PageStyleFile(pageText)))
        return QString();
    return builder.TransformPage(pageText);
}

bool TMarloSupport::readText(const QString &fileName, QString &text)
{
    return readFile(fileName, text);
}

QStringList TMarloSupport::AddItem(TBlogItem &item, const TqxBaseSource *source)
{
    if (!source)
        return {};
    TStringutils strings;
    // Decoding comes first so that apostrophes it produces are un-doubled too. The item itself is
    // changed, and the size written further down is that of the decoded description.
    item.description = strings.HtmlDecode(item.description);
    item.description.replace(QLatin1String("''"), QLatin1String("'"));
    item.title.replace(QLatin1String("''"), QLatin1String("'"));

    // The casts are tested separately because each source class contributes different elements; a
    // source matching none still gives a complete item.
    const auto *blog = dynamic_cast<const TqxBlogSource *>(source);
    const auto *subscription = dynamic_cast<const TqxSubscription *>(source);
    const bool mailbox = dynamic_cast<const TqxEmailSource *>(source) != nullptr;

    QStringList lines;
    lines << QStringLiteral("<item id=\"%1\">").arg(item.id);
    lines << QStringLiteral("<score>%1</score>").arg(item.score);
    if (!item.media.isEmpty())
        lines << line("podcast", item.media, true);
    lines << QStringLiteral("<sourceid>%1</sourceid>").arg(item.sourceID);
    if (blog) {
        lines << line("bloglink", blog->url, true);
        lines << line("blogtitle", blog->title, true);
        lines << line("domainname", blog->domainname, true);
        lines << line("language", blog->language, true);
    }
    if (subscription && !subscription->image.isEmpty())
        lines << line("blogimage", subscription->image, false);
    // A mailbox article has no address of its own: its text is kept as a built page.
    if (mailbox && MailPageStore)
        item.url = MailPageStore(item.htmldescription);
    // Must follow the mailbox step above, which may just have replaced item.url with the address
    // of the stored page.
    lines << line("link", item.url, true);
    lines << line("title", item.title, true);
    // Markers already in the text are stripped first, as line() wraps the value in a section of
    // its own.
    lines << line("description", TStringutils::StripCDataMarkers(item.description), true);
    lines << line("htmldescription", TStringutils::StripCDataMarkers(item.htmldescription), true);
    if (!item.author.isEmpty())
        lines << line("author", item.author, true);
    TqxDateUtils dates;
    lines << line("recieved", dates.ParseIsoDate(item.dateadded, false), false);
    lines << line("published", dates.ParseIsoDate(item.published, false), false);
    if (!item.comment.isEmpty())
        lines << line("commentslink", item.comment, true);
    if (!source->categoryname.isEmpty())
        lines << line("category", source->categoryname, true);
    if (item.images > 0) {
        lines << QStringLiteral("<images>");
        // The addresses are taken from the HTML text; item.images only decides whether the block
        // is written.
        for (const QString &image : TStringutils::ExtractImageUrls(item.htmldescription))
            lines << line("image", image, true);
        lines << QStringLiteral("</images>");
    }

    // The category tally.
    const QString key = source->categoryname.toLower();
    // Spellings that differ in case share an entry: "News" with score 5, then "news" with 8,
    // leaves one entry named "News" with count 2 and sum 13. Articles without a category are
    // tallied under the empty key.
    auto found = m_tally.find(key);
    if (found == m_tally.end()) {
        TCategory category;
        category.name = source->categoryname;
        m_tally.emplace(key, category);
        found = m_tally.find(key);
    }
    found->second.count += 1;
    found->second.scoreSum += item.score;

    if (blog)
        lines << line("favicon", faviconPath(blog->url), false);
    lines << QStringLiteral("<itemwords>%1</itemwords>").arg(item.words);
    lines << QStringLiteral("<itemsize>%1</itemsize>").arg(item.description.size());
    lines << QStringLiteral("</item>");
    return lines;
}

QStringList TMarloSupport::EndPage() const
{
    QStringList lines{QStringLiteral("</items>"), QStringLiteral("<categories>")};
    // The map is sorted by its lower-case keys, which gives the order of the footer. A sum of 13
    // over 2 articles is written as 6.
    for (const auto &[key, category] : m_tally) {
        lines << QStringLiteral("<category>") << line("catname", category.name, true)
              << QStringLiteral("<catscore>%1</catscore>").arg(MeanScore(category.scoreSum, category.count))
              << QStringLiteral("</category>");
    }
    lines << QStringLiteral("</categories>") << QStringLiteral("</root>");
    return lines;
}

QString TMarloSupport::TransformPage(const QString &pageText) const
{
    try {
        plat::XmlDocument style;
        // Needs an earlier PrepareStyle or BeginPage. Both texts are parsed on every call, and an
        // exception counts as a failure like any other.
        if (!style.loadXML(m_style))
            return QString();
        plat::XmlDocument page;
        if (!page.loadXML(pageText))
            return QString();
        return page.transformNode(style);
    } catch (...) {
        return QString();
    }
}

int TMarloSupport::CountItemsInText(const QString &pageText)
{
    plat::XmlDocument doc;
    if (!loadPage(pageText, doc))
        return 0;
    // Counts elements of this name at any depth, not just those under "root/items".
    return doc.getElementsByTagName(QStringLiteral("item")).length();
}

bool TMarloSupport::ReadFirstItemLinkInText(const QString &pageText, QString &link)
{
    plat::XmlDocument doc;
    if (!loadPage(pageText, doc))
        return false;
    const plat::XmlNode node = doc.selectSingleNode(QStringLiteral("root/items/item/link"));
    // link is assigned only once a node is found, so callers keep their old value on false.
    if (node.isNull())
        return false;
    link = node.text();
    return true;
}

int TMarloSupport::CountItems(const QString &fileName)
{
    QString text;
    return readFile(fileName, text) ? CountItemsInText(text) : 0;
}

void TMarloSupport::ReadFirstItemLink(const QString &fileName, QString &link)
{
    QString text;
    if (readFile(fileName, text))
        ReadFirstItemLinkInText(text, link);
}

TqxItem TMarloSupport::LoadItemFromItemsXml(const QString &pageText)
{
    TqxItem item;
    plat::XmlDocument doc;
    if (!loadPage(pageText, doc))
        return item;
    // Pairs element names with members so that one loop can fill them all. Elements not listed,
    // such as "podcast" or "images", are passed over, and a listed one missing from the page
    // leaves its member empty.
    const std::pair<const char *, QString TqxItem::*> fields[] = {
        {"score", &TqxItem::score},         {"bloglink", &TqxItem::bloglink},
        {"blogtitle", &TqxItem::blogtitle}, {"blogimage", &TqxItem::blogimage},
        {"title", &TqxItem::title},         {"description", &TqxItem::description},
        {"htmldescription", &TqxItem::htmldescription}, {"published", &TqxItem::published},
        {"category", &TqxItem::category},   {"link", &TqxItem::link},
        {"domainname", &TqxItem::domainname}, {"language", &TqxItem::language},
        {"author", &TqxItem::author},
    };
    // The path matches the children of every item in page order, so later items overwrite earlier
    // ones.
    for (const plat::XmlNode &node : doc.selectNodes(QStringLiteral("root/items/item/*"))) {
        const QString name = node.nodeName();
        for (const auto &[field, member] : fields) {
            if (name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) {
                item.*member = node.text();
                break;
            }
        }
    }
    return item;
}
