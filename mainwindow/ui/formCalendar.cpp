/*
 * Shows a month as a seven by seven grid, lets the user drag a range of days over it, and writes
 * that range into a filter that the form points to. The grid classes hold the month, colours and
 * day marks, while the form adds the title, menu, hints and range. Mouse events on the grid pass
 * through the form's event filter first, which sets the range; the grid's own handler then changes
 * the day and reports back through OnChange. The range reaches the screen only as cell colours, so
 * a change of month or filter has to be followed by ShowRange.
 */
#include "mainwindow/ui/formCalendar.h"

#include "core/MarloFilter.h"
#include "core/qxPreferences.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

// ---------------------------------------------------------------- TqxCalendar

TqxCalendar::TqxCalendar(QWidget *owner) : QWidget(owner), m_month(QDate::currentDate(), 0)
{
    // Leaves each of the 49 cells at least 14 by 12 pixels: 98 by 84 in all.
    setMinimumSize(7 * 14, 7 * 12);
    // Without tracking, Qt sends move events only while a button is down, and the hot cell and the
    // hints would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void TqxCalendar::SetCalendarDate(const QDate &date)
{
    m_month.SetCalendarDate(date);
    changed();
}

// Reports a change only when the month model takes the value; a refused one causes neither a
// repaint nor a call to OnChange.
void TqxCalendar::setPart(int part, int value)
{
    if (m_month.SetDateElement(part, value))
        changed();
}

void TqxCalendar::SetStartOfWeek(int day)
{
    m_month.SetStartOfWeek(day);
    update();
}

void TqxCalendar::ChangeMonth(int delta)
{
    m_month.ChangeMonth(delta);
    changed();
}

// update() only schedules the painting, so colours that the OnChange handler sets are already in
// place when the grid is drawn.
void TqxCalendar::changed()
{
    update();
    if (OnChange)
        OnChange();
}

// Takes the background first, but a cell stores its font colour first, hence the swapped order
// below. The colours belong to grid positions, not to dates, and this wipes a range drawn earlier.
void TqxCalendar::SetAllCellColors(const QColor &background, const QColor &font)
{
    for (auto &row : m_colors)
        for (auto &cell : row)
            cell = {font, background};
    update();
}

// Row 0 holds the weekday names, rows 1 to 6 the days. Whole-number division leaves a strip
// unused: at 146 pixels wide a column gets 20, and 6 remain at the right.
QRect TqxCalendar::CellRect(int column, int row) const
{
    const int w = width() / 7, h = height() / 7;
    return QRect(column * w, row * h, w, h);
}

// Inverse of CellRect; (-1, -1) means no cell. With a width of 146, x = 143 gives 143 / 20 =
// column 7, which lies in the unused strip and is refused.
QPoint TqxCalendar::CellAt(const QPoint &position) const
{
    // At least 1, so that a very small grid causes no division by zero.
    const int w = std::max(1, width() / 7), h = std::max(1, height() / 7);
    const int column = position.x() / w, row = position.y() / h;
    // The position itself is tested for being negative, as division rounds toward zero: -5 / 20
    // gives column 0, not -1.
    if (position.x() < 0 || position.y() < 0 || column > 6 || row > 6)
        return {-1, -1};
    return {column, row};
}

void TqxCalendar::mousePressEvent(QMouseEvent *event)
{
    const QPoint cell = CellAt(event->position().toPoint());
    // Row 0 is the weekday names and -1 a miss, so this one test rules out both.
    if (!ReadOnly && cell.y() >= 1) {
        // A grey day of a neighbouring month only changes the day within the shown month.
        const int day = CellToDate(cell.x(), cell.y()).day;
        // With February of 28 days shown, a click on a grey 30 does nothing, while a click on a
        // grey 3 selects 3 February.
        if (day <= m_month.DaysThisMonth())
            SetDay(day);
    }
    QWidget::mousePressEvent(event);
}

void TqxCalendar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QLocale locale;
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 7; ++column) {
            const QRect r = CellRect(column, row);
            const TCalendarCell cell = CellToDate(column, row);
            if (row == 0) {
                painter.fillRect(r, titleBackground);
                painter.setPen(titleFont);
                // Qt counts weekdays from Monday = 1 to Sunday = 7.
                QString name = locale.dayName(cell.weekday == 0 ? 7 : cell.weekday, QLocale::ShortFormat);
                // Where three wide letters would not fit in the cell, the weekday is cut to its
                // first letter.
                if (r.width() < painter.fontMetrics().horizontalAdvance(QStringLiteral("MMM")))
                    name = name.left(1);
                painter.drawText(r, Qt::AlignCenter, name);
                // The line lies halfway between pixel 13 and the bottom of the row: in a row 16
                // high, 13 + 3 / 2 = 14 pixels down.
                painter.drawLine(r.left(), r.top() + 13 + (r.height() - 13) / 2, r.right(), r.top() + 13 + (r.height() - 13) / 2);
                continue;
            }
            const TCellColors &colors = m_colors[row][column];
            painter.fillRect(r, colors.background);
            const QDate date = cell.Date();
            // A grey day keeps its grey font even within the range, but its background comes from
            // the cell colours, so a range shows on across the edge of the month.
            QColor font = cell.otherMonth ? palette().color(QPalette::Disabled, QPalette::Text) : colors.font;
            if (date == today) {
                // Today: a rounded frame around the day's number.
                painter.setPen(QPen(QColor(0xD0, 0x50, 0x20), 1.5));
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.drawRoundedRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
                // Switched off again, since the painter keeps the setting for the cells that
                // follow.
                painter.setRenderHint(QPainter::Antialiasing, false);
            }
            if (date == CalendarDate()) {
                QFont bold = painter.font();
                bold.setBold(true);
                painter.setFont(bold);
            }
            painter.setPen(font);
            painter.drawText(r, Qt::AlignCenter, QString::number(cell.day));
            // Undoes the bold font of the selected day, which would otherwise carry over to the
            // next cells.
            painter.setFont(QWidget::font());
            if (markedDates.contains(date.toString(Qt::ISODate)))
                painter.fillRect(QRect(r.right() - 3, r.top() + 1, 2, 4), palette().color(QPalette::Highlight));
            // Called last, so what a derived class draws lies on top. The unread mark of
            // TqxCalendarMarlo uses the same spot as the mark just above and covers it.
            drawDayExtras(painter, r, cell, column, row);
        }
}

