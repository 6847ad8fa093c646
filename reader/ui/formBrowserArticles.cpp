// TfrmBrowser: the article page in the first tab, and moving from article to article in the list.
#include "reader/ui/formBrowser.h"

#include "core/model/qxBaseSource.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "platform/web/BuiltPages.h"
#include "platform/web/WebView.h"
#include "reader/ArticleListModel.h"
#include "reader/ArticleStyles.h"
#include "reader/MarloSupport.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formRssItems.h"

#include <QFile>
#include <QTreeView>

// Dropping both copies makes the next ShowArticle report no article as left and start its reading
// time at 0. The page text stays, so SetFontSize then renders that again instead of an article.
void TfrmBrowser::FreeCurrentArticle()
{
    m_article.reset();
    m_previous.reset();
    m_hasArticle = false;
}

bool TfrmBrowser::ShowArticlePage(const QString &pageText)
{
    const QString html = TMarloSupport::RenderPage(pageText, m_fontSize, m_fontFamily, m_dataFolder);
    if (html.isEmpty())
        return false;
    // Kept only once the page has rendered, so a failed transform leaves the earlier text for
    // SetFontSize and RestylePage.
    m_pageText = pageText;
    ShowItemsPage(html);
    return true;
}

void TfrmBrowser::ShowArticle(TBlogItem &article, const QString &styleFile)
{
    try {
        if (brwsrMessage->ActiveIndex() != 0)
            brwsrMessage->ShowFirstTab();
        const QString defaultStyle = m_settings ? m_settings->GetDefaultCss() : QString();
        if (m_settings)
            m_fontSize = m_settings->GetFontSize();
        const QString style = styleFile.size() > 2 ? styleFile : defaultStyle;
        // Set ahead of the family lookup: a style that no family owns still becomes the current
        // one, though the page on show stays.
        m_styleFile = style;
        const QString stylesFolder = m_dataFolder + QLatin1String("styles/");
        const QList<TArticleStyleFamily> families = article_styles::LoadFamilies(stylesFolder);
        const TArticleStyleFamily *family = article_styles::FindByStyleFile(families, style);
        if (!family || family->singleview.isEmpty())
            return;
        // Leaving the article shown before: its reading is learnt. Showing the same article again
        // (another text size or style) leaves nothing.
        if (m_previous && m_previous->id != article.id && OnArticleLeft) {
            // Copies, so the handler's arguments stay valid even if it leads to m_previous or the
            // seconds being changed.
            const TBlogItem left = *m_previous;
            const int seconds = m_articleSeconds;
            OnArticleLeft(left, seconds);
        }
        // Example: article 7 was read for 40 seconds and article 9 comes next. OnArticleLeft gets
        // 7 and 40, then both counters restart at 0. Showing 9 again in a larger size keeps its
        // seconds running.
        if (!m_previous || m_previous->id != article.id) {
            readSeconds = 0;
            m_articleSeconds = 0;
        }

        std::unique_ptr<TqxBaseSource> missing;
        const TqxBaseSource *source = m_store ? m_store->sources.FindById(article.sourceID) : nullptr;
        if (!source) {
            missing = std::make_unique<TqxBaseSource>();
            missing->title = QStringLiteral("ERROR");
            source = missing.get();
        }
        // Comes before AddItem and the copies below, so that they see whatever this call puts into
        // the article.
        article_list::LoadHtmlDescription(m_store, article);
        TMarloSupport page;
        page.SetDataFolder(m_dataFolder);
        QStringList lines = page.BeginPage(m_fontSize, m_fontFamily, family->singleview);
        lines << page.AddItem(article, source);
        lines << page.EndPage();
        const QString text = lines.join(u'\n');
        // The article may be the one on show (shown again): copied before that one goes.
        auto shown = std::make_unique<TBlogItem>(article);
        m_previous = std::make_unique<TBlogItem>(*shown);
        // SetFontSize and RestylePage pass *m_article itself, so this assignment may destroy the
        // object behind "article"; the lines below must use m_article.
        m_article = std::move(shown);
        m_hasArticle = true;
        if (OnOpenItem)
            OnOpenItem(m_article.get(), text, true);
        else
            ShowArticlePage(text);
        if (OnArticleShown)
            OnArticleShown(m_article->sourceID, m_article->markItem == 0);
    } catch (const std::exception &) {
        // Nothing is shown.
    }
}

