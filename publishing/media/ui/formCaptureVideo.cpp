/*
 * Shows the camera's picture, records it into a temporary file and saves it as an MP4 in the media
 * folder. The first show starts a timer that opens the camera, and only then can Record be
 * pressed; Stop notes where the recording lies, and Save checks the title and converts on a thread
 * of its own. The thread reports back through the event loop to conversionDone. m_recording,
 * m_recorded and m_converting decide what each button may do, and while m_converting is set the
 * dialog refuses to close. It ends with 1 for a saved video and 2 otherwise.
 */
#include "publishing/media/ui/formCaptureVideo.h"

#include "core/FileUtils.h"
#include "platform/ui/Prompter.h"
#include "publishing/media/MediaRules.h"
#include "publishing/media/VideoConvert.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCamera>
#include <QCameraDevice>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <thread>

// The session is declared first and so destroyed last, after the camera, audio input and recorder
// that are attached to it.
struct TfrmCaptureVideo::Impl {
    QMediaCaptureSession session;
    std::unique_ptr<QCamera> camera;
    std::unique_ptr<QAudioInput> audio;
    std::unique_ptr<QMediaRecorder> recorder;
    QString deviceName; // the chosen camera's description; "None" for none
    std::thread conversion;
    QStackedLayout *stack = nullptr;

    // Asked anew on each call, so a camera plugged in later is found.
    static QList<QCameraDevice> cameras() { return QMediaDevices::videoInputs(); }

    // The camera of a device box entry: "Default" the system's default, "None" none.
    static QCameraDevice deviceFor(const QString &name)
    {
        if (name.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
            return QMediaDevices::defaultVideoInput();
        // Cameras are told apart by description alone; of two with the same text the first is
        // taken.
        for (const QCameraDevice &device : cameras())
            if (device.description().compare(name, Qt::CaseInsensitive) == 0)
                return device;
        // A null device stands for "None" as well as for a name that no longer matches; callers
        // that care compare the name.
        return {};
    }
};

TfrmCaptureVideo::TfrmCaptureVideo(QWidget *owner) : QDialog(owner, Qt::Tool), d(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("frmCaptureVideo"));
    setWindowTitle(QStringLiteral("Capture Video"));
    auto *layout = new QVBoxLayout(this);

