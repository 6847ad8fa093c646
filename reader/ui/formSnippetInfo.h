#pragma once
// "Info...": a stored snippet as text and as HTML, with its title, address, feed title, category
// and comment to change. The caller fills it through the setters, shows it modally and reads the
// getters after Ok. The HTML tab is a web view made by the factory (built pages only).
#include <QDialog>
#include <memory>

namespace Ui {
class frmSnippetInfo;
}
namespace plat {
class IWebView;
class IWebViewFactory;
} // namespace plat

class TfrmSnippetInfo : public QDialog {
    Q_OBJECT
public:
    TfrmSnippetInfo(plat::IWebViewFactory &factory, QWidget *owner = nullptr);
    ~TfrmSnippetInfo() override;

    void SetTitle(const QString &text);
    void SetUrl(const QString &text);
    void SetFeedTitle(const QString &text);
    void SetDateGrabbed(const QString &text);
    void SetCategory(const QString &text);
    void SetComment(const QString &text);
    void AddCategories(const QStringList &names);
    void SetBackgroundColor(int) {}

    QString GetTitle() const;
    QString GetUrl() const;
    QString GetFeedTitle() const;
    QString GetCategory() const;
    QString GetComment() const;

    // Appends the text as one more line of the "Text" page.
    void AddSnippetText(const QString &text);
    // Shows the snippet on the "HTML" page.
    void ShowSnippetHtml(const QString &html);

    std::unique_ptr<Ui::frmSnippetInfo> ui;
    plat::IWebView *emHtmlsnippet = nullptr;

private:
    std::unique_ptr<plat::IWebView> m_view;
};
