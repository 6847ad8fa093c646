// The writing side of the main window: the post editor frame in the browser's first tab (edit
// mode), the post list vrtlBlogEntries over the post store, the tree's My Blogs branch, and the
// commands that write, edit and delete posts, the preview of a post, and posts started from
// other places (a snippet, a selection, a drop on a blog).
//
// The post store (TLocalXML) and the blog accounts (TBlogSettings) live as long as the window; the
// list and the tree point at the store's posts and are emptied before it reloads.
#include "mainwindow/ui/Form1.h"

#include "core/MarloFilter.h"
#include "core/qxPreferences.h"
#include "feeds/LoadDictionary.h"
#include "feeds/VocaBase.h"
#include "feeds/VocaBaseAnalyser.h"
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "mainwindow/HtmlClipboard.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/BlogEntriesModel.h"
#include "mainwindow/ui/GrabItemsModel.h"
#include "platform/rtl/Color.h"
#include "core/model/qxBaseSource.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "publishing/AtomPP.h"
#include "publishing/BlogSettings.h"
#include "publishing/LocalXML.h"
#include "publishing/PostContent.h"
#include "publishing/PublishItem.h"
#include "publishing/ui/formChooseStyleSheet.h"
#include "publishing/ui/formPublish.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kUnsavedQuestion = QStringLiteral("You have unsaved changes! Do you want to save changes?");

bool isPictureFile(const QString &path)
{
    static const QStringList suffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                         QStringLiteral("gif"), QStringLiteral("bmp")};
    // The suffix alone decides, in upper or lower case: Photo.JPG passes, picture.png.zip does
    // not, and a name without a suffix fails. The file is not opened.
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

// Holds what the post commands share and serves the editor twice: as its host, through which the
// editor reports a saved post or asks for edit mode, and as the event filter that takes drops. The
// form makes it in buildPostCommands; loadPosts and ReloadPosts use it without a check, so they
// must come later.
struct TForm1::TPostsWiring : public QObject, public IPostEditorHost {
    explicit TPostsWiring(TForm1 &f) : form(f) {}
    ~TPostsWiring() override
    {
        // A fetch or delete under way on the service ends before the window's state goes.
        for (QThread *t : findChildren<QThread *>())
            t->wait();
        // The list's rows point into the store, which goes with this object: a view painted while
        // the window closes must find no row.
        if (model)
            model->Clear();
    }

    TForm1 &form;
    // Replaced by each ReloadPosts. Pointers to its posts, such as those in the list's rows, end
    // with it; code that has to find a post again later keeps the guid and asks FindItemByGuid.
    std::unique_ptr<TLocalXML> store;
    // Replaced by loadSettings, while the editor keeps a pointer to the Blogs inside. Each
    // loadSettings therefore has to be followed by the publisher's SetBlogs.
    std::unique_ptr<TBlogSettings> settings;
    TBlogEntriesModel *model = nullptr;

    // IPostEditorHost
    void SetEditMode(bool on) override
    {
        // The browser can stay in edit mode when the user keeps the post, so the mode is asked
        // again below before a preview is shown.
        form.mainBrowser->brwsrMessage->SetEditMode(on);
        // Leaving the editor: the page shows the post as it is stored now, not the page it showed
        // before the post was edited.
        if (!on && !form.mainBrowser->brwsrMessage->EditMode())
            if (const TPublishItem *post = form.publisher->CurrentPost(); post && !post->Content.isEmpty())
                form.ShowPostPreview(post->Content);
    }
    void RunBlogSettings() override
    {
        // The blog accounts dialog is the window's "Blog Settings..." command, once it exists; its
        // OK tells the window that the blogs changed, which refills the chooser.
        if (QAction *settingsCommand = form.FindCommand(QStringLiteral("aBlogSettings")))
            settingsCommand->trigger();
    }
    // The accounts file was written: the chooser, the tree's blog branch and the post list from it.
    void blogsChanged()
    {
        // The order matters. The editor's pointer to the old accounts is replaced straight after
        // they go, and the tree is emptied before the reload, because ShowBlogEntry skips posts
        // the tree already has and would leave old titles and blog names standing.
        loadSettings();
        form.publisher->SetBlogs(&settings->Blogs);
        form.frmBlogTree1->ClearBlogs();
        form.ReloadPosts();
    }
    void LearnPostText(const QString &text) override { form.LearnPostText(text); }
    void PostSaved() override
    {
        form.frmBlogTree1->ClearBlogs();
        form.ReloadPosts();
    }

    void loadSettings()
    {
        // The new object is in place before Load runs, so after a file that cannot be read
        // settings is still not null, and the window goes on with whatever accounts were read.
        settings = std::make_unique<TBlogSettings>(TForm1::GetDataFolder());
        try {
            settings->Load();
        } catch (const std::exception &e) {
            qWarning("Quillbox: the blog accounts could not be read: %s", e.what());
        }
    }
    TCustomBlog *blogNamed(const QString &name) const { return settings ? settings->Blogs.FindByName(name) : nullptr; }