    pnlVideo = new QWidget(this);
    pnlVideo->setObjectName(QStringLiteral("pnlVideo"));
    pnlVideo->setMinimumSize(320, 240);
    pnlVideo->setAutoFillBackground(true);
    QPalette dark = pnlVideo->palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, Qt::white);
    pnlVideo->setPalette(dark);
    // Page 0 is the waiting text and page 1 the live picture; tmrCameraTimer switches by number,
    // so the order of the two addWidget calls matters.
    d->stack = new QStackedLayout(pnlVideo);
    auto *waiting = new QWidget(pnlVideo);
    auto *waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addStretch(1);
    lblCameraState = new QLabel(QStringLiteral("Camera is being loaded"), waiting);
    lblCameraState->setObjectName(QStringLiteral("lblCameraState"));
    lblCameraState->setAlignment(Qt::AlignCenter);
    lblCameraState->setWordWrap(true);
    waitingLayout->addWidget(lblCameraState);
    aniWaiting = new QProgressBar(waiting);
    aniWaiting->setObjectName(QStringLiteral("aniWaiting"));
    aniWaiting->setRange(0, 0); // a busy indicator
    aniWaiting->setTextVisible(false);
    aniWaiting->setMaximumHeight(12);
    waitingLayout->addWidget(aniWaiting);
    waitingLayout->addStretch(1);
    d->stack->addWidget(waiting);
    auto *live = new QVideoWidget(pnlVideo);
    live->setObjectName(QStringLiteral("vidLive"));
    vidLive = live;
    d->stack->addWidget(live);
    layout->addWidget(pnlVideo, 1);

    auto *controls = new QHBoxLayout;
    btnRecord = new QPushButton(QStringLiteral("Record"), this);
    btnRecord->setObjectName(QStringLiteral("btnRecord"));
    btnStop = new QPushButton(QStringLiteral("Stop"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    // Record stays off until a camera has been opened, Stop until a recording runs.
    btnRecord->setEnabled(false);
    btnStop->setEnabled(false);
    for (QPushButton *b : {btnRecord, btnStop}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and would take the
        // Enter key from Save when they have the focus.
        b->setAutoDefault(false);
        controls->addWidget(b);
    }
    controls->addStretch(1);
    layout->addLayout(controls);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    auto *general = new QWidget;
    auto *generalLayout = new QFormLayout(general);
    edtTitle = new QLineEdit(general);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    generalLayout->addRow(QStringLiteral("Title of the video"), edtTitle);
    pages->addTab(general, QStringLiteral("  General  "));
    auto *advanced = new QWidget;
    auto *advancedLayout = new QFormLayout(advanced);
    cmbxCaptureList = new QComboBox(advanced);
    cmbxCaptureList->setObjectName(QStringLiteral("cmbxCaptureList"));
    advancedLayout->addRow(QStringLiteral("Camera"), cmbxCaptureList);
    pages->addTab(advanced, QStringLiteral("Advanced"));
    layout->addWidget(pages);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnSave);
    layout->addLayout(bottom);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    tmrCamera = new QTimer(this);
    tmrCamera->setObjectName(QStringLiteral("tmrCamera"));
    // The camera is opened two seconds after the first show, so the window can appear with its
    // waiting text before that work starts.
    tmrCamera->setInterval(2000);
    tmrCamera->setSingleShot(true);
    tmrSeconds = new QTimer(this);
    tmrSeconds->setObjectName(QStringLiteral("tmrSeconds"));
    tmrSeconds->setInterval(1000);

    connect(tmrCamera, &QTimer::timeout, this, &TfrmCaptureVideo::tmrCameraTimer);
    connect(tmrSeconds, &QTimer::timeout, this, [this] {
        ++m_seconds;
        StatusBar1->showMessage(QStringLiteral("%1 seconds").arg(m_seconds));
    });
    connect(btnRecord, &QPushButton::clicked, this, &TfrmCaptureVideo::btnRecordClick);
    connect(btnStop, &QPushButton::clicked, this, &TfrmCaptureVideo::btnStopClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmCaptureVideo::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmCaptureVideo::reject);

    // The recording goes into the temporary folder; QMediaRecorder adds its own extension.
    m_recordingFile = TFileUtils::CreateTempFileName(QStringLiteral(".mp4"));
    // Filled before the signal is connected, so that choosing the first entry does not run
    // cmbxCaptureListChange.
    FillDevices();
    connect(cmbxCaptureList, &QComboBox::currentIndexChanged, this, &TfrmCaptureVideo::cmbxCaptureListChange);
    resize(360, 460);
}

TfrmCaptureVideo::~TfrmCaptureVideo()
{
    if (d->recorder)
        d->recorder->stop();
    // A std::thread destroyed while joinable ends the program. The join waits for a running
    // conversion to finish.
    if (d->conversion.joinable())
        d->conversion.join();
}

