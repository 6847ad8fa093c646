// The main form's ways of telling the user: alerts through the alerter program, the notice bar
// over the content area, the tray icon; and minimising and restoring.
#include "mainwindow/ui/Form1.h"

#include "mainwindow/AlertClient.h"
#include "mainwindow/ButtonRow.h"
#include "mainwindow/ui/TrayNotifyIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {
// Heights in pixels. The bar opens at 16 and tmrMiniAlertTimer adds one pixel a tick, so the full
// 55 is reached after 39 ticks.
constexpr int NoticeStartHeight = 16;
constexpr int NoticeFullHeight = 55;

// Another user holding the alerter's port is said once, on the notice bar.
void TellWhenAlertsAreBlocked(TForm1 &form, TAlertClient &client)
{
    // The handler is set just while the slot is empty, so calling this before each alert does not
    // replace it. The reason is escaped because ShowNotice hands its text to the label unchanged.
    // The handler keeps a reference to the form, so the client must not call it once the form is
    // gone.
    if (!client.OnAlertsBlocked)
        client.OnAlertsBlocked = [&form](const QString &why) { form.ShowNotice(why.toHtmlEscaped(), 0, false); };
}
} // namespace

void TForm1::EnsureAlerterRunning()
{
    // The handler goes in before the call to the client, so that a blocked port met while starting
    // can be reported. A failure to start is swallowed: the window works on without alerts.
    try {
        if (FAlertClient)
            TellWhenAlertsAreBlocked(*this, *FAlertClient);
        if (FAlertClient)
            FAlertClient->EnsureAlerterRunning();
    } catch (...) {
    }
}

void TForm1::SendAlert(const QString &text)
{
    try {
        if (FAlertClient)
            TellWhenAlertsAreBlocked(*this, *FAlertClient);
        if (FAlertClient)
            FAlertClient->SendAlert(text);
    } catch (...) {
    }
}

void TForm1::placeNoticeBar()
{
    if (!AdvPanelAlert || !pnlContent)
        return;
    // The bar keeps its bottom edge a little above the content area's own, so that all of it shows.
    const int height = AdvPanelAlert->isVisible() ? AdvPanelAlert->height() : NoticeStartHeight;
    // With a content area 800 wide and 600 high, a bar grown to 55 lies at x 35, y 537, is 730
    // wide and ends at 592. Below a content width of 170 the bar keeps 100.
    const int bottom = pnlContent->height() - 8;
    AdvPanelAlert->setGeometry(35, bottom - height, std::max(100, pnlContent->width() - 70), height);
}

