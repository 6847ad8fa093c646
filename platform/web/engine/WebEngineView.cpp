/*
 * Puts IWebView on top of Qt WebEngine. RegisterWebSchemes runs before the application object
 * exists and InitWebEngine after it; the factory then makes views. An EngineView drives a
 * QWebEngineView and an EnginePage, and the page calls back into the view before a navigation and
 * for script dialogs. Engine signals are turned into IWebView signals, with the view's own state
 * updated first. HTML given to showPage is stored in BuiltPages, and the engine's request for the
 * resulting address comes back to BuiltPageHandler, which reads it from there.
 */
#include "platform/web/engine/WebEngineView.h"

#include "platform/web/BuiltPages.h"
#include "platform/web/LinkPolicy.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <utility>

namespace plat {

namespace {

// Answers requests for the program's own scheme. Anything but a GET, and any address BuiltPages
// does not hold, ends as "not found", so nothing falls through to the network or the disk.
class BuiltPageHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        QByteArray html;
        if (job->requestMethod() != "GET" || !BuiltPages::find(job->requestUrl().toString(), html)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The job is the buffer's parent: the engine reads from the buffer after this method has
        // returned, and the buffer goes away together with the request.
        auto *buffer = new QBuffer(job);
        buffer->setData(html);
        job->reply("text/html", buffer);
    }
};

// "feed:" addresses are never loaded: the browser hands them to its host, which offers to
// subscribe. The handler only answers a load that got past the host.
class RefusingHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

// Translates the engine's navigation type so that hosts need no engine header. Types without a
// case of their own are reported as Other.
WebNavigationKind kindOf(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return WebNavigationKind::LinkClicked;
    case QWebEnginePage::NavigationTypeTyped:
        return WebNavigationKind::Typed;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return WebNavigationKind::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return WebNavigationKind::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return WebNavigationKind::Reload;
    case QWebEnginePage::NavigationTypeRedirect:
        return WebNavigationKind::Redirect;
    default:
        return WebNavigationKind::Other;
    }
}

class EngineView;

// Hands the engine's virtual callbacks on to the owning EngineView and swallows console output. It
// sits on the default profile because InitWebEngine installs the scheme handlers and the user
// agent there; a page on another profile could not load built pages.
class EnginePage : public QWebEnginePage {
public:
    EnginePage(EngineView *owner, QObject *parent) : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl &, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &, const QString &msg, const QString &, QString *) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    EngineView *m_owner;
};

class EngineView : public IWebView {
public:
    explicit EngineView(QWidget *parent) : m_view(new QWebEngineView(parent))
    {
        // The page is a child of the widget and is destroyed with it, so the destructor has no
        // separate delete for it.
        m_page = new EnginePage(this, m_view);
        m_view->setPage(m_page);
        // Turns off the engine's own menu; a right-click arrives as customContextMenuRequested
        // instead and is passed to the host below.
        m_view->setContextMenuPolicy(Qt::CustomContextMenu);
        auto *settings = m_page->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);

        connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
            // Set before the signal goes out, so that a receiver asking isLoading() already gets
            // the new answer. The loadFinished handler keeps the same order.
            m_loading = true;
            emit loadStarted();
        });
        connect(m_page, &QWebEnginePage::loadProgress, this, [this](int p) { emit loadProgress(p); });
        connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            m_loading = false;
            emitCommandState();
            emit loadFinished(ok);
        });
        connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &u) {
            emitCommandState();
            emit urlChanged(u.toString());
        });
        // The engine's title is not passed on as it comes: title() first filters out addresses
        // that merely stand in for a title.
        connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString &) { emit titleChanged(title()); });
        connect(m_page, &QWebEnginePage::iconUrlChanged, this,
                [this](const QUrl &u) { emit iconUrlChanged(u.toString()); });
        connect(m_page, &QWebEnginePage::linkHovered, this, [this](const QString &u) { emit linkHovered(u); });
        connect(m_page, &QWebEnginePage::windowCloseRequested, this, [this] { emit windowCloseRequested(); });
        connect(m_view, &QWebEngineView::printFinished, this, [this](bool ok) {
            // Both fields are reset before the callback runs. It may therefore start the next
            // print job from inside, which print() would refuse while m_printing is still true,
            // and whose callback a later reset would wipe out.
            m_printing = false;
            const std::function<void(bool)> done = std::exchange(m_printDone, nullptr);
            if (done)
                done(ok);
        });
        connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
            onNewWindow(request);
        });
        connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            WebContextData data;
            data.globalPos = m_view->mapToGlobal(pos);
            // Without a request from the engine, the host still gets the menu position, with the
            // other fields empty.
            if (auto *r = m_view->lastContextMenuRequest()) {
                data.linkUrl = r->linkUrl().toString();
                data.linkText = r->linkText();
                if (r->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage)
                    data.imageUrl = r->mediaUrl().toString();
                data.selectedText = r->selectedText();
                data.editable = r->isContentEditable();
            }
            emit contextMenuRequested(data);
        });
    }

    ~EngineView() override
    {
        // Script answers still pending reach nobody: the page answers them while it is destroyed.
        *m_alive = false;
        // A widget with a parent is left to that parent; one without would otherwise have nobody
        // to delete it.
        if (!m_view->parent())
            delete m_view;
    }

    QWidget *widget() override { return m_view; }

    void navigate(const QString &address) override
    {
        const QString text = address.trimmed();
        m_view->load(QUrl::fromUserInput(text.isEmpty() ? QStringLiteral("about:blank") : text));
    }
    // The HTML itself is not handed to the engine: add() stores it and gives the address to load,
    // and BuiltPageHandler looks the page up when the request comes in.
    void showPage(const QString &html) override { m_view->load(QUrl(BuiltPages::add(html))); }
    void back() override { m_view->back(); }
    void forward() override { m_view->forward(); }
    void reload() override { m_view->reload(); }
    void stop() override { m_view->stop(); }
    bool canGoBack() const override { return m_page->history()->canGoBack(); }
    bool canGoForward() const override { return m_page->history()->canGoForward(); }
    QString url() const override { return m_page->url().toString(); }
    QString title() const override
    {
        // The engine reports the address as title for pages without one.
        const QString t = m_page->title();
        const QUrl u = m_page->url();
        if (t == u.toString() || t == u.toString(QUrl::RemoveScheme).mid(2) || t == u.toDisplayString())
            return QString();
        return t;
    }
    bool isLoading() const override { return m_loading; }

    // The script gathers the text nodes before changing any, because wrapping a match alters the
    // tree the walker runs over. For "cat" in "a cat b", the first split leaves "a " and "cat b",
    // the second cuts off " b"; the middle piece moves into the span and the search goes on in "
    // b".
    void highlightWord(const QString &word, const QString &colour) override
    {
        // Wraps every match (case ignored, also inside longer words) in a marked span.
        const QString script = QStringLiteral(
            "(function(word, colour){"
            " if(!document.body||!word) return 0; var n=0, lw=word.toLowerCase();"
            " var walker=document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, null);"
            " var nodes=[]; while(walker.nextNode()) nodes.push(walker.currentNode);"
            " nodes.forEach(function(t){"
            "  var p=t.parentNode; if(!p||p.nodeName=='SCRIPT'||p.nodeName=='STYLE') return;"
            "  var s=t.nodeValue, i; while((i=s.toLowerCase().indexOf(lw))>=0){"
            "   var after=t.splitText(i); t=after.splitText(word.length);"
            "   var span=document.createElement('span'); span.style.backgroundColor=colour;"
            "   after.parentNode.replaceChild(span, after); span.appendChild(after); n++; s=t.nodeValue; }"
            " }); return n; })(%1, %2)")
                                   .arg(jsString(word), jsString(colour));
        // The application world keeps the script apart from the page's own scripts.
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    }

    void findText(const QString &text, std::function<void(bool)> done) override
    {
        // Guards the callback in two ways. The weak pointer fails once the view's members are
        // gone; the flag covers answers that arrive while the destructor is still deleting the
        // page, when the pointer can still be locked.
        std::weak_ptr<bool> alive = m_alive;
        m_page->findText(text, {}, [done, alive](const QWebEngineFindTextResult &r) {
            const auto living = alive.lock();
            if (done && living && *living)
                done(r.numberOfMatches() > 0);
        });
    }
    QString selectedText() const override { return m_view->selectedText(); }
    void runScript(const QString &script, std::function<void(const QVariant &)> done) override
    {
        // Same guard as in findText: done is dropped without a call when the view has gone or is
        // going away.
        std::weak_ptr<bool> alive = m_alive;
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [done, alive](const QVariant &v) {
            const auto living = alive.lock();
            if (done && living && *living)
                done(v);
        });
    }
    void triggerAction(WebAction action) override
    {
        switch (action) {
        case WebAction::Copy:
            m_page->triggerAction(QWebEnginePage::Copy);
            break;
        case WebAction::Cut:
            m_page->triggerAction(QWebEnginePage::Cut);
            break;
        case WebAction::Paste:
            m_page->triggerAction(QWebEnginePage::Paste);
            break;
        case WebAction::SelectAll:
            m_page->triggerAction(QWebEnginePage::SelectAll);
            break;
        case WebAction::ViewSource:
            m_page->triggerAction(QWebEnginePage::ViewSource);
            break;
        case WebAction::SavePage:
            m_page->triggerAction(QWebEnginePage::SavePage);
            break;
        }
    }
    QImage grabPage() override { return m_view->grab().toImage(); }
    // Clamped to the range IWebView promises, so 10 becomes 5 and 0 becomes 0.25.
    void setZoomFactor(double factor) override { m_view->setZoomFactor(qBound(0.25, factor, 5.0)); }
    double zoomFactor() const override { return m_view->zoomFactor(); }
    void print(QPrinter *printer, std::function<void(bool ok)> done) override
    {
        // The engine prints one page at a time; a second request while one runs is refused.
        if (!printer || m_printing) {
            if (done)
                done(false);
            return;
        }
        m_printing = true;
        // Kept until printFinished arrives, since printing goes on after this call returns.
        m_printDone = std::move(done);
        m_view->print(printer);
    }

    // Called by the page before every navigation.
    bool accept(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame)
    {
        const QString address = url.toString();
        bool cancel = false;
        // The host is asked first. When it cancels, the navigation ends here without
        // navigationRefused, which is kept for refusals by scheme.
        emit navigating(address, kindOf(type), isMainFrame, &cancel);
        if (cancel)
            return false;
        // Program loads (typed) may open what the program asks; everything a page starts keeps
        // to the web, the program's pages and about:blank.
        const bool fromPage = type != QWebEnginePage::NavigationTypeTyped &&
                              type != QWebEnginePage::NavigationTypeReload &&
                              type != QWebEnginePage::NavigationTypeBackForward;
        // Redirects, forms and unclassified navigations count as started by the page. The extra
        // scheme test lets through about: addresses besides about:blank, such as the about:srcdoc
        // of an inline frame, which IsAllowedFromContent turns down.
        if (fromPage && !IsAllowedFromContent(address) && url.scheme() != QLatin1String("about")) {
            emit navigationRefused(address);
            return false;
        }
        // The setting holds for the whole page, so a frame's address must not change it. It is set
        // again on every accepted main-frame navigation, which brings scripts back when a web page
        // follows a built one.
        if (isMainFrame) {
            // Pages the program builds come from feeds, mail and peers: no scripts, no local files.
            const bool built = IsBuiltPageAddress(address);
            m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !built);
        }
        return true;
    }
    void reportDialog(const QString &text) { emit dialogShown(text); }

