#pragma once
// "Search": finds stored articles by words in a worker thread and lists them; a double click shows
// an article. Use: DatabaseFile = the database the main window reads (the search opens a
// connection of its own to it, so the main window's store is never shared with the thread),
// OnShowArticle assigned, show(). The window searches the last 30 days at first.
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class frmSearch;
}
struct TBlogItem;
class TSearchResults;
class TSearchThread;
class TqxSQLite;

class TfrmSearch : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearch(QWidget *owner = nullptr);
    ~TfrmSearch() override;

    QString DatabaseFile;
    std::function<void(const TBlogItem &item)> OnShowArticle;

    void btnSearchClick();
    bool Searching() const { return m_thread != nullptr; }

    std::unique_ptr<Ui::frmSearch> ui;
    std::unique_ptr<TSearchResults> results;

private:
    void searchEnded();
    std::unique_ptr<TqxSQLite> m_store;
    std::unique_ptr<TSearchThread> m_thread;
};
