/*
 * Turns stored articles into a tree of rows and answers a view's questions about it: texts,
 * pictures, fonts, colours and order. Rows are added one by one or between BeginFill and EndFill,
 * and their date texts are parsed at that moment, so sorting compares numbers. The rows sit in one
 * container and are linked by plain pointers, which the model indexes carry too, so a listed row
 * must keep its address. A row's position must equal its index among its siblings: indexes,
 * stepping and row stripes rely on it, and sorting and removal renumber for that reason.
 */
#include "reader/ArticleListModel.h"

#include "core/model/qxFlags.h"
#include "core/qxDateUtils.h"
#include "core/store/clsSQLite.h"
#include "platform/rtl/Color.h"

#include <QCollator>
#include <QDateTime>
#include <QFont>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace article_list {

namespace {

struct ColumnSpec {
    const char *title;
    int width;
    bool fixed;
};
// Indexed by TArticleColumn, so the entries must keep the order of that enum. An entry left out
// would still compile, shifting the later columns and leaving a null title at the end. Since the
// titles also name the columns in the stored layout, changing one, even the blank that ends
// "Readability ", changes that name.
const ColumnSpec kColumns[acColumnCount] = {
    {"Read", 20, true},        {"Headline", 200, false},         {"Received", 120, false},
    {"Published", 50, false},  {"Author", 50, false},            {"Score", 50, false},
    {"Score Order", 50, false}, {"Images", 50, false},           {"Words", 50, false},
    {"Size", 50, false},       {"Readability ", 50, false},      {"Icon", 20, true},
    {"Flag", 50, false},       {"Podcast", 20, true},            {"Estimate Read Time", 50, false},
    {"Score Icon", 20, false}, {"Actual Read Time", 50, false},  {"Interest", 50, false},
};

int compareText(const QString &a, const QString &b)
{
    // Built once, on the first comparison, because a sort calls this many times and setting up a
    // collator is costly.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int r = collator.compare(a, b);
    // Reduced to -1, 0 or 1, the same values compareNumbers gives.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Compares instead of subtracting, so large values can't overflow, unsigned ones can't wrap and
// fractions of a day in a TDateTime aren't cut off.
template <class T> int compareNumbers(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

QString ColumnTitle(int column)
{
    return column >= 0 && column < acColumnCount ? QString::fromLatin1(kColumns[column].title) : QString();
}

int InitialWidth(int column)
{
    return column >= 0 && column < acColumnCount ? kColumns[column].width : 50;
}

bool FixedWidth(int column)
{
    return column >= 0 && column < acColumnCount && kColumns[column].fixed;
}

// The limits are the lowest score of each word: 81 is "Interesting", 80 is still "Take a look", 20
// and below down to 0 is "Not Sure". The range test comes first, so a score above 1000 doesn't
// count as a high one.
QString ScoreWord(int32_t score)
{
    if (score < 0 || score > 1000)
        return QStringLiteral("Ignore");
    if (score >= 81)
        return QStringLiteral("Interesting");
    if (score >= 61)
        return QStringLiteral("Take a look");
    if (score >= 41)
        return QStringLiteral("Glance");
    if (score >= 21)
        return QStringLiteral("Skim");
    return QStringLiteral("Not Sure");
}

// Better scores have lower image numbers, from 4 at 80 and up to 8 below 20. There is no upper
// limit here, and a negative score has no picture.
int ScoreImage(int32_t score)
{
    if (score < 0)
        return -1;
    if (score >= 80)
        return 4;
    if (score >= 60)
        return 5;
    if (score >= 40)
        return 6;
    if (score >= 20)
        return 7;
    return 8;
}

// The image numbers don't rise or fall steadily with the level (13, 12, 10, 11), so they can't be
// replaced by arithmetic. Levels above 3 show nothing.
int InterestImage(uint8_t interest)
{
    switch (interest) {
    case 0:
        return 13;
    case 1:
        return 12;
    case 2:
        return 10;
    case 3:
        return 11;
    default:
        return -1;
    }
}

// Types 0, 1, 2 and 7 pass the caller's index through unchanged, a negative one included, which
// then means no picture. Types 4 and 6 have a fixed picture and ignore the index.
int SourceImage(uint8_t sourceType, int32_t iconIndex)
{
    switch (sourceType) {
    case 0:
    case 1:
    case 2:
    case 7:
        return iconIndex;
    case 4:
        return 10;
    case 6:
        return 11;
    default:
        return -1;
    }
}

namespace {

// The store's own form, "yyyy-mm-ddThh:nn:ss" with "Z" or an offset "+hh:mm" after it, read by
// hand as the written date and time (what the general parse below gives for it). Qt's format
// parser works out local times on the way, and the C library looks at the zone file for each:
// for a list of thousands of articles that cost more than the rest of the load.
bool parseStoredIso(const QString &t, TDateTime &value)
{
    // The three lengths are the bare date and time (19), with "Z" (20) and with an offset (25).
    // Checking them first also keeps every character access below within the text.
    const qsizetype n = t.size();
    if (n != 19 && n != 20 && n != 25)
        return false;
    // Accepts ASCII digits alone, so signs, blanks and digits of other scripts send the text on to
    // the general parse.
    auto digits = [&t](int at, int count, int &out) {
        out = 0;
        for (int i = at; i < at + count; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + int(c - u'0');
        }
        return true;
    };
    int year, month, day, hour, minute, second;
    if (t[4] != u'-' || t[7] != u'-' || t[10] != u'T' || t[13] != u':' || t[16] != u':' ||
        !digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day) || !digits(11, 2, hour) ||
        !digits(14, 2, minute) || !digits(17, 2, second))
        return false;
    if (n == 20 && t[19] != u'Z')
        return false;
    // The offset is checked for form but not applied: "2024-05-01T10:00:00+02:00" gives 10:00, the
    // time as written.
    if (n == 25) {
        int offsetHours, offsetMinutes;
        if ((t[19] != u'+' && t[19] != u'-') || t[22] != u':' || !digits(20, 2, offsetHours) ||
            !digits(23, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
            return false;
    }
    // QDate rejects days such as 30 February. A failure here isn't final, since the caller goes on
    // to the slower parsers, which also get the years before 1900 and a second of 60.
    const QDate date(year, month, day);
    if (year < 1900 || !date.isValid() || hour > 23 || minute > 59 || second > 59)
        return false;
    value = plat::EncodeDate(year, month, day) + plat::EncodeTime(hour, minute, second, 0);
    return true;
}

} // namespace

// Tries the formats from the cheapest and most common to the loosest and stops at the first that
// fits. The result 0 stands for no date, and the rows and CompareRows treat it that way.
TDateTime ParseStoredDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() < 2)
        return 0;
    if (TDateTime stored = 0; parseStoredIso(t, stored))
        return stored;
    // The store's own form first: "yyyy-mm-dd hh:nn:ss".
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) {
        // Feeds name the zone as often as they give its offset.
        QString rfc = t;
        // The zone name is exchanged for a numeric offset before the RFC 2822 parse: "Tue, 01 Feb
        // 2022 10:00:00 GMT" becomes "Tue, 01 Feb 2022 10:00:00 +0000". The leading blank in each
        // name keeps the ending of a longer word from matching, and the loop stops after one
        // exchange.
        for (const char *zone : {" GMT", " UTC", " UT", " Z"})
            if (rfc.endsWith(QLatin1String(zone))) {
                rfc.chop(int(qstrlen(zone)));
                rfc += QLatin1String(" +0000");
                break;
            }
        dt = QDateTime::fromString(rfc, Qt::RFC2822Date);
    }
    if (!dt.isValid()) {
        // Last resort: a text that begins with a readable day keeps that day at midnight, whatever
        // follows it. "2024-05-01 foo" still sorts under 1 May.
        const QDate day = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            dt = QDateTime(day, QTime(0, 0));
    }
    return dt.isValid() ? plat::DateTimeFromQDateTime(dt) : 0;
}

QString DescriptionText(const QString &description)
{
    QString text = description;
    text.remove(u'\r');
    text.remove(u'\n');
    text.remove(u'\t');
    // Each pair is replaced once from left to right, so four quotes in a row become two, not one.
    text.replace(QLatin1String("''"), QLatin1String("'"));
    text.remove(QLatin1String("&raquo;"));
    return text;
}

void LoadHtmlDescription(TqxSQLite *store, TBlogItem &item)
{
    // An item that already has its page text isn't read again, so repeated calls cost nothing once
    // the text is there. Date and description rows have no page of their own.
    if (!store || item.rowKind != rkArticle || item.id <= 0 || !item.htmldescription.isEmpty())
        return;
    const QString text = store->HtmlDescription(item.id);
    // Blank text leaves the field empty, which means a later call asks the store again.
    if (!text.trimmed().isEmpty()) // as the list's record takes it
        item.htmldescription = text;
}

// The result is 0 wherever a column says nothing about the two rows. The stable sort then leaves
// them in their present order; date rows, for instance, stay put when sorting by score.
int CompareRows(const TArticleRow &ra, const TArticleRow &rb, int column)
{
    const TBlogItem &a = ra.item;
    const TBlogItem &b = rb.item;
    if (a.rowKind == rkDate && b.rowKind == rkDate)
        return column == acHeadline || column < 0 ? compareText(a.title, b.title) : 0;
    if (a.rowKind != rkArticle || b.rowKind != rkArticle)
        return 0;
    switch (column) {
    case acRead:
        return compareNumbers(a.markItem, b.markItem);
    case acReceived:
        return compareNumbers(ra.received, rb.received);
    case acPublished: {
        // Without a publication date the arrival date stands in.
        const TDateTime pa = ra.published != 0 ? ra.published : ra.received;
        const TDateTime pb = rb.published != 0 ? rb.published : rb.received;
        return compareNumbers(pa, pb);
    }
    case acAuthor:
        return compareText(a.author, b.author);
    case acScore:
    case acScoreIcon:
        return compareNumbers(a.score, b.score);
    case acScoreOrder:
        return compareNumbers(a.rowNumber, b.rowNumber);
    case acImages:
        return compareNumbers(a.images, b.images);
    case acWords:
        return compareNumbers(a.words, b.words);
    case acSize:
        return compareNumbers(a.itemsize, b.itemsize);
    case acReadability:
        return compareNumbers(a.flesch, b.flesch);
    case acIcon:
        // The same field that CellImage hands to SourceImage as the icon index, so rows sharing
        // that index come together.
        return compareNumbers(a.treeLevel, b.treeLevel);
    case acFlag:
        return compareNumbers(a.flagID, b.flagID);
    case acPodcast:
        // Compares the lengths of the media texts, not their content: rows without media have
        // length 0 and come first in ascending order.
        return compareNumbers(a.media.trimmed().size(), b.media.trimmed().size());
    case acEstimateReadTime:
        return compareNumbers(a.readingTime, b.readingTime);
    case acActualReadTime:
        return compareNumbers(a.readtime, b.readtime);
    case acInterest:
        return compareNumbers(a.readingLevel, b.readingLevel);
    default: // the headline, and no column
        return compareText(a.title, b.title);
    }
}

} // namespace article_list

