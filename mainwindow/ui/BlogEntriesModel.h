#pragma once
// The post list of the main window (vrtlBlogEntries): one top row per post of the post store, one
// child row per comment of the post. The rows point at the store's posts and comments (not owned);
// the list is emptied before the store reloads.
//
// Columns: 0 published mark, 1 "Title" (comment: its body on one line), 2 "Blog", 3 "Date",
// 4 "Comments", 5 enclosure mark, 6 blog kind, 7 "Author", 8 "Modified".
#include <QAbstractItemModel>
#include <QColor>
#include <functional>
#include <vector>

class TPublishItem;
class TBlogComment;
class TCustomBlog;

class TBlogEntriesModel : public QAbstractItemModel {
public:
    enum Column { colPublished, colTitle, colBlog, colDate, colComments, colEnclosure, colKind, colAuthor, colModified,
                  colCount };

    explicit TBlogEntriesModel(QObject *parent = nullptr);

    // Adds the post's row (found again by its key when it is listed) with a child row per comment.
    // Comment rows are made again each time.
    void ShowBlogEntry(TPublishItem *post);
    void Clear();
    int PostCount() const { return int(m_rows.size()); }

    TPublishItem *PostAt(const QModelIndex &index) const;
    TBlogComment *CommentAt(const QModelIndex &index) const; // none for a post row
    QModelIndex IndexOfPost(const TPublishItem *post) const;

    // 0 FTP, 1 Blogger, 2 Atom API, 4 the other hosted kinds; -1 without a blog.
    static int BlogKind(const TCustomBlog *blog);
    // The row order of the column (ascending): true when a comes before b.
    static bool Less(const TPublishItem &a, const TPublishItem &b, int column);
    // A comment's body as one line.
    static QString CommentLine(const QString &body);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Odd rows take this colour (the setting "gridalternatecolor"), the others light grey.
    QColor AlternateColor = QColor(Qt::white);
    // A title typed into the list (the form stores the post again).
    std::function<void(TPublishItem *post)> OnTitleEdited;

private:
    struct Row {
        TPublishItem *post = nullptr;
        std::vector<TBlogComment *> comments;
    };
    std::vector<Row> m_rows;
    int m_sortColumn = colTitle;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
