// The blog accounts dialog and the set-up wizard: accounts of every kind through the pages and
// back into "blogs_setting.xml", the required fields, the blog roll, New with the wizard for an FTP
// blog; and the main window's "Blog Settings..." and the offer to set a blog up, on the form the
// program builds (the dialogs answered through the form's hooks, questions through the prompter).
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/Form1.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/ui/formBlogSetupWizard.h"
#include "publishing/ui/formBlogs.h"
#include "tests/mainwindow/FormTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/publishing/BlogFixtures.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Compared as a whole with styleSheet(), so blanks and punctuation have to match what the dialog
// and the wizard set. A box without a tint is expected to answer an empty string.
const QString Tint = QStringLiteral("background-color: rgb(255, 255, 211);");

// A file that cannot be opened reads as empty, just like an empty one. A check that some text is
// absent would pass on it, so such checks need one beside them for text that must be there.
QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Asks the tab widget whether the page is offered at all, not whether it is in front: a page
// behind the current one still counts. A widget that is no page has index -1 and counts as not
// shown.
bool tabShown(const TfrmBlogs &d, QWidget *tab) { return d.pgBlogs->isTabVisible(d.pgBlogs->indexOf(tab)); }

// Tests share one pattern: put accounts into the file, load them into a settings object, open the
// dialog over it, work its controls, store, and load the file again into a second object. Each
// test gets a new fixture and with it an empty temporary folder, so nothing carries over from one
// test to the next.
class BlogsDialog : public ::testing::Test {
protected:
    // Ends with a slash because file names are appended to it directly, as in folder() +
    // "blogs_setting.xml".
    QString folder() const { return m_dir.path() + u'/'; }

    // The accounts file with the given accounts, as the program would have written it.
    void writeAccounts(const std::vector<TCustomBlog *> &blogs)
    {
        TBlogSettings settings(folder());
        for (TCustomBlog *blog : blogs)
            settings.AddBlog(*blog);
        settings.SaveToFile(settings.SettingsFileName());
    }
    // Builds a new object on each call, so a comparison after saving sees what reached the file
    // and not what the dialog left in the memory of the settings it was given.
    std::unique_ptr<TBlogSettings> readAccounts()
    {
        auto settings = std::make_unique<TBlogSettings>(folder());
        settings->Load();
        return settings;
    }
    // The dialog over the accounts file, shown with the entry of that name selected.
    std::unique_ptr<TfrmBlogs> open(TBlogSettings &settings, const QString &selected = QString())
    {
        // The data folder, settings and selection are all set before show(), and the events are
        // run afterwards so that visibility can be checked at once. The dialog gets only the
        // address of settings, which must therefore outlive it: tests declare the settings first,
        // as locals are destroyed in reverse order.
        auto dialog = std::make_unique<TfrmBlogs>();
        dialog->SetBlogSettings(&settings);
        dialog->DataFolder = folder();
        // An empty name selects nothing explicitly. With a single account in the file the dialog
        // still edits that one, as TypedValuesBecomeAccountFields shows.
        dialog->SetSelectedBlog(selected.isEmpty() ? nullptr : settings.Blogs.FindByName(selected));
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }

    QTemporaryDir m_dir;
    // Collects the prompts in asked, in the order they came up and with their kind and text; Queue
    // supplies the answer to a coming question.
    plat::ScopedPrompter m_prompter;
};

