#pragma once
// The article list's rows as a Qt model: one TBlogItem per row, article rows at the top level or
// under their date row, each with one description row below it. The model decides the cell
// texts, images, fonts and colours, sorting and visibility; the list frame (reader/ui) only
// shows it.
#include "core/model/BlogItem.h"
#include "platform/rtl/DateTime.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QFont>
#include <QIcon>

#include <deque>
#include <functional>
#include <vector>

class TqxFlags;
class TqxSQLite;

// Row kinds of TBlogItem::rowKind in the article list.
enum : uint8_t { rkArticle = 0, rkDescription = 1, rkDate = 2 };

// Column indexes, in creation order.
enum TArticleColumn : int {
    acRead, acHeadline, acReceived, acPublished, acAuthor, acScore, acScoreOrder, acImages, acWords, acSize,
    acReadability, acIcon, acFlag, acPodcast, acEstimateReadTime, acScoreIcon, acActualReadTime, acInterest,
    acColumnCount
};

struct TArticleRow {
    TBlogItem item;
    TArticleRow *parent = nullptr;
    std::vector<TArticleRow *> children;
    bool hidden = false;
    int position = 0; // index among its siblings
    // Dates read once (0: none or unreadable), so that sorting parses nothing.
    TDateTime received = 0;
    TDateTime published = 0;
};

namespace article_list {

// The header texts (also the names of the columns' stored layout), their initial widths and
// whether they can be resized.
QString ColumnTitle(int column);
int InitialWidth(int column);
bool FixedWidth(int column);

// The Score column's word.
QString ScoreWord(int32_t score);
// Images by index of the main window's article image list; -1 for none.
int ScoreImage(int32_t score);
int InterestImage(uint8_t interest);
int SourceImage(uint8_t sourceType, int32_t iconIndex);
// A stored date text (ISO, or RFC 822) as a date; 0 when it names none.
TDateTime ParseStoredDate(const QString &text);
// The description row's text: CR, LF and TAB removed, "''" as "'", "&raquo;" removed.
QString DescriptionText(const QString &description);
// The article list leaves the long page text (htmldescription) in the store: a page showing
// the article reads it here first (nothing when the store has none for it).
void LoadHtmlDescription(TqxSQLite *store, TBlogItem &item);
// Three-way order of two rows by a column (-1: no column), in ascending meaning. Date rows
// compare among themselves by title; an article row and a date row, and description rows,
// compare equal.
int CompareRows(const TArticleRow &a, const TArticleRow &b, int column);

} // namespace article_list

class TArticleListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TArticleListModel(QObject *parent = nullptr);
    ~TArticleListModel() override;

    // --- filling (the loader) ---
    void Clear();
    // Appends a date row at the top level.
    TArticleRow *AddDateRow(const QString &dayText);
    // Appends an article row below the date row (null: at the top level) with its description
    // row, which holds the description as given and shows it as DescriptionText makes it.
    TArticleRow *AddArticleRow(TArticleRow *dateRow, const TBlogItem &item, const QString &descriptionText);
    // While filling, views are told once at the end.
    void BeginFill();
    void EndFill();
    // Takes the rows another model was filled with (on another thread, shown by no view), in one
    // reset; the other model keeps this one's rows, to be freed with it.
    void AdoptRows(TArticleListModel &filled);

    // --- rows ---
    int TopCount() const { return int(m_top.size()); }
    TArticleRow *Top(int index) const { return m_top.at(index); }
    TArticleRow *RowOf(const QModelIndex &index) const;
    QModelIndex IndexOf(const TArticleRow *row, int column = 0) const;
    // Every row in tree order (a row, its children, its next sibling).
    void Walk(const std::function<void(TArticleRow *)> &visit) const;
    std::vector<TArticleRow *> ArticleRows() const; // article rows in tree order
    // The next / previous row in tree order (null past the ends).
    TArticleRow *NextRow(const TArticleRow *row) const;
    TArticleRow *PreviousRow(const TArticleRow *row) const;
    TArticleRow *FirstRow() const { return m_top.empty() ? nullptr : m_top.front(); }
    TArticleRow *LastRow() const;
    void RowChanged(TArticleRow *row); // repaints it
    void AllChanged();                 // repaints every row
    // Takes rows (and their description rows) out of the list.
    void RemoveRows(const std::vector<TArticleRow *> &rows);

    // --- what the main window sets ---
    TqxFlags *Flags = nullptr;
    QColor AlternateColor = QColor(0xF0, 0xF0, 0xF0);
    QColor GridBackground = Qt::white;
    QColor DescriptionColor = Qt::blue;
    QColor NewItemColor = QColor(0x00, 0x80, 0x00);
    TDateTime NewSince = 0;
    bool HighlightNew = false;
    // The grid font of the settings (the rows' base font) and the height of article and date rows
    // (0: as the font needs; description rows always take the lines they need).
    QFont Font;
    int RowHeight = 0;
    // The pictures of the image list by index (null icon when none).
    std::function<QIcon(int index)> Images;

    // --- QAbstractItemModel ---
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Sorts the top level and the articles below each date row.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The cell's text and image index (-1: none), as drawn.
    QString CellText(const TArticleRow &row, int column) const;
    int CellImage(const TArticleRow &row, int column) const;

private:
    std::vector<TArticleRow *> &siblingsOf(const TArticleRow *row);
    const std::vector<TArticleRow *> &siblingsOf(const TArticleRow *row) const;
    int rowIndex(const TArticleRow *row) const;
    TArticleRow *make();

    std::deque<TArticleRow> m_rows; // storage: addresses stay
    std::vector<TArticleRow *> m_top;
    int m_filling = 0;
};
