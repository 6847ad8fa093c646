// The quick-search panel above the list, the view box, and the month calendars beside the tree
// with the delayed reload after a date-range change.
#include "mainwindow/ui/Form1.h"

#include "core/MarloFilter.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/QuickSearch.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/ui/formCalendar.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "platform/rtl/DateTime.h"
#include "reader/ui/formRssItems.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QToolBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <map>

namespace {

// Runs a call whenever the watched widget changes its size.
class TResizeWatcher : public QObject {
public:
    // The parent is both the owner and the only widget watched, so the filter has to be installed
    // on that same widget; it is deleted together with it.
    TResizeWatcher(QObject *parent, std::function<void()> call) : QObject(parent), m_call(std::move(call)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget already has its new size when the resize event arrives, so the call can read
        // width() and height(). Returning false lets the widget handle the event as usual.
        if (event->type() == QEvent::Resize && watched == parent())
            m_call();
        return false;
    }

private:
    std::function<void()> m_call;
};

// A mark list of the calendars: the ISO date of each day with its count as the entry's object.
std::unique_ptr<TStringList> countPerDay(const std::vector<TDateTime> &moments)
{
    // The map keeps one entry per day, and ISO dates sort as text in calendar order. Two moments
    // on 5 March 2024 and one on 6 March give "2024-03-05" with 2 and "2024-03-06" with 1. Moments
    // of zero or below count as no date and are skipped.
    std::map<QString, intptr_t> counts;
    for (const TDateTime moment : moments)
        if (moment > 0)
            ++counts[plat::QDateTimeFromDateTime(moment).date().toString(Qt::ISODate)];
    auto list = std::make_unique<TStringList>();
    list->SetSorted(true);
    // The object pointer carries the count itself, not an address: readers cast it back to a
    // number and must neither dereference nor free it.
    for (const auto &[day, count] : counts)
        list->AddObject(day, reinterpret_cast<void *>(count));
    return list;
}

} // namespace

