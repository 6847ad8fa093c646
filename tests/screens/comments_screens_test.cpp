// The main window with the comments panel under an article of a feed that has three comments,
// read from the stand-in service.
#include "core/Md5.h"
#include "core/model/BlogItem.h"
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formCalendar.h"
#include "publishing/ui/frameComments.h"
#include "reader/ui/formBrowser.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/CommentsBoard.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/Screens.h"

#include <QAction>
#include <QDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

TEST(CommentsScreens, PanelUnderAnArticle)
{
    qbtest::PrepareScreens();
    mwtest::TempHome home;
    plat::ScopedPrompter prompter;
    qbtest::ServiceStandIn service;
    qbtest::CommentsBoard board(service);
    const QString link = "http://example.org/harbour/boats.html";
    // The name and password must agree with the settings saved below, where the password is kept
    // as the hex form of its MD5 digest.
    service.addUser("reader", "secret");
    board.add(link, {1, "Fine boats", "The blue one in the second picture is a real beauty.\nWhere was it built?",
                     "ann", "20070115103000"});
    // The tags in the title and text must appear in the panel as plain characters, neither bold
    // nor run as a script.
    board.add(link, {2, "<b>Not bold</b>", "<script>alert('no')</script> stays text.", "bob", "20070116090000"});
    board.add(link, {3, "Knots", "A reef knot would hold better.", "cid", "20070117120000"});
    service.start();

    TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
    // The folder has to exist before the settings can be saved into it.
    QDir().mkpath(home.dataFolder());
    {
        // The block ends this object before the main window is built, so the window finds the
        // settings already saved.
        TqxPreferences prefs(home.dataFolder());
        prefs.SetUseDictionary(false);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetString("username", "reader");
        prefs.SetString("password", Md5DigestToHex(Md5OfString("secret")));
        prefs.SetServiceHost(service.base());
        prefs.SetShowCommentSection(true);
        prefs.Save();
    }
    auto form = std::make_unique<TForm1>();
    form->show();
    // Store() is null at first; the window can show an article only once it is there.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr; }, 10000));
    // The current day is pinned along with the selected date, otherwise the calendar would look
    // different on each day the test runs.
    form->frmCalendar->calendar->today = QDate(2026, 12, 17);
    form->frmCalendar->calendar->SetCalendarDate(QDate(2026, 12, 17));
    form->resize(960, 700);

    TBlogItem article;
    article.id = 7;
    article.title = "Boats at dawn";
    // The same address the comments were filed under; it is the link between the article and its
    // three comments.
    article.url = link;
    article.description = "The harbour at dawn, with the boats still asleep.";
    form->mainBrowser->ShowArticle(article, QString());
    TfrmComment *panel = form->findChild<TfrmComment *>("frmComment");
    ASSERT_NE(panel, nullptr);
    // Not being busy is not enough, since that also holds before the fetch begins. The count of 3
    // shows that the comments have arrived.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !panel->Busy() && panel->ShownComments().size() == 3; }, 10000));
    // Emitting the signal runs the connected handlers as a click on the first comment would, so
    // the picture shows that comment selected for reading.
    emit panel->trComments->itemClicked(panel->trComments->topLevelItem(0), 0);
    EXPECT_FALSE(qbtest::SaveScreen(form.get(), "Form1-comments", QSize(960, 700)).isEmpty());
}

} // namespace
