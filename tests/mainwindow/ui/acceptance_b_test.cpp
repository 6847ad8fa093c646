// The reader's commands on the main window the program builds, with nothing put in its place:
// the quick search over the articles and the snippets, "Advanced Search...", favorites from the
// browser, the tab popup and the tree popup, the History branch, the certificate window under the
// padlock, the browser popup's word commands, training and the reading-speed test, "Properties..."
// on a category and on a snippet, and new snippets learnt by the vocabulary. Each command runs
// through its menu entry, button or widget; dialogs are driven through their controls and "Ok";
// questions would be answered only through the prompter. Pages come from 127.0.0.1.
#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "core/qxPreferences.h"
#include "core/store/clsSQLite.h"
#include "feeds/LoadDictionary.h"
#include "feeds/VocaBase.h"
#include "mainwindow/BlogTreeRules.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "mainwindow/browser/frameToolBar.h"
#include "mainwindow/ui/Form1.h"
#include "publishing/ui/formChooseStyleSheet.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/frameGrabInfo.h"
#include "platform/os/Registry.h"
#include "platform/rtl/DateTime.h"
#include "platform/web/FakeWebView.h"
#include "reader/ArticleListModel.h"
#include "reader/SearchResults.h"
#include "reader/clsSearchEngines.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formAddFavorite.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formFavorites.h"
#include "reader/ui/formReadSpeed.h"
#include "reader/ui/formRssItems.h"
#include "reader/ui/formSSL.h"
#include "reader/ui/formSearch.h"
#include "reader/ui/formSnippetInfo.h"
#include "reader/ui/formTraining.h"
#include "reader/ui/frameConceptSlider.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestCertificate.h"
#include "ui_formSearch.h"
#include "ui_formSnippetInfo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QComboBox>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Runs the step on the first visible window of that class once it shows: a modal dialog's own
// event loop runs it. Gives up after ten seconds (the dialog then stays, and the test fails on
// what it expected of the step).
template <class T>
void whenShown(std::function<void(T &)> step, bool *ran = nullptr)
{
    // The caller arms this first and only then triggers the command: the command blocks inside the
    // dialog's own event loop, and that loop delivers these timeouts. Arming it after the trigger
    // would come too late, as the trigger returns only once the dialog is closed.
    auto *timer = new QTimer(qApp);
    // The lambda outlives this call, so the counter is held by a shared pointer. The flag behind
    // "ran" is only a raw pointer and must stay alive until the timer has stopped.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, step, ran] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<T *>(widget); window && window->isVisible()) {
                // Stopped before the step runs, because a step that enters another event loop
                // would otherwise let the timer fire again and start the step twice. The timer is
                // deleted later since this code runs inside its own signal.
                timer->stop();
                timer->deleteLater();
                // Set before the step, so the flag tells only that the window came up. What the
                // step achieved has to be checked separately by the test.
                if (ran)
                    *ran = true;
                step(*window);
                return;
            }
        // With a tick every 20 ms, the 501st tick gives up, at about 10 seconds.
        if (++*ticks > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

// Copies a tree depth first, making each target folder before its files, since QFile::copy creates
// no folders. QFile::copy also refuses to overwrite, so a file already at the target is kept, and
// its result is not looked at. A source folder that does not exist gives just an empty target.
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

// Gives each test a fresh home folder, a store with three known articles, a small dictionary,
// styles, preferences and a local server. Everything on disk is written in SetUp, before a test
// calls makeForm, because the main window works from what it finds there. The form is a local of
// the test body, so it is gone before the home folder and the server that it uses.
class AcceptanceB : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        m_path = mwtest::MakeFixtureStore(m_home.documents() + QStringLiteral("quillbox.db"));
        {
            // The inner block closes this connection before a form opens the same file.
            TqxSQLite store(m_path);
            store.LoadSources();
            // Looks a feed up by title by trying the ids 1 to 49, and gives 0 when no title
            // matches. Both returns have to be int32_t, as the lambda's return type is deduced
            // from them.
            const auto sourceOf = [&store](const QString &title) {
                for (int32_t id = 1; id < 50; ++id)
                    if (TqxBaseSource *source = store.sources.FindById(id); source && source->title == title)
                        return id;
                return int32_t(0);
            };
            // The words overlap on purpose. "Cheap" is in the first two titles and "flights" in
            // the first and third, so either word alone finds two articles and both together only
            // the one about Rome.
            const struct {
                const char *guid, *feed, *title, *description;
            } articles[] = {
                {"rome", "Daily", "Cheap flights to Rome", "Fares fall for the spring."},
                {"hotels", "Daily", "Cheap hotels by the sea", "Rooms for less."},
                {"delays", "Gadgets", "Flights delayed by snow", "Airports closed in the north."},
            };
            for (const auto &a : articles) {
                TqxRSSItem item;
                item.guid = QString::fromLatin1(a.guid);
                item.title = QString::fromLatin1(a.title);
                item.description = QString::fromLatin1(a.description);
                // The guid doubles as the path, so "rome" becomes "/rome" on the local server. The
                // address is taken here before the server is started further down, so url() has to
                // give the final port already.
                item.url = m_server.url(QStringLiteral("/") + item.guid);
                item.sourceID = sourceOf(QString::fromLatin1(a.feed));
                item.crawlID = -1;
                // A fatal failure in SetUp keeps Google Test from running the test body, so no
                // test starts on a half-filled store.
                ASSERT_TRUE(store.SaveItem(&item, false));
            }
        }
        QDir().mkpath(m_home.dataFolder());
        // A small word-class dictionary: the article and snippet nouns, and a few closed-class words.
        QDir().mkpath(m_home.dataFolder() + QStringLiteral("dictionary"));
        QFile dictionary(m_home.dataFolder() + QStringLiteral("dictionary/dictionary.dat"));
        ASSERT_TRUE(dictionary.open(QIODevice::WriteOnly));
        // The numbering runs on through both loops and no id is used twice: the five closed-class
        // words get 1 to 5, the nine nouns 6 to 14.
        int wordId = 1;
        for (const char *word : {"a", "by", "for", "the", "to"})
            dictionary.write(TLoadDictionary::Record(QString::fromLatin1(word), 2, wordId++));
        for (const char *word : {"flights", "rome", "fares", "spring", "hotels", "sea", "rooms", "marmalade", "seville"})
            dictionary.write(TLoadDictionary::Record(QString::fromLatin1(word), 0, wordId++));
        // Closing flushes the records to disk, so that a form built later reads the whole
        // dictionary.
        dictionary.close();
        // The style dialog needs these: the test of a category's properties expects at least one
        // style to be listed.
        copyFolder(QStringLiteral(QB_DIST_DIR "/desktop client/styles"), m_home.dataFolder() + "styles");
        // Loaded, changed and saved before any form exists. A test that needs another setting,
        // such as the history test with its home page, repeats load, change and save before it
        // calls makeForm.
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetUseDictionary(true);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetNewFeedsIntervall(0);
        prefs.SetItemFilterEnabled(true);
        prefs.SetItemFilterFrom(3);
        // The history test relies on this start value: it first expects one plain day folder and
        // then switches the date view on through the menu.
        prefs.SetViewHistoryByDate(false);
        prefs.SetLastAccessedFile(m_path);
        prefs.Save();
        m_server.serve("/a", qbtest::HttpResponse::ok("<html><title>Page A</title></html>", "text/html"));
        m_server.serve("/b", qbtest::HttpResponse::ok("<html><title>Page B</title></html>", "text/html"));
        m_server.start();
        // The fake view gets its page titles from this table, keyed by the full address. "Page A"
        // and "Page B" in the favorites and history checks come from here.
        plat::FakeWebView::titles()[m_server.url("/a")] = "Page A";
        plat::FakeWebView::titles()[m_server.url("/b")] = "Page B";
    }

    // Builds and shows the window, then waits up to 10 seconds for the store to open and up to 3
    // more for the first database load. The second wait is not checked, so a test goes on even if
    // no load was counted. EXPECT is used because the ASSERT macros cannot stand in a function
    // that returns a value.
    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr; }, 10000));
        // The start-up load of the article list.
        qbtest::PumpUntil([&] { return form->FDatabaseLoads > 0; }, 3000);
        // Lets events still queued by the load run, so that a test starts from a settled list.
        QApplication::processEvents();
        return form;
    }

    // Reads the rows from the model rather than the view, and sorts them so that a comparison does
    // not depend on the order of the list.
    static QStringList listedTitles(TForm1 &form)
    {
        QStringList titles;
        for (TArticleRow *row : form.frmItems1->GetItemTree()->ArticleRows())
            titles << row->item.title;
        titles.sort();
        return titles;
    }

    // Gives null when the current tab holds no fake view. Callers use the result at once, so a tab
    // has to be open.
    static plat::FakeWebView *current(TForm1 &form)
    {
        return dynamic_cast<plat::FakeWebView *>(form.mainBrowser->brwsrMessage->CurrentBrowser());
    }

    // The node chosen in the tree, as a right click leaves it for the popup.
    static void choose(TForm1 &form, TBlogTreeNode *chosen)
    {
        QTreeView *view = form.frmBlogTree1->GetTree();
        // The old selection is dropped first, so that the popup works on this node alone. Callers
        // look at an entry's visible and enabled state only after this function, since the popup
        // handler has to see the chosen node first.
        view->selectionModel()->clearSelection();
        view->setCurrentIndex(form.frmBlogTree1->Model()->IndexOf(chosen));
        form.pmnBlogPopup();
    }

    // Members are destroyed in reverse order, so the server outlives the home folder and the
    // prompter.
    qbtest::HttpTestServer m_server;
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    QString m_path;
};

