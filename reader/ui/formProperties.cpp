/*
 * Edits one feed subscription by copying its fields into controls and writing them back on Ok. The
 * two load buttons share one background fetch: work on the worker uses only copied values, then
 * returns a closure that updates the controls. A flag blocks a second fetch and disables Ok while
 * one is running. Loaded values stay in the controls until Ok applies them to the source.
 */
#include "reader/ui/formProperties.h"

#include "core/model/qxBaseSource.h"
#include "feeds/qxRDF.h"
#include "reader/BackgroundFetch.h"
#include "reader/SubscriptionProperties.h"
#include "platform/ui/Prompter.h"
#include "ui_formProperties.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

TfrmProperties::TfrmProperties(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::frmProperties>())
{
    ui->setupUi(this);
    ui->edtAutoUpdate->setValue(0);
    stLastError = new QLabel(this);
    stLastError->setObjectName(QStringLiteral("stLastError"));
    stLastError->setWordWrap(true);
    stLastError->setStyleSheet(QStringLiteral("color: #a00000;"));
    // Below "Date updated" (row 4).
    ui->layoutGeneral->insertRow(5, new QLabel(QStringLiteral("Last update"), this), stLastError);
    // The row starts hidden, and its label has to be hidden separately. No pointer to that label
    // is kept, so it is looked up through the layout here and in SetSubscription.
    stLastError->hide();
    ui->layoutGeneral->labelForField(stLastError)->hide();
    connect(ui->btnGet, &QPushButton::clicked, this, &TfrmProperties::btnGetClick);
    connect(ui->btnRead, &QPushButton::clicked, this, &TfrmProperties::btnReadClick);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TfrmProperties::SpeedButton1Click);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmProperties::btnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmProperties::~TfrmProperties()
{
    m_fetch.reset(); // aborts a running fetch before the controls go
}

// Keeps the pointer without taking ownership, so the source must stay alive until the dialog has
// finished with it. With null the method returns before touching the controls, and btnOkClick then
// only accepts the dialog.
void TfrmProperties::SetSubscription(TqxBlogSource *source)
{
    m_source = source;
    if (!source)
        return;
    const TSubscriptionFields f = TSubscriptionFields::FromSource(*source);
    ui->edtTitle->setText(f.title);
    ui->edtUrl->setText(f.address);
    // A separate copy of the address for "Get source". Editing it changes what btnReadClick loads,
    // but btnOkClick saves only edtUrl.
    ui->edtRssFeed->setText(f.address);
    ui->edtScore->setText(f.score);
    ui->stLanguage->setText(f.language);
    ui->mDescription->setPlainText(f.description);
    ui->stIcon->setText(f.icon);
    ui->edtStyleSheet->setText(f.styleSheet);
    ui->chkShowPopUp->setChecked(f.showPopup);
    ui->edtAutoUpdate->setValue(WholeNumberOr(f.autoUpdate, 0));
    ui->stDateAdded->setText(f.dateAdded);
    ui->stDateUpdated->setText(f.dateUpdated);
    ui->tbUserScore->setValue(f.userScore);
    ui->chkPrivate->setChecked(f.isPrivate);
    // A feed whose last update failed says why, below its update date.
    const QString error = FeedErrorText(source->parseerror);
    stLastError->setText(error);
    stLastError->setVisible(!error.isEmpty());
    ui->layoutGeneral->labelForField(stLastError)->setVisible(!error.isEmpty());
}

// Cancel is left enabled so that a running fetch can be aborted. The status text is set only at
// the start; the closure that ends a fetch writes the final one.
void TfrmProperties::setFetching(bool on)
{
    m_fetching = on;
    ui->btnGet->setEnabled(!on);
    ui->btnRead->setEnabled(!on);
    ui->btnOk->setEnabled(!on);
    if (on)
        ui->stStatus->setText(QStringLiteral("Loading..."));
}

