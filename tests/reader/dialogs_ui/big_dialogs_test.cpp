// Preferences, imports and the e-mail source dialogs, driven offscreen.
#include "core/model/qxBaseSource.h"
#include "core/model/qxCategoryCollection.h"
#include "core/qxEmailAccounts.h"
#include "core/qxEmailFilters.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "platform/ui/Prompter.h"
#include "reader/ImportRows.h"
#include "reader/ui/ColorBox.h"
#include "reader/ui/formEmailSetting.h"
#include "reader/ui/formEmailSource.h"
#include "reader/ui/formImport.h"
#include "reader/ui/formImportOPML.h"
#include "reader/ui/formPreferences.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/Pop3TestServer.h"
#include "tests/support/PumpUntil.h"
#include "ui_formEmailSetting.h"
#include "ui_formImport.h"
#include "ui_formPreferences.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Works on a copy of the empty database, so the tests can write to it freely. Declare it before
// any store that opens its path: locals are destroyed in reverse order, so the store closes before
// the folder is removed.
class ScratchStore {
public:
    ScratchStore()
    {
        path = dir.filePath("quillbox.db");
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), path));
        // QFile::copy takes over the permissions of the source, so a read-only original would give
        // a copy that cannot be written.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Opens the database anew, so the titles come from what was stored and not from a dialog's
    // memory. The cast skips sources that are not feeds.
    QStringList feedTitles()
    {
        TqxSQLite store(path);
        store.LoadSources();
        QStringList titles;
        for (int i = 0; i < store.sources.Count(); ++i)
            if (auto *feed = dynamic_cast<TqxBlogSource *>(store.sources.sources.ObjectAs<TqxBaseSource>(i)))
                titles << feed->title;
        return titles;
    }
    QTemporaryDir dir;
    QString path;
};

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(PreferencesDialog, ShowsTheStoreAndOkSavesWhatWasChanged)
{
    QTemporaryDir dir;
    TqxPreferences settings(dir.path() + u'/');
    // Stored in milliseconds and shown in minutes: 1800000 / 60000 = 30.
    settings.SetShareInterval(1800000);
    settings.SetPreviewEnabled(false);
    settings.SetLoadPermalink(true);
    TfrmPreferences dialog;
    // The settings must be set before FormShow, which fills the fields from them.
    dialog.Settings = &settings;
    dialog.FormShow();
    EXPECT_EQ(dialog.ui->pgctlPreferences->currentWidget(), dialog.ui->tabOptions);
    EXPECT_EQ(dialog.ui->edtShareInterval->text(), QStringLiteral("30"));
    EXPECT_FALSE(dialog.ui->grpPreview->isEnabled());
    EXPECT_TRUE(dialog.ui->rgShowWebpage->isEnabled());
    // The group follows the check box at once, without waiting for Ok.
    dialog.ui->chkPreviewEnabled->setChecked(true);
    EXPECT_TRUE(dialog.ui->grpPreview->isEnabled());

    dialog.ui->edtHomepage->setText("http://127.0.0.1/start");
    // Three minutes would be 180000 ms, but the saved value is 900000: anything that low is raised
    // to 15 minutes.
    dialog.ui->edtShareInterval->setText("3");
    // The comma is accepted as a thousands separator and read as 1000.
    dialog.ui->edtNormalRead->setText("1,000");
    dialog.ui->cmbxNewItemColor->SetSelected(clGreen);
    QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // A second object reads the same folder, which proves that Ok wrote the file and did not only
    // change the first object.
    TqxPreferences saved(dir.path() + u'/');
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetHomePage(), QStringLiteral("http://127.0.0.1/start"));
    EXPECT_EQ(saved.GetShareInterval(), 900000);
    EXPECT_EQ(saved.GetReadSpeedNormal(), 1000);
    EXPECT_EQ(saved.GetNewItemGridColor(), QStringLiteral("clGreen"));
    EXPECT_TRUE(saved.GetPreviewEnabled());
    EXPECT_FALSE(dialog.GetVocabularyChanged());
}

