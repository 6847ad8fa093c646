// The preferences dialog exactly as the running window opens it ("Show Preferences..."), beside
// the pictures of its pages: the same size.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "reader/ui/formPreferences.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screens.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(PreferencesScreens, DialogAsTheWindowOpensIt)
{
    qbtest::PrepareScreens();
    mwtest::TempHome home;
    plat::ScopedPrompter prompter;
    TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
    QDir().mkpath(home.dataFolder());
    {
        TqxPreferences prefs(home.dataFolder());
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.Save();
    }
    TForm1 form;
    form.show();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form.Store() != nullptr; }, 10000));

    QString file;
    QSize shown;
    // The dialog runs modally: its picture is taken once it shows, then it is closed.
    QTimer::singleShot(0, &form, [&] {
        auto *dialog = qobject_cast<TfrmPreferences *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        shown = dialog->size();
        file = qbtest::SaveScreen(dialog, QStringLiteral("Form1-preferences"));
        dialog->reject();
    });
    form.aPreferences->trigger();
    ASSERT_FALSE(file.isEmpty()) << "the dialog opened";
    // Its pages' pictures (reader/dialogscreens) have the size the program shows.
    const QImage page(qbtest::ScreensFolder() + QStringLiteral("/frmPreferences_browser.png"));
    if (!page.isNull()) {
        EXPECT_EQ(page.size(), shown);
    }
}

} // namespace