using namespace article_list;

TArticleListModel::TArticleListModel(QObject *parent) : QAbstractItemModel(parent) {}
TArticleListModel::~TArticleListModel() = default;

// Adding at the end of a deque leaves the addresses of its other elements unchanged. A vector
// would move the rows as it grows and break the parent, children and index pointers.
TArticleRow *TArticleListModel::make()
{
    m_rows.emplace_back();
    return &m_rows.back();
}

// Frees the rows themselves, so every TArticleRow pointer taken earlier is invalid afterwards.
void TArticleListModel::Clear()
{
    beginResetModel();
    m_top.clear();
    m_rows.clear();
    endResetModel();
}

// Calls may be nested: the counter lets just the outermost pair start and end the reset. Between
// them the add methods send no insert signals, which Qt doesn't allow within a reset.
void TArticleListModel::BeginFill()
{
    if (m_filling++ == 0)
        beginResetModel();
}

void TArticleListModel::EndFill()
{
    // A surplus call is ignored, so the counter can't drop below zero.
    if (m_filling > 0 && --m_filling == 0)
        endResetModel();
}

// Pointers to the adopted rows stay valid and now belong to this model. Pointers to its former
// rows last as long as the other model keeps them.
void TArticleListModel::AdoptRows(TArticleListModel &filled)
{
    beginResetModel();
    // Swapping the containers keeps every row's address.
    m_rows.swap(filled.m_rows);
    m_top.swap(filled.m_top);
    endResetModel();
}

