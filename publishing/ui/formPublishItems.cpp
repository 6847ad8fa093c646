/*
 * Shows the posts of a post store as a ticked, sortable list and publishes the ticked ones on a
 * worker thread. SetLocalXml turns the store's posts into model rows, PublishSelected copies the
 * rows and hands them to the publish run, and the results come back through a queued call to
 * runFinished, which updates store, list and labels on the window's own thread. A non-null
 * m_worker means a run is under way; it blocks a second start and turns closing into a stop
 * request. Data folder and store must be set before publishing. The chosen sort order is kept in
 * the preferences.
 */
#include "publishing/ui/formPublishItems.h"

#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "publishing/BlogComments.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"
#include "publishing/XMLRPCPing.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

// The list: one row per post of the store, the check box in column 0.
class TPublishItemsModel : public QAbstractTableModel {
public:
    // The post is only pointed to and must outlive its row. The tick is separate from the post's
    // Modified flag, so ticking by hand never changes the post.
    struct Row {
        TPublishItem *item;
        bool ticked;
    };
    std::vector<Row> rows;

    // A valid parent has no rows, which keeps the list flat: the tree view asks for the children
    // of each row too.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 6; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const headers[] = {"", "Status", "Title", "Blogname", "Date added", "Date modified"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 6)
            return QString::fromLatin1(headers[section]);
        return QVariant();
    }

    static QString shortDate(TDateTime value)
    {
        // A date of zero or below counts as not set and leaves the cell empty.
        return value > 0 ? QLocale().toString(plat::QDateTimeFromDateTime(value).date(), QLocale::ShortFormat) : QString();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows.size()))
            return QVariant();
        const Row &row = rows[size_t(index.row())];
        // The check state must be answered before the display role filter below, which turns every
        // other role away.
        if (index.column() == 0 && role == Qt::CheckStateRole)
            return row.ticked ? Qt::Checked : Qt::Unchecked;
        if (role != Qt::DisplayRole)
            return QVariant();
        switch (index.column()) {
        case 1: return row.item->PublishStatus;
        case 2: return row.item->Title;
        case 3: return row.item->Blog ? row.item->Blog->Name : QString();
        case 4: return shortDate(row.item->DateCreated);
        case 5: return shortDate(row.item->DateModified);
        default: return QVariant();
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
            return false;
        // Only a full check ticks the row; a partial check state counts as unticked.
        rows[size_t(index.row())].ticked = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // Without this flag the view draws the box but a click on it does not reach setData.
        if (index.column() == 0)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    // Column 0 sorts by the Modified flag, titles and blog names by the locale without regard to
    // case, dates as numbers; the status column keeps the present order.
    void sort(int column, Qt::SortOrder order) override
    {
        if (column == 1 || column < 0 || column > 5)
            return;
        // Three-way comparison: negative, zero or positive as a sorts before, with or after b. For
        // column 0 a modified post against an unmodified one gives 1 - 0 = 1, so ascending order
        // puts unmodified posts first.
        const auto key = [column](const Row &a, const Row &b) -> int {
            switch (column) {
            case 0: return int(a.item->Modified) - int(b.item->Modified);
            case 2: return QString::localeAwareCompare(a.item->Title.toLower(), b.item->Title.toLower());
            case 3: {
                // A post without a blog compares as an empty name.
                const QString x = a.item->Blog ? a.item->Blog->Name.toLower() : QString();
                const QString y = b.item->Blog ? b.item->Blog->Name.toLower() : QString();
                return QString::localeAwareCompare(x, y);
            }
            // Compared rather than subtracted, since a difference cut to int would lose fractions:
            // two dates 0.5 apart would count as equal.
            case 4: return a.item->DateCreated < b.item->DateCreated ? -1 : a.item->DateCreated > b.item->DateCreated;
            default: return a.item->DateModified < b.item->DateModified ? -1 : a.item->DateModified > b.item->DateModified;
            }
        };
        emit layoutAboutToBeChanged();
        // Stable, so rows with equal keys keep their present order: sorting by title and then by
        // blog name leaves the titles sorted within each blog. Descending order tests c > 0
        // instead of reversing the result, which keeps ties in place there as well.
        std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
            const int c = key(a, b);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        emit layoutChanged();
    }

    // Applies the rule to each row and then reports column 0 as one changed block, instead of one
    // signal per row. The rule sees the row's old tick as well as its post.
    void tickAll(const std::function<bool(const Row &)> &rule)
    {
        for (Row &row : rows)
            row.ticked = rule(row);
        // An empty list has no last row to build an index from, so nothing is reported.
        if (!rows.empty())
            emit dataChanged(index(0, 0), index(int(rows.size()) - 1, 0), {Qt::CheckStateRole});
    }

    // Replaces all rows between the reset signals, so that the view drops its old indexes. The
    // rows arrive in the caller's order; sorting is a separate step, done by FormShow or a header
    // click.
    void reset(std::vector<Row> newRows)
    {
        beginResetModel();
        rows = std::move(newRows);
        endResetModel();
    }

    // Makes the view read all cells again after posts were changed directly, past setData, as
    // runFinished does with the publish status.
    void refresh()
    {
        if (!rows.empty())
            emit dataChanged(index(0, 0), index(int(rows.size()) - 1, 5));
    }
};