    // Network work of the post commands on a thread of its own; `done` runs on the window's thread
    // afterwards (not at all when the window has gone).
    void offThread(std::function<void()> work, std::function<void()> done)
    {
        // Being a child of this object lets busy and the destructor find the thread. The
        // connection has this object as its context, so done runs on the window's thread, and it
        // is made before the start, so that a very short job is not missed. The work must keep off
        // the window and the store; callers pass it copies in a shared object.
        QThread *thread = QThread::create(std::move(work));
        thread->setParent(this);
        connect(thread, &QThread::finished, this, [thread, done = std::move(done)] {
            thread->deleteLater();
            done();
        });
        thread->start();
    }
    bool busy() const
    {
        for (QThread *t : findChildren<QThread *>())
            if (t->isRunning())
                return true;
        return false;
    }

    void openForEdit(TPublishItem *post)
    {
        form.mainBrowser->brwsrMessage->ShowFirstTab();
        form.publisher->NewPost(nullptr);
        form.publisher->EditPost(post);
        form.mainBrowser->brwsrMessage->SetEditMode(true);
    }

    // The drop target on the editor: picture files as pictures, then plain text as HTML.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Enter and move events derive from the drop event, so one cast serves both. They are
        // accepted whatever is dragged; what can be used is sorted out at the drop.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            static_cast<QDropEvent *>(event)->acceptProposedAction();
            return true;
        }
        if (event->type() != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        auto *drop = static_cast<QDropEvent *>(event);
        const QMimeData *data = drop->mimeData();
        // A file drag often carries its paths as text as well. The text is therefore used just
        // when there are no URLs; files that are not pictures, and folders, insert nothing.
        for (const QUrl &url : data->urls())
            if (url.isLocalFile() && isPictureFile(url.toLocalFile()) && QFileInfo(url.toLocalFile()).isFile())
                form.publisher->InsertPicture(url.toLocalFile(), 2, QString(), 0, 0);
        if (!data->hasUrls() && data->hasText() && !data->text().isEmpty())
            form.publisher->editor->Edit().InsertHtml(data->text().toHtmlEscaped(), true);
        drop->acceptProposedAction();
        return true;
    }
};

void TForm1::CopyHtmlToClipboard(const QString &text, const QString &html)
{
    QApplication::clipboard()->setMimeData(HtmlClipboardData(text, html));
}

TBlogEntriesModel *TForm1::BlogEntries() const
{
    // Null until buildPostCommands has made the wiring. The handlers connected there skip the
    // check, since they cannot run earlier.
    return FPostsWiring ? FPostsWiring->model : nullptr;
}