// Builds the widgets in dependency order. The content layout, the left splitter, the tree, the
// Subscriptions menu and the Show Read and Show Unread actions must exist beforehand, because they
// are used here directly or through SetFilterTarget.
void TForm1::buildSearchAndCalendar()
{
    // The quick-search panel stands above the content area (hidden until "Show Search").
    pnlQuickSearch = new QWidget(pnlContent);
    pnlQuickSearch->setObjectName(QStringLiteral("pnlQuickSearch"));
    auto *row = new QHBoxLayout(pnlQuickSearch);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    auto *lblView = new QLabel(QStringLiteral("<a href=\"#\">View</a>"), pnlQuickSearch);
    lblView->setObjectName(QStringLiteral("lblView"));
    auto *lblSearch = new QLabel(QStringLiteral("<a href=\"#\">Search</a>"), pnlQuickSearch);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    edtSearch = new QLineEdit(pnlQuickSearch);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setClearButtonEnabled(false);
    btnSearch = new QPushButton(QStringLiteral("Search"), pnlQuickSearch);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // The Tag is the state of the button: 0 while it offers "Search", 1 while it offers "Clear"
    // because a search has been run. Text and Tag are changed together wherever the state changes.
    btnSearch->setProperty("Tag", 0);
    cmbxCategory = new QComboBox(pnlQuickSearch);
    cmbxCategory->setObjectName(QStringLiteral("cmbxCategory"));
    cmbxSearchType1 = new QComboBox(pnlQuickSearch);
    cmbxSearchType1->setObjectName(QStringLiteral("cmbxSearchType1"));
    cmbxSearchType1->addItems({QStringLiteral("Subscriptions"), QStringLiteral("Tree"), QStringLiteral("Grab"),
                               QStringLiteral("My Blogs")});
    cmbxSearchType1->setToolTip(QStringLiteral("Choose what you want to search in"));
    row->addWidget(lblView);
    row->addWidget(lblSearch);
    row->addWidget(edtSearch, 1);
    row->addWidget(btnSearch);
    row->addWidget(cmbxCategory);
    row->addWidget(cmbxSearchType1);
    FContentLayout->insertWidget(0, pnlQuickSearch);
    pnlQuickSearch->hide();
    // Fills the view box and selects "Subscriptions". This also reaches ReloadCalendars, which at
    // this point has no calendar to hand its day lists to; addCalendar sets up the first one
    // further down.
    SetFilterTarget(0);

    connect(edtSearch, &QLineEdit::returnPressed, this, [this] { edtSearchKeyDown(Qt::Key_Return); });
    // textEdited reports only what the user types. The clear() calls in the code do not raise it,
    // so they have to reset the button themselves.
    connect(edtSearch, &QLineEdit::textEdited, this, [this] {
        // Typing after a search turns the button back without reloading.
        if (btnSearch->property("Tag").toInt() == 1) {
            btnSearch->setText(QStringLiteral("Search"));
            btnSearch->setProperty("Tag", 0);
        }
    });
    connect(btnSearch, &QPushButton::clicked, this, &TForm1::btnSearchClick);
    connect(cmbxCategory, &QComboBox::textActivated, this, &TForm1::ApplyReadFilter);
    // textActivated fires only on a choice by the user, so SetFilterTarget can change the
    // selection without switching the panel. "Tree" has no branch: choosing it leaves the panel
    // alone and only decides where the next search looks.
    connect(cmbxSearchType1, &QComboBox::textActivated, this, [this](const QString &text) {
        if (!treeSeams.ShowListPanel)
            return;
        if (text.compare(QLatin1String("subscriptions"), Qt::CaseInsensitive) == 0)
            treeSeams.ShowListPanel(0);
        else if (text.compare(QLatin1String("grab"), Qt::CaseInsensitive) == 0)
            treeSeams.ShowListPanel(9);
        else if (text.compare(QLatin1String("my blogs"), Qt::CaseInsensitive) == 0)
            treeSeams.ShowListPanel(7);
    });
    connect(lblView, &QLabel::linkActivated, this, [this] {
        if (frmCalendar)
            frmCalendar->Filter1Click();
    });

    // The calendars stand below the tree in the left pane.
    auto *spTree = new QSplitter(Qt::Vertical, spLeft);
    spTree->setObjectName(QStringLiteral("spTree"));
    spTree->setChildrenCollapsible(false);
    spLeft->insertWidget(0, spTree);
    spTree->addWidget(frmBlogTree1);
    pnlCalendar = new QWidget(spTree);
    pnlCalendar->setObjectName(QStringLiteral("pnlCalendar"));
    pnlCalendar->setMinimumHeight(150);
    spTree->addWidget(pnlCalendar);
    // Extra height goes to the tree; the calendar pane keeps its own height when the window grows.
    spTree->setStretchFactor(0, 1);
    spTree->setStretchFactor(1, 0);
    // The first calendar comes before the watcher, since LayoutCalendars measures it to work out
    // how many months fit.
    frmCalendar = addCalendar(nullptr);
    pnlCalendar->installEventFilter(new TResizeWatcher(pnlCalendar, [this] { LayoutCalendars(); }));

    tmrRefreshDelayForCalendar = new QTimer(this);
    tmrRefreshDelayForCalendar->setObjectName(QStringLiteral("tmrRefreshDelayForCalendar"));
    tmrRefreshDelayForCalendar->setInterval(1000);
    tmrRefreshDelayForCalendar->setSingleShot(true);
    connect(tmrRefreshDelayForCalendar, &QTimer::timeout, this, &TForm1::tmrRefreshDelayForCalendarTimer);

    aShowSearch = new QAction(QStringLiteral("Show Search"), this);
    aShowSearch->setObjectName(QStringLiteral("aShowSearch"));
    aShowSearch->setToolTip(QStringLiteral("Shows Quick search"));
    aShowSearch->setCheckable(true);
    connect(aShowSearch, &QAction::toggled, this, &TForm1::ShowQuickSearch);
    aShowCalendar = new QAction(QStringLiteral("Show Calendar"), this);
    aShowCalendar->setObjectName(QStringLiteral("aShowCalendar"));
    aShowCalendar->setCheckable(true);
    aShowCalendar->setChecked(true);
    // Connected after the initial tick, so setting that tick does not call setVisible on the
    // panel.
    connect(aShowCalendar, &QAction::toggled, pnlCalendar, &QWidget::setVisible);
    mnuSubscriptions->addSeparator();
    mnuSubscriptions->addAction(aShowSearch);
    mnuSubscriptions->addAction(aShowCalendar);
    aShowSearch->setIcon(plat::TableIcon(QStringLiteral("toolbar"), 3));
}