namespace {

// Changed since its blog was last published, never published, or with a comment not yet shown.
bool needsPublishing(const TPublishItem &item)
{
    if (!item.Published)
        return true;
    // The time belongs to the whole blog, not to this post. The test is strict: a post modified at
    // exactly the blog's last publish time counts as published.
    if (item.Blog && item.Blog->LastPublished < item.DateModified)
        return true;
    // A post without a comment list skips the loop; otherwise one unpublished comment is enough.
    for (int i = 0; item.Comments && i < item.Comments->Count(); ++i)
        if (!item.Comments->GetItem(i)->Published)
            return true;
    return false;
}

} // namespace

TfrmPublishItems::TfrmPublishItems(QWidget *parent)
    : QDialog(parent), m_model(std::make_unique<TPublishItemsModel>()), m_run(std::make_unique<TPublishRun>())
{
    setObjectName(QStringLiteral("frmPublishItems"));
    setWindowTitle(QStringLiteral("Publish Items"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(640, 460);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Select Blog Entries to Publish"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *text = new QLabel(QStringLiteral("Please choose the blog entries you want to publish to your blog  and press PUBLISH"), this);
    text->setWordWrap(true);
    layout->addWidget(text);

    vrtlPublish = new QTreeView(this);
    vrtlPublish->setObjectName(QStringLiteral("vrtlPublish"));
    vrtlPublish->setRootIsDecorated(false);
    vrtlPublish->setUniformRowHeights(true);
    vrtlPublish->setAlternatingRowColors(true);
    // The model goes in before the column widths, because the header has no sections to resize
    // without it.
    vrtlPublish->setModel(m_model.get());
    // A tree view's header is not clickable by default and would send no sectionClicked, so the
    // sort would never change.
    vrtlPublish->header()->setSectionsClickable(true);
    vrtlPublish->header()->setSortIndicatorShown(true);
    vrtlPublish->setColumnWidth(0, 28);
    vrtlPublish->setColumnWidth(1, 52);
    vrtlPublish->setColumnWidth(2, 230);
    vrtlPublish->setColumnWidth(3, 110);
    vrtlPublish->setColumnWidth(4, 90);
    vrtlPublish->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(vrtlPublish->header(), &QHeaderView::sectionClicked, this, &TfrmPublishItems::vrtlPublishHeaderClick);
    layout->addWidget(vrtlPublish, 1);

    pmnPublish = new QMenu(this);
    pmnPublish->setObjectName(QStringLiteral("pmnPublish"));
    pmnPublish->addAction(QStringLiteral("Unselect All"), this, &TfrmPublishItems::btnUnSelectClick);
    pmnPublish->addAction(QStringLiteral("Select All"), this, &TfrmPublishItems::btnSelectAllClick);
    pmnPublish->addAction(QStringLiteral("Select Modified Only"), this, &TfrmPublishItems::btnModifiedOnlyClick);
    connect(vrtlPublish, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmnPublish->popup(vrtlPublish->viewport()->mapToGlobal(at)); });

    lblItemProgress = new QLabel(QStringLiteral("Item progress"), this);
    lblItemProgress->setObjectName(QStringLiteral("lblItemProgress"));
    itemProgress = new QProgressBar(this);
    itemProgress->setObjectName(QStringLiteral("itemProgress"));
    itemProgress->setValue(0);
    lblProgress = new QLabel(QStringLiteral("Overall progress"), this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setValue(0);
    for (QWidget *w : std::initializer_list<QWidget *>{lblItemProgress, itemProgress, lblProgress, progress})
        layout->addWidget(w);

    auto *buttons = new QHBoxLayout;
    chkRepublish = new QCheckBox(QStringLiteral("Re-publish all files"), this);
    chkRepublish->setObjectName(QStringLiteral("chkRepublish"));
    chkRepublish->setToolTip(QStringLiteral("Only used for FTP blogs"));
    buttons->addWidget(chkRepublish);
    buttons->addStretch(1);
    btnPublishAll = new QPushButton(QStringLiteral("Publish All"), this);
    btnPublishAll->setObjectName(QStringLiteral("btnPublishAll"));
    btnPublishAll->hide();
    btnPublish = new QPushButton(QStringLiteral("Publish"), this);
    btnPublish->setObjectName(QStringLiteral("btnPublish"));
    btnPublish->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnPublishAll, btnPublish, btnCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btnPublish, &QPushButton::clicked, this, &TfrmPublishItems::btnPublishClick);
    connect(btnPublishAll, &QPushButton::clicked, this, &TfrmPublishItems::btnPublishAllClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPublishItems::btnCancelClick);

    // The run calls this on the worker thread, where widgets must not be touched. The values are
    // copied into a queued call that this window's thread carries out.
    m_run->OnOverall = [this](const QString &text, int position, int maximum) {
        QMetaObject::invokeMethod(this, [this, text, position, maximum] {
            if (!text.isEmpty())
                lblProgress->setText(text);
            // The maximum is kept at 1 or more, since a range of 0 to 0 turns the bar into a busy
            // indicator. It is set before the value, because the bar ignores a value outside its
            // range.
            progress->setMaximum(qMax(1, maximum));
            progress->setValue(position);
        }, Qt::QueuedConnection);
    };
    m_run->OnItem = [this](const QString &, qint64 done, qint64 total) {
        QMetaObject::invokeMethod(this, [this, done, total] {
            // Bytes become kilobytes so that large files fit the bar's int range. With a total of
            // 2621440 and 1048576 done, the bar stands at 1024 of 2560. A total under 1024 divides
            // to 0 and is raised to 1.
            const int kbTotal = int(qMax<qint64>(1, total / 1024));
            itemProgress->setMaximum(kbTotal);
            // Capped at the maximum, as the bar would ignore a larger value and stay where it was.
            itemProgress->setValue(int(qMin<qint64>(done / 1024, kbTotal)));
        }, Qt::QueuedConnection);
    };
}

TfrmPublishItems::~TfrmPublishItems()
{
    // The worker uses this window and m_run through plain pointers, so it must have ended before
    // the members are destroyed. Abort comes first to shorten the wait; a QThread must not be
    // deleted while it runs.
    if (m_worker) {
        m_run->Abort();
        m_worker->wait();
        delete m_worker;
    }
}

// Must be called before a publish: it creates m_settings, which runFinished hands to
// TPublishRun::Finish, and tells the run its folder. The folder is stored with a closing slash, so
// "data" becomes "data/".
void TfrmPublishItems::SetDataFolder(const QString &folder)
{
    m_dataFolder = folder.endsWith(u'/') ? folder : folder + u'/';
    m_run->DataFolder = m_dataFolder;
    m_settings = std::make_unique<TBlogSettings>(m_dataFolder);
    m_settings->Load();
}

// Copies the ping target, service settings and certificate file name into the run once; later
// changes to the preferences reach it only through another call. The pointer is kept for the sort
// order and the notice in runFinished. Null leaves the run's values as they were.
void TfrmPublishItems::SetPreferences(TqxPreferences *preferences)
{
    m_preferences = preferences;
    if (preferences) {
        const TPingTarget ping = PingTargetOf(preferences->GetPingServer());
        m_run->PingHost = ping.Host;
        m_run->PingPort = ping.Port;
        m_run->PingEndPoint = ping.EndPoint;
        m_run->Service = TServiceSettings::FromPreferences(*preferences);
        m_run->FtpCaFile = preferences->GetFtpCaFile().trimmed();
    }
}

// Rebuilds the list from the store; null empties it. Each post's Modified flag is worked out anew
// and written into the post itself, and the same value becomes the first tick, so whatever needs
// publishing starts out selected. The store must stay alive while it is set here.
void TfrmPublishItems::SetLocalXml(TLocalXML *store)
{
    m_store = store;
    std::vector<TPublishItemsModel::Row> rows;
    for (int i = 0; store && store->Items && i < store->Items->Count(); ++i) {
        TPublishItem *item = store->Items->GetItem(i);
        item->Modified = needsPublishing(*item);
        rows.push_back({item, item->Modified});
    }
    m_model->reset(std::move(rows));
}

// Answers every row in its displayed order, unticked ones included; the flag beside each post
// tells the run which were chosen.
std::vector<TStaticSite::TPost> TfrmPublishItems::Posts() const
{
    std::vector<TStaticSite::TPost> posts;
    for (const auto &row : m_model->rows)
        posts.push_back({row.item, row.ticked});
    return posts;
}

void TfrmPublishItems::SetTicked(int row, bool ticked)
{
    // Goes through setData so the view repaints the box. A row outside the list yields an invalid
    // index, which setData refuses.
    m_model->setData(m_model->index(row, 0), ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void TfrmPublishItems::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Takes the stored sort order, when there are preferences, and applies it to rows and header arrow
// together. It runs at every show, so a list filled before showing appears sorted.
void TfrmPublishItems::FormShow()
{
    if (m_preferences) {
        const TSortInfo info = m_preferences->GetPublishItemsSortInfo();
        m_sortColumn = info.Column;
        // Only 1 means descending; any other stored value sorts ascending. vrtlPublishHeaderClick
        // writes the same 1 and 0.
        m_sortOrder = info.SortDirection == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    m_model->sort(m_sortColumn, m_sortOrder);
    vrtlPublish->header()->setSortIndicator(m_sortColumn, m_sortOrder);
}

void TfrmPublishItems::vrtlPublishHeaderClick(int column)
{
    if (column == 1) { // no sort key: the order stays
        // The header has already moved its arrow to the clicked column, so it is put back on the
        // column that really sorts.
        vrtlPublish->header()->setSortIndicator(m_sortColumn, m_sortOrder);
        return;
    }
    // Each accepted click flips the direction, even when the column changes: ascending by title,
    // then a click on "Date added", gives descending by date.
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    m_model->sort(m_sortColumn, m_sortOrder);
    vrtlPublish->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    if (m_preferences) {
        TSortInfo info;
        info.Column = column;
        info.SortDirection = m_sortOrder == Qt::DescendingOrder ? 1 : 0;
        m_preferences->SetPublishItemsSortInfo(info);
        try {
            m_preferences->Save();
        } catch (const std::exception &e) {
            plat::ShowError(QString::fromUtf8(e.what()));
        }
    }
}

void TfrmPublishItems::btnUnSelectClick()
{
    m_model->tickAll([](const auto &) { return false; });
}

void TfrmPublishItems::btnSelectAllClick()
{
    m_model->tickAll([](const auto &) { return true; });
}

void TfrmPublishItems::btnModifiedOnlyClick()
{
    // Uses the flag SetLocalXml worked out, without testing the posts again.
    m_model->tickAll([](const auto &row) { return row.item->Modified; });
}

void TfrmPublishItems::btnPublishClick()
{
    m_republishAll = chkRepublish->isChecked();
    PublishSelected();
}

// Forces the republish flag whatever the check box says. The ticks are left alone, so the run
// still gets the rows as the user marked them.
void TfrmPublishItems::btnPublishAllClick()
{
    m_republishAll = true;
    PublishSelected();
}

// Starts the run on a new thread. Does nothing while a run is under way or without a store, which
// runFinished needs for storing the results.
void TfrmPublishItems::PublishSelected()
{
    if (m_worker || !m_store)
        return;
    m_run->RepublishAll = m_republishAll;
    // Buttons and list stay disabled until runFinished turns them on again, so neither ticks nor
    // order change during the run.
    btnPublish->setEnabled(false);
    btnPublishAll->setEnabled(false);
    vrtlPublish->setEnabled(false);
    // Copied here, on the window's thread, so the worker never reads the model's rows. The copy
    // still points at the same posts, so the store must not free them during the run.
    const auto posts = Posts();
    TPublishRun *run = m_run.get();
    m_worker = QThread::create([this, run, posts] {
        auto results = run->Run(posts);
        // Queued to this window's thread, since runFinished deletes the worker and changes
        // widgets, neither of which the worker may do itself.
        QMetaObject::invokeMethod(this, [this, results] { runFinished(results); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

void TfrmPublishItems::runFinished(std::vector<TPublishBlogResult> results)
{
    // The queued call can arrive before the thread function has quite returned, so the thread is
    // waited for before it is deleted. Clearing the pointer then lets a new run start and the
    // window close.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    try {
        // An error while storing the results is shown but does not end the method: the statuses
        // and the re-enabling of the controls below must still happen.
        TPublishRun::Finish(results, *m_store, *m_settings);
    } catch (const std::exception &e) {
        plat::ShowError(QString::fromUtf8(e.what()));
    }
    bool hostedPublished = false;
    QStringList failed;
    for (const auto &r : results) {
        // Guids are matched without regard to case, and each row with a matching guid gets the
        // status.
        for (const QString &guid : r.PublishedGuids)
            for (auto &row : m_model->rows)
                if (row.item->Guid.compare(guid, Qt::CaseInsensitive) == 0)
                    row.item->PublishStatus = QStringLiteral("Ok");
        // Applied after the "Ok" above, so a status the run reports for a post replaces it.
        for (auto it = r.Statuses.begin(); it != r.Statuses.end(); ++it)
            for (auto &row : m_model->rows)
                if (row.item->Guid.compare(it.key(), Qt::CaseInsensitive) == 0)
                    row.item->PublishStatus = it.value();
        // One published blog of this kind is enough for the single notice further down.
        if (r.Published && r.Blog && r.Blog->Kind() == TBlogKind::AtomQuillbox)
            hostedPublished = true;
        if (!r.Error.isEmpty()) {
            const QString blogName = r.Blog ? r.Blog->Name : QString();
            failed << blogName;
            plat::ShowError(r.Error, QStringLiteral("Publishing %1 failed").arg(blogName));
        }
    }
    m_model->refresh();
    // Done: the bars stand full; after a failure they stay where the run stopped.
    if (failed.isEmpty()) {
        progress->setMaximum(1);
        progress->setValue(1);
        itemProgress->setMaximum(1);
        itemProgress->setValue(1);
    }
    if (hostedPublished && m_preferences && m_preferences->GetShowQuillboxPublishInfo()) {
        plat::PromptRequest notice;
        notice.kind = plat::PromptKind::Information;
        notice.title = QStringLiteral("Quillbox info");
        notice.text = QStringLiteral("When you publish to your Quillbox blog it will appear after 10-15 minutes,\r please "
                                     "don't re-publish since it won't make the process faster.");
        notice.hasShowAgain = true;
        plat::Prompter().Ask(notice);
        // The prompt's box is read back after the answer, so a cleared box keeps the notice from
        // later runs.
        m_preferences->SetShowQuillboxPublishInfo(notice.showAgain);
        try {
            m_preferences->Save();
        } catch (const std::exception &) {
        }
    }
    lblProgress->setText(failed.isEmpty()
                             ? QStringLiteral("Publish done, you can now click the close button")
                             : QStringLiteral("Publishing failed for %1, you can now click the close button")
                                   .arg(failed.join(QStringLiteral(", "))));
    btnCancel->setText(QStringLiteral("Close"));
    btnPublish->setEnabled(true);
    btnPublishAll->setEnabled(true);
    vrtlPublish->setEnabled(true);
    // The user asked to close during the run. The base class is called directly, as nothing is
    // left to stop.
    if (m_closeWhenDone)
        QDialog::reject();
}

void TfrmPublishItems::btnCancelClick()
{
    reject();
}

// Cancel, the Escape key and closing the window all come through here. During a run it only asks
// for a stop and leaves the window open; runFinished closes it later. Without a run it closes at
// once.
void TfrmPublishItems::reject()
{
    if (m_worker) {
        // The transfer under way stops after its file; the window closes once the run has returned.
        m_closeWhenDone = true;
        lblProgress->setText(QStringLiteral("Stopping..."));
        m_run->Abort();
        return;
    }
    QDialog::reject();
}

void TfrmPublishItems::closeEvent(QCloseEvent *event)
{
    if (m_worker) {
        // The close is refused while the worker runs, and reject records the wish instead.
        // Accepting it would hide the window before the results are stored.
        event->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(event);
}
