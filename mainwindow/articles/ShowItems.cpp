/*
 * Fills the article list and builds its page from what the store holds for a tree node or a
 * search. LoadItems drives it: it queries the store, then goes through the nodes, and for each one
 * that takes articles it filters the store's whole collection, counting unread articles and adding
 * rows. The rows are sorted before the page is made from them, so the page follows the list's
 * order. Without a page callback the counting still runs but no rows are added. The counters and
 * the date-row map live in the object and are shared by these steps.
 */
#include "mainwindow/articles/ShowItems.h"

#include "core/GlobalQuillbox.h"
#include "core/MarloFilter.h"
#include "core/Stringutils.h"
#include "core/model/qxRSSItem.h"
#include "core/model/qxSourceCollection.h"
#include "core/store/clsSQLite.h"
#include "core/tree/BlogTree.h"
#include "platform/rtl/StringList.h"
#include "reader/ArticleListModel.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <cmath>
#include <exception>
#include <typeinfo>

namespace {

// Node kinds the loader takes articles from.
constexpr uint8_t nkAllArticles = 3;
constexpr uint8_t nkOtherSource = 5;

// Appends the failure to "errors.txt" in the working folder, only when that file exists.
void logError(const std::exception &e)
{
    QFile file(QStringLiteral("errors.txt"));
    if (!file.exists() || !file.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&file);
    const QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    out << now << " - " << QString::fromUtf8(e.what()) << "\n";
    // The exception is caught by reference to a polymorphic class, so typeid names the type
    // actually thrown, not std::exception.
    out << now << " - " << QString::fromUtf8(typeid(e).name()) << "\n";
}

} // namespace

TShowItems::TShowItems() = default;
TShowItems::~TShowItems() = default;

QString TShowItems::RemoveLineBreaks(const QString &text)
{
    QString out = text;
    out.remove(u'\r');
    out.remove(u'\n');
    out.remove(u'\t');
    return out;
}

QString TShowItems::CleanTitle(const QString &text)
{
    QString out = text;
    // One pass over the text: two apostrophes become one, four become two.
    out.replace(QLatin1String("''"), QLatin1String("'"));
    out.remove(QLatin1String("&raquo;"));
    return out;
}

bool TShowItems::AllWordsMatch(const TqxRSSItem &article, const QStringList &words)
{
    // The blank between the parts keeps a title ending in "news" and a description starting with
    // "paper" from matching "newspaper". Words are matched as substrings, so "art" is found in
    // "party"; an empty word list passes every article.
    const QString text = article.title + u' ' + article.description;
    if (words.isEmpty() || text.isEmpty())
        return true;
    for (const QString &word : words)
        if (!text.contains(word, Qt::CaseInsensitive))
            return false;
    return true;
}

TBlogItem TShowItems::ItemRecord(const TqxRSSItem &article, int32_t iconIndex)
{
    TBlogItem row;
    row.rowKind = rkArticle;
    row.title = article.title;
    // First step of the title fallback: an empty title becomes the domain of the address. A title
    // of blanks only is not empty here; it is caught further down and replaced by the start of the
    // description.
    if (row.title.isEmpty())
        row.title = TStringutils::ExtractDomain(article.url, false);
    row.author = article.author;
    row.dateadded = article.dateadded;
    row.published = article.published;
    if (!article.htmldescription.trimmed().isEmpty())
        row.htmldescription = article.htmldescription;
    TStringutils strings;
    if (article.sourcetype == 6 && !article.htmldescription.isEmpty()) {
        // A mail's body without its pictures, scripts, styles, comments, fields and rules.
        const TStringList bodies = strings.GetElementContents(QStringLiteral("body"), article.htmldescription);
        // HTML without a body element is used whole.
        const QString body = bodies.Count() > 0 ? bodies[0] : article.htmldescription;
        row.description = strings.RemoveElements(
            {QStringLiteral("img"), QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("--"),
             QStringLiteral("input"), QStringLiteral("hr")},
            body);
    } else if (article.description.contains(u'\r')) {
        row.description = TStringutils::LineBreaksToHtml(article.description);
    } else {
        row.description = article.description; // shared, not copied
    }
    if (row.title.trimmed().isEmpty()) {
        // The cut is made before line breaks are removed, so they count towards the 50 characters.
        // A description of 60 gives 50 and "...", one of exactly 50 is used without dots.
        QString start = article.description.left(50);
        if (article.description.size() > 50)
            start += QLatin1String("...");
        row.title = RemoveLineBreaks(start);
    }
    row.id = article.id;
    row.url = article.url;
    row.sourceID = article.sourceID;
    row.score = article.score;
    row.density = article.density;
    row.images = article.images;
    row.words = article.words;
    row.itemsize = article.itemsize;
    row.flesch = article.flesch;
    row.comment = article.comment;
    row.markItem = article.markItem;
    row.flagID = article.flagID;
    row.media = article.media;
    row.readingTime = article.readingTime; // estimated seconds
    row.rowNumber = article.rowNumber;
    row.sourcetype = article.sourcetype;
    row.scoreLevel = article.scoreLevel; // 1 normal, 2 skim, 3 speed read
    row.userscore = article.userscore;
    row.sourceScore = article.sourceScore;
    row.wordClassScore = article.wordClassScore;
    row.readtime = article.readtime; // seconds actually spent
    // The row carries its source's icon index in treeLevel; AddItemRow passes -1 when it has no
    // icon for the source.
    row.treeLevel = iconIndex;
    // The interest: 4 for an article that is not plainly read, else from the reading times.
    row.readingLevel = article.markItem != 0 ? 4 : TGlobalQuillbox::RatioToLevel(article.readtime, article.readingTime);
    return row;
}

