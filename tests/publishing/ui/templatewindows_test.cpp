// The templates' windows: the blogs dialog's Look page lists the shipped templates of the kind on
// screen with their details, its Edit button opens the template editor (which saves only into the
// templates folder), and its "language codes" links open the table of language codes; reached
// from "Blog Settings..." on the main window as the program builds it.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/ui/formBlogSetupWizard.h"
#include "publishing/ui/formBlogs.h"
#include "publishing/ui/formEditTemplate.h"
#include "publishing/ui/formLanguageCodes.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison.
// It cannot be told apart from a file that is really empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Finds windows by ownership, so it sees only those created with owner as an ancestor. It takes
// the last match and returns null when there is none, which callers must check.
template <class T> T *openWindow(QWidget &owner)
{
    const QList<T *> found = owner.findChildren<T *>();
    return found.isEmpty() ? nullptr : found.last();
}

// Keeps the order of the box, so comparing with a list checks order and number as well as the
// texts.
QStringList boxItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Works on copies of the shipped templates in a temporary folder, so the tests may edit and delete
// them without touching the source tree. The windows are driven directly here, with their folders
// set by hand; TemplateWindowsForm takes the way through the main window.
class TemplateWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_templates = folder() + "publish/templates/";
        // QFile::copy does not create folders, so the target has to exist first.
        QDir().mkpath(m_templates);
        for (const char *name : {"Plain.templ", "Hosted.templ"})
            QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/publish/templates/") + name, m_templates + name);
        QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/languagecodes.rtf"), folder() + "languagecodes.rtf");
    }
    QString folder() const { return m_dir.path() + u'/'; }

    // Sets the accounts, then the data folder, then the selected blog, and only then shows the
    // dialog. The dialog goes on using settings through the pointer, so the caller has to keep it
    // alive for as long as the dialog.
    std::unique_ptr<TfrmBlogs> open(TBlogSettings &settings, const QString &selected)
    {
        auto dialog = std::make_unique<TfrmBlogs>();
        dialog->SetBlogSettings(&settings);
        dialog->DataFolder = folder();
        dialog->SetSelectedBlog(settings.Blogs.FindByName(selected));
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }

    QTemporaryDir m_dir;
    QString m_templates;
    plat::ScopedPrompter m_prompter;
};

