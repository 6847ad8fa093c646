// The skin's button file and the snippets file without a display.
#include "mainwindow/CustomizeToolbars.h"
#include "mainwindow/GrabInfo.h"
#include "mainwindow/HtmlClipboard.h"
#include "mainwindow/MenusFromData.h"
#include "publishing/BlogSettings.h"
#include "mainwindow/ToolBarRules.h"
#include "platform/rtl/Exception.h"

#include <QFile>
#include <QMimeData>
#include <memory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(HtmlClipboard, TheFragmentBetweenItsMarkersAndTheTextOnlyWhenThereIsAny)
{
    // The third case contains %1 and %2 in the text itself, which would be swallowed or replaced
    // if the fragment were put together with QString::arg in the wrong order.
    struct Case {
        const char *text, *html, *expectedHtml;
        bool hasText;
    };
    const Case cases[] = {
        {"\"a < b\"", "<blockquote>\"a &lt; b\"</blockquote>",
         "<!--StartFragment--><blockquote>\"a &lt; b\"</blockquote><!--EndFragment-->", true},
        {"", "<b>only html</b>", "<!--StartFragment--><b>only html</b><!--EndFragment-->", false},
        {"%1 stays", "%1 %2", "<!--StartFragment-->%1 %2<!--EndFragment-->", true},
    };
    for (const Case &c : cases) {
        // The caller owns the returned object. It is never handed to a clipboard here, so the
        // unique_ptr has to delete it.
        std::unique_ptr<QMimeData> data(HtmlClipboardData(QString::fromUtf8(c.text), QString::fromUtf8(c.html)));
        EXPECT_EQ(data->html(), QString::fromUtf8(c.expectedHtml));
        // With an empty text the plain format must be absent altogether, not present and empty, so
        // that a receiver is offered the HTML alone.
        EXPECT_EQ(data->hasText(), c.hasText) << c.html;
        if (c.hasText)
            EXPECT_EQ(data->text(), QString::fromUtf8(c.text));
    }
}

// ASSERT_TRUE only leaves this helper; the calling test carries on after a failed open. Folders
// are not created, so the path has to lie in an existing one.
void WriteFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Gives a null string when the file cannot be opened, so a following contains() check fails
// instead of crashing.
QString ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The ids in list order, which lets one comparison check the selection and the sorting of the
// buttons together.
QList<int> Ids(TQuillboxToolBar &bar)
{
    QList<int> ids;
    for (int i = 0; i < bar.Count(); ++i)
        ids << bar.GetButton(i)->Id;
    return ids;
}

} // namespace

TEST(ToolbarSettings, LoadsSortedByPositionReadingOnlyIdsUpTo100)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("skin.xml"), R"(<?xml version="1.0"?>
<skin name="whatever">
  <button title="Later" position="3" id="9" visible="TRUE"/>
  <button title="First" position="1" id="2" visible="false"/>
  <button title="Too big" position="0" id="150" visible="true"/>
  <button title="Odd place" position="two" id="5" visible="true"/>
  <button title="Second" position="2" id="7" visible="yes"/>
</skin>)");
    TclsCustomizeToolbars settings;
    settings.SkinFolder = dir.path();
    // Worked through: position 1 gives id 2, position 2 gives 7, position 3 gives 9, and id 5 with
    // the position "two" goes last. Id 150 would have come first with position 0 but lies above
    // 100 and is dropped. The bar is a reference into the settings object, which must stay alive
    // while it is used.
    TQuillboxToolBar &bar = settings.LoadButtons();
    // The non-numeric position no longer stops the load: that button goes to the end.
    EXPECT_EQ(Ids(bar), QList<int>({2, 7, 9, 5}));
    EXPECT_FALSE(bar.GetButton(0)->Visible);
    EXPECT_FALSE(bar.GetButton(1)->Visible) << "only \"true\" shows a button";
    // The file says "TRUE", so the letter case does not matter, while "yes" for id 7 counts as
    // hidden.
    EXPECT_TRUE(bar.GetButton(2)->Visible);
    EXPECT_EQ(bar.GetButton(2)->Title, "Later");

    // Both variables start with values that differ from the expected ones, or at least from the
    // ones expected later, so a call that leaves them untouched is noticed.
    int position = -1;
    bool visible = true;
    settings.GetButtonSetting(9, position, visible);
    EXPECT_EQ(position, 3);
    EXPECT_TRUE(visible);
    // No button has id 4. The outputs are then reset to 0 and false and do not keep the 3 and true
    // of the previous call.
    settings.GetButtonSetting(4, position, visible);
    EXPECT_EQ(position, 0);
    EXPECT_FALSE(visible);
}

