/*
 * Plays a web view on a text browser widget, finishing each load before the call returns. Typed
 * addresses, built pages, link clicks, history steps and reloads all end in load(), which asks for
 * a veto, checks addresses that came from a page, updates the history, and then sends the events
 * while it fills the widget. Scripts, printing and highlighting are recorded or answered from what
 * a test has set.
 */
#include "platform/web/FakeWebView.h"

#include <QPrinter>

#include "platform/web/BuiltPages.h"
#include "platform/web/LinkPolicy.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

namespace plat {

FakeWebView::FakeWebView(QWidget *parent) : m_widget(new QTextBrowser(parent))
{
    // Keeps the widget from following a clicked link itself, which would bypass load() and its
    // checks.
    m_widget->setOpenLinks(false);
    m_widget->setFrameShape(QFrame::NoFrame);
}

FakeWebView::~FakeWebView()
{
    // The widget belongs to its Qt parent when it has one.
    if (!m_widget->parent())
        delete m_widget;
}

QHash<QString, QString> &FakeWebView::titles()
{
    static QHash<QString, QString> table;
    return table;
}

QWidget *FakeWebView::widget()
{
    return m_widget;
}

QString FakeWebView::url() const
{
    return m_index >= 0 ? m_history.at(m_index) : QString();
}

void FakeWebView::navigate(const QString &address)
{
    // As the engine reads typed addresses: a bare host name becomes an http address.
    const QString text = address.trimmed();
    const bool plain = text.isEmpty() || text.startsWith(QLatin1String("about:"), Qt::CaseInsensitive);
    load(plain ? (text.isEmpty() ? QStringLiteral("about:blank") : text) : QUrl::fromUserInput(text).toString(),
         WebNavigationKind::Typed, true);
}

void FakeWebView::showPage(const QString &html)
{
    // The view keeps its own copy, stored before load() looks it up by address, so going back
    // still shows the page after BuiltPages has dropped it.
    const QString address = BuiltPages::add(html);
    m_builtHtml.insert(address, html);
    lastPageHtml = html;
    load(address, WebNavigationKind::Other, true);
}

void FakeWebView::clickLink(const QString &address)
{
    load(address, WebNavigationKind::LinkClicked, true);
}

void FakeWebView::requestWindow(WebNewWindowRequest &request)
{
    if (!IsAllowedFromContent(request.url)) {
        emit navigationRefused(request.url);
        return;
    }
    // A listener may set request.target during this signal; with no target, nothing is loaded.
    emit newWindowRequested(request);
    if (request.target)
        request.target->navigate(request.url);
}

void FakeWebView::back()
{
    if (!canGoBack())
        return;
    --m_index;
    load(m_history.at(m_index), WebNavigationKind::BackForward, false);
}

void FakeWebView::forward()
{
    if (!canGoForward())
        return;
    ++m_index;
    load(m_history.at(m_index), WebNavigationKind::BackForward, false);
}

void FakeWebView::reload()
{
    if (m_index >= 0)
        load(m_history.at(m_index), WebNavigationKind::Reload, false);
}

void FakeWebView::stop() {}

void FakeWebView::load(const QString &address, WebNavigationKind kind, bool addToHistory)
{
    // The flag is a local, so a listener must set it before the signal returns. A cancelled load
    // leaves no entry in the history or in navigations.
    bool cancel = false;
    emit navigating(address, kind, true, &cancel);
    if (cancel)
        return;
    // What a page starts keeps to the web, the program's pages and about:blank.
    const bool fromPage = kind == WebNavigationKind::LinkClicked || kind == WebNavigationKind::FormSubmitted ||
                          kind == WebNavigationKind::Redirect;
    // Typed addresses, built pages, history steps and reloads skip this check.
    if (fromPage && !IsAllowedFromContent(address)) {
        emit navigationRefused(address);
        return;
    }
    // A new load cuts off the forward entries: with A, B, C and the view back at A, loading D
    // leaves A, D. History steps and reloads pass false and keep the list whole.
    if (addToHistory) {
        while (m_history.size() > m_index + 1)
            m_history.removeLast();
        m_history.append(address);
        m_index = m_history.size() - 1;
    }
    navigations.append(address);
    // The history is settled before the events, so a listener that calls url() already gets the
    // new address.
    emit loadStarted();
    emit urlChanged(address);
    // An address without stored HTML, or with an empty page, shows the address itself as text and
    // takes its title from the shared table.
    QString html = m_builtHtml.value(address);
    if (!html.isEmpty()) {
        m_widget->setHtml(html);
        static const QRegularExpression titleTag(QStringLiteral("<title>(.*?)</title>"),
                                                 QRegularExpression::CaseInsensitiveOption |
                                                     QRegularExpression::DotMatchesEverythingOption);
        m_title = titleTag.match(html).captured(1).trimmed();
    } else {
        m_title = titles().value(address);
        m_widget->setPlainText(address);
    }
    emit titleChanged(m_title);
    emit loadProgress(100);
    emit commandStateChanged(canGoBack(), canGoForward());
    emit loadFinished(true);
}

void FakeWebView::highlightWord(const QString &word, const QString &colour)
{
    highlighted.append(word + QLatin1Char(' ') + colour);
}

void FakeWebView::findText(const QString &text, std::function<void(bool)> done)
{
    if (done)
        done(m_widget->toPlainText().contains(text, Qt::CaseInsensitive));
}

void FakeWebView::runScript(const QString &script, std::function<void(const QVariant &)> done)
{
    const QVariant result = scriptHandler ? scriptHandler(script) : QVariant();
    if (done)
        done(result);
}

void FakeWebView::print(QPrinter *printer, std::function<void(bool ok)> done)
{
    // Without a printer nothing is recorded and the answer is false, even when printResult is
    // true.
    if (printer)
        printed.append({url(), printer->pageLayout(), printer->outputFileName()});
    if (done)
        done(printer != nullptr && printResult);
}

QImage FakeWebView::grabPage()
{
    // At least one pixel each way, because a painter can't draw on an empty image.
    QImage image(m_widget->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    m_widget->render(&painter);
    return image;
}

std::unique_ptr<IWebView> FakeWebViewFactory::create(QWidget *parent)
{
    auto view = std::make_unique<FakeWebView>(parent);
    // The list holds plain pointers while the caller owns the view, so an entry is usable only as
    // long as that owner keeps it.
    views.append(view.get());
    return view;
}

} // namespace plat
