// Search engines, snippets, flags, read lists, properties and the advanced filter, driven offscreen.
#include "core/MarloFilter.h"
#include "core/model/qxBaseSource.h"
#include "core/model/qxFlags.h"
#include "core/qxPreferences.h"
#include "core/qxSmartFeeds.h"
#include "platform/web/FakeWebView.h"
#include "reader/ui/ColorBox.h"
#include "reader/ui/formAddNoteToSnippet.h"
#include "reader/ui/formAdvancedFilter.h"
#include "reader/ui/formFlags.h"
#include "reader/ui/formProperties.h"
#include "reader/ui/formSetDefaultSearchEngine.h"
#include "reader/ui/formSmartFeed.h"
#include "reader/ui/formSnippetInfo.h"
#include "platform/ui/Prompter.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"
#include "ui_formAdvancedFilter.h"
#include "ui_formProperties.h"
#include "ui_formSnippetInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The cancel round has to run first: both rounds share the same three engines, and Ok changes
// them.
TEST(SetDefaultSearchEngineDialog, OkRenumbersInTheShownOrderCancelLeavesEnginesAlone)
{
    TSearchEngine a, b, c;
    a.Name = "A", b.Name = "B", c.Name = "C";
    a.Position = 1, b.Position = 2, c.Position = 3;
    a.Default = true;

    // Each round opens a new dialog on the engines, which are still in their first state at that
    // point because the cancel round must leave them alone.
    for (const bool ok : {false, true}) {
        TfrmSetDefaultSearchEngine dialog;
        dialog.SetEngines({&a, &b, &c});
        ASSERT_EQ(dialog.chkListBox->count(), 3);
        EXPECT_EQ(dialog.chkListBox->item(0)->checkState(), Qt::Checked);
        dialog.chkListBox->setCurrentRow(2);
        // C moves from row 2 to row 1, so B is now in row 2, the row ticked next.
        QTest::mouseClick(dialog.btnMoveUp, Qt::LeftButton); // A C B
        dialog.chkListBox->item(2)->setCheckState(Qt::Checked); // tick B
        // There is one default at a time: ticking B has to untick A.
        EXPECT_EQ(dialog.chkListBox->item(0)->checkState(), Qt::Unchecked);
        if (!ok) {
            QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            // The order and the ticks changed in the list, but not in the engines. Nothing reaches
            // them before Ok.
            EXPECT_TRUE(a.Default);
            EXPECT_EQ(c.Position, 3);
            continue;
        }
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The pointers come back in the shown order and point to the same objects. A position is
        // the row plus one: C in row 1 gets 2, and B in row 2 gets 3.
        const auto engines = dialog.GetEngines();
        ASSERT_EQ(engines.size(), 3u);
        EXPECT_EQ(engines[1], &c);
        EXPECT_EQ(c.Position, 2);
        EXPECT_EQ(b.Position, 3);
        EXPECT_TRUE(b.Default);
        EXPECT_FALSE(a.Default);
    }
}

TEST(AddNoteToSnippetDialog, CategoriesAndSelection)
{
    TfrmAddNoteToSnippet dialog;
    dialog.SetCategories({"Work", "Home"});
    // The first category is selected without being asked for.
    EXPECT_EQ(dialog.GetCategory(), QStringLiteral("Work"));
    dialog.SelectCategory("Home");
    EXPECT_EQ(dialog.GetCategory(), QStringLiteral("Home"));
    dialog.SelectCategory("home"); // exact text only
    // A name that is not found clears the selection instead of keeping Home, and GetCategory()
    // then gives an empty string.
    EXPECT_EQ(dialog.cmbexCategory->currentIndex(), -1);
    EXPECT_EQ(dialog.GetCategory(), QString());
    dialog.mComments->setPlainText("remember this");
    dialog.chkShowAgain->setChecked(false);
    EXPECT_EQ(dialog.GetComments(), QStringLiteral("remember this"));
    EXPECT_FALSE(dialog.GetShowAgain());
}

