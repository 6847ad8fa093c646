#pragma once
// TfrmRSSNavigation: a small floating window, always on top, with the main window's next/previous
// (unread) article commands and the subscription and reading-time statistics. The main window
// gives it the four actions, the tree's counts and the reading-time texts.
#include <QWidget>

#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QTimer;
class QToolBar;
class QToolButton;

class TfrmRSSNavigation : public QWidget {
    Q_OBJECT
public:
    // The actions in the order next, previous, next unread, previous unread (any may be null).
    TfrmRSSNavigation(QAction *next, QAction *previous, QAction *nextUnread, QAction *previousUnread,
                      QWidget *owner = nullptr);

    // The counts the timer shows: unread total, feeds, articles of all feeds.
    std::function<int()> GetUnreadTotal;
    std::function<int()> GetFeedCount;
    std::function<int()> GetSourceCountTotal;
    // The reading-time estimates shown in the main window's status area.
    QString SpeedReadTime;
    QString NormalReadTime;
    QString SkimTime;

    void SetBackColor(const QColor &colour);
    void SetTextColor(const QColor &colour);
    // Called when the caption's close button closed the window.
    std::function<void()> OnClosed;

    void tmrReadStatsTimer();
    void tlbtnShowStatsClick();

    QWidget *advNavigation = nullptr;
    QLabel *lblCaption = nullptr;
    QToolButton *btnClose = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tlbtnShowStats = nullptr;
    QGroupBox *grpStatistics = nullptr;
    QGroupBox *grpTimeToRead = nullptr;
    QLabel *lblFeeds = nullptr;
    QLabel *lblUnread = nullptr;
    QLabel *lblTotalItems = nullptr;
    QLabel *lblNormal = nullptr;
    QLabel *lblSpeed = nullptr;
    QLabel *lblSkim = nullptr;
    QTimer *tmrReadStats = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPoint FDragOffset;
    bool FDragging = false;
};
