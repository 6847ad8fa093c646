/*
 * Lets the user choose sources and scans them in the background to build up a vocabulary base.
 * StartScan creates one analyser on the base and starts the mail thread; AnalyseThreadTerminated
 * then starts the documents thread and after it the web cache thread, so the three share the
 * analyser one at a time. Their reports reach the labels and the bar through ThreadProgress. When
 * the last thread ends, the base is saved, the dialog hides and OnScanDone tells the owner.
 * SetVocaBase has to be called before a scan.
 */
#include "reader/ui/frmVocaBuilderOne.h"

#include "core/Stringutils.h"
#include "feeds/VocaBase.h"
#include "feeds/VocaBaseAnalyser.h"
#include "platform/ui/Prompter.h"

#include "ui_frmVocaBuilderOne.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

// The text names the buttons and what they do, so it has to change together with the loop in
// StartScan.
const QString kFirefoxLocked = QStringLiteral(
    "Quillbox can't read the FireFox cache\r\rPlease close all instances of FireFox and click RETRY. If you want to "
    "continue without reading the cache \rclick OK. CANCEL will stop the the process altogether.");

void SetBold(QLabel *label, bool bold)
{
    // Works on a copy of the label's font, so family and size are kept.
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

TformVocaBuilder::TformVocaBuilder(QWidget *owner) : TfrmWizard(owner), ui(std::make_unique<Ui::frmVocaBuilderOne>())
{
    setObjectName(QStringLiteral("formVocaBuilder"));
    setWindowTitle(QStringLiteral("What have you been Reading?"));
    // The form is set up on a page of its own, which is then placed in the layout of the wizard
    // base class.
    auto *page = new QWidget(pnlPage);
    ui->setupUi(page);
    lytPage->addWidget(page);

    // These members point to the form's own widgets, so that code outside can reach them without
    // ui.
    pnlBasic = ui->pnlBasic;
    pnlAdvanced = ui->pnlAdvanced;
    pnlProgress = ui->pnlProgress;
    chkOverallAnalyseEmail = ui->chkOverallAnalyseEmail;
    chkOverallWebcache = ui->chkOverallWebcache;
    chkOverallMyDocuments = ui->chkOverallMyDocuments;
    chkAnalyseEmails = ui->chkAnalyseEmails;
    chkAnalyseEmailOutlook = ui->chkAnalyseEmailOutlook;
    chkAnalyseOutLookExpress = ui->chkAnalyseOutLookExpress;
    chkAnalyseThunderBird = ui->chkAnalyseThunderBird;
    chkWebCache = ui->chkWebCache;
    chkAnalyseIECache = ui->chkAnalyseIECache;
    chkAnalyseFireFox = ui->chkAnalyseFireFox;
    chkAnalyseOpera = ui->chkAnalyseOpera;
    chkMyDocuments = ui->chkMyDocuments;
    prbrProgress = ui->prbrProgress;
    lblEmailProgress = ui->lblEmailProgress;
    lblWebCacheProgress = ui->lblWebCacheProgress;
    lblMyDocumentsProgress = ui->lblMyDocumentsProgress;

    btnNext->setText(QStringLiteral("Scan"));
    connect(btnNext, &QPushButton::clicked, this, [this] { StartScan(); });
    btnBack->hide();

    // This and the next two are replaceable functions. They read Folders when called, so folders
    // set after construction still count. Outlook counts as installed when its mail folder is set
    // and exists; the other names are looked up by TStringutils.
    IsSourceInstalled = [this](const QString &name) {
        if (name == QLatin1String("outlook"))
            return !Folders.mailFolder.isEmpty() && QFileInfo::exists(Folders.mailFolder);
        return TStringutils::IsMailClientInstalled(name);
    };
    MakeAnalyser = [](TVocaBase *base) { return std::make_unique<TVocaBaseAnalyser>(base); };
    CanReadFirefoxCache = [this] { return plat::CanReadFirefoxCache(Folders.firefoxProfiles); };

    connect(ui->btnAdvanced, &QPushButton::clicked, this, [this] { btnAdvancedClick(); });
    connect(ui->btnSimple, &QPushButton::clicked, this, [this] { btnSimpleClick(); });
    // Connected to clicked, not toggled: clicked is not emitted by setChecked, so a handler can
    // set its partner box without starting the partner's handler in turn.
    connect(chkOverallAnalyseEmail, &QCheckBox::clicked, this, [this] { chkOverallAnalyseEmailClick(); });
    connect(chkAnalyseEmails, &QCheckBox::clicked, this, [this] { chkAnalyseEmailsClick(); });
    connect(chkOverallWebcache, &QCheckBox::clicked, this, [this] { chkOverallWebcacheClick(); });
    connect(chkWebCache, &QCheckBox::clicked, this, [this] { chkWebCacheClick(); });
    connect(chkOverallMyDocuments, &QCheckBox::clicked, this, [this] { chkOverallMyDocumentsClick(); });
    connect(chkMyDocuments, &QCheckBox::clicked, this, [this] { chkMyDocumentsClick(); });
    // Comes after the box members are assigned, because it copies those pointers into the maps.
    FormCreate();
}

TformVocaBuilder::~TformVocaBuilder()
{
    // The threads use FAnalyser and call back into this object, so they must end before any member
    // is destroyed.
    StopThreads();
}

void TformVocaBuilder::FormCreate()
{
    // The keys are the names IsSourceInstalled is asked about.
    FMailClients = {{QStringLiteral("outlook"), chkAnalyseEmailOutlook},
                    {QStringLiteral("outlook express"), chkAnalyseOutLookExpress},
                    {QStringLiteral("thunderbird"), chkAnalyseThunderBird}};
    FBrowsers = {{QStringLiteral("firefox"), chkAnalyseFireFox},
                 {QStringLiteral("internet explorer"), chkAnalyseIECache},
                 {QStringLiteral("opera"), chkAnalyseOpera}};
    // The index is the step number used by ShowStepProgress, and the label numbers do not follow
    // it: step 1 takes lblStep30 and step 2 lblStep20.
    FSteps[0] = {ui->lblStep10, ui->lblEmailProgress};
    FSteps[1] = {ui->lblStep30, ui->lblWebCacheProgress};
    FSteps[2] = {ui->lblStep20, ui->lblMyDocumentsProgress};
    FSteps[3] = {ui->lblStep40, ui->lblStep4};
}

void TformVocaBuilder::showEvent(QShowEvent *event)
{
    TfrmWizard::showEvent(event);
    // A finished scan hides the dialog with the progress panel still up, so the next show returns
    // to the choice of sources. During a scan the progress stays.
    if (!FScanning && pnlProgress->isVisible()) {
        pnlProgress->hide();
        pnlBasic->show();
    }
    EnableInstalledSources();
}

void TformVocaBuilder::EnableInstalledSources()
{
    // Runs at each show and only ever enables: a box enabled once stays so, and the state of the
    // others is left as it is.
    for (const auto &map : {FMailClients, FBrowsers})
        for (const auto &[name, box] : map)
            if (IsSourceInstalled && IsSourceInstalled(name))
                box->setEnabled(true);
}

void TformVocaBuilder::btnCancelClick()
{
    close();
}

void TformVocaBuilder::btnAdvancedClick()
{
    pnlBasic->hide();
    pnlAdvanced->show();
}

void TformVocaBuilder::btnSimpleClick()
{
    pnlAdvanced->hide();
    pnlBasic->show();
}

void TformVocaBuilder::chkOverallAnalyseEmailClick()
{
    // The simple and advanced panels show the same choice, so each handler copies its state to the
    // partner box and to the single sources. Disabled boxes get ticked too, which is why StartScan
    // also checks isEnabled() for some of them.
    const bool on = chkOverallAnalyseEmail->isChecked();
    for (const auto &[name, box] : FMailClients)
        box->setChecked(on);
    chkAnalyseEmails->setChecked(on);
}

void TformVocaBuilder::chkAnalyseEmailsClick()
{
    const bool on = chkAnalyseEmails->isChecked();
    for (const auto &[name, box] : FMailClients)
        box->setChecked(on);
    chkOverallAnalyseEmail->setChecked(on);
}

void TformVocaBuilder::chkOverallWebcacheClick()
{
    const bool on = chkOverallWebcache->isChecked();
    for (const auto &[name, box] : FBrowsers)
        box->setChecked(on);
    chkWebCache->setChecked(on);
}

void TformVocaBuilder::chkWebCacheClick()
{
    const bool on = chkWebCache->isChecked();
    for (const auto &[name, box] : FBrowsers)
        box->setChecked(on);
    chkOverallWebcache->setChecked(on);
}

void TformVocaBuilder::chkOverallMyDocumentsClick()
{
    // Documents have no single sources, so the two boxes only mirror each other.
    chkMyDocuments->setChecked(chkOverallMyDocuments->isChecked());
}

void TformVocaBuilder::chkMyDocumentsClick()
{
    chkOverallMyDocuments->setChecked(chkMyDocuments->isChecked());
}

template <class T>
T *TformVocaBuilder::Start(std::unique_ptr<T> thread)
{
    // Taken before the move, which empties the unique_ptr. The caller keeps this pointer to
    // recognise the thread when it ends.
    T *started = thread.get();
    thread->analyser = FAnalyser.get();
    // This callback and OnTerminate touch widgets, so they have to arrive in the GUI thread.
    thread->OnProgress = [this](TAnalyseThread *sender, int step, const QString &text, int position, int maximum) {
        ThreadProgress(sender, step, text, position, maximum);
    };
    thread->OnTerminate = [this](TThread *sender) { AnalyseThreadTerminated(sender); };
    // Stored before it starts, so StopThreads can find any thread that is running.
    FThreads.push_back(std::move(thread));
    started->Start();
    return started;
}

void TformVocaBuilder::StartScan()
{
    // With no group ticked there is nothing to scan: the dialog hides and OnScanDone is not
    // called.
    if (!chkOverallAnalyseEmail->isChecked() && !chkOverallWebcache->isChecked() &&
        !chkOverallMyDocuments->isChecked()) {
        hide();
        return;
    }
    // Retry tests the cache again, Ok unticks Firefox and scans the rest, and any other answer
    // opens the advanced panel without starting. The cache is not tested when the Firefox box is
    // disabled or unticked.
    while (chkAnalyseFireFox->isEnabled() && chkAnalyseFireFox->isChecked() && !CanReadFirefoxCache()) {
        const int answer = plat::AskQuestion(kFirefoxLocked, plat::pbOk | plat::pbCancel | plat::pbRetry, plat::pbRetry,
                                             windowTitle(), plat::PromptKind::Warning);
        if (answer == plat::mrOk) {
            chkAnalyseFireFox->setChecked(false);
            break;
        }
        if (answer != plat::mrRetry) {
            pnlBasic->hide();
            pnlAdvanced->show();
            pnlAdvanced->raise();
            return;
        }
    }

    // Disabled for the whole scan, so that a second one cannot start on the same threads. It is
    // enabled again on failure below or when the last thread ends.
    btnNext->setEnabled(false);
    try {
        FAnalyser = MakeAnalyser(FVocaBase);
        FAnalyser->ReloadVocaBase();
    } catch (const std::exception &error) {
        // The panels have not been switched yet, so after the message the user is back at the
        // sources and can try again.
        FAnalyser.reset();
        btnNext->setEnabled(true);
        plat::ShowError(QString::fromUtf8(error.what()), windowTitle());
        return;
    }
    FThreadCounter = 0;
    FThreads.clear(); // the threads of an earlier scan have ended
    // Must be set before the first thread starts: AnalyseThreadTerminated returns at once while it
    // is false, and the chain would stop there.
    FScanning = true;
    for (const StepLabels &labels : FSteps) {
        labels.progress->clear();
        SetBold(labels.step, false);
        SetBold(labels.progress, false);
    }
    // The progress takes the place of the sources while the scan runs.
    pnlBasic->hide();
    pnlAdvanced->hide();
    pnlProgress->show();

    auto mail = std::make_unique<TEmailThread>();
    // Both tests are needed, since the group boxes tick disabled sources as well.
    mail->Thunderbird = chkAnalyseThunderBird->isChecked() && chkAnalyseThunderBird->isEnabled();
    mail->Outlook = chkAnalyseEmailOutlook->isChecked() && chkAnalyseEmailOutlook->isEnabled();
    mail->mailFolder = Folders.mailFolder;
    mail->thunderbirdProfiles = Folders.thunderbirdProfiles;
    FEmailThread = Start(std::move(mail));
}

void TformVocaBuilder::ThreadProgress(TAnalyseThread *, int step, const QString &text, int position, int maximum)
{
    // The maximum goes first because QProgressBar ignores a value outside its range. A position of
    // 12 with a maximum of 10 gives 10, and a negative maximum counts as 0.
    prbrProgress->setMaximum(std::max(0, maximum));
    prbrProgress->setValue(std::clamp(position, 0, std::max(0, maximum)));
    ShowStepProgress(step, text);
}

void TformVocaBuilder::ShowStepProgress(int step, const QString &text)
{
    // Copies the labels into plain structs, lets plat::ShowStepProgress work out the new state of
    // all four steps, and writes the result back. Both labels of a step get the same boldness.
    plat::VocaBuilderStep steps[4];
    for (int s = 0; s < 4; ++s) {
        steps[s].bold = FSteps[s].step->font().bold();
        steps[s].progress = FSteps[s].progress->text();
    }
    plat::ShowStepProgress(steps, step, text);
    for (int s = 0; s < 4; ++s) {
        SetBold(FSteps[s].step, steps[s].bold);
        SetBold(FSteps[s].progress, steps[s].bold);
        FSteps[s].progress->setText(steps[s].progress);
    }
}

void TformVocaBuilder::AnalyseThreadTerminated(TThread *thread)
{
    if (!FScanning)
        return; // the dialog is going away
    if (thread == FEmailThread) {
        if (!FEmailThread->Thunderbird || !FEmailThread->Outlook)
            lblEmailProgress->setText(QStringLiteral("Skipped"));
        // Only the pointer is cleared. The thread object stays in FThreads until the next scan or
        // StopThreads, as it is still inside its own callback here.
        FEmailThread = nullptr;
        auto documents = std::make_unique<TMyDocumentsThread>();
        documents->MyDocuments = chkMyDocuments->isChecked();
        documents->documentsFolder = Folders.documentsFolder;
        // Started even when documents are not ticked, with MyDocuments false, because it is the
        // end of this thread that starts the web cache thread.
        FDocumentsThread = Start(std::move(documents));
        ++FThreadCounter;
    } else if (thread == FDocumentsThread) {
        if (!FDocumentsThread->MyDocuments)
            lblMyDocumentsProgress->setText(QStringLiteral("Skipped"));
        FDocumentsThread = nullptr;
        auto pages = std::make_unique<TWebCacheThread>();
        pages->Firefox = chkAnalyseFireFox->isChecked();
        pages->InternetExplorer = chkAnalyseIECache->isChecked();
        pages->pagesFolder = Folders.pagesFolder;
        FWebCacheThread = Start(std::move(pages));
        ++FThreadCounter;
    } else if (thread == FWebCacheThread) {
        if (!FWebCacheThread->Firefox || !FWebCacheThread->InternetExplorer)
            lblWebCacheProgress->setText(QStringLiteral("Skipped"));
        FWebCacheThread = nullptr;
        btnNext->setEnabled(true);
        FScanning = false;
        // Saved before OnScanDone, so that an owner who refreshes there finds the base already
        // written.
        if (FAnalyser)
            FAnalyser->SaveVocaBase();
        hide();
        if (OnScanDone)
            OnScanDone();
    }
}

void TformVocaBuilder::StopThreads()
{
    // Cleared first, so that an end reported while waiting does not start the next thread of the
    // chain.
    FScanning = false;
    for (const std::unique_ptr<TAnalyseThread> &thread : FThreads) {
        if (thread->Started() && !thread->Finished()) {
            // Terminate is followed by WaitFor, so the thread has ended before clear() destroys
            // its object. Threads never started or already finished are passed over.
            thread->Terminate();
            thread->WaitFor();
        }
    }
    FThreads.clear();
}