TEST(ToolbarSettings, MissingOrBrokenFileGivesNoButtons)
{
    QTemporaryDir dir;
    TclsCustomizeToolbars settings;
    settings.SkinFolder = dir.path();
    EXPECT_EQ(settings.LoadButtons().Count(), 0);
    // Cut off in the middle of an attribute, so the parser fails. The same object loads again and
    // has to end up with no buttons, as with the missing file.
    WriteFile(dir.filePath("skin.xml"), "<skin><button id=");
    EXPECT_EQ(settings.LoadButtons().Count(), 0);
    int position = 1;
    bool visible = true;
    // A fresh object is asked for a setting without LoadButtons having been called by the test,
    // and still answers with 0 and false.
    TclsCustomizeToolbars fresh;
    fresh.SkinFolder = dir.path();
    fresh.GetButtonSetting(1, position, visible);
    EXPECT_EQ(position, 0);
    EXPECT_FALSE(visible);
}

TEST(ToolbarSettings, SavingRenumbersInListOrder)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("skin.xml"), R"(<skin name="x">
  <button title="A &amp; B" position="1" id="1" visible="true"/>
  <button title="C" position="2" id="2" visible="false"/>
  <button title="D" position="7" id="3" visible="true"/>
</skin>)");
    TclsCustomizeToolbars dialogSide;
    // Here the folder ends in a slash and for the saver below it does not; both forms have to lead
    // to the same skin.xml.
    dialogSide.SkinFolder = dir.path() + "/";
    TQuillboxToolBar &loaded = dialogSide.LoadButtons();

    // The dialog moves the last row to the top and saves through a second object.
    TclsCustomizeToolbars saver;
    saver.SkinFolder = dir.path();
    // Rows D, A, C in this order, so ids 3, 1, 2. Their old positions 7, 1, 2 must give way to 1,
    // 2, 3 according to the place in the list.
    for (int index : {2, 0, 1}) {
        // A copy is needed because the loaded bar still owns its buttons, while AddButton takes
        // over the one it is given.
        auto copy = std::make_unique<TQuillboxToolButton>(*loaded.GetButton(index));
        saver.Buttons().AddButton(std::move(copy));
    }
    saver.SaveButtons();

    const QString text = ReadFile(dir.filePath("skin.xml"));
    // The saver never loaded the file, and the name written is "black" although the file before
    // said "x".
    EXPECT_TRUE(text.contains(R"(<skin name="black">)")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"(<button title="D" position="1" id="3" visible="true"/>)")) << text.toStdString();
    // The title was read as "A & B", so saving has to escape the ampersand again to keep the file
    // well-formed.
    EXPECT_TRUE(text.contains(R"(<button title="A &amp; B" position="2" id="1" visible="true"/>)"));
    EXPECT_TRUE(text.contains(R"(<button title="C" position="3" id="2" visible="false"/>)"));

    TclsCustomizeToolbars reader;
    reader.SkinFolder = dir.path();
    EXPECT_EQ(Ids(reader.LoadButtons()), QList<int>({3, 1, 2}));
}

TEST(ToolbarSettings, ShippedSkinListsEveryToolButtonOnce)
{
    TclsCustomizeToolbars settings;
    settings.SkinFolder = QStringLiteral(QB_SOURCE_DIR "/data/skins/black");
    TQuillboxToolBar &bar = settings.LoadButtons();
    QList<int> ids = Ids(bar);
    // Sorted because the file's order follows the positions and not the ids. A list also keeps
    // duplicates, so a button listed twice makes the comparison fail.
    std::sort(ids.begin(), ids.end());
    QList<int> expected;
    for (int id = 1; id <= 19; ++id)
        if (id != 13) // the tabs glyph has no button
            expected << id;
    EXPECT_EQ(ids, expected);
}

