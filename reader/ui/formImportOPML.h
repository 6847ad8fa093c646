#pragma once
// "Import OPML": runs the OPML import over a file the main window chose and shows its progress.
// Use: FileName, Store set, exec(); the import starts a second after the dialog shows (or at once
// through StartImport). "Cancel" does not stop the import; when it is done the button reads "Ok".
#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TCustomStorage;
class TImportOPMLThread;

class TfrmImportOPML : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportOPML(QWidget *owner = nullptr);
    ~TfrmImportOPML() override;

    QString FileName;
    TCustomStorage *Store = nullptr; // not owned; used by the import thread alone while it runs

    void StartImport();
    bool ImportFinished() const { return m_done; }

    QLabel *lblSyncronise = nullptr;
    QProgressBar *pgCurrent = nullptr;
    QPlainTextEdit *mStatus = nullptr;
    QPushButton *btnAbort = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void ImportProgress(const QString &text, int position, int maximum);
    void ImportDone();
    std::unique_ptr<TImportOPMLThread> m_thread;
    bool m_done = false;
};