// Creates a calendar in the panel, wires it to the window and appends it to FCalendars. With a
// previous calendar it continues one month later and uses the same day lists; without one it
// becomes the main calendar. The filter, preferences, flags and lists are handed over as plain
// pointers that the window keeps alive.
TfrmCalendar *TForm1::addCalendar(TfrmCalendar *previous)
{
    auto *calendar = new TfrmCalendar(pnlCalendar);
    // The size is read before the new calendar is appended, so the second calendar is named
    // "cal_1" and the third "cal_2".
    calendar->setObjectName(previous ? QStringLiteral("cal_%1").arg(FCalendars.size()) : QStringLiteral("frmCalendar"));
    calendar->filter = FFilter.get();
    calendar->preferences = FPreferences.get();
    if (previous) {
        calendar->calendar->unread = previous->calendar->unread;
        calendar->calendar->grabbed = previous->calendar->grabbed;
        calendar->calendar->published = previous->calendar->published;
        // addMonths shortens a day the next month lacks, and the result is then set to the first:
        // 31 January becomes the end of February, then 1 February; 15 December leads to 1 January
        // of the next year.
        QDate next = previous->calendar->CalendarDate().addMonths(1);
        calendar->calendar->SetCalendarDate(QDate(next.year(), next.month(), 1));
        calendar->move(previous->x() + previous->width() + 10, 0);
    }
    calendar->OnRangeChanged = [this](TfrmCalendar *) { CalendarRangeChanged(); };
    calendar->OnMonthStep = [this](TfrmCalendar *, int direction) { ScrollCalendars(direction); };
    calendar->flags = FFlags.get();
    calendar->OnAdvancedFilter = [this](TfrmCalendar *sender, TMarloFilter *filter) {
        return treeSeams.AdvancedFilter && treeSeams.AdvancedFilter(filter, sender->flags);
    };
    // Asks every calendar for the day under a screen position, so a selection can run from one
    // month into another. The list is read at the time of the call and thus includes calendars
    // added later. An invalid date means that no day lies there.
    calendar->DayAtGlobal = [this](const QPoint &global) {
        for (TfrmCalendar *c : FCalendars)
            if (const QDate day = c->DayAt(global); day.isValid())
                return day;
        return QDate();
    };
    calendar->OnEndSelect = [this](TfrmCalendar *) {
        for (TfrmCalendar *c : FCalendars)
            c->ShowRange();
    };
    FCalendars.push_back(calendar);
    // A calendar made after the skin was applied takes its colours too.
    ApplyCalendarSkin();
    calendar->show();
    return calendar;
}

// Hiding the panel alone does not end a search. Only a "Yes" drops the keywords and lists the
// subscriptions again; any other answer leaves the results and the "Clear" state as they are.
void TForm1::ShowQuickSearch(bool show)
{
    pnlQuickSearch->setVisible(show);
    // Hidden with its results listed: the user chooses whether they stay.
    if (show || btnSearch->property("Tag").toInt() != 1)
        return;
    if (plat::AskQuestion(QStringLiteral("Do you want to clear the search results?"), plat::pbYes | plat::pbNo,
                          plat::pbYes, QString(), plat::PromptKind::Information)
        != plat::mrYes)
        return;
    edtSearch->clear();
    btnSearch->setProperty("Tag", 0);
    btnSearch->setText(QStringLiteral("Search"));
    // The keywords and the search flag are dropped before ShowItems runs, so the list is filled
    // with no search pending.
    FKeywords.reset();
    FSearchActive = false;
    ShowItems(frmBlogTree1->SubscriptionsNode(), QString(), true, false, nullptr, true, true);
}

// Return searches again even while the button reads "Clear", whereas a click in that state clears.
// The button therefore ends up as "Clear" here in every case.
void TForm1::edtSearchKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    QuickSearch(cmbxSearchType1->currentText(), edtSearch->text(), false);
    btnSearch->setText(QStringLiteral("Clear"));
    btnSearch->setProperty("Tag", 1);
}

void TForm1::btnSearchClick()
{
    if (btnSearch->property("Tag").toInt() == 1) {
        edtSearch->clear();
        btnSearch->setProperty("Tag", 0);
        btnSearch->setText(QStringLiteral("Search"));
    } else {
        btnSearch->setText(QStringLiteral("Clear"));
        btnSearch->setProperty("Tag", 1);
    }
    // Read after the branch above: when clearing, the box is already empty, so the place chosen in
    // the search type box is searched with an empty text.
    QuickSearch(cmbxSearchType1->currentText(), edtSearch->text(), false);
}