// Four passes over the same file, each opening another account, pressing OK without an edit and
// saving. After each pass all four accounts are compared, not only the one opened, so damage to a
// neighbour shows up too.
TEST_F(BlogsDialog, EveryKindRoundTripsThroughThePages)
{
    TFtpBlog ftp;
    blogtest::fill(ftp, "Ftp blog");
    ftp.AuthorName = "Ann Lee";
    ftp.Description = "About boats";
    // Language and country in one value: the pages show them in two boxes, cmbxLanguage and
    // edtCountryCode, and have to join them again to "de-AT" on saving.
    ftp.Language = "de-AT";
    ftp.Link = "http://ftp.example.org/";
    ftp.InitialDir = "/www/blog/";
    // The blanks at both ends must survive. A password is kept as typed, whereas a blog name is
    // trimmed.
    ftp.Password = " secret with blanks ";
    TAtomQuillboxBlog hosted;
    blogtest::fill(hosted, "Hosted blog");
    hosted.AuthorName = "Ann Lee";
    hosted.Language = "en";
    hosted.Link = "http://hosted.example/";
    hosted.BlogUrl = "http://ann.hosted.example";
    TBloggerBlog blogger;
    blogtest::fill(blogger, "Blogger blog");
    blogger.AuthorName = "Ann Lee";
    blogger.Link = "http://ann.blogger.example/";
    TAtomAPIBlog atom;
    blogtest::fill(atom, "Atom blog");
    writeAccounts({&ftp, &hosted, &blogger, &atom});

    for (const QString name : {"Ftp blog", "Hosted blog", "Blogger blog", "Atom blog"}) {
        SCOPED_TRACE(name.toStdString());
        // Loaded from the file the pass before has saved, so a value lost in one pass is reported
        // in that pass and then looks normal in the later ones.
        std::unique_ptr<TBlogSettings> before = readAccounts();
        std::unique_ptr<TfrmBlogs> dialog = open(*before, name);
        EXPECT_EQ(dialog->lstbxBlogs->count(), 4);
        EXPECT_TRUE(dialog->pnlBlogList->isVisible());
        EXPECT_EQ(dialog->lstbxBlogs->currentItem()->text(), name);
        dialog->btnOk->click();
        ASSERT_EQ(dialog->result(), 1) << m_prompter->asked.size();
        // An accepted OK only closes the dialog with result 1; the test then stores the account
        // itself. In the main window test nobody calls this by hand, and the account is in the
        // file once the hook has answered 1.
        dialog->StoreEditorAndSave();

        std::unique_ptr<TBlogSettings> after = readAccounts();
        ASSERT_EQ(after->Blogs.Count(), 4);
        for (int i = 0; i < 4; ++i) {
            // Matched by position, so the order of the accounts has to survive saving as well as
            // their contents.
            const TCustomBlog *was = before->Blogs.GetItem(i);
            const TCustomBlog *is = after->Blogs.GetItem(i);
            EXPECT_EQ(is->Kind(), was->Kind());
            EXPECT_EQ(is->Name, was->Name);
            EXPECT_EQ(is->Link, was->Link);
            EXPECT_EQ(is->Password, was->Password);
            EXPECT_EQ(is->UserName, was->UserName);
            EXPECT_EQ(is->Description, was->Description);
            EXPECT_EQ(is->Language, was->Language);
            EXPECT_EQ(is->AuthorName, was->AuthorName);
            EXPECT_EQ(is->Copyright, was->Copyright);
            EXPECT_EQ(is->PingEnabled, was->PingEnabled);
            EXPECT_DOUBLE_EQ(is->LastPublished, was->LastPublished) << "what the pages do not show is kept";
            EXPECT_EQ(is->Profile.Age, was->Profile.Age);
            EXPECT_EQ(is->Profile.AboutMe, was->Profile.AboutMe);
            if (const auto *f = dynamic_cast<const TFtpBlog *>(was)) {
                const auto *g = dynamic_cast<const TFtpBlog *>(is);
                // Stops the test here if the account came back as another kind, since the cast
                // then gives null and the lines below would dereference it.
                ASSERT_TRUE(g);
                EXPECT_EQ(g->Port, f->Port);
                EXPECT_EQ(g->HostName, f->HostName);
                EXPECT_EQ(g->InitialDir, f->InitialDir);
                EXPECT_EQ(g->Passive, f->Passive);
                EXPECT_EQ(g->CommentsEnabled, f->CommentsEnabled);
                EXPECT_EQ(g->CommentsEmail, f->CommentsEmail);
                EXPECT_EQ(g->CommentsPassword, f->CommentsPassword);
                EXPECT_EQ(g->CommentsPop3, f->CommentsPop3);
            }
            // Not an else branch: an FTP blog is a TQuillboxBlog as well, which BlogRollRows
            // relies on, so it goes through both blocks.
            if (const auto *s = dynamic_cast<const TQuillboxBlog *>(was)) {
                const auto *t = dynamic_cast<const TQuillboxBlog *>(is);
                ASSERT_TRUE(t);
                EXPECT_EQ(t->Template, s->Template);
                EXPECT_EQ(t->ItemsOnIndex, s->ItemsOnIndex);
                EXPECT_EQ(t->PublishOpml, s->PublishOpml);
                EXPECT_EQ(t->Profile.NickName, s->Profile.NickName);
                ASSERT_TRUE(t->BlogRoll);
                // The published roll entries (an address of two characters or more) stay, in order.
                EXPECT_EQ(t->BlogRoll->GetItem(0)->Url, s->BlogRoll->GetItem(0)->Url);
                EXPECT_EQ(t->BlogRoll->GetItem(0)->Title, s->BlogRoll->GetItem(0)->Title);
            }
            // Compared with the literal instead of the earlier object, because that object comes
            // from a file already rewritten by the pass before.
            if (was->Kind() == TBlogKind::AtomQuillbox)
                EXPECT_EQ(is->BlogUrl, "http://ann.hosted.example");
        }
    }
    // Passwords are in the file only in their protected form.
    const QByteArray file = readFile(folder() + "blogs_setting.xml");
    EXPECT_FALSE(file.contains("secret with blanks"));
    // Searched for in the escaped spelling, since XML text cannot hold a bare ampersand.
    EXPECT_FALSE(file.contains("mail&amp;pass"));
    // Also shows that the file was really read: the two checks above would hold for an empty array
    // too.
    EXPECT_TRUE(file.contains("protected=\"true\""));
}

