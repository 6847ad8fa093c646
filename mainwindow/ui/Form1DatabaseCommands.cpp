// The database commands: open another database, make a new one from the template, OPML import
// and export, the text and feed imports, and subscribing to a found feed or a favorite.
#include "mainwindow/ui/Form1.h"

#include "core/store/clsSQLite.h"
#include "mainwindow/DatabaseCommands.h"
#include "mainwindow/FormLoading.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/formBlogTree.h"

#include <QDir>
#include <QFileDialog>

namespace {

// The dialog starts in the folder given, else in the current one.
QString chooseFile(const TForm1 &form, const QString &title, const QString &filter, bool save, const QString &suffix,
                   const QString &folder = QString())
{
    // A ChooseFile set on the form replaces the dialog and its answer is returned as it is; it is
    // not told the folder.
    if (form.ChooseFile)
        return form.ChooseFile(title, filter, save, suffix);
    // The form is const here, but a dialog's parent must be a plain QWidget pointer, hence the
    // cast.
    QFileDialog dialog(const_cast<TForm1 *>(&form), title, folder.isEmpty() ? QDir::currentPath() : folder, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(suffix);
    // Cancelling gives an empty name, which the callers take as "do nothing".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

// Closing first makes LoadDatabase open whatever FDatabasePath names now; left open during an
// update, the old store would be kept and shown again. The forced load also passes the check that
// refuses to load during a download.
void TForm1::reloadTree()
{
    closeStore();
    LoadDatabase(true);
    ReloadCalendars();
}

void TForm1::OpenDatabaseFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    // Set before the reload, which reads the path from this field. A snapshot still being read
    // from the former database no longer matches it and is dropped by showStoreSnapshot.
    FDatabasePath = fileName;
    reloadTree();
}

void TForm1::aOpenDBExecute()
{
    OpenDatabaseFile(chooseFile(*this, QStringLiteral("Choose a database"), QStringLiteral("Marlo database (*.db)"),
                                false, QStringLiteral("db")));
}

void TForm1::aNewDBExecute()
{
    const QString name = chooseFile(*this, QStringLiteral("Save file as"), QStringLiteral("Quillbox files (*.db *.DB)"),
                                    true, QStringLiteral("db"));
    if (name.isEmpty())
        return;
    const TNewDatabase made = NewDatabaseFile(name, plat::CleanDatabaseFile(ProgramFolder()));
    if (made.result == TNewDatabase::Failed) {
        // Going on would leave the program without a database: say so and keep the current one.
        plat::ShowWarning(QStringLiteral("The new database could not be created: ") + made.error);
        return;
    }
    // The path comes from the result, not from the name chosen above.
    OpenDatabaseFile(made.path);
}

void TForm1::ImportOpmlFile(const QString &fileName)
{
    if (FWizardRunning) {
        plat::ShowWarning(QStringLiteral("Please finish the wizard before importing."));
        return;
    }
    QString file = fileName;
    if (file.isEmpty())
        // Subscription lists are the user's documents, not the program's.
        file = chooseFile(*this, QStringLiteral("Choose OPML file"), QStringLiteral("OPML (*.opml)"), false,
                          QStringLiteral("opml"), GetDocumentsFolder());
    // Empty here means the dialog was cancelled; without an open store there is nothing to import
    // into.
    if (file.isEmpty() || !FStore)
        return;
    // When set, the dialog takes over the whole import; otherwise the file goes straight into the
    // store.
    if (treeSeams.ImportOpmlDialog)
        treeSeams.ImportOpmlDialog(file);
    else
        ImportOpml(*FStore, file);
    // Forced, so the tree is refilled even while an update runs; the store then stays open.
    LoadDatabase(true);
}

void TForm1::aExportOPMLExecute()
{
    const QString file = chooseFile(*this, QStringLiteral("Export OPML..."), QStringLiteral("OPML files (*.opml)"),
                                    true, QStringLiteral("opml"), GetDocumentsFolder());
    if (file.isEmpty())
        return;
    // The export works from the tree, not from the store. A failure ends in a warning and the
    // program goes on.
    try {
        ExportOpml(*frmBlogTree1, file);
    } catch (const std::exception &e) {
        plat::ShowWarning(QStringLiteral("The OPML file could not be written: ") + QString::fromUtf8(e.what()));
    }
}

void TForm1::aImportTextExecute()
{
    if (treeSeams.ImportText)
        treeSeams.ImportText();
}

void TForm1::aImportFeedsExecute()
{
    if (treeSeams.FindFeeds)
        treeSeams.FindFeeds();
}

bool TForm1::SubscribeFeedUrl(const QString &address, int32_t categoryId)
{
    // The leading :: picks the free function; without it the name would find this method. With no
    // store the answer is false and nothing is called.
    return FStore && ::SubscribeFeedUrl(*FStore, address, categoryId);
}

TBlogTreeNode *TForm1::AddLinkSource(const QString &title, const QString &address, int32_t categoryId)
{
    if (!FStore)
        return nullptr;
    // The new source goes under its category's node directly, without loading the database again.
    return frmBlogTree1->FeedAdded(frmBlogTree1->FindCategoryNode(categoryId),
                                   NewLinkSource(*FStore, title, address, categoryId));
}
