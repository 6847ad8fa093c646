#pragma once
// TfrmRecordPodCast: the "Record" dialog. Records a podcast from a sound input into a working MP3
// file, plays it back, and saves it with an ID3v1 tag into the blog's media folder. The post editor
// sets the prefix (the blog's name) and the folder, shows it modally and, after OK, rebuilds its
// menu of the blog's audio files.
//
// A title typed into the file-name box never leaves the target folder (no separators, no "..");
// a path chosen in the save dialog stays as chosen. An existing file is replaced only when the
// user says so.
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;
class TqxMediaRecorder;

class TfrmRecordPodCast : public QDialog {
public:
    explicit TfrmRecordPodCast(QWidget *owner);
    ~TfrmRecordPodCast() override;

    void SetPrefix(const QString &prefix) { m_prefix = prefix; }
    // Stores the folder, creates it when missing; the save dialog starts there.
    void SetFolder(const QString &folder);
    QString Folder() const { return m_folder; }
    QString WorkingFile() const { return m_workingFile; }
    // The file the last save wrote ("" when none).
    QString SavedFile() const { return m_savedFile; }
    bool Unsaved() const { return m_unsaved; }
    TqxMediaRecorder &Recorder() { return *m_recorder; }
    // The clock of the default file name (the current time unless set).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    QTabWidget *pages;
    QWidget *Image;
    QPushButton *btnRecord;
    QPushButton *btnPause;
    QPushButton *btnStop;
    QPushButton *btnPlay;
    QLabel *lblTime;
    QLineEdit *fileNameMp3;
    QPushButton *btnBrowse;
    QComboBox *cmbxDevices;
    QComboBox *cmbxInputs;
    QLineEdit *edtArtist;
    QLineEdit *edtYear;
    QComboBox *cmbxGenres;
    QLineEdit *edtTitle;
    QPlainTextEdit *mComment;
    QPushButton *btnSave;
    QPushButton *btnCancel;
    QTimer *recordTimer;

    void FormShow();
    void btnRecordClick();
    void btnPauseClick();
    void btnStopClick();
    void btnPlayClick();
    void btnSaveClick();
    void cmbxDevicesChange();
    void recordTimerTimer();
    // Saves the recording with its tag; false when nothing was saved.
    bool SaveRecording();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void drawSpectrum(bool black);

    std::unique_ptr<TqxMediaRecorder> m_recorder;
    QString m_workingFile;
    QString m_folder;
    QString m_prefix;
    QString m_savedFile;
    int m_elapsed = 0;
    bool m_unsaved = false;
    bool m_shown = false;
};