// Untidy input on the pages against the tidy values in the file: blanks trimmed, an address
// completed, a path given slashes, and numbers that cannot be read stored as 0 without holding up
// OK.
TEST_F(BlogsDialog, TypedValuesBecomeAccountFields)
{
    // Only the name is set, so whatever else the saved account holds comes from the defaults or
    // from the boxes filled in below.
    TFtpBlog ftp;
    ftp.Name = "Old";
    writeAccounts({&ftp});
    std::unique_ptr<TBlogSettings> settings = readAccounts();
    std::unique_ptr<TfrmBlogs> d = open(*settings);
    EXPECT_FALSE(d->pnlBlogList->isVisible()) << "one account: no list";
    EXPECT_FALSE(d->btnDelete->isVisible());
    EXPECT_TRUE(tabShown(*d, d->tabComments));
    EXPECT_FALSE(tabShown(*d, d->tabGeneralBlogger));
    EXPECT_EQ(d->edtFtpPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d->edtCommentsPassword->echoMode(), QLineEdit::Password);

    d->edtBlogName->setText("  New name ");
    d->edtBlogUrl->setText("blog.example.org");
    d->mmBlogDescription->setPlainText("About");
    d->edtFtpUserName->setText("ann");
    d->edtFtpHost->setText("ftp.example.org");
    d->edtFtpRootDir->setText("site\\www");
    d->edtFtpPort->setText("2121");
    // findText answers -1 when no entry has this text, which would leave no language chosen. The
    // code before the blank, "de", joins the country "AT" to give "de-AT".
    d->cmbxLanguage->setCurrentIndex(d->cmbxLanguage->findText("de German"));
    d->edtCountryCode->setText("AT");
    // No number, and yet OK goes through and the age becomes 0. The wizard treats the same mistake
    // differently: it reports the text and stays open.
    d->edtAge->setText("thirty");
    d->edtLongitude->setText("x");
    d->cmbxGender->setCurrentIndex(-1);
    d->chkEnableComments->setChecked(true);
    // Holds straight after the tick, before any OK: the check box itself switches the group on.
    EXPECT_TRUE(d->grpComments->isEnabled());
    d->btnOk->click();
    ASSERT_EQ(d->result(), 1);
    d->StoreEditorAndSave();

    std::unique_ptr<TBlogSettings> after = readAccounts();
    ASSERT_EQ(after->Blogs.Count(), 1);
    // The cast gives null if the account was saved as another kind, so the check below covers the
    // kind too.
    const auto *blog = dynamic_cast<const TFtpBlog *>(after->Blogs.GetItem(0));
    ASSERT_TRUE(blog);
    EXPECT_EQ(blog->Name, "New name");
    EXPECT_EQ(blog->Link, "http://blog.example.org/");
    EXPECT_EQ(blog->InitialDir, "/site/www/");
    EXPECT_EQ(blog->Port, 2121);
    EXPECT_EQ(blog->Language, "de-AT");
    EXPECT_EQ(blog->Profile.Age, 0);
    EXPECT_DOUBLE_EQ(blog->Profile.Gps.Longitude, 0.0);
    EXPECT_EQ(blog->Profile.Gender, 2) << "no gender chosen: secret";
    EXPECT_TRUE(blog->CommentsEnabled);
}

