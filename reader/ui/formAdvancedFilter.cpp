/*
 * Edits the date ranges and flags of an article filter, with TAdvancedFilterState as the carrier
 * between controls, filter and settings. SetFilter shows the filter's values, and the first show
 * then lays the stored switches and from-dates over them. Ok writes the state to the settings
 * only; the filter itself changes when the caller asks for it through GetFilter. LoadFlags has to
 * run before SetFilter, which ticks entries already in the list.
 */
#include "reader/ui/formAdvancedFilter.h"

#include "core/MarloFilter.h"
#include "core/model/qxFlags.h"
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "reader/AdvancedFilterState.h"
#include "reader/ui/ColorBox.h"
#include "ui_formAdvancedFilter.h"

#include <QPixmap>

namespace {
// The pickers hold whole days, so a time of day is lost on the way: 5 March 14:30 is shown as 5
// March and read back as that date alone.
QDate dateOf(TDateTime value) { return plat::QDateTimeFromDateTime(value).date(); }
TDateTime dayOf(const QDate &date) { return plat::EncodeDate(date.year(), date.month(), date.day()); }
} // namespace

TfrmAdvancedFilter::TfrmAdvancedFilter(QWidget *owner)
    : QDialog(owner), ui(std::make_unique<Ui::frmAdvancedFilter>())
{
    ui->setupUi(this);
    // Until a filter is shown every range is today alone, never the pickers' own first date.
    const QDate today = QDate::currentDate();
    for (QDateEdit *picker : {ui->dtpFrom, ui->dtpTo, ui->dtpGrabFrom, ui->dtpGrabTo, ui->dtpPublishFrom,
                              ui->dtpPublishTo})
        picker->setDate(today);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmAdvancedFilter::btnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defaulted here and not in the header, because deleting ui needs the complete generated class.
TfrmAdvancedFilter::~TfrmAdvancedFilter() = default;

// Rebuilds the list with every flag unticked, so ticks set by an earlier SetFilter are gone
// afterwards.
void TfrmAdvancedFilter::LoadFlags(const TqxFlags &flags)
{
    ui->lstvFlags->clear();
    for (int i = 0; i < flags.Count(); ++i) {
        const TqxFlag *flag = flags.GetFlag(i);
        QPixmap picture(16, 16);
        picture.fill(QColorOf(flag->colour));
        auto *item = new QListWidgetItem(QIcon(picture), flag->flagName, ui->lstvFlags);
        item->setData(Qt::UserRole, flag->flagID);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmAdvancedFilter::showState(const TAdvancedFilterState &state)
{
    ui->dtpFrom->setDate(dateOf(state.article.from));
    ui->dtpTo->setDate(dateOf(state.article.to));
    ui->dtpGrabFrom->setDate(dateOf(state.grab.from));
    ui->dtpGrabTo->setDate(dateOf(state.grab.to));
    ui->dtpPublishFrom->setDate(dateOf(state.publish.from));
    ui->dtpPublishTo->setDate(dateOf(state.publish.to));
    ui->chkDateFilter->setChecked(state.article.on);
    ui->chkGrabFilter->setChecked(state.grab.on);
    ui->chkPublishFilter->setChecked(state.publish.on);
}

TAdvancedFilterState TfrmAdvancedFilter::readState() const
{
    TAdvancedFilterState state;
    state.article = {dayOf(ui->dtpFrom->date()), dayOf(ui->dtpTo->date()), ui->chkDateFilter->isChecked()};
    state.grab = {dayOf(ui->dtpGrabFrom->date()), dayOf(ui->dtpGrabTo->date()), ui->chkGrabFilter->isChecked()};
    state.publish = {dayOf(ui->dtpPublishFrom->date()), dayOf(ui->dtpPublishTo->date()),
                     ui->chkPublishFilter->isChecked()};
    // Collects the flag ids stored in the entries, not their row numbers.
    for (int i = 0; i < ui->lstvFlags->count(); ++i)
        if (ui->lstvFlags->item(i)->checkState() == Qt::Checked)
            state.flags.append(ui->lstvFlags->item(i)->data(Qt::UserRole).toInt());
    return state;
}

// Keeps the pointer for GetFilter, so the filter must outlive its use here. Null detaches the
// filter and leaves the controls as they are.
void TfrmAdvancedFilter::SetFilter(TMarloFilter *filter)
{
    m_filter = filter;
    if (!filter)
        return;
    const TAdvancedFilterState state = TAdvancedFilterState::FromFilter(*filter);
    showState(state);
    for (int i = 0; i < ui->lstvFlags->count(); ++i) {
        QListWidgetItem *item = ui->lstvFlags->item(i);
        item->setCheckState(state.flags.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Each call writes the current control values into the caller's filter, whether or not Ok was
// pressed, so call it after Ok only. Without a filter it returns null.
TMarloFilter *TfrmAdvancedFilter::GetFilter()
{
    if (m_filter)
        readState().ApplyTo(*m_filter);
    return m_filter;
}

// Starts from the current controls and takes back the switches and from-dates alone; the to-dates
// stay as SetFilter or the constructor left them. m_shown is set even without Settings, so later
// shows do not run this again.
void TfrmAdvancedFilter::FormShow(TDateTime now)
{
    m_shown = true;
    if (!Settings)
        return;
    TAdvancedFilterState state = readState();
    state.TakeSettings(*Settings, now);
    ui->chkDateFilter->setChecked(state.article.on);
    ui->chkGrabFilter->setChecked(state.grab.on);
    ui->chkPublishFilter->setChecked(state.publish.on);
    ui->dtpFrom->setDate(dateOf(state.article.from));
    ui->dtpGrabFrom->setDate(dateOf(state.grab.from));
    ui->dtpPublishFrom->setDate(dateOf(state.publish.from));
}

void TfrmAdvancedFilter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow(plat::Now());
}

void TfrmAdvancedFilter::btnOkClick()
{
    if (Settings) {
        readState().WriteSettings(*Settings);
        try {
            Settings->Save();
        } catch (const Exception &error) {
            plat::ShowError(error.Message);
        }
    }
    accept();
}