// Needs the browser, the tree, grabInfo, the grid container and the Help menu to exist already,
// since it uses them without a check. The wiring comes first because the editor's host, the event
// filters and the callbacks refer to it.
void TForm1::buildPostCommands()
{
    FPostsWiring = decltype(FPostsWiring)(new TPostsWiring(*this), [](TPostsWiring *w) { delete w; });
    TPostsWiring &w = *FPostsWiring;

    // The editor frame in the browser's first tab.
    publisher = new TfrmPublish(this);
    publisher->SetHost(&w);
    publisher->SetDataFolder(GetDataFolder());
    mainBrowser->brwsrMessage->SetPostEditor(publisher);
    publisher->editor->setAcceptDrops(true);
    // Drops on a scrolling widget arrive at its viewport, so both widgets accept them and both get
    // the filter.
    publisher->editor->viewport()->setAcceptDrops(true);
    publisher->editor->installEventFilter(&w);
    publisher->editor->viewport()->installEventFilter(&w);
    connect(this, &TForm1::BlogsChanged, &w, [&w] { w.blogsChanged(); });

    // The post list beside the article list.
    pnlPublishContainer = new QWidget(pnlGridContainer);
    pnlPublishContainer->setObjectName(QStringLiteral("pnlPublishContainer"));
    auto *layout = new QVBoxLayout(pnlPublishContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    vrtlBlogEntries = new QTreeView(pnlPublishContainer);
    vrtlBlogEntries->setObjectName(QStringLiteral("vrtlBlogEntries"));
    w.model = new TBlogEntriesModel(vrtlBlogEntries);
    vrtlBlogEntries->setModel(w.model);
    vrtlBlogEntries->setSelectionBehavior(QAbstractItemView::SelectRows);
    vrtlBlogEntries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A title is edited in place with the edit key or a click on a selected row. Double click is
    // left out, as it opens the post in the editor.
    vrtlBlogEntries->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    vrtlBlogEntries->setSortingEnabled(true);
    vrtlBlogEntries->sortByColumn(TBlogEntriesModel::colTitle, Qt::AscendingOrder);
    vrtlBlogEntries->setRootIsDecorated(true);
    vrtlBlogEntries->setUniformRowHeights(true);
    vrtlBlogEntries->header()->setStretchLastSection(false);
    const int widths[TBlogEntriesModel::colCount] = {46, 260, 110, 130, 70, 24, 24, 170, 90};
    for (int c = 0; c < TBlogEntriesModel::colCount; ++c)
        vrtlBlogEntries->setColumnWidth(c, widths[c]);
    layout->addWidget(vrtlBlogEntries);
    pnlGridContainer->layout()->addWidget(pnlPublishContainer);
    pnlPublishContainer->hide();
    w.model->OnTitleEdited = [this](TPublishItem *post) {
        // A title typed into the list is the post's title from now on: stored again.
        try {
            // A second store is opened on the data folder and written back, beside the one the
            // list shows. The post is deleted by its guid before it is added, or it would be there
            // twice.
            TLocalXML store(GetDataFolder());
            store.DeleteItemByGuid(post->Guid);
            store.AddItem(post);
            store.SaveMonthFile(post->DateCreated);
            // The call comes from within the model's own edit. ReloadPosts clears the model and
            // frees the post, so it waits until control is back in the event loop.
            QTimer::singleShot(0, this, [this] {
                frmBlogTree1->ClearBlogs();
                ReloadPosts();
            });
        } catch (const std::exception &e) {
            plat::ShowError(QString::fromUtf8(e.what()));
        }
    };

    // The commands.
    const auto command = [this](const char *name, const QString &caption, const QString &hint) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        addAction(a);
        return a;
    };
    aPublishAdd = command("aPublishAdd", QStringLiteral("Add New Blog Entry..."), QStringLiteral("Add new blog entry"));
    aPublishEdit = command("aPublishEdit", QStringLiteral("Edit Blog Entry..."),
                           QStringLiteral("Edit current selected entry"));
    aPublishDelete = command("aPublishDelete", QStringLiteral("Delete Blog Entry"),
                             QStringLiteral("Delete current selected entry"));
    connect(aPublishAdd, &QAction::triggered, this, [this] { aPublishAddExecute(); });
    connect(aPublishEdit, &QAction::triggered, this, [this] { aPublishEditExecute(); });
    connect(aPublishDelete, &QAction::triggered, this, [this] { aPublishDeleteExecute(); });

    // The Blog menu (the publishing and accounts commands join it where they are built).
    QMenu *mnuBlog = findChild<QMenu *>(QStringLiteral("mnuBlog"));
    // Several builders add to this menu. The first one makes it, and the others find it by its
    // object name.
    if (!mnuBlog) {
        mnuBlog = new QMenu(QStringLiteral("&Blog"), this);
        mnuBlog->setObjectName(QStringLiteral("mnuBlog"));
        menuBar()->insertMenu(mnuHelp->menuAction(), mnuBlog);
    }
    mnuBlog->addAction(aPublishAdd);

    pmnxPublishItem = new QMenu(this);
    pmnxPublishItem->setObjectName(QStringLiteral("pmnxPublishItem"));
    pmnxPublishItem->addAction(aPublishAdd);
    pmnxPublishItem->addAction(aPublishEdit);
    pmnxPublishItem->addAction(aPublishDelete);
    vrtlBlogEntries->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(vrtlBlogEntries, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Right click selects.
        const QModelIndex under = vrtlBlogEntries->indexAt(at);
        // A right click inside a multiple selection leaves it alone, so Delete can act on all its
        // rows; elsewhere the row under the mouse becomes the current one.
        if (under.isValid() && !vrtlBlogEntries->selectionModel()->isSelected(under))
            vrtlBlogEntries->setCurrentIndex(under);
        const QModelIndex current = vrtlBlogEntries->currentIndex();
        const bool row = current.isValid();
        const bool comment = row && BlogEntries()->CommentAt(current);
        // PostAt gives the post for a comment's row as well, so CommentAt tells the two apart.
        // Delete works on both, editing and checking for comments just on posts.
        aPublishEdit->setEnabled(row && !comment);
        aPublishDelete->setEnabled(row);
        if (Deletecomment1)
            Deletecomment1->setEnabled(comment);
        if (aPublishCheckComments)
            aPublishCheckComments->setEnabled(row && !comment);
        pmnxPublishItem->popup(vrtlBlogEntries->viewport()->mapToGlobal(at));
    });
    connect(vrtlBlogEntries, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        TPublishItem *post = BlogEntries()->PostAt(index);
        if (!post)
            return;
        mainBrowser->SetShowInfoPanel(false);
        if (TBlogComment *comment = BlogEntries()->CommentAt(index)) {
            // A comment is plain text while the preview takes HTML. Escaping comes before the line
            // ends become break tags; the other way round the tags would be escaped too and show
            // as text.
            QString body = comment->Body;
            body.remove(u'\r');
            ShowPostPreview(body.toHtmlEscaped().replace(u'\n', QLatin1String("<br>")));
        } else {
            ShowPostPreview(post->Content);
        }
    });
    connect(vrtlBlogEntries, &QTreeView::doubleClicked, this, [this](const QModelIndex &) { aPublishEditExecute(); });

    // The comment commands (built before the list) act on the list's first selected row.
    SelectedPostRow = [this]() -> std::pair<TPublishItem *, TBlogComment *> {
        // Without a selection the current row serves; without either, both pointers are null.
        const QModelIndexList selected = vrtlBlogEntries->selectionModel()->selectedRows();
        const QModelIndex row = selected.isEmpty() ? vrtlBlogEntries->currentIndex() : selected.first();
        if (!row.isValid())
            return {};
        return {BlogEntries()->PostAt(row), BlogEntries()->CommentAt(row)};
    };
    if (aPublishCheckComments)
        pmnxPublishItem->addAction(aPublishCheckComments);
    if (Deletecomment1)
        pmnxPublishItem->addAction(Deletecomment1);

    // The tree's menu.
    QAction *viewByDate = BlogMenuAction(miPublishViewByDate);
    viewByDate->setCheckable(true);
    connect(viewByDate, &QAction::triggered, this, [this] { PublishViewbydateClick(); });
    connect(BlogMenuAction(miWriteBlog), &QAction::triggered, this, [this] { aPublishAddExecute(); });
    connect(BlogMenuAction(miEditBlogItem), &QAction::triggered, this, [this] { Editblogitem1Click(); });
    connect(BlogMenuAction(miOpenBlogItem), &QAction::triggered, this, [this] {
        TBlogTreeNode *node = frmBlogTree1->GetChosenNode();
        if (node && node->data.kind == nkPost && node->post && FPostsWiring->store)
            if (TPublishItem *post = FPostsWiring->store->FindItemByGuid(node->post->guid))
                ShowPostPreview(post->Content);
    });

    // Posts started elsewhere.
    StartPostWithContent = [this](const QString &blogName, const QString &html) {
        // The content goes in as HTML, so a caller with plain text escapes it first, as the drop
        // on a blog does. It is inserted last, because NewPost starts the editor afresh.
        if (!ConfirmUnsavedPost())
            return;
        mainBrowser->brwsrMessage->ShowFirstTab();
        publisher->NewPost(FPostsWiring->blogNamed(blogName));
        mainBrowser->brwsrMessage->SetEditMode(true);
        publisher->InsertContent(html);
    };
    grabInfo->NewPost = [this](const QStringList &quotations) { aPublishAddExecute(&quotations); };
    frmBlogTree1->OnDropOnBlog = [this](const QString &text, TBlogTreePost *post) {
        if (StartPostWithContent)
            StartPostWithContent(post ? post->blogName : QString(), text.toHtmlEscaped());
    };
    frmBlogTree1->OnPostDeleted = [this](TBlogTreePost *post) {
        // The tree removes the node; the post leaves the store, and the list follows later.
        if (!post || post->guid.isEmpty())
            return;
        // This runs inside the tree's own deletion, so the reload, which adds to the tree, is put
        // off until that has ended. On success the tree is not cleared, as the node is the one
        // thing that had to go.
        bool failed = false;
        try {
            TLocalXML store(GetDataFolder());
            store.DeleteItemByGuid(post->guid);
        } catch (const std::exception &e) {
            failed = true;
            plat::ShowError(QStringLiteral("The item could not be deleted: ") + QString::fromUtf8(e.what()));
        }
        // After a failure the tree shows again what the store holds.
        QTimer::singleShot(0, this, [this, failed] {
            if (failed)
                frmBlogTree1->ClearBlogs();
            BlogEntries()->Clear();
            ReloadPosts();
        });
    };
    buildSnippetList();
    // The unpublished posts and comments, for the reminder at exit.
    CountUnpublished = [this] {
        // Counted from the data folder, not from the loaded store, which may hold just a filtered
        // range. A store that cannot be read is passed over, so that it does not hold up the exit.
        int posts = 0, comments = 0;
        try {
            TLocalXML store(GetDataFolder());
            store.CountUnpublished(posts, comments);
        } catch (const std::exception &) {
        }
        return std::pair<int, int>(posts, comments);
    };
}