private:
    static QString jsString(const QString &text)
    {
        QString out = QStringLiteral("\"");
        for (QChar c : text) {
            if (c.isLetterOrNumber() || c == u' ' || c == u'#')
                out += c;
            else
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
        return out + QLatin1Char('"');
    }

    void emitCommandState() { emit commandStateChanged(canGoBack(), canGoForward()); }

    // Checks the address, then asks the host through a signal. The request is a local variable, so
    // the receiver has to set its target before the signal returns.
    void onNewWindow(QWebEngineNewWindowRequest &request)
    {
        WebNewWindowRequest r;
        r.url = request.requestedUrl().toString();
        r.userInitiated = request.isUserInitiated();
        r.geometry = request.requestedGeometry();
        switch (request.destination()) {
        case QWebEngineNewWindowRequest::InNewTab:
            r.kind = WebNewWindowRequest::Kind::Tab;
            break;
        case QWebEngineNewWindowRequest::InNewBackgroundTab:
            r.kind = WebNewWindowRequest::Kind::BackgroundTab;
            break;
        case QWebEngineNewWindowRequest::InNewDialog:
            r.kind = WebNewWindowRequest::Kind::Dialog;
            break;
        default:
            r.kind = WebNewWindowRequest::Kind::Window;
            break;
        }
        // A page opening script, local or inline data addresses is refused (also on a middle-click).
        if (!IsAllowedFromContent(r.url)) {
            emit navigationRefused(r.url);
            return;
        }
        emit newWindowRequested(r);
        // Only an EngineView has a page the engine can open into. A null target, or a view of
        // another class, leaves the request unopened.
        if (auto *target = dynamic_cast<EngineView *>(r.target))
            request.openIn(target->m_page);
    }

    QWebEngineView *m_view;
    EnginePage *m_page;
    bool m_loading = false;
    bool m_printing = false;
    std::function<void(bool)> m_printDone;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

bool EnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    return m_owner->accept(url, type, isMainFrame);
}