// Each test gets its own temporary folder and a list bound to a snippets.xml in it that does not
// exist at first. A second TGrabInfo on the same path shows what really reached the disk.
class Snippets : public ::testing::Test {
protected:
    QString file() const { return m_dir.filePath("snippets.xml"); }
    // Makes a snippet but does not add it to the list. The HTML is the text in bold and the title
    // is "Article" in each one, which the filter test makes use of.
    TGrabData snippet(const QString &text, TDateTime date, const QString &category = QString()) const
    {
        TGrabData data = m_info.NewSnippet("<b>" + text + "</b>", text, "Article", 12, "/data/quillbox.db", date);
        data.category = category;
        return data;
    }
    QTemporaryDir m_dir;
    // Has to stay below m_dir: members are initialised in the order of declaration, and this
    // initialiser already uses the folder.
    TGrabInfo m_info{m_dir.filePath("snippets.xml")};
};

TEST_F(Snippets, MissingFileGivesEmptyListAndFirstSnippetCreatesIt)
{
    m_info.LoadSnippets();
    EXPECT_TRUE(m_info.Rows().empty());
    // Loading alone must not create the file; that happens with the first snippet that is added
    // and saved.
    EXPECT_FALSE(QFile::exists(file()));
    QStringList analysed;
    // The callback receives the plain text, without the bold tags of the HTML.
    m_info.OnAnalyse = [&](const QString &text) { analysed << text; };
    // The second argument asks for the list to be written to disk at once; with false the snippet
    // stays in memory.
    m_info.AddSnippetRecord(snippet("first", plat::EncodeDate(2026, 3, 4)), true);
    EXPECT_TRUE(QFile::exists(file()));
    EXPECT_EQ(analysed, QStringList({"first"}));
    const QString text = ReadFile(file());
    EXPECT_TRUE(text.contains("<channel>")) << text.toStdString();
    // The HTML is stored as escaped text within its element, so tags in a snippet cannot disturb
    // the structure of the file.
    EXPECT_TRUE(text.contains("<marlo:html>&lt;b&gt;first&lt;/b&gt;</marlo:html>")) << text.toStdString();
}

TEST_F(Snippets, RoundTripKeepsAwkwardTextsLinkAndDate)
{
    const TDateTime when = plat::EncodeDate(2026, 12, 1) + plat::EncodeTime(13, 14, 15);
    // Each part is a hazard of XML storage: markup characters need escaping, a parser turns a
    // literal \r\n into \n unless it is written as a reference, and letters outside ASCII depend
    // on the encoding.
    TGrabData data = snippet("Tabs\tand \"quotes\" & <angles>\r\nÜmlaut 漢字", when, "Quotes");
    // The sequence ]]> ends a CDATA section and may not stand bare in XML text either.
    data.note = "a note ]]> with end of CDATA";
    data.link = "https://example.org/a?b=1&c=2";
    data.feedid = -1;
    m_info.AddSnippetRecord(data, true);

    // A separate object on the same file, so everything compared below has gone through saving and
    // parsing.
    TGrabInfo back(file());
    std::vector<TGrabData> mirrored;
    // OnAdded is called for snippets read from the file as well, so a listener set before
    // LoadSnippets hears of the one stored here.
    back.OnAdded = [&](const TGrabData &s) { mirrored.push_back(s); };
    back.LoadSnippets();
    ASSERT_EQ(back.Rows().size(), 1u);
    const TGrabData &read = back.Rows()[0]->data;
    EXPECT_EQ(read.text, data.text);
    EXPECT_EQ(read.html, data.html);
    EXPECT_EQ(read.note, data.note);
    EXPECT_EQ(read.category, data.category);
    EXPECT_EQ(read.link, data.link) << "the page address survives a restart";
    EXPECT_EQ(read.feedid, -1);
    EXPECT_EQ(read.id, data.id);
    // The date is a floating-point number of days, so it is compared with a tolerance; 1e-9 of a
    // day is less than a tenth of a millisecond.
    EXPECT_NEAR(read.date, when, 1e-9);
    EXPECT_EQ(back.Categories(), QStringList({"Quotes"}));
    // The count is kept per calendar day: the time 13:14:15 plays no part in the key.
    EXPECT_EQ(back.DayCounts().value(QDate(2026, 12, 1)), 1);
    ASSERT_EQ(mirrored.size(), 1u);
}

