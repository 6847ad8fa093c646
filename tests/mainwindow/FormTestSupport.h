#pragma once
// The main window as the program builds it, for tests of the windows it opens: the settings that
// let it start quietly in a home of the test's own, and the form once it has loaded its store.
#include "core/qxPreferences.h"
#include "mainwindow/ui/Form1.h"
#include "tests/support/PumpUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mwtest {

// No word-class dictionary, no first-run wizard, no automatic log-in and no update offered at
// start; the installed program folder. `more` adds the test's own settings before they are saved.
inline void WriteQuietSettings(const QString &dataFolder, const std::function<void(TqxPreferences &)> &more = {})
{
    TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
    QDir().mkpath(dataFolder);
    TqxPreferences prefs(dataFolder);
    prefs.Load();
    prefs.SetBoolean("usedictionary", false);
    prefs.SetBoolean("haswizardbeenrun", true);
    prefs.SetBoolean("loginautomatically", false);
    prefs.SetBoolean("showdownloadfeedsnowdialog", false);
    if (more)
        more(prefs);
    prefs.Save();
}

// The form, shown, once its store has loaded (or failed to) and its start-up turns have run.
inline std::unique_ptr<TForm1> ShownForm()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    EXPECT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    return form;
}

} // namespace mwtest
