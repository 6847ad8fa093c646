// Windows in the right order, in the program's own main window: a question asked while the
// update's progress window stays on top belongs to that window (so it opens above it, not
// under it), and the vocabulary viewer opened from Preferences belongs to Preferences. Each
// command of this issue that opens a window reaches it: "Change style", the tool bar's "Menu",
// the tree's "Newspaper View", the Tools menu's vocabulary builder and the page's "Send To".
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/BlogTreeRules.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/WidgetPrompter.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formProgress.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "platform/web/WebView.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formPreviewBrowser.h"
#include "reader/ui/formPreferences.h"
#include "reader/ui/formVocaBaseViewer.h"
#include "reader/ui/frmVocaBuilderOne.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"
#include "ui_formPreferences.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

class DialogOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        m_path = mwtest::MakeFixtureStore(m_home.path() + QStringLiteral("/mine.db"));
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetLastAccessedFile(m_path);
        prefs.Save();
        m_form = std::make_unique<TForm1>();
        m_form->show();
        ASSERT_TRUE(qbtest::PumpUntil([&] { return m_form->Store() != nullptr; }, 10000));
    }
    void TearDown() override
    {
        for (const QPointer<QTimer> &poll : m_polls)
            delete poll.data();
        m_form.reset();
    }
    template <class D>
    void whenModal(std::function<void(D &)> answer)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                answer(*dialog);
            }
        });
        poll->start(20);
        m_polls.append(poll);
    }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    QString m_path;
    std::unique_ptr<TForm1> m_form;
    QList<QPointer<QTimer>> m_polls;
};

TEST_F(DialogOrder, AQuestionDuringAnUpdateBelongsToTheProgressWindow)
{
    EXPECT_EQ(WidgetPrompter::Owner(), m_form.get());
    TfrmProgress *progress = m_form->ShowProgressWindow();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(progress->isVisible());
    EXPECT_EQ(WidgetPrompter::Owner(), progress);
    m_form->CloseProgressWindow();
    EXPECT_EQ(WidgetPrompter::Owner(), m_form.get());
}

TEST_F(DialogOrder, TheVocabularyViewerOpensAbovePreferences)
{
    bool ownedByPreferences = false;
    bool shown = false;
    whenModal<TfrmPreferences>([&](TfrmPreferences &dialog) {
        QTest::mouseClick(dialog.ui->btnViewVocaBase, Qt::LeftButton);
        if (TfrmVocaBaseViewer *viewer = m_form->VocaBaseViewer()) {
            ownedByPreferences = viewer->parentWidget() == &dialog;
            shown = viewer->isVisible();
        }
        dialog.reject();
    });
    m_form->findChild<QAction *>(QStringLiteral("aPreferences"))->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ownedByPreferences);
}

// The commands that did nothing each act now.
TEST_F(DialogOrder, FormerlyDeadCommandsAct)
{
    // "Newspaper View" in the tree's popup is the Articles menu's switch.
    QAction *newspaper = m_form->findChild<QAction *>(QStringLiteral("aRSSNewpaper"));
    ASSERT_NE(newspaper, nullptr);
    const bool before = newspaper->isChecked();
    m_form->frmBlogTree1->SetFocusedNode(m_form->frmBlogTree1->SubscriptionsNode());
    m_form->pmnBlogPopup();
    ASSERT_TRUE(m_form->BlogMenuAction(miNewspaper)->isVisible());
    m_form->BlogMenuAction(miNewspaper)->trigger();
    EXPECT_NE(newspaper->isChecked(), before);

    // The tool bar's style button runs "Change style", which opens the style chooser.
    QToolButton *style = m_form->frmMainToolBar->Button(5);
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->isEnabled());
    ASSERT_NE(style->defaultAction(), nullptr);
    EXPECT_EQ(style->defaultAction()->objectName(), QStringLiteral("aStyle"));
    bool chooser = false;
    whenModal<QDialog>([&](QDialog &dialog) {
        chooser = dialog.windowTitle() == QStringLiteral("Choose style");
        dialog.reject();
    });
    style->click();
    EXPECT_TRUE(chooser);

    // "Menu" pops the main menu up, holding the menu bar's menus.
    QMenu *mainMenu = m_form->findChild<QMenu *>(QStringLiteral("pmMainMenu"));
    ASSERT_NE(mainMenu, nullptr);
    QTimer::singleShot(0, mainMenu, [mainMenu] { mainMenu->hide(); });
    m_form->frmMainToolBar->mainmenu->click();
    EXPECT_TRUE(qbtest::PumpUntil([&] { return !mainMenu->actions().isEmpty(); }, 2000));
    QStringList titles;
    for (QAction *entry : mainMenu->actions())
        titles << entry->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("&Tools"))) << titles.join(u',').toStdString();

    // The vocabulary builder is in the Tools menu.
    QAction *builder = m_form->findChild<QAction *>(QStringLiteral("aVocabularyBuilder"));
    ASSERT_NE(builder, nullptr);
    builder->trigger();
    ASSERT_NE(m_form->VocaBaseViewer(), nullptr);
    ASSERT_NE(m_form->VocaBaseViewer()->Wizard(), nullptr);
    EXPECT_TRUE(m_form->VocaBaseViewer()->Wizard()->isVisible());

    // "Send To" on the page popup holds the blogs, the snippet categories and the friends.
    QAction *sendTo = m_form->mainBrowser->item(QStringLiteral("SendTo1"));
    ASSERT_NE(sendTo, nullptr);
    ASSERT_NE(sendTo->menu(), nullptr);
    QStringList targets;
    for (QAction *entry : sendTo->menu()->actions())
        targets << entry->text();
    EXPECT_EQ(targets, QStringList({"My Blogs", "Grabs", "Friends"}));

    // "Preview Url" on: a link the mouse rests on is shown in the preview window.
    QAction *preview = m_form->findChild<QAction *>(QStringLiteral("aPreviewUrl"));
    ASSERT_NE(preview, nullptr);
    preview->setChecked(true);
    TqxBrowser *frame = m_form->mainBrowser->brwsrMessage;
    frame->AddTab(QStringLiteral("http://news.example/page.html"), false);
    emit frame->CurrentBrowser()->linkHovered(QStringLiteral("http://news.example/next.html"));
    ASSERT_TRUE(m_form->mainBrowser->tmrPreviewUrl->isActive());
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !m_form->mainBrowser->tmrPreviewUrl->isActive(); }, 15000));
    ASSERT_NE(m_form->BrowserCommands->PreviewWindow(), nullptr);
    EXPECT_TRUE(m_form->BrowserCommands->PreviewWindow()->isVisible());
}

} // namespace