TEST_F(Snippets, SnippetsOfOneSecondGetTheirOwnIds)
{
    const TDateTime when = plat::EncodeDate(2026, 5, 6) + plat::EncodeTime(7, 8, 9);
    const TGrabData first = snippet("one", when);
    // Has to come before the second snippet is made. NewSnippet can avoid an id only when it is
    // already in the list, and both snippets carry the same second.
    m_info.AddSnippetRecord(first, true);
    const TGrabData second = snippet("two", when);
    // The id is the local time in seconds since 1970. For the second snippet that number is taken,
    // so it must receive another one.
    EXPECT_EQ(first.id, QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)).toSecsSinceEpoch());
    EXPECT_NE(second.id, first.id);
    m_info.AddSnippetRecord(second, true);

    // With a shared id this would be ambiguous. The reload then shows that the deletion was saved
    // and that the right snippet is left.
    m_info.DeleteSnippet(first.id, true);
    TGrabInfo back(file());
    back.LoadSnippets();
    ASSERT_EQ(back.Rows().size(), 1u);
    EXPECT_EQ(back.Rows()[0]->data.text, "two");
}

TEST_F(Snippets, DuplicateIdsInAnOldFileDeleteTheFirstOnly)
{
    const TDateTime when = plat::EncodeDate(2025, 1, 1);
    TGrabData a = snippet("a", when);
    TGrabData b = snippet("b", when);
    // Forces the clash that NewSnippet avoids, as adding does not check or change the id it is
    // given.
    a.id = b.id = 77;
    m_info.AddSnippetRecord(a, true);
    m_info.AddSnippetRecord(b, true);
    // Deleting stops at the first match, so "b" stays even though it has the same id.
    m_info.DeleteSnippet(77, true);
    ASSERT_EQ(m_info.Rows().size(), 1u);
    EXPECT_EQ(m_info.Rows()[0]->data.text, "b");
    m_info.DeleteSnippet(0, true); // ids of 0 and below name no snippet
    EXPECT_EQ(m_info.Rows().size(), 1u);
}

TEST_F(Snippets, NumberFieldThatIsNoNumberStopsTheLoadKeepingEarlierSnippets)
{
    // Three items: the first is sound, the second has a word where a number belongs, and the third
    // would be fine but comes after the error.
    WriteFile(file(), R"(<rss version="2.0"><channel><title>t</title>
<item><description>good</description><marlo:snippet xmlns:marlo="x"><marlo:id>5</marlo:id></marlo:snippet></item>
<item><description>bad</description><marlo:snippet xmlns:marlo="x"><marlo:feedid>twelve</marlo:feedid></marlo:snippet></item>
<item><description>never</description></item>
</channel></rss>)");
    EXPECT_THROW(m_info.LoadSnippets(), EConvertError);
    // Snippets are added one by one while reading, so the exception leaves "good" in the list and
    // nothing is rolled back.
    ASSERT_EQ(m_info.Rows().size(), 1u);
    EXPECT_EQ(m_info.Rows()[0]->data.text, "good");
}

