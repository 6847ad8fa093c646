#pragma once
// A web view without an engine, for tests of the browser windows: navigations complete at once
// (the veto, the scheme rule and the events run as in the real view), pages are shown as Qt rich
// text, and a test drives what a page would do (clicks, new windows, context menus, closing).
#include "platform/web/WebView.h"

#include <QHash>
#include <QPageLayout>
#include <QStringList>

class QTextBrowser;

namespace plat {

class FakeWebView : public IWebView {
    Q_OBJECT
public:
    explicit FakeWebView(QWidget *parent = nullptr);
    ~FakeWebView() override;

    // Titles of addresses, for every fake view (a test sets them; unknown addresses have none).
    static QHash<QString, QString> &titles();

    QWidget *widget() override;
    void navigate(const QString &address) override;
    void showPage(const QString &html) override;
    void back() override;
    void forward() override;
    void reload() override;
    void stop() override;
    bool canGoBack() const override { return m_index > 0; }
    bool canGoForward() const override { return m_index >= 0 && m_index + 1 < m_history.size(); }
    QString url() const override;
    QString title() const override { return m_title; }
    bool isLoading() const override { return false; }
    void highlightWord(const QString &word, const QString &colour) override;
    void findText(const QString &text, std::function<void(bool)> done) override;
    QString selectedText() const override { return m_selection; }
    void runScript(const QString &script, std::function<void(const QVariant &)> done) override;
    void triggerAction(WebAction action) override { actions.append(action); }
    QImage grabPage() override;
    void setZoomFactor(double factor) override { m_zoom = factor; }
    double zoomFactor() const override { return m_zoom; }
    // Records the printer's set-up and answers at once (with printResult).
    void print(QPrinter *printer, std::function<void(bool ok)> done) override;

    // What a page does.
    void clickLink(const QString &address);        // a left click on a link in the page
    void requestWindow(WebNewWindowRequest &request); // then loads the address in the target
    void openContextMenu(const WebContextData &data) { emit contextMenuRequested(data); }
    void closeFromPage() { emit windowCloseRequested(); }
    void setSelection(const QString &text) { m_selection = text; }

    // What the view was asked.
    QStringList navigations;   // every address loaded, in order (built pages by their address)
    QString lastPageHtml;      // the last page shown with showPage()
    QStringList highlighted;   // "word colour" per highlightWord
    QList<WebAction> actions;
    std::function<QVariant(const QString &)> scriptHandler; // answers runScript when set
    struct PrintRecord {
        QString url;         // the page printed
        QPageLayout layout;  // the printer's page set-up at the time
        QString outputFile;  // the printer's output file ("" for a printer)
    };
    QList<PrintRecord> printed;
    bool printResult = true;

private:
    void load(const QString &address, WebNavigationKind kind, bool addToHistory);
    QTextBrowser *m_widget;
    QStringList m_history;
    int m_index = -1;
    QString m_title;
    QString m_selection;
    double m_zoom = 1.0;
    QHash<QString, QString> m_builtHtml;
};

// Makes fake views and keeps a list of them, newest last (the views belong to their windows).
class FakeWebViewFactory : public IWebViewFactory {
public:
    std::unique_ptr<IWebView> create(QWidget *parent) override;
    QList<FakeWebView *> views;
};

} // namespace plat