void TfrmBrowser::SetFontSize(int size)
{
    m_fontSize = size;
    // Must precede ShowArticle, which reads the size back from the settings and would otherwise
    // return to the old one.
    if (m_settings)
        m_settings->SetFontSize(size);
    if (m_article)
        ShowArticle(*m_article, m_styleFile);
    else if (!m_pageText.isEmpty())
        ShowArticlePage(m_pageText);
}

void TfrmBrowser::RestylePage(const QString &styleFile)
{
    m_styleFile = styleFile;
    // With no page yet, the style is only remembered.
    if (m_pageText.isEmpty())
        return;
    // The article on show takes its family's single-view sheet; a page of many articles the
    // chosen sheet itself.
    if (m_article && TMarloSupport::CountItemsInText(m_pageText) <= 1) {
        ShowArticle(*m_article, styleFile);
        return;
    }
    const QString text = TMarloSupport::WithStyleFile(m_pageText, styleFile);
    if (OnOpenItem)
        OnOpenItem(nullptr, text, false);
    else
        ShowArticlePage(text);
}

void TfrmBrowser::RefreshNewspaperView()
{
    if (OnRefreshNewspaper)
        OnRefreshNewspaper();
}

void TfrmBrowser::showRow(TArticleRow *row)
{
    if (!m_items || !row)
        return;
    m_items->SelectRow(row, true);
    m_items->SetCurrentNode(row);
    if (row->item.rowKind != rkArticle)
        return;
    // Shown with the subscription's own style; a source that is no subscription shows nothing.
    if (!OnSourceStyle)
        return;
    // A null style means no subscription and ends here; an empty one goes on, and ShowArticle
    // replaces it with the default style.
    const QString style = OnSourceStyle(row->item.sourceID);
    if (style.isNull())
        return;
    ShowArticle(row->item, style);
}

void TfrmBrowser::ShowNextArticle()
{
    if (!m_items)
        return;
    TArticleListModel *list = m_items->GetItemTree();
    // With at least one row known to exist, the fallbacks to FirstRow below cannot give null.
    if (!list->FirstRow())
        return;
    TArticleRow *current = m_items->GetCurrentNode();
    TArticleRow *candidate = nullptr;
    if (current)
        candidate = list->NextRow(current);
    else {
        const TNodeList selected = m_items->SelectedRows();
        candidate = selected.empty() ? list->FirstRow() : selected.front();
    }
    // Past the last row the walk wraps round to the first.
    if (!candidate)
        candidate = list->FirstRow();
    // Example: with rows A, A's description and B, going on from A meets the description and steps
    // over it to B.
    if (candidate->item.rowKind == rkDescription) {
        candidate = list->NextRow(candidate);
        if (!candidate)
            candidate = list->FirstRow();
    }
    m_items->vrtlBlogItems->clearSelection();
    showRow(candidate);
}

void TfrmBrowser::ShowPreviousArticle()
{
    if (!m_items)
        return;
    TArticleListModel *list = m_items->GetItemTree();
    if (!list->FirstRow())
        return;
    TArticleRow *current = m_items->GetCurrentNode();
    // Unlike the forward walk this does not wrap to the other end: before the first row it stays
    // on the first.
    TArticleRow *candidate = current ? list->PreviousRow(current) : nullptr;
    if (!candidate)
        candidate = list->FirstRow();
    // A description row stands for its article.
    if (candidate->item.rowKind == rkDescription)
        candidate = candidate->parent;
    m_items->vrtlBlogItems->clearSelection();
    showRow(candidate);
}

void TfrmBrowser::showUnreadArticle(bool forward)
{
    if (!m_items)
        return;
    TArticleListModel *list = m_items->GetItemTree();
    if (!list->FirstRow())
        return;
    const auto step = [&](TArticleRow *row) { return forward ? list->NextRow(row) : list->PreviousRow(row); };
    TArticleRow *current = m_items->GetCurrentNode();
    // The current row itself is not tested, so the search moves on even when it is still unread.
    // Without a current row, both directions begin by testing the first row.
    TArticleRow *row = current ? step(current) : list->FirstRow();
    while (row && !(row->item.rowKind == rkArticle && row->item.markItem == 1))
        row = step(row);
    // Without an unread article further on, the list and the page stay as they are.
    if (!row)
        return;
    m_items->vrtlBlogItems->clearSelection();
    showRow(row);
}

void TfrmBrowser::ShowNextUnreadArticle()
{
    showUnreadArticle(true);
}

void TfrmBrowser::ShowPreviousUnreadArticle()
{
    showUnreadArticle(false);
}
