#pragma once
// TMarloSupport: the article page. A page is an XML document ("root/items/item") that names
// its XSL style sheet in an "xml-stylesheet" instruction; the builder makes it as lines in three
// steps (BeginPage, one AddItem per article, EndPage) and keeps the category tally of every
// article it ever added.
//
// The style sheet is prepared in memory (its "FONTFAMILY", "FONTSIZE" and "IMAGEPATH" filled
// in) and the page is transformed here with libxslt (TransformPage); the browser shows the
// result from memory. No copy of the style sheet and no mailbox article is written to a shared
// temporary folder.
//
// Every value goes into the page well formed: texts as CDATA sections (a "]]>" inside is split
// across two sections), numbers and addresses outside CDATA escaped, characters XML cannot carry
// dropped.
#include "core/model/BlogItem.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class TqxBaseSource;

class TCategory {
public:
    int32_t scoreSum = 0;
    int32_t count = 0;
    QString name;
};

// The texts of one page's article, read back from a page.
class TqxItem {
public:
    QString description, blogimage, score, htmldescription, blogtitle, published, category, title, link, bloglink,
        author, domainname, language;
};

class TMarloSupport {
public:
    TMarloSupport();
    virtual ~TMarloSupport();
    TMarloSupport(const TMarloSupport &) = delete;
    TMarloSupport &operator=(const TMarloSupport &) = delete;

    // The header lines. Reads the style file and fills in its placeholders; raises
    // std::runtime_error when the file cannot be read (nothing is returned then).
    virtual QStringList BeginPage(int fontSize, const QString &fontFamily, const QString &styleFile);
    // The lines of one item; empty without a source. Decodes the description's entities and
    // un-doubles apostrophes in the description and the title (written back into the item), and
    // tallies the source's category.
    virtual QStringList AddItem(TBlogItem &item, const TqxBaseSource *source);
    // The footer lines: the category tally in case-insensitive order with mean scores.
    QStringList EndPage() const;

    // The style file's text with its placeholders filled in (false when it cannot be read).
    bool PrepareStyle(int fontSize, const QString &fontFamily, const QString &styleFile);
    // The style sheet text the last BeginPage prepared.
    const QString &PreparedStyle() const { return m_style; }
    // The page transformed with the prepared style sheet; empty when either does not parse.
    QString TransformPage(const QString &pageText) const;

    // The page shown as HTML: the style sheet its "xml-stylesheet" instruction names is read and
    // prepared as BeginPage does, and the page transformed with it. Empty on any failure.
    static QString RenderPage(const QString &pageText, int fontSize, const QString &fontFamily,
                              const QString &dataFolder = QString());
    // The style file a page's "xml-stylesheet" instruction names ("" when none), and the page
    // with another style file named there.
    static QString PageStyleFile(const QString &pageText);
    static QString WithStyleFile(const QString &pageText, const QString &styleFile);

    // Readers of a page file (0 / link unchanged when the file is missing or does not parse) and
    // of a page text.
    static int CountItems(const QString &fileName);
    static void ReadFirstItemLink(const QString &fileName, QString &link);
    static int CountItemsInText(const QString &pageText);
    static bool ReadFirstItemLinkInText(const QString &pageText, QString &link);
    // The texts of the item elements of a page (the last item's value wins).
    static TqxItem LoadItemFromItemsXml(const QString &pageText);

    // Where the styles' pictures and the site icons lie (the data folder's "styles/" and
    // "favicons/"); the data folder by default, tests point it elsewhere.
    void SetDataFolder(const QString &folder) { m_dataFolder = folder; }
    QString DataFolder() const;

    // The mean score of a tally entry: the sum divided by the count, truncated toward zero; 0
    // for a count of 0 or less.
    static int32_t MeanScore(int32_t sum, int32_t count);
    // The icon file name of a feed's site: host without scheme and first "www.", "." as "_",
    // ".bmp" appended.
    static QString FaviconName(const QString &feedUrl);
    // A value as a CDATA section that stays well formed whatever the text holds.
    static QString CData(const QString &text);
    // A text with the characters XML 1.0 cannot carry removed.
    static QString XmlSafe(const QString &text);

    // Keeps a mailbox article's HTML text as a page of its own and answers its address (the
    // browser area sets it); unset, a mailbox article keeps its link.
    static inline std::function<QString(const QString &html)> MailPageStore;

private:
    static bool readText(const QString &fileName, QString &text);
    QString faviconPath(const QString &feedUrl) const;

    // The tally, keyed by the lower-case name: the first spelling met is kept.
    std::map<QString, TCategory> m_tally;
    QString m_style;
    QString m_dataFolder;
};