void TfrmCaptureVideo::SetMediaFolder(const QString &folder)
{
    m_mediaFolder = folder;
    // A missing folder is created at once; an empty name is only stored.
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

bool TfrmCaptureVideo::CameraFound() const
{
    return !Impl::cameras().isEmpty();
}

void TfrmCaptureVideo::FillDevices()
{
    cmbxCaptureList->clear();
    cmbxCaptureList->addItems({QStringLiteral("Default"), QStringLiteral("None")});
    for (const QCameraDevice &device : Impl::cameras())
        cmbxCaptureList->addItem(device.description());
    // Entry 1 is "None", the choice when the system has no default camera. Otherwise the loop
    // selects the default camera by its description: as the first camera in the list it is entry
    // 2, after "Default" and "None".
    cmbxCaptureList->setCurrentIndex(1);
    const QString current = QMediaDevices::defaultVideoInput().description();
    d->deviceName = current.isEmpty() ? QStringLiteral("None") : current;
    for (int i = 0; i < cmbxCaptureList->count(); ++i)
        if (!current.isEmpty() && cmbxCaptureList->itemText(i).compare(current, Qt::CaseInsensitive) == 0)
            cmbxCaptureList->setCurrentIndex(i);
}

void TfrmCaptureVideo::cmbxCaptureListChange()
{
    // A device that cannot be opened leaves the capture as it was.
    const QString name = cmbxCaptureList->currentText();
    const QCameraDevice device = Impl::deviceFor(name);
    // Both "None" and an unknown name give a null device, but only "None" is a valid choice.
    if (device.isNull() && name != QLatin1String("None"))
        return;
    // Before the camera is opened only the name is kept, and tmrCameraTimer reads it. During a
    // recording the running camera is not exchanged either.
    d->deviceName = name;
    if (d->camera && !m_recording) {
        d->camera->stop();
        // With "None" the camera is released, and Record goes off because there is nothing left to
        // record from.
        if (device.isNull()) {
            d->camera.reset();
            btnRecord->setEnabled(false);
            return;
        }
        d->camera->setCameraDevice(device);
        d->camera->start();
    }
}

void TfrmCaptureVideo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window gets a show event each time it is shown again; the camera timer must start only the
    // first time.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmCaptureVideo::FormShow()
{
    tmrCamera->start();
}

void TfrmCaptureVideo::tmrCameraTimer()
{
    tmrCamera->stop();
    aniWaiting->hide();
    const QCameraDevice device = Impl::deviceFor(d->deviceName);
    // The waiting page stays in view and its label gives the reason, with the busy bar already
    // hidden.
    if (device.isNull()) {
        lblCameraState->setText(CameraFound() ? QStringLiteral("No camera is chosen (see Advanced).")
                                              : QStringLiteral("No camera was found on this computer."));
        StatusBar1->showMessage(lblCameraState->text());
        return;
    }
    d->camera = std::make_unique<QCamera>(device);
    d->session.setCamera(d->camera.get());
    // The cast holds because the constructor creates vidLive as a QVideoWidget.
    d->session.setVideoOutput(static_cast<QVideoWidget *>(vidLive));
    // Without a microphone the session gets no audio input.
    if (!QMediaDevices::defaultAudioInput().isNull()) {
        d->audio = std::make_unique<QAudioInput>();
        d->session.setAudioInput(d->audio.get());
    }
    connect(d->camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
        plat::ShowMessage(text);
    });
    d->camera->start();
    // Only now is there a picture to show and something to record.
    d->stack->setCurrentIndex(1);
    btnRecord->setEnabled(true);
}

void TfrmCaptureVideo::btnRecordClick()
{
    // btnSaveClick also calls this, and there the disabled Record button gives no protection
    // against a missing camera.
    if (!d->camera) {
        plat::ShowMessage(QStringLiteral("No camera was found on this computer."));
        return;
    }
    // Each recording is made anew on the same temporary file, replacing the one before.
    d->recorder = std::make_unique<QMediaRecorder>();
    // An intermediate format only: ConvertToMp4 encodes picture and sound again when the video is
    // saved.
    QMediaFormat format(QMediaFormat::MPEG4);
    format.setVideoCodec(QMediaFormat::VideoCodec::H264);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    d->recorder->setMediaFormat(format);
    d->recorder->setOutputLocation(QUrl::fromLocalFile(m_recordingFile));
    connect(d->recorder.get(), &QMediaRecorder::errorOccurred, this,
            [](QMediaRecorder::Error, const QString &text) { plat::ShowMessage(text); });
    d->session.setRecorder(d->recorder.get());
    d->recorder->record();
    m_recording = true;
    // The count starts from zero for each recording, and tmrSeconds adds one a second.
    m_seconds = 0;
    tmrSeconds->start();
    btnRecord->setEnabled(false);
    btnStop->setEnabled(true);
}

