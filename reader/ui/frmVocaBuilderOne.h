#pragma once
// TformVocaBuilder "What have you been Reading?": the vocabulary builder. The user picks the
// sources and presses "Scan"; three reader threads (reader/VocaBuilder.h) then read the mail, the
// documents and the saved web pages one after the other into a vocabulary analyser over the user's
// vocabulary base, and the dialog saves the base and hides itself when the last one ends.
// Opened, not modal, by the vocabulary viewer's "Scan".
//
// The mail program and the browser cache of the desktop are not here: "Sent mail folder" reads a
// sent-mail mbox file or Maildir, "Saved web pages" a folder of saved pages (the download folder).
#include "reader/VocaBuilder.h"
#include "reader/ui/dlgWizard.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class TVocaBase;
class TVocaBaseAnalyser;
namespace Ui {
class frmVocaBuilderOne;
}

class TformVocaBuilder : public TfrmWizard {
    Q_OBJECT
public:
    explicit TformVocaBuilder(QWidget *owner = nullptr);
    ~TformVocaBuilder() override;

    void SetVocaBase(TVocaBase *base) { FVocaBase = base; }
    TVocaBase *GetVocaBase() const { return FVocaBase; }

    // Where the sources are read from (the usual places by default).
    plat::VocaBuilderFolders Folders = plat::VocaBuilderFolders::Default();
    // Whether a source of the two maps is there ("outlook": the sent-mail folder exists; the others:
    // an installed program of that name).
    std::function<bool(const QString &name)> IsSourceInstalled;
    // Makes the scan's analyser over the base (by default with the installed dictionary).
    std::function<std::unique_ptr<TVocaBaseAnalyser>(TVocaBase *base)> MakeAnalyser;
    // Whether the Firefox cache can be read now.
    std::function<bool()> CanReadFirefoxCache;

    void FormCreate();
    void EnableInstalledSources(); // FormShow
    void StartScan();
    void btnCancelClick() override;
    void btnAdvancedClick();
    void btnSimpleClick();
    void chkOverallAnalyseEmailClick();
    void chkAnalyseEmailsClick();
    void chkOverallWebcacheClick();
    void chkWebCacheClick();
    void chkOverallMyDocumentsClick();
    void chkMyDocumentsClick();
    void ThreadProgress(TAnalyseThread *sender, int step, const QString &text, int position, int maximum);
    void ShowStepProgress(int step, const QString &text);
    void AnalyseThreadTerminated(TThread *thread);

    // True from "Scan" until the last step has ended.
    bool Scanning() const { return FScanning; }
    int ThreadCounter() const { return FThreadCounter; }
    // Called after the last step has saved the base (tests and the viewer listen).
    std::function<void()> OnScanDone;

    std::unique_ptr<Ui::frmVocaBuilderOne> ui;
    QWidget *pnlBasic = nullptr;
    QWidget *pnlAdvanced = nullptr;
    QWidget *pnlProgress = nullptr;
    QCheckBox *chkOverallAnalyseEmail = nullptr;
    QCheckBox *chkOverallWebcache = nullptr;
    QCheckBox *chkOverallMyDocuments = nullptr;
    QCheckBox *chkAnalyseEmails = nullptr;
    QCheckBox *chkAnalyseEmailOutlook = nullptr;
    QCheckBox *chkAnalyseOutLookExpress = nullptr;
    QCheckBox *chkAnalyseThunderBird = nullptr;
    QCheckBox *chkWebCache = nullptr;
    QCheckBox *chkAnalyseIECache = nullptr;
    QCheckBox *chkAnalyseFireFox = nullptr;
    QCheckBox *chkAnalyseOpera = nullptr;
    QCheckBox *chkMyDocuments = nullptr;
    QProgressBar *prbrProgress = nullptr;
    QLabel *lblEmailProgress = nullptr;
    QLabel *lblWebCacheProgress = nullptr;
    QLabel *lblMyDocumentsProgress = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct StepLabels {
        QLabel *step = nullptr;
        QLabel *progress = nullptr;
    };
    template <class T>
    T *Start(std::unique_ptr<T> thread);
    void StopThreads();

    TVocaBase *FVocaBase = nullptr;
    std::unique_ptr<TVocaBaseAnalyser> FAnalyser;
    TEmailThread *FEmailThread = nullptr;
    TMyDocumentsThread *FDocumentsThread = nullptr;
    TWebCacheThread *FWebCacheThread = nullptr;
    // The scan's threads: the running one and those that have ended (freed with the next scan or
    // the dialog).
    std::vector<std::unique_ptr<TAnalyseThread>> FThreads;
    int FThreadCounter = 0;
    bool FScanning = false;
    std::vector<std::pair<QString, QCheckBox *>> FMailClients;
    std::vector<std::pair<QString, QCheckBox *>> FBrowsers;
    StepLabels FSteps[4];
};