// Three accounts cover the cases: a template that is found, one whose file is gone, and the word
// "default". They are added in the order Site, Hosted, Old, which gives the indexes 0, 1 and 2
// passed to ShowBlog.
TEST_F(TemplateWindows, TheLookPageListsTheTemplatesOfTheKindAndKeepsTheAccountsOne)
{
    TBlogSettings settings(folder());
    TFtpBlog ftp;
    ftp.Name = "Site";
    ftp.Template = "plain.TEMPL"; // file names compare without regard to case
    settings.AddFtpBlog(ftp);
    TAtomQuillboxBlog hosted;
    hosted.Name = "Hosted";
    hosted.Link = "http://hosted.example/ann/";
    hosted.UserName = "ann";
    hosted.Template = "Gone.templ"; // no longer in the folder
    settings.AddQuillboxBlog(hosted);
    TFtpBlog old;
    old.Name = "Old";
    old.Template = "default";
    settings.AddFtpBlog(old);
    settings.SaveToFile(settings.SettingsFileName());
    // The dialog gets accounts read back from disk, as it would in a later run.
    TBlogSettings listed(folder());
    listed.Load();

    std::unique_ptr<TfrmBlogs> d = open(listed, "Site");
    // The box shows the name written inside the template, not the file name, and leaves out the
    // hosted template because Site is an FTP account.
    EXPECT_EQ(boxItems(d->cmbTemplates), QStringList({"Plain"}));
    EXPECT_EQ(d->cmbTemplates->currentIndex(), 0);
    EXPECT_TRUE(d->lblTemplateInfo->text().contains("Author: Quillbox"));
    EXPECT_TRUE(d->lblTemplateInfo->text().contains("<b>Plain</b>"));
    EXPECT_TRUE(d->lblTemplateInfo->text().contains("Created: 2026-12-18"));
    EXPECT_TRUE(d->btnEditTemplate->isEnabled());

    d->ShowBlog(1);
    // The missing file has no name to read, so it is listed by its file name after the templates
    // that were found. This keeps the account's value selectable, and therefore unchanged by OK.
    EXPECT_EQ(boxItems(d->cmbTemplates), QStringList({"Hosted plain", "Gone.templ"}));
    EXPECT_EQ(d->cmbTemplates->currentText(), "Gone.templ");
    EXPECT_FALSE(d->btnEditTemplate->isEnabled()) << "no file to edit";
    // "default" names no file: the first template is shown, and OK would store it.
    d->ShowBlog(2);
    EXPECT_EQ(d->cmbTemplates->currentText(), "Plain");
    EXPECT_TRUE(d->lblTemplateInfo->text().contains("<b>Plain</b>"));

    // OK on the hosted account keeps its template, listed or not.
    d->ShowBlog(1);
    d->btnOk->click();
    ASSERT_EQ(d->result(), 1) << m_prompter->asked.back().text.toStdString();
    // OK only checks the input and closes with result 1; writing the accounts is a separate step,
    // which the test has to take itself.
    d->StoreEditorAndSave();
    TBlogSettings saved(folder());
    saved.Load();
    EXPECT_EQ(static_cast<TQuillboxBlog *>(saved.Blogs.FindByName("Hosted"))->Template, "Gone.templ");

    // A new FTP account takes the first template, kept by its file name.
    std::unique_ptr<TfrmBlogs> again = open(saved, "Site");
    // Queued before the click handler runs, because the handler asks about the wizard before it
    // starts the new account.
    m_prompter->Queue(plat::mrNo); // no wizard
    again->btnNewClick();
    EXPECT_EQ(again->cmbTemplates->currentText(), "Plain");
    // OK has to accept the account for the result to be 1, so the fields are filled in by hand.
    // The template is left alone, to see which one a new account gets.
    again->edtBlogName->setText("Fresh");
    again->edtBlogUrl->setText("fresh.example");
    again->edtFtpUserName->setText("ann");
    again->edtFtpHost->setText("127.0.0.1");
    again->mmBlogDescription->setPlainText("New");
    again->btnOk->click();
    ASSERT_EQ(again->result(), 1) << m_prompter->asked.back().text.toStdString();
    again->StoreEditorAndSave();
    TBlogSettings after(folder());
    after.Load();
    // Stops the test here if the account was not saved, before the next line follows the pointer.
    ASSERT_TRUE(after.Blogs.FindByName("Fresh"));
    EXPECT_EQ(static_cast<TQuillboxBlog *>(after.Blogs.FindByName("Fresh"))->Template, "Plain.templ");
}

TEST_F(TemplateWindows, TheWizardOffersTheTemplatesOfTheKindChosen)
{
    TfrmBlogSetupWizard wizard;
    wizard.DataFolder = folder();
    // The box stores a number for each kind: 0 finds the FTP entry and 4 the hosted one. Looking
    // up the index keeps the test independent of the order of the entries.
    const int ftp = wizard.cmbxBlogTypes->findData(0);
    const int hosted = wizard.cmbxBlogTypes->findData(4);
    wizard.cmbxBlogTypes->setCurrentIndex(ftp);
    // Called by hand because setCurrentIndex emits no change signal when the index is already the
    // current one; this way the template list is rebuilt in either case.
    wizard.cmbxBlogToCreateChange(ftp);
    EXPECT_EQ(boxItems(wizard.cmbxTemplates), QStringList({"Plain"}));
    // The text is for the reader, while the item's data carries the file name that an account
    // stores.
    EXPECT_EQ(wizard.cmbxTemplates->currentData().toString(), "Plain.templ");
    EXPECT_TRUE(wizard.lblTemplateInfo->text().contains("<b>Plain</b>"));
    wizard.cmbxBlogTypes->setCurrentIndex(hosted);
    wizard.cmbxBlogToCreateChange(hosted);
    EXPECT_EQ(boxItems(wizard.cmbxTemplates), QStringList({"Hosted plain"}));
    EXPECT_TRUE(wizard.lblTemplateInfo->text().contains("<b>Hosted plain</b>"));
}