TEST_F(AcceptanceB, QuickSearchListsOnlyTheArticlesHoldingEveryWordAndClearListsThemAll)
{
    auto form = makeForm();
    form->aShowSearch->trigger();
    ASSERT_TRUE(form->pnlQuickSearch->isVisible());
    // Choosing the whole subscriptions branch puts all three articles in the list, which is the
    // base that the searches narrow.
    form->TreeNodeSelected(nkSubscriptions, form->frmBlogTree1->SubscriptionsNode(), QString(), nullptr);
    ASSERT_EQ(listedTitles(*form).size(), 3);

    // No article contains the word "and", so a hit shows that "AND" is taken as an operator and
    // not as a third word to find.
    QTest::keyClicks(form->edtSearch, QStringLiteral("cheap AND flights"));
    QTest::keyClick(form->edtSearch, Qt::Key_Return);
    EXPECT_EQ(listedTitles(*form), QStringList({"Cheap flights to Rome"}));
    EXPECT_EQ(form->btnSearch->text(), "Clear");
    EXPECT_TRUE(form->mainBrowser->CurrentPageText().contains("Search results"));

    // A word of one title and another's description: no article holds both.
    form->edtSearch->clear();
    QTest::keyClicks(form->edtSearch, QStringLiteral("hotels snow"));
    EXPECT_EQ(form->btnSearch->text(), "Search") << "typing turns the button back";
    QTest::keyClick(form->edtSearch, Qt::Key_Return);
    // "Hotels" is found only in the second article and "snow" only in the third. Without an
    // operator both words are still required, so nothing is left.
    EXPECT_TRUE(listedTitles(*form).isEmpty());

    // The button has two roles and the last Return turned it to "Clear" again, even though that
    // search found nothing. While it reads "Search", a click would be another search.
    QTest::mouseClick(form->btnSearch, Qt::LeftButton); // "Clear"
    EXPECT_TRUE(form->edtSearch->text().isEmpty());
    EXPECT_EQ(listedTitles(*form).size(), 3);
}