TArticleRow *TArticleListModel::AddDateRow(const QString &dayText)
{
    // The new row goes last, so the count before adding is its position. Qt wants beginInsertRows
    // before the list changes, with exactly this number.
    const int at = int(m_top.size());
    if (!m_filling)
        beginInsertRows(QModelIndex(), at, at);
    TArticleRow *row = make();
    row->item.rowKind = rkDate;
    row->item.title = dayText;
    row->position = at;
    m_top.push_back(row);
    if (!m_filling)
        endInsertRows();
    return row;
}

// The date row must already be in this model, because its own index is the parent announced to the
// views. The returned pointer holds until the storage is cleared or handed over.
TArticleRow *TArticleListModel::AddArticleRow(TArticleRow *dateRow, const TBlogItem &item,
                                              const QString &descriptionText)
{
    std::vector<TArticleRow *> &list = dateRow ? dateRow->children : m_top;
    const int at = int(list.size());
    if (!m_filling)
        beginInsertRows(dateRow ? IndexOf(dateRow) : QModelIndex(), at, at);
    TArticleRow *row = make();
    row->item = item;
    // Set after the copy, so the kind is right whatever the passed item carried.
    row->item.rowKind = rkArticle;
    row->parent = dateRow;
    row->position = at;
    row->received = ParseStoredDate(item.dateadded);
    row->published = ParseStoredDate(item.published);
    // The description is attached before the article joins its list. A view told of the new
    // article finds it complete, and no separate insert signal is needed for the child.
    TArticleRow *description = make();
    description->item.rowKind = rkDescription;
    description->item.title = descriptionText;
    description->parent = row;
    row->children.push_back(description);
    list.push_back(row);
    if (!m_filling)
        endInsertRows();
    return row;
}