void TForm1::loadPosts()
{
    TPostsWiring &w = *FPostsWiring;
    publisher->SetDataFolder(GetDataFolder());
    publisher->SetPreferences(FPreferences.get());
    w.loadSettings();
    publisher->SetBlogs(&w.settings->Blogs);
    if (FPreferences)
        BlogMenuAction(miPublishViewByDate)->setChecked(FPreferences->GetViewPublishByDate());
    applyListColours();
    ReloadPosts();
}

QColor TForm1::listAlternateColour() const
{
    const QColor fallback(0xFF, 0xFF, 0xFF);
    if (!FPreferences)
        return fallback;
    try {
        // The preference is a colour as text. ColorToRGB turns a system colour into a real one,
        // with red in the low byte: 0x00C0B0A0 gives red A0, green B0 and blue C0. Text that
        // cannot be read ends in the fallback, white.
        const TColor rgb = ColorToRGB(StringToColor(FPreferences->GetGridAlternateColor()));
        return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    } catch (...) {
        return fallback;
    }
}

void TForm1::applyListColours()
{
    const QColor colour = listAlternateColour();
    if (TBlogEntriesModel *posts = BlogEntries(); posts && posts->AlternateColor != colour) {
        posts->AlternateColor = colour;
        vrtlBlogEntries->viewport()->update();
    }
    if (vrtlGrabItems)
        if (auto *snippets = dynamic_cast<TGrabItemsModel *>(vrtlGrabItems->model());
            snippets && snippets->AlternateColor != colour) {
            snippets->AlternateColor = colour;
            vrtlGrabItems->viewport()->update();
        }
}

