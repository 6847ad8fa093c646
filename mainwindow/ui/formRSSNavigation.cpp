/*
 * Puts the caller's article actions into a small frameless window, so its buttons trigger the very
 * same QAction objects the caller uses. Once a second a timer pulls the counts through the
 * function members and copies the three reading-time strings into labels; the owner just assigns
 * these and need not announce changes. The Stats button switches between two fixed window sizes.
 * As there is no native title bar, mouse events move the window, and an accepted close is reported
 * through OnClosed.
 */
#include "mainwindow/ui/formRSSNavigation.h"

#include "mainwindow/ui/IconTheme.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr QSize StatsShown(180, 232);
constexpr QSize StatsHidden(160, 53);
} // namespace

TfrmRSSNavigation::TfrmRSSNavigation(QAction *next, QAction *previous, QAction *nextUnread, QAction *previousUnread,
                                     QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmRSSNavigation"));
    setWindowTitle(QStringLiteral("Navigate"));
    setAutoFillBackground(true);

    advNavigation = new QWidget(this);
    advNavigation->setObjectName(QStringLiteral("advNavigation"));
    advNavigation->setAutoFillBackground(true);
    lblCaption = new QLabel(QStringLiteral("Navigation"), advNavigation);
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    btnClose = new QToolButton(advNavigation);
    btnClose->setIcon(plat::TableIcon(QStringLiteral("form"), 1));
    btnClose->setAutoRaise(true);
    btnClose->setToolTip(QStringLiteral("Close"));
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);

    ToolBar1 = new QToolBar(advNavigation);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    // A null action becomes a separator, so the middle entry splits the plain from the unread
    // commands, and a null passed by the caller adds a separator too instead of failing. The
    // number is the index given to TableIcon.
    const struct {
        QAction *action;
        int icon;
    } buttons[] = {{next, 9}, {previous, 10}, {nullptr, 0}, {nextUnread, 11}, {previousUnread, 12}};
    for (const auto &b : buttons) {
        if (!b.action) {
            ToolBar1->addSeparator();
            continue;
        }
        // The action is shared, so an icon set here appears wherever else it is shown; one that
        // already has an icon keeps it.
        if (b.action->icon().isNull())
            b.action->setIcon(plat::TableIcon(QStringLiteral("toolbar"), b.icon));
        ToolBar1->addAction(b.action);
    }
    tlbtnShowStats = new QToolButton(ToolBar1);
    tlbtnShowStats->setObjectName(QStringLiteral("tlbtnShowStats"));
    tlbtnShowStats->setText(QStringLiteral("Stats"));
    tlbtnShowStats->setCheckable(true);
    tlbtnShowStats->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addWidget(tlbtnShowStats);
    // The signal comes from a click, not from setChecked(), so code that checks the button itself
    // must also call tlbtnShowStatsClick() to resize the window.
    connect(tlbtnShowStats, &QToolButton::clicked, this, &TfrmRSSNavigation::tlbtnShowStatsClick);

    grpStatistics = new QGroupBox(QStringLiteral("Statistics"), advNavigation);
    lblFeeds = new QLabel(QStringLiteral("Feeds: 0"), grpStatistics);
    lblUnread = new QLabel(QStringLiteral("Unread items: 0"), grpStatistics);
    lblTotalItems = new QLabel(QStringLiteral("Total items: 0"), grpStatistics);
    auto *stats = new QVBoxLayout(grpStatistics);
    stats->setContentsMargins(8, 4, 8, 4);
    stats->addWidget(lblFeeds);
    stats->addWidget(lblUnread);
    stats->addWidget(lblTotalItems);
    grpTimeToRead = new QGroupBox(QStringLiteral("Time to read:"), advNavigation);
    lblNormal = new QLabel(QStringLiteral("Normal: 00:00"), grpTimeToRead);
    lblSpeed = new QLabel(QStringLiteral("Speed: 00:00"), grpTimeToRead);
    lblSkim = new QLabel(QStringLiteral("Skim: 00:00"), grpTimeToRead);
    auto *times = new QVBoxLayout(grpTimeToRead);
    times->setContentsMargins(8, 4, 8, 4);
    times->addWidget(lblNormal);
    times->addWidget(lblSpeed);
    times->addWidget(lblSkim);

    auto *caption = new QHBoxLayout;
    caption->setContentsMargins(6, 2, 2, 0);
    caption->addWidget(lblCaption, 1);
    caption->addWidget(btnClose);
    auto *panel = new QVBoxLayout(advNavigation);
    panel->setContentsMargins(0, 0, 0, 4);
    panel->setSpacing(2);
    panel->addLayout(caption);
    panel->addWidget(ToolBar1);
    panel->addWidget(grpStatistics);
    panel->addWidget(grpTimeToRead);
    panel->addStretch();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->addWidget(advNavigation);
    grpStatistics->hide();
    grpTimeToRead->hide();
    setFixedSize(StatsHidden);

    tmrReadStats = new QTimer(this);
    tmrReadStats->setInterval(1000);
    connect(tmrReadStats, &QTimer::timeout, this, &TfrmRSSNavigation::tmrReadStatsTimer);
    // Runs from construction on, whether or not the window is visible; until the first tick after
    // a second the labels keep their initial texts.
    tmrReadStats->start();
}