// Starts without any account and presses OK three times: with the FTP pages nearly empty, with a
// hosted name that is too short, and with that name corrected. The first two must leave the dialog
// visible.
TEST_F(BlogsDialog, MissingRequiredFieldsKeepTheDialogOpen)
{
    TBlogSettings settings(folder());
    std::unique_ptr<TfrmBlogs> d = open(settings);
    // No account: every page until a service is chosen.
    EXPECT_FALSE(d->pnlBlogList->isVisible());
    EXPECT_EQ(d->cmbPublishApi->currentText(), "Choose a service");
    EXPECT_TRUE(tabShown(*d, d->tabGeneralFTP) && tabShown(*d, d->tabGeneralBlogger) && tabShown(*d, d->tabComments));

    // Called directly with the row index: 0 brings up the FTP pages, and 2, further down, the
    // hosted ones that are saved as AtomQuillbox.
    d->cmbPublishApiChange(0);
    EXPECT_EQ(d->KindOnScreen(), TfrmBlogs::KindFtp);
    EXPECT_FALSE(tabShown(*d, d->tabGeneralQuillbox));
    // Emptied so that the port gets its own line in the message.
    d->edtFtpPort->setText("");
    // Three letters are too many for the country box. It gets the tint, though the message below
    // has no line about it.
    d->edtCountryCode->setText("AUT");
    d->btnOk->click();
    EXPECT_TRUE(d->isVisible());
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].kind, plat::PromptKind::Warning);
    // One prompt names all the gaps. The text is compared whole, so the order of the fields, the
    // \r breaks and the blank after the port's "missing" all count.
    EXPECT_EQ(m_prompter->asked[0].text,
              "You need to specify all required fields\r\rblog name is missing\rblog url is missing\ra ftp port is "
              "missing \ra username for ftp is missing\rhost name for ftp access is missing\rblog description for "
              "ftp access is missing\rlanguage for the blog is missing\r");
    EXPECT_EQ(d->edtBlogName->styleSheet(), Tint);
    EXPECT_EQ(d->edtCountryCode->styleSheet(), Tint);
    EXPECT_EQ(d->lstbxBlogs->count(), 1) << "a failed OK has put the account into the list";

    // The hosted pages: a one-character name fails there.
    d->cmbPublishApiChange(2);
    d->edtQuillboxBlogTitle->setText("B");
    d->edtQuillboxBlogUrl->setText("http://host.example/");
    d->edtQuillboxUserName->setText("ann");
    d->btnOk->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(m_prompter->asked.back().text, "You need to specify all required fields\r\rblog name is missing\r");
    EXPECT_EQ(d->edtBlogName->styleSheet(), QString()) << "tints are cleared on the next OK";
    d->edtQuillboxBlogTitle->setText("Boats");
    d->btnOk->click();
    EXPECT_EQ(d->result(), 1);
    d->StoreEditorAndSave();
    std::unique_ptr<TBlogSettings> after = readAccounts();
    // Three presses of OK have left one account: the entry made by the first failed attempt was
    // changed by the later ones, even across the switch from FTP to hosted.
    ASSERT_EQ(after->Blogs.Count(), 1);
    EXPECT_EQ(after->Blogs.GetItem(0)->Kind(), TBlogKind::AtomQuillbox);
    EXPECT_EQ(after->Blogs.GetItem(0)->BlogUrl, "http://ann.host.example");
}

