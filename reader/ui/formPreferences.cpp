/*
 * Shows the stored preferences in the dialog's pages and writes them back on Ok. Values travel as
 * one TPreferencesValues: FormShow loads it from Settings and showValues spreads it over the
 * widgets, then btnOkClick has readValues gather it again and write it to Settings. Until then all
 * edits live in the widgets, and the two fonts in fields of the dialog, so Cancel leaves Settings
 * alone. Settings, DataFolder and the callbacks have to be set before the dialog is used.
 */
#include "reader/ui/formPreferences.h"

#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "reader/PreferencesValues.h"
#include "reader/ui/ColorBox.h"
#include "ui_formPreferences.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTabBar>

#include <algorithm>

namespace {
// Draws the banner beside the pages: a gradient from dark at the top to light at the bottom, with
// the title running upwards.
QPixmap sidePicture()
{
    QPixmap picture(96, 420);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, picture.height());
    gradient.setColorAt(0, QColor(0x2E, 0x4A, 0x6B));
    gradient.setColorAt(1, QColor(0x8F, 0xB3, 0xD9));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Liberation Sans"), 14, QFont::Bold);
    painter.setFont(font);
    // The order matters. The origin first moves to x 60, y 420 - 16 = 404; the quarter turn then
    // makes the text's own x axis point up, so drawing at 0, 0 starts near the bottom. Turning
    // first would make the move follow the turned axes.
    painter.translate(60, picture.height() - 16);
    painter.rotate(-90);
    painter.drawText(0, 0, QStringLiteral("Preferences"));
    return picture;
}
} // namespace

TfrmPreferences::TfrmPreferences(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::frmPreferences>())
{
    ui->setupUi(this);
    ui->pgctlPreferences->setCurrentWidget(ui->tabOptions);
    // Wide enough for every page's tab: no scroll arrows hiding the last pages.
    ui->pgctlPreferences->tabBar()->setExpanding(false);
    const int tabs = ui->pgctlPreferences->tabBar()->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    // Only ever widens the dialog. For example, tabs of 700, a picture of 96, margins of 9 and 9
    // and the spare 24 need 838: a width of 600 grows to that, and one of 900 stays.
    resize(std::max(width(), tabs + ui->imgPreferences->maximumWidth() + margins.left() + margins.right() + 24),
           height());
    // The list must be filled before showValues selects from it, and its order gives
    // lineSpacingIndex its meaning.
    ui->cmbxGridLineHeight->addItems(LineSpacingTexts());
    ui->imgPreferences->setPixmap(sidePicture());
    ui->imgPreferences->setScaledContents(true);
    // Takes at most four digits, so up to 9999. An empty text passes too, and readValues hands it
    // on as it is.
    ui->edtShareInterval->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), ui->edtShareInterval));

    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmPreferences::btnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->chkPreviewEnabled, &QCheckBox::toggled, this, &TfrmPreferences::enableDependents);
    connect(ui->chkShareData, &QCheckBox::toggled, this, &TfrmPreferences::enableDependents);
    connect(ui->chkLoadPermalink, &QCheckBox::toggled, this, &TfrmPreferences::enableDependents);
    connect(ui->btnCSS, &QPushButton::clicked, this, &TfrmPreferences::btnCSSClick);
    // The trusted certificates: a file of the user's choosing.
    for (auto [button, box] : {std::pair{ui->btnHttpCaFile, ui->edtHttpCaFile}, std::pair{ui->btnFtpCaFile, ui->edtFtpCaFile}}) {
        // The initialised capture copies the pointer, since a C++17 lambda cannot capture a
        // structured binding by name. The path only goes into the box and is stored on Ok like any
        // typed text.
        connect(button, &QPushButton::clicked, this, [this, box = box] {
            const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Choose the trusted certificates"), box->text(),
                                                              QStringLiteral("Certificates (*.pem *.crt *.cer);;All files (*)"));
            if (!file.isEmpty())
                box->setText(file);
        });
    }
    // The choice is kept in the two fields and reaches Settings through readValues on Ok. Just
    // family and size are kept; a bold or italic choice is dropped.
    connect(ui->btnFontChange, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, QFont(m_gridFontFamily, m_gridFontSize), this);
        if (ok) {
            m_gridFontFamily = font.family();
            m_gridFontSize = font.pointSize();
            showFonts();
        }
    });
    connect(ui->btnCalendarFont, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, QFont(m_calendarFontFamily, m_calendarFontSize), this);
        if (ok) {
            m_calendarFontFamily = font.family();
            m_calendarFontSize = font.pointSize();
            showFonts();
        }
    });
    // This callback returns nothing, so a visit to the vocabulary always counts as a change.
    // Adding words, below, counts only when its callback returns true. Cancelling the dialog does
    // not clear the mark.
    connect(ui->btnViewVocaBase, &QPushButton::clicked, this, [this] {
        if (OnViewVocaBase)
            OnViewVocaBase();
        m_vocabularyChanged = true;
    });
    connect(ui->btnAddWords, &QPushButton::clicked, this, [this] {
        if (OnAddWords && OnAddWords())
            m_vocabularyChanged = true;
    });
}