TEST(SnippetInfoDialog, SettersGettersTextLinesAndHtmlPage)
{
    // The factory is passed in so that the dialog works with a fake web view; the test can then
    // read the page it was given. The view is expected to exist as soon as the dialog is
    // constructed.
    plat::FakeWebViewFactory factory;
    TfrmSnippetInfo dialog(factory);
    ASSERT_EQ(factory.views.size(), 1);
    dialog.AddCategories({"News", "Tech"});
    dialog.SetTitle("A title");
    dialog.SetUrl("http://127.0.0.1/page");
    dialog.SetFeedTitle("The feed");
    dialog.SetDateGrabbed("17/12/2026");
    dialog.SetCategory("Tech");
    dialog.SetComment("note");
    // Each call adds a line of its own, with a line break between them and none at the end.
    dialog.AddSnippetText("first");
    dialog.AddSnippetText("second");
    EXPECT_EQ(dialog.ui->mSnippet->toPlainText(), QStringLiteral("first\nsecond"));
    EXPECT_TRUE(dialog.ui->lbleDateGrabbed->isReadOnly());
    // The getter has to return what the user typed into the field, not the value that was set
    // earlier.
    dialog.ui->lbleTitle->setText("Changed");
    EXPECT_EQ(dialog.GetTitle(), QStringLiteral("Changed"));
    EXPECT_EQ(dialog.GetUrl(), QStringLiteral("http://127.0.0.1/page"));
    EXPECT_EQ(dialog.GetFeedTitle(), QStringLiteral("The feed"));
    EXPECT_EQ(dialog.GetCategory(), QStringLiteral("Tech"));
    EXPECT_EQ(dialog.GetComment(), QStringLiteral("note"));
    dialog.ShowSnippetHtml("<i>grabbed</i>");
    // The fragment is wrapped in the dialog's own div and paragraph, and its markup goes in as it
    // is.
    EXPECT_TRUE(factory.views[0]->lastPageHtml.contains("<div><p><i>grabbed</i></p></div>"));
}

TEST(FlagsDialog, OkWritesTheEditsCancelLeavesTheFlags)
{
    // The flags are made anew in each round, so the order of the rounds does not matter here.
    for (const bool ok : {false, true}) {
        TqxFlags flags;
        // The flags are numbered from 1, while edits, colour boxes and GetFlag count from 0: index
        // 3 is the flag "F4" in all of them.
        for (int i = 1; i <= 10; ++i)
            flags.Add(QStringLiteral("F%1").arg(i), clWhite, i);
        TfrmFlags dialog;
        dialog.SetFlags(&flags);
        EXPECT_EQ(dialog.edits[3]->text(), QStringLiteral("F4"));
        dialog.edits[3]->setText("Follow up");
        dialog.colourBoxes[3]->SetSelected(clYellow);
        QTest::mouseClick(ok ? dialog.btnOk : dialog.btnCancel, Qt::LeftButton);
        // With Cancel, both the name and the colour must still be the ones added above.
        EXPECT_EQ(flags.GetFlag(3)->flagName, ok ? QStringLiteral("Follow up") : QStringLiteral("F4"));
        EXPECT_EQ(flags.GetFlag(3)->colour, ok ? clYellow : clWhite);
    }
}

// No flags are loaded, so the new colour in the style sheet can only come from the change of the
// colour box.
TEST(FlagsDialog, ChangingAColourRepaintsItsEdit)
{
    TfrmFlags dialog;
    dialog.colourBoxes[0]->SetSelected(clRed);
    EXPECT_TRUE(dialog.edits[0]->styleSheet().contains(QColorOf(clRed).name()));
}