// Rows are moved, added and deleted in the grid, and the file must then hold the addresses in the
// order the grid showed, without the empty row.
TEST_F(BlogsDialog, BlogRollRows)
{
    TFtpBlog ftp;
    blogtest::fill(ftp, "Roll");
    TBlogRoll *roll = ftp.EnsureBlogRoll();
    // Removes whatever fill has put into the roll, so that the row counts below depend only on the
    // three entries added here.
    roll->Clear();
    for (const char *address : {"http://a.example/", "x", "http://b.example/"}) {
        TBlogRollEntry *entry = roll->AddEntry();
        entry->Url = QString::fromLatin1(address);
        entry->Title = entry->Url.mid(7, 1);
        // Equal for all three entries, so it gives no order of its own; the order checked at the
        // end has to come from the rows.
        entry->SortIndex = 1;
    }
    writeAccounts({&ftp});
    std::unique_ptr<TBlogSettings> settings = readAccounts();
    std::unique_ptr<TfrmBlogs> d = open(*settings);
    QTableWidget *grid = d->stgBlogRoll;
    ASSERT_EQ(grid->rowCount(), 3) << "two addresses and the empty row after them";
    // Column 1 holds the address. QTableWidget answers null for a cell that was not filled, as in
    // the empty last row, and that is read as an empty string.
    const auto url = [grid](int row) { return grid->item(row, 1) ? grid->item(row, 1)->text() : QString(); };

    grid->setCurrentCell(0, 0);
    d->MoveBlogRollRow(-1); // the first row cannot go up
    EXPECT_EQ(url(0), "http://a.example/");
    d->MoveBlogRollRow(+1);
    EXPECT_EQ(url(0), "http://b.example/");
    EXPECT_EQ(url(1), "http://a.example/");
    // The selection travels with the row, so pressing the button again would move the same entry
    // further.
    EXPECT_EQ(grid->currentRow(), 1);
    grid->setCurrentCell(2, 0);
    d->MoveBlogRollRow(+1); // the last row cannot go down
    EXPECT_EQ(grid->rowCount(), 3);

    // Enter on the last row adds one.
    grid->setFocus();
    // Row 2 is still the current one after the refused move, and it is the last, so the key takes
    // the grid from three rows to four.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->rowCount(), 4);
    grid->setCurrentCell(3, 0);
    d->DeleteGridRow();
    EXPECT_EQ(grid->rowCount(), 3);

    d->btnOk->click();
    d->StoreEditorAndSave();
    std::unique_ptr<TBlogSettings> after = readAccounts();
    const auto *site = dynamic_cast<const TQuillboxBlog *>(after->Blogs.GetItem(0));
    ASSERT_TRUE(site && site->BlogRoll);
    // The grid still had three rows at OK; the one without an address is not saved.
    ASSERT_EQ(site->BlogRoll->Count(), 2);
    EXPECT_EQ(site->BlogRoll->GetItem(0)->Url, "http://b.example/");
    EXPECT_EQ(site->BlogRoll->GetItem(1)->Url, "http://a.example/");
}

// Drives the wizard as a user would for an FTP blog; answers its result.
int runFtpWizard(TfrmBlogSetupWizard &w)
{
    // For an FTP blog the pages come in the order 0, 1, 6, 3, 7, 4, 5: the numbers are positions
    // in the wizard, not steps. Checks in here are EXPECT ones, because ASSERT needs a function
    // that returns void.
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.CurrentPage(), 0);
    EXPECT_FALSE(w.btnNext->isEnabled());
    w.cmbxBlogTypes->setCurrentIndex(w.cmbxBlogTypes->findText("FTP"));
    // The handler is called by hand since QComboBox does not send activated for a choice made in
    // code. This way the kind is taken over whichever signal the wizard listens to.
    w.cmbxBlogToCreateChange(w.cmbxBlogTypes->currentIndex());
    w.btnNext->click();
    EXPECT_EQ(w.CurrentPage(), 1);
    EXPECT_FALSE(w.btnPrevious->isEnabled());
    EXPECT_EQ(w.edtPassword->echoMode(), QLineEdit::Password);
    w.btnNext->click(); // empty boxes: tinted, no step
    EXPECT_EQ(w.CurrentPage(), 1);
    EXPECT_EQ(w.edtUserName->styleSheet(), Tint);
    w.edtUserName->setText("ann");
    w.edtPassword->setText("ftp secret");
    w.edtName->setText("Ann Lee");
    w.edtEmail->setText("ann@example.org");
    w.btnNext->click();
    EXPECT_EQ(w.CurrentPage(), 6);
    // A step that succeeds takes the tint of the failed attempt away again.
    EXPECT_EQ(w.edtUserName->styleSheet(), QString());
    w.edtFtpBlogName->setText("Boats");
    w.edtFtpBlogUrl->setText("http://boats.example.org/");
    w.mmFtpDescription->setPlainText("About boats");
    w.btnNext->click();
    EXPECT_EQ(w.CurrentPage(), 3);
    w.btnNext->click();
    EXPECT_EQ(w.CurrentPage(), 7);
    w.edtDomainName->setText("127.0.0.1");
    w.edtRootDirectory->setText("/www/");
    w.edtPort->setText("2121");
    w.chkPassive->setChecked(true);
    w.btnNext->click();
    EXPECT_EQ(w.CurrentPage(), 4);
    w.chkPingEnabled->setChecked(true);
    w.btnNext->click();
    EXPECT_EQ(w.CurrentPage(), 5);
    EXPECT_TRUE(w.btnDone->isVisible());
    EXPECT_FALSE(w.btnNext->isVisible());
    w.btnPrevious->click();
    EXPECT_TRUE(w.btnNext->isVisible()) << "Previous from the last step shows Next again";
    // Back to the last page, where Done is offered, before the age is tried.
    w.btnNext->click();
    w.edtAge->setText("abc");
    w.btnDone->click(); // no whole number: reported, the wizard stays
    EXPECT_TRUE(w.isVisible());
    w.edtAge->setText("33");
    w.cmbxGender->setCurrentIndex(1);
    w.btnDone->click();
    return w.result();
}