TEST_F(Snippets, FiltersCategoriesAndSelection)
{
    // Saving is off here, so until the category is renamed these snippets exist in memory only.
    // The second category differs from the first in case and by a trailing blank.
    m_info.AddSnippetRecord(snippet("Alpha Beta", plat::EncodeDate(2020, 2, 2), "Work"), false);
    m_info.AddSnippetRecord(snippet("gamma", plat::EncodeDate(2005, 6, 7), "work "), false);
    m_info.AddSnippetRecord(snippet("delta", plat::EncodeDate(2022, 8, 9), "Home"), false);

    // Collects the texts of the rows not hidden at that moment. Filters mark rows and do not
    // remove them, so indexes into Rows() stay valid.
    auto visible = [&] {
        QStringList texts;
        for (const auto &row : m_info.Rows())
            if (row->visible)
                texts << row->data.text;
        return texts;
    };
    // Surrounding blanks and letter case are ignored: "  BETA " finds "Alpha Beta".
    m_info.FilterSnippets("  BETA ");
    EXPECT_EQ(visible(), QStringList({"Alpha Beta"}));
    m_info.FilterSnippets("article"); // the title matches too
    EXPECT_EQ(visible().size(), 3);
    m_info.FilterSnippets("");
    EXPECT_EQ(visible().size(), 3);

    // Two null dates select the default window, not an unlimited one, so "gamma" of 2005 is
    // hidden.
    m_info.ApplyDateFilter(QDate(), QDate());
    EXPECT_EQ(visible(), QStringList({"Alpha Beta", "delta"})) << "the default window starts in 2006";
    // Both ends belong to the range, so the same day twice shows the snippets of that one day.
    m_info.ApplyDateFilter(QDate(2020, 2, 2), QDate(2020, 2, 2));
    EXPECT_EQ(visible(), QStringList({"Alpha Beta"}));

    // "gamma" is hidden by the date filter at this point but still counted, so these two queries
    // go over all rows and not just the visible ones.
    EXPECT_EQ(m_info.GetSnippetsOfCategory("WORK").size(), 2);
    EXPECT_EQ(m_info.GetAllSnippets().size(), 3);

    // Selection goes by ids in text form. Rows that are not named end up unselected.
    m_info.SelectSnippets({QString::number(m_info.Rows()[2]->data.id)});
    EXPECT_FALSE(m_info.Rows()[0]->selected);
    EXPECT_TRUE(m_info.Rows()[2]->selected);

    // Renames both spellings, "Work" and "work ", and saves the list, which is why the new object
    // below finds the snippets on disk.
    m_info.RenameCategory("work", "Job");
    TGrabInfo back(file());
    back.LoadSnippets();
    EXPECT_EQ(back.GetSnippetsOfCategory("job").size(), 2);
    // The two spellings have become one entry. The order is that of first appearance; sorted by
    // name, Home would come first.
    EXPECT_EQ(back.Categories(), QStringList({"Job", "Home"}));
}

TEST(SnippetText, PagesQuotationsAndSizes)
{
    TGrabData data;
    data.note = "Worth reading";
    data.text = "Some words";
    data.html = "<i>Some</i> words";
    // The quotation takes the plain text, not the HTML: the italics of "Some" are gone. Without a
    // link nothing follows the last line break.
    EXPECT_EQ(TGrabInfo::QuotationText(data),
              "<blockquote>Worth reading<br /><br />\"Some words\"<br /></blockquote>");
    data.link = "http://a.b/c";
    // Without a page title the address itself serves as the link's caption; as soon as there is
    // one, it takes that place.
    EXPECT_EQ(TGrabInfo::QuotationText(data), "<blockquote>Worth reading<br /><br />\"Some words\"<br />"
                                              "<a href=\"http://a.b/c\">http://a.b/c</a></blockquote>");
    data.pagetitle = "Page";
    EXPECT_TRUE(TGrabInfo::QuotationText(data).contains(">Page</a>"));
    // Copying leaves out the note and the link, although both are set by now.
    EXPECT_EQ(TGrabInfo::CopyText(data), "<blockquote>\"Some words\"</blockquote>");

    // The page is built from pointers and does not merge equal ones: the same snippet given twice
    // appears twice, this time with its HTML.
    const QString page = TGrabInfo::SnippetsPage({&data, &data}, "#FFFFFF");
    EXPECT_EQ(page.count("<div><p><i>Some</i> words</p></div>"), 2);
    EXPECT_TRUE(page.contains("BODY {background-color:#FFFFFF;color:black;font-family: \"Lucida Console\";font-size:10pt;}"));
    EXPECT_TRUE(TGrabInfo::PropertiesPage("<b>x</b>").contains("#FFFFB0"));

    struct Case {
        int text;
        bool multi;
        int expected;
    } cases[] = {{10, true, 18}, {40, true, 44}, {60, true, 58}, {10, false, 18}, {30, false, 20}};
    for (const Case &c : cases)
        EXPECT_EQ(TGrabInfo::RowHeight(c.text, c.multi, 18), c.expected) << c.text << " " << c.multi;

    const QString header = "Version:0.9\r\nStartHTML:0\r\nEndHTML:0\r\nStartFragment:%1\r\nEndFragment:%2\r\n<b>";
    const int start = header.arg(1000000000).arg(1000000000).length();
    // Width 10, base 10, padded with zeros. The end is start + 6, the length of "quoted", so the
    // closing tag falls outside the fragment.
    const QString cfHtml = header.arg(start, 10, 10, QChar('0')).arg(start + 6, 10, 10, QChar('0')) + "quoted</b>";
    EXPECT_EQ(TGrabInfo::FragmentOfHtmlFormat(cfHtml), "quoted");
    // Without the offset fields the text is taken to be plain HTML and returned whole. An end
    // before the start, as with 50 and 10 below, gives an empty fragment.
    EXPECT_EQ(TGrabInfo::FragmentOfHtmlFormat("<p>plain html</p>"), "<p>plain html</p>");
    EXPECT_EQ(TGrabInfo::FragmentOfHtmlFormat("StartFragment:50\nEndFragment:10\n"), "");
    // The offsets count UTF-8 bytes: a selection outside ASCII is found whole.
    const QString wide = QStringLiteral("Grüße 東京");
    // The text has 8 characters but 14 bytes in UTF-8: 7 for the first word, 1 for the blank and 6
    // for the last two characters. Counting characters would cut it off. The header is plain
    // ASCII, so its length is the same either way.
    const QString wideHtml = header.arg(start, 10, 10, QChar('0')).arg(start + int(wide.toUtf8().size()), 10, 10, QChar('0'))
        + wide + "</b>";
    EXPECT_EQ(TGrabInfo::FragmentOfHtmlFormat(wideHtml), wide);
}