void TForm1::QuickSearch(const QString &searchType, const QString &searchText, bool)
{
    switch (QuickSearchKindOf(searchType)) {
    case TQuickSearchKind::Subscriptions:
        // The window keeps the keywords and lends the result list a plain pointer. That pointer is
        // good only until the next subscriptions search replaces them or ShowQuickSearch resets
        // them.
        FKeywords = QuickSearchKeywords(searchText);
        FSearchActive = true;
        if (treeSeams.ShowKeywordResults)
            treeSeams.ShowKeywordResults(FKeywords.get());
        break;
    case TQuickSearchKind::Tree:
        frmBlogTree1->FilterFeeds(searchText);
        break;
    case TQuickSearchKind::Grab:
        if (treeSeams.SearchSnippets)
            treeSeams.SearchSnippets(searchText);
        break;
    case TQuickSearchKind::Other:
        break;
    }
}

void TForm1::ApplyReadFilter(const QString &text)
{
    // One state, the ticks of Show Read and Show Unread: the menu and the view box both set it,
    // and the list applies it.
    bool showRead = aRSSShowRead->isChecked();
    bool showUnread = aRSSShowUnread->isChecked();
    // The flags start from the current ticks and are adjusted to the chosen entry, then written
    // back to both the menu and the list so that the two agree.
    ApplyReadFilterText(text, showRead, showUnread);
    aRSSShowRead->setChecked(showRead);
    aRSSShowUnread->setChecked(showUnread);
    frmItems1->SetShowRead(showRead);
    frmItems1->SetShowUnread(showUnread);
}

// The target numbers differ from those stored in the filter: 0 stays 0, 1 (grab) is stored as 2,
// and 2 (my blogs) as 1. An unknown target returns before the calendars are reloaded.
void TForm1::SetFilterTarget(int target)
{
    const auto select = [this](const QString &type) {
        // MatchFixedString ignores case, so "grab" finds the entry "Grab". A text that is not
        // found leaves the selection unchanged.
        const int index = cmbxSearchType1->findText(type, Qt::MatchFixedString);
        if (index >= 0)
            cmbxSearchType1->setCurrentIndex(index);
    };
    switch (target) {
    case 0:
        select(QStringLiteral("subscriptions"));
        cmbxCategory->setEnabled(true);
        cmbxCategory->clear();
        cmbxCategory->addItems({QStringLiteral("All"), QStringLiteral("Read"), QStringLiteral("Unread")});
        cmbxCategory->setCurrentText(ReadFilterEntry(aRSSShowRead->isChecked(), aRSSShowUnread->isChecked()));
        if (FFilter)
            FFilter->filterTarget = 0;
        break;
    case 1: {
        if (FFilter)
            FFilter->filterTarget = 2;
        // The view box lists the snippet categories.
        cmbxCategory->clear();
        cmbxCategory->addItem(QStringLiteral("All"));
        // Without a grabs node the box offers just "All". Captions already in the box are skipped,
        // so categories of the same name appear once.
        if (TBlogTreeNode *grabs = frmBlogTree1->TopNode(nkGrabs))
            for (const auto &child : grabs->children)
                if (child->data.kind == nkSnippetCategory && cmbxCategory->findText(child->Caption()) < 0)
                    cmbxCategory->addItem(child->Caption());
        cmbxCategory->setCurrentIndex(0);
        select(QStringLiteral("grab"));
        cmbxCategory->setEnabled(true);
        break;
    }
    case 2:
        OfferBlogSetup();
        if (FFilter)
            FFilter->filterTarget = 1;
        select(QStringLiteral("my blogs"));
        // Blogs have no view choice: the box is disabled but keeps its former entries until
        // another target refills it.
        cmbxCategory->setEnabled(false);
        break;
    default:
        return;
    }
    ReloadCalendars();
}

