// The tool bar customisation dialog, the snippet list and the navigation window, offscreen.
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/formCustomizeToolBars.h"
#include "mainwindow/ui/formRSSNavigation.h"
#include "mainwindow/ui/frameGrabInfo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives three separate parts of the window by calling their handlers directly, with lambdas put
// in the callbacks where the program would ask the user or supply data. The tool bar and snippet
// tests work on files in a temporary folder and read them back, through a fresh object or as raw
// text, to prove that a change was saved and not just shown. The snippet tests share a fixture
// with one frame over one file, and each calls LoadSnippets before adding anything. ReadFile gives
// an empty string for a file that can't be opened, so the checks for its content then fail.
QString ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(CustomizeToolBars, ReorderedAndHiddenButtonsSurviveAReopen)
{
    QTemporaryDir dir;
    QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/skins/black/skin.xml"), dir.filePath("skin.xml"));
    // QFile::copy carries the source's permissions along, so a read-only source would leave a copy
    // that SaveSettings can't write.
    QFile(dir.filePath("skin.xml")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        // The dialog lives only in this block, so what is read back below comes from the file.
        TfrmCustomizeToolBars dialog;
        dialog.SetSkinFolder(dir.path());
        const int rows = dialog.chkListBox->count();
        ASSERT_EQ(rows, 18);
        const QString last = dialog.chkListBox->item(rows - 1)->text();
        // Up at the top row does nothing; the last row goes all the way up.
        dialog.chkListBox->setCurrentRow(0);
        dialog.btnMoveUpClick();
        EXPECT_EQ(dialog.chkListBox->currentRow(), 0);
        dialog.chkListBox->setCurrentRow(rows - 1);
        // From row 17 the top is 17 steps away; the loop makes 20, so the last three also check
        // that moving up at the top changes nothing.
        for (int i = 0; i < rows + 2; ++i)
            dialog.btnMoveUpClick();
        EXPECT_EQ(dialog.chkListBox->item(0)->text(), last);
        EXPECT_EQ(dialog.chkListBox->currentRow(), 0);
        // Row 1 is now the button that was first, pushed down by the one moved above it.
        dialog.chkListBox->item(1)->setCheckState(Qt::Unchecked);
        dialog.SaveSettings();
    }
    TclsCustomizeToolbars settings;
    settings.SkinFolder = dir.path();
    TQuillboxToolBar &bar = settings.LoadButtons();
    ASSERT_EQ(bar.Count(), 18);
    // The moved button keeps its own Id, which is neither its row nor its position: the last of 18
    // rows carries Id 19.
    EXPECT_EQ(bar.GetButton(0)->Id, 19);
    // Positions count from 1 and are renumbered after the move: index 0 has position 1, index 17
    // has position 18.
    EXPECT_EQ(bar.GetButton(0)->Position, 1);
    EXPECT_EQ(bar.GetButton(1)->Id, 1);
    EXPECT_FALSE(bar.GetButton(1)->Visible);
    EXPECT_EQ(bar.GetButton(17)->Position, 18);
}

// The order of the members matters: m_frame takes its file path from m_dir, so the folder must be
// built first and removed last. No file exists yet at that path.
class SnippetList : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    TfrmGrabInfo m_frame{m_dir.filePath("snippets.xml")};
    plat::ScopedPrompter m_prompter;
};