bool TShowItems::AddItemRow(const TqxRSSItem &article, TArticleRow *dateParent)
{
    if (!ItemTree)
        return false;
    // Only the value 1 counts as unread, whereas ItemRecord gives interest 4 to any value but 0.
    const bool unread = article.markItem == 1;
    if (unread) {
        UnreadWords += article.words;
        switch (article.scoreLevel) {
        case 1:
            ++NormalCount;
            NormalWords += article.words;
            break;
        case 2:
            ++SkimCount;
            SkimWords += article.words;
            break;
        case 3:
            ++SpeedCount;
            SpeedWords += article.words;
            break;
        // An unread article with another level counts in UnreadWords alone, so the three word sums
        // can add up to less than it.
        default:
            break;
        }
    }
    // This test comes after the counting, so a run that builds no page still gets its totals.
    if (!display())
        return unread;
    int32_t icon = -1;
    // SourceTree wins over Icons when both are set. A run on another thread has to leave it null,
    // or the live tree would be read from there.
    if (SourceTree) {
        icon = SourceTree->GetSourceIconIndex(article.sourceID);
    } else if (const auto found = Icons.find(article.sourceID); found != Icons.end()) {
        icon = found->second;
    }
    const TBlogItem record = ItemRecord(article, icon);
    // The original description goes along separately, because ItemRecord may have stripped or
    // converted the one in the record.
    ItemTree->AddArticleRow(dateParent, record, article.description);
    return unread;
}

// Returns the header row for a day, adding it on first use. The map is keyed by the displayed date
// text, so articles of one day share one row wherever they occur in the collection. ItemTree must
// be set.
TArticleRow *TShowItems::GetDateGroup(TDateTime day)
{
    const QDate date = plat::QDateTimeFromDateTime(day).date();
    const QString text = QLocale().toString(date, QLocale::ShortFormat);
    auto found = m_dateRows.find(text);
    if (found != m_dateRows.end())
        return found->second;
    TArticleRow *row = ItemTree->AddDateRow(text);
    m_dateRows.emplace(text, row);
    return row;
}

// Goes through the whole loaded collection once per node and returns the number of unread articles
// taken; rowsAdded and mediaCount are added to, not reset. A sourceId of 0 or less takes articles
// from every source, whatever readList says. The flag, source and score tests come before the
// slower text searches.
int TShowItems::FilterAndAddItems(int32_t sourceId, int &rowsAdded, bool readList, int &mediaCount)
{
    int unread = 0;
    if (!Store || !Store->items)
        return 0;
    TqxRSSCollection &articles = *Store->items;
    TDateTime day = 0; // an article without a readable arrival date joins the day before it
    try {
        for (int i = 0; i < articles.Count(); ++i) {
            const TqxRSSItem &article = *articles.GetItem(i);
            if (Filter && !Filter->FlagPasses(article.flagID))
                continue;
            if (sourceId > 0) {
                // For a read list, sourceId is the list's own number, looked up as text among the
                // article's readLists; otherwise it must equal the article's source.
                if (readList ? article.readLists.IndexOf(QString::number(sourceId)) < 0 : article.sourceID != sourceId)
                    continue;
            }
            if (Filter && !Filter->ScoreInRange(article.score))
                continue;
            // Both score bounds are inclusive. A search without a word list tests the score alone.
            if (SearchMode && (article.score < MinScore || article.score > MaxScore ||
                               !AllWordsMatch(article, SearchWords ? *SearchWords : QStringList())))
                continue;
            if (Keywords && !AllWordsMatch(article, *Keywords))
                continue;
            // Rounding down drops the time of day: 46000.75 becomes 46000. Articles filtered out
            // above do not reach this line, so they never change the day used for the next one.
            if (const TDateTime received = article_list::ParseStoredDate(article.dateadded); received != 0)
                day = std::floor(received);
            TArticleRow *parent = nullptr;
            if (display() && ItemTree && GroupByDate)
                parent = GetDateGroup(day);
            ++rowsAdded;
            if (AddItemRow(article, parent))
                ++unread;
            if (!article.media.trimmed().isEmpty())
                ++mediaCount;
        }
    } catch (const std::exception &) {
        // One source's failure ends only its own loop.
    }
    return unread;
}

