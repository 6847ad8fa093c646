/*
 * Shows the progress of a subscription update in one window and of a long load in a smaller one.
 * In the update window, reports arrive through the setters and ShowSourceRow; a status text may
 * also open a new phase, which changes the header and can clear the worker rows. Full texts are
 * kept in fields and cut again from there whenever a width changes. Timers mark the window as
 * settled and animate the abort bar. The small window repaints itself at once instead of waiting
 * for the event loop.
 */
#include "mainwindow/ui/formProgress.h"

#include "mainwindow/UpdateCycle.h"
#include "mainwindow/ui/IconTheme.h"
#include "ui_formProgress.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int SettlingMs = 2000;

// Shows the text cut with an ellipsis at its end when the label is too narrow; the whole text
// stays the tool tip.
void setElided(QLabel *label, const QString &text)
{
    // A label narrower than 40 pixels gets text cut for 40, so that more than a lone ellipsis
    // remains.
    const int width = std::max(40, label->width());
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, width));
    label->setToolTip(text);
}

} // namespace

// --- TfrmThreadTitleUrl ---

TfrmThreadTitleUrl::TfrmThreadTitleUrl(int row, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("thread%1").arg(row));
    setFixedHeight(32);
    setMinimumWidth(200);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 1, 2, 1);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    lblThread = new QLabel(QStringLiteral("Thread %1").arg(row), this);
    lblThread->setObjectName(QStringLiteral("lblThread"));
    // Measured from one fixed text rather than the row's own, so the titles of all rows start at
    // the same place.
    lblThread->setFixedWidth(lblThread->fontMetrics().horizontalAdvance(QStringLiteral("Thread 6")) + 4);
    lblThread->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTitle = new QLabel(QStringLiteral("Waiting..."), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblUrl = new QLabel(this);
    lblUrl->setObjectName(QStringLiteral("lblUrl"));
    QPalette grey = lblUrl->palette();
    grey.setColor(QPalette::WindowText, QColor(0x55, 0x55, 0x55));
    lblUrl->setPalette(grey);
    // Ignored keeps a long text from widening the row through its size hint; the layout sets the
    // width and the text is cut to fit it.
    for (QLabel *label : {lblTitle, lblUrl})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(lblThread, 0, 0, 2, 1);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblUrl, 1, 1);
    grid->setColumnStretch(1, 1);
    // The first resize redraws from FTitle, so without this the waiting text would vanish.
    FTitle = lblTitle->text();
}

void TfrmThreadTitleUrl::SetTitle(const QString &text)
{
    FTitle = text;
    showTexts();
}

void TfrmThreadTitleUrl::SetUrl(const QString &text)
{
    FUrl = text;
    showTexts();
}

// Both labels are cut afresh from the full texts, so a row that grows wider shows more again. The
// URL is shortened by measured pixel width first, and the ellipsis only catches what is still too
// long.
void TfrmThreadTitleUrl::showTexts()
{
    setElided(lblTitle, FTitle);
    const QFontMetrics metrics = lblUrl->fontMetrics();
    const QString shortened = plat::ShortenUrl(FUrl, std::max(40, lblUrl->width()),
                                               [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
    setElided(lblUrl, shortened);
    // setElided has just made the shortened URL the tool tip; this puts the full one back.
    lblUrl->setToolTip(FUrl);
}

void TfrmThreadTitleUrl::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    showTexts();
}

// --- TfrmProgress ---

TfrmProgress::TfrmProgress(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::TfrmProgress>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmProgress"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(478, 345);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xE6, 0xE6, 0xE6));
    setPalette(background);
    ui->pnlLeft->setAutoFillBackground(true);
    QPalette left = ui->pnlLeft->palette();
    left.setColor(QPalette::Window, QColor(0x3A, 0x5F, 0x8F));
    ui->pnlLeft->setPalette(left);

    Image1 = ui->Image1;
    lblHeader = ui->lblHeader;
    lblInfo = ui->lblInfo;
    lblSyncronise = ui->lblSyncronise;
    pgCurrent = ui->pgCurrent;
    btnAbort = ui->btnAbort;
    btnHide = ui->btnHide;
    pbAborting = ui->pbAborting;
    lblAbort = ui->lblAbort;
    Image1->setPixmap(plat::TablePixmap(QStringLiteral("tray"), 1, 48));
    QFont header = lblHeader->font();
    header.setBold(true);
    header.setPointSizeF(header.pointSizeF() * 1.3);
    lblHeader->setFont(header);
    lblInfo->setMinimumHeight(lblInfo->fontMetrics().lineSpacing() * 3);
    lblSyncronise->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Keeps the designer's text as the first status, since showing the window redraws the label
    // from FStatus.
    FStatus = lblSyncronise->text();
    // Kept out of skinning.
    btnAbort->setProperty("Tag", 99);
    btnHide->setProperty("Tag", 99);
    pbAborting->setVisible(false);
    lblAbort->setVisible(false);
    lblAbort->setMinimumWidth(lblAbort->fontMetrics().horizontalAdvance(lblAbort->text()) + 6);
    pbAborting->setMinimum(0);

    // The cast is unchecked and relies on the designer file giving this panel a vertical layout;
    // the same holds for pnlRight below.
    auto *rowsLayout = static_cast<QVBoxLayout *>(ui->pnlRows->layout());
    for (int i = 0; i < 6; ++i) {
        rows[i] = new TfrmThreadTitleUrl(i + 1, ui->pnlRows);
        rows[i]->setVisible(false);
        rowsLayout->addWidget(rows[i]);
    }
    rowsLayout->addStretch(1);
    // The rows' box shows only while a row does; without it the space stays below the texts.
    auto *rightLayout = static_cast<QVBoxLayout *>(ui->pnlRight->layout());
    const int box = rightLayout->indexOf(ui->grpUpdating);
    // While the box shows, its stretch of 1 against the spacer's 0 gives it the spare height. Once
    // hidden it no longer counts in the layout, and the spacer takes that height.
    rightLayout->setStretch(box, 1);
    rightLayout->insertStretch(box + 1, 0);
    ui->grpUpdating->setVisible(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(SettlingMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Settle(); });
    tmrAborting = new QTimer(this);
    tmrAborting->setObjectName(QStringLiteral("tmrAborting"));
    tmrAborting->setInterval(500);
    // Runs the bar round for as long as the timer is active: with a range of 0 to 10, the tick
    // after 10 would give 11 and so returns to 0.
    connect(tmrAborting, &QTimer::timeout, this, [this] {
        const int next = pbAborting->value() + 1;
        pbAborting->setValue(next > pbAborting->maximum() ? pbAborting->minimum() : next);
    });
    connect(btnAbort, &QPushButton::clicked, this, &TfrmProgress::btnAbortClick);
    connect(btnHide, &QPushButton::clicked, this, &TfrmProgress::btnHideClick);
}

TfrmProgress::~TfrmProgress() = default;

// Every showing starts the settling time anew, even if the window had settled before. The status
// is cut again because the label's width may differ by now.
void TfrmProgress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FSettled = false;
    Timer1->start();
    showStatus();
}

