/*
 * Hosts a single web view, made by the given factory, in a window that stays on top. The view's
 * signals drive the window: the page title becomes its caption and a close request from the page
 * closes it.
 */
#include "reader/ui/formPopupBrowser.h"

#include "platform/web/WebView.h"

#include <QVBoxLayout>

TfrmPopupBrowser::TfrmPopupBrowser(plat::IWebViewFactory &factory, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmPopupBrowser"));
    // Closing deletes the window, so it must be created with new and no plain pointer to it may be
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preview"));
    resize(230, 165);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_browser = factory.create(this);
    layout->addWidget(m_browser->widget());
    connect(m_browser.get(), &plat::IWebView::titleChanged, this, [this](const QString &title) {
        if (!title.isEmpty())
            setWindowTitle(title);
    });
    connect(m_browser.get(), &plat::IWebView::loadFinished, this, [this](bool) {
        if (!m_browser->title().isEmpty())
            setWindowTitle(m_browser->title());
    });
    // No further windows from a pop-up.
    connect(m_browser.get(), &plat::IWebView::newWindowRequested, this,
            [](plat::WebNewWindowRequest &request) { request.target = nullptr; });
    connect(m_browser.get(), &plat::IWebView::windowCloseRequested, this, &QWidget::close);
}

TfrmPopupBrowser::~TfrmPopupBrowser() = default;

// Height comes before width here, the reverse of resize. The size is that of the client area,
// while left and top place the window frame.
void TfrmPopupBrowser::SetBoundsAndShow(int clientHeight, int clientWidth, bool resizable, int left, int top)
{
    m_resizable = resizable;
    resize(clientWidth, clientHeight);
    move(left, top);
    show();
    if (!resizable)
        setFixedSize(size());
}

// url() keeps returning this requested address, even if the page redirects.
void TfrmPopupBrowser::Navigate(const QString &url)
{
    m_url = url;
    m_browser->navigate(url);
}