void TForm1::LearnPostText(const QString &text)
{
    // Learning is left out, not put off, while the vocabulary is in use: this call then drops the
    // text. A missing dictionary is no obstacle, as the analyser gets null for its word lists.
    if (!FVocaBase || text.trimmed().isEmpty() || vocabularyInUse())
        return;
    try {
        std::unique_ptr<TVocaBaseAnalyser> analyser = TVocaBaseAnalyser::CreateWithDictionary(
            FDictionary ? &FDictionary->words : nullptr, FVocaBase.get(),
            FDictionary ? &FDictionary->excludeWords : nullptr);
        analyser->Analyse(text, 150, 0, false);
    } catch (const std::exception &error) {
        qWarning("Quillbox: the post could not be learnt: %s", error.what());
    }
}

void TForm1::ReloadPosts()
{
    TPostsWiring &w = *FPostsWiring;
    // The rows hold pointers into the old store, so they go before it is replaced. The tree is not
    // emptied here: callers that need changed posts shown afresh call ClearBlogs first. After a
    // failed read the list stays empty.
    w.model->Clear();
    try {
        w.store = std::make_unique<TLocalXML>(GetDataFolder());
        if (FFilter && FFilter->publishFilterOn)
            w.store->LoadItemsForFilter(FFilter->publishDates);
        else
            w.store->LoadAllItems();
    } catch (const std::exception &e) {
        plat::ShowError(QStringLiteral("Your blog entries could not be read: ") + QString::fromUtf8(e.what()));
        return;
    }
    // The post being edited is the editor's own copy; it learns what changed on the stored one.
    if (const QString guid = publisher ? publisher->CurrentGuid() : QString(); !guid.isEmpty())
        if (const TPublishItem *stored = w.store->FindItemByGuid(guid))
            publisher->StoredPostReloaded(*stored);
    // Every blog shows in the tree, also one without posts.
    if (w.store->Settings)
        for (int i = 0; i < w.store->Settings->Blogs.Count(); ++i)
            frmBlogTree1->AddBlog(w.store->Settings->Blogs.GetItem(i)->Name, i);
    // The store holds every post of the months it read; the list shows the days of the range.
    const bool ranged = FFilter && FFilter->publishFilterOn;
    // Dates count days, with the time as the fraction. The range is widened to whole days, the end
    // exclusive: 45000.6 to 45002.25 becomes 45000 up to 45003, so a post at 45002.99 shows and
    // one at 45003.0 does not.
    const double from = ranged ? double(plat::Trunc(FFilter->publishDates.dateFrom)) : 0;
    const double until = ranged ? double(plat::Trunc(FFilter->publishDates.dateTo) + 1) : 0;
    for (int i = 0; i < w.store->Items->Count(); ++i) {
        TPublishItem *post = w.store->Items->GetItem(i);
        if (ranged && post && (post->DateCreated < from || post->DateCreated >= until))
            continue;
        ShowBlogEntry(post);
    }
    // Sorts the new rows by the column and direction set in the header, so a reload keeps the
    // user's choice.
    vrtlBlogEntries->sortByColumn(vrtlBlogEntries->header()->sortIndicatorSection(),
                                  vrtlBlogEntries->header()->sortIndicatorOrder());
}

std::vector<TDateTime> TForm1::PublishedPostDays() const
{
    std::vector<TDateTime> days;
    if (FPostsWiring && FPostsWiring->store && FPostsWiring->store->Items)
        for (int i = 0; i < FPostsWiring->store->Items->Count(); ++i)
            if (const TPublishItem *post = FPostsWiring->store->Items->GetItem(i); post && post->Published)
                days.push_back(post->DateCreated);
    return days;
}

void TForm1::ShowBlogEntry(TPublishItem *post)
{
    if (!post)
        return;
    BlogEntries()->ShowBlogEntry(post);
    if (!post->Blog)
        return;
    // The tree gets copies of the values, and the way back to the store leads through the guid. A
    // post without a blog has no branch to go under and shows in the list alone.
    TBlogTreePost node;
    node.title = post->Title;
    node.guid = post->Guid;
    node.date = post->DateCreated;
    node.dateText = plat::QDateTimeFromDateTime(post->DateCreated).toString(Qt::ISODate);
    node.blogName = post->Blog->Name;
    node.remoteUrl = post->Url;
    // ReloadPosts also runs without ClearBlogs before it, as after a deletion in the tree; the
    // check keeps posts from appearing twice.
    if (!frmBlogTree1->HasPost(post->Guid))
        frmBlogTree1->AddPost(node);
}

