#pragma once
// The two progress windows: TfrmProgress, which the user opens to watch a subscription update (one
// row per feed worker, the phase, a bar, Abort and Hide), with its rows TfrmThreadTitleUrl; and
// TfrmSmallProgress, a one-line "please wait" window with a bar.
//
// The update window is settled 2 seconds after each showing; the main form passes progress to it
// only then (and only while it is visible).
#include <QDialog>
#include <QFrame>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QProgressBar;
class QTimer;
namespace Ui {
class TfrmProgress;
}

class TfrmThreadTitleUrl : public QFrame {
    Q_OBJECT
public:
    explicit TfrmThreadTitleUrl(int row, QWidget *parent = nullptr);

    void SetTitle(const QString &text);
    // Shown shortened to the row's width (plat::ShortenUrl).
    void SetUrl(const QString &text);
    QString Title() const { return FTitle; }
    QString Url() const { return FUrl; }

    QLabel *lblTitle = nullptr;
    QLabel *lblUrl = nullptr;
    QLabel *lblThread = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showTexts();
    QString FTitle;
    QString FUrl;
};

class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget *owner = nullptr);
    ~TfrmProgress() override;

    // The setters only mark what changed: the update's reports come many per second while the
    // event loop turns, and one paint per turn shows them all.
    void SetMaximum(int value);
    void SetPosition(int value);
    // A text that opens a phase changes the header and explanation; every text becomes the status.
    void SetStatus(const QString &text);
    void ShowSourceRow(const QString &url, const QString &title, int workerNumber);
    // The row of the worker, made visible: row n for workers 2 to 6, row 1 for any other number.
    TfrmThreadTitleUrl *GetRow(int workerNumber);
    void HideRows();
    void SetBackground(const QColor &) {}
    // Whether the window has been showing for its settling time.
    bool Settled() const { return FSettled; }
    // Settles at once (for pictures and tests that need no wait).
    void Settle();
    QString Status() const { return FStatus; }
    int Maximum() const { return FMaximum; }
    int Position() const { return FPosition; }
    bool Aborting() const;

    // Called by Abort (its first press; the button is then off until the window goes).
    std::function<void()> OnAbort;

    // The controls (the designer file's names).
    QLabel *Image1 = nullptr;
    QLabel *lblHeader = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblSyncronise = nullptr;
    QProgressBar *pgCurrent = nullptr;
    QPushButton *btnAbort = nullptr;
    QPushButton *btnHide = nullptr;
    QProgressBar *pbAborting = nullptr;
    QLabel *lblAbort = nullptr;
    TfrmThreadTitleUrl *rows[6] = {};
    QTimer *Timer1 = nullptr;
    QTimer *tmrAborting = nullptr;

    void btnAbortClick();
    void btnHideClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showStatus();
    std::unique_ptr<Ui::TfrmProgress> ui;
    int FMaximum = 0;
    int FPosition = 0;
    QString FStatus;
    bool FSettled = false;
};

class TfrmSmallProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSmallProgress(QWidget *owner = nullptr);

    void SetText(const QString &text);
    void SetProgress(int maximum, int position);
    void SetBackground(const QColor &) {}

    QLabel *lblText = nullptr;
    QProgressBar *pgbLoading = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
};
