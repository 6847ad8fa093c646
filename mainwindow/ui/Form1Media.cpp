// The main window's media commands: the player frame largeMediaPlayer (a dock beside the tree,
// hidden until an entry is added), the enclosures that feed it (all podcasts of the subscriptions,
// the selected articles, a click on an article's podcast column), the article of a play-list entry,
// and the browser's text size.
#include "core/MarloFilter.h"
#include "core/model/qxBaseSource.h"
#include "core/store/clsSQLite.h"
#include "mainwindow/TextSize.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "platform/web/WebView.h"
#include "publishing/media/ui/mediaplayer.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formRssItems.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>

void TForm1::buildMediaCommands()
{
    pnlMediaPlayer = new QDockWidget(QStringLiteral("Media Player"), this);
    pnlMediaPlayer->setObjectName(QStringLiteral("pnlMediaPlayer"));
    pnlMediaPlayer->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    largeMediaPlayer = new TTqxMediaPlayer(pnlMediaPlayer);
    largeMediaPlayer->setObjectName(QStringLiteral("largeMediaPlayer"));
    largeMediaPlayer->setMinimumHeight(160);
    pnlMediaPlayer->setWidget(largeMediaPlayer);
    addDockWidget(Qt::LeftDockWidgetArea, pnlMediaPlayer);
    // Out of the way until something is added to it (or the View menu shows it).
    pnlMediaPlayer->hide();
    QAction *showPlayer = pnlMediaPlayer->toggleViewAction();
    showPlayer->setText(QStringLiteral("Show Media Player"));
    showPlayer->setObjectName(QStringLiteral("ShowMediaPlayer1"));
    mnuView->addAction(showPlayer);

    // An added entry shows the player; one added to be played at once starts. The list click
    // shows the entry's article.
    largeMediaPlayer->OnFileAdded = [this](TTqxMediaPlayer *player, bool startPlay) {
        pnlMediaPlayer->show();
        if (startPlay)
            player->PlayCurrentRow();
    };
    largeMediaPlayer->OnPlayListClick = [this](TTqxMediaPlayer *) { largeMediaPlayergPlayListClick(); };
    frmItems1->OnPlayMedia = [this](const TqxMediaType &media, bool play) { largeMediaPlayer->AddMedia(media, play); };
    treeSeams.AddAllPodcasts = [this] { Addalltoplaylist1Click(); };

    // The article list's menu: shown while a selected article has an enclosure.
    Addpodcasttoplayer1 = pmnBlogItemList->addAction(QStringLiteral("Add Podcast to Player"), this,
                                                     &TForm1::Addpodcasttoplayer1Click);
    Addpodcasttoplayer1->setObjectName(QStringLiteral("Addpodcasttoplayer1"));
    Addpodcasttoplayer1->setVisible(false);
    connect(pmnBlogItemList, &QMenu::aboutToShow, this, [this] {
        bool media = false;
        for (const TArticleRow *row : frmItems1->SelectedRows())
            media = media || (row && !row->item.media.trimmed().isEmpty());
        Addpodcasttoplayer1->setVisible(media);
    });

    TextSize1 = mnuView->addMenu(QStringLiteral("Text Size"));
    TextSize1->setObjectName(QStringLiteral("TextSize1"));
    const std::pair<QAction **, std::pair<const char *, int>> sizes[] = {
        {&Larger1, {"Larger", text_size::Larger}},
        {&Normal1, {"Normal", text_size::Normal}},
        {&Smaller1, {"Smaller", text_size::Smaller}},
        {&Smallest1, {"Smallest", text_size::Smallest}},
    };
    for (const auto &[field, size] : sizes) {
        QAction *action = TextSize1->addAction(QString::fromLatin1(size.first));
        action->setObjectName(QString::fromLatin1(size.first) + QStringLiteral("1"));
        const int level = size.second;
        connect(action, &QAction::triggered, this, [this, level] { SetTextSize(level); });
        *field = action;
    }
}

void TForm1::Addalltoplaylist1Click()
{
    if (!FStore)
        return;
    // Every feed subscription of the tree, in tree order. The store answers every article of them
    // in the date range: those without an enclosure have nothing to play and stay out.
    TStringList ids;
    frmBlogTree1->Walk([&ids](TBlogTreeNode *node) {
        if (dynamic_cast<TqxBlogSource *>(node->data.source))
            ids.Add(QString::number(node->data.source->ID));
    });
    if (ids.Count() == 0)
        return;
    const TDateTime from = FFilter ? FFilter->articleDates.dateFrom : 0;
    const TDateTime to = FFilter ? FFilter->articleDates.dateTo : 0;
    const auto media = FStore->GetMediaItems(ids, from, to);
    for (int i = 0; i < media->Count(); ++i)
        if (!media->Item(i)->media.trimmed().isEmpty())
            largeMediaPlayer->AddToPlayList(*media->Item(i));
}

void TForm1::Addpodcasttoplayer1Click()
{
    for (const TArticleRow *row : frmItems1->SelectedRows()) {
        if (!row || row->item.media.trimmed().isEmpty())
            continue;
        TqxMediaType media;
        media.media = row->item.media;
        media.title = row->item.title;
        media.id = row->item.id;
        largeMediaPlayer->AddToPlayList(media);
    }
}

void TForm1::largeMediaPlayergPlayListClick()
{
    const TqxMediaType *entry = largeMediaPlayer->CurrentEntry();
    if (!entry || !FStore)
        return;
    std::unique_ptr<TqxRSSItem> found;
    try {
        found = FStore->GetItem(entry->id, false);
    } catch (const std::exception &) {
        return;
    }
    if (!found || found->id == 0)
        return; // deleted since: nothing to show
    TBlogItem article;
    article.title = found->title;
    article.author = found->author;
    article.description = found->description;
    article.url = found->url;
    article.sourceID = found->sourceID;
    article.id = found->id;
    mainBrowser->ShowArticle(article, sourceStyle(article.sourceID));
}

void TForm1::SetTextSize(int level)
{
    plat::IWebView *view = mainBrowser->brwsrMessage->BrowserAt(0);
    if (!view)
        return;
    int low = 0, high = 0;
    text_size::LevelRange(0.25, 5.0, low, high); // the browser's zoom range
    view->setZoomFactor(text_size::FactorOfLevel(text_size::ClampLevel(level, low, high)));
}
