#pragma once
// TfrmCaptureVideo: the modal tool window "Capture Video" of the post editor. It shows the
// camera's live picture, records video and sound into a temporary file, and on Save converts the
// recording with ffmpeg into an MP4 file (H.264 video, AAC sound, the index at the front, the
// title in the metadata: a file browsers play in an HTML5 <video>, where Flash video once was)
// named after the title, in the blog's media folder. The conversion runs off the window's thread.
//
// Without a camera the window says so and Record stays off. Live capture cannot be tested on
// machines without a camera; the conversion and the window's other roads are.
#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QWidget;

class TfrmCaptureVideo : public QDialog {
public:
    explicit TfrmCaptureVideo(QWidget *owner);
    ~TfrmCaptureVideo() override;

    // Keeps the folder; creates it with its parents when missing.
    void SetMediaFolder(const QString &folder);
    // The saved video's path after ShowModal answered 1; "" otherwise.
    QString ResultFile() const { return m_resultFile; }
    QString RecordingFile() const { return m_recordingFile; }
    bool CameraFound() const;
    bool Converting() const { return m_converting; }

    QWidget *pnlVideo;
    QLabel *lblCameraState;
    QProgressBar *aniWaiting;
    QWidget *vidLive;
    QPushButton *btnRecord;
    QPushButton *btnStop;
    QTabWidget *pages;
    QLineEdit *edtTitle;
    QComboBox *cmbxCaptureList;
    QPushButton *btnCancel;
    QPushButton *btnSave;
    QStatusBar *StatusBar1;
    QTimer *tmrCamera;
    QTimer *tmrSeconds;

    void FillDevices();
    void cmbxCaptureListChange();
    void FormShow();
    void tmrCameraTimer();
    void btnRecordClick();
    void btnStopClick();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void conversionDone(bool ok, const QString &destination, const QString &error);

    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_mediaFolder;
    QString m_recordingFile;
    QString m_resultFile;
    bool m_recording = false;
    bool m_recorded = false;
    bool m_converting = false;
    bool m_shown = false;
    int m_seconds = 0;
};