TEST(PreferencesDialog, CancelAndBadNumbersSaveNothing)
{
    QTemporaryDir dir;
    TqxPreferences settings(dir.path() + u'/');
    {
        TfrmPreferences dialog;
        dialog.Settings = &settings;
        dialog.FormShow();
        dialog.ui->edtHomepage->setText("http://127.0.0.1/x");
        QTest::mouseClick(dialog.ui->btnCancel, Qt::LeftButton);
        // Cancel must leave the settings object in memory untouched as well, since the dialog
        // edits the caller's own object.
        EXPECT_NE(settings.GetHomePage(), QStringLiteral("http://127.0.0.1/x"));
    }
    plat::ScopedPrompter prompter;
    TfrmPreferences dialog;
    dialog.Settings = &settings;
    dialog.FormShow();
    // Text that is no number makes Ok show one error and keep the dialog open.
    dialog.ui->edtSkipRead->setText("quick");
    QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].kind, plat::PromptKind::Error);
    // The file is created by the first save, so its absence proves that neither the Cancel nor the
    // refused Ok stored anything.
    EXPECT_FALSE(QFile::exists(settings.FileName()));
}

TEST(PreferencesDialog, VocabularyButtonsReportAChange)
{
    TfrmPreferences dialog;
    bool confirmed = false;
    // The callback's result tells whether words were really added; false leaves the changed flag
    // as it was.
    dialog.OnAddWords = [&] { return confirmed; };
    QTest::mouseClick(dialog.ui->btnAddWords, Qt::LeftButton);
    EXPECT_FALSE(dialog.GetVocabularyChanged());
    confirmed = true;
    QTest::mouseClick(dialog.ui->btnAddWords, Qt::LeftButton);
    EXPECT_TRUE(dialog.GetVocabularyChanged());

    // A second dialog is needed because the flag of the first is already true. Viewing has no
    // answer to go by, so opening the list alone counts as a change.
    TfrmPreferences viewer;
    int shown = 0;
    viewer.OnViewVocaBase = [&] { ++shown; };
    QTest::mouseClick(viewer.ui->btnViewVocaBase, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(viewer.GetVocabularyChanged());
}

TEST(ImportDialog, ChecksTheFileOnceAndSavesIntoTheChosenCategory)
{
    qbtest::HttpTestServer server;
    server.serve("/rss.xml", qbtest::HttpResponse::ok("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>"
                                                      "<title>Served feed</title></channel></rss>",
                                                      "application/rss+xml"));
    server.start();
    ScratchStore database;
    const QString list = database.dir.filePath("feeds.txt");
    // One feed, one address that gives 404 and one blank line: the three rows checked below.
    writeFile(list, (server.url("/rss.xml") + "\n" + server.url("/gone.xml") + "\n\n").toUtf8());

    TqxSQLite store(database.path);
    TqxCategory news;
    news.categoryName = "News";
    store.SaveCategory(&news);
    plat::ScopedPrompter prompter;
    TfrmImport dialog;
    TStringList categories;
    // The pointer is not an address but the category id itself, so it must be cast back and never
    // dereferenced. The id is read after SaveCategory.
    categories.AddObject("News", reinterpret_cast<void *>(intptr_t(news.categoryID)));
    dialog.SetCategories(categories);
    dialog.Store = &store;

    QTest::mouseClick(dialog.ui->btnImport, Qt::LeftButton); // no file name
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, QStringLiteral("You need to specify a file name to import from"));

    dialog.ui->edtFile->setText(list);
    // Save becomes available only once the import has finished.
    EXPECT_FALSE(dialog.ui->btnSave->isEnabled());
    QTest::mouseClick(dialog.ui->btnImport, Qt::LeftButton);
    QTest::mouseClick(dialog.ui->btnImport, Qt::LeftButton); // a second press starts nothing
    ASSERT_TRUE(qbtest::PumpUntil([&] { return dialog.ImportDone(); }));
    EXPECT_TRUE(dialog.ui->btnSave->isEnabled());
    EXPECT_EQ(dialog.ui->Label3->text(), QStringLiteral("Done"));
    // The blank line is kept as a row, and a second start would have doubled the count. The row
    // model reports one row more than there are lines.
    ASSERT_EQ(dialog.rows->Lines().size(), 3u);
    EXPECT_EQ(dialog.rows->Lines()[1].type, itError);
    EXPECT_EQ(dialog.rows->rowCount(), 4);

    // A refused save changes nothing, so the same button works again after a category is chosen.
    QTest::mouseClick(dialog.ui->btnSave, Qt::LeftButton); // no category chosen
    EXPECT_EQ(prompter->asked.back().text, QStringLiteral("You need to choose a category"));
    dialog.ui->cmbxCategory->setCurrentIndex(0);
    QTest::mouseClick(dialog.ui->btnSave, Qt::LeftButton);
    EXPECT_EQ(prompter->asked.back().text, QStringLiteral("Saved done"));
    // Only the feed that answered is stored; the failed address and the blank line are left out.
    EXPECT_EQ(database.feedTitles(), QStringList({"Served feed"}));
}