void TfrmRSSNavigation::tlbtnShowStatsClick()
{
    // A checkable button toggles before it emits clicked, so this is already the new state.
    const bool shown = tlbtnShowStats->isChecked();
    grpStatistics->setVisible(shown);
    grpTimeToRead->setVisible(shown);
    setFixedSize(shown ? StatsShown : StatsHidden);
}

void TfrmRSSNavigation::tmrReadStatsTimer()
{
    // An unset function counts as 0, since calling an empty std::function would throw.
    lblUnread->setText(QStringLiteral("Unread: %1").arg(GetUnreadTotal ? GetUnreadTotal() : 0));
    lblFeeds->setText(QStringLiteral("Feeds: %1").arg(GetFeedCount ? GetFeedCount() : 0));
    lblTotalItems->setText(QStringLiteral("Total items %1").arg(GetSourceCountTotal ? GetSourceCountTotal() : 0));
    lblSkim->setText(QStringLiteral("Skim: %1").arg(SkimTime));
    lblNormal->setText(QStringLiteral("Read: %1").arg(NormalReadTime));
    lblSpeed->setText(QStringLiteral("Speed: %1").arg(SpeedReadTime));
}

void TfrmRSSNavigation::SetBackColor(const QColor &colour)
{
    for (QWidget *widget : {static_cast<QWidget *>(this), advNavigation, static_cast<QWidget *>(ToolBar1),
                            static_cast<QWidget *>(grpStatistics), static_cast<QWidget *>(grpTimeToRead)}) {
        // Changing a copy of the widget's own palette keeps its other roles, such as the text
        // colour from SetTextColor(), so the two setters can run in either order.
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, colour);
        palette.setColor(QPalette::Button, colour);
        widget->setPalette(palette);
    }
}

void TfrmRSSNavigation::SetTextColor(const QColor &colour)
{
    // The labels inside the groups are left out: they inherit the colour from their group box's
    // palette.
    for (QWidget *widget : {static_cast<QWidget *>(lblCaption), static_cast<QWidget *>(grpStatistics),
                            static_cast<QWidget *>(grpTimeToRead), static_cast<QWidget *>(tlbtnShowStats)}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::ButtonText, colour);
        widget->setPalette(palette);
    }
}

// The whole window moves like a title bar, except for the last pixels at the right and bottom.
void TfrmRSSNavigation::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && at.x() < width() - 8 && at.y() < height() - 8) {
        FDragging = true;
        // The grip point stays under the cursor: pressed at 510,310 with the window at 500,300 the
        // offset is 10,10, so a cursor at 530,320 moves the window to 520,310.
        FDragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void TfrmRSSNavigation::mouseMoveEvent(QMouseEvent *event)
{
    // There is no release handler; a move without the left button is what ends the drag.
    if (FDragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - FDragOffset);
    else
        FDragging = false;
    QWidget::mouseMoveEvent(event);
}

void TfrmRSSNavigation::closeEvent(QCloseEvent *event)
{
    // The base class decides first, so OnClosed runs just for a close that was accepted, whichever
    // way it was requested.
    QWidget::closeEvent(event);
    if (event->isAccepted() && OnClosed)
        OnClosed();
}