void TForm1::ShowPostPreview(const QString &html)
{
    if (!publisher->BlogsLoaded())
        publisher->aPublishLoadExecute();
    QString body = html;
    // In a script or style block of an HTML page the bare CDATA markers would be read as code, so
    // they are put inside comments. One opening marker already wrapped, anywhere in the text,
    // means that the text is left as it is; a second wrapping would break it.
    if (!body.contains(QLatin1String("/*<![CDATA[*/"), Qt::CaseInsensitive)) {
        body.replace(QLatin1String("<![CDATA["), QLatin1String("/*<![CDATA[*/"), Qt::CaseInsensitive);
        body.replace(QLatin1String("]]>"), QLatin1String("/*]]>*/"), Qt::CaseInsensitive);
    }
    const QString page = QStringLiteral("<html><head><title>Publish</title><meta http-equiv=\"Content-Type\" "
                                        "content=\"text/html; charset=UTF-8\" ></head><body>\n") +
                         body + QStringLiteral("\n</body></html>");
    // Called on the browser, not on the wiring's SetEditMode, which itself shows a preview and
    // would come back here.
    mainBrowser->brwsrMessage->SetEditMode(false);
    if (mainBrowser->brwsrMessage->EditMode())
        return; // the user kept the post being edited
    mainBrowser->ShowItemsPage(page);
    mainBrowser->brwsrMessage->ShowFirstTab();
}

bool TForm1::ConfirmUnsavedPost()
{
    // True means that the caller may replace the editor's content. No gives true without saving,
    // Cancel gives false, and Yes gives true just when the post no longer counts as modified after
    // the save, so a save that failed keeps the editor as it is.
    if (!publisher || !mainBrowser->brwsrMessage->EditMode() || !publisher->IsModified())
        return true;
    const int answer = plat::AskQuestion(kUnsavedQuestion, plat::pbYes | plat::pbNo | plat::pbCancel, plat::pbYes);
    if (answer == plat::mrNo)
        return true;
    if (answer != plat::mrYes)
        return false;
    publisher->aPublishSaveExecute();
    return !publisher->IsModified();
}

void TForm1::aPublishAddExecute(const QStringList *initialText)
{
    if (!ConfirmUnsavedPost())
        return;
    try {
        TCustomBlog *blog = nullptr;
        // The tree is asked after ConfirmUnsavedPost, because a save there empties and refills the
        // tree's blogs. A chosen post or blog folder gives the blog; with another choice it stays
        // null.
        if (TBlogTreeNode *node = frmBlogTree1->GetChosenNode())
            if ((node->data.kind == nkPost || node->data.kind == nkBlogFolder) && node->post)
                blog = FPostsWiring->blogNamed(node->post->blogName);
        mainBrowser->brwsrMessage->ShowFirstTab();
        publisher->NewPost(blog);
        if (initialText && !initialText->isEmpty())
            publisher->editor->Edit().InsertHtml(initialText->join(QLatin1Char('\n')));
        publisher->editor->setFocus();
    } catch (const std::exception &) {
        plat::ShowError(QStringLiteral("Ok, that did not work, please try again, and if that does not work, please exit "
                                       "quillbox and start it again."));
    }
}

void TForm1::aPublishEditExecute()
{
    const QModelIndexList selected = vrtlBlogEntries->selectionModel()->selectedRows();
    const QModelIndex row = selected.isEmpty() ? vrtlBlogEntries->currentIndex() : selected.first();
    // For a comment's row this is the post it belongs to, so a double click on a comment opens the
    // post.
    TPublishItem *post = BlogEntries()->PostAt(row);
    if (!post || !ConfirmUnsavedPost())
        return;
    TPostsWiring &w = *FPostsWiring;
    // A post without a blog counts as Ftp and opens from the local copy. The question stands last
    // in the condition: it is asked just for a published post with an address on a hosted blog,
    // while no other network work runs. An answer other than Yes opens the local copy.
    const TBlogKind kind = post->Blog ? post->Blog->Kind() : TBlogKind::Ftp;
    const bool hosted = kind == TBlogKind::Quillbox || kind == TBlogKind::AtomQuillbox;
    if (!hosted || !post->Published || post->Url.trimmed().isEmpty() || w.busy()
        || plat::AskQuestion(QStringLiteral("If you have changed the item outside Quillbox, you can now update the local "
                                            "item.\r Do you want to do that?"),
                             plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Information)
               != plat::mrYes) {
        w.openForEdit(post);
        return;
    }
    // The entry comes from the service on a thread of its own; the post is found again by its key
    // when it arrives, as the list may have been reloaded meanwhile.
    struct Fetch {
        QString url, user, password;
        TServiceSettings service;
        std::unique_ptr<TqxAtomEntry> entry;
        QString error;
    };
    // Shared by both closures. The window fills it before the thread starts and reads it after the
    // thread has ended, so no lock is needed. The name and password are copied because the post
    // and its blog may go with a reload.
    auto fetch = std::make_shared<Fetch>();
    fetch->url = post->Url.trimmed();
    fetch->user = post->Blog->UserName;
    fetch->password = post->Blog->Password;
    if (FPreferences)
        fetch->service = TServiceSettings::FromPreferences(*FPreferences);
    const QString guid = post->Guid;
    w.offThread(
        [fetch] {
            try {
                TqxAtomPP atom(fetch->user, fetch->password);
                atom.ServiceHost = fetch->service.ServiceHost;
                atom.CaFile = fetch->service.CaFile;
                atom.Limits = fetch->service;
                fetch->entry = atom.GetEntry(fetch->url);
            } catch (const std::exception &e) {
                fetch->error = QString::fromUtf8(e.what());
            }
        },
        [this, fetch, guid] {
            TPublishItem *again = FPostsWiring->store ? FPostsWiring->store->FindItemByGuid(guid) : nullptr;
            if (!again)
                return;
            if (fetch->entry) {
                // Changes the loaded post alone; nothing is written to the data folder here.
                again->Title = fetch->entry->Title.Text;
                again->Content = fetch->entry->Content.Text;
            } else {
                plat::ShowError(QStringLiteral("The item could not be read from your blog; you edit the local item.\r")
                                + fetch->error);
            }
            if (ConfirmUnsavedPost())
                FPostsWiring->openForEdit(again);
        });
}