// The wizard only fills the pages of the dialog; the account is made by the dialog's own OK and
// the save after it. The test therefore checks the pages first and the file afterwards.
TEST_F(BlogsDialog, NewWithTheWizardMakesAnFtpBlog)
{
    TBlogSettings settings(folder());
    std::unique_ptr<TfrmBlogs> d = open(settings);
    int shown = 0;
    // Takes the place of showing the wizard and waiting for the user: it gets the wizard already
    // prepared and answers with its result.
    d->OnShowWizard = [&](TfrmBlogSetupWizard &w) {
        ++shown;
        EXPECT_EQ(w.DataFolder, folder());
        return runFtpWizard(w);
    };
    // One answer for two prompts: Yes starts the wizard, while the notice about 'abc' offers no
    // choice. It has to be queued before the click that asks.
    m_prompter->Queue(plat::mrYes);
    d->btnNewClick();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(m_prompter->asked[0].text, "Do you want to start the wizard?");
    EXPECT_EQ(m_prompter->asked[1].text, "'abc' is not a valid integer value");
    // The wizard's account is on the pages, and a nameless entry waits for OK.
    EXPECT_EQ(d->KindOnScreen(), TfrmBlogs::KindFtp);
    EXPECT_EQ(d->edtBlogName->text(), "Boats");
    EXPECT_EQ(d->edtFtpPassword->text(), "ftp secret");
    EXPECT_EQ(d->lstbxBlogs->count(), 1);
    EXPECT_EQ(d->lstbxBlogs->item(0)->text(), "");
    d->btnOk->click();
    ASSERT_EQ(d->result(), 1) << m_prompter->asked.back().text.toStdString();
    d->StoreEditorAndSave();

    std::unique_ptr<TBlogSettings> after = readAccounts();
    // One account, not two: OK has turned the nameless entry into "Boats".
    ASSERT_EQ(after->Blogs.Count(), 1);
    const auto *blog = dynamic_cast<const TFtpBlog *>(after->Blogs.GetItem(0));
    ASSERT_TRUE(blog);
    EXPECT_EQ(blog->Name, "Boats");
    EXPECT_EQ(blog->Link, "http://boats.example.org/");
    EXPECT_EQ(blog->HostName, "127.0.0.1");
    EXPECT_EQ(blog->Port, 2121);
    EXPECT_EQ(blog->InitialDir, "/www/");
    EXPECT_TRUE(blog->Passive);
    EXPECT_EQ(blog->UserName, "ann");
    EXPECT_EQ(blog->Password, "ftp secret");
    EXPECT_EQ(blog->AuthorEmail, "ann@example.org");
    EXPECT_EQ(blog->Profile.Age, 33);
    EXPECT_EQ(blog->Profile.Gender, 1);
    // Template and number of items were not entered anywhere in the wizard run, so "default" and
    // 10 are values the program supplies.
    EXPECT_EQ(blog->Template, "default");
    EXPECT_EQ(blog->ItemsOnIndex, 10);
    EXPECT_TRUE(blog->PingEnabled);
}

TEST_F(BlogsDialog, CancelAndDelete)
{
    TFtpBlog a, b;
    a.Name = "A";
    b.Name = "B";
    writeAccounts({&a, &b});
    std::unique_ptr<TBlogSettings> settings = readAccounts();
    std::unique_ptr<TfrmBlogs> d = open(*settings, "B");
    EXPECT_EQ(d->SelectedEntry(), 1);
    d->btnDeleteClick();
    // Deleting the selected B puts A on the pages, and with one account left the Delete button
    // disappears, as when opening a file with one account.
    EXPECT_EQ(d->lstbxBlogs->count(), 1);
    EXPECT_EQ(d->edtBlogName->text(), "A");
    EXPECT_FALSE(d->btnDelete->isVisible());
    d->btnCancel->click();
    EXPECT_EQ(d->result(), 2);
    // Read from the file again: the deletion was made in the open dialog only and ends with
    // Cancel.
    EXPECT_EQ(readAccounts()->Blogs.Count(), 2) << "only OK reaches the file";
}

