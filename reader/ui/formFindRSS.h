#pragma once
// "Find RSS": crawls the pages of the user's favorites in three worker threads for the feeds they
// announce, lists each feed once with its favorite's category, and subscribes the ticked ones.
//
// Use: construct with the favorites file (the data folder's "favorites.xml" by default); set
// SourceTree, SelectedNode, OnSubscribe, OnCategoryPath, OnManageFavorites and OnSelectNode; call
// Initialize() (it asks to import favorites when there are none) and show the window, not modal,
// when GetHasFavorites(). "Hide" hides it while the crawl goes on; once the crawl has ended the
// button reads "Close" and closing deletes the window (hold it in a QPointer).
#include "reader/FeedDiscovery.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class frmFindRSS;
}
class QLabel;
class TBlogTree;
struct TBlogTreeNode;
class TDiscoveredFeeds;
class TqxOPML;
class TBackgroundFetch;
struct TChannelInfo;

class TfrmFindRSS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFindRSS(QWidget *owner = nullptr, const QString &favoritesFile = QString());
    ~TfrmFindRSS() override;

    // Loads the queue; with no favorites asks to import some (OnManageFavorites) and loads again.
    bool Initialize();
    bool GetHasFavorites() const { return m_hasFavorites; }

    TBlogTree *SourceTree = nullptr;
    TBlogTreeNode *SelectedNode = nullptr;
    TCrawlBounds Bounds;
    // Subscribes one address into the category; sets ok. "Save" reads each ticked address on a
    // worker first: channel is what it holds (null when it could not be loaded), so nothing here
    // waits on the network.
    std::function<void(const QString &address, const TChannelInfo *channel, bool &ok, int32_t categoryId)> OnSubscribe;
    // Finds or makes the category path ("Subscriptions\...\") and sets its id.
    std::function<void(const QString &path, int32_t &categoryId)> OnCategoryPath;
    // Opens the favorites manager modally; true when it closed with Ok (the favorites were saved).
    std::function<bool()> OnManageFavorites;
    std::function<void(TBlogTreeNode *node)> OnSelectNode;

    bool LoadFavoritesToCrawl(bool all);
    void FormShow();
    void StartCrawl();
    void btnAbortClick();
    void btnSaveClick();
    int RunningThreads() const { return m_running; }
    // "Save" is still reading the ticked addresses.
    bool Saving() const { return m_saveFetch != nullptr; }
    int QueueCount() const { return m_queue.Count(); }
    int PagesCrawled() const { return m_pages; }

    std::unique_ptr<Ui::frmFindRSS> ui;
    std::unique_ptr<TDiscoveredFeeds> rows;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FeedsFound(TFindRSSFeedsThread *thread, const QStringList &feeds);
    void PageDownloaded(int kilobytes);
    void ThreadFinished(TFindRSSFeedsThread *thread);
    QLabel *threadLabel(int number) const;
    void btnCancelClick();

    QString m_favoritesFile;
    TCrawlQueue m_queue;
    int m_position = 0;
    std::unique_ptr<TqxOPML> m_favorites; // stamped while crawling, saved at the end
    std::vector<std::unique_ptr<TFindRSSFeedsThread>> m_threads;
    int m_running = 0;
    int m_pages = 0;
    double m_megabytes = 0;
    bool m_hasFavorites = false;
    bool m_finished = false;
    bool m_shown = false;
    std::unique_ptr<TBackgroundFetch> m_saveFetch; // reads the ticked addresses of "Save"
    int m_saveLeft = 0;
    int m_saveStep = 0;
    void saveRead(int row, int32_t target, const TChannelInfo *channel);
};