void TfrmProgress::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    showStatus();
}

void TfrmProgress::Settle()
{
    // Settle can also be called before the time is up; stopping the timer then prevents a later,
    // needless timeout.
    Timer1->stop();
    FSettled = true;
}

// Maximum() returns the value as given, while the bar gets at least 0. At 0 the bar has an empty
// range, which Qt draws as a busy indicator.
void TfrmProgress::SetMaximum(int value)
{
    FMaximum = value;
    pgCurrent->setMaximum(std::max(value, 0));
}

void TfrmProgress::SetPosition(int value)
{
    FPosition = value;
    // Clamped because Qt ignores a value outside the range and would leave the bar where it was.
    // Set the maximum first: with a maximum of 10, position 15 shows as 10, and raising the
    // maximum to 20 later does not move the bar until the next call.
    pgCurrent->setValue(std::clamp(value, pgCurrent->minimum(), pgCurrent->maximum()));
}

void TfrmProgress::SetStatus(const QString &text)
{
    // A text that opens no phase leaves the header, the explanation and the rows as they are.
    if (const std::optional<plat::TProgressPhase> phase = plat::ProgressPhaseFor(text)) {
        if (phase->hideRows)
            HideRows();
        lblHeader->setText(phase->header);
        lblInfo->setText(phase->explanation);
    }
    FStatus = text;
    showStatus();
}

void TfrmProgress::showStatus()
{
    setElided(lblSyncronise, FStatus);
}

TfrmThreadTitleUrl *TfrmProgress::GetRow(int workerNumber)
{
    // Rows are numbered from 1 and the array from 0: worker 3 gets rows[2], and worker 9 falls
    // back to row 1, rows[0]. The result of ProgressRowFor must stay within 1 to 6.
    TfrmThreadTitleUrl *row = rows[plat::ProgressRowFor(workerNumber) - 1];
    row->setVisible(true);
    ui->grpUpdating->setVisible(true);
    return row;
}

// Hidden rows keep their texts, so one that GetRow shows again has its old title and URL until new
// ones are set.
void TfrmProgress::HideRows()
{
    for (TfrmThreadTitleUrl *row : rows)
        row->setVisible(false);
    ui->grpUpdating->setVisible(false);
}

void TfrmProgress::ShowSourceRow(const QString &url, const QString &title, int workerNumber)
{
    TfrmThreadTitleUrl *row = GetRow(workerNumber);
    row->SetTitle(title);
    row->SetUrl(url);
}

bool TfrmProgress::Aborting() const
{
    // The animation timer doubles as the state, so starting or stopping it also changes what this
    // answers.
    return tmrAborting->isActive();
}

void TfrmProgress::btnAbortClick()
{
    if (Aborting())
        return; // the update is being aborted already
    // One abort is enough: the button stays off while the update winds down.
    btnAbort->setEnabled(false);
    if (OnAbort)
        OnAbort();
    pbAborting->setVisible(true);
    lblAbort->setVisible(true);
    tmrAborting->start();
}

void TfrmProgress::btnHideClick()
{
    hide();
}

// --- TfrmSmallProgress ---

TfrmSmallProgress::TfrmSmallProgress(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSmallProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(225, 48);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 5, 8, 6);
    column->setSpacing(3);
    lblText = new QLabel(QStringLiteral("Please wait while loading..."), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    pgbLoading = new QProgressBar(this);
    pgbLoading->setObjectName(QStringLiteral("pgbLoading"));
    pgbLoading->setTextVisible(false);
    pgbLoading->setFixedHeight(14);
    column->addWidget(lblText);
    column->addWidget(pgbLoading);
}

void TfrmSmallProgress::SetText(const QString &text)
{
    lblText->setText(text);
    // Shown while the main thread works through something long: painted at once.
    lblText->repaint();
}

void TfrmSmallProgress::SetProgress(int maximum, int position)
{
    // The maximum goes first, since Qt would refuse a position beyond the old one. A negative
    // maximum counts as 0, which also keeps the clamp's bounds in order: maximum -1 and position 5
    // give 0 and 0.
    pgbLoading->setMaximum(std::max(maximum, 0));
    pgbLoading->setValue(std::clamp(position, 0, std::max(maximum, 0)));
    pgbLoading->repaint();
}

void TfrmSmallProgress::closeEvent(QCloseEvent *event)
{
    // Closing hides it; the next use shows it again.
    event->ignore();
    hide();
}