// Top-level rows have no parent, so their siblings are the top list itself. The reference returned
// is the live list, which RemoveRows edits through it.
std::vector<TArticleRow *> &TArticleListModel::siblingsOf(const TArticleRow *row)
{
    return row->parent ? row->parent->children : m_top;
}

const std::vector<TArticleRow *> &TArticleListModel::siblingsOf(const TArticleRow *row) const
{
    return row->parent ? row->parent->children : m_top;
}

int TArticleListModel::rowIndex(const TArticleRow *row) const
{
    return row->position;
}

// The index must come from this model, since its internal pointer is taken as a row without a
// check. The invisible root gives null.
TArticleRow *TArticleListModel::RowOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TArticleRow *>(index.internalPointer()) : nullptr;
}

// Uses the stored position instead of searching the siblings, so it stays quick in long lists. The
// row must still be listed and its position current.
QModelIndex TArticleListModel::IndexOf(const TArticleRow *row, int column) const
{
    if (!row)
        return QModelIndex();
    return createIndex(rowIndex(row), column, const_cast<TArticleRow *>(row));
}

void TArticleListModel::Walk(const std::function<void(TArticleRow *)> &visit) const
{
    // Held in a std::function so that the lambda can call itself. The visitor must not add or
    // remove rows, as the lists are being iterated while it runs.
    std::function<void(const std::vector<TArticleRow *> &)> walk = [&](const std::vector<TArticleRow *> &rows) {
        for (TArticleRow *row : rows) {
            visit(row);
            walk(row->children);
        }
    };
    walk(m_top);
}

// Handles both layouts, articles at the top level and articles under date rows. Rows marked hidden
// are included.
std::vector<TArticleRow *> TArticleListModel::ArticleRows() const
{
    std::vector<TArticleRow *> rows;
    for (TArticleRow *top : m_top) {
        if (top->item.rowKind == rkArticle)
            rows.push_back(top);
        else
            for (TArticleRow *child : top->children)
                if (child->item.rowKind == rkArticle)
                    rows.push_back(child);
    }
    return rows;
}

// Goes down to the first child, else to the next sibling, else up until an ancestor has one. From
// the description of a day's last article it climbs past the article and the day to the next date
// row. Null starts at the first row.
TArticleRow *TArticleListModel::NextRow(const TArticleRow *row) const
{
    if (!row)
        return FirstRow();
    if (!row->children.empty())
        return row->children.front();
    for (const TArticleRow *r = row; r; r = r->parent) {
        const std::vector<TArticleRow *> &siblings = siblingsOf(r);
        if (r->position + 1 < int(siblings.size()))
            return siblings[r->position + 1];
    }
    return nullptr;
}

