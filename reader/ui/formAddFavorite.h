#pragma once
// "Add Favorite": the title of the page being bookmarked and the favorites folder of the main
// window's subscription tree it goes into, with a small tree for making a new folder.
// Use: SetTitle, SetUrl, SourceTree (its Favorites branch is offered), OnNewFolder assigned;
// exec(); after Ok GetTitle() and GetSelectedSource() (the chosen folder node, null for none).
// When the user named a new folder, Ok first raises OnNewFolder(parent node or null, name): the
// main window makes it and files the favorite there.
#include <QDialog>
#include <functional>

class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItem;
class QTreeView;
class TBlogTree;
struct TBlogTreeNode;
class TqxAdvTreeComboBox;

class TfrmAddFavorite : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddFavorite(QWidget *owner = nullptr);
    ~TfrmAddFavorite() override;

    void SetTitle(const QString &title);
    QString GetTitle() const;
    void SetUrl(const QString &address) { m_url = address; }
    QString GetUrl() const { return m_url; }
    void SetSkin(const QString &) {}
    TBlogTreeNode *GetSelectedSource() const;

    TBlogTree *SourceTree = nullptr;
    std::function<void(TBlogTreeNode *parent, const QString &name)> OnNewFolder;

    void FormShow();
    void btnNewCategoryClick();
    void btnNewFolderClick();
    void btnOkClick();
    bool NewFolderNamed() const { return m_newFolder; }

    QLineEdit *edtTitle = nullptr;
    TqxAdvTreeComboBox *trcmbxSources = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnNewCategory = nullptr;
    QPushButton *btnNewFolder = nullptr;
    QTreeView *tvCategories = nullptr;
    QMenu *pmnFolders = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void tvCategoriesEdited(QStandardItem *item);
    QString m_url;
    QString m_folderName;
    TBlogTreeNode *m_folderParent = nullptr;
    QStandardItem *m_newItem = nullptr;
    bool m_newFolder = false;
    bool m_shown = false;
};