// ---- the main window ----

class BlogsForm : public ::testing::Test {
protected:
    // Must be in place before makeForm, which a test calls only after SetUp has finished.
    void SetUp() override { mwtest::WriteQuietSettings(m_home.dataFolder()); }
    std::unique_ptr<TForm1> makeForm() { return mwtest::ShownForm(); }

    // These three members exist before SetUp and are destroyed after the test's local form, so the
    // form lives entirely within the temporary home and with the prompter in place.
    mwtest::ScopedVar m_noAlerter{"QB_NO_ALERTER", "1"};
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
};

// The whole way from the menu command to the file: the command opens the dialog through
// OnShowBlogs, New opens the wizard through OnShowWizard, and the two results travel back to the
// form.
TEST_F(BlogsForm, AUserWithNoBlogSetsUpAnFtpBlogFromBlogSettings)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    QAction *command = form->FindCommand("aBlogSettings");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), "Blog Settings...");
    EXPECT_TRUE(form->mnuBlog->actions().contains(command));
    EXPECT_EQ(form->frmMainToolBar->Button(2)->defaultAction(), command) << "tbBlogSettings";

    int shown = 0;
    form->OnShowBlogs = [&](TfrmBlogs &d) {
        ++shown;
        EXPECT_EQ(d.DataFolder, TForm1::GetDataFolder());
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.lstbxBlogs->count(), 0);
        d.OnShowWizard = runFtpWizard;
        m_prompter->Queue(plat::mrYes); // start the wizard
        d.btnNewClick();
        d.btnOk->click();
        // Result 1 makes the form save the account; the hook does not store anything itself.
        return d.result();
    };
    command->trigger();
    ASSERT_EQ(shown, 1);
    // A settings object of its own, filled from the file, so the check does not depend on what the
    // form holds in memory.
    TBlogSettings saved(TForm1::GetDataFolder());
    saved.Load();
    ASSERT_EQ(saved.Blogs.Count(), 1);
    EXPECT_EQ(saved.Blogs.GetItem(0)->Name, "Boats");
    EXPECT_EQ(saved.Blogs.GetItem(0)->Kind(), TBlogKind::Ftp);
    // The blog menus know the new blog.
    bool listed = false;
    for (QAction *entry : form->MyBlogs1->actions())
        listed = listed || entry->text().contains("Boats");
    EXPECT_TRUE(listed);

    // With a blog, the offer asks nothing; the tree's "Properties" on the blog opens its pages.
    const size_t asked = m_prompter->asked.size();
    form->OfferBlogSetup();
    EXPECT_EQ(m_prompter->asked.size(), asked);
    form->OnShowBlogs = [&](TfrmBlogs &d) {
        ++shown;
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.edtBlogName->text(), "Boats");
        // The result that Cancel gives, so the form has nothing to save from this second showing.
        return 2;
    };
    // Written in lower case on purpose of the check: the dialog must still open on "Boats".
    form->FBlogToEdit = "boats";
    command->trigger();
    EXPECT_EQ(shown, 2);
}

TEST_F(BlogsForm, OfferBlogSetupWithoutABlog)
{
    std::unique_ptr<TForm1> form = makeForm();
    int shown = 0;
    // Counts the call and then answers 2, as if the user had cancelled; the comma expression
    // yields its last value.
    form->OnShowBlogs = [&](TfrmBlogs &) { return ++shown, 2; };
    // Building the form may have asked something already, so the offer is measured against this
    // count and not against zero.
    const size_t before = m_prompter->asked.size();
    m_prompter->Queue(plat::mrNo);
    form->OfferBlogSetup();
    ASSERT_EQ(m_prompter->asked.size(), before + 1);
    EXPECT_EQ(m_prompter->asked.back().text, "Do you want to setup a blog now?");
    EXPECT_EQ(m_prompter->asked.back().kind, plat::PromptKind::Information);
    EXPECT_EQ(shown, 0);
    m_prompter->Queue(plat::mrYes);
    form->OfferBlogSetup();
    // Only the second offer, answered with Yes, has opened the dialog; after No the count was
    // still 0.
    EXPECT_EQ(shown, 1);
}

} // namespace