// Appends one row's markup to the page. Date rows appear only among title links and are dropped
// from a page of full articles. In a title link both values go into one arg call: a "%20" in the
// address would otherwise be taken for a placeholder when the title is filled in.
void TShowItems::ItemToPage(const TBlogItem &record, QStringList &lines)
{
    if (record.rowKind == rkDate) {
        if (!ShowFullItems)
            lines << QStringLiteral("<div class=\"newsitemtitle\"><a href=\"\">%1</a></div>")
                         .arg(TMarloSupport::XmlSafe(record.title).toHtmlEscaped());
        return;
    }
    if (ShowFullItems) {
        // An article whose source is not found is left off the page, though it stays in the list.
        TqxBaseSource *source = Sources ? Sources->FindById(record.sourceID) : nullptr;
        if (!source)
            return;
        // The HTML is loaded into a copy, so the list's record does not hold it after the page is
        // built.
        TBlogItem copy = record;
        article_list::LoadHtmlDescription(Store, copy);
        lines << m_page.AddItem(copy, source);
    } else {
        // Escaped: the page must stay well formed whatever the title holds.
        lines << QStringLiteral("<div class=\"newsitemtitle\"><a href=\"%1\">%2</a></div>")
                     .arg(TMarloSupport::XmlSafe(record.url).toHtmlEscaped(),
                          TMarloSupport::XmlSafe(record.title).toHtmlEscaped());
    }
}

void TShowItems::AllItemsToPage(QStringList &lines)
{
    QStringList body;
    for (TArticleRow *row : ItemTree->ArticleRows())
        ItemToPage(row->item, body);
    lines << body.join(u'\n');
}

// Lists the selected node first, then those below it, copying kind and source number so that the
// walk need not read the tree again. A node without a source gets 0, and a null selection gives an
// empty list.
std::vector<TShowItems::TNodeEntry> TShowItems::TakeNodes(TBlogTreeNode *selected)
{
    std::vector<TNodeEntry> entries;
    if (!selected)
        return entries;
    const auto take = [&entries](TBlogTreeNode *node) {
        TNodeEntry entry;
        entry.node = node;
        entry.kind = node->data.kind;
        entry.sourceId = node->data.source ? node->data.source->ID : 0;
        entries.push_back(entry);
    };
    take(selected);
    TBlogTree::WalkBelow(selected, take);
    return entries;
}

std::map<int32_t, int32_t> TShowItems::TakeIcons(const TBlogTree &tree)
{
    // The first node of a source in tree order gives its icon, as GetSourceIconIndex finds it.
    std::map<int32_t, int32_t> icons;
    // Because emplace leaves an existing entry alone, later nodes of the same source change
    // nothing. Nodes without a parent are skipped.
    tree.Walk([&icons](TBlogTreeNode *node) {
        if (node->data.source && node->parent)
            icons.emplace(node->data.source->ID, node->data.iconIndex);
    });
    return icons;
}