void TForm1::Editblogitem1Click()
{
    TBlogTreeNode *node = frmBlogTree1->GetChosenNode();
    if (!ConfirmUnsavedPost())
        return;
    mainBrowser->brwsrMessage->ShowFirstTab();
    // The editor starts with a new post. If the chosen node is no post, or the store no longer has
    // it, the user is left with that new one.
    publisher->NewPost(nullptr);
    if (node && node->data.kind == nkPost && node->post && FPostsWiring->store)
        if (TPublishItem *post = FPostsWiring->store->FindItemByGuid(node->post->guid))
            publisher->EditPost(post);
    mainBrowser->brwsrMessage->SetEditMode(true);
}

void TForm1::aPublishDeleteExecute()
{
    // Unlike editing, deleting does not fall back on the current row: without a selection nothing
    // happens.
    const QModelIndexList selected = vrtlBlogEntries->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    if (plat::AskQuestion(QStringLiteral("Are you sure you want to delete the selected articles?"),
                          plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Information) !=
        plat::mrYes)
        return;
    // What to delete is read off the rows first: the rows go with the reload.
    struct Victim {
        // Pointers into the loaded store, good until ReloadPosts below. For a comment's row, post
        // is the one it belongs to; for a post's row, comment is null.
        TPublishItem *post;
        TBlogComment *comment;
    };
    std::vector<Victim> victims;
    for (const QModelIndex &index : selected)
        if (TPublishItem *post = BlogEntries()->PostAt(index))
            victims.push_back({post, BlogEntries()->CommentAt(index)});
    // Hosted posts are deleted on the service first, on a thread of their own.
    struct Remote {
        QString guid, title, url, user, password;
        // HTTP status of the deletion; 0 stands for no answer, or for an entry that was not sent
        // because it has no address.
        int status = 0;
    };
    auto remote = std::make_shared<std::vector<Remote>>();
    try {
        TLocalXML store(GetDataFolder());
        for (const Victim &v : victims) {
            if (v.comment) {
                // The comment leaves its post; the post is stored again without it.
                TBlogComments *comments = v.post->Comments.get();
                for (int i = 0; comments && i < comments->Count(); ++i)
                    if (comments->GetItem(i)->CommentId == v.comment->CommentId) {
                        // The search ends with the deletion, as the comments behind it have moved
                        // up. The post in memory changes first, and that changed post is what gets
                        // stored below.
                        comments->Delete(i);
                        break;
                    }
                store.DeleteItemByGuid(v.post->Guid);
                store.AddItem(v.post);
                store.SaveMonthFile(v.post->DateCreated);
            } else if (v.post->Blog && v.post->Blog->Kind() == TBlogKind::Ftp) {
                // By the post's own key, never by its title: another post of the same title stays.
                store.DeleteItemByGuid(v.post->Guid);
                const QDate made = plat::QDateTimeFromDateTime(v.post->DateCreated).date();
                const QString page = post_content::PublishedPagePath(GetDataFolder(), v.post->Blog->Name, made.year(),
                                                                     made.month(), v.post->Title);
                if (!page.isEmpty() && QFileInfo(page).isFile())
                    QFile::remove(page);
            } else if (v.post->Blog && v.post->Blog->Kind() == TBlogKind::AtomQuillbox) {
                // Not deleted here yet: the local post goes in the second closure, once the
                // service has confirmed. The values are copied, since the reload below frees the
                // post.
                remote->push_back({v.post->Guid, v.post->Title, v.post->Url.trimmed(), v.post->Blog->UserName,
                                   v.post->Blog->Password});
            }
            // Posts of the Atom API and Blogger blogs stay: they live on their servers.
        }
    } catch (const std::exception &e) {
        // An error ends the loop, so the rows after it are left; the hosted posts gathered before
        // it are still sent to the service.
        plat::ShowError(QStringLiteral("The selected articles could not all be deleted: ") +
                        QString::fromUtf8(e.what()));
    }
    frmBlogTree1->ClearBlogs();
    ReloadPosts();
    if (remote->empty())
        return;
    const TServiceSettings service = FPreferences ? TServiceSettings::FromPreferences(*FPreferences) : TServiceSettings();
    FPostsWiring->offThread(
        [remote, service] {
            for (Remote &r : *remote) {
                if (r.url.isEmpty())
                    continue; // never published: nothing on the service
                TqxAtomPP atom(r.user, r.password);
                atom.ServiceHost = service.ServiceHost;
                atom.CaFile = service.CaFile;
                atom.Limits = service;
                r.status = atom.DeleteEntry(r.url);
            }
        },
        [this, remote] {
            // A post the service still holds stays in the list, so that it can be deleted again.
            const auto gone = [](const Remote &r) {
                // 204 and 404 both count as gone, the latter because the service no longer has the
                // entry. 401, 500 and 0 do not, and the post keeps its place.
                return r.url.isEmpty() || (r.status >= 200 && r.status < 300) || r.status == 404;
            };
            QStringList kept;
            for (const Remote &r : *remote)
                if (!gone(r))
                    kept << QStringLiteral("%1 (%2)").arg(r.title, r.status ? QString::number(r.status)
                                                                           : QStringLiteral("no answer"));
            try {
                TLocalXML after(GetDataFolder());
                for (const Remote &r : *remote)
                    if (gone(r))
                        after.DeleteItemByGuid(r.guid);
            } catch (const std::exception &e) {
                plat::ShowError(QStringLiteral("The deleted items could not be removed here: ") +
                                QString::fromUtf8(e.what()));
            }
            frmBlogTree1->ClearBlogs();
            ReloadPosts();
            if (!kept.isEmpty())
                plat::ShowError(QStringLiteral("These items could not be deleted on your blog and stay here:\r")
                                + kept.join(u'\r'));
        });
}

