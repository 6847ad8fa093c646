#pragma once
// IWebView: what the browser windows need of a web view, so that the frames never touch the
// engine. The Chromium view (engine/WebEngineView.h) and the test fake (FakeWebView.h) implement it.
//
// Pages the program builds (article pages, feed pages, the message history, previews) are shown
// with showPage(): they are served from memory through the program's own scheme (BuiltPages.h),
// run with JavaScript off and reach no local file. Ordinary web pages behave as in any browser.
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace plat {

// How a navigation came about.
enum class WebNavigationKind { LinkClicked, Typed, FormSubmitted, BackForward, Reload, Redirect, Other };

// What the user right-clicked, as far as the engine reports it.
struct WebContextData {
    QString linkUrl;      // the link's address, "" when not on a link
    QString linkText;     // the link's text
    QString imageUrl;     // the image's address, "" when not on an image
    QString selectedText; // the selection, "" when none
    bool editable = false;
    QPoint globalPos;
};

// A page asks for a window of its own: a link aimed at another window, window.open, a
// middle-click. The receiver either opens it somewhere (openIn) or leaves it refused.
class IWebView;
struct WebNewWindowRequest {
    enum class Kind { Tab, BackgroundTab, Window, Dialog };
    QString url;
    Kind kind = Kind::Tab;
    bool userInitiated = false;
    QRect geometry; // requested by the page; empty when none
    // Set by the receiver to the view the new page loads in; null: refused.
    IWebView *target = nullptr;
};

enum class WebAction { Copy, Cut, Paste, SelectAll, ViewSource, SavePage };

class IWebView : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IWebView() override = default;

    virtual QWidget *widget() = 0;

    // Opens an address on the program's own behalf (typed, a favorite, a tab the user opened).
    virtual void navigate(const QString &address) = 0;
    // Shows a page built by the program, from memory. The page runs without JavaScript and
    // reads no local file; its address is a fresh address of the program's scheme.
    virtual void showPage(const QString &html) = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;

    virtual QString url() const = 0;   // the address shown ("" before the first page)
    virtual QString title() const = 0; // the page title, "" when it has none
    virtual bool isLoading() const = 0;

    // Marks every match of the word (case ignored, also inside longer words) with the colour
    // ("#rrggbb"). Done when the page answered.
    virtual void highlightWord(const QString &word, const QString &colour) = 0;
    // Finds the next match and selects it; the callback gets whether there was one.
    virtual void findText(const QString &text, std::function<void(bool)> done) = 0;
    virtual QString selectedText() const = 0;
    // Runs a script in a world of its own (page scripts do not see it, and it runs even on pages
    // with JavaScript off); the callback gets the result on the main thread.
    virtual void runScript(const QString &script, std::function<void(const QVariant &)> done) = 0;
    virtual void triggerAction(WebAction action) = 0;
    virtual QImage grabPage() = 0;
    virtual void setZoomFactor(double factor) = 0; // 0.25 .. 5
    virtual double zoomFactor() const = 0;
    // Prints the page on the printer as it is set up (page layout, output file); done gets
    // whether it printed. The printer must stay alive until done has run.
    virtual void print(QPrinter *printer, std::function<void(bool ok)> done) = 0;

signals:
    // A navigation is about to start. Setting *cancel refuses it. mainFrame is false for frames.
    void navigating(const QString &url, plat::WebNavigationKind kind, bool mainFrame, bool *cancel);
    // A navigation was refused because of its scheme (javascript:, file:, data: from a page).
    void navigationRefused(const QString &url);
    void loadStarted();
    void loadProgress(int percent);
    // The page finished loading (ok: without error); url() and title() are the page's.
    void loadFinished(bool ok);
    void urlChanged(const QString &url);
    void titleChanged(const QString &title);
    void iconUrlChanged(const QString &iconUrl);
    void newWindowRequested(plat::WebNewWindowRequest &request);
    void contextMenuRequested(const plat::WebContextData &data);
    // Back and forward possible.
    void commandStateChanged(bool canGoBack, bool canGoForward);
    void linkHovered(const QString &url);
    // The page asked to close its own window.
    void windowCloseRequested();
    // A page's alert/confirm/prompt text (shown by the engine view itself; reported for the host).
    void dialogShown(const QString &text);
};

// Makes views; the program hands the engine's factory to the browser windows, tests a fake one.
class IWebViewFactory {
public:
    virtual ~IWebViewFactory() = default;
    virtual std::unique_ptr<IWebView> create(QWidget *parent) = 0;
};

} // namespace plat