void TShowItems::LoadItems()
{
    // The list shown so far goes first: it would otherwise stay in memory beside the new one
    // while the store reads it.
    if (QueryStore && Store && display() && ItemTree)
        ItemTree->Clear();
    // With QueryStore off, the articles already in the store's collection are filtered again
    // without a new query.
    if (QueryStore && Store) {
        // With the date filter off, both bounds are passed as 0.
        const bool dated = Filter && Filter->articleFilterOn;
        const TDateTime from = dated ? Filter->articleDates.dateFrom : 0;
        const TDateTime to = dated ? Filter->articleDates.dateTo : 0;
        if (SearchMode) {
            TStringList words;
            if (SearchWords)
                for (const QString &word : *SearchWords)
                    words.Add(word);
            // A search passes only words and dates to the store; the source is narrowed later, by
            // the nodes walked.
            Store->LoadItemsByWords(words, from, to);
        } else {
            Store->LoadListItems(Filter ? Filter->sourceID : 0, DeletedView, from, to, SmartFeedView);
        }
    }
    // A read list's articles are those the store links to it now (a read list processed since
    // the last load has new links).
    if (SmartFeedView && Store)
        Store->LoadReadListMembership();
    // The store queries above lie outside this block, so an exception from them reaches the
    // caller. From here on failures are logged.
    try {
        UnreadWords = 0;
        // Nothing to list: OnNoItems is called in place of OnPageReady, and PageText keeps its
        // earlier value.
        if (!Store || !Store->items || Store->items->Count() == 0) {
            if (OnNoItems)
                OnNoItems();
            return;
        }
        m_page.SetDataFolder(DataFolder);
        QStringList lines = m_page.BeginPage(FontSize, FontFamily, StyleSheet);
        if (SearchMode || Keywords)
            lines << QStringLiteral("<h4>Search results</h4>");
        // Needed when QueryStore is off, since the earlier clearing is then skipped and the old
        // rows would remain beside the new ones.
        if (display() && ItemTree)
            ItemTree->Clear();
        int total = 0;
        const bool taken = !Nodes.empty();
        if (SelectedNode || taken) {
            if (ItemTree)
                ItemTree->BeginFill();
            // Row pointers from an earlier fill must not be reused once the list has been cleared.
            m_dateRows.clear();
            std::vector<TNodeEntry> walked;
            if (!taken)
                walked = TakeNodes(SelectedNode);
            // A reference, so that the row counts written below end up in the caller's Nodes.
            std::vector<TNodeEntry> &nodes = taken ? Nodes : walked;
            int counter = 0;
            for (TNodeEntry &entry : nodes) {
                // Progress starts with the second node; counter is then the number of nodes
                // already done.
                if (counter > 0 && ItemTree && OnProgress)
                    OnProgress(QString(), counter, ItemTree->TopCount());
                ++counter;
                TBlogTreeNode *node = entry.node;
                const int32_t sourceId = entry.sourceId;
                int unread = 0;
                int rows = 0;
                int media = 0;
                switch (entry.kind) {
                case nkFeed:
                case nkWebPage:
                case nkOtherSource:
                case nkEmailSource:
                    unread = FilterAndAddItems(sourceId, rows, false, media);
                    entry.rows = rows;
                    // The tree is written only when this run walked it itself. With nodes taken
                    // beforehand the count stays in the entry, as the tree may belong to another
                    // thread.
                    if (!taken)
                        node->data.sourceCount = rows;
                    break;
                case nkAllArticles:
                    // -1 switches the source test off. The unread result is not kept, so this node
                    // is reported with 0 and adds nothing to total, while the word counters do
                    // include its articles.
                    FilterAndAddItems(-1, rows, false, media);
                    break;
                case nkReadList:
                    // Without this check, a read list numbered 0 would take every article that
                    // passes the filters.
                    if (sourceId > 0)
                        FilterAndAddItems(sourceId, rows, true, media);
                    break;
                default:
                    break;
                }
                total += unread;
                if (OnSourceCount)
                    OnSourceCount(node, unread);
            }
            if (ItemTree)
                ItemTree->EndFill();
        }
        // Sorting must come before the page is built: it decides the order of the articles and
        // which row is the first when only one is shown.
        if (ItemTree && display())
            ItemTree->sort(SortColumn, SortOrder);
        if (display() && ItemTree) {
            if (AllOnPage)
                AllItemsToPage(lines);
            else if (TArticleRow *first = ItemTree->FirstRow())
                ItemToPage(first->item, lines);
        }
        lines << m_page.EndPage();
        PageText = lines.join(u'\n');
        if (OnPageReady)
            OnPageReady(PageText, nullptr);
        // The selected node has already been reported with its own count; this call replaces it
        // with the sum. A folder over feeds with 3 and 4 unread gets 0 first, then 7.
        if (OnSourceCount && SelectedNode)
            OnSourceCount(SelectedNode, total);
    } catch (const std::exception &e) {
        logError(e);
        // No half-built page is left behind. An exception thrown by one of the callbacks called in
        // this block ends here too.
        PageText.clear();
    }
}