TEST(ImportDialog, UnreadableFileStartsNothing)
{
    plat::ScopedPrompter prompter;
    TfrmImport dialog;
    // The file is opened before anything else starts, so the error is there right after the click
    // and neither a store nor a server is needed.
    dialog.ui->edtFile->setText("/nonexistent/feeds.txt");
    QTest::mouseClick(dialog.ui->btnImport, Qt::LeftButton);
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].kind, plat::PromptKind::Error);
    EXPECT_FALSE(dialog.ui->btnSave->isEnabled());
}

TEST(ImportOpmlDialog, ImportsTheFileAndOffersOk)
{
    ScratchStore database;
    const QString opml = database.dir.filePath("list.opml");
    // The outer outline has no address and becomes a category; the inner one carries xmlUrl and
    // becomes a subscription inside it.
    writeFile(opml, "<?xml version=\"1.0\"?><opml version=\"1.0\"><head><title>t</title></head><body>"
                    "<outline text=\"Science\"><outline text=\"Lab notes\" type=\"rss\" "
                    "xmlUrl=\"http://127.0.0.1/lab.xml\"/></outline></body></opml>");
    TqxSQLite store(database.path);
    TfrmImportOPML dialog;
    dialog.FileName = opml;
    dialog.Store = &store;
    dialog.StartImport();
    // StartImport returns before the work is done, so the event loop has to turn until the dialog
    // reports the end.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return dialog.ImportFinished(); }));
    // The same button serves to abort during the import and to close afterwards.
    EXPECT_EQ(dialog.btnAbort->text(), QStringLiteral("Ok"));
    EXPECT_EQ(dialog.mStatus->toPlainText(), QStringLiteral("Done importing\n1 subscription in 1 category imported."));
    EXPECT_EQ(database.feedTitles(), QStringList({"Lab notes"}));
}

TEST(ImportOpmlDialog, UnreadableFileStillEndsTheImport)
{
    TfrmImportOPML dialog;
    dialog.FileName = "/nonexistent/list.opml";
    dialog.StartImport();
    // A failed read must still lead to the finished state, otherwise the button would never turn
    // into Ok.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return dialog.ImportFinished(); }));
    EXPECT_EQ(dialog.btnAbort->text(), QStringLiteral("Ok"));
}