void TForm1::ShowNotice(const QString &text, int buttons, bool stays)
{
    // takeAt hands over the layout item alone; its button stays a child of the bar and must be
    // deleted on its own, or the last notice's buttons would remain.
    while (QLayoutItem *item = FNoticeButtons->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<plat::ButtonPlace> places = plat::PlaceButtons(buttons, 0);
    // The layout runs left to right: the left-most of the row first.
    for (auto it = places.rbegin(); it != places.rend(); ++it)
        AddNoticeButton(it->button, it->left);
    FNoticeStays = stays;
    lblAlertText->setText(text);
    AdvPanelAlert->show();
    AdvPanelAlert->raise();
    // A notice may replace one already grown to 55. placeNoticeBar keeps the height of a visible
    // bar, so it is set back to the start height first and the growing begins anew.
    AdvPanelAlert->resize(AdvPanelAlert->width(), NoticeStartHeight);
    placeNoticeBar();
    tmrMiniAlert->start();
}

void TForm1::AddNoticeButton(int button, int left)
{
    Q_UNUSED(left);
    for (const plat::ButtonPlace &place : plat::PlaceButtons(button, 0)) {
        auto *b = new QPushButton(place.caption, AdvPanelAlert);
        b->setObjectName(QStringLiteral("btnNotice") + place.caption);
        b->setFixedWidth(place.width);
        b->setProperty("Tag", 99);
        const int result = place.result;
        connect(b, &QPushButton::clicked, this, [this, result] { AlertButtonClicked(result); });
        FNoticeButtons->addWidget(b);
    }
}

void TForm1::tmrMiniAlertTimer()
{
    if (AdvPanelAlert->height() < NoticeFullHeight) {
        // Grows upwards: the bottom edge stays.
        const QRect g = AdvPanelAlert->geometry();
        AdvPanelAlert->setGeometry(g.x(), g.y() - 1, g.width(), g.height() + 1);
        return;
    }
    // Full height is reached, so the ticks end in both cases. A staying notice then waits for a
    // button or the close image; a passing one is hidden 5 seconds later.
    if (FNoticeStays)
        tmrMiniAlert->stop();
    else {
        tmrMiniAlert->stop();
        QTimer::singleShot(5000, this, [this] { btnCloseMiniAlertClick(); });
    }
}

void TForm1::btnCloseMiniAlertClick()
{
    tmrMiniAlert->stop();
    AdvPanelAlert->hide();
}

void TForm1::AlertButtonClicked(int result)
{
    // The bar is hidden before the answer is passed on, so a handler that shows a further notice
    // does not have it hidden again.
    btnCloseMiniAlertClick();
    if (OnNoticeAnswered)
        OnNoticeAnswered(result);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgCloseAlert && event->type() == QEvent::MouseButtonRelease) {
        btnCloseMiniAlertClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::SetTrayState(const QString &hint, int imageIndex)
{
    // Menu and icon are made once, by the first call; later calls change just the hint and the
    // image. A command still null at that moment does not get into the menu.
    if (!FTrayIcon) {
        FTrayIcon = new TTrayNotifyIcon(this);
        pmnTray = new QMenu(this);
        pmnTray->setObjectName(QStringLiteral("pmnTray"));
        QAction *show = pmnTray->addAction(QStringLiteral("Show"), this, &TForm1::Show1Click);
        pmnTray->setDefaultAction(show);
        pmnTray->addAction(QStringLiteral("Hide"), this, &TForm1::Hide1Click);
        pmnTray->addSeparator();
        // The update and comment commands, made with the form before the tray shows.
        if (aRSSDownload)
            pmnTray->addAction(aRSSDownload);
        if (aPublishCheckComments)
            pmnTray->addAction(aPublishCheckComments);
        pmnTray->addSeparator();
        pmnTray->addAction(QStringLiteral("About"), this, &TForm1::aAboutExecute);
        pmnTray->addSeparator();
        pmnTray->addAction(QStringLiteral("Exit"), this, &TForm1::aAppExitExecute);
        FTrayIcon->SetPopupMenu(pmnTray);
        FTrayIcon->OnClick = [this] { TrayIconClick(); };
        FTrayIcon->OnDblClick = [this] { TrayIconDblClick(); };
        FTrayIcon->SetIconVisible(true);
    }
    FTrayIcon->SetHint(hint);
    FTrayIcon->SetImageIndex(imageIndex);
}

void TForm1::tmrTrayTimer()
{
    FTrayImage = FTrayImage != 1 ? 1 : 0;
    SetTrayState(FStatusText, FTrayImage);
}

void TForm1::TrayIconClick()
{
    if (pmnTray)
        pmnTray->popup(QCursor::pos());
}

void TForm1::TrayIconDblClick()
{
    Show1Click();
}

void TForm1::Show1Click()
{
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    SetTrayState(QStringLiteral("Quillbox"), 0);
}

void TForm1::Hide1Click()
{
    hide();
}

void TForm1::ApplicationEvents1Minimize()
{
    FMinimized = true;
}

void TForm1::ApplicationEvents1Restore()
{
    FMinimized = false;
    if (FNewContent)
        LoadDatabase(true);
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // This event also comes for maximising and full screen, so just a change of the minimised
        // bit counts: from maximised to normal, neither call is made.
        const bool was = change->oldState() & Qt::WindowMinimized;
        const bool is = windowState() & Qt::WindowMinimized;
        if (is && !was)
            ApplicationEvents1Minimize();
        else if (was && !is)
            ApplicationEvents1Restore();
    }
    QMainWindow::changeEvent(event);
}
