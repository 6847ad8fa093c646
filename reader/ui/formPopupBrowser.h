#pragma once
// TfrmPopupBrowser: a small window for a pop-up a page was allowed to open. Its page's own
// requests for further windows are refused; when the page closes itself, the window closes.
#include <QWidget>

#include <memory>

namespace plat {
class IWebView;
class IWebViewFactory;
}

class TfrmPopupBrowser : public QWidget {
    Q_OBJECT
public:
    TfrmPopupBrowser(plat::IWebViewFactory &factory, QWidget *owner);
    ~TfrmPopupBrowser() override;

    void SetBoundsAndShow(int clientHeight, int clientWidth, bool resizable, int left, int top);
    void Navigate(const QString &url);
    plat::IWebView *browser() const { return m_browser.get(); }
    QString url() const { return m_url; }
    bool resizable() const { return m_resizable; }

private:
    std::unique_ptr<plat::IWebView> m_browser;
    QString m_url;
    bool m_resizable = true;
};
