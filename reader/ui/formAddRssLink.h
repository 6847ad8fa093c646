#pragma once
// "Add Subscription": the address of a new subscription and the category it goes into, with
// categories made on the way.
//
// Use: SetUrl(address); SourceTree = the main window's subscription tree; SelectedNode = the node
// selected there (preselected when it is a category); OnAddCategory, OnNewCategoryNode and
// OnSelectNode assigned; exec(). After Ok: FeedFormat (0 RSS, 2 Atom, 7 RDF, 3 other, 4 not
// validated), GetUrl(), GetTitle() (the channel title when validated) and GetCategoryId().
// Cancel changes nothing the caller keeps; categories named on the way stay made.
//
// Validation fetches the address on a worker: the window stays responsive, and Cancel, Escape
// or the close box abort the fetch and close the dialog at once.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class TBackgroundFetch;
struct TFeedAddressCheck;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItem;
class QToolButton;
class QTreeView;
class TBlogTree;
struct TBlogTreeNode;
class TqxAdvTreeComboBox;

class TfrmAddRSSLink : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddRSSLink(QWidget *owner = nullptr);
    ~TfrmAddRSSLink() override;

    void SetUrl(const QString &address);
    QString GetUrl() const;
    QString GetTitle() const { return m_title; }
    int32_t GetCategoryId() const { return m_categoryId; }
    void SetTitle(const QString &) {}
    void SetCategories(const QStringList &) {}

    TBlogTree *SourceTree = nullptr;        // not owned
    TBlogTreeNode *SelectedNode = nullptr; // the main tree's selection when the dialog opens
    uint8_t FeedFormat = 4;
    // A category is to be made: (name, depth of the chosen node, parent category id or 0) -> new id.
    std::function<void(const QString &name, int depth, int32_t parentId, int32_t &newId)> OnAddCategory;
    // A new category node under the node (null: at the top) is to be made in the main tree.
    std::function<void(TBlogTreeNode *parent, TBlogTreeNode *&newNode)> OnNewCategoryNode;
    // The main tree is to select the node alone and scroll it into view.
    std::function<void(TBlogTreeNode *node)> OnSelectNode;

    void FillCategories();
    void Newcategory1Click();
    void Rename1Click();
    void spbShowMoreClick();
    void btnOkClick();
    bool Expanded() const { return m_expanded; }
    // A validation is running on its worker.
    bool Checking() const { return m_checking; }
    // The entry of a main-tree node, or null.
    QStandardItem *EntryOf(TBlogTreeNode *node) const;

    QLineEdit *edtUrl = nullptr;
    TqxAdvTreeComboBox *trcmbxSources = nullptr;
    QToolButton *spbShowMore = nullptr;
    QTreeView *tvCategories = nullptr;
    QCheckBox *chkValidate = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QMenu *pmnCategory = nullptr;
    QLabel *lblStatus = nullptr; // "Checking the address..." while validating

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

public:
    void reject() override; // Cancel, Escape, the close box: aborts a validation and closes

private:
    void SelectCategory(QStandardItem *item);
    void tvCategoriesEdited(QStandardItem *item);
    bool CheckCategory();
    void nameCategory(QStandardItem *item, const QString &name);
    TBlogTreeNode *nodeOf(const QStandardItem *item) const;
    void checkDone(const TFeedAddressCheck &check);
    void setChecking(bool on);

    int32_t m_categoryId = 0;
    TBlogTreeNode *m_chosenNode = nullptr;
    QString m_title;
    bool m_keepOpen = false;
    bool m_expanded = false;
    bool m_filled = false;
    bool m_naming = false;
    bool m_checking = false;
    std::unique_ptr<TBackgroundFetch> m_check; // the running validation
};