// The last top row is seldom the end of the tree: its last child is followed down, usually to a
// description row.
TArticleRow *TArticleListModel::LastRow() const
{
    TArticleRow *row = m_top.empty() ? nullptr : m_top.back();
    while (row && !row->children.empty())
        row = row->children.back();
    return row;
}

// The reverse of NextRow: a first child is preceded by its parent, any other row by the deepest
// last descendant of the sibling before it. Unlike NextRow, null gives null, not an end of the
// list.
TArticleRow *TArticleListModel::PreviousRow(const TArticleRow *row) const
{
    if (!row)
        return nullptr;
    if (row->position == 0)
        return row->parent;
    TArticleRow *previous = siblingsOf(row)[row->position - 1];
    while (!previous->children.empty())
        previous = previous->children.back();
    return previous;
}

void TArticleListModel::RowChanged(TArticleRow *row)
{
    if (row)
        emit dataChanged(IndexOf(row, 0), IndexOf(row, acColumnCount - 1));
}

void TArticleListModel::AllChanged()
{
    if (m_top.empty())
        return;
    emit layoutChanged(); // repaints every row, the description rows too
}

void TArticleListModel::RemoveRows(const std::vector<TArticleRow *> &rows)
{
    if (rows.empty())
        return;
    // One reset covers the whole batch, so views lose their selection and expanded rows, but no
    // index range has to be announced per row.
    beginResetModel();
    for (TArticleRow *row : rows) {
        std::vector<TArticleRow *> &list = siblingsOf(row);
        auto found = std::find(list.begin(), list.end(), row);
        // A row that is named twice or is no longer listed is passed over. The row's storage
        // remains in m_rows, so its pointer can still be read; a date row that loses its last
        // article stays in the list.
        if (found != list.end())
            list.erase(found);
        // Closes the gap in the positions at once, before IndexOf or the stepping methods use
        // them.
        for (int i = 0; i < int(list.size()); ++i)
            list[i]->position = i;
    }
    endResetModel();
}

QModelIndex TArticleListModel::index(int row, int column, const QModelIndex &parent) const
{
    const std::vector<TArticleRow *> &list = parent.isValid() ? RowOf(parent)->children : m_top;
    // Out-of-range requests get an invalid index, as Qt expects of a model. The row pointer stored
    // in a valid one lets parent and data find the row without a search.
    if (row < 0 || row >= int(list.size()) || column < 0 || column >= acColumnCount)
        return QModelIndex();
    return createIndex(row, column, list[row]);
}

QModelIndex TArticleListModel::parent(const QModelIndex &child) const
{
    const TArticleRow *row = RowOf(child);
    return row && row->parent ? IndexOf(row->parent) : QModelIndex();
}

int TArticleListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_top.size());
    // By Qt's convention only the first column has children, which keeps a view from finding the
    // same subtree under each cell.
    if (parent.column() != 0)
        return 0;
    return int(RowOf(parent)->children.size());
}

int TArticleListModel::columnCount(const QModelIndex &) const
{
    return acColumnCount;
}

// Date and description rows have text in the headline column alone. For articles an empty result
// also covers the columns shown purely as pictures.
QString TArticleListModel::CellText(const TArticleRow &row, int column) const
{
    const TBlogItem &item = row.item;
    if (item.rowKind == rkDescription) // cleaned when drawn: the row shares the article's text
        return column == acHeadline ? DescriptionText(item.title) : QString();
    if (item.rowKind != rkArticle)
        return column == acHeadline ? item.title : QString();
    switch (column) {
    case acHeadline:
        return item.title;
    case acReceived:
    case acPublished: {
        TqxDateUtils dates;
        return dates.ParseIsoDate(column == acReceived ? item.dateadded : item.published, false);
    }
    case acAuthor:
        return item.author;
    case acScore:
        return ScoreWord(item.score);
    case acScoreOrder:
        return QString::number(item.rowNumber);
    case acImages:
        return QString::number(item.images);
    case acWords:
        return QString::number(item.words);
    case acSize:
        return QString::number(item.itemsize);
    case acReadability:
        return QString::number(item.flesch);
    case acFlag:
        if (Flags && item.flagID > 0)
            if (const TqxFlag *flag = Flags->FindFlag(item.flagID); flag && flag->flagID == item.flagID)
                return flag->flagName;
        return QString();
    case acEstimateReadTime:
        return QString::number(item.readingTime);
    case acActualReadTime:
        return QString::number(item.readtime);
    default:
        return QString();
    }
}

