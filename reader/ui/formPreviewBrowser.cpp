/*
 * Shows a frameless, stay-on-top preview window that holds a picture label and an embedded
 * browser, with one of them visible at a time. ShowThumbnail and ShowUrl switch between the two,
 * set the caption controls to match and start the shared auto-close timer. Mouse movement over the
 * picture restarts that timer, and leaving the picture closes the window. Closing saves the window
 * position, and hiding emits closed().
 */
#include "reader/ui/formPreviewBrowser.h"

#include "platform/web/WebView.h"
#include "reader/BrowserRules.h"

#include <QCloseEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TfrmPreviewBrowser::TfrmPreviewBrowser(plat::IWebViewFactory &factory, QWidget *owner)
    : TqxForm(owner)
{
    setObjectName(QStringLiteral("frmPreviewBrowser"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    KeyPath = QStringLiteral("\\software\\orlith\\quillbox\\mainform\\");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    resize(222, 192);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlCaption = new QWidget(this);
    pnlCaption->setMinimumWidth(130);
    auto *captionLayout = new QHBoxLayout(pnlCaption);
    captionLayout->setContentsMargins(4, 2, 2, 2);
    lblCaption = new QLabel(QStringLiteral("<FONT color=\"#FFFFFF\">Preview</FONT>"), pnlCaption);
    lblCaption->setTextFormat(Qt::RichText);
    captionLayout->addWidget(lblCaption);
    zoomImage = new QLabel(pnlCaption);
    zoomImage->setFixedSize(16, 16);
    captionLayout->addWidget(zoomImage);
    zoomLevel = new QLabel(QStringLiteral("100%"), pnlCaption);
    captionLayout->addWidget(zoomLevel);
    spdbtRefresh = new QToolButton(pnlCaption);
    spdbtRefresh->setText(QStringLiteral("Refresh"));
    spdbtRefresh->setAutoRaise(true);
    captionLayout->addWidget(spdbtRefresh);
    captionLayout->addStretch(1);
    auto *closeButton = new QToolButton(pnlCaption);
    closeButton->setText(QStringLiteral("x"));
    closeButton->setAutoRaise(true);
    captionLayout->addWidget(closeButton);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::hide);
    // Refresh always loads with scripts on, even if the page was first shown without them. Before
    // the first ShowUrl there is no address, so the click does nothing.
    connect(spdbtRefresh, &QToolButton::clicked, this, [this] {
        if (!m_address.isEmpty())
            ShowUrl(m_address, m_title, true);
    });
    layout->addWidget(pnlCaption);

    imgThumbNail = new QLabel(this);
    imgThumbNail->setScaledContents(true);
    // Without tracking, move events arrive only while a button is held, and eventFilter could not
    // extend the countdown on plain movement.
    imgThumbNail->setMouseTracking(true);
    imgThumbNail->installEventFilter(this);
    layout->addWidget(imgThumbNail, 1);
    m_browser = factory.create(this);
    layout->addWidget(m_browser->widget(), 1);
    m_browser->widget()->hide();
    m_browser->navigate(QStringLiteral("about:blank"));

    // The timer repeats by default, so the handler stops it before closing. Each start() call
    // begins the two seconds again.
    trmAutoClose = new QTimer(this);
    trmAutoClose->setInterval(2000);
    connect(trmAutoClose, &QTimer::timeout, this, [this] {
        trmAutoClose->stop();
        close();
    });
    // Called after the default resize above, so that the default size cannot overwrite what is
    // restored here.
    RestorePosition();
}

TfrmPreviewBrowser::~TfrmPreviewBrowser() = default;

// Scales the picture to the label's current width, or to 222 when the label has none. The scaled
// height is kept to at least 1 so that a zero height cannot give an empty image. The caption is
// fixed at 19 pixels, so a picture 120 high makes the window 139 high.
void TfrmPreviewBrowser::ShowThumbnail(const QImage &picture)
{
    m_showingUrl = false;
    pnlCaption->show();
    const int width = imgThumbNail->width() > 0 ? std::max(imgThumbNail->width(), 1) : 222;
    const int thumbHeight = browser_rules::ThumbnailHeight(width, picture.width(), picture.height());
    zoomLevel->hide();
    zoomImage->hide();
    spdbtRefresh->hide();
    m_browser->widget()->hide();
    imgThumbNail->show();
    imgThumbNail->setPixmap(QPixmap::fromImage(picture.scaled(width, std::max(thumbHeight, 1))));
    pnlCaption->setFixedHeight(15 + 4);
    resize(width, thumbHeight + pnlCaption->height());
    trmAutoClose->start();
}

// The address and title are kept for Refresh. The zoom is worked out from the larger of the
// browser and window widths against the virtual page width, for example 222 against the default
// 800, and the same value goes to the label and the generated page.
void TfrmPreviewBrowser::ShowUrl(const QString &address, const QString &title, bool withScript)
{
    m_showingUrl = true;
    m_address = address;
    m_title = title;
    setWindowTitle(QStringLiteral("Preview - ") + title);
    // The browser fills the window (it may not be laid out yet).
    const int zoom = browser_rules::PreviewZoom(std::max(m_browser->widget()->width(), width()), m_virtualWidth);
    zoomLevel->setText(browser_rules::ZoomText(zoom));
    zoomLevel->show();
    zoomImage->show();
    spdbtRefresh->show();
    pnlCaption->setFixedHeight(40);
    imgThumbNail->hide();
    m_browser->widget()->show();
    m_browser->showPage(browser_rules::PreviewPage(address, zoom, withScript));
    trmAutoClose->start();
}

void TfrmPreviewBrowser::closeEvent(QCloseEvent *event)
{
    SavePosition();
    TqxForm::closeEvent(event);
}

// Both ways out arrive here: the caption's x button only hides the window, and closing a visible
// window hides it too. That is why closed() is emitted here and not in closeEvent.
void TfrmPreviewBrowser::hideEvent(QHideEvent *event)
{
    TqxForm::hideEvent(event);
    emit closed();
}

void TfrmPreviewBrowser::resizeEvent(QResizeEvent *event)
{
    TqxForm::resizeEvent(event);
}

// Watches only the thumbnail label. The event is passed on afterwards, so the label still handles
// it.
bool TfrmPreviewBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgThumbNail) {
        if (event->type() == QEvent::MouseMove)
            trmAutoClose->start();
        else if (event->type() == QEvent::Leave) {
            trmAutoClose->stop();
            close();
        }
    }
    return TqxForm::eventFilter(watched, event);
}