TEST_F(AcceptanceB, QuickSearchInTheSnippetsHidesTheOthers)
{
    auto form = makeForm();
    TGrabInfo &grabs = form->grabInfo->Grabs();
    for (const char *text : {"orange marmalade recipe", "a note on trains"}) {
        TGrabData snippet = grabs.NewSnippet(QString::fromLatin1(text), QString::fromLatin1(text), QString(), -1,
                                             m_path, plat::Now());
        snippet.category = QStringLiteral("Kitchen");
        // The second argument is false here, unlike in the properties test, which passes true and
        // then expects the snippet's words to be learnt.
        grabs.AddSnippetRecord(snippet, false);
    }
    form->aShowSearch->trigger();
    form->cmbxSearchType1->setCurrentText(QStringLiteral("Grab"));
    // Typed with a capital although the snippet is in lower case, so the match has to ignore case.
    QTest::keyClicks(form->edtSearch, QStringLiteral("Marmalade"));
    QTest::keyClick(form->edtSearch, Qt::Key_Return);
    QStringList shown;
    // A search removes no snippet from the rows; it only clears their visible flag, which is why
    // the flag is checked and not the number of rows.
    for (const auto &row : grabs.Rows())
        if (row->visible)
            shown << row->data.text;
    EXPECT_EQ(shown, QStringList({"orange marmalade recipe"}));
    // Row 1 is the note on trains, added second. This checks that the view hides it too, not just
    // the data.
    EXPECT_TRUE(form->grabInfo->info->isRowHidden(1));
}