// Covers both uses of the dialog: without a read list it makes one and hands it over, and with one
// it edits the object it was given.
TEST(SmartFeedDialog, NewAndExistingReadLists)
{
    TfrmSmartFeed fresh;
    // The spaces around the name are to be trimmed, while those between the words separate them:
    // "launch orbit" becomes two entries.
    fresh.edtSmartFeedName->setText(" Rockets ");
    fresh.edtAndWords->setText("launch orbit");
    QTest::mouseClick(fresh.btnOk, Qt::LeftButton);
    // Ownership passes to the test here. The second dialog gets a plain pointer to the same
    // object, so made must outlive its use there.
    std::unique_ptr<TqxSmartFeedSource> made = fresh.TakeNewSmartFeed();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title, QStringLiteral("Rockets"));
    EXPECT_EQ(made->smartfeed->andwords.ToQStringList(), QStringList({"launch", "orbit"}));

    TfrmSmartFeed edit;
    edit.SetSmartFeed(made.get());
    EXPECT_EQ(edit.edtAndWords->text(), QStringLiteral("launch orbit"));
    edit.edtNotWords->setText("movie");
    // The edited read list comes back as the very object passed in, with the new word in it; OK is
    // not clicked in this part.
    EXPECT_EQ(edit.GetSmartFeed(), made.get());
    EXPECT_EQ(made->smartfeed->notwords.ToQStringList(), QStringList({"movie"}));
}

// Each round starts from a fresh source. The fields are first checked to show its values, then
// changed, and the source is read after the button to see whether the changes went through.
TEST(PropertiesDialog, OkCopiesTheFieldsCancelChangesNothing)
{
    for (const bool ok : {false, true}) {
        TqxBlogSource source;
        source.title = "Old";
        source.url = "http://127.0.0.1/old.xml";
        source.autoupdate = 30;
        source.score = 5;
        TfrmProperties dialog;
        dialog.SetSubscription(&source);
        EXPECT_EQ(dialog.ui->edtRssFeed->text(), source.url);
        EXPECT_EQ(dialog.ui->edtAutoUpdate->value(), 30);
        dialog.ui->edtTitle->setText("New");
        dialog.ui->edtAutoUpdate->setValue(5000); // the up-down stops at 1440
        dialog.ui->tbUserScore->setValue(9);
        dialog.ui->chkPrivate->setChecked(true);
        QTest::mouseClick(ok ? dialog.ui->btnOk : dialog.ui->btnCancel, Qt::LeftButton);
        EXPECT_EQ(source.title, ok ? QStringLiteral("New") : QStringLiteral("Old"));
        // With Ok, the 5000 typed in is stored as 1440; with Cancel, the 30 stays.
        EXPECT_EQ(source.autoupdate, ok ? 1440 : 30);
        EXPECT_EQ(source.userscore, ok ? 9 : 0);
        EXPECT_EQ(source.isPrivate, ok);
        // The slider writes userscore. The separate score field must stay at 5 whichever button is
        // used.
        EXPECT_EQ(source.score, 5);
    }
}