TEST(EmailAccountsDialog, AccountsAreSavedOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("emailaccounts.xml");
    {
        TfrmEmailSetting dialog;
        dialog.AccountsFile = file;
        dialog.FormShow();
        // With no accounts file yet, the dialog starts with one new account under this name.
        EXPECT_EQ(dialog.ui->ledtAccountname->text(), QStringLiteral("untitled"));
        EXPECT_EQ(dialog.ui->ledtPassword->echoMode(), QLineEdit::Password);
        dialog.ui->ledtAccountname->setText("Home");
        dialog.ui->ledtMailserver->setText("127.0.0.1");
        QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton); // no user name
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // The colour marks only the field that is missing; the mail server, already filled in,
        // stays unmarked.
        EXPECT_TRUE(dialog.ui->ledtUsername->styleSheet().contains("255, 255, 211"));
        EXPECT_FALSE(dialog.ui->ledtMailserver->styleSheet().contains("255, 255, 211"));
        EXPECT_FALSE(QFile::exists(file));
        dialog.ui->ledtUsername->setText("ann");
        dialog.ui->ledtPassword->setText("s3cret");
        QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("username=\"ann\""));
    EXPECT_FALSE(text.contains("s3cret")); // the password is stored protected

    TfrmEmailSetting again;
    again.AccountsFile = file;
    again.FormShow();
    // The stored form must be reversible, because the dialog shows the password again and the mail
    // check needs its plain text.
    EXPECT_EQ(again.ui->ledtPassword->text(), QStringLiteral("s3cret"));
    // With a single account the list is hidden. New adds a second one and widens the dialog to 550
    // to show the list; Delete brings it back to one account and 350.
    EXPECT_TRUE(again.ui->advlAccounts->isHidden());
    QTest::mouseClick(again.ui->btnNew, Qt::LeftButton);
    EXPECT_EQ(again.width(), 550);
    EXPECT_EQ(again.ui->advlAccounts->count(), 2);
    QTest::mouseClick(again.ui->btnDelete, Qt::LeftButton);
    EXPECT_EQ(again.width(), 350);
    EXPECT_EQ(again.ui->advlAccounts->count(), 1);
    QTest::mouseClick(again.ui->btnCancel, Qt::LeftButton);
    TqxEmailAccounts reread;
    reread.FileName = file;
    reread.Load();
    // After New, Delete and Cancel the file still holds just the account saved first.
    EXPECT_EQ(reread.Count(), 1);
}

TEST(EmailSourceDialog, TypedRulesPreviewRulesAndOk)
{
    QTemporaryDir dir;
    TqxEmailAccounts accounts;
    accounts.FileName = dir.filePath("emailaccounts.xml");
    TqxEmailAccount *account = accounts.Add();
    account->name = "Home";
    account->username = "ann";
    account->password = "secret";
    accounts.Save();

    TqxEmailSource source;
    source.title = "Newsletters";
    source.emailfilter = std::make_shared<TqxEmailFilters>();
    TqxEmailFilter kept;
    kept.pattern = "list@example.org";
    source.emailfilter->SaveFilter(kept);

    TfrmEmailSource dialog;
    dialog.AccountsFile = accounts.FileName;
    dialog.SetSource(&source);
    // One stored rule plus an empty last row in which a new rule can be typed.
    ASSERT_EQ(dialog.advFilter->rowCount(), 2);
    EXPECT_EQ(dialog.advFilter->item(0, 1)->text(), QStringLiteral("1"));
    // Filling the table from the source must not count as a change made by the user.
    EXPECT_FALSE(dialog.GetChanged());

    dialog.advFilter->item(1, 2)->setText("SUBJECT");
    dialog.advFilter->item(1, 3)->setText("Ends with");
    dialog.advFilter->item(1, 4)->setText("weekly");
    // Typing into the empty row turns it into a rule and gives it the next number; columns 2 to 4
    // hold the field, the comparison and the pattern.
    EXPECT_EQ(dialog.advFilter->item(1, 1)->text(), QStringLiteral("2"));
    EXPECT_TRUE(dialog.GetChanged());

    dialog.advFilter->setCurrentCell(0, 4);
    dialog.Deletefilter1Click();
    QTest::mouseClick(dialog.btnMore, Qt::LeftButton);
    // The preview gets the source dialog as its receiver, so the rule made from a cell lands in
    // that dialog's table.
    TfrmPreviewEmails preview(&dialog);
    preview.AccountsFile = accounts.FileName;
    preview.FormShow();
    EXPECT_TRUE(preview.advEmails->isColumnHidden(1));
    // The table takes ownership of the item, so it is not deleted here.
    preview.advEmails->setItem(0, 3, new QTableWidgetItem("bob@example.org"));
    preview.advEmails->setCurrentCell(0, 3);
    preview.Addtofilter1Click();

    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(source.emailfilter);
    // The stored rule was deleted, which leaves the typed "weekly" rule and then the one from the
    // preview.
    ASSERT_EQ(source.emailfilter->RuleCount(), 2);
    QList<int32_t> ids;
    for (int i = 0; i < 2; ++i)
        ids << source.emailfilter->GetRule(i)->id;
    // Both rules are new, and each must get an id of its own.
    EXPECT_NE(ids[0], ids[1]);
    const TqxEmailFilter *fromPreview = source.emailfilter->GetRule(1);
    EXPECT_EQ(fromPreview->pattern, QStringLiteral("bob@example.org"));
    EXPECT_EQ(fromPreview->ruleType, 0);
    EXPECT_EQ(fromPreview->action, 1);
}

