#pragma once
// "Favorites": the favorites of "favorites.xml" in a tree of folders with the favorites of the
// chosen folder, the browser imports, subscribing the ticked favorites as web-page subscriptions,
// and saving the file on "Ok".
//
// Use: construct with the favorites file (the data folder's "favorites.xml" by default); set
// SetSourceList (the addresses already subscribed), SourceTree and SelectedNode (the category
// choice), OnNewCategory, OnAddLinkSource and OnSelectNode; exec(). Ok saves the file (and
// SaveFavorites may be called again: it writes the same file).
#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class frmFavorites;
}
class QMenu;
class QTreeWidgetItem;
class TBlogTree;
struct TBlogTreeNode;
class TFavoriteList;
class TFavoritesEditor;
struct TFavoriteFolder;
class TFavoriteRows;

class TfrmFavorites : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFavorites(QWidget *owner = nullptr, const QString &favoritesFile = QString());
    ~TfrmFavorites() override;

    void SetSourceList(const QStringList &addresses);
    TBlogTree *SourceTree = nullptr;
    TBlogTreeNode *SelectedNode = nullptr;
    // (category path, id): the main window finds or makes the path and sets the id.
    std::function<void(const QString &path, int32_t &categoryId)> OnNewCategory;
    // Makes a web-page subscription with the address and title in the category.
    std::function<void(const QString &url, const QString &title, int32_t categoryId)> OnAddLinkSource;
    std::function<void(TBlogTreeNode *node)> OnSelectNode;
    // The browser imports (TImportFavorites::Import unless replaced) and the shortcut folder.
    std::function<std::unique_ptr<TFavoriteList>(int browser)> ImportBrowser;
    QString ShortcutFolder;

    void FormShow();
    void Button1Click();
    void btnImportFFClick();
    void btnSubscribeClick();
    void SaveFavorites();
    // Ticking through a folder (a click on its box).
    void TickFolder(TFavoriteFolder *folder, bool ticked);
    void ShowFolder(TFavoriteFolder *folder);
    void Add1Click();
    void Delete1Click();
    QTreeWidgetItem *ItemOf(const TFavoriteFolder *folder) const;

    std::unique_ptr<Ui::frmFavorites> ui;
    std::unique_ptr<TFavoritesEditor> editor;
    std::unique_ptr<TFavoriteRows> rows;
    QMenu *pmnCategory = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void refreshTree();
    TFavoriteFolder *folderOf(const QTreeWidgetItem *item) const;
    QString m_favoritesFile;
    TFavoriteFolder *m_shown = nullptr;
    bool m_loaded = false;
    bool m_filling = false;
};
