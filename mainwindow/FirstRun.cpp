/*
 * Prepares the user's folders, fills them with defaults, takes over old settings and runs the
 * set-up wizard. PrepareUserFolders has to come before CopyDefaultFiles, whose single files are
 * skipped when their target folder does not exist. Two copy rules are kept apart: defaults never
 * replace a user's file, while the wizard's results do. AdoptWizardFiles belongs after the wizard
 * has ended, which WizardLauncher::Running tells.
 */
#include "mainwindow/FirstRun.h"

#include "core/qxPreferences.h"
#include "mainwindow/FormLoading.h"
#include "platform/os/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace plat {

namespace {

void copyWhenMissing(const QString &source, const QString &target)
{
    // An existing target wins, even when it is empty or older than the source.
    if (!QFileInfo(source).isFile() || QFileInfo::exists(target))
        return;
    if (!QDir(QFileInfo(target).absolutePath()).exists())
        return; // a missing target folder is not made here
    QFile::copy(source, target);
}

void copyTreeWhenMissing(const QString &sourceFolder, const QString &targetFolder)
{
    if (!QFileInfo(sourceFolder).isDir())
        return;
    QDirIterator it(sourceFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Plain joining, so targetFolder must end in "/". For "skins/black/skin.xml" below the
        // program folder the relative part is "black/skin.xml".
        const QString target = targetFolder + QDir(sourceFolder).relativeFilePath(file);
        // Needed for sub-folders, since copyWhenMissing does not copy into a folder that does not
        // exist.
        QDir().mkpath(QFileInfo(target).absolutePath());
        copyWhenMissing(file, target);
    }
}

bool overwrite(const QString &source, const QString &target)
{
    if (!QFileInfo(source).isFile())
        return false;
    // The copy is made beside the target first, so a copy that fails halfway leaves the old target
    // whole.
    const QString temporary = target + QStringLiteral(".adopting");
    // A leftover from an interrupted run would make QFile::copy fail, as it does not overwrite.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        return false;
    // QFile::rename does not replace an existing file, so the target has to go first.
    QFile::remove(target);
    return QFile::rename(temporary, target);
}

} // namespace

QString DocumentsSubFolder(const QString &documentsFolder)
{
    return documentsFolder + QStringLiteral("Quillbox/");
}

void PrepareUserFolders(const FirstRunFolders &folders)
{
    QDir().mkpath(DocumentsSubFolder(folders.documentsFolder));
    QDir().mkpath(folders.dataFolder);
}

void CopyDefaultFiles(const FirstRunFolders &folders)
{
    // The database goes directly into the documents folder, not into its "Quillbox/" sub-folder.
    copyWhenMissing(CleanDatabaseFile(folders.programFolder), folders.documentsFolder + QStringLiteral("quillbox.db"));
    copyWhenMissing(folders.programFolder + QStringLiteral("setting_default.xml"),
                    folders.dataFolder + QStringLiteral("setting.xml"));
    copyWhenMissing(folders.programFolder + QStringLiteral("engines_default.xml"),
                    folders.dataFolder + QStringLiteral("engines.xml"));
    copyWhenMissing(folders.programFolder + QStringLiteral("languagecodes.rtf"),
                    folders.dataFolder + QStringLiteral("languagecodes.rtf"));
    for (const QString &folder : {QStringLiteral("dictionary"), QStringLiteral("skins"), QStringLiteral("styles"),
                                  QStringLiteral("publish/templates")})
        copyTreeWhenMissing(folders.programFolder + folder + u'/', folders.dataFolder + folder + u'/');
}

bool MigrateRegistrySettings(TqxPreferences &preferences)
{
    try {
        TRegistry registry;
        if (!registry.OpenKey(QStringLiteral("\\software\\orlith\\quillbox\\"), false))
            return false;
        const auto take = [&registry](const QString &name, const std::function<void(int)> &apply) {
            if (!registry.ValueExists(name))
                return;
            apply(registry.ReadInteger(name));
            // Deleting the value makes the takeover happen once; a later run finds nothing and
            // cannot undo what the user has changed since.
            registry.DeleteValue(name);
        };
        // Only the stored number 1 means true; any other number sets false.
        take(QStringLiteral("ShowDownloadFeedsNowDialog"),
             [&](int v) { preferences.SetShowDownloadFeedsNowDialog(v == 1); });
        take(QStringLiteral("wizard"), [&](int v) { preferences.SetHasWizardBeenRun(v == 1); });
        take(QStringLiteral("DownloadDay"), [&](int v) { preferences.SetDownloadDay(v); });
        registry.CloseKey();
        preferences.Save();
        return true;
    } catch (...) {
        return false;
    }
}

bool AdoptWizardFiles(const QString &dataFolder)
{
    const QString wizard = dataFolder + QStringLiteral("wizard/");
    // The first two files are required and the first failure ends the work, so files adopted
    // before it stay adopted. The sources remain in "wizard/".
    if (!overwrite(wizard + QStringLiteral("vocabase.txt"), dataFolder + QStringLiteral("vocabase.txt")))
        return false;
    if (!overwrite(wizard + QStringLiteral("setting.xml"), dataFolder + QStringLiteral("setting.xml")))
        return false;
    if (QFileInfo(wizard + QStringLiteral("blogs_setting.xml")).isFile())
        return overwrite(wizard + QStringLiteral("blogs_setting.xml"), dataFolder + QStringLiteral("blogs_setting.xml"));
    return true;
}

// Constructor and destructor are defined here because the header only forward-declares QProcess,
// and unique_ptr needs the full type to delete it.
WizardLauncher::WizardLauncher() = default;

WizardLauncher::~WizardLauncher()
{
    // Destroying a QProcess that still runs kills its program and can emit signals; cutting the
    // connections first keeps those from reaching receivers.
    if (m_process)
        m_process->disconnect();
}

QString WizardLauncher::WizardProgram(const QString &programFolder)
{
    return QDir::cleanPath(programFolder + QStringLiteral("/../wizard/quillboxwizard"));
}

bool WizardLauncher::Start(const QString &program, const QString &databasePath)
{
    if (!QFileInfo(program).isExecutable())
        return false;
    // Replaces an earlier process object, which kills a wizard still running from it, so ask
    // Running before starting again.
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    // Passed as a list of one entry, so a path with spaces stays one argument.
    m_process->setArguments({databasePath});
    m_process->setWorkingDirectory(QFileInfo(program).absolutePath());
    m_process->start();
    // Blocks the caller for up to 5 seconds until the program has started, not until it ends.
    return m_process->waitForStarted(5000);
}

bool WizardLauncher::Running() const
{
    // A process that is still starting counts as running too.
    return m_process && m_process->state() != QProcess::NotRunning;
}

} // namespace plat