TEST(EmailSourceDialog, NameIsRequiredAndNoAccountOffersTheAccountsDialog)
{
    QTemporaryDir dir;
    plat::ScopedPrompter prompter;
    TfrmEmailSource dialog;
    dialog.AccountsFile = dir.filePath("emailaccounts.xml");
    // No source was set and no name typed, so Ok stops at the first missing thing, the name.
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, QStringLiteral("You need to give a name for this source"));

    // The answer has to be queued before FormActivate, which asks the question during the call.
    prompter->Queue(plat::mrNo);
    bool finished = false;
    QObject::connect(&dialog, &QDialog::finished, [&] { finished = true; });
    dialog.FormActivate();
    EXPECT_EQ(prompter->asked.back().text,
              QStringLiteral("You need to setup an email account before you can use this, do you want to do that now?"));
    EXPECT_FALSE(finished); // closed by the timer, a moment later
    EXPECT_TRUE(qbtest::PumpUntil([&] { return finished; }, 5000));
    // Without SetSource the dialog makes a source of its own, and this call hands its ownership to
    // the caller.
    std::unique_ptr<TqxEmailSource> made = dialog.TakeNewSource();
    ASSERT_TRUE(made);
}

TEST(PreviewEmailsDialog, ListsTheMailboxWithAnEmptyLastRow)
{
    qbtest::Pop3TestServer server;
    server.addUser("ann", "secret");
    for (int i = 1; i <= 3; ++i)
        server.addMessage("ann", QStringLiteral("From: bob@example.org\r\nTo: ann@example.org\r\nSubject: S%1\r\n\r\nx\r\n")
                                     .arg(i)
                                     .toUtf8());
    server.start();
    QTemporaryDir dir;
    TqxEmailAccounts accounts;
    accounts.FileName = dir.filePath("emailaccounts.xml");
    TqxEmailAccount *account = accounts.Add();
    account->name = "Test";
    account->server = server.server();
    account->username = "ann";
    account->password = "secret";
    accounts.Save();

    // The preview needs a receiver to be built, though no rule is added to it in this test.
    TfrmEmailSource receiver;
    TfrmPreviewEmails preview(&receiver);
    preview.AccountsFile = accounts.FileName;
    preview.FormShow();
    // The mailbox is read within the click, so the rows can be checked straight away without
    // turning the event loop.
    QTest::mouseClick(preview.btnCheckEmail, Qt::LeftButton);
    // Three messages and the empty last row; row 2 is therefore the third message, S3.
    ASSERT_EQ(preview.advEmails->rowCount(), 4);
    EXPECT_EQ(preview.advEmails->item(2, 4)->text(), QStringLiteral("S3"));
    // The last row has no items at all, so code that reads a cell there must check for null first.
    EXPECT_EQ(preview.advEmails->item(3, 4), nullptr);
}
