/*
 * Presents blog posts and their comments as a two-level tree for Qt item views: posts are the top
 * rows, comments the rows under them. ShowBlogEntry fills the row list, and index and parent
 * encode the tree in each index's internal id, which is 0 for a post and the post's row plus one
 * for a comment. PostAt and CommentAt decode that id, and data, flags and setData rely on them to
 * tell the two levels apart. The rows hold plain pointers to posts and comments, so these must
 * stay alive while listed. Since the ids contain row numbers, sorting has to rewrite the
 * persistent indexes.
 */
#include "mainwindow/ui/BlogEntriesModel.h"

#include "core/qxDateUtils.h"
#include "publishing/Blogs.h"
#include "publishing/PublishItem.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QStyle>
#include <algorithm>

namespace {

QString shortDate(TDateTime value)
{
    // A zero date gives an empty cell instead of a formatted day.
    if (value == 0)
        return QString();
    return QLocale().toString(plat::QDateTimeFromDateTime(value).date(), QLocale::ShortFormat);
}

int commentCount(const TPublishItem &post)
{
    return post.Comments ? post.Comments->Count() : 0;
}

QString blogName(const TPublishItem &post)
{
    return post.Blog ? post.Blog->Name : QString();
}

int compareText(const QString &a, const QString &b)
{
    // Both sides are lower-cased first, so texts that differ only in case compare as equal and a
    // stable sort leaves them in their existing order.
    return QString::localeAwareCompare(a.toLower(), b.toLower());
}

} // namespace

TBlogEntriesModel::TBlogEntriesModel(QObject *parent) : QAbstractItemModel(parent) {}

// Maps a blog to the number that sorts the kind column and picks its icon. A null blog and an
// unlisted kind both give -1, so they come first in ascending order.
int TBlogEntriesModel::BlogKind(const TCustomBlog *blog)
{
    if (!blog)
        return -1;
    switch (blog->Kind()) {
    case TBlogKind::Ftp:
        return 0;
    case TBlogKind::Blogger:
        return 1;
    case TBlogKind::AtomAPI:
        return 2;
    case TBlogKind::Quillbox:
    case TBlogKind::AtomQuillbox:
        return 4;
    default:
        return -1;
    }
}

QString TBlogEntriesModel::CommentLine(const QString &body)
{
    QString line = body;
    line.replace(u'\n', u' ');
    return line;
}

// Strict "comes before" test for one column. For the flag columns false precedes true, and an
// unknown column answers false for every pair, which leaves a stable sort's order unchanged.
bool TBlogEntriesModel::Less(const TPublishItem &a, const TPublishItem &b, int column)
{
    switch (column) {
    case colPublished:
        return !a.Published && b.Published;
    case colEnclosure:
        return !a.Enclosure && b.Enclosure;
    case colTitle:
        return compareText(a.Title, b.Title) < 0;
    case colBlog:
        return compareText(blogName(a), blogName(b)) < 0;
    case colAuthor:
        return compareText(a.AuthorName, b.AuthorName) < 0;
    case colDate:
        return a.DateCreated < b.DateCreated;
    case colModified:
        return a.DateModified < b.DateModified;
    case colComments:
        return commentCount(a) < commentCount(b);
    case colKind:
        return BlogKind(a.Blog) < BlogKind(b.Blog);
    default:
        return false;
    }
}