// ----- the main tool bar's rules -----

TEST(ToolBarRules, AddressFilterIgnoresSchemeWwwAndCase)
{
    const QStringList history{"http://www.Example.org/news", "https://example.net/", "http://other.com/example",
                              "ftp://example.org"};
    struct Case {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"exa", {"http://www.Example.org/news", "https://example.net/"}},
        {"WWW.EXAMPLE.ORG", {"http://www.Example.org/news"}},
        {"https://example.n", {"https://example.net/"}},
        {"example", {"http://www.Example.org/news", "https://example.net/"}}, // only at the start
        {"zzz", {}},
        {"ftp://", {"ftp://example.org"}},
    };
    for (const Case &c : cases) {
        QStringList expected = c.expected;
        // The result comes back sorted without regard to case, not in the order of the history, so
        // the expected list is brought into the same order.
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(ToolBarRules::FilterAddresses(history, c.typed), expected) << c.typed;
    }
    EXPECT_EQ(ToolBarRules::NormaliseAddress("HTTP://WWW.A.B"), "a.b");
}

TEST(ToolBarRules, SecurityHistoryTextsAndMinutes)
{
    ToolBarRules::SecurityInfo info;
    // Levels 0 to 6 mark the accepted range: both ends succeed, and the neighbours -1 and 7 return
    // false. Level 0 has no icon, shown by the -1.
    ASSERT_TRUE(ToolBarRules::GetSecurityInfo(0, info));
    EXPECT_EQ(info.icon, -1);
    ASSERT_TRUE(ToolBarRules::GetSecurityInfo(1, info));
    EXPECT_EQ(info.text, "SSL Secured (Mixed)");
    EXPECT_EQ(info.colour, 0xDED87Fu);
    ASSERT_TRUE(ToolBarRules::GetSecurityInfo(6, info));
    EXPECT_EQ(info.icon, 1);
    EXPECT_EQ(info.colour, 0x8CCB87u);
    EXPECT_FALSE(ToolBarRules::GetSecurityInfo(7, info));
    EXPECT_FALSE(ToolBarRules::GetSecurityInfo(-1, info));

    const QString forty(40, 'a');
    EXPECT_EQ(ToolBarRules::HistoryItemText(forty, 5), "\"" + forty + "\",\"(5 mins)\"");
    // Up to 40 characters stay whole. The 41 here are cut to 37 plus three dots, which makes 40
    // again.
    EXPECT_EQ(ToolBarRules::HistoryItemText(forty + "b", 0), "\"" + QString(37, 'a') + "...\",\"(0 mins)\"");

    const QDateTime visit(QDate(2026, 1, 1), QTime(10, 0, 0));
    // Only full minutes count: 59 seconds give 0, and 2 h 5 min 30 s give 120 + 5 = 125.
    EXPECT_EQ(ToolBarRules::MinutesSince(visit, visit.addSecs(59)), 0);
    EXPECT_EQ(ToolBarRules::MinutesSince(visit, visit.addSecs(2 * 3600 + 5 * 60 + 30)), 125);
    EXPECT_EQ(ToolBarRules::MinutesSince(visit, visit.addDays(1).addSecs(60)), 1) << "wraps after a day";
}