// Runs on each resize of the panel and rebuilds the row from the first calendar, which keeps its
// month and selection.
void TForm1::LayoutCalendars()
{
    if (FCalendars.empty() || !pnlCalendar)
        return;
    // Removing from the back spares index 0, the calendar frmCalendar points to. The deletion is
    // immediate, so an extra calendar's own handler must not call this method.
    while (FCalendars.size() > 1) {
        delete FCalendars.back();
        FCalendars.pop_back();
    }
    const bool several = FPreferences && FPreferences->GetShowMultipleMonths();
    const auto places = LayoutCalendarPlaces(pnlCalendar->width(), pnlCalendar->height(),
                                             frmCalendar->GetCalendarWidth(), frmCalendar->GetCalendarHeight(), several);
    // Place 0 belongs to the calendar that is already there. With three places and March in the
    // first, this adds April and May; the move replaces the provisional position set by
    // addCalendar.
    for (size_t i = 1; i < places.size(); ++i) {
        TfrmCalendar *calendar = addCalendar(FCalendars.back());
        calendar->move(places[i].left, places[i].top);
    }
    for (size_t i = 0; i < FCalendars.size(); ++i) {
        // Only the outer ends get buttons: of three calendars the first can step back, the last
        // forward and the middle one neither. A single calendar has both.
        FCalendars[i]->SetPrevButtonVisible(i == 0);
        FCalendars[i]->SetNextButtonVisible(i + 1 == FCalendars.size());
    }
}

// All calendars move by the same month, which keeps the row consecutive. A direction of 0 counts
// as back.
void TForm1::ScrollCalendars(int direction)
{
    for (TfrmCalendar *calendar : FCalendars)
        calendar->calendar->ChangeMonth(direction <= 0 ? -1 : 1);
}

void TForm1::ReloadCalendars()
{
    if (FStore && frmCalendar) {
        // The calendars hold plain pointers to the list being replaced here, so they must receive
        // the new one before anything can paint them. The same holds for the two lists below.
        FUnreadPerDay = FStore->GetUnreadCountsPerDay();
        for (TfrmCalendar *calendar : FCalendars)
            calendar->calendar->unread = FUnreadPerDay.get();
    }
    // The days posts were published and snippets grabbed on.
    std::vector<TDateTime> grabbed;
    if (grabInfo)
        for (const auto &row : grabInfo->Grabs().Rows())
            grabbed.push_back(row->data.date);
    FGrabbedPerDay = countPerDay(grabbed);
    FPublishedPerDay = countPerDay(PublishedPostDays());
    for (TfrmCalendar *calendar : FCalendars) {
        calendar->calendar->grabbed = FGrabbedPerDay.get();
        calendar->calendar->published = FPublishedPerDay.get();
    }
    // Refreshed in a separate pass, when every calendar has all its new lists.
    for (TfrmCalendar *calendar : FCalendars)
        calendar->ShowRange();
}

// Restarting the timer pushes the reload back: changes at 0, 0.4 and 0.9 seconds lead to one
// reload at about 1.9 seconds.
void TForm1::CalendarRangeChanged()
{
    // Several quick changes reload once, a second after the last.
    tmrRefreshDelayForCalendar->stop();
    tmrRefreshDelayForCalendar->start();
}

void TForm1::tmrRefreshDelayForCalendarTimer()
{
    tmrRefreshDelayForCalendar->stop();
    // A missing filter counts as target 0 with both date filters off.
    const TCalendarReload action = CalendarReloadFor(FFilter ? FFilter->filterTarget : 0, FUpdateRunning,
                                                     FFilter && FFilter->publishFilterOn,
                                                     FFilter && FFilter->grabFilterOn);
    switch (action) {
    case TCalendarReload::Articles:
        if (treeSeams.ShowArticles)
            treeSeams.ShowArticles();
        break;
    // Both cases share one path, as do the two snippet cases below, where applySnippetDateFilter
    // looks at grabFilterOn itself.
    case TCalendarReload::BlogEntriesInRange:
    case TCalendarReload::AllBlogEntries:
        ReloadPosts();
        ReloadCalendars();
        break;
    case TCalendarReload::SnippetsInRange:
    case TCalendarReload::AllSnippets:
        applySnippetDateFilter();
        break;
    case TCalendarReload::None:
        break;
    }
}

// Limits the snippets to whole days, dropping the time of both ends; two invalid dates stand for
// no limit. FFilter must be set when this is called.
void TForm1::applySnippetDateFilter()
{
    if (!grabInfo)
        return;
    if (FFilter->grabFilterOn)
        grabInfo->ApplyDateFilter(plat::QDateTimeFromDateTime(FFilter->grabDates.dateFrom).date(),
                                  plat::QDateTimeFromDateTime(FFilter->grabDates.dateTo).date());
    else
        grabInfo->ApplyDateFilter(QDate(), QDate());
    // The visible list is filled again under the new limit, keeping the category on show; an empty
    // category name means all snippets.
    if (pnlGrabitems && pnlGrabitems->isVisible())
        FShownGrabCategory.isEmpty() ? ShowAllGrabs() : ShowGrabCategory(FShownGrabCategory);
}


