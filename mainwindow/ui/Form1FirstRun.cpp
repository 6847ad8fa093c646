// First run: default files, values of an older version, the set-up wizard and its results.
#include "mainwindow/ui/Form1.h"

#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "feeds/VocaBase.h"
#include "htmledit/proofing/SpellLanguageList.h"
#include "mainwindow/FirstRun.h"
#include "mainwindow/ui/formBlogTree.h"

#include <QTimer>

void TForm1::PrepareUserFolders()
{
    plat::PrepareUserFolders({ProgramFolder(), GetDataFolder(), GetDocumentsFolder()});
    CopyDefaultFiles();
}

void TForm1::CopyDefaultFiles()
{
    plat::CopyDefaultFiles({ProgramFolder(), GetDataFolder(), GetDocumentsFolder()});
    // The spelling engine finds the system's hunspell dictionaries through its settings.
    RegisterInstalledDictionaries();
    // The ispell engine finds the system's ispell dictionaries through an "ispell.ini" each, made
    // in the data folder unless the user named an ispell folder of their own.
    RegisterInstalledIspellDictionaries(GetDataFolder() + QStringLiteral("ispell"));
}

void TForm1::MigrateRegistrySettings()
{
    plat::MigrateRegistrySettings(*FPreferences);
}

bool TForm1::HasWizardBeenRun() const
{
    return FPreferences && FPreferences->GetHasWizardBeenRun();
}

void TForm1::RunWizard()
{
    if (HasWizardBeenRun() || FWizardStarted)
        return;
    aWizardExecute();
    if (FWizardRunning)
        return;
    // Without the wizard program (it is not installed) the installed defaults stand for its
    // choices: the first run is over, this start goes on as every later one does (the database,
    // then the offer of a first update), and the next start does not look for the wizard again.
    FPreferences->SetHasWizardBeenRun(true);
    try {
        FPreferences->Save();
    } catch (const std::exception &e) {
        qWarning("Quillbox: the settings could not be saved: %s", e.what());
    }
    LoadDatabase(true);
    if (FStore && AskUpdateAtStart())
        AskUpdateSubscriptions(false);
}

void TForm1::aWizardExecute()
{
    if (!FWizard)
        FWizard = std::make_unique<plat::WizardLauncher>();
    if (!FWizard->Start(plat::WizardLauncher::WizardProgram(ProgramFolder()), FDatabasePath))
        return;
    FWizardRunning = true;
    tmrDownloadNewFeeds->stop();
    frmBlogTree1->wizardRunning = true;
    FWizardStarted = true;
    tmrWizardCheck->start();
}

bool TForm1::AdoptWizardFiles()
{
    return plat::AdoptWizardFiles(GetDataFolder());
}

void TForm1::tmrWizardCheckTimer()
{
    if ((FWizard && FWizard->Running()) || !AdoptWizardFiles())
        return;
    tmrWizardCheck->stop();
    if (FPreferences->GetNewFeedsIntervall() != 0)
        tmrDownloadNewFeeds->start();
    FWizardRunning = false;
    frmBlogTree1->wizardRunning = false;
    FPreferences->Load();
    try {
        FPreferences->Save();
    } catch (...) {
    }
    FVocaBase->LoadFromFile();
    FVocaBase->NormaliseWeights(400);
    FVocaBase->SaveToFile();
    CreateDefaultReadList();
    ShowUserLinks();
    LoadDatabase(false);
}

void TForm1::CreateDefaultReadList()
{
    TVocaBaseFilter filter;
    filter.minimumWeight = 0;
    filter.maximumWeight = 10000;
    filter.wordType = 1;
    filter.leaveOutClass4 = false;
    const std::unique_ptr<TConceptList> words = FVocaBase->FilterConcepts(&filter);
    if (!words || words->Count() == 0)
        return;
    try {
        FSmartFeeds = std::make_unique<TqxSmartFeeds>();
        FSmartFeeds->Load();
        TqxSmartFeed *list = FSmartFeeds->Add();
        list->name = QStringLiteral("Default");
        for (int i = 0; i < words->Count(); ++i)
            list->orwords.Add(words->Strings(i));
        FSmartFeeds->Save();
        frmBlogTree1->LoadReadLists(*FSmartFeeds);
    } catch (const std::exception &e) {
        qWarning("Quillbox: the default read list could not be made: %s", e.what());
    }
}