int TArticleListModel::CellImage(const TArticleRow &row, int column) const
{
    const TBlogItem &item = row.item;
    if (item.rowKind != rkArticle)
        return -1;
    switch (column) {
    case acRead:
        return item.markItem != 0 ? 1 : 0;
    case acIcon:
        return SourceImage(item.sourcetype, item.treeLevel);
    case acPodcast:
        return item.media.trimmed().isEmpty() ? -1 : 9;
    case acScoreIcon:
        return ScoreImage(item.score);
    case acInterest:
        return InterestImage(item.readingLevel);
    default:
        return -1;
    }
}

QVariant TArticleListModel::data(const QModelIndex &index, int role) const
{
    const TArticleRow *row = RowOf(index);
    if (!row)
        return QVariant();
    const TBlogItem &item = row->item;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString text = CellText(*row, index.column());
        // No value instead of an empty text, so that no empty tooltip pops up.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::DecorationRole: {
        const int image = CellImage(*row, index.column());
        // Also covers a model whose picture function hasn't been set; calling an empty
        // std::function would throw.
        if (image < 0 || !Images)
            return QVariant();
        const QIcon icon = Images(image);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::FontRole: {
        QFont font = Font;
        // Any mark other than 0 makes the article bold, and mark 3 also strikes it through. Other
        // rows keep the base font.
        if (item.rowKind == rkArticle) {
            font.setBold(item.markItem != 0);
            font.setStrikeOut(item.markItem == 3);
        }
        return font;
    }
    case Qt::SizeHintRole:
        // Description rows give no size, so the view can measure the lines they need.
        if (RowHeight > 0 && item.rowKind != rkDescription)
            return QSize(-1, RowHeight);
        return QVariant();
    case Qt::ForegroundRole:
        if (item.rowKind == rkDescription)
            return DescriptionColor;
        // An article whose arrival date is missing or unreadable has 0 and isn't highlighted, even
        // while NewSince is still 0.
        if (item.rowKind == rkArticle && HighlightNew && row->received != 0 && row->received >= NewSince)
            return NewItemColor;
        return QVariant();
    case Qt::BackgroundRole: {
        // A known flag's colour takes precedence over the stripes.
        if (item.rowKind == rkArticle && item.flagID > 0 && Flags) {
            const TqxFlag *flag = Flags->FindFlag(item.flagID);
            if (flag && flag->flagID == item.flagID) {
                const TColor rgb = ColorToRGB(flag->colour);
                return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
            }
        }
        // Positions start again at 0 below each date row, so each day's first article has the
        // plain background. A description is its article's sole child and therefore gets the plain
        // one too.
        return row->position % 2 ? AlternateColor : GridBackground;
    }
    default:
        return QVariant();
    }
}

QVariant TArticleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return ColumnTitle(section);
    return QVariant();
}

// Persistent indexes, which views use for selection and expanded rows, hold row numbers that the
// sort makes stale. The row pointers survive it, so they are noted first and turned back into
// indexes afterwards.
void TArticleListModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<TArticleRow *> rowsBefore;
    rowsBefore.reserve(before.size());
    for (const QModelIndex &index : before)
        rowsBefore.push_back(RowOf(index));

    // Stable, so rows that compare equal keep their order and sorting by author after date leaves
    // each author's articles by date. Descending swaps the two arguments instead of reversing the
    // result, which would also turn equal rows around.
    auto sortList = [column, order](std::vector<TArticleRow *> &list) {
        std::stable_sort(list.begin(), list.end(), [column, order](const TArticleRow *a, const TArticleRow *b) {
            return order == Qt::AscendingOrder ? CompareRows(*a, *b, column) < 0 : CompareRows(*b, *a, column) < 0;
        });
        for (int i = 0; i < int(list.size()); ++i)
            list[i]->position = i;
    };
    sortList(m_top);
    // Articles are skipped here, as the one description below each has nothing to be sorted
    // against.
    for (TArticleRow *top : m_top)
        if (top->item.rowKind == rkDate)
            sortList(top->children);

    // Must follow the renumbering, because IndexOf reads the new positions.
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after.append(rowsBefore[i] ? IndexOf(rowsBefore[i], before[i].column()) : QModelIndex());
    // The indexes have to be exchanged before layoutChanged is sent, since views look their rows
    // up again on that signal.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
