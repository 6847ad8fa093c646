#pragma once
// The month calendars beside the subscription tree.
//   TqxCalendar       a month grid (7 columns, a title row of day names and six week rows) drawn
//                     from TCalendarMonth (mainwindow/CalendarMonth.h), which decides the days
//   TqxCalendarMarlo  the grid with the day marks (unread, grabbed, published) and a hover frame
//   TfrmCalendar      the frame: month title, previous and next buttons, the grid, the date range
//                     the user drags over the days, and the hint of a day's marks
#include "mainwindow/CalendarMonth.h"

#include <QColor>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class TMarloFilter;
class TqxFlags;
class TqxPreferences;
class TStringList;

class TqxCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TqxCalendar(QWidget *owner = nullptr);

    TCalendarMonth &Month() { return m_month; }
    const TCalendarMonth &Month() const { return m_month; }
    void SetCalendarDate(const QDate &date);
    QDate CalendarDate() const { return m_month.CalendarDate(); }
    void SetDay(int day) { setPart(1, day); }
    void SetMonthNumber(int month) { setPart(2, month); }
    void SetYear(int year) { setPart(3, year); }
    void SetStartOfWeek(int day);
    void PrevMonth() { ChangeMonth(-1); }
    void NextMonth() { ChangeMonth(1); }
    void ChangeMonth(int delta);

    bool ReadOnly = false;

    // The colours of a cell: font and background (black on white at start).
    struct TCellColors {
        QColor font = Qt::black;
        QColor background = Qt::white;
    };
    TCellColors &CellColors(int row, int column) { return m_colors[row][column]; }
    void SetAllCellColors(const QColor &background, const QColor &font);
    QColor titleFont = Qt::black;
    QColor titleBackground = QColor(0xEC, 0xEC, 0xEC);
    QStringList markedDates; // dates (ISO text) with a small mark at the top right

    // The cell under a point (column, row), or (-1, -1).
    QPoint CellAt(const QPoint &position) const;
    QRect CellRect(int column, int row) const;
    TCalendarCell CellToDate(int column, int row) const { return m_month.CellToDate(column, row); }
    // The day shown today (tests pin it).
    QDate today = QDate::currentDate();

    std::function<void()> OnChange;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Draws more on a day cell (the marks of the derived calendar).
    virtual void drawDayExtras(class QPainter &, const QRect &, const TCalendarCell &, int, int) {}

    void setPart(int part, int value);
    void changed();

    TCalendarMonth m_month;
    std::array<std::array<TCellColors, 7>, 7> m_colors{};
};

class TqxCalendarMarlo : public TqxCalendar {
    Q_OBJECT
public:
    explicit TqxCalendarMarlo(QWidget *owner = nullptr);
    // The three mark lists, owned by the main window and shared by every calendar: unread (key:
    // day number text), grabbed and published (key: ISO date text); the value is the count.
    const TStringList *unread = nullptr;
    const TStringList *grabbed = nullptr;
    const TStringList *published = nullptr;
    void SetHotCell(int column, int row);
    // The count of a list for the day, -1 when the list does not hold it.
    static int CountOf(const TStringList *list, const QString &key);
    static QString UnreadKey(const QDate &day);

protected:
    void drawDayExtras(QPainter &painter, const QRect &cell, const TCalendarCell &date, int column, int row) override;

private:
    QPoint m_hot{-1, -1};
};

class TfrmCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCalendar(QWidget *owner = nullptr);

    TqxCalendarMarlo *calendar = nullptr;
    QWidget *pnlMain = nullptr;
    QWidget *pnlMonthName = nullptr;
    QLabel *lblMonthYear = nullptr;
    QToolButton *spdbtnPrevMonth = nullptr;
    QToolButton *spdbtnNextMonth = nullptr;
    QMenu *pmnxCalendar = nullptr;
    QTimer *showhint = nullptr;
    QTimer *delay = nullptr;

    // Set by the main form.
    TMarloFilter *filter = nullptr;
    TqxPreferences *preferences = nullptr;
    // The flags its filter dialog offers: the main form's, handed over again whenever the flags
    // menu is built (after "Customize..." too).
    const TqxFlags *flags = nullptr;

    void SetAutoResize(bool fill);
    int GetCalendarWidth() const;
    int GetCalendarHeight() const;
    void SetPrevButtonVisible(bool visible);
    void SetNextButtonVisible(bool visible);
    // Colours every cell of the current date range with the range colours.
    void ShowRange();
    void ResetCellColors();
    void SetBackgroundColor(const QColor &color);
    void SetCellFontColor(const QColor &color);
    void SetRangeColor(const QColor &color) { m_range = color; }
    void SetRangeFontColor(const QColor &color) { m_rangeFont = color; }
    void SetTitleFontColor(const QColor &color);
    void SetTitleColor(const QColor &color);

    // The current kind's date range in whole days, and whether it is on.
    bool RangeOn() const;
    QDate RangeFirst() const;
    QDate RangeLast() const;
    void SetRangeFirst(const QDate &day);
    void SetRangeLast(const QDate &day);

    void Clearrange1Click();
    void Filter1Click();
    void calendarChange();
    // The hint text of the day under the pointer (empty without marks).
    QString HintFor(int column, int row) const;

    // --- events ---
    std::function<void(TfrmCalendar *sender, int direction)> OnMonthStep;
    std::function<void(TfrmCalendar *sender)> OnRangeStart;
    std::function<void(TfrmCalendar *sender)> OnRangeChanged;
    std::function<void(TfrmCalendar *sender)> OnRangeEnd;
    std::function<void(TfrmCalendar *sender)> OnStartSelect;
    std::function<void(TfrmCalendar *sender)> OnEndSelect;
    // The advanced filter dialog: answers true on OK after editing the filter.
    std::function<bool(TfrmCalendar *sender, TMarloFilter *filter)> OnAdvancedFilter;
    std::function<void(TfrmCalendar *sender, TMarloFilter *filter)> OnFilterChosen;
    // The day under a point of the screen on any calendar of the window (invalid when none): a
    // range dragged from one month's calendar may end on the next one's.
    std::function<QDate(const QPoint &global)> DayAtGlobal;
    // The day under a point of the screen on this calendar, invalid when none.
    QDate DayAt(const QPoint &global) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateTitle();
    QColor m_background = Qt::white;
    QColor m_cellFont = Qt::black;
    QColor m_range = QColor(0xC8, 0xDC, 0xF5);
    QColor m_rangeFont = Qt::black;
    bool m_fill = false;
    bool m_dragging = false;
    QString m_hintText;
};
