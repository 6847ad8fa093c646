#pragma once
// TfrmPreviewBrowser: a small stay-on-top window showing either a thumbnail of a browser tab or
// a linked page scaled down as if it were shown at a chosen page width.
#include "core/ui/qxForm.h"

#include <QImage>

#include <memory>

class QLabel;
class QTimer;
class QToolButton;
namespace plat {
class IWebView;
class IWebViewFactory;
}

class TfrmPreviewBrowser : public TqxForm {
    Q_OBJECT
public:
    TfrmPreviewBrowser(plat::IWebViewFactory &factory, QWidget *owner);
    ~TfrmPreviewBrowser() override;

    void SetVirtualWidth(int pixels) { m_virtualWidth = pixels; }
    int VirtualWidth() const { return m_virtualWidth; }
    void ShowThumbnail(const QImage &picture);
    void ShowUrl(const QString &address, const QString &title, bool withScript);

    QString address() const { return m_address; }
    QString title() const { return m_title; }
    plat::IWebView *browser() const { return m_browser.get(); }

    QWidget *pnlCaption = nullptr;
    QLabel *lblCaption = nullptr;
    QLabel *zoomLevel = nullptr;
    QLabel *zoomImage = nullptr;
    QToolButton *spdbtRefresh = nullptr;
    QLabel *imgThumbNail = nullptr;
    QTimer *trmAutoClose = nullptr;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<plat::IWebView> m_browser;
    QString m_address;
    QString m_title;
    int m_virtualWidth = 800;
    bool m_showingUrl = false;
};
