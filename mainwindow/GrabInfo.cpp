/*
 * Keeps grabbed snippets as a list in memory and as an RSS file, and rebuilds the first from the
 * second. LoadSnippets hands each parsed item to AddSnippetRecord, which lists it, calls OnAdded
 * and counts its day. SaveSnippets goes the other way through writeFile and then loads again, so
 * mirrors see OnCleared followed by OnAdded for the records read. A new snippet comes from
 * NewSnippet and enters through AddSnippetRecord with isNew, which writes without a reload.
 * Pointers to records last until their row is deleted or the list is loaded again.
 */
#include "mainwindow/GrabInfo.h"

#include "core/Stringutils.h"
#include "feeds/qxRSS.h"
#include "htmldoc/zpClipboard.h"
#include "platform/rtl/Exception.h"
#include "platform/xml/XmlDocument.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <set>

namespace {

// Whole seconds since 1970 of a day number.
int64_t UnixSeconds(TDateTime value)
{
    // Half a millisecond of slack: a day number made from a whole second is not exact in binary.
    return int64_t(std::floor((value - 25569.0) * 86400.0 + 0.0005));
}

// An empty field fails like any other text that is not a number.
int ReadInteger(const plat::XmlNode &node)
{
    bool ok = false;
    const int value = node.text().trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(node.text()));
    return value;
}

double ReadNumber(const plat::XmlNode &node)
{
    bool ok = false;
    const double value = node.text().trimmed().toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(node.text()));
    return value;
}

// Day counts and the date filter share this key, which drops the time: 39000.25 and 39000.75 fall
// on one day.
QDate DayOf(TDateTime value) { return plat::QDateTimeFromDateTime(value).date(); }