void TForm1::PublishViewbydateClick()
{
    // The action has switched its tick before it sends triggered, so this is the new state. The
    // tree must know it before ReloadPosts fills it again. When the preferences cannot be saved,
    // the view still changes now; the choice is just not written.
    const bool on = BlogMenuAction(miPublishViewByDate)->isChecked();
    frmBlogTree1->viewBlogsByDate = on;
    if (FPreferences) {
        FPreferences->SetViewPublishByDate(on);
        try {
            FPreferences->Save();
        } catch (const std::exception &) {
        }
    }
    frmBlogTree1->ClearBlogs();
    ReloadPosts();
}

void TForm1::PostsNodeShown(uint8_t kind, TBlogTreeNode *node)
{
    if (kind != nkPost || !node || !node->post) {
        mainBrowser->brwsrMessage->SetEditMode(false);
        return;
    }
    TPostsWiring &w = *FPostsWiring;
    TPublishItem *post = w.store ? w.store->FindItemByGuid(node->post->guid) : nullptr;
    if (!post)
        return;
    // The store holds whole months, so a post outside the filter's days has no row, yet its
    // preview shows. Setting the current row does not send clicked, so the preview is shown once,
    // below.
    const QModelIndex row = w.model->IndexOfPost(post);
    if (row.isValid())
        vrtlBlogEntries->setCurrentIndex(row);
    ShowPostPreview(post->Content);
}

// ---------------------------------------------------------------- reading styles

void TForm1::ChooseNodeStyle(TBlogTreeNode *node)
{
    if (!node)
        node = frmBlogTree1->SubscriptionsNode();
    if (!node)
        return;
    // Read before the dialog opens and used again after it. The root of the subscriptions gets the
    // overview style; other nodes get the one for the multi view.
    const bool root = node->data.kind == nkSubscriptions;
    TfrmChooseStyle dialog(this);
    dialog.SetDataFolder(GetDataFolder());
    dialog.SetOverviewEnabled(root);
    dialog.SetViewType(root ? svOverview : svMultiView);
    QString current;
    // Another kind of source, or none at all, gives null here; the default style is then the
    // preselected one, as for a subscription without a file of its own.
    if (auto *subscription = dynamic_cast<TqxSubscription *>(node->data.source))
        current = subscription->cssfile.trimmed();
    if (current.isEmpty() && FPreferences)
        current = FPreferences->GetDefaultCss();
    dialog.SetCurrentStyleFile(current);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString chosen = dialog.GetSelectedStyleFile();
    if (chosen.isEmpty())
        return;
    // The tree may have changed while the dialog was open: the node must still be there.
    TBlogTreeNode *top = frmBlogTree1->SubscriptionsNode();
    // Addresses are compared here, and the node is not read until it has been found. The walk
    // starts below the top, so the top is compared by itself first.
    bool there = node == top;
    if (!there && top)
        TBlogTree::WalkBelow(top, [&there, node](TBlogTreeNode *n) { there = there || n == node; });
    if (!there)
        return;
    SetStyleSheetOf(node, chosen, dialog.GetApplyToAll());
    if (root)
        frmBlogTree1->defaultStyleSheet = QFileInfo(chosen).fileName();
}