TEST_F(AcceptanceB, AdvancedSearchOpensAWindowEachTimeThatFindsAndShowsStoredArticles)
{
    auto form = makeForm();
    form->aAdvancedSearch->trigger();
    ASSERT_EQ(form->SearchWindows().size(), 1);
    TfrmSearch *window = form->SearchWindows().front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(form->mnuSubscriptions->actions().contains(form->aAdvancedSearch));

    window->ui->edtSearch->setText(QStringLiteral("flights"));
    QTest::mouseClick(window->ui->btnSearch, Qt::LeftButton);
    // The search goes on after the click returns, so the test pumps events. Both conditions are
    // needed: before any result has arrived the count is not yet 2, and "flights" is in two of the
    // stored titles.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !window->Searching() && window->results->Count() == 2; }, 10000));
    // The order of the two results is not taken for granted, so the row of the Rome article is
    // looked up first.
    int rome = window->results->Item(0).title == "Cheap flights to Rome" ? 0 : 1;
    // The signal is emitted directly, so the check does not depend on where the row is painted.
    emit window->ui->vrtlResults->doubleClicked(window->results->index(rome, 1));
    EXPECT_TRUE(form->mainBrowser->HasCurrentArticle());
    EXPECT_TRUE(form->mainBrowser->CurrentPageText().contains("Cheap flights to Rome"));

    // The quick-search panel's "Search" link opens another one.
    auto *link = form->pnlQuickSearch->findChild<QLabel *>(QStringLiteral("lblSearch"));
    ASSERT_TRUE(link);
    emit link->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(form->SearchWindows().size(), 2);
    for (TfrmSearch *each : form->SearchWindows())
        each->close();
    QApplication::processEvents();
}

