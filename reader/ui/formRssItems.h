#pragma once
// TfrmItems: the article list of the main window, a tree view over the article model
// (reader/ArticleListModel.h): article rows, their description rows and date rows; read marks,
// flags, new articles, sorting by any column, the column menu and the stored column layout. A
// chosen article is shown in the browser area; clicks are reported through On... events.
#include "core/model/BlogItem.h"
#include "reader/ArticleListModel.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QMenu;
class QTimer;
class QTreeView;
class TqxFlags;
class TqxMediaType;
class TqxSQLite;

using TNodeList = std::vector<TArticleRow *>;

class TfrmItems : public QWidget {
    Q_OBJECT
public:
    explicit TfrmItems(QWidget *parent = nullptr);
    ~TfrmItems() override;

    QTreeView *vrtlBlogItems = nullptr;
    QMenu *pmnColumns = nullptr;
    QTimer *loaditem = nullptr;

    TArticleListModel *GetItemTree() const { return m_model; }
    TArticleListModel *GetBlogItems() const { return m_model; }
    void ClearItems();
    // The registry layout under "\Software\orlith\quillbox\columns\" + the header text.
    void LoadColumnSettings();
    void SaveColumnSettings();
    void ShowColumn(int column);
    void HideColumn(int column);

    void SetNodesMark(const TNodeList &rows, uint8_t mark);
    void SetNodesFlag(const TNodeList &rows, int32_t flag);
    void SetShowRead(bool show);
    void SetShowUnread(bool show);
    void AddItemReadTime(int32_t articleId, int seconds);
    void SetItemInterest(int32_t articleId, uint8_t level);
    void MarkSourcesRead(const QStringList &sourceIds);
    void MarkSourceItems(int32_t sourceId, bool hide);
    void HideCategoryItems(int32_t categoryId);
    void SetShowDescription(bool on) { ShowDescription = on; }
    void ApplyShowDescription();
    void SetGroupByDate(bool) {}
    void SetGridBackground(const QColor &colour);
    TArticleRow *GetCurrentNode() const { return CurrentNode; }
    void SetCurrentNode(TArticleRow *row);
    // Selects, focuses and scrolls to the row (others unselected when exclusive).
    void SelectRow(TArticleRow *row, bool exclusive = true);
    TNodeList SelectedRows() const;
    TArticleRow *FocusedRow() const;
    // After the loader filled the list: date rows open, hidden rows hidden, descriptions applied.
    void ListFilled();
    // Sorts by the header's sort column and direction.
    void SortAgain();
    // The header's left click: that column sorts, the one direction of the header reverses.
    void HeaderClick(int column);

    TqxSQLite *Store = nullptr;
    TqxFlags *Flags = nullptr;
    bool ShowDescription = false;
    bool ShowRead = false;
    bool ShowUnread = false;
    TArticleRow *CurrentNode = nullptr;
    int SortColumn = -1;
    Qt::SortOrder SortDirection = Qt::AscendingOrder;

    // Shows an article in the browser area (the browser area's ShowArticle).
    std::function<void(TBlogItem &row)> ShowArticle;
    std::function<void(int32_t sourceId, bool read)> OnSourceMarkChanged;
    std::function<void(const TqxMediaType &media, bool play)> OnPlayMedia;
    std::function<void(TBlogItem &row)> OnArticleClick;
    std::function<void(TBlogItem &row, const QPoint &screenPos)> OnInterestClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rowClicked(const QModelIndex &index);
    void applyHidden();
    TArticleRow *articleOf(TArticleRow *row) const;
    void popupColumns(const QPoint &globalPos);

    TArticleListModel *m_model = nullptr;
    int m_clickedColumn = -1;
    int m_menuColumn = -1;
    TArticleRow *m_pending = nullptr; // the row the load timer shows
};