// ---------------------------------------------------------------- TqxCalendarMarlo

TqxCalendarMarlo::TqxCalendarMarlo(QWidget *owner) : TqxCalendar(owner) {}

// Called for every mouse move over the days, so it repaints only when the cell really changes.
// (-1, -1) matches no cell and so clears the frame.
void TqxCalendarMarlo::SetHotCell(int column, int row)
{
    if (m_hot == QPoint(column, row))
        return;
    m_hot = QPoint(column, row);
    update();
}

// The unread list is keyed by the day number as decimal text, whereas the grabbed and published
// lists use ISO dates. A lookup with the wrong kind of key finds nothing.
QString TqxCalendarMarlo::UnreadKey(const QDate &day)
{
    return QString::number(static_cast<int64_t>(std::floor(plat::EncodeDate(day.year(), day.month(), day.day()))));
}

// The count sits in the list's object slot as a plain number, not as a pointer to follow: a count
// of 5 is stored as the pointer value 5. -1 means no list or no entry, which sets it apart from a
// stored 0.
int TqxCalendarMarlo::CountOf(const TStringList *list, const QString &key)
{
    if (!list)
        return -1;
    const int index = list->IndexOf(key);
    if (index < 0)
        return -1;
    return static_cast<int>(reinterpret_cast<intptr_t>(list->Objects(index)));
}