TEST(ToolBarRules, ButtonsArePlacedInPositionOrderSkippingHiddenOnes)
{
    // Each entry is tag, position, visible and width. Tag 4 is visible but has no width, and tags
    // 3 and 6 are hidden.
    std::vector<ToolBarRules::ButtonPlace> buttons{
        {1, 3, true, 24}, {2, 1, true, 24}, {3, 2, false, 24}, {4, 4, true, 0}, {5, 5, true, 25}, {6, 0, false, 24}};
    // Sorts the vector itself by position and fills in x, so indexes held from before the call no
    // longer fit. Buttons that are hidden or have no width get x = -1 and take up no room. The
    // step before a button is one and a half times its own width: 24 gives 36 and 25 gives 37.5.
    ToolBarRules::ArrangeToolButtons(buttons);
    QList<QPair<int, int>> placed;
    for (const auto &b : buttons)
        placed << qMakePair(b.tag, b.x);
    // 0; 0 + 36 = 36; 36 + 37.5 = 73.5 -> 74 (halves to even).
    EXPECT_EQ(placed, (QList<QPair<int, int>>{{6, -1}, {2, 0}, {3, -1}, {1, 36}, {4, -1}, {5, 74}}));

    struct Case {
        int kind;
        bool del, fav, edit, add;
    } cases[] = {{0, false, false, false, true}, {2, false, true, false, true}, {3, true, false, true, true}};
    // Adding a blog item is possible in each of the three kinds; deleting and editing go together
    // and need kind 3, while the favourite needs kind 2.
    for (const Case &c : cases) {
        const auto states = ToolBarRules::StatesForViewKind(c.kind);
        EXPECT_EQ(states.deleteBlogItem, c.del) << c.kind;
        EXPECT_EQ(states.addFavorite, c.fav) << c.kind;
        EXPECT_EQ(states.editBlogItem, c.edit) << c.kind;
        EXPECT_EQ(states.addBlogItem, c.add) << c.kind;
    }
}

// ----- menus built from data -----

