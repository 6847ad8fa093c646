#pragma once
// TShowItems: one run of the article loader. It asks the store for the articles of the chosen
// subscription-tree node (or a search), walks the node and every node below it, adds a row for
// each article that passes the filters, counts unread articles and their words per reading level,
// sorts the list and builds the article page text. The main window makes one per display, sets
// its fields, runs LoadItems once and frees it. Runs on the main thread, or on another thread
// with the tree taken beforehand (Nodes, Icons), its own store and a list model no view shows.
#include "core/model/BlogItem.h"
#include "reader/MarloSupport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TArticleListModel;
struct TArticleRow;
class TBlogTree;
struct TBlogTreeNode;
class TMarloFilter;
class TqxRSSItem;
class TqxSQLite;
class TqxSourceCollection;

class TShowItems {
public:
    TShowItems();
    ~TShowItems();

    // --- set before the run (borrowed) ---
    TArticleListModel *ItemTree = nullptr; // may be null: only counts
    int SortColumn = -1;                   // the list header's sort column and direction
    Qt::SortOrder SortOrder = Qt::AscendingOrder;
    TBlogTree *SourceTree = nullptr;
    TBlogTreeNode *SelectedNode = nullptr;
    TqxSourceCollection *Sources = nullptr;
    TqxSQLite *Store = nullptr;
    TMarloFilter *Filter = nullptr;
    bool GroupByDate = false;
    bool ShowDescription = false;
    bool ShowFullItems = true; // full articles on the page, else one title link each
    bool AllOnPage = true;     // every listed article on the page, else only the first row's
    int FontSize = 100;
    QString FontFamily = QStringLiteral("Liberation Sans");
    QString StyleSheet;
    QString DataFolder; // the styles' pictures and the site icons (empty: the data folder)
    bool QueryStore = true;
    bool DeletedView = false;
    bool SmartFeedView = false;
    const QStringList *SearchWords = nullptr; // null: no search
    // The quick search: of the articles read, only those whose title or description holds every
    // keyword (ignoring case) are listed; null: no filter.
    const QStringList *Keywords = nullptr;
    bool SearchMode = false;
    int MinScore = -1;
    int MaxScore = 1000;

    std::function<void(const QString &text, int position, int maximum)> OnProgress;
    // Display mode is on when this is assigned: rows are added and the page built only then.
    std::function<void(const QString &pageText, const TBlogItem *row)> OnPageReady;
    std::function<void(TBlogTreeNode *node, int count)> OnSourceCount;
    std::function<void()> OnNoItems;

    // A node to take articles from, read from the tree on the main thread.
    struct TNodeEntry {
        TBlogTreeNode *node = nullptr; // only handed to OnSourceCount
        uint8_t kind = 0;
        int32_t sourceId = 0;
        int rows = -1; // the node's listed articles, -1: not counted
    };
    // When not empty, the nodes walked in place of SelectedNode and the rest below it; their counts
    // are left in the entries (the tree's nodes are not written).
    std::vector<TNodeEntry> Nodes;
    // The list icon of each source, in place of SourceTree.
    std::map<int32_t, int32_t> Icons;
    static std::vector<TNodeEntry> TakeNodes(TBlogTreeNode *selected);
    static std::map<int32_t, int32_t> TakeIcons(const TBlogTree &tree);

    void LoadItems();

    // --- results ---
    QString PageText;
    int UnreadWords = 0;
    int NormalCount = 0, SkimCount = 0, SpeedCount = 0;
    int NormalWords = 0, SkimWords = 0, SpeedWords = 0;
    // The style sheet text the page needs (placeholders filled in), for transforming it.
    const TMarloSupport &Page() const { return m_page; }

    // --- steps (public for tests) ---
    // Copies an article into a list row's record: the seam between the store's article and the
    // list's record.
    static TBlogItem ItemRecord(const TqxRSSItem &article, int32_t iconIndex);
    static bool AllWordsMatch(const TqxRSSItem &article, const QStringList &words);
    static QString RemoveLineBreaks(const QString &text);
    static QString CleanTitle(const QString &text);

private:
    int FilterAndAddItems(int32_t sourceId, int &rowsAdded, bool readList, int &mediaCount);
    bool AddItemRow(const TqxRSSItem &article, TArticleRow *dateParent);
    TArticleRow *GetDateGroup(TDateTime day);
    void ItemToPage(const TBlogItem &record, QStringList &lines);
    void AllItemsToPage(QStringList &lines);
    bool display() const { return bool(OnPageReady); }

    std::map<QString, TArticleRow *> m_dateRows;
    TMarloSupport m_page;
};
