#pragma once
// TfrmComments: the small dialog "Checking for comments..." that reads the comment mails of every
// FTP blog with comment mail switched on into the post store (publishing/CommentMails.h), shows
// the subject of the mail being read and the count found, and closes when done.
//
// The mailboxes are read on a worker thread; the dialog and the window behind it keep painting
// and answering while the servers are slow. Shown, it starts the check from its timer once it is
// painted; CheckComments runs the same check without showing it and returns when it is done.
#include <QDialog>

#include <memory>
#include <vector>

#include "publishing/CommentMails.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TBlogs;

class TfrmComments : public QDialog {
    Q_OBJECT
public:
    explicit TfrmComments(QWidget *owner = nullptr);
    ~TfrmComments() override;

    // The blogs whose mailboxes are read (copied; the caller keeps its accounts).
    void SetBlogs(const TBlogs &blogs);
    QString DataFolder; // of the post store, ending with "/"
    QString CaFile;     // certificates to trust in place of the system's (empty: the system's)

    // Runs the check (not again while it runs); answers the number of comment mails seen.
    int CheckComments();
    int FoundCount() const { return FFound; }
    int StoredCount() const { return FStored; }
    bool Running() const { return FRunning; }
    QStringList Errors() const { return FErrors; } // one line per mailbox that failed
    bool Cancelled() const { return FCancelled; }
    // What the check did, for the user: the comments found and stored, a cancel, the failures.
    QString Report() const;
    // "Cancel": the running check ends after the mail being read (the dialog closes then).
    void btnCancelClick();

    QLabel *lblEmailSubject = nullptr;
    QLabel *lblFoundComments = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnCancel = nullptr;
    QTimer *tmrCheckEmail = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void showFound(int count);
    void tmrCheckEmailTimer();

    std::vector<TCommentMailbox> FMailboxes;
    std::shared_ptr<TCommentMailCheck> FCheck; // while it runs
    QStringList FErrors;
    bool FCancelled = false;
    int FFound = 0;
    int FStored = 0;
    bool FRunning = false;
};