TEST_F(SnippetList, DroppedSelectionIsKeptWithItsNoteAndArticle)
{
    // Title and id of the article being read; both must turn up in the saved file, as title and
    // feedid.
    m_frame.CurrentArticle = [] { return std::make_pair(QStringLiteral("An article"), int32_t(42)); };
    m_frame.DatabasePath = [] { return QStringLiteral("/tmp/q.db"); };
    // Plays the note dialog closed with OK: true keeps what was typed into the snippet.
    m_frame.AskNote = [](TGrabData &snippet, const QStringList &, const QString &) {
        snippet.note = "worth it";
        snippet.category = "Reading";
        return true;
    };
    m_frame.LoadSnippets();
    QMimeData data;
    data.setHtml("<p>Selected <b>words</b> &amp; more</p>");
    ASSERT_TRUE(m_frame.CanTakeDrop(&data));
    m_frame.TakeDrop(&data);

    ASSERT_EQ(m_frame.info->model()->rowCount(), 1);
    // The list shows plain text: tags are gone and the entity is decoded, so "&amp;" reads "&".
    EXPECT_EQ(m_frame.info->model()->index(0, 0).data().toString(), "Selected words & more");
    // The category chosen for this snippet is remembered by the frame.
    EXPECT_EQ(m_frame.LastCategory, "Reading");
    const QString file = ReadFile(m_dir.filePath("snippets.xml"));
    EXPECT_TRUE(file.contains("<marlo:note>worth it</marlo:note>")) << file.toStdString();
    EXPECT_TRUE(file.contains("<marlo:feedid>42</marlo:feedid>"));
    EXPECT_TRUE(file.contains("<title>An article</title>"));

    QMimeData plain;
    plain.setText("no html");
    // A drop needs HTML; plain text is accepted only by way of Paste, as the next test shows.
    EXPECT_FALSE(m_frame.CanTakeDrop(&plain));
}

TEST_F(SnippetList, PasteWithCancelledNoteStillAddsAndDeleteRemoves)
{
    // Plays a cancelled note dialog that had already changed the snippet: false must discard the
    // note but not the pasted text.
    m_frame.AskNote = [](TGrabData &snippet, const QStringList &, const QString &) {
        snippet.note = "typed, then cancelled";
        return false;
    };
    m_frame.LoadSnippets();
    QApplication::clipboard()->setText("pasted text");
    // The popup's handler sets which entries are enabled, so it runs again after the selection
    // changes. Paste needs text on the clipboard, Delete a chosen row.
    m_frame.pmneGrabPopup();
    EXPECT_TRUE(m_frame.Paste1->isEnabled());
    EXPECT_FALSE(m_frame.Delete1->isEnabled());
    m_frame.Paste1Click();
    ASSERT_EQ(m_frame.Grabs().Rows().size(), 1u);
    EXPECT_EQ(m_frame.Grabs().Rows()[0]->data.note, "");
    // CurrentArticle is not set in this test, so the snippet belongs to no article and gets -1.
    EXPECT_EQ(m_frame.Grabs().Rows()[0]->data.feedid, -1);

    m_frame.info->setCurrentIndex(m_frame.info->model()->index(0, 0));
    m_frame.pmneGrabPopup();
    EXPECT_TRUE(m_frame.Delete1->isEnabled());
    QString shown;
    m_frame.ShowPage = [&](const QString &html) { shown = html; };
    m_frame.infoClick();
    EXPECT_TRUE(shown.contains("<div><p>pasted text</p></div>"));

    m_frame.Copy1Click();
    // Copy offers two forms: HTML as a quotation between fragment marks, and plain text in quotes
    // for programs that take no HTML.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->html(),
              "<!--StartFragment--><blockquote>\"pasted text\"</blockquote><!--EndFragment-->");
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), "\"pasted text\"");

    m_frame.Delete1Click();
    EXPECT_EQ(m_frame.info->model()->rowCount(), 0);
    // A second frame on the same file shows that the deletion reached the disk.
    TfrmGrabInfo reopened(m_dir.filePath("snippets.xml"));
    reopened.LoadSnippets();
    EXPECT_EQ(reopened.info->model()->rowCount(), 0);
}