// Stacks up to three marks at the right edge: green for unread, blue for grabbed, red for
// published. They start at 1, 6 and 11 pixels and are 4 high, so the last one ends just inside a
// row of 16. An entry with a count of 0 still gets its mark.
void TqxCalendarMarlo::drawDayExtras(QPainter &painter, const QRect &r, const TCalendarCell &cell, int column, int row)
{
    const QDate day = cell.Date();
    const QString dateKey = day.toString(Qt::ISODate);
    if (CountOf(unread, UnreadKey(day)) >= 0)
        painter.fillRect(QRect(r.right() - 3, r.top() + 1, 2, 4), QColor(0, 128, 0));
    if (CountOf(grabbed, dateKey) >= 0)
        painter.fillRect(QRect(r.right() - 3, r.top() + 6, 2, 4), QColor(0, 0, 255));
    if (CountOf(published, dateKey) >= 0)
        painter.fillRect(QRect(r.right() - 3, r.top() + 11, 2, 4), QColor(255, 0, 0));
    if (m_hot == QPoint(column, row)) {
        painter.setPen(palette().color(QPalette::WindowText));
        // An outline comes out one pixel wider and higher than its rectangle, so it is shrunk to
        // stay within the cell.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// ---------------------------------------------------------------- TfrmCalendar

TfrmCalendar::TfrmCalendar(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmCalendar"));
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setGeometry(0, 0, 150, 145);
    pnlMonthName = new QWidget(pnlMain);
    pnlMonthName->setObjectName(QStringLiteral("pnlMonthName"));
    pnlMonthName->setFixedHeight(20);
    pnlMonthName->setAutoFillBackground(true);
    spdbtnPrevMonth = new QToolButton(pnlMonthName);
    spdbtnPrevMonth->setObjectName(QStringLiteral("spdbtnPrevMonth"));
    spdbtnPrevMonth->setArrowType(Qt::LeftArrow);
    spdbtnPrevMonth->setAutoRaise(true);
    spdbtnPrevMonth->setFixedSize(18, 18);
    spdbtnNextMonth = new QToolButton(pnlMonthName);
    spdbtnNextMonth->setObjectName(QStringLiteral("spdbtnNextMonth"));
    spdbtnNextMonth->setArrowType(Qt::RightArrow);
    spdbtnNextMonth->setAutoRaise(true);
    spdbtnNextMonth->setFixedSize(18, 18);
    lblMonthYear = new QLabel(pnlMonthName);
    lblMonthYear->setObjectName(QStringLiteral("lblMonthYear"));
    lblMonthYear->setAlignment(Qt::AlignCenter);
    lblMonthYear->setCursor(Qt::PointingHandCursor);
    QFont bold = lblMonthYear->font();
    bold.setBold(true);
    lblMonthYear->setFont(bold);
    auto *title = new QHBoxLayout(pnlMonthName);
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(0);
    title->addWidget(spdbtnPrevMonth);
    title->addWidget(lblMonthYear, 1);
    title->addWidget(spdbtnNextMonth);

    calendar = new TqxCalendarMarlo(pnlMain);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->SetStartOfWeek(1);
    auto *main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(2, 0, 2, 2);
    main->setSpacing(5); // pnlSpacer
    main->addWidget(pnlMonthName);
    main->addWidget(calendar, 1);

    pmnxCalendar = new QMenu(this);
    pmnxCalendar->setObjectName(QStringLiteral("pmnxCalendar"));
    pmnxCalendar->addAction(QStringLiteral("Clear date range"), this, &TfrmCalendar::Clearrange1Click)
        ->setObjectName(QStringLiteral("Clearrange1"));
    pmnxCalendar->addAction(QStringLiteral("Filter"), this, &TfrmCalendar::Filter1Click)
        ->setObjectName(QStringLiteral("Filter1"));
    calendar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(calendar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmnxCalendar->popup(calendar->mapToGlobal(at)); });

    // Every move restarts this timer, so a hint appears only after the pointer has rested for 300
    // milliseconds. The second timer takes the hint away two seconds later.
    showhint = new QTimer(this);
    showhint->setObjectName(QStringLiteral("showhint"));
    showhint->setInterval(300);
    showhint->setSingleShot(true);
    delay = new QTimer(this);
    delay->setObjectName(QStringLiteral("delay"));
    delay->setInterval(2000);
    connect(showhint, &QTimer::timeout, this, [this] {
        // The pointer may have left the grid since the timer was started, so this is checked again
        // before showing the hint.
        if (m_hintText.size() >= 2 && calendar->underMouse()) {
            QToolTip::showText(QCursor::pos(), m_hintText, calendar);
            delay->start();
        }
    });
    connect(delay, &QTimer::timeout, this, [this] {
        QToolTip::hideText();
        delay->stop();
    });
    // With OnMonthStep set, the month is not changed here: the handler has to do it. The same
    // holds for the other button.
    connect(spdbtnPrevMonth, &QToolButton::clicked, this, [this] {
        if (OnMonthStep)
            OnMonthStep(this, -1);
        else
            calendar->PrevMonth();
    });
    connect(spdbtnNextMonth, &QToolButton::clicked, this, [this] {
        if (OnMonthStep)
            OnMonthStep(this, 1);
        else
            calendar->NextMonth();
    });
    // A label has no click signal, so its mouse release is caught in eventFilter, as are the
    // grid's mouse events.
    lblMonthYear->installEventFilter(this);
    calendar->installEventFilter(this);
    calendar->OnChange = [this] { calendarChange(); };
    SetBackgroundColor(Qt::white);
    SetTitleColor(QColor(0xE4, 0xE8, 0xEE));
    // OnChange has not run for the starting month, so the title is set by hand once.
    updateTitle();
    resize(150, 145);
}

void TfrmCalendar::updateTitle()
{
    lblMonthYear->setText(QLocale().toString(calendar->CalendarDate(), QStringLiteral("MMMM yyyy")));
}

// After a change of month the same cells stand for other dates, so the range has to be coloured
// anew.
void TfrmCalendar::calendarChange()
{
    ShowRange();
    updateTitle();
}

// Filling uses the size the form has at the time of the call; otherwise the panel returns to the
// size the constructor gave it.
void TfrmCalendar::SetAutoResize(bool fill)
{
    m_fill = fill;
    if (fill)
        pnlMain->setGeometry(rect());
    else
        pnlMain->setGeometry(0, 0, 150, 145);
}

int TfrmCalendar::GetCalendarWidth() const { return pnlMain->width(); }
int TfrmCalendar::GetCalendarHeight() const { return pnlMain->height(); }
void TfrmCalendar::SetPrevButtonVisible(bool visible) { spdbtnPrevMonth->setVisible(visible); }
void TfrmCalendar::SetNextButtonVisible(bool visible) { spdbtnNextMonth->setVisible(visible); }

// The colour is stored before ShowRange runs, because that uses it for the days outside the range.
// Setting all cells wipes the range, and ShowRange draws it again.
void TfrmCalendar::SetBackgroundColor(const QColor &color)
{
    m_background = color;
    calendar->SetAllCellColors(color, m_cellFont);
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
    ShowRange();
}

void TfrmCalendar::SetCellFontColor(const QColor &color)
{
    m_cellFont = color;
    calendar->SetAllCellColors(m_background, color);
    ShowRange();
}

void TfrmCalendar::SetTitleFontColor(const QColor &color)
{
    QPalette p = lblMonthYear->palette();
    p.setColor(QPalette::WindowText, color);
    lblMonthYear->setPalette(p);
    calendar->titleFont = color;
}

void TfrmCalendar::SetTitleColor(const QColor &color)
{
    QPalette p = pnlMonthName->palette();
    p.setColor(QPalette::Window, color);
    pnlMonthName->setPalette(p);
    calendar->titleBackground = color;
    calendar->update();
}

namespace {
// Picks the date range that filterTarget names: 1 for publishing, 2 for grabs, anything else for
// articles. kindOn below makes the same choice for the switch that goes with it, so the two must
// be kept in step.
TDateFilter *kindFilter(TMarloFilter *filter)
{
    if (!filter)
        return nullptr;
    switch (filter->filterTarget) {
    case 1:
        return &filter->publishDates;
    case 2:
        return &filter->grabDates;
    default:
        return &filter->articleDates;
    }
}
// Returns a reference so that callers can set the switch as well as read it. It does not check for
// null, so callers test the filter first.
bool &kindOn(TMarloFilter *filter)
{
    switch (filter->filterTarget) {
    case 1:
        return filter->publishFilterOn;
    case 2:
        return filter->grabFilterOn;
    default:
        return filter->articleFilterOn;
    }
}
QDate dayOf(TDateTime value)
{
    return plat::QDateTimeFromDateTime(value).date();
}
// Gives the day without a time, so a range of a single day has equal ends.
TDateTime wholeDay(const QDate &day)
{
    return plat::EncodeDate(day.year(), day.month(), day.day());
}
} // namespace

bool TfrmCalendar::RangeOn() const { return filter && kindOn(filter); }
QDate TfrmCalendar::RangeFirst() const { return filter ? dayOf(kindFilter(filter)->dateFrom) : QDate(); }
QDate TfrmCalendar::RangeLast() const { return filter ? dayOf(kindFilter(filter)->dateTo) : QDate(); }

// Starting a range also turns it on at three levels: the date range, its kind and the filter as a
// whole. The old end stays, so SetRangeLast should follow, as it does on a mouse press.
void TfrmCalendar::SetRangeFirst(const QDate &day)
{
    if (!filter || !day.isValid())
        return;
    kindFilter(filter)->dateFrom = wholeDay(day);
    kindFilter(filter)->enabled = true;
    kindOn(filter) = true;
    filter->enabled = true;
}

// Moves the end only, without turning anything on. During a drag it may lie before the first day;
// the order is put right when the button is released.
void TfrmCalendar::SetRangeLast(const QDate &day)
{
    if (!filter || !day.isValid())
        return;
    kindFilter(filter)->dateTo = wholeDay(day);
}

// Recolours every day cell from the filter, so days that dropped out of the range get their normal
// colours back. Without a filter the range counts as off and all of them become plain.
void TfrmCalendar::ShowRange()
{
    const bool on = RangeOn();
    const QDate first = RangeFirst(), last = RangeLast();
    for (int row = 1; row < 7; ++row)
        for (int column = 0; column < 7; ++column) {
            const QDate day = calendar->CellToDate(column, row).Date();
            if (!day.isValid())
                break;
            auto &colors = calendar->CellColors(row, column);
            if (on && DayInRange(day, first, last))
                colors = {m_rangeFont, m_range};
            else
                colors = {m_cellFont, m_background};
        }
    calendar->update();
}

// Removes the drawn range but leaves the filter as it is, so the next ShowRange brings it back.
void TfrmCalendar::ResetCellColors()
{
    calendar->SetAllCellColors(m_background, m_cellFont);
}

// Only the switches go off; the dates stay in the filter. The listeners are called even when there
// is no filter.
void TfrmCalendar::Clearrange1Click()
{
    if (filter) {
        // The range of the list the calendar edits now (the article list's at first).
        filter->enabled = false;
        kindOn(filter) = false;
        kindFilter(filter)->enabled = false;
    }
    ShowRange();
    update();
    // The lists follow: without a range they show every article again.
    if (OnRangeChanged)
        OnRangeChanged(this);
}

// If the handler is missing or returns false, nothing changes. Otherwise the filter may hold new
// dates, so the listeners are told and the grid is coloured again.
void TfrmCalendar::Filter1Click()
{
    if (!OnAdvancedFilter || !OnAdvancedFilter(this, filter))
        return;
    if (OnRangeChanged)
        OnRangeChanged(this);
    if (OnFilterChosen)
        OnFilterChosen(this, filter);
    ShowRange();
    update();
}

// Takes screen coordinates, so a caller can ask about a point anywhere. Outside the grid, on the
// weekday names or in the unused strip it returns an invalid date.
QDate TfrmCalendar::DayAt(const QPoint &global) const
{
    const QPoint local = calendar->mapFromGlobal(global);
    if (!calendar->rect().contains(local))
        return {};
    const QPoint cell = calendar->CellAt(local);
    return cell.y() >= 1 ? calendar->CellToDate(cell.x(), cell.y()).Date() : QDate();
}

// Without an unread list there is no hint, even if the other two lists have entries. A count of -1
// is passed on where a list has none for the day.
QString TfrmCalendar::HintFor(int column, int row) const
{
    if (row < 1 || !calendar->unread)
        return {};
    const QDate day = calendar->CellToDate(column, row).Date();
    const QString key = day.toString(Qt::ISODate);
    return CalendarHintText(TqxCalendarMarlo::CountOf(calendar->unread, TqxCalendarMarlo::UnreadKey(day)),
                            TqxCalendarMarlo::CountOf(calendar->published, key),
                            TqxCalendarMarlo::CountOf(calendar->grabbed, key));
}

// Sees the events of the title label and the grid before they do. Only the release on the label is
// consumed; grid events go on afterwards, so a press sets the range here and then selects the day
// in the grid.
bool TfrmCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblMonthYear && event->type() == QEvent::MouseButtonRelease) {
        Filter1Click();
        return true;
    }
    if (watched != calendar)
        return QWidget::eventFilter(watched, event);
    const auto cellOf = [this](QEvent *e) {
        const QPoint cell = calendar->CellAt(static_cast<QMouseEvent *>(e)->position().toPoint());
        return cell;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            const QPoint cell = cellOf(event);
            if (cell.y() >= 1) {
                // Both ends start on the pressed day, so a click without dragging selects just
                // that day. For a grey cell this is its real date in the neighbouring month.
                SetRangeFirst(calendar->CellToDate(cell.x(), cell.y()).Date());
                SetRangeLast(calendar->CellToDate(cell.x(), cell.y()).Date());
                m_dragging = true;
                if (OnRangeStart)
                    OnRangeStart(this);
                if (OnStartSelect)
                    OnStartSelect(this);
            }
        }
        break;
    case QEvent::MouseMove: {
        const QPoint cell = cellOf(event);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragging && (mouse->buttons() & Qt::LeftButton)) {
            // While the button is held the grid keeps receiving moves from outside its edges.
            // DayAtGlobal, where set, can find a day there; an invalid one leaves the end where it
            // was.
            const QDate day = DayAtGlobal ? DayAtGlobal(mouse->globalPosition().toPoint())
                                          : DayAt(mouse->globalPosition().toPoint());
            if (day.isValid()) {
                SetRangeLast(day);
                ShowRange();
            }
        }
        if (cell.y() < 1) {
            showhint->stop();
            QToolTip::hideText();
            break;
        }
        calendar->SetHotCell(cell.x(), cell.y());
        m_hintText = HintFor(cell.x(), cell.y());
        // A hide still pending from the last hint would otherwise take the next one down too
        // early.
        delay->stop();
        if (m_hintText.isEmpty())
            QToolTip::hideText();
        else
            showhint->start();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // Cleared before the handlers run, so an exception in one of them can't leave the drag
            // going.
            m_dragging = false;
            try {
                const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
                const QDate day = DayAtGlobal ? DayAtGlobal(global) : DayAt(global);
                if (day.isValid())
                    SetRangeLast(day);
                // Dragged back in time: the range runs from the earlier day to the later one,
                // else it would hold no day at all.
                if (filter && kindFilter(filter)->dateFrom > kindFilter(filter)->dateTo)
                    std::swap(kindFilter(filter)->dateFrom, kindFilter(filter)->dateTo);
                ShowRange();
                if (OnRangeChanged)
                    OnRangeChanged(this);
                if (OnRangeEnd)
                    OnRangeEnd(this);
                // Saved once at the end of a drag rather than on every move, and after the range
                // handlers, so that what they change is saved too.
                if (preferences)
                    preferences->Save();
                if (OnEndSelect)
                    OnEndSelect(this);
            } catch (...) {
            }
        }
        break;
    case QEvent::Leave:
        // Takes the frame off the last cell; stopping the timer and clearing the text keep a late
        // hint from appearing.
        calendar->SetHotCell(-1, -1);
        showhint->stop();
        m_hintText.clear();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