bool SameCategory(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

TGrabInfo::TGrabInfo(QString fileName) : FFileName(std::move(fileName)) {}

// The first spelling listed stays: after "News", " news " adds nothing.
void TGrabInfo::AddCategory(const QString &category)
{
    const QString name = category.trimmed();
    if (name.isEmpty() || FCategories.contains(name, Qt::CaseInsensitive))
        return;
    FCategories.append(name);
}

void TGrabInfo::LoadSnippets()
{
    // The rows are freed before OnCleared runs, so a handler may drop its pointers to records but
    // not read through them. FCategories is left alone: names gather over reloads, including those
    // without a snippet.
    FRows.clear();
    FDayCounts.clear();
    if (OnCleared)
        OnCleared();
    // A missing file, or one that does not load, ends as an empty list without an error.
    if (!QFile::exists(FFileName))
        return;
    plat::XmlDocument document;
    if (!document.load(FFileName))
        return;
    for (const plat::XmlNode item : document.selectNodes(QStringLiteral("rss/channel/item"))) {
        TGrabData snippet;
        snippet.feedid = -1;
        for (const plat::XmlNode child : item.childNodes()) {
            if (child.nodeType() != plat::XmlNodeType::Element)
                continue;
            const QString name = child.nodeName().toLower();
            if (name == u"description") {
                snippet.text = child.text();
            } else if (name == u"title") {
                snippet.title = child.text();
            } else if (name == u"link") {
                // Written with every snippet; read back so the page address survives a restart.
                snippet.link = child.text();
            } else if (name == u"marlo:snippet") {
                for (const plat::XmlNode field : child.childNodes()) {
                    if (field.nodeType() != plat::XmlNodeType::Element)
                        continue;
                    const QString key = field.nodeName().toLower();
                    if (key == u"marlo:category") {
                        snippet.category = field.text();
                        AddCategory(snippet.category);
                    } else if (key == u"marlo:feedid") {
                        // A bad number throws out of the loops before AddSnippetRecord, so neither
                        // this item nor the ones after it are listed.
                        snippet.feedid = ReadInteger(field);
                    } else if (key == u"marlo:db") {
                        snippet.db = field.text();
                    } else if (key == u"marlo:date") {
                        snippet.date = ReadNumber(field);
                    } else if (key == u"marlo:note") {
                        snippet.note = field.text();
                    } else if (key == u"marlo:html") {
                        snippet.html = field.text();
                    } else if (key == u"marlo:id") {
                        snippet.id = ReadInteger(field);
                    }
                }
            }
        }
        // false keeps loading from writing the file it is reading and from analysing old text
        // again.
        AddSnippetRecord(snippet, false);
    }
}

// With a snippet, the item with its id is taken out before the current one is added, so saving
// twice does not double it. With null, the items are cleared and all rows written, hidden ones
// included.
void TGrabInfo::writeFile(const TGrabData *snippet)
{
    auto rss = std::make_unique<TqxMarloRSS>();
    const bool loaded = QFile::exists(FFileName) && rss->Document.load(FFileName) &&
                        !rss->Document.selectSingleNode(QStringLiteral("rss/channel")).isNull();
    if (loaded) {
        rss->Channel = rss->Document.selectSingleNode(QStringLiteral("rss/channel"));
        if (snippet)
            rss->DeleteSnippet(snippet->id);
        else
            rss->ClearItems();
    } else {
        // A failed load may have left something in the first object, so the channel is written
        // into a new one.
        rss = std::make_unique<TqxMarloRSS>();
        rss->WriteChannel(QStringLiteral("Quillbox snippets"), QStringLiteral("http://localhost/"),
                          QStringLiteral("Pieces of pages grabbed in Quillbox"), QString(), QStringLiteral("en"));
    }
    if (snippet) {
        rss->AddSnippet(*snippet);
    } else {
        for (const auto &row : FRows)
            rss->AddSnippet(row->data);
    }
    rss->Document.save(FFileName);
}

void TGrabInfo::AddSnippetRecord(const TGrabData &snippet, bool isNew)
{
    FRows.push_back(std::make_unique<Row>(Row{snippet}));
    if (OnAdded)
        OnAdded(FRows.back()->data);
    FDayCounts[DayOf(snippet.date)] += 1;
    if (isNew) {
        writeFile(&snippet);
        if (OnAnalyse)
            OnAnalyse(snippet.text);
    }
}

// The write comes first because the reload frees the rows: a snippet pointer into the list is good
// for writeFile, but the caller must not use it after this call.
void TGrabInfo::SaveSnippets(const TGrabData *snippet)
{
    writeFile(snippet);
    LoadSnippets();
}

// An id of 0 or less returns without saving even when save is set, while an unknown id still
// saves. With save false no callback runs, so the caller has to take the record out of the
// mirrors.
void TGrabInfo::DeleteSnippet(int32_t id, bool save)
{
    if (id <= 0)
        return;
    for (auto it = FRows.begin(); it != FRows.end(); ++it) {
        if ((*it)->data.id == id) {
            const QDate day = DayOf((*it)->data.date);
            // A day that falls to zero loses its key, leaving the calendar nothing to mark: 2
            // becomes 1 and stays, 1 becomes 0 and goes.
            if (--FDayCounts[day] <= 0)
                FDayCounts.remove(day);
            FRows.erase(it);
            break;
        }
    }
    if (save)
        SaveSnippets(nullptr);
}

// newName is stored as given; the reload inside SaveSnippets is what puts it into the category
// list.
void TGrabInfo::RenameCategory(const QString &oldName, const QString &newName)
{
    for (auto &row : FRows)
        if (SameCategory(row->data.category, oldName))
            row->data.category = newName;
    SaveSnippets(nullptr);
}

QList<QPair<QString, const TGrabData *>> TGrabInfo::GetAllSnippets() const
{
    QList<QPair<QString, const TGrabData *>> result;
    for (const auto &row : FRows)
        result.append({row->data.category, &row->data});
    return result;
}

QList<QPair<QString, const TGrabData *>> TGrabInfo::GetSnippetsOfCategory(const QString &category) const
{
    QList<QPair<QString, const TGrabData *>> result;
    for (const auto &row : FRows)
        if (SameCategory(row->data.category, category))
            result.append({row->data.category, &row->data});
    return result;
}

// This and ApplyDateFilter write the same flag, so the last one called decides alone; a reload
// makes all rows visible again.
void TGrabInfo::FilterSnippets(const QString &searchText)
{
    const QString text = searchText.trimmed().toLower();
    for (auto &row : FRows)
        row->visible = text.isEmpty() || row->data.text.toLower().contains(text) || row->data.title.toLower().contains(text);
}

void TGrabInfo::ApplyDateFilter(const QDate &start, const QDate &end)
{
    QDate from = start;
    QDate to = end;
    // An invalid start discards end as well, even a valid one.
    if (!from.isValid()) {
        from = QDate(2006, 1, 1);
        to = QDate::currentDate();
    }
    for (auto &row : FRows) {
        const QDate day = DayOf(row->data.date);
        row->visible = day >= from && day <= to;
    }
}

void TGrabInfo::SelectSnippets(const QStringList &ids)
{
    // Ids are compared as text: "7" selects id 7, "07" does not. Rows not named lose their
    // selection.
    const QSet<QString> wanted(ids.begin(), ids.end());
    for (auto &row : FRows)
        row->selected = wanted.contains(QString::number(row->data.id));
}

// With the clock at 1000 and rows holding 1000 and 1001, the loop ends at 1002. The set is
// ordered, so its last entry is the largest id, from which numbering goes on once the seconds
// exceed INT32_MAX; without rows it starts at 1.
int32_t TGrabInfo::NewSnippetId(TDateTime now) const
{
    int64_t id = UnixSeconds(now);
    std::set<int64_t> taken;
    for (const auto &row : FRows)
        taken.insert(row->data.id);
    while (taken.count(id))
        ++id;
    // A 32-bit field: past 2038 the seconds no longer fit; keep counting from the largest id.
    if (id > INT32_MAX)
        id = (taken.empty() ? 0 : std::max<int64_t>(*taken.rbegin(), 0)) + 1;
    return int32_t(id);
}

// The snippet is not listed yet, and NewSnippetId looks only at listed rows: add it before making
// another, or two of one second share an id. Category, note, link and pagetitle are left to the
// caller.
TGrabData TGrabInfo::NewSnippet(const QString &html, const QString &text, const QString &title, int32_t feedId,
                                const QString &db, TDateTime now) const
{
    TGrabData snippet;
    snippet.html = html;
    snippet.text = text;
    snippet.title = title;
    snippet.feedid = feedId;
    snippet.db = db;
    snippet.date = now;
    snippet.id = NewSnippetId(now);
    return snippet;
}

QString TGrabInfo::QuotationText(const TGrabData &snippet)
{
    // The text, the address and the page's title come from a web page and go into a post that is
    // published as it stands: they are text, never markup (the note is the user's own).
    QString result = QStringLiteral("<blockquote>") + snippet.note + QStringLiteral("<br /><br />\"") +
                     snippet.text.toHtmlEscaped() + QStringLiteral("\"<br />");
    // An address of up to five characters, such as a bare "http:", gets no anchor.
    if (snippet.link.length() > 5)
        result += QStringLiteral("<a href=\"") + snippet.link.toHtmlEscaped() + QStringLiteral("\">") +
                  (snippet.pagetitle.isEmpty() ? snippet.link : snippet.pagetitle).toHtmlEscaped() +
                  QStringLiteral("</a>");
    return result + QStringLiteral("</blockquote>");
}

QString TGrabInfo::CopyText(const TGrabData &snippet)
{
    return QStringLiteral("<blockquote>\"") + snippet.text + QStringLiteral("\"</blockquote>");
}

QString TGrabInfo::SnippetsPage(const QList<const TGrabData *> &snippets, const QString &windowColour)
{
    QStringList lines{
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                       "\"http://www.w3.org/TR/html4/loose.dtd\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head><title>Grab</title>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-16\" >"),
        QStringLiteral("<style type=\"text/css\">"),
        QStringLiteral("BODY {background-color:") + windowColour +
            QStringLiteral(";color:black;font-family: \"Lucida Console\";font-size:10pt;}"),
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
    };
    for (const TGrabData *snippet : snippets) {
        lines << QStringLiteral("<div style=\"font-style:italic;\"><p>") + snippet->note + QStringLiteral("</p></div>");
        lines << QStringLiteral("<div><p>") + snippet->html + QStringLiteral("</p></div>");
    }
    lines << QStringLiteral("</body></html>");
    return lines.join(u'\n');
}

QString TGrabInfo::PropertiesPage(const QString &html)
{
    return QStringLiteral("<html><style>BODY {background-color:#FFFFB0;color:black;font-family: \"Lucida Console\";"
                          "font-size:10pt;}</style><body>") +
           html + QStringLiteral("</body></html>");
}

// The margin also sets the line limit, margin - 1: 2 allows one line, 4 allows three. With a
// default height of 17 and multi lines, a text height of 30 gives 34; 60 gives 64, which is above
// 51, and is cut to 4 + 51 = 55.
int TGrabInfo::RowHeight(int textHeight, bool multiLines, int defaultHeight)
{
    const int margin = multiLines ? 4 : 2;
    const int height = margin + textHeight;
    if (height > (margin - 1) * defaultHeight)
        return margin + (margin - 1) * defaultHeight;
    return std::max(height, defaultHeight);
}

QString TGrabInfo::FragmentOfHtmlFormat(const QString &data)
{
    if (!data.contains(QLatin1String("StartFragment:"), Qt::CaseInsensitive))
        return data;
    // The header's offsets count bytes of the UTF-8 text, not characters.
    return QString::fromUtf8(ExtractHtmlFragment(data.toUtf8()));
}
