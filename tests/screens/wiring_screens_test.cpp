// Pictures of the main window in its shipped skin with the info panel's user links above the
// first tab's page, and of the File menu's "Print" submenu.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formCalendar.h"
#include "publishing/BlogSettings.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screens.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// Prepares a home folder with the shipped skins, preferences with a user name and one hosted blog,
// then starts the main window over it. A page is put into the first tab, the links above it are
// checked, and the File menu and its submenu are opened for a second picture. The folder copy
// calls itself for each subfolder; QFile::copy does not overwrite, so a file already at the target
// stays as it is. Everything must be on disk before the window is built.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            copyFolder(entry.filePath(), to + u'/' + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + u'/' + entry.fileName());
    }
}

TEST(WiringScreens, InfoPanelInTheSkinAndThePrintMenu)
{
    qbtest::PrepareScreens();
    mwtest::TempHome home;
    plat::ScopedPrompter prompter;
    TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
    // The name is appended without a slash, so this relies on dataFolder() ending in one.
    copyFolder(QStringLiteral(QB_DIST_DIR "/desktop client/skins"), home.dataFolder() + "skins");
    {
        TqxPreferences prefs(home.dataFolder());
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false); // no update offered at start
        // The name matches the blog below, so the panel has both a user and a blog to offer links
        // for.
        prefs.SetUserName("ann");
        prefs.Save();
        TBlogSettings settings(home.dataFolder());
        auto *blog = settings.Blogs.Add<TAtomQuillboxBlog>();
        blog->Name = "Ann's notes";
        blog->Link = "http://ann.quillbox.example/";
        settings.AddBlog(*blog);
        settings.SaveToFile(settings.SettingsFileName());
    }
    TForm1 form;
    form.show();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form.Store() != nullptr; }, 10000));
    // Today and the shown month are pinned so that the picture does not change with the date.
    form.frmCalendar->calendar->today = QDate(2026, 12, 17);
    form.frmCalendar->calendar->SetCalendarDate(QDate(2026, 12, 17));
    form.AdvPanelAlert->hide();
    form.mainBrowser->ShowItemsPage(QStringLiteral("<html><body><h2>Welcome</h2><p>The links above lead to the "
                                                   "reading list, the blog and the crowd list.</p></body></html>"));
    QLabel *panel = form.mainBrowser->brwsrMessage->pnlQuillbox;
    EXPECT_TRUE(panel->text().contains("My Blog"));
    EXPECT_FALSE(qbtest::SaveScreen(&form, QStringLiteral("Form1-infopanel"), QSize(960, 640)).isEmpty());
    EXPECT_TRUE(panel->isVisible());
    // A label only as high as one line of its font would cut off the text, which also needs room
    // around it.
    EXPECT_GT(panel->height(), panel->fontMetrics().height()) << "the links are not clipped";

    QMenu *file = form.mnuFile;
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    file->popup(form.mapToGlobal(QPoint(0, form.menuBar()->height())));
    // The result is not checked: after two seconds the test goes on either way.
    qbtest::PumpUntil([&] { return file->isVisible(); }, 2000);
    // The submenu's corner goes to the File menu's top right, as if opened from it: for a menu 180
    // wide, that is x = 180 in its own coordinates.
    form.mnuPrint->popup(file->mapToGlobal(QPoint(file->width(), 0)));
    qbtest::PumpUntil([&] { return form.mnuPrint->isVisible(); }, 2000);
    EXPECT_FALSE(qbtest::SaveScreen(form.mnuPrint, QStringLiteral("Form1-printmenu")).isEmpty());
    // The submenu is closed before the menu it was opened beside.
    form.mnuPrint->hide();
    file->hide();
}

} // namespace
