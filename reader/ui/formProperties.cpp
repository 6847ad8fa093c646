#include "reader/ui/formProperties.h"

#include "core/model/qxBaseSource.h"
#include "feeds/qxRDF.h"
#include "reader/SubscriptionProperties.h"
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
    stLastError->hide();
    ui->layoutGeneral->labelForField(stLastError)->hide();
    connect(ui->btnGet, &QPushButton::clicked, this, &TfrmProperties::btnGetClick);
    connect(ui->btnRead, &QPushButton::clicked, this, &TfrmProperties::btnReadClick);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TfrmProperties::SpeedButton1Click);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmProperties::btnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmProperties::~TfrmProperties() = default;

void TfrmProperties::SetSubscription(TqxBlogSource *source)
{
    m_source = source;
    if (!source)
        return;
    const TSubscriptionFields f = TSubscriptionFields::FromSource(*source);
    ui->edtTitle->setText(f.title);
    ui->edtUrl->setText(f.address);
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

void TfrmProperties::btnGetClick()
{
    TqxRDF feed(ui->edtUrl->text().trimmed());
    const std::unique_ptr<TChannelInfo> channel = feed.GetChannelInfo();
    if (!channel)
        return;
    TSubscriptionFields f;
    f.TakeChannel(*channel);
    ui->edtTitle->setText(f.title);
    ui->stIcon->setText(f.icon);
    ui->mDescription->setPlainText(f.description);
    ui->stDateAdded->setText(f.dateAdded);
    ui->stDateUpdated->setText(f.dateUpdated);
    ui->stLanguage->setText(f.language);
}

void TfrmProperties::btnReadClick()
{
    ui->mRSSItems->clear();
    TqxRDF feed(ui->edtRssFeed->text().trimmed());
    const TFeedSourceView view = FeedSourceView(feed);
    ui->stStatus->setText(view.status);
    ui->mRSSItems->setPlainText(view.text);
}

void TfrmProperties::SpeedButton1Click()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Display style"),
                                                      DataFolder + QStringLiteral("styles"),
                                                      QStringLiteral("Style sheets (*.xsl)"));
    if (!file.isEmpty())
        ui->edtStyleSheet->setText(QFileInfo(file).fileName());
}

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
