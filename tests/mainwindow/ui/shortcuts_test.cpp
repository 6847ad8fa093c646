// No two commands of the main window answer one key: Qt runs neither of two shortcuts that are
// live at once ("Ambiguous shortcut overload"). Every action of the window as the program builds
// it (menus, tool bars, the browser area and its tabs, the popups) and every shortcut object is
// looked at, with the part of the window where each is live.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Where a key is live: the whole window, or a widget (with its children, or alone).
struct Scope {
    const QWidget *widget = nullptr; // null: the whole window
    bool children = true;
};

bool contains(const QWidget *outer, const QWidget *inner)
{
    for (const QWidget *w = inner; w; w = w->parentWidget())
        if (w == outer)
            return true;
    return false;
}

bool overlap(const Scope &a, const Scope &b)
{
    if (!a.widget || !b.widget)
        return true;
    if (a.widget == b.widget)
        return true;
    return (a.children && contains(a.widget, b.widget)) || (b.children && contains(b.widget, a.widget));
}

// The widgets of the window an action is reached from; a popup menu that hangs nowhere in the
// window stands for itself (its keys are live only while it is open).
QList<const QWidget *> placesOf(const QAction *action, const QWidget *window)
{
    QList<const QWidget *> places;
    for (QObject *object : action->associatedObjects()) {
        const auto *widget = qobject_cast<const QWidget *>(object);
        if (!widget)
            continue;
        const QWidget *place = widget;
        while (const auto *menu = qobject_cast<const QMenu *>(place)) {
            const QWidget *up = nullptr;
            for (QObject *o : menu->menuAction()->associatedObjects())
                if (auto *w = qobject_cast<const QWidget *>(o); w && w != menu)
                    up = w;
            if (!up)
                break;
            place = up;
        }
        if (place->window() == window || qobject_cast<const QMenu *>(place))
            places << place;
    }
    return places;
}

class Shortcuts : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.Save();
    }
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
};

TEST_F(Shortcuts, NoTwoCommandsOfTheMainWindowShareAKey)
{
    TForm1 form;
    form.show();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form.Store() != nullptr || form.LoadFailed(); }, 10000));
    struct Key {
        QString name;
        QKeySequence keys;
        Scope scope;
        const QWidget *menu = nullptr; // a popup the key lives in only
    };
    QList<Key> keys;
    for (const QAction *action : form.findChildren<QAction *>()) {
        if (action->isSeparator())
            continue;
        const QList<QKeySequence> sequences = action->shortcuts();
        if (sequences.isEmpty())
            continue;
        const QString name = action->objectName().isEmpty() ? action->text() : action->objectName();
        for (const QWidget *place : placesOf(action, &form)) {
            Key key;
            key.name = name;
            if (qobject_cast<const QMenu *>(place)) {
                key.menu = place; // a popup of its own
            } else if (action->shortcutContext() == Qt::WidgetShortcut) {
                key.scope = {place, false};
            } else if (action->shortcutContext() == Qt::WidgetWithChildrenShortcut) {
                key.scope = {place, true};
            }
            for (const QKeySequence &sequence : sequences) {
                key.keys = sequence;
                keys << key;
            }
        }
    }
    for (const QShortcut *shortcut : form.findChildren<QShortcut *>()) {
        if (!shortcut->isEnabled() || shortcut->key().isEmpty())
            continue;
        const auto *owner = qobject_cast<const QWidget *>(shortcut->parent());
        Key key;
        key.name = QStringLiteral("shortcut of ") + (owner ? owner->objectName() : QString());
        key.keys = shortcut->key();
        if (shortcut->context() == Qt::WidgetShortcut)
            key.scope = {owner, false};
        else if (shortcut->context() == Qt::WidgetWithChildrenShortcut)
            key.scope = {owner, true};
        keys << key;
    }
    // The commands a reader uses most are there to be checked.
    const auto has = [&](const QString &name, const QKeySequence &sequence) {
        for (const Key &key : keys)
            if (key.name == name && key.keys == sequence)
                return true;
        return false;
    };
    EXPECT_TRUE(has(QStringLiteral("aRSSPrevious"), QKeySequence(Qt::CTRL | Qt::Key_P)));
    EXPECT_TRUE(has(QStringLiteral("aRSSNext"), QKeySequence(Qt::CTRL | Qt::Key_N)));
    EXPECT_TRUE(has(QStringLiteral("Deletetab1"), QKeySequence(Qt::CTRL | Qt::Key_W)));
    EXPECT_GT(keys.size(), 10);

    QStringList clashes;
    for (int i = 0; i < keys.size(); ++i)
        for (int j = i + 1; j < keys.size(); ++j) {
            const Key &a = keys[i];
            const Key &b = keys[j];
            if (a.keys != b.keys || a.name == b.name)
                continue;
            if (a.menu || b.menu) {
                if (a.menu != b.menu)
                    continue;
            } else if (!overlap(a.scope, b.scope)) {
                continue;
            }
            clashes << QStringLiteral("%1: %2 and %3").arg(a.keys.toString(), a.name, b.name);
        }
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join(u'\n').toStdString();
}

// The key runs the command it is given for: Ctrl+P shows the previous article, Ctrl+W closes
// the tab shown.
TEST_F(Shortcuts, TheKeysRunTheirCommands)
{
    TForm1 form;
    form.show();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form.Store() != nullptr || form.LoadFailed(); }, 10000));
    QAction *previous = form.findChild<QAction *>(QStringLiteral("aRSSPrevious"));
    ASSERT_NE(previous, nullptr);
    int ran = 0;
    QObject::connect(previous, &QAction::triggered, [&] { ++ran; });
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(ran, 1);

    TqxBrowser *frame = form.mainBrowser->brwsrMessage;
    frame->AddTab(QStringLiteral("http://a.example/"), false);
    const int shown = frame->ActiveIndex(); // the home page may lie in a tab behind it
    ASSERT_GE(shown, 1);
    QTest::keyClick(&form, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(frame->IsTabVisible(shown));
}

} // namespace