// "Get" and "Get source" read on a worker; each click shows its answer once it came. A failed
// load shows why, and nothing the server did not send.
TEST(PropertiesDialog, GetAndGetSourceReadTheFeed)
{
    qbtest::HttpTestServer server;
    server.serve("/feed.xml", qbtest::HttpResponse::ok(
                                  "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Served</title>"
                                  "<description>About</description><language>en</language>"
                                  "<image><url>http://127.0.0.1/logo.png</url></image></channel></rss>",
                                  "application/rss+xml"));
    // The server answers this one with OK, but the document breaks off: the transfer succeeds and
    // the failure comes from reading the content.
    server.serve("/broken.xml", qbtest::HttpResponse::ok("<rss><channel>", "application/rss+xml"));
    server.start();
    // Catches the message that a failed "Get" raises, so the test can read its text.
    plat::ScopedPrompter prompter;

    TfrmProperties dialog;
    // Runs one request from click to answer. Fetching() is still true straight after the click
    // because the result comes in later, while events are pumped. A failed ASSERT_TRUE leaves only
    // this lambda, so the test would go on with its next line.
    const auto click = [&dialog](QPushButton *button) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(dialog.Fetching());
        EXPECT_FALSE(dialog.ui->btnOk->isEnabled()); // nothing is written while the answer is awaited
        ASSERT_TRUE(qbtest::PumpUntil([&] { return !dialog.Fetching(); }, 15000));
        EXPECT_TRUE(dialog.ui->btnOk->isEnabled());
    };
    // "Get" reads the address in edtUrl, "Get source" the one in edtRssFeed, so each part below
    // fills the field that belongs to its button.
    dialog.ui->edtUrl->setText(server.url("/feed.xml"));
    click(dialog.ui->btnGet);
    EXPECT_EQ(dialog.ui->edtTitle->text(), QStringLiteral("Served"));
    EXPECT_EQ(dialog.ui->mDescription->toPlainText(), QStringLiteral("About"));
    EXPECT_EQ(dialog.ui->stLanguage->text(), QStringLiteral("en"));

    // "Get" of a missing address says so and keeps the fields.
    dialog.ui->edtUrl->setText(server.url("/gone.xml"));
    click(dialog.ui->btnGet);
    EXPECT_EQ(dialog.ui->edtTitle->text(), QStringLiteral("Served"));
    // One message in all: the successful "Get" before it did not raise any.
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, QStringLiteral("The server answered 404 Not Found."));

    dialog.ui->edtRssFeed->setText(server.url("/feed.xml"));
    click(dialog.ui->btnRead);
    EXPECT_EQ(dialog.ui->stStatus->text(), QStringLiteral("Done"));
    // "Get source" shows the document as it was sent, tags included.
    EXPECT_TRUE(dialog.ui->mRSSItems->toPlainText().contains("<title>Served</title>"));

    dialog.ui->edtRssFeed->setText(server.url("/broken.xml"));
    click(dialog.ui->btnRead);
    EXPECT_NE(dialog.ui->stStatus->text(), QStringLiteral("Done"));
    // The text starts with a rule of 52 equals signs, unlike after a good read.
    EXPECT_TRUE(dialog.ui->mRSSItems->toPlainText().startsWith(QString(52, u'=')));

    // A 404 shows the answer's status and nothing else: no document of the program's making.
    dialog.ui->edtRssFeed->setText(server.url("/gone.xml"));
    click(dialog.ui->btnRead);
    // "Get source" reports a failure in its status label, where "Get" uses a message.
    EXPECT_EQ(dialog.ui->stStatus->text(), QStringLiteral("The server answered 404 Not Found"));
    EXPECT_EQ(dialog.ui->mRSSItems->toPlainText(), QString());
}

// The settings store a range as a number of days back, while the dialog shows dates. The test
// follows one value both ways, 10 days before 17 December 2026 being the 7th, and changes the
// flags in between.
TEST(AdvancedFilterDialog, ShowsTheSettingsAndOkWritesSettingsAndFilter)
{
    QTemporaryDir dir;
    // QTemporaryDir::path() has no slash at its end, so one is added to form the directory prefix.
    TqxPreferences settings(dir.path() + u'/');
    settings.SetItemFilterFrom(10);
    settings.SetGrabFilterEnabled(false);
    TqxFlags flags;
    flags.Add("Red", clRed, 1);
    flags.Add("Blue", clBlue, 2);
    TMarloFilter filter;
    filter.articleDates.dateTo = plat::EncodeDate(2026, 12, 17);
    filter.flagFilter.AddFlag(2);
    filter.flagFilter.enabled = true;

    TfrmAdvancedFilter dialog;
    // The flags are loaded before the filter is set, because the filter's flags are shown as ticks
    // on these rows.
    dialog.LoadFlags(flags);
    dialog.SetFilter(&filter);
    dialog.Settings = &settings;
    // Rows count from 0 and the flags here from 1, so row 1 is flag 2, the one the filter holds.
    EXPECT_EQ(dialog.ui->lstvFlags->item(1)->checkState(), Qt::Checked);
    // A TDateTime counts days, with the time of day as the fraction; 0.5 is noon. The dates shown
    // must not be shifted by it.
    dialog.FormShow(plat::EncodeDate(2026, 12, 17) + 0.5);
    EXPECT_EQ(dialog.ui->dtpFrom->date(), QDate(2026, 12, 7));
    EXPECT_FALSE(dialog.ui->chkGrabFilter->isChecked());

    dialog.ui->lstvFlags->item(0)->setCheckState(Qt::Checked);
    dialog.ui->lstvFlags->item(1)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
    // Flag 1 was ticked and flag 2 unticked, so the stored list is "1" alone.
    EXPECT_EQ(settings.GetFilterFlags(), QStringLiteral("1"));
    EXPECT_EQ(settings.GetItemFilterFrom(), 10);
    EXPECT_TRUE(QFile::exists(settings.FileName()));
    TMarloFilter *result = dialog.GetFilter();
    // GetFilter() returns the object passed to SetFilter, not a copy, so the checks below can read
    // filter directly.
    ASSERT_EQ(result, &filter);
    EXPECT_TRUE(filter.FlagPasses(1));
    EXPECT_FALSE(filter.FlagPasses(2));
    // The start of the range is the midnight of 7 December; the noon passed to FormShow leaves no
    // trace in it.
    EXPECT_DOUBLE_EQ(filter.articleDates.dateFrom, plat::EncodeDate(2026, 12, 7));
}