// Works in two stages: the outer lambda loads and parses the feed, and the closure it returns
// shows the result. The address is read from the control beforehand and captured by value, because
// widgets must not be used from a worker thread.
void TfrmProperties::btnGetClick()
{
    if (m_fetching)
        return;
    const QString address = ui->edtUrl->text().trimmed();
    setFetching(true);
    // Created on first use and shared with btnReadClick. After reject() has dropped it, the next
    // click makes a new one.
    if (!m_fetch)
        m_fetch = std::make_unique<TBackgroundFetch>(1);
    m_fetch->Run([this, address](plat::HttpClient &http) -> TBackgroundFetch::Result {
        TqxRDF feed(address, QString(), plat::DownloadLimits(), &http);
        // Shared ownership keeps the parsed fields alive after the worker lambda returns, until
        // the closure has shown them.
        auto fields = std::make_shared<TSubscriptionFields>();
        // Holds the load's own failure text at first. A document that loads but is not RSS, RDF or
        // Atom gets the fixed message below instead.
        QString failure = feed.LoadFailure;
        if (feed.ErrorCode == 0) {
            const std::unique_ptr<TChannelInfo> channel = feed.GetChannelInfo();
            if (channel && (channel->kind == fkRSS || channel->kind == fkAtom || channel->kind == fkRDF))
                fields->TakeChannel(*channel);
            else
                failure = QStringLiteral("The address does not give an RSS, RDF or Atom feed");
        }
        return [this, fields, failure] {
            // Done before the failure check, so that the early return cannot leave the buttons
            // disabled.
            setFetching(false);
            ui->stStatus->setText(failure.isEmpty() ? QStringLiteral("Done") : failure);
            if (!failure.isEmpty()) {
                // The fields keep what they held: nothing was read.
                plat::ShowWarning(failure + u'.');
                return;
            }
            ui->edtTitle->setText(fields->title);
            ui->stIcon->setText(fields->icon);
            ui->mDescription->setPlainText(fields->description);
            // The two dates are for display; btnOkClick does not collect them.
            ui->stDateAdded->setText(fields->dateAdded);
            ui->stDateUpdated->setText(fields->dateUpdated);
            ui->stLanguage->setText(fields->language);
        };
    });
}

// The old text is cleared before loading, so it cannot be taken for the answer to the new address.
// A load failure goes into the view as well, so success and failure take the same path to the
// controls.
void TfrmProperties::btnReadClick()
{
    if (m_fetching)
        return;
    ui->mRSSItems->clear();
    const QString address = ui->edtRssFeed->text().trimmed();
    setFetching(true);
    if (!m_fetch)
        m_fetch = std::make_unique<TBackgroundFetch>(1);
    m_fetch->Run([this, address](plat::HttpClient &http) -> TBackgroundFetch::Result {
        TqxRDF feed(address, QString(), plat::DownloadLimits(), &http);
        auto view = std::make_shared<TFeedSourceView>(FeedSourceView(feed, feed.LoadFailure));
        return [this, view] {
            setFetching(false);
            ui->stStatus->setText(view->status);
            ui->mRSSItems->setPlainText(view->text);
        };
    });
}

// Escape and the window's close button also end up here through QDialog. The flag is reset by hand
// because the dropped fetch may no longer run its closure, and the buttons would stay disabled the
// next time the dialog is shown.
void TfrmProperties::reject()
{
    m_fetch.reset(); // aborts a running fetch
    setFetching(false);
    QDialog::reject();
}

// DataFolder must end with a separator, since "styles" is appended directly. Only the file name is
// kept: choosing "styles/plain.xsl" stores "plain.xsl". Cancelling returns an empty string and
// leaves the field as it was.
void TfrmProperties::SpeedButton1Click()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Display style"),
                                                      DataFolder + QStringLiteral("styles"),
                                                      QStringLiteral("Style sheets (*.xsl)"));
    if (!file.isEmpty())
        ui->edtStyleSheet->setText(QFileInfo(file).fileName());
}

// Builds a fresh set of fields from the controls and applies it to the source in one step. The
// dialog is accepted even when there is no source.
void TfrmProperties::btnOkClick()
{
    if (m_source) {
        TSubscriptionFields f;
        f.address = ui->edtUrl->text();
        f.title = ui->edtTitle->text();
        f.styleSheet = ui->edtStyleSheet->text();
        f.autoUpdate = ui->edtAutoUpdate->text();
        f.score = ui->edtScore->text();
        f.showPopup = ui->chkShowPopUp->isChecked();
        f.language = ui->stLanguage->text();
        f.description = ui->mDescription->toPlainText();
        f.icon = ui->stIcon->text();
        f.userScore = ui->tbUserScore->value();
        f.isPrivate = ui->chkPrivate->isChecked();
        f.ApplyTo(*m_source);
    }
    accept();
}