void EnginePage::javaScriptAlert(const QUrl &, const QString &msg)
{
    m_owner->reportDialog(msg);
}

bool EnginePage::javaScriptConfirm(const QUrl &, const QString &msg)
{
    m_owner->reportDialog(msg);
    // No dialog is opened here: the host gets the text, and the page gets the answer that Cancel
    // would give.
    return false;
}

bool EnginePage::javaScriptPrompt(const QUrl &, const QString &msg, const QString &, QString *)
{
    m_owner->reportDialog(msg);
    // As with confirm, the page sees a cancelled prompt; the result string stays untouched.
    return false;
}

} // namespace

void RegisterWebSchemes()
{
    static bool done = false;
    // The engine takes a scheme once, so repeated calls end here.
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme own(BuiltPageScheme);
    own.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    QWebEngineUrlScheme::registerScheme(own);
    QWebEngineUrlScheme feed("feed");
    feed.setSyntax(QWebEngineUrlScheme::Syntax::HostAndPort);
    // The HostAndPort syntax needs a default port, unlike the Host syntax of the program's own
    // scheme.
    feed.setDefaultPort(80);
    QWebEngineUrlScheme::registerScheme(feed);
}

void InitWebEngine(const QString &userAgent)
{
    auto *profile = QWebEngineProfile::defaultProfile();
    profile->setHttpUserAgent(userAgent);
    // The user agent is renewed on every call, but the handlers are installed once. Both are
    // installed together, so finding one is enough to know about the other; the profile owns them.
    if (!profile->urlSchemeHandler(BuiltPageScheme)) {
        profile->installUrlSchemeHandler(BuiltPageScheme, new BuiltPageHandler(profile));
        profile->installUrlSchemeHandler("feed", new RefusingHandler(profile));
    }
}

std::unique_ptr<IWebView> WebEngineViewFactory::create(QWidget *parent)
{
    return std::make_unique<EngineView>(parent);
}

} // namespace plat