// The filter is on by default in the settings. It must still be on although its box was unticked,
// and no settings file may appear.
TEST(AdvancedFilterDialog, CancelWritesNothing)
{
    QTemporaryDir dir;
    TqxPreferences settings(dir.path() + u'/');
    TfrmAdvancedFilter dialog;
    dialog.Settings = &settings;
    dialog.FormShow(plat::EncodeDate(2026, 12, 17));
    dialog.ui->chkDateFilter->setChecked(false);
    QTest::mouseClick(dialog.ui->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(settings.GetItemFilterEnabled());
    EXPECT_FALSE(QFile::exists(settings.FileName()));
}

// The filter's stored form goes through the program's path: the settings make the window's
// filter, the dialog shows filter and settings, OK writes the settings and the filter. A save
// and a reload with no change change nothing; a range is never stored reversed.
TEST(AdvancedFilterDialog, StoredFormRoundTripsAndIsNeverReversed)
{
    // Days count back from today, and flags is a comma-separated list of flag numbers, empty for
    // none. The stored values differ from the given ones just in the case with reversed ranges.
    struct Case {
        const char *name;
        bool itemOn, grabOn, publishOn;
        int itemDays, grabDays, publishDays;
        const char *flags;
        // What the settings hold after OK; the same as given unless the case says otherwise.
        int storedItem, storedGrab, storedPublish;
    };
    // The cases take in the edges: a range of 0 days, ten years, filters switched off with their
    // days kept, and negative days. A stored -9800 would put the start of the range after its end,
    // and it has to come out as 9800.
    const Case cases[] = {
        {"defaults", true, true, true, 1, 1, 78, "", 1, 1, 78},
        {"every range on, flags chosen", true, true, true, 7, 30, 365, "2,10", 7, 30, 365},
        {"every range off", false, false, false, 3, 4, 5, "", 3, 4, 5},
        {"empty ranges (today alone)", true, true, true, 0, 0, 0, "1", 0, 0, 0},
        {"ten years", true, false, true, 3650, 1, 3650, "", 3650, 1, 3650},
        // Settings an older version left with reversed ranges: read and written the right way round.
        {"reversed ranges stored", true, true, false, -9800, -2, -1, "", 9800, 2, 1},
    };
    TqxFlags flags;
    // Ten flags exist, so that the "2,10" case names real ones and a number with two digits is
    // covered.
    for (int flag = 1; flag <= 10; ++flag)
        flags.Add(QStringLiteral("Flag %1").arg(flag), clRed, flag);
    // The 0.625 stands for three in the afternoon. Comparing with today, which has no fraction,
    // shows that the time of day is dropped.
    const TDateTime now = plat::EncodeDate(2026, 12, 17) + 0.625;
    const TDateTime today = plat::EncodeDate(2026, 12, 17);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own directory, so no settings file is left over from the one before.
        QTemporaryDir dir;
        TqxPreferences settings(dir.path() + u'/');
        settings.SetItemFilterEnabled(c.itemOn);
        settings.SetGrabFilterEnabled(c.grabOn);
        settings.SetPublishFilterEnabled(c.publishOn);
        settings.SetItemFilterFrom(c.itemDays);
        settings.SetGrabFilterFrom(c.grabDays);
        settings.SetPublishFilterFrom(c.publishDays);
        settings.SetFilterFlags(QString::fromLatin1(c.flags));
        // Three rounds: each opens the dialog on the filter a start makes and presses OK.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            // The filter is made anew from the settings, as nothing but the stored form may carry
            // over between rounds.
            TMarloFilter filter;
            filter.LoadFromPreferences(settings, now);
            // This has to hold right after loading, before the dialog has had a chance to put a
            // range in order.
            EXPECT_LE(filter.articleDates.dateFrom, filter.articleDates.dateTo);
            EXPECT_LE(filter.grabDates.dateFrom, filter.grabDates.dateTo);
            EXPECT_LE(filter.publishDates.dateFrom, filter.publishDates.dateTo);
            TfrmAdvancedFilter dialog;
            dialog.LoadFlags(flags);
            dialog.SetFilter(&filter);
            dialog.Settings = &settings;
            dialog.FormShow(now);
            QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
            // The result can be dropped, because it is the filter passed in above, which is read
            // directly below.
            dialog.GetFilter();
            EXPECT_EQ(settings.GetItemFilterEnabled(), c.itemOn);
            EXPECT_EQ(settings.GetGrabFilterEnabled(), c.grabOn);
            EXPECT_EQ(settings.GetPublishFilterEnabled(), c.publishOn);
            // In the reversed case the first round turns -9800 into 9800, and the later rounds
            // must leave it at that.
            EXPECT_EQ(settings.GetItemFilterFrom(), c.storedItem);
            EXPECT_EQ(settings.GetGrabFilterFrom(), c.storedGrab);
            EXPECT_EQ(settings.GetPublishFilterFrom(), c.storedPublish);
            EXPECT_EQ(settings.GetFilterFlags(), QString::fromLatin1(c.flags));
            // The window's filter after OK: the same days, whole days, the same flags.
            EXPECT_DOUBLE_EQ(filter.articleDates.dateFrom, today - c.storedItem);
            EXPECT_DOUBLE_EQ(filter.articleDates.dateTo, today);
            EXPECT_DOUBLE_EQ(filter.grabDates.dateFrom, today - c.storedGrab);
            EXPECT_DOUBLE_EQ(filter.publishDates.dateFrom, today - c.storedPublish);
            EXPECT_EQ(filter.articleFilterOn, c.itemOn);
            // Tests the first character: an empty list means that the flag filter is off, and any
            // flag turns it on.
            EXPECT_EQ(filter.flagFilter.enabled, *c.flags != 0);
            // Splitting an empty string would give one empty part and a count of 1; skipping empty
            // parts gives the 0 that is wanted.
            const QStringList chosen = QString::fromLatin1(c.flags).split(u',', Qt::SkipEmptyParts);
            EXPECT_EQ(filter.flagFilter.Count(), chosen.size());
            for (const QString &flag : chosen)
                EXPECT_TRUE(filter.flagFilter.HasFlag(flag.toInt())) << flag.toStdString();
        }
    }
}