void TBlogEntriesModel::ShowBlogEntry(TPublishItem *post)
{
    if (!post)
        return;
    int row = -1;
    // A post is recognised by its Guid, ignoring case, so a different object with the same Guid
    // takes over the existing row instead of adding one.
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].post->Guid.compare(post->Guid, Qt::CaseInsensitive) == 0) {
            row = i;
            break;
        }
    if (row < 0) {
        row = int(m_rows.size());
        beginInsertRows({}, row, row);
        m_rows.push_back({post, {}});
        endInsertRows();
    } else {
        m_rows[size_t(row)].post = post;
        emit dataChanged(index(row, 0), index(row, colCount - 1));
    }
    // The range given to beginInsertRows is inclusive: three comments under a new post are
    // announced as rows 0 to 2. With no comments the last row would lie before the first, hence
    // the count test.
    if (post->Comments && post->Comments->Count() > 0) {
        const QModelIndex parentIndex = index(row, 0);
        auto &comments = m_rows[size_t(row)].comments;
        beginInsertRows(parentIndex, int(comments.size()), int(comments.size()) + post->Comments->Count() - 1);
        for (int i = 0; i < post->Comments->Count(); ++i)
            comments.push_back(post->Comments->GetItem(i));
        endInsertRows();
    }
}

void TBlogEntriesModel::Clear()
{
    // Only the pointers are dropped; the posts and comments themselves are not deleted.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

TPublishItem *TBlogEntriesModel::PostAt(const QModelIndex &i) const
{
    if (!i.isValid())
        return nullptr;
    // For a comment this finds the post it belongs to: internal id 3 means the post in row 2.
    // Callers that want posts only must therefore check CommentAt too.
    const size_t top = i.internalId() == 0 ? size_t(i.row()) : size_t(i.internalId() - 1);
    return top < m_rows.size() ? m_rows[top].post : nullptr;
}

TBlogComment *TBlogEntriesModel::CommentAt(const QModelIndex &i) const
{
    if (!i.isValid() || i.internalId() == 0)
        return nullptr;
    const Row &row = m_rows[size_t(i.internalId() - 1)];
    return size_t(i.row()) < row.comments.size() ? row.comments[size_t(i.row())] : nullptr;
}

QModelIndex TBlogEntriesModel::IndexOfPost(const TPublishItem *post) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].post == post)
            return index(i, 0);
    return {};
}

QModelIndex TBlogEntriesModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= colCount)
        return {};
    if (!parent.isValid())
        return size_t(row) < m_rows.size() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    // Comments have no children, so the tree ends at the second level.
    if (parent.internalId() != 0)
        return {};
    const Row &top = m_rows[size_t(parent.row())];
    return size_t(row) < top.comments.size() ? createIndex(row, column, quintptr(parent.row() + 1)) : QModelIndex();
}

QModelIndex TBlogEntriesModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // The parent index is in column 0, the only column for which rowCount reports children.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int TBlogEntriesModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return int(m_rows[size_t(parent.row())].comments.size());
}

int TBlogEntriesModel::columnCount(const QModelIndex &) const
{
    return colCount;
}

QVariant TBlogEntriesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Captions are picked by section number, so their order must match the column constants.
    static const char *const captions[colCount] = {"", "Title", "Blog", "Date", "Comments", "", "", "Author",
                                                   "Modified"};
    return section >= 0 && section < colCount ? QString::fromLatin1(captions[section]) : QString();
}

