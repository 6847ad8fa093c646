// Picture of "Add Subscription" as the main window's "Subscriptions > Add" opens it.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "reader/ui/formAddRssLink.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screens.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Opens the dialog by triggering the menu action on a main window that runs over a fixture store,
// with a folder focused in the tree. The dialog is modal, so the test's own code waits inside
// trigger() while the dialog is open. A timer started beforehand therefore does the work from
// within the dialog's event loop: it finds the dialog, fills in the address, saves the picture and
// cancels, which lets trigger() return.
TEST(SubscriptionScreens, AddSubscriptionFromTheMenu)
{
    qbtest::PrepareScreens();
    mwtest::TempHome home;
    plat::ScopedPrompter prompter;
    TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
    QDir().mkpath(home.dataFolder());
    const QString path = mwtest::MakeFixtureStore(home.path() + QStringLiteral("/fixture.db"));
    {
        TqxPreferences prefs(home.dataFolder());
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        // The fixture must be recorded and saved before the window is built, so that the window
        // opens this store and the focused folder below can be found.
        prefs.SetLastAccessedFile(path);
        prefs.Save();
    }
    TForm1 form;
    form.show();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form.Store() != nullptr; }, 10000));
    form.frmBlogTree1->SetFocusedNode(mwtest::Find(*form.frmBlogTree1, nkSubscriptions, QStringLiteral("News/Tech")));

    QString file;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = qobject_cast<TfrmAddRSSLink *>(QApplication::activeModalWidget());
        // No dialog is up yet; the next tick, 20 ms later, looks again.
        if (!dialog)
            return;
        // Stopped first, because saving the picture may process events and a further tick would
        // enter this code again.
        poll.stop();
        dialog->edtUrl->setText(QStringLiteral("http://harbour.example/rss.xml"));
        file = qbtest::SaveScreen(dialog, QStringLiteral("Form1-addsubscription"));
        dialog->btnCancel->click();
    });
    poll.start(20);
    QAction *add = form.findChild<QAction *>(QStringLiteral("Addfeed1"));
    ASSERT_NE(add, nullptr);
    add->trigger();
    // The name is filled in only by the timer's code, so an empty one means that the dialog was
    // not reached or its picture was not saved.
    ASSERT_FALSE(file.isEmpty());
    const QImage picture(file);
    EXPECT_GE(picture.width(), 400);
}

} // namespace
