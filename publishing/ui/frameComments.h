#pragma once
// The comments panel under the article or web page being read: the comments that users of the
// maker's service wrote about the page's address, a tab to add one (title, text, rating 1 to 5),
// and a tab to create the user name commenting needs.
//
// TGetComments fetches the comments of one address on its own thread; the panel runs at most one
// and drops what arrives for an address it no longer shows. Posting and creating a user also run
// off the window's thread. With no service configured the panel says so and sends nothing.
// Everything that comes from the service (titles, texts, user names) is shown as plain text.
#include "publishing/ServiceClient.h"
#include "publishing/ui/ServiceTasks.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>
#include <optional>

class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// One comment as the service lists it.
struct TqxComment {
    int Id = 0;
    QString Title;
    QString Text;
    QString UserName;
    QString DateAdded; // yyyymmddhhnnss, UTC
};

namespace comments {
// "comments/comment" elements of an answer, in document order; an empty list when it is no XML.
QList<TqxComment> ParseComments(const QByteArray &answer);
// The date of a yyyymmddhhnnss text (UTC); the current date-time when it is no valid date.
QDateTime ParseCommentDate(const QString &text);
// A comment date as the panel shows it: moved to local standard time (daylight saving is not
// applied), in the locale's date-time form.
QString ShownDate(const QString &dateAdded);
// The title a comment without one gets: its first five words.
QString TitleFromComment(const QString &comment);
// MD5 of the address, 32 lower-case hexadecimal digits: how the service knows a page.
QString AddressKey(const QString &address);
} // namespace comments

// The fields of the article shown, sent when the service does not know its address yet.
struct TCommentItem {
    QString Title, BlogTitle, Content, FullSource, BlogImage, BlogFeedUrl, BlogAuthor, BlogUrl, Language, Published;
};

class TGetComments : public QThread {
    Q_OBJECT
public:
    TGetComments(const QString &address, const QString &password, const QString &userName,
                 const TServiceSettings &settings);
    ~TGetComments() override;

    const QString &Address() const { return m_address; }
    // Asks the thread to stop: its request is cut and its events are not raised.
    void Stop();
    bool Stopping() const { return m_stop.load(); }

    // Raised on the main thread: the list (none unless the service answered 200), and 401.
    std::function<void(TGetComments *sender, const std::optional<QList<TqxComment>> &list)> OnComments;
    std::function<void(TGetComments *sender, int status, const QString &message)> OnError;

protected:
    void run() override;

private:
    QString m_address, m_password, m_userName;
    TServiceSettings m_settings;
    std::atomic<bool> m_stop{false};
    std::atomic<void *> m_client{nullptr};
};

class TfrmComment : public QWidget {
    Q_OBJECT
public:
    explicit TfrmComment(QWidget *parent = nullptr);
    ~TfrmComment() override;

    TServiceSettings Service; // the maker's service
    QString SourceType;       // "feed" or "webpage"
    QString QuillboxId;       // the installation id, sent when a user is created
    TCommentItem CurrentItem; // the article shown, for a "feed" address
    // A user created in the panel (name, plain password); the main window stores the account.
    std::function<void(TfrmComment *sender, const QString &userName, const QString &password)> OnUserCreated;

    void SetItemUrl(const QString &address);
    void SetUserName(const QString &name);
    void SetPassword(const QString &digest);
    void SetFontName(const QString &font);
    const QString &ItemUrl() const { return m_itemUrl; }
    const QString &UserName() const { return m_userName; }

    void GetAllComments(const QString &address);
    // True while a fetch, a post or a user creation is under way.
    bool Busy() const;
    // The comments shown, in tree order.
    QList<TqxComment> ShownComments() const;
    const TqxComment *CommentAt(int index) const; // by the index a tree row carries

    void btnSaveClick();
    void btnCreateClick();
    void RefreshList();
    void SortLatestFirst(bool latestFirst);

    QTabWidget *pgTabs = nullptr;
    QWidget *tabListComments = nullptr, *tabAddComment = nullptr, *tabNewUser = nullptr;
    QTreeWidget *trComments = nullptr;
    QMenu *pmnCommentMenu = nullptr;
    QAction *mnuRefresh = nullptr, *mnuLatestFirst = nullptr;
    QPlainTextEdit *mSavedComment = nullptr;
    QLineEdit *edtTitle = nullptr;
    QPlainTextEdit *mComment = nullptr;
    QWidget *rgRating = nullptr;
    QButtonGroup *rgRatingButtons = nullptr;
    QPushButton *btnSave = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *status = nullptr;
    QLineEdit *edtUsername = nullptr, *edtPassword = nullptr;
    QPushButton *btnCreate = nullptr;

private:
    void startFetcher();
    void fetcherEnded(TGetComments *fetcher);
    void showComments(TGetComments *fetcher, const std::optional<QList<TqxComment>> &list);
    void addHead(int index);
    void clearList(const QString &headLine);
    void nodeClicked(QTreeWidgetItem *item);
    void pgTabsChange(int index);
    void selectTab(QWidget *tab);
    // A switch the frame makes by itself (an address or a list arriving): it leaves the user on a
    // tab that holds what they typed, only showing the other tab.
    void autoSelectTab(QWidget *tab);
    // Hiding the current tab while it holds typed text is skipped: the typing stays where it is.
    void setTabShown(QWidget *tab, bool shown);
    bool holdsTyping(QWidget *tab) const;
    void posted(int status);
    void userCreated(int status, const QString &name, const QString &password);

    QString m_itemUrl, m_userName, m_password;
    QList<TqxComment> m_comments;
    TGetComments *m_fetcher = nullptr;
    bool m_fetchPending = false;
    bool m_switching = false;
    TServiceTasks m_tasks{this};
};