// Takes one editor through loading, saving, saving over a deleted file, a refused path and
// closing, then opens a second one on a missing file. The question counts run on from one step to
// the next.
TEST_F(TemplateWindows, TheEditorLoadsSavesAndWritesNothingOutsideTheTemplatesFolder)
{
    QWidget owner;
    auto *editor = new TfrmEditTemplate(&owner);
    // With an owner the widget would otherwise be embedded in it; the flag makes it a window of
    // its own that the owner still deletes.
    editor->setWindowFlag(Qt::Window);
    // Turns null when the editor is destroyed, so its deletion can be checked without touching the
    // old pointer.
    QPointer<TfrmEditTemplate> alive = editor;
    // Both paths have to be set before show(), which is when the text is loaded.
    editor->FilePath = m_templates + "Plain.templ";
    editor->TemplatesFolder = m_templates;
    editor->show();
    EXPECT_EQ(editor->windowTitle(), "Save template");
    EXPECT_EQ(editor->mTemplate->toPlainText().toUtf8(), readFile(m_templates + "Plain.templ"));

    editor->mTemplate->setPlainText("<!--QUILLBOX\n<style><name>Edited</name></style>\n-->\nÄ body");
    editor->btnSave->click();
    // The comparison is made on bytes: the "Ä" must be written as UTF-8, with the line ends
    // unchanged.
    EXPECT_EQ(readFile(m_templates + "Plain.templ"), "<!--QUILLBOX\n<style><name>Edited</name></style>\n-->\nÄ body");
    EXPECT_TRUE(editor->isVisible()) << "Save leaves the window open";
    // Deleted meanwhile: saving makes it again.
    QFile::remove(m_templates + "Plain.templ");
    editor->btnSave->click();
    EXPECT_TRUE(QFileInfo::exists(m_templates + "Plain.templ"));
    EXPECT_TRUE(m_prompter->asked.empty());

    // A file outside the folder is refused with a message, and nothing is written there.
    editor->FilePath = m_templates + "../../escaped.templ";
    editor->btnSave->click();
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].kind, plat::PromptKind::Error);
    EXPECT_FALSE(QFileInfo::exists(folder() + "escaped.templ"));

    editor->btnCancel->click();
    QApplication::processEvents();
    // processEvents does not deliver deferred deletions outside a running event loop, so they are
    // sent explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "a closed editor is deleted";

    // A template file that vanished before the window opened.
    auto *missing = new TfrmEditTemplate(&owner);
    missing->FilePath = m_templates + "Missing.templ";
    missing->TemplatesFolder = m_templates;
    missing->show();
    // The second message, after the refusal above. It appears while the window is being shown, and
    // the window still opens, with no text.
    ASSERT_EQ(m_prompter->asked.size(), 2u);
    EXPECT_EQ(m_prompter->asked[1].text, "OOPS, hmm, now that is weird, this cant happen!!");
    EXPECT_TRUE(missing->mTemplate->toPlainText().isEmpty());
    missing->close();
}

// The table is read in the constructor, so both windows are checked without being shown, and the
// file has to be removed before the second one is made.
TEST_F(TemplateWindows, TheLanguageCodesWindowShowsTheTableOrTheKnownCodes)
{
    TfrmLanguageCodes *codes = new TfrmLanguageCodes(folder());
    EXPECT_EQ(codes->windowTitle(), "Language codes");
    // The RTF is turned into plain text: "\tab" becomes a real tab, and marks such as "\par" must
    // not be left in it.
    EXPECT_TRUE(codes->RichEdit1->toPlainText().contains("de\tGerman"));
    EXPECT_FALSE(codes->RichEdit1->toPlainText().contains("\\par"));
    codes->RichEdit1->setPlainText("changed");
    codes->close();
    // Read as raw RTF, so the tab is still written as "\tab" here; the text "changed" must not
    // have reached the file.
    EXPECT_TRUE(readFile(folder() + "languagecodes.rtf").contains("de\\tab German")) << "never saved";

    QFile::remove(folder() + "languagecodes.rtf");
    codes = new TfrmLanguageCodes(folder());
    const QString text = codes->RichEdit1->toPlainText();
    // Without the file the window names it and falls back to a list of its own, which is checked
    // near its beginning and its end.
    EXPECT_TRUE(text.contains("languagecodes.rtf"));
    EXPECT_TRUE(text.contains("de\tGerman"));
    EXPECT_TRUE(text.contains("zu\tZulu"));
    codes->close();
}

