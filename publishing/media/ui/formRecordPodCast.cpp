/*
 * Drives one recorder object and one temporary MP3 file through recording, playback and saving.
 * Record writes the temporary file, Stop ends either activity and marks the result unsaved, and
 * SaveRecording copies it to the target and tags the copy. The unsaved flag decides whether the
 * next Record first asks about the earlier take. A single timer serves recording and playback
 * alike: each tick redraws the bars and moves the elapsed time on. Device, input and genre lists
 * stay empty until the dialog is first shown.
 */
#include "publishing/media/ui/formRecordPodCast.h"

#include "core/FileUtils.h"
#include "platform/ui/Prompter.h"
#include "platform/media/Id3v1.h"
#include "publishing/media/MediaRules.h"
#include "publishing/media/ui/SpectrumView.h"
#include "publishing/media/clsMediaBase.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Auto-default is switched off because a push button in a QDialog has it on by default, and Enter
// could then press Record or Cancel. Only btnSave, which is made without this helper, answers to
// Enter. Name and text are read as Latin-1, so other characters would come out wrong.
QPushButton *button(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmRecordPodCast::TfrmRecordPodCast(QWidget *owner)
    : QDialog(owner, Qt::Tool), m_recorder(std::make_unique<TqxMediaRecorder>())
{
    setObjectName(QStringLiteral("frmRecordPodCast"));
    setWindowTitle(QStringLiteral("Record"));
    // The name is chosen once per dialog, so a second recording goes to the same file as the
    // first. That is why btnRecordClick asks about an unsaved take before it starts.
    m_workingFile = TFileUtils::CreateTempFileName(QStringLiteral(".mp3"));

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("<b>Record a Podcast</b>"), this);
    auto *text = new QLabel(QStringLiteral("Quillbox supports the recording of Podcasts, a podcast is simply an audio file "
                                           "that you can publish to your Blog"),
                            this);
    text->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(text);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(pages, 1);

    // Made without a parent, since addTab below hands the page to the tab widget, which then owns
    // it.
    auto *general = new QWidget;
    auto *generalLayout = new QVBoxLayout(general);
    // drawSpectrum casts Image back to TSpectrumView without a check, so no other widget type may
    // be put here.
    Image = new TSpectrumView(general, QStringLiteral("Image"));
    Image->setMinimumHeight(80);
    generalLayout->addWidget(Image, 1);
    auto *buttons = new QHBoxLayout;
    btnRecord = button(general, "btnRecord", "Record");
    btnPause = button(general, "btnPause", "Pause");
    btnStop = button(general, "btnStop", "Stop");
    btnPlay = button(general, "btnPlay", "Play");
    for (QPushButton *b : {btnRecord, btnPause, btnStop, btnPlay})
        buttons->addWidget(b);
    btnPause->setEnabled(false);
    btnStop->setEnabled(false);
    btnPlay->setEnabled(false);
    buttons->addStretch(1);
    lblTime = new QLabel(QStringLiteral("00:00:00"), general);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    QFont clock = lblTime->font();
    clock.setPointSize(clock.pointSize() + 4);
    clock.setBold(true);
    lblTime->setFont(clock);
    buttons->addWidget(lblTime);
    generalLayout->addLayout(buttons);
    auto *podcast = new QGroupBox(QStringLiteral("Podcast"), general);
    auto *podcastLayout = new QHBoxLayout(podcast);
    podcastLayout->addWidget(new QLabel(QStringLiteral("Title"), podcast));
    fileNameMp3 = new QLineEdit(podcast);
    fileNameMp3->setObjectName(QStringLiteral("fileNameMp3"));
    fileNameMp3->setPlaceholderText(QStringLiteral("Please type in a title"));
    podcastLayout->addWidget(fileNameMp3, 1);
    btnBrowse = button(podcast, "btnBrowse", "...");
    btnBrowse->setMaximumWidth(30);
    podcastLayout->addWidget(btnBrowse);
    generalLayout->addWidget(podcast);
    pages->addTab(general, QStringLiteral("  General  "));

    auto *advanced = new QWidget;
    auto *advancedLayout = new QVBoxLayout(advanced);
    auto *devices = new QFormLayout;
    cmbxDevices = new QComboBox(advanced);
    cmbxDevices->setObjectName(QStringLiteral("cmbxDevices"));
    cmbxInputs = new QComboBox(advanced);
    cmbxInputs->setObjectName(QStringLiteral("cmbxInputs"));
    devices->addRow(QStringLiteral("Devices"), cmbxDevices);
    devices->addRow(QStringLiteral("Inputs"), cmbxInputs);
    advancedLayout->addLayout(devices);
    auto *optional = new QGroupBox(QStringLiteral("Optional"), advanced);
    auto *tags = new QFormLayout(optional);
    edtArtist = new QLineEdit(optional);
    edtArtist->setObjectName(QStringLiteral("edtArtist"));
    edtYear = new QLineEdit(optional);
    edtYear->setObjectName(QStringLiteral("edtYear"));
    // An ID3v1 tag has room for exactly four characters of year.
    edtYear->setMaxLength(4);
    edtYear->setText(QString::number(QDate::currentDate().year()));
    cmbxGenres = new QComboBox(optional);
    cmbxGenres->setObjectName(QStringLiteral("cmbxGenres"));
    edtTitle = new QLineEdit(optional);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    mComment = new QPlainTextEdit(optional);
    mComment->setObjectName(QStringLiteral("mComment"));
    mComment->setMaximumHeight(60);
    tags->addRow(QStringLiteral("Artist"), edtArtist);
    tags->addRow(QStringLiteral("Year"), edtYear);
    tags->addRow(QStringLiteral("Genre"), cmbxGenres);
    tags->addRow(QStringLiteral("Title"), edtTitle);
    tags->addRow(QStringLiteral("Comment"), mComment);
    advancedLayout->addWidget(optional);
    advancedLayout->addStretch(1);
    pages->addTab(advanced, QStringLiteral("  Advanced  "));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = button(this, "btnCancel", "Cancel");
    bottom->addWidget(btnSave);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);

    recordTimer = new QTimer(this);
    recordTimer->setObjectName(QStringLiteral("recordTimer"));
    // recordTimerTimer adds this interval to the elapsed milliseconds and refreshes the clock at
    // whole seconds, so the value should divide 1000 evenly.
    recordTimer->setInterval(100);

    connect(btnRecord, &QPushButton::clicked, this, &TfrmRecordPodCast::btnRecordClick);
    connect(btnPause, &QPushButton::clicked, this, &TfrmRecordPodCast::btnPauseClick);
    connect(btnStop, &QPushButton::clicked, this, &TfrmRecordPodCast::btnStopClick);
    connect(btnPlay, &QPushButton::clicked, this, &TfrmRecordPodCast::btnPlayClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmRecordPodCast::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmbxDevices, &QComboBox::currentIndexChanged, this, &TfrmRecordPodCast::cmbxDevicesChange);
    connect(recordTimer, &QTimer::timeout, this, &TfrmRecordPodCast::recordTimerTimer);
    // The box receives a full path here, not just a title. The suffix is added only when missing:
    // "talk" becomes "talk.mp3", while "talk.MP3" stays as it is. A cancelled dialog returns an
    // empty name and leaves the box untouched.
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save Podcast"), m_folder,
                                                          QStringLiteral("MPEG-1 Audio Layer-3 (*.mp3)"));
        if (!file.isEmpty())
            fileNameMp3->setText(file.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".mp3"));
    });
    resize(420, 400);
}