TEST(MenusFromData, FavoritesFolderEntriesHangBelowTheNearestKnownFolder)
{
    const QStringList known{"Links", "Links\\News", "Work"};
    // The function asks for known folders through this callback and so needs no menu in the test.
    auto has = [&](const QString &path) { return known.contains(path); };
    struct Case {
        const char *path;
        const char *parent;
        const char *caption;
    } cases[] = {
        {"Links\\News\\Local", "Links\\News", "Local"},
        {"Links\\Sports\\Cycling", "Links", "Cycling"},
        {"Travel\\Maps\\Old", "", "Old"}, // no ancestor has an entry: directly below Favorites
        {"Top", "", "Top"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        // Climbs one folder at a time until the callback knows the path. For
        // "Links\Sports\Cycling" the parent "Links\Sports" is unknown, so the entry goes below
        // "Links". The caption stays the last part alone, and the skipped level is not shown.
        EXPECT_EQ(MenusFromData::FavoritesParentPath(c.path, has), c.parent) << c.path;
        EXPECT_EQ(MenusFromData::FavoritesFolderCaption(c.path), c.caption) << c.path;
    }
    // Cut hard at 25 characters, without the dots that the history texts get.
    EXPECT_EQ(MenusFromData::FavoriteCaption(QString(40, 'x')), QString(25, 'x'));
}

TEST(MenusFromData, CombosFoundAtAndUserLinks)
{
    EXPECT_EQ(MenusFromData::ReadStateIndex(true, false), 1);
    EXPECT_EQ(MenusFromData::ReadStateIndex(false, true), 2);
    // Both flags and neither flag give the same entry 0, so the index cannot be turned back into
    // the two flags without loss.
    EXPECT_EQ(MenusFromData::ReadStateIndex(true, true), 0);
    EXPECT_EQ(MenusFromData::ReadStateIndex(false, false), 0);
    EXPECT_EQ(MenusFromData::SearchTypeIndex("my blogs"), 3);
    EXPECT_EQ(MenusFromData::SearchTypeIndex("GRAB"), 2);
    // No match gives -1, which must be handled before the value is used as an index.
    EXPECT_EQ(MenusFromData::SearchTypeIndex("Grabs"), -1);

    // The address is escaped in both places, in the attribute and in the visible text, since a
    // bare quote would end the href. The selection is already HTML and is inserted as it is.
    EXPECT_EQ(MenusFromData::FoundAtText("http://a.b/?x=1&y=\"2\"", "<b>sel</b>"),
              "Found at <a href=\"http://a.b/?x=1&amp;y=&quot;2&quot;\">http://a.b/?x=1&amp;y=&quot;2&quot;</a>"
              "<br><br><b>sel</b>");

    // Without a user name the first link carries a fixed marker in its place, and without a blog
    // address the blog link is missing, while the crowdlist link stays with an empty name.
    const QString none = MenusFromData::UserLinksText("", "", "#ffeedd");
    EXPECT_TRUE(none.startsWith("<IND x=\"5\"><FONT color=\"#ffeedd\"><a href=\"lumenlist___NO__USER__NAME__\">"))
        << none.toStdString();
    EXPECT_FALSE(none.contains("My Blog<"));
    EXPECT_TRUE(none.contains("<a href=\"crowdlist_\">My Crowdlist</a>"));
    const QString withBlog = MenusFromData::UserLinksText("ann", "HTTP://ann.example/blog", "#000000");
    // The scheme is removed whatever its case, and the rest of the address follows the "blog_"
    // prefix.
    EXPECT_TRUE(withBlog.contains("<a href=\"blog_ann.example/blog\">My Blog</a>")) << withBlog.toStdString();
    EXPECT_EQ(withBlog.count("&nbsp;&nbsp;&nbsp;"), 2);
}

TEST(MenusFromData, AddToBlogrollKeepsEveryKindOfAccount)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    {
        // The block ends the writing object, so the rest of the test works from what was saved to
        // the folder.
        TBlogSettings settings(folder);
        settings.Blogs.Add<TFtpBlog>()->Name = "Ftp blog";
        settings.Blogs.Add<TBloggerBlog>()->Name = "Blogger blog";
        settings.Blogs.Add<TAtomAPIBlog>()->Name = "Atom blog";
        settings.Blogs.Add<TAtomQuillboxBlog>()->Name = "Hosted blog";
        for (int i = 0; i < settings.Blogs.Count(); ++i)
            settings.AddBlog(*settings.Blogs.GetItem(i));
        settings.SaveToFile(settings.SettingsFileName());
    }
    for (const char *name : {"Ftp blog", "Blogger blog", "Atom blog", "Hosted blog"}) {
        // Loaded anew for each account. The entries counted at the end can therefore only be there
        // if AddToBlogroll saves its change itself and keeps what earlier rounds wrote.
        TBlogSettings settings(folder);
        settings.Load();
        // Blogger accounts have no roll of their own.
        EXPECT_EQ(MenusFromData::AddToBlogroll(settings, QString::fromLatin1(name).toUpper(), "A feed",
                                               "http://feed.example/rss"),
                  QByteArray(name) != "Blogger blog")
            << name;
    }
    TBlogSettings settings(folder);
    settings.Load();
    // Saving after one account was changed must write the other kinds back too, including the
    // Blogger account that refused the entry.
    ASSERT_EQ(settings.Blogs.Count(), 4) << "no account is lost";
    for (int i = 0; i < settings.Blogs.Count(); ++i) {
        // Has to come before the cast below: static_cast checks nothing at run time, and the
        // Blogger account is no TQuillboxBlog.
        if (!settings.Blogs.GetItem(i)->IsSiteFamily())
            continue;
        auto *site = static_cast<TQuillboxBlog *>(settings.Blogs.GetItem(i));
        ASSERT_TRUE(site->BlogRoll) << site->Name.toStdString();
        // Exactly one entry: the rounds for the other accounts must not have added theirs to this
        // roll.
        ASSERT_EQ(site->BlogRoll->Count(), 1) << site->Name.toStdString();
        EXPECT_EQ(site->BlogRoll->GetItem(0)->Url, "http://feed.example/rss");
    }
    // An unknown account name is reported through the return value, not by an exception.
    EXPECT_FALSE(MenusFromData::AddToBlogroll(settings, "No such blog", "t", "u"));
}