// ---- from the main window ----

class TemplateWindowsForm : public ::testing::Test {
protected:
    // The program folder has to be set before the form is built, because the first start copies
    // the templates from there. The preferences are loaded before they are changed, so that saving
    // keeps the other values. They mark the setup wizard as already run and turn the automatic
    // login off, which leaves the start free of windows the test would have to answer.
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetBoolean("usedictionary", false);
        prefs.SetBoolean("haswizardbeenrun", true);
        prefs.SetBoolean("loginautomatically", false);
        prefs.Save();
        TBlogSettings settings(m_home.dataFolder());
        TFtpBlog ftp;
        ftp.Name = "Site";
        ftp.Template = "Plain.templ";
        settings.AddFtpBlog(ftp);
        settings.SaveToFile(settings.SettingsFileName());
    }

    mwtest::ScopedVar m_noAlerter{"QB_NO_ALERTER", "1"};
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
};

TEST_F(TemplateWindowsForm, BlogSettingsReachTheShippedTemplatesTheEditorAndTheLanguageCodes)
{
    auto form = std::make_unique<TForm1>();
    form->show();
    // Waits up to ten seconds and also stops on a failed load. This check therefore passes in both
    // cases, and the file checks below show whether the start did its work.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
    // The first start copied the shipped templates and the language table.
    const QString templates = TForm1::GetDataFolder() + "publish/templates/";
    ASSERT_TRUE(QFileInfo::exists(templates + "Plain.templ"));
    ASSERT_TRUE(QFileInfo::exists(TForm1::GetDataFolder() + "languagecodes.rtf"));

    // The checks inside the callback would be skipped in silence if it were never called, so its
    // calls are counted.
    int shown = 0;
    // The callback takes the place of the user at the dialog and returns the dialog's result. It
    // captures local variables by reference, which holds because the command runs it before
    // trigger() returns.
    form->OnShowBlogs = [&](TfrmBlogs &d) {
        ++shown;
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.cmbTemplates->currentText(), "Plain");
        d.btnEditTemplate->click();
        TfrmEditTemplate *editor = openWindow<TfrmEditTemplate>(d);
        // ASSERT macros return without a value and so do not compile in a lambda that returns int;
        // hence EXPECT followed by an if. The window must not be modal, or the click above would
        // block.
        EXPECT_TRUE(editor && editor->isVisible() && !editor->isModal());
        if (editor) {
            EXPECT_TRUE(editor->mTemplate->toPlainText().contains("<$BlogTitle$>") ||
                        editor->mTemplate->toPlainText().contains("<title>"));
            // Added to the end of the loaded text, so the check on the file shows that this
            // window's save reached it.
            editor->mTemplate->setPlainText(editor->mTemplate->toPlainText() + "<!-- mine -->\n");
            editor->btnSave->click();
            // Cancel comes after Save and must only close the window, not take back what was
            // written.
            editor->btnCancel->click();
        }
        // Emits the label's signal directly, in place of a click on the link.
        emit d.lblLanguageCodes->linkActivated("codes");
        TfrmLanguageCodes *codes = openWindow<TfrmLanguageCodes>(d);
        EXPECT_TRUE(codes && codes->isVisible() && !codes->isModal());
        if (codes) {
            EXPECT_TRUE(codes->RichEdit1->toPlainText().contains("fr\tFrench"));
        }
        // Anything but the 1 that OK gives, so the dialog counts as not accepted. The template
        // edit is already on disk by then and does not depend on this result.
        return 2;
    };
    form->FindCommand("aBlogSettings")->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(readFile(templates + "Plain.templ").endsWith("<!-- mine -->\n"));
    // Other kinds of message are allowed; only errors fail the test, and their text is printed.
    for (const auto &request : m_prompter->asked)
        EXPECT_NE(request.kind, plat::PromptKind::Error) << request.text.toStdString();
}

} // namespace
