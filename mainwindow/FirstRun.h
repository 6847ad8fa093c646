#pragma once
// First run, old settings and the set-up wizard, without widgets.
//
// One folder name for the user's documents: the program keeps its files in "Quillbox/" below the
// documents folder (read lists, friends and the reading-log documents alike), so that a
// case-sensitive file system does not get two folders.
#include <QString>

#include <memory>

class TqxPreferences;
class QProcess;

namespace plat {

struct FirstRunFolders {
    QString programFolder;   // the main program's folder ("desktop client/"), ending in "/"
    QString dataFolder;      // the data folder, ending in "/"
    QString documentsFolder; // the user's documents folder, ending in "/"
};

// The documents folder's own sub-folder of the program.
QString DocumentsSubFolder(const QString &documentsFolder);

// Makes the documents folder's "Quillbox/" and the data folder (with missing parents).
void PrepareUserFolders(const FirstRunFolders &folders);
// Copies what a first run needs, each file only when its target is missing: the empty database
// to the documents folder's "quillbox.db", "setting_default.xml" to the data folder's
// "setting.xml", "engines_default.xml" to "engines.xml" when installed, and the installed data
// folders the program reads from the data folder ("dictionary", "skins", "styles"), file by file.
// A missing source is passed over.
void CopyDefaultFiles(const FirstRunFolders &folders);

// Takes the values of an older version from the registry key "\software\orlith\quillbox\":
// "ShowDownloadFeedsNowDialog", "wizard" and "DownloadDay" set their settings and are deleted;
// the settings are saved. Any error is ignored; true when the key was there.
bool MigrateRegistrySettings(TqxPreferences &preferences);

// Copies the wizard's results from the data folder's "wizard/" over the data folder's own:
// "vocabase.txt", "setting.xml" and, when there, "blogs_setting.xml"; false when one fails.
bool AdoptWizardFiles(const QString &dataFolder);

// The set-up wizard: "quillboxwizard" in the folder "wizard" beside the program folder, started
// with the database path as its only argument. The process-wide current folder is left alone.
class WizardLauncher {
public:
    WizardLauncher();
    ~WizardLauncher();
    static QString WizardProgram(const QString &programFolder);
    // Starts the program; false when it cannot be started.
    bool Start(const QString &program, const QString &databasePath);
    // While it runs its results are not complete (the wizard's program file counts as locked).
    bool Running() const;

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace plat