TfrmPreferences::~TfrmPreferences() = default;

void TfrmPreferences::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come again, for instance after the dialog was hidden. Loading a second time
    // would overwrite what the user has edited.
    if (!m_shown)
        FormShow();
}

// Marks the dialog as loaded even without Settings; the widgets then keep the state their form
// gave them.
void TfrmPreferences::FormShow()
{
    m_shown = true;
    if (Settings)
        showValues(TPreferencesValues::Load(*Settings));
}

// The labels are for display only. Whoever changes a font field must call this, while readValues
// takes the fields themselves.
void TfrmPreferences::showFonts()
{
    ui->lblGridFont->setText(QStringLiteral("%1, %2 pt").arg(m_gridFontFamily).arg(m_gridFontSize));
    ui->lblCalendarFont->setText(QStringLiteral("%1, %2 pt").arg(m_calendarFontFamily).arg(m_calendarFontSize));
}

// Works out every dependent state from the boxes as they stand now, so one slot serves all three
// and repeated calls do no harm. Disabled widgets keep their contents, and readValues still reads
// them: switching the preview off does not lose its delay.
void TfrmPreferences::enableDependents()
{
    const bool preview = ui->chkPreviewEnabled->isChecked();
    ui->grpPreview->setEnabled(preview);
    ui->cmbxScreenSize->setEnabled(preview);
    ui->edtDelay->setEnabled(preview);
    const bool share = ui->chkShareData->isChecked();
    ui->grpUpdate->setEnabled(share);
    ui->chkShareDataOnExit->setEnabled(share);
    ui->edtShareInterval->setEnabled(share);
    ui->rgShowWebpage->setEnabled(ui->chkLoadPermalink->isChecked());
}