TfrmRecordPodCast::~TfrmRecordPodCast()
{
    // The raw recording lives in the temporary folder only while the window does: a saved one was
    // copied to the media folder, an unsaved one was given up.
    try {
        // The recorder is stopped and destroyed before the file is removed, so that it no longer
        // works on it. Exceptions are swallowed because one leaving a destructor would end the
        // program.
        if (m_recorder) {
            m_recorder->Stop();
            m_recorder.reset();
        }
    } catch (...) {
    }
    if (!m_workingFile.isEmpty())
        QFile::remove(m_workingFile);
}

void TfrmRecordPodCast::SetFolder(const QString &folder)
{
    m_folder = folder;
    if (!folder.isEmpty())
        QDir().mkpath(folder);
}

// The lists are filled on the first show only; filling them again after a hide would throw away
// the device, input and genre the user had picked.
void TfrmRecordPodCast::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Each device entry carries its position in the recorder's list as item data, and that number is
// what later goes to GetInputs and StartRecording.
void TfrmRecordPodCast::FormShow()
{
    cmbxDevices->clear();
    const QStringList devices = m_recorder->GetDevices();
    for (int i = 0; i < devices.size(); ++i)
        cmbxDevices->addItem(devices[i], i);
    if (cmbxDevices->count() > 0)
        cmbxDevices->setCurrentIndex(0);
    // Called directly because the combo box sends no change signal when there is no device at all,
    // and the inputs must be asked for in that case too.
    cmbxDevicesChange();
    cmbxGenres->clear();
    // Ids without a name are left out, so a row number and a genre id are different things; the id
    // travels as item data. Row 11 holds id 12 only because the loop starts at 1 and as long as
    // ids 1 to 12 all have names.
    for (int id = 1; id <= 300; ++id) {
        const QString name = plat::Id3v1GenreName(id);
        if (!name.isEmpty())
            cmbxGenres->addItem(name, id);
    }
    cmbxGenres->setCurrentIndex(11); // id 12, "Other"
    drawSpectrum(true);
}