TEST_F(SnippetList, PropertiesOfSeveralRowsAreRefusedAndOfOneAreSaved)
{
    m_frame.LoadSnippets();
    m_frame.TakeSnippet("<i>one</i>", "one");
    m_frame.TakeSnippet("<i>two</i>", "two");
    int asked = 0;
    m_frame.EditProperties = [&](TGrabData &snippet, const QStringList &) {
        ++asked;
        snippet.link = "https://example.org/page";
        snippet.category = "New one";
        return true;
    };
    // Both rows are selected, so the command must refuse with a message and never call
    // EditProperties.
    m_frame.info->selectAll();
    m_frame.Properties1Click();
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, "You can only see the properties for a single grabbed item.");

    // Goes by id, not by selection, so it works although both rows are still selected.
    m_frame.ShowPropertiesById(m_frame.Grabs().Rows()[0]->data.id);
    EXPECT_EQ(asked, 1);
    // Only the edited snippet has a category; the other adds no empty entry to the list.
    EXPECT_EQ(m_frame.Grabs().Categories(), QStringList({"New one"}));
    // Saving a snippet moves it to the end of the file; the address survives the reload.
    ASSERT_EQ(m_frame.Grabs().Rows().size(), 2u);
    // The order was one, two; saving "one" makes it two, one, so the edited snippet is now at
    // index 1.
    EXPECT_EQ(m_frame.Grabs().Rows()[1]->data.text, "one");
    EXPECT_EQ(m_frame.Grabs().Rows()[1]->data.link, "https://example.org/page");

    QStringList quotations;
    m_frame.NewPost = [&](const QStringList &list) { quotations = list; };
    m_frame.SelectSnippets({QString::number(m_frame.Grabs().Rows()[1]->data.id)});
    m_frame.WriteClick();
    ASSERT_EQ(quotations.size(), 1);
    // The link entered in the properties becomes the source link of the quotation.
    EXPECT_TRUE(quotations[0].contains("<a href=\"https://example.org/page\">")) << quotations[0].toStdString();

    // The filter ignores case: "TWO" matches "two" in row 0 and hides "one" in row 1. An empty
    // filter shows every row again.
    m_frame.FilterSnippets("TWO");
    EXPECT_FALSE(m_frame.info->isRowHidden(0));
    EXPECT_TRUE(m_frame.info->isRowHidden(1));
    m_frame.FilterSnippets("");
    EXPECT_FALSE(m_frame.info->isRowHidden(1));
}

TEST(NavigationWindow, TimerShowsCountsAndStatsToggleResizes)
{
    QAction next("Next"), previous("Previous"), nextUnread("Next unread"), previousUnread("Previous unread");
    TfrmRSSNavigation window(&next, &previous, &nextUnread, &previousUnread);
    EXPECT_EQ(window.lblUnread->text(), "Unread items: 0") << "design texts until the first tick";
    window.GetUnreadTotal = [] { return 12; };
    window.GetFeedCount = [] { return 3; };
    window.GetSourceCountTotal = [] { return 345; };
    window.NormalReadTime = "01:20";
    window.SpeedReadTime = "00:40";
    window.SkimTime = "00:10";
    // The handler is called directly, so the test needn't wait for a tick. It reads the callbacks
    // and the three times, which therefore have to be set before.
    window.tmrReadStatsTimer();
    EXPECT_EQ(window.lblUnread->text(), "Unread: 12");
    EXPECT_EQ(window.lblFeeds->text(), "Feeds: 3");
    EXPECT_EQ(window.lblTotalItems->text(), "Total items 345");
    EXPECT_EQ(window.lblNormal->text(), "Read: 01:20");
    EXPECT_EQ(window.lblSpeed->text(), "Speed: 00:40");
    EXPECT_EQ(window.lblSkim->text(), "Skim: 00:10");

    EXPECT_EQ(window.size(), QSize(160, 53));
    // The first click opens the larger window with the statistics, the second must bring back
    // exactly the small size.
    window.tlbtnShowStats->click();
    EXPECT_EQ(window.size(), QSize(180, 232));
    window.tlbtnShowStats->click();
    EXPECT_EQ(window.size(), QSize(160, 53));

    bool closed = false;
    // Set before the click, since the hook is the only sign of closing that the test looks at.
    window.OnClosed = [&] { closed = true; };
    window.show();
    window.btnClose->click();
    EXPECT_TRUE(closed);
}

} // namespace