// Counterpart of readValues; a new preference needs a line in both. If it is missing there, Ok
// writes the default of TPreferencesValues over the stored value.
void TfrmPreferences::showValues(const TPreferencesValues &v)
{
    QRadioButton *openIn[] = {ui->rbOpenNewTab, ui->rbOpenDefaultBrowser, ui->rbOpenCurrentTab};
    // The array order is the stored meaning: 0 new tab, 1 default browser, 2 current tab. Clamping
    // keeps a stray value inside the array, so 7 selects the current tab and -3 a new tab.
    openIn[std::clamp(v.doubleClickIndex, 0, 2)]->setChecked(true);
    ui->chkDoubleClickToClose->setChecked(v.doubleClickToClose);
    ui->edtCSSFile->setText(v.cssFile);
    ui->clrbxHiLite->SetSelected(v.hiliteColour);
    ui->edtHomepage->setText(v.homePage);
    ui->chkShowComments->setChecked(v.showComments);
    ui->chkBlockPopups->setChecked(v.blockPopups);
    ui->chkCheckIfDefaultBrowser->setChecked(v.checkDefaultBrowser);

    ui->edtMarkRead->setText(v.markReadAfter);
    ui->chkNextUnread->setChecked(v.markRead1);
    ui->chkNext->setChecked(v.markRead2);
    ui->edtCheckNewFeeds->setText(v.checkNewFeeds);
    ui->chkLoadPermalink->setChecked(v.loadPermalink);
    QRadioButton *webpage[] = {ui->rbAlways, ui->rb50, ui->rb100, ui->rb250};
    // Same scheme with four buttons, 0 to 3: a stored 5 selects rb250, and the next Ok writes it
    // back as 3.
    webpage[std::clamp(v.loadPermalinkOption, 0, 3)]->setChecked(true);
    ui->chkHighLightSubscription->setChecked(v.highlightSubscription);

    ui->chkbxShowFocus->setChecked(v.showFocus);
    ui->cmbxFocusColor->SetSelected(v.focusColour);
    ui->chkbxShowInfoPanel->setChecked(v.showInfoPanel);
    ui->edtCheckForComments->setText(v.commentCheck);
    ui->cmbxAlternateColor->SetSelected(v.alternateColour);
    m_gridFontFamily = v.gridFontFamily;
    m_gridFontSize = v.gridFontSize;
    ui->cmbxGridLineHeight->setCurrentIndex(v.lineSpacingIndex);
    ui->chkbxShowMultipleMonths->setChecked(v.showMultipleMonths);
    ui->chkbxResizeCalendar->setChecked(v.calendarResize);
    m_calendarFontFamily = v.calendarFontFamily;
    m_calendarFontSize = v.calendarFontSize;
    // Comes after both fonts are set, as it refreshes both labels.
    showFonts();
    ui->chkbxShowTreeLines->setChecked(v.showTreeLines);
    ui->cmbxNewItemColor->SetSelected(v.newItemColour);
    ui->cmbxDescriptionItemColour->SetSelected(v.descriptionColour);

    ui->chkPreviewEnabled->setChecked(v.previewEnabled);
    // Sets the text instead of an index, so a size that is not in the list can be shown;
    // readValues takes it back with currentText.
    ui->cmbxScreenSize->setEditText(v.screenSize);
    ui->edtDelay->setText(v.previewDelay);

    ui->edtNormalRead->setText(v.readSpeedNormal);
    ui->edtSpeedRead->setText(v.readSpeedFast);
    ui->edtSkipRead->setText(v.readSpeedSkim);
    ui->chkUseDictionary->setChecked(v.useDictionary);
    ui->chkFollowPermalinks->setChecked(v.followPermalinks);
    ui->chkUsePublishedDate->setChecked(v.usePublishedDate);
    ui->advScorePastDays->setText(v.scorePastDays);

    ui->chkShareData->setChecked(v.shareData);
    ui->chkShareDataOnExit->setChecked(v.shareOnExit);
    ui->edtShareInterval->setText(v.shareInterval);
    ui->chbxLoginAutomatically->setChecked(v.loginAutomatically);
    ui->edtHttpCaFile->setText(v.httpCaFile);
    ui->edtFtpCaFile->setText(v.ftpCaFile);
    // Needed although the boxes are connected to it: setChecked emits toggled only on a change, so
    // a box that already had its loaded state would leave its dependents as they were.
    enableDependents();
}