void TfrmRecordPodCast::cmbxDevicesChange()
{
    cmbxInputs->clear();
    // Without a current device the data is invalid, and toInt would turn it into 0, the number of
    // the first device. The check passes -1 instead.
    const int device = cmbxDevices->currentData().isValid() ? cmbxDevices->currentData().toInt() : -1;
    const QStringList inputs = m_recorder->GetInputs(device);
    for (int i = 0; i < inputs.size(); ++i)
        cmbxInputs->addItem(inputs[i], i);
}

// An unsaved take is settled first. Yes saves it and then asks whether to go on; No only clears
// the flag and returns, so it takes another click to record over the old take. If the save fails
// or is refused, the flag stays set and the next click asks again.
void TfrmRecordPodCast::btnRecordClick()
{
    if (m_unsaved) {
        m_elapsed = 0;
        lblTime->setText(media_rules::RecorderClock(0));
        const int answer = plat::AskQuestion(QStringLiteral("You have an unsaved audio file, do you want to save it?"),
                                             plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Information);
        if (answer != plat::mrYes) {
            m_unsaved = false; // dismissed; the next Record starts anew
            return;
        }
        if (!SaveRecording())
            return;
        if (plat::AskQuestion(QStringLiteral("Do you want to record another file?"), plat::pbYes | plat::pbNo, plat::pbYes,
                              QString(), plat::PromptKind::Information)
            != plat::mrYes)
            return;
    }
    const int device = cmbxDevices->currentIndex() >= 0 ? cmbxDevices->currentData().toInt() : -1;
    const int input = cmbxInputs->currentIndex() >= 0 ? cmbxInputs->currentData().toInt() : 0;
    // Timer, clock and buttons change only after the recorder has started, so a failed start
    // leaves them as they were.
    if (!m_recorder->StartRecording(m_workingFile, device, input)) {
        plat::ShowError(QStringLiteral("The recording could not be started.\n") + m_recorder->LastError());
        return;
    }
    m_elapsed = 0;
    recordTimer->start();
    btnPause->setEnabled(true);
    btnStop->setEnabled(true);
    btnPlay->setEnabled(false);
}

// The elapsed time is kept; only the ticks stop, which freezes both the clock and the bars.
void TfrmRecordPodCast::btnPauseClick()
{
    m_recorder->Pause();
    recordTimer->stop();
}