// A range picked backwards is taken from its earlier day to its later one; every filter the
// dialog sets can be taken away in it again.
TEST(AdvancedFilterDialog, ReversedPicksAreSwappedAndEveryFilterIsRemovable)
{
    // Two dialogs work on the same filter and settings one after the other: the first switches
    // everything on with a backwards range, the second has to show that state and be able to clear
    // it.
    QTemporaryDir dir;
    TqxPreferences settings(dir.path() + u'/');
    TqxFlags flags;
    flags.Add("Red", clRed, 1);
    flags.Add("Blue", clBlue, 2);
    const TDateTime now = plat::EncodeDate(2026, 12, 17) + 0.5;
    TMarloFilter filter;
    filter.LoadFromPreferences(settings, now);
    {
        TfrmAdvancedFilter dialog;
        dialog.LoadFlags(flags);
        dialog.SetFilter(&filter);
        dialog.Settings = &settings;
        dialog.FormShow(now);
        // The start is put after the end on purpose: from the 17th to the 10th.
        dialog.ui->dtpFrom->setDate(QDate(2026, 12, 17));
        dialog.ui->dtpTo->setDate(QDate(2026, 12, 10));
        dialog.ui->chkGrabFilter->setChecked(true);
        dialog.ui->chkPublishFilter->setChecked(true);
        dialog.ui->lstvFlags->item(1)->setCheckState(Qt::Checked);
        QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
        dialog.GetFilter();
    }
    // After the swap the range begins on the 10th, and 17 minus 10 gives the 7 days stored.
    EXPECT_EQ(settings.GetItemFilterFrom(), 7);
    EXPECT_DOUBLE_EQ(filter.articleDates.dateFrom, plat::EncodeDate(2026, 12, 10));
    EXPECT_DOUBLE_EQ(filter.articleDates.dateTo, plat::EncodeDate(2026, 12, 17));
    EXPECT_TRUE(filter.grabFilterOn && filter.publishFilterOn && filter.flagFilter.enabled);
    // Only flag 2 was chosen, so an article with flag 1 is held back.
    EXPECT_FALSE(filter.FlagPasses(1));

    // Everything off again: no date range, no flag.
    TfrmAdvancedFilter dialog;
    dialog.LoadFlags(flags);
    dialog.SetFilter(&filter);
    dialog.Settings = &settings;
    dialog.FormShow(now);
    // The tick shows that the second dialog took the flag over from the filter; without it,
    // unticking below would prove nothing.
    EXPECT_EQ(dialog.ui->lstvFlags->item(1)->checkState(), Qt::Checked);
    for (QCheckBox *box : {dialog.ui->chkDateFilter, dialog.ui->chkGrabFilter, dialog.ui->chkPublishFilter})
        box->setChecked(false);
    dialog.ui->lstvFlags->item(1)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
    dialog.GetFilter();
    EXPECT_FALSE(filter.articleFilterOn || filter.grabFilterOn || filter.publishFilterOn);
    EXPECT_FALSE(filter.flagFilter.enabled);
    // With the flag filter off, everything passes, flag 0 included.
    EXPECT_TRUE(filter.FlagPasses(1) && filter.FlagPasses(2) && filter.FlagPasses(0));
    EXPECT_FALSE(settings.GetItemFilterEnabled());
    // With no flag left, the stored list is empty, so the next load finds none to switch on.
    EXPECT_EQ(settings.GetFilterFlags(), QString());
}

// Opened on no filter, the dialog's ranges are today alone, not a range that runs backwards.
TEST(AdvancedFilterDialog, WithoutAFilterNoRangeRunsBackwards)
{
    // Neither SetFilter nor LoadFlags is called, so the dialog has just the settings to work from,
    // and those are at their defaults.
    QTemporaryDir dir;
    TqxPreferences settings(dir.path() + u'/');
    TfrmAdvancedFilter dialog;
    dialog.Settings = &settings;
    // The real time can be used here, since the checks are on numbers of days and not on dates.
    dialog.FormShow(plat::Now());
    QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
    // These are the same numbers as in the "defaults" case above: pressing OK without a filter
    // leaves the days at 1, 1 and 78, none of them negative.
    EXPECT_EQ(settings.GetItemFilterFrom(), 1);
    EXPECT_EQ(settings.GetGrabFilterFrom(), 1);
    EXPECT_EQ(settings.GetPublishFilterFrom(), 78);
}
