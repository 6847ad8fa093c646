#pragma once
// The web view over Qt WebEngine. Include only where views are made (the program's start-up,
// the engine's tests); everything else uses platform/web/WebView.h.
#include "platform/web/WebView.h"

class QWebEngineView;

namespace plat {

// Before the application object exists: makes the program's own scheme (and "feed:", which
// the browser hands to the host instead of loading) known to the engine.
void RegisterWebSchemes();
// After the application object exists: the user agent of every page and the handler that serves
// built pages from memory. Safe to call more than once.
void InitWebEngine(const QString &userAgent);

class WebEngineViewFactory : public IWebViewFactory {
public:
    std::unique_ptr<IWebView> create(QWidget *parent) override;
};

} // namespace plat