TEST_F(AcceptanceB, PageAndTabBookmarkedThroughTheAddFavoriteDialog)
{
    auto form = makeForm();
    TqxBrowser *frame = form->mainBrowser->brwsrMessage;
    frame->AddTab(m_server.url("/a"), false);
    QApplication::processEvents();

    // The tool bar's "Add to favorites" button: a title of the user's own.
    bool shown = false;
    // Armed before the button is clicked, because click() returns only after the dialog has
    // closed. For the same reason "shown" can be checked right after it.
    whenShown<TfrmAddFavorite>(
        [](TfrmAddFavorite &dialog) {
            dialog.edtTitle->setText(QStringLiteral("My page A"));
            QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        },
        &shown);
    QToolButton *button = form->frmMainToolBar->Button(15);
    ASSERT_TRUE(button && button->isEnabled());
    button->click();
    ASSERT_TRUE(shown);
    TBlogTreeNode *favorites = form->frmBlogTree1->TopNode(nkFavorites);
    EXPECT_TRUE(mwtest::Dump(*form->frmBlogTree1, nkFavorites).contains("19:My page A")) << mwtest::Dump(*form->frmBlogTree1, nkFavorites).toStdString();
    // Read while the form is still open, so the favorite has to be saved when the dialog is
    // accepted and not only at exit.
    QFile file(m_home.dataFolder() + "favorites.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(saved.contains(m_server.url("/a"))) << saved.toStdString();
    QStringList menu;
    for (QAction *entry : form->Favorites1->actions())
        menu << entry->text();
    EXPECT_TRUE(menu.contains("My page A")) << menu.join('|').toStdString();

    // "Bookmark this tab" of the tab popup, with the page's own title.
    frame->AddTab(m_server.url("/b"), false);
    // No mouse is over the tabs in a test, so the tab that the popup entry acts on is set by hand.
    frame->hoverIndex = frame->IndexOfBrowser(frame->CurrentBrowser());
    shown = false;
    whenShown<TfrmAddFavorite>([](TfrmAddFavorite &dialog) { QTest::mouseClick(dialog.btnOk, Qt::LeftButton); },
                               &shown);
    QAction *bookmark = frame->findChild<QAction *>(QStringLiteral("Bookmarkthistab1"));
    ASSERT_TRUE(bookmark);
    bookmark->trigger();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(mwtest::Dump(*form->frmBlogTree1, nkFavorites).contains("19:Page B"));
    // The node found before the second bookmark is used again here, so adding a favorite must not
    // rebuild the branch's top node.
    EXPECT_EQ(favorites->children.size(), 2u);

    // Cancel files nothing.
    whenShown<TfrmAddFavorite>([](TfrmAddFavorite &dialog) { QTest::mouseClick(dialog.btnCancel, Qt::LeftButton); });
    form->BrowserCommands->aAddCurrentPageToFavorite->trigger();
    EXPECT_EQ(form->frmBlogTree1->TopNode(nkFavorites)->children.size(), 2u);
}

TEST_F(AcceptanceB, ManageFavoritesOfTheTreePopupOpensTheFavoritesDialog)
{
    auto form = makeForm();
    choose(*form, form->frmBlogTree1->TopNode(nkFavorites));
    QAction *manage = form->BlogMenuAction(miManageFavorites);
    ASSERT_TRUE(manage->isVisible() && manage->isEnabled());
    bool shown = false;
    // The step has to close the dialog, or the trigger below would not return.
    whenShown<TfrmFavorites>([](TfrmFavorites &dialog) { dialog.reject(); }, &shown);
    manage->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(AcceptanceB, VisitedPagesFillTheHistoryBranchAndItsDateView)
{
    {
        // The home page, opened at start, is page A: no other page is visited than those below.
        TqxPreferences prefs(m_home.dataFolder());
        // Loading first keeps what SetUp has stored; only the home page changes.
        prefs.Load();
        prefs.SetHomePage(m_server.url("/a"));
        prefs.Save();
    }
    auto form = makeForm();
    TqxBrowser *frame = form->mainBrowser->brwsrMessage;
    // Page A is visited three times in all: as the home page, in this new tab and by the second
    // navigate. Page B is visited once.
    plat::IWebView *view = frame->AddTab(m_server.url("/a"), false);
    view->navigate(m_server.url("/b"));
    view->navigate(m_server.url("/a"));
    QApplication::processEvents();

    TBlogTreeNode *history = form->frmBlogTree1->TopNode(nkHistory);
    ASSERT_EQ(history->children.size(), 1u) << "one day";
    TBlogTreeNode *day = history->children.front().get();
    EXPECT_EQ(day->data.kind, nkHistoryFolder);
    QStringList entries;
    // Repeated visits are counted on one entry per page, so four visits leave two entries, "Page A
    // 3" and "Page B 1".
    for (const auto &entry : day->children)
        entries << QStringLiteral("%1 %2").arg(entry->Caption()).arg(entry->data.source->count);
    entries.sort();
    EXPECT_EQ(entries, QStringList({"Page A 3", "Page B 1"})) << "the home page is page A, opened at start";

    // "View by Date" of the History popup builds the branch again as year, month and day.
    choose(*form, history);
    QAction *byDate = form->BlogMenuAction(miHistoryViewByDate);
    ASSERT_TRUE(byDate->isVisible());
    byDate->trigger();
    // The branch has been rebuilt, so the day node from above must not be used any more; the
    // children are read again from the top node, which stays. The levels are now year, month, day
    // and then the two pages.
    ASSERT_EQ(history->children.size(), 1u);
    TBlogTreeNode *year = history->children.front().get();
    EXPECT_EQ(year->Caption(), QString::number(QDate::currentDate().year()));
    ASSERT_EQ(year->children.size(), 1u);
    ASSERT_EQ(year->children.front()->children.size(), 1u);
    EXPECT_EQ(year->children.front()->children.front()->children.size(), 2u);

    // The next start reads the history back into the branch.
    form.reset();
    form = makeForm();
    // The earlier pointer belonged to the destroyed form's tree, so the branch has to be looked up
    // again.
    history = form->frmBlogTree1->TopNode(nkHistory);
    ASSERT_FALSE(history->children.empty());
}

TEST_F(AcceptanceB, PadlockOfASecurePageShowsItsCertificate)
{
    QTemporaryDir dir;
    qbtest::WriteSelfSignedCertificate(dir.filePath("cert.pem"), dir.filePath("key.pem"), "Quillbox Test", 11);
    // A second server with the generated certificate, declared before the form so that it is still
    // there when the form goes.
    qbtest::HttpTestServer secure(dir.filePath("cert.pem"), dir.filePath("key.pem"));
    secure.serve("/", qbtest::HttpResponse::ok("hello"));
    secure.start();

    auto form = makeForm();
    QAction *padlock = form->frmMainToolBar->FSecurityAction;
    form->mainBrowser->brwsrMessage->AddTab(m_server.url("/a"), false);
    QApplication::processEvents();
    EXPECT_FALSE(padlock->isVisible()) << "a plain page has no padlock";

    form->mainBrowser->brwsrMessage->AddTab(secure.url("/secure.html"), false);
    QApplication::processEvents();
    ASSERT_TRUE(padlock->isVisible());
    padlock->trigger();
    TfrmSSLInfo *window = form->CertificateWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Address, secure.url("/secure.html"));
    // The window is shown first and its text arrives later over the network, hence the wait of up
    // to 20 seconds.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !window->Text().isEmpty(); }, 20000));
    EXPECT_TRUE(window->Text().contains("CN=127.0.0.1")) << window->Text().toStdString();
    // A click on the window hides it without destroying it. The pointer stays valid, and the
    // second trigger has to bring back the same window.
    QTest::mouseClick(window, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    padlock->trigger();
    EXPECT_EQ(form->CertificateWindow(), window) << "one window, shown again";
}

TEST_F(AcceptanceB, BrowserPopupRatesDefinesAndSearchesTheSelectedWord)
{
    {
        // Written before the form is built, so the address is in place whether it is read at start
        // or only when the command runs.
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\orlith\\quillbox\\"), true));
        registry.WriteString(QStringLiteral("definewordserver"), m_server.url("/define"));
    }
    auto form = makeForm();
    TSearchEngine *engine = form->frmMainToolBar->GetSearchEngine();
    ASSERT_TRUE(engine);
    // The engine is changed in place through the tool bar's own pointer, so the search command
    // goes to the local server.
    engine->StartQuery = m_server.url("/search?q=");
    engine->EndQuery = QString();
    TqxBrowser *frame = form->mainBrowser->brwsrMessage;
    frame->AddTab(m_server.url("/a"), false);
    QApplication::processEvents();
    // Puts the word both in the view and in the context data, as a right click on a selection
    // would. It is called again before each command, and it looks up the current tab each time
    // because the search command opens a new tab that becomes the current one.
    const auto popupOnSelection = [&] {
        current(*form)->setSelection(QStringLiteral("serendipity"));
        plat::WebContextData data;
        data.selectedText = QStringLiteral("serendipity");
        data.globalPos = QPoint(100, 100);
        current(*form)->openContextMenu(data);
        QApplication::processEvents();
    };

    popupOnSelection();
    QAction *addWord = form->mainBrowser->item(QStringLiteral("Addwordtovocabase1"));
    ASSERT_TRUE(addWord->isVisible() && addWord->isEnabled());
    // The entry carries the form's own submenu, so triggering one of the form's rating actions is
    // the same as choosing it from this popup.
    ASSERT_EQ(addWord->menu(), form->Addwordtovocabase1);
    form->VeryImportant1->trigger();
    form->mainBrowser->pmBrowser->hide();
    ASSERT_TRUE(form->VocaBase()->FindConcept(QStringLiteral("serendipity")));

    popupOnSelection();
    QAction *search = form->mainBrowser->item(QStringLiteral("Search2"));
    EXPECT_EQ(search->text(), QStringLiteral("Search %1 for \"serendipity\"").arg(engine->Name));
    int tabs = frame->TabCount();
    search->trigger();
    form->mainBrowser->pmBrowser->hide();
    EXPECT_EQ(frame->TabCount(), tabs + 1);
    EXPECT_EQ(current(*form)->url(), m_server.url("/search?q=serendipity"));

    popupOnSelection();
    QAction *define = form->mainBrowser->item(QStringLiteral("Defineword1"));
    ASSERT_TRUE(define->isVisible());
    // Counted again, since the search has already added a tab.
    tabs = frame->TabCount();
    define->trigger();
    form->mainBrowser->pmBrowser->hide();
    EXPECT_EQ(frame->TabCount(), tabs + 1);
    EXPECT_TRUE(current(*form)->url().startsWith(m_server.url("/define?")));
    // The colon of "define:serendipity" has to be encoded as %3A in the query. The configured
    // address has no question mark, so the command adds it.
    EXPECT_TRUE(current(*form)->url().contains("q=define%3Aserendipity")) << current(*form)->url().toStdString();
}

TEST_F(AcceptanceB, TrainingFromTheArticleListSetsTheWeightsAndTheSpeedTestIsInTheToolsMenu)
{
    auto form = makeForm();
    form->TreeNodeSelected(nkSubscriptions, form->frmBlogTree1->SubscriptionsNode(), QString(), nullptr);
    TArticleListModel *model = form->frmItems1->GetItemTree();
    ASSERT_FALSE(model->ArticleRows().empty());
    QTreeView *list = form->frmItems1->vrtlBlogItems;
    // A click in the interest column offers the training popup.
    const QModelIndex first = list->model()->index(0, acInterest);
    // Emitting the signal does not move the current row as a real click does, so the row is made
    // current first.
    list->setCurrentIndex(first);
    emit list->clicked(first);
    QApplication::processEvents();
    ASSERT_TRUE(form->advTrainingMenu->isVisible());
    EXPECT_TRUE(form->advTrainingMenu->actions().contains(form->training1));
    // Closed before the training dialog is opened, so that no popup is left over it.
    form->advTrainingMenu->hide();

    QString word;
    bool shown = false;
    whenShown<TfrmTraining>(
        [&word](TfrmTraining &dialog) {
            auto *slider = dialog.findChild<TfrmConceptSlider *>(QStringLiteral("slider_0"));
            // Without a slider the dialog is still closed, or the trigger would not return.
            // "Shown" is then true but the word stays empty, and the test stops on that check.
            if (!slider) {
                dialog.reject();
                return;
            }
            // Which word comes first is not fixed, so the step notes it and the test then looks up
            // that very concept to find the weight of 400.
            word = slider->Concept->text();
            slider->slider->setValue(400);
            QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        },
        &shown);
    ASSERT_TRUE(form->pmnBlogItemList->actions().contains(form->training1));
    form->training1->trigger();
    ASSERT_TRUE(shown);
    ASSERT_FALSE(word.isEmpty());
    TConcept *trained = form->VocaBase()->FindConcept(word);
    ASSERT_TRUE(trained) << word.toStdString();
    EXPECT_EQ(trained->Weight, 400);

    ASSERT_TRUE(form->mnuTools->actions().contains(form->aReadSpeed));
    shown = false;
    int words = 0;
    whenShown<TfrmReadSpeed>(
        [&words](TfrmReadSpeed &dialog) {
            // One button both starts and stops the test, so two clicks make a complete run. The
            // word count is read before "Ok" closes the dialog.
            QTest::mouseClick(dialog.btnStart, Qt::LeftButton); // Start
            QTest::mouseClick(dialog.btnStart, Qt::LeftButton); // Stop
            words = dialog.WordCount();
            QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        },
        &shown);
    form->aReadSpeed->trigger();
    EXPECT_TRUE(shown);
    EXPECT_GT(words, 0);
}

TEST_F(AcceptanceB, PropertiesOfACategoryChooseItsStyleAndOfASnippetEditIt)
{
    auto form = makeForm();
    TBlogTreeNode *news = mwtest::Find(*form->frmBlogTree1, nkSubscriptions, QStringLiteral("News"));
    ASSERT_TRUE(news);
    choose(*form, news);
    QAction *properties = form->BlogMenuAction(miProperties);
    ASSERT_TRUE(properties->isVisible() && properties->isEnabled());
    bool chosen = false;
    whenShown<TfrmChooseStyle>(
        [](TfrmChooseStyle &dialog) {
            ASSERT_GT(dialog.lstStyles->count(), 0) << "styles are installed";
            EXPECT_FALSE(dialog.rbOverview->isEnabled()); // a category has no overview
            dialog.lstStyles->setCurrentIndex(dialog.lstStyles->count() - 1);
            EXPECT_TRUE(dialog.rbMultiview->isChecked());
            QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        },
        &chosen);
    properties->trigger();
    ASSERT_TRUE(chosen);
    // Three feeds in three places: directly in "News", one category deeper in "News/Tech", and in
    // "Sport". The first two must get the same style and the third must not.
    auto *daily = dynamic_cast<TqxSubscription *>(
        mwtest::Find(*form->frmBlogTree1, nkSubscriptions, QStringLiteral("News/Daily"))->data.source);
    auto *gadgets = dynamic_cast<TqxSubscription *>(
        mwtest::Find(*form->frmBlogTree1, nkSubscriptions, QStringLiteral("News/Tech/Gadgets"))->data.source);
    auto *loose = dynamic_cast<TqxSubscription *>(
        mwtest::Find(*form->frmBlogTree1, nkSubscriptions, QStringLiteral("Sport/Loose"))->data.source);
    ASSERT_TRUE(daily && gadgets && loose);
    EXPECT_FALSE(daily->cssfile.isEmpty());
    EXPECT_EQ(gadgets->cssfile, daily->cssfile) << "and every feed below the category";
    EXPECT_NE(loose->cssfile, daily->cssfile) << "not another category's";

    // A new snippet: listed in the Grabs branch, its words learnt.
    TGrabInfo &grabs = form->grabInfo->Grabs();
    // "Marmalade" and "Seville" are both among the nouns that SetUp writes to the dictionary.
    TGrabData snippet = grabs.NewSnippet(QStringLiteral("marmalade"), QStringLiteral("Seville marmalade keeps well"),
                                         QString(), -1, m_path, plat::Now());
    snippet.category = QStringLiteral("Kitchen");
    grabs.AddSnippetRecord(snippet, true);
    EXPECT_TRUE(form->VocaBase()->FindConcept(QStringLiteral("marmalade"))) << "the snippet was analysed";
    TBlogTreeNode *node = mwtest::Find(*form->frmBlogTree1, nkGrabs, QStringLiteral("Kitchen"));
    ASSERT_TRUE(node && !node->children.empty());
    // The same "Properties..." action serves both kinds of node. With a snippet chosen it has to
    // open the snippet dialog and not the style dialog.
    choose(*form, node->children.front().get());
    ASSERT_TRUE(properties->isVisible() && properties->isEnabled());
    bool shown = false;
    whenShown<TfrmSnippetInfo>(
        [](TfrmSnippetInfo &dialog) {
            dialog.ui->mComment->setPlainText(QStringLiteral("for the weekend"));
            QTest::mouseClick(dialog.ui->btnOk, Qt::LeftButton);
        },
        &shown);
    properties->trigger();
    ASSERT_TRUE(shown);
    QApplication::processEvents();
    ASSERT_FALSE(grabs.Rows().empty());
    // The snippet was added last, so it is the last row.
    EXPECT_EQ(grabs.Rows().back()->data.note, "for the weekend");
    // The form is still open here, so the edited note has to reach the file when the dialog is
    // accepted.
    QFile file(m_home.dataFolder() + "snippets.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("for the weekend"));
}

} // namespace