// Ends playback as well as recording, which is why it turns Record back on after btnPlayClick
// switched it off. The label keeps its last reading, since only the counter goes back to 0.
void TfrmRecordPodCast::btnStopClick()
{
    m_recorder->Stop();
    recordTimer->stop();
    m_elapsed = 0;
    btnPlay->setEnabled(true);
    btnRecord->setEnabled(true);
    btnPause->setEnabled(false);
    m_unsaved = true;
    drawSpectrum(true);
}

// Record is disabled during playback because a new recording would write to the very file being
// played; btnStopClick enables it again.
void TfrmRecordPodCast::btnPlayClick()
{
    lblTime->setText(media_rules::RecorderClock(0));
    m_elapsed = 0;
    if (!m_recorder->PlayRecording()) {
        plat::ShowError(QStringLiteral("The recording cannot be played.\n") + m_recorder->LastError());
        return;
    }
    recordTimer->start();
    btnRecord->setEnabled(false);
    btnPause->setEnabled(true);
    btnStop->setEnabled(true);
}

// Nothing on disk is touched until a target name exists and the user has agreed to replace an
// existing file. Each early return leaves m_unsaved and m_savedFile alone, so the caller can let
// the user try again.
bool TfrmRecordPodCast::SaveRecording()
{
    if (m_recorder->Recording())
        btnStopClick(); // the file is complete only once the recording ended
    const QString target = media_rules::PodcastFile(fileNameMp3->text(), m_prefix, Now(), m_folder);
    if (target.isEmpty()) {
        plat::ShowMessage(QStringLiteral("Please type in a title"));
        return false;
    }
    if (QFileInfo::exists(target)
        && plat::AskQuestion(QStringLiteral("The file %1 exists already. Replace it?").arg(target), plat::pbYes | plat::pbNo,
                             plat::pbNo)
               != plat::mrYes)
        return false;
    // QFile::copy refuses to overwrite, so an old file has to go first. The working file remains
    // after the copy and can be saved again under another title.
    QFile::remove(target);
    if (!QFile::copy(m_workingFile, target)) {
        plat::ShowError(QStringLiteral("The podcast could not be saved as %1.").arg(target));
        return false;
    }
    // The tag goes into the copy, not the working file, and must follow the copying because ID3v1
    // data sits at the very end of the file. Genre 255 is the customary ID3v1 value for none.
    plat::Id3v1Tag tag;
    tag.title = edtTitle->text();
    tag.artist = edtArtist->text();
    tag.year = edtYear->text();
    tag.comment = mComment->toPlainText();
    tag.genre = cmbxGenres->currentIndex() >= 0 ? cmbxGenres->currentData().toInt() : 255;
    plat::WriteId3v1(target, tag);
    m_savedFile = target;
    m_unsaved = false;
    return true;
}

// A missing file has size 0, the same as an empty one. The recorder is asked too, because a
// running recording may not have written anything yet. When SaveRecording returns false the dialog
// stays open.
void TfrmRecordPodCast::btnSaveClick()
{
    // Nothing recorded: nothing to save, the dialog closes as before.
    if (!QFileInfo(m_workingFile).size() && !m_recorder->Recording()) {
        accept();
        return;
    }
    if (SaveRecording())
        accept();
}

// Time is counted in ticks, not read from the recorder. At 100 ms per tick the label changes on
// every tenth: 900 + 100 = 1000 passes the test, 1100 does not.
void TfrmRecordPodCast::recordTimerTimer()
{
    drawSpectrum(false);
    m_elapsed += recordTimer->interval();
    if (m_elapsed % 1000 == 0)
        lblTime->setText(media_rules::RecorderClock(m_elapsed));
}

// An empty list clears the picture without asking the recorder for data. Otherwise the bars are
// computed for the widget's present size, so they follow a resized dialog at the next tick.
void TfrmRecordPodCast::drawSpectrum(bool black)
{
    auto *picture = static_cast<TSpectrumView *>(Image);
    picture->SetBars(black ? QVector<QRect>() : media_rules::RecorderBars(m_recorder->GetData(), picture->width(), picture->height()));
}
