/*
 * Runs the comment mail check on a worker thread and shows its progress in a small modal dialog.
 * Showing the dialog starts a timer, whose first tick calls CheckComments and then closes the
 * dialog. CheckComments waits in a local event loop, so the user can still press Cancel or Escape
 * meanwhile. FRunning marks that time: it blocks a second check and holds back closing, while
 * FCheck gives the cancel button access to the running check. SetBlogs, DataFolder and CaFile must
 * be set before the check starts, because it copies them then.
 */
#include "publishing/ui/formComments.h"

#include "publishing/Blogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

TfrmComments::TfrmComments(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmComments"));
    setWindowTitle(QStringLiteral("Checking for comments..."));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);
    resize(380, 120);
    auto *layout = new QVBoxLayout(this);
    lblEmailSubject = new QLabel(this);
    lblEmailSubject->setObjectName(QStringLiteral("lblEmailSubject"));
    // Subjects are written by strangers: shown as the text they are.
    lblEmailSubject->setTextFormat(Qt::PlainText);
    lblEmailSubject->setMinimumWidth(340);
    lblFoundComments = new QLabel(this);
    lblFoundComments->setObjectName(QStringLiteral("lblFoundComments"));
    lblFoundComments->setTextFormat(Qt::PlainText);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    // The range 0 to 1 with value 0 draws an empty bar; a range of 0 to 0 would show Qt's moving
    // busy indicator.
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    layout->addWidget(lblEmailSubject);
    layout->addWidget(lblFoundComments);
    layout->addWidget(ProgressBar);
    layout->addStretch(1);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Otherwise Enter could press Cancel, since buttons in a QDialog are auto-default.
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmComments::btnCancelClick);
    tmrCheckEmail = new QTimer(this);
    tmrCheckEmail->setObjectName(QStringLiteral("tmrCheckEmail"));
    tmrCheckEmail->setInterval(1000);
    connect(tmrCheckEmail, &QTimer::timeout, this, &TfrmComments::tmrCheckEmailTimer);
    showFound(0);
}

TfrmComments::~TfrmComments() = default;

void TfrmComments::SetBlogs(const TBlogs &blogs) { FMailboxes = CommentMailboxes(blogs); }

void TfrmComments::showFound(int count)
{
    lblFoundComments->setText(QStringLiteral("Found %1 comment[s]").arg(count));
}

void TfrmComments::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!FRunning)
        tmrCheckEmail->start();
}

// Stopping the timer first makes it fire once per show; CheckComments runs an event loop in which
// it would tick again. The result is 1 after a cancelled check as well, so callers tell the two
// apart with Cancelled().
void TfrmComments::tmrCheckEmailTimer()
{
    tmrCheckEmail->stop();
    CheckComments();
    if (isVisible())
        done(1);
}

// The dialog closes by itself once the check is done; closing it earlier would leave the worker
// writing into the store behind the caller's back.
void TfrmComments::closeEvent(QCloseEvent *event)
{
    if (FRunning)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TfrmComments::reject()
{
    // Escape asks the running check to stop; the dialog closes once it has.
    if (FRunning)
        btnCancelClick();
    else
        QDialog::reject();
}

// Only asks the check to stop; CheckComments returns when the worker has ended. Disabling the
// button keeps the request to one per run.
void TfrmComments::btnCancelClick()
{
    if (!FRunning || !FCheck)
        return;
    FCancelled = true;
    FCheck->Cancel();
    btnCancel->setEnabled(false);
    lblEmailSubject->setText(QStringLiteral("Cancelling..."));
}

// A cancelled check still reports its counts, after the cancel sentence. With 3 found and 2 stored
// the text reads "Found 3 comment(s), 2 stored with their posts."
QString TfrmComments::Report() const
{
    QString text = FCancelled ? QStringLiteral("Checking for comments was cancelled. ") : QString();
    if (FFound == 0)
        text += QStringLiteral("No new comments were found.");
    else
        text += QStringLiteral("Found %1 comment(s), %2 stored with their posts.").arg(FFound).arg(FStored);
    if (!FErrors.isEmpty())
        text += QStringLiteral("\n\nThese mailboxes could not be read:\n") + FErrors.join(QLatin1Char('\n'));
    return text;
}

int TfrmComments::CheckComments()
{
    // Reached when the event loop below lets a second call in. It gets the count of the last
    // finished check, or 0 if there was none.
    if (FRunning)
        return FFound;
    FRunning = true;
    FCancelled = false;
    FErrors.clear();
    btnCancel->setEnabled(true);
    showFound(0);
    // Reports are posted to the application object, so posting does not need the dialog to be
    // alive. Each posted call tests self in the dialog's thread before it touches a widget.
    QPointer<TfrmComments> self(this);
    auto check = std::make_shared<TCommentMailCheck>();
    FCheck = check;
    check->DataFolder = DataFolder;
    check->CaFile = CaFile;
    // The worker reports through queued calls: the labels are touched on this thread only.
    check->OnSubject = [self](const QString &subject) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, subject] {
            if (self)
                self->lblEmailSubject->setText(subject);
        });
    };
    check->OnFound = [self](int found) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, found] {
            if (self)
                self->showFound(found);
        });
    };
    check->OnProgress = [self](int position, int maximum) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, position, maximum] {
            if (self) {
                // The maximum goes first because QProgressBar ignores a value outside its range: 5
                // of 10 would be dropped while the range is still 0 to 1.
                self->ProgressBar->setMaximum(maximum);
                self->ProgressBar->setValue(position);
            }
        });
    };
    // The worker gets its own copy, so a SetBlogs call during the check cannot change the list it
    // walks through.
    const std::vector<TCommentMailbox> mailboxes = FMailboxes;
    QEventLoop loop;
    QThread *worker = QThread::create([check, mailboxes] { check->Run(mailboxes); });
    // loop lives in this thread, so quit arrives as a queued call. Even a worker that ends before
    // exec starts is noticed, once the loop runs.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // finished is emitted shortly before the thread really ends, and a QThread must not be deleted
    // while it runs.
    worker->wait();
    delete worker;
    // They are delivered before the final texts are set, so a late subject cannot replace "All
    // done".
    QCoreApplication::sendPostedEvents(); // the worker's last reports
    FFound = check->FoundCount;
    FStored = check->StoredCount;
    FErrors = check->Errors;
    FCheck.reset();
    showFound(FFound);
    lblEmailSubject->setText(QStringLiteral("All done"));
    btnCancel->setEnabled(false);
    FRunning = false;
    return FFound;
}
