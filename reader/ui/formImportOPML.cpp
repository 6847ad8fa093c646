/*
 * Runs the import in a worker thread and keeps the dialog open until it has ended. Showing the
 * dialog starts a one-shot timer, which calls StartImport; the worker's reports then come back to
 * the user interface thread through Synchronize. m_thread says that an import was started and
 * m_done that it is over, and together they decide whether the dialog may close. ImportDone is the
 * common end of success and failure.
 */
#include "reader/ui/formImportOPML.h"

#include "feeds/ImportOPMLThread.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmImportOPML::TfrmImportOPML(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmImportOPML"));
    setWindowTitle(QStringLiteral("Import OPML"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *title = new QLabel(QStringLiteral("Import Opml"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    lblSyncronise = new QLabel(this);
    lblSyncronise->setObjectName(QStringLiteral("lblSyncronise"));
    pgCurrent = new QProgressBar(this);
    pgCurrent->setObjectName(QStringLiteral("pgCurrent"));
    pgCurrent->setValue(0);
    auto *group = new QGroupBox(QStringLiteral("Importing"), this);
    mStatus = new QPlainTextEdit(group);
    mStatus->setObjectName(QStringLiteral("mStatus"));
    mStatus->setReadOnly(true);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(mStatus);
    btnAbort = new QPushButton(QStringLiteral("Cancel"), this);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One shot after a second, so the dialog is on screen before the import begins.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAbort);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(lblSyncronise);
    layout->addWidget(pgCurrent);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    resize(420, 320);

    connect(Timer1, &QTimer::timeout, this, &TfrmImportOPML::StartImport);
    connect(btnAbort, &QPushButton::clicked, this, [this] {
        if (m_done)
            accept(); // after the import the button reads "Ok"
    });
}

TfrmImportOPML::~TfrmImportOPML()
{
    if (m_thread && m_thread->Started() && !m_thread->Finished())
        m_thread->WaitFor(); // the import runs to its end: it owns the store until then
}

void TfrmImportOPML::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog hidden and shown again after the start must not schedule another import.
    if (!m_thread)
        Timer1->start();
}

void TfrmImportOPML::reject()
{
    // Esc and the close box do not leave while the import runs.
    if (m_done || !m_thread)
        QDialog::reject();
}

void TfrmImportOPML::StartImport()
{
    // StartImport may be called directly while the timer is still waiting. Stopping it, together
    // with the m_thread check, keeps the import to a single run.
    Timer1->stop();
    if (m_thread)
        return;
    // FileName and Store are taken at this moment, so both must be set before the dialog is shown
    // or StartImport is called.
    m_thread = std::make_unique<TImportOPMLThread>(FileName);
    m_thread->store = Store;
    // The widgets may only be touched on the user interface thread. Capturing the arguments by
    // reference works because Synchronize returns only after the call has run.
    m_thread->OnProgress = [this](TImportOPMLThread *, const QString &text, int position, int maximum) {
        TThread::Synchronize([&] { ImportProgress(text, position, maximum); });
    };
    m_thread->OnDone = [this](TImportOPMLThread *) { TThread::Synchronize([this] { ImportDone(); }); };
    // A file that cannot be read ends the thread without its done report: the dialog must still
    // be closable, and say why.
    m_thread->OnTerminate = [this](TThread *thread) {
        // After a normal import the done report has already set m_done, and the summary is not
        // built a second time.
        if (!m_done)
            ImportDone();
        // Must follow ImportDone, which fills the same box with "Done importing"; the error text
        // replaces that.
        if (!thread->FatalException.isEmpty())
            mStatus->setPlainText(thread->FatalException);
    };
    m_thread->Start();
}

void TfrmImportOPML::ImportProgress(const QString &text, int position, int maximum)
{
    lblSyncronise->setText(text.trimmed());
    // The newest report goes on top: "A" followed by "B" gives "B" above "A". The first one is set
    // alone, so no empty line is left at the bottom.
    mStatus->setPlainText(mStatus->toPlainText().isEmpty() ? text : text + u'\n' + mStatus->toPlainText());
    pgCurrent->setValue(position);
    pgCurrent->setMaximum(maximum);
}

// Setting m_done is what lets the button, Esc and the close box work. The counts are read from the
// thread object, which m_thread keeps alive after the thread has ended.
void TfrmImportOPML::ImportDone()
{
    m_done = true;
    btnAbort->setText(QStringLiteral("Ok"));
    // What came in, so that the user knows the import did something.
    const int feeds = m_thread ? m_thread->feedsSaved : 0;
    const int categories = m_thread ? m_thread->categoriesSaved : 0;
    // Each noun follows its own count: 1 feed and 2 categories give "1 subscription in 2
    // categories imported."
    const QString summary = QStringLiteral("%1 %2 in %3 %4 imported.")
                                .arg(feeds)
                                .arg(feeds == 1 ? QStringLiteral("subscription") : QStringLiteral("subscriptions"))
                                .arg(categories)
                                .arg(categories == 1 ? QStringLiteral("category") : QStringLiteral("categories"));
    lblSyncronise->setText(summary);
    mStatus->setPlainText(QStringLiteral("Done importing\n") + summary);
    // Fills the bar even when the last progress report stopped short of the maximum.
    pgCurrent->setValue(pgCurrent->maximum());
    btnAbort->setFocus();
}