QVariant TBlogEntriesModel::data(const QModelIndex &i, int role) const
{
    // A comment index also yields a post here, its owner, so each role below looks at the comment
    // first.
    const TPublishItem *post = PostAt(i);
    if (!post)
        return {};
    const TBlogComment *comment = CommentAt(i);
    QStyle *style = QApplication::style();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (comment) {
            switch (i.column()) {
            case colTitle:
                return CommentLine(comment->Body);
            case colDate:
                return TqxDateUtils().ParseIsoDate(comment->DateCreated, false);
            case colAuthor:
                return comment->AuthorName + QStringLiteral("<") + comment->AuthorEmail + QStringLiteral(">");
            default:
                return {};
            }
        }
        switch (i.column()) {
        case colTitle:
            return post->Title;
        case colBlog:
            return blogName(*post);
        case colDate:
            return shortDate(post->DateCreated);
        case colComments:
            return QString::number(commentCount(*post));
        case colAuthor:
            return post->AuthorName;
        case colModified:
            return shortDate(post->DateModified);
        default:
            return {};
        }
    }
    if (role == Qt::DecorationRole) {
        if (comment)
            return i.column() == colTitle && comment->Published ? style->standardIcon(QStyle::SP_DialogYesButton)
                                                                : QVariant();
        if (i.column() == colPublished && post->Published)
            return style->standardIcon(QStyle::SP_DialogApplyButton);
        if (i.column() == colEnclosure && post->Enclosure)
            return style->standardIcon(QStyle::SP_MediaVolume);
        if (i.column() == colKind) {
            switch (BlogKind(post->Blog)) {
            case 0:
                return style->standardIcon(QStyle::SP_DriveNetIcon);
            case 1:
                return style->standardIcon(QStyle::SP_FileDialogInfoView);
            case 4:
                return style->standardIcon(QStyle::SP_ComputerIcon);
            default:
                return {};
            }
        }
        return {};
    }
    if (role == Qt::ForegroundRole && comment)
        return QColor(Qt::blue);
    // Comments not yet published stand out in bold.
    if (role == Qt::FontRole && comment && !comment->Published) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    // Striping uses the row number within its own parent, so each post's comments start again with
    // the even colour.
    if (role == Qt::BackgroundRole)
        return i.row() % 2 == 1 ? AlternateColor : QColor(0xF0, 0xF0, 0xF0);
    // The tooltip keeps the comment's line breaks, which CommentLine turns into spaces for the
    // cell.
    if (role == Qt::ToolTipRole && i.column() == colTitle)
        return comment ? comment->Body : post->Title;
    return {};
}

Qt::ItemFlags TBlogEntriesModel::flags(const QModelIndex &i) const
{
    if (!i.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (i.column() == colTitle && !CommentAt(i))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TBlogEntriesModel::setData(const QModelIndex &i, const QVariant &value, int role)
{
    TPublishItem *post = PostAt(i);
    // The CommentAt test is needed because PostAt returns the owning post for a comment, whose
    // title would otherwise be overwritten.
    if (role != Qt::EditRole || !post || CommentAt(i) || i.column() != colTitle)
        return false;
    const QString title = value.toString().trimmed();
    // An empty or unchanged title is refused, so OnTitleEdited runs only after a real change.
    if (title.isEmpty() || title == post->Title)
        return false;
    post->Title = title;
    emit dataChanged(i, i);
    if (OnTitleEdited)
        OnTitleEdited(post);
    return true;
}

void TBlogEntriesModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // The old order is saved because the persistent indexes still refer to row numbers from before
    // the sort.
    std::vector<TPublishItem *> oldOrder;
    for (const Row &row : m_rows)
        oldOrder.push_back(row.post);
    std::stable_sort(m_rows.begin(), m_rows.end(), [column, order](const Row &a, const Row &b) {
        // Descending order swaps the arguments instead of negating the result, so equal posts
        // still compare as equal and keep their relative order.
        return order == Qt::AscendingOrder ? Less(*a.post, *b.post, column) : Less(*b.post, *a.post, column);
    });
    QModelIndexList after;
    for (const QModelIndex &old : before) {
        if (!old.isValid()) {
            // The two lists are matched by position, so an invalid index still needs its entry.
            after << old;
            continue;
        }
        const bool isComment = old.internalId() != 0;
        const size_t top = isComment ? size_t(old.internalId() - 1) : size_t(old.row());
        int newTop = 0;
        for (int k = 0; k < int(m_rows.size()); ++k)
            if (m_rows[size_t(k)].post == oldOrder[top])
                newTop = k;
        // Comments move with their post and keep their own row; only the id changes. If a post
        // goes from row 2 to row 0, its comments' id goes from 3 to 1.
        after << (isComment ? createIndex(old.row(), old.column(), quintptr(newTop + 1))
                            : createIndex(newTop, old.column(), quintptr(0)));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}