void TfrmCaptureVideo::btnStopClick()
{
    m_recording = false;
    if (d->recorder) {
        d->recorder->stop();
        // The recorder may write to another name than the one asked for, so its actual location is
        // what Save converts; an empty answer keeps the requested name.
        const QString actual = d->recorder->actualLocation().toLocalFile();
        if (!actual.isEmpty())
            m_recordingFile = actual;
    }
    tmrSeconds->stop();
    m_recorded = true;
    // The camera may have been given up meanwhile, so Record comes back only when there is one.
    btnRecord->setEnabled(d->camera != nullptr);
    btnStop->setEnabled(false);
}

void TfrmCaptureVideo::btnSaveClick()
{
    // A second conversion must not start while the first one runs.
    if (m_converting)
        return;
    // Save during a recording ends it first, so m_recorded is true at the check below.
    if (m_recording)
        btnStopClick();
    if (!m_recorded) {
        const int answer = plat::AskQuestion(QStringLiteral("Do you want to record a video before you close this dialog?"),
                                             plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Information);
        // Yes starts recording and leaves the dialog open, so Save has to be pressed again
        // afterwards; any other answer closes it without a video.
        if (answer == plat::mrYes)
            btnRecordClick();
        else
            done(2);
        return;
    }
    const QString name = media_rules::VideoFileName(edtTitle->text());
    if (name.isEmpty()) {
        plat::ShowMessage(QStringLiteral("Please specify a title of the video"));
        // The title field is on the first tab, which may be hidden behind Advanced; it has to be
        // in view to take the focus.
        pages->setCurrentIndex(0);
        edtTitle->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 0);"));
        edtTitle->setFocus();
        return;
    }
    QString folder = m_mediaFolder;
    // Folder "/srv/media" and name "trip.mp4" give "/srv/media/trip.mp4". With no media folder
    // set, the bare name is relative to the working directory.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const QString destination = folder + name;
    // SaveVideoAs replaces the destination without asking, so the question has to come here; No is
    // the default answer.
    if (QFileInfo::exists(destination)
        && plat::AskQuestion(QStringLiteral("The file %1 exists already. Replace it?").arg(destination),
                             plat::pbYes | plat::pbNo, plat::pbNo)
               != plat::mrYes)
        return;
    m_converting = true;
    btnSave->setEnabled(false);
    btnCancel->setEnabled(false);
    btnRecord->setEnabled(false);
    StatusBar1->showMessage(QStringLiteral("Converting the video..."));
    // A failed conversion leaves its ended thread joinable, and assigning over a joinable
    // std::thread ends the program. The wait is short, since the thread posts its result as its
    // last act.
    if (d->conversion.joinable())
        d->conversion.join();
    // The thread works on copies, because widgets may only be read on the window's thread.
    const QString recording = m_recordingFile;
    const QString title = edtTitle->text().trimmed();
    QPointer<TfrmCaptureVideo> self(this);
    d->conversion = std::thread([self, recording, destination, title] {
        const TVideoSave saved = SaveVideoAs(recording, destination, title);
        // The call is queued to the application object, so the lambda runs on the main thread;
        // self is null there if the dialog has been destroyed meanwhile, and the result is then
        // dropped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, saved, destination] {
                if (self)
                    self->conversionDone(saved.ok, destination, saved.error);
            },
            Qt::QueuedConnection);
    });
}

void TfrmCaptureVideo::conversionDone(bool ok, const QString &destination, const QString &error)
{
    m_converting = false;
    btnSave->setEnabled(true);
    btnCancel->setEnabled(true);
    btnRecord->setEnabled(d->camera != nullptr);
    StatusBar1->clearMessage();
    // After a failure the dialog stays open with its recording, so the user can press Save again.
    if (!ok) {
        plat::ShowMessage(error);
        return;
    }
    // Set before done, so the result file is known by the time the dialog reports 1.
    m_resultFile = destination;
    done(1);
}

void TfrmCaptureVideo::closeEvent(QCloseEvent *event)
{
    // The dialog has to stay until conversionDone has reported the result.
    if (m_converting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmCaptureVideo::reject()
{
    // The Escape key comes here without the Cancel button, so disabling that button is not enough.
    // QDialog's close handling calls this too, so closing the window also ends with 2.
    if (m_converting)
        return;
    done(2);
}