// Number fields are passed on as the text that was typed, with no conversion here; btnOkClick
// shows the messages that Write returns.
TPreferencesValues TfrmPreferences::readValues() const
{
    TPreferencesValues v;
    // Must match the button order in showValues. The default browser is tested last, so it is also
    // the result when no button is checked.
    v.doubleClickIndex = ui->rbOpenNewTab->isChecked() ? 0 : ui->rbOpenCurrentTab->isChecked() ? 2 : 1;
    v.doubleClickToClose = ui->chkDoubleClickToClose->isChecked();
    v.cssFile = ui->edtCSSFile->text();
    v.hiliteColour = ui->clrbxHiLite->Selected();
    v.homePage = ui->edtHomepage->text();
    v.showComments = ui->chkShowComments->isChecked();
    v.blockPopups = ui->chkBlockPopups->isChecked();
    v.checkDefaultBrowser = ui->chkCheckIfDefaultBrowser->isChecked();

    v.markReadAfter = ui->edtMarkRead->text();
    v.markRead1 = ui->chkNextUnread->isChecked();
    v.markRead2 = ui->chkNext->isChecked();
    v.checkNewFeeds = ui->edtCheckNewFeeds->text();
    v.loadPermalink = ui->chkLoadPermalink->isChecked();
    // The inverse of the webpage array in showValues: rb100 checked gives 2, and 3 stands for
    // rb250 or no button at all.
    v.loadPermalinkOption = ui->rbAlways->isChecked() ? 0 : ui->rb50->isChecked() ? 1 : ui->rb100->isChecked() ? 2 : 3;
    v.highlightSubscription = ui->chkHighLightSubscription->isChecked();

    v.showFocus = ui->chkbxShowFocus->isChecked();
    v.focusColour = ui->cmbxFocusColor->Selected();
    v.showInfoPanel = ui->chkbxShowInfoPanel->isChecked();
    v.commentCheck = ui->edtCheckForComments->text();
    v.alternateColour = ui->cmbxAlternateColor->Selected();
    v.gridFontFamily = m_gridFontFamily;
    v.gridFontSize = m_gridFontSize;
    v.lineSpacingIndex = ui->cmbxGridLineHeight->currentIndex();
    v.showMultipleMonths = ui->chkbxShowMultipleMonths->isChecked();
    v.calendarResize = ui->chkbxResizeCalendar->isChecked();
    v.calendarFontFamily = m_calendarFontFamily;
    v.calendarFontSize = m_calendarFontSize;
    v.showTreeLines = ui->chkbxShowTreeLines->isChecked();
    v.newItemColour = ui->cmbxNewItemColor->Selected();
    v.descriptionColour = ui->cmbxDescriptionItemColour->Selected();

    v.previewEnabled = ui->chkPreviewEnabled->isChecked();
    v.screenSize = ui->cmbxScreenSize->currentText();
    v.previewDelay = ui->edtDelay->text();

    v.readSpeedNormal = ui->edtNormalRead->text();
    v.readSpeedFast = ui->edtSpeedRead->text();
    v.readSpeedSkim = ui->edtSkipRead->text();
    v.useDictionary = ui->chkUseDictionary->isChecked();
    v.followPermalinks = ui->chkFollowPermalinks->isChecked();
    v.usePublishedDate = ui->chkUsePublishedDate->isChecked();
    v.scorePastDays = ui->advScorePastDays->text();

    v.shareData = ui->chkShareData->isChecked();
    v.shareOnExit = ui->chkShareDataOnExit->isChecked();
    v.shareInterval = ui->edtShareInterval->text();
    v.loginAutomatically = ui->chbxLoginAutomatically->isChecked();
    v.httpCaFile = ui->edtHttpCaFile->text();
    v.ftpCaFile = ui->edtFtpCaFile->text();
    return v;
}

void TfrmPreferences::btnCSSClick()
{
    // The folder name is appended without a separator, so DataFolder has to end with one for the
    // chooser to open in its "styles" folder.
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Default Style family"),
                                                      DataFolder + QStringLiteral("styles"),
                                                      QStringLiteral("Style sheets (*.xsl)"));
    if (!file.isEmpty())
        ui->edtCSSFile->setText(file);
}

void TfrmPreferences::btnOkClick()
{
    // Without Settings there is nothing to write to, and Ok simply closes the dialog.
    if (!Settings) {
        accept();
        return;
    }
    // Declared outside the try block so that messages Write collected before it threw can still be
    // shown by the handler.
    QStringList messages;
    try {
        readValues().Write(*Settings, messages);
        // These messages do not stop the save: the dialog shows them, saves and closes. Only an
        // exception keeps it open.
        for (const QString &message : messages)
            plat::ShowError(message);
        Settings->Save();
    } catch (const Exception &error) {
        for (const QString &message : messages)
            plat::ShowError(message);
        plat::ShowError(error.Message);
        return; // the dialog stays open
    }
    accept();
}
