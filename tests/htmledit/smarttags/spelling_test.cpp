// Spelling on the editing control with the real hunspell en_US dictionary: the marks the
// background check leaves, the popup's entries and actions, and the spell checker walking the
// control's text.
#include "SmartTagsFixture.h"
#include "htmledit/zpSpellSmartTags.h"
#include "tests/htmledit/proofing/ProofingFixture.h"

#include <gtest/gtest.h>

using namespace smarttags_test;

namespace {

// SetUp puts the language id in place of %1, so 1033 gives the key ending in Spelling\1033\Normal.
const QString kSpelling = QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\%1\\Normal");

// Keeps each menu request instead of opening a menu, so a test can inspect what was asked for and
// then choose an entry itself through RunMenuItem.
class MenuHost : public TestHost {
public:
    void ShowSmartTagMenu(const TzpSmartTagMenuRequest &request) override { requests.push_back(request); }
    std::vector<TzpSmartTagMenuRequest> requests;
};

// Stands in for the dialog without blocking: the checker's calls return at once and the test makes
// the user's choices. Both error callbacks set visible and HideAndClose clears it, so a false
// value after an error means the checker closed the dialog. A repeated word is logged but leaves
// visible as it was.
class RecordingDialog : public ISpellDialog {
public:
    void ShowError(const QString &m) override { shown << m; visible = true; }
    void ShowErrorWithoutSuggestions(const QString &m) override { shown << m; visible = true; }
    void ShowRepeatedWord() override { shown << QStringLiteral("repeated"); }
    void SetCaption(const QString &) override {}
    bool IsVisible() const override { return visible; }
    void HideAndClose() override { visible = false; }
    QStringList shown;
    bool visible = false;
};

class EditorSpelling : public proofing_test::SettingsFolder {
protected:
    void SetUp() override
    {
        SettingsFolder::SetUp();
        // The dictionary entry has to exist before the spelling handler is installed for the same
        // language, and the custom dictionary path is set before any document is loaded.
        writeMachineValue(kSpelling.arg(1033), QStringLiteral("Dictionary"),
                          QStringLiteral("/usr/share/hunspell/en_US.dic"));
        edit = std::make_unique<TzpHTMLEditBase>(&host, std::make_unique<FixedMetricCanvas>());
        edit->CodeGenerator.BeautifyCode = false;
        edit->CodeGenerator.PutNBSPIntoEmptyBlocks = false;
        handler = InstallSpellingSmartTags(*edit, 1033);
        handler->Checker.CustomDict = path(QStringLiteral("custom.dic"));
        edit->Loaded();
    }
    void TearDown() override
    {
        // The editor goes first because its destructor ends the worker threads; none of them can
        // then be using the settings folder when the base class tears it down. The handler pointer
        // must not be used after this.
        edit.reset();
        SettingsFolder::TearDown();
    }
    // Loads and waits until the worker has seen every block once more.
    void load(const QString &html, int blocks)
    {
        // The counter runs on across loads and the worker may start before LoadHtml returns, so
        // the starting value is read first. The number passed in counts analyses: blocks with
        // equal keys add one between them.
        const int before = edit->SmartTags->Worker->AnalysedBlocks.load();
        edit->LoadHtml(html, true, false);
        ASSERT_TRUE(waitForBlocks(*edit, before + blocks));
    }
    // A point inside the n-th character box of the document's first line holding the text.
    bool pointOf(const QString &word, int32_t &x, int32_t &y)
    {
        // The worker shares the document, so the lock is held for the whole walk over lines and
        // boxes.
        TzpDocumentLockGuard lock(edit->DocumentLock);
        for (TzpTextNode *line : edit->TextNodes()) {
            QString text;
            // A box without an element still adds a character, which keeps each index in the text
            // equal to its box index.
            for (int i = 0; i < line->Boxes.Count; ++i)
                text += line->Boxes.GetBox(i).Element ? line->Boxes.GetBox(i).Element->Char : QChar(u'?');
            const int at = int(text.indexOf(word));
            if (at < 0)
                continue;
            // This is the box of the word's second character: in "This is teh text." the word
            // "teh" is found at 8 and box 9 is its "e". The word therefore needs at least two
            // characters. One pixel is added each way to land inside the box.
            const TzpLineBox &box = line->Boxes.GetBox(at + 1);
            x = line->AbsoluteLeft() + box.X + 1;
            y = line->AbsoluteTop() + box.Y + 1;
            return true;
        }
        return false;
    }

    // Declared before the editor, which holds its address; members are destroyed in reverse order,
    // so the host outlives the editor.
    MenuHost host;
    std::unique_ptr<TzpHTMLEditBase> edit;
    TzpSpellingSmartTagHandler *handler = nullptr;
};

} // namespace

TEST_F(EditorSpelling, MarksExactlyTheWordsTheDictionaryRejects)
{
    struct Case {
        const char *html;
        int blocks;
        QStringList marked;
    };
    // The cases cover word limits as well as spelling: "bo" and "ld" are read as one word across
    // the bold tag, "wel-known" is split at the hyphen so that "wel" alone is marked, and the line
    // break keeps "one" and "secnd" apart. Capitals, quotes, plain numbers and "3rd" must stay
    // unmarked.
    const std::vector<Case> cases = {
        {"<p>This is teh text.</p><p>Another wrod here, don't worry</p>", 2, {"teh", "wrod"}},
        {"<p>NASA and 'quoted' wrods, 42 and 3rd</p>", 1, {"wrods"}},
        {"<p>line one<br />secnd line</p>", 1, {"secnd"}},
        {"<ul><li>first itme</li><li>fine</li></ul><p><b>bo</b>ld and wel-known</p>", 4, {"itme", "wel"}},
        {"<p>Nothing wrong here.</p>", 1, {}},
    };
    for (const Case &c : cases) {
        load(QString::fromUtf8(c.html), c.blocks);
        EXPECT_EQ(markedRuns(*edit, TzpSpellingSmartTagHandler::MarkGroup), c.marked) << c.html;
    }
}

TEST_F(EditorSpelling, PopupOffersSuggestionsAndReplacesAsOneUndoStep)
{
    load(QStringLiteral("<p>This is teh text.</p>"), 1);
    ASSERT_EQ(markedRuns(*edit), QStringList{"teh"});
    int32_t x = 0, y = 0;
    ASSERT_TRUE(pointOf(QStringLiteral("teh"), x, y));
    // ExecuteAt passes the request to the host before it returns and leaves the mark in LastMark,
    // which the menu action needs later.
    ASSERT_TRUE(edit->SmartTags->ExecuteAt(x, y));
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].Text, QStringLiteral("teh"));
    EXPECT_EQ(host.requests[0].Annotation, handler);

    const std::vector<TzpSpellingMenuItem> items = handler->MenuItems(QStringLiteral("teh"));
    // At least one suggestion comes before the two fixed entries, Add and Ignore, which close the
    // list.
    ASSERT_GE(items.size(), 3u);
    EXPECT_LE(items.size(), size_t(TzpSpellingSmartTagHandler::MaxSuggestions + 2));
    EXPECT_EQ(items[items.size() - 2].Caption, QStringLiteral("Add"));
    EXPECT_EQ(items.back().Caption, QStringLiteral("Ignore"));
    // The position of "the" among the suggestions is up to the dictionary, so it is searched for.
    // The iterator points into items, which must stay alive until RunMenuItem has run.
    auto the = std::find_if(items.begin(), items.end(), [](const TzpSpellingMenuItem &i) {
        return i.Action == TzpSpellingMenuItem::Replace && i.Text == QLatin1String("the");
    });
    ASSERT_NE(the, items.end());

    handler->RunMenuItem(*the, edit->SmartTags->LastMark());
    EXPECT_EQ(edit->GetBodyHtml(), QStringLiteral("<p>This is the text.</p>"));
    EXPECT_TRUE(waitUntil([&] { return markedRuns(*edit).isEmpty(); }));
    edit->Undo();
    EXPECT_EQ(edit->GetBodyHtml(), QStringLiteral("<p>This is teh text.</p>"));

    // A word without suggestions gets one line that does nothing.
    const std::vector<TzpSpellingMenuItem> none = handler->MenuItems(QStringLiteral("qqqqzzzzxxxx"));
    // One placeholder entry plus Add and Ignore makes three.
    ASSERT_EQ(none.size(), 3u);
    EXPECT_EQ(none[0].Action, TzpSpellingMenuItem::NoSuggestions);
}

TEST_F(EditorSpelling, IgnoreAndAddTakeTheWordsMarksOffForGood)
{
    load(QStringLiteral("<p>teh wrod and wrod</p><p>teh again</p>"), 2);
    ASSERT_EQ(markedRuns(*edit), (QStringList{"teh", "wrod", "wrod", "teh"}));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(pointOf(QStringLiteral("wrod"), x, y));
    ASSERT_TRUE(edit->SmartTags->ExecuteAt(x, y));
    // Read before the action, because ignoring a word has both paragraphs analysed again and the
    // worker could finish them before a later read.
    const int before = edit->SmartTags->Worker->AnalysedBlocks.load();
    handler->RunMenuItem({TzpSpellingMenuItem::Ignore, QStringLiteral("Ignore"), {}}, edit->SmartTags->LastMark());
    // At once, and after the document has been checked again.
    EXPECT_EQ(markedRuns(*edit), (QStringList{"teh", "teh"}));
    ASSERT_TRUE(waitForBlocks(*edit, before + 2));
    EXPECT_EQ(markedRuns(*edit), (QStringList{"teh", "teh"}));

    ASSERT_TRUE(pointOf(QStringLiteral("teh"), x, y));
    ASSERT_TRUE(edit->SmartTags->ExecuteAt(x, y));
    handler->RunMenuItem({TzpSpellingMenuItem::Add, QStringLiteral("Add"), {}}, edit->SmartTags->LastMark());
    EXPECT_TRUE(markedRuns(*edit).isEmpty());
    EXPECT_TRUE(handler->IsCorrect(QStringLiteral("teh")));
    QFile custom(path(QStringLiteral("custom.dic")));
    ASSERT_TRUE(custom.open(QIODevice::ReadOnly));
    // The added word must be a whole line of the file, so a longer word containing it would not
    // pass.
    EXPECT_TRUE(QString::fromUtf8(custom.readAll()).split('\n').contains(QStringLiteral("teh")));
}

TEST_F(EditorSpelling, CheckerWalksTheControlsWordsAndReplacesEachAsOneEdit)
{
    // There is no wait for the worker here: this checker is separate from the handler's and reads
    // the control's text directly.
    edit->LoadHtml(QStringLiteral("<p>This is teh <b>text</b>.</p><p>Another wrod here</p>"), true, false);
    TSpellChecker checker;
    checker.Language = 1033;
    checker.Options = 0;
    checker.CustomDict = path(QStringLiteral("custom.dic"));
    TzpHtmlEditSpellTarget target(*edit);
    EXPECT_EQ(target.Text(), QStringLiteral("This is teh text.\nAnother wrod here"));
    RecordingDialog dialog;
    // CheckMemo returns at the first error with that word selected in the control; each
    // ContinueCheck then moves on to the next one.
    checker.CheckMemo(&target, &dialog);
    ASSERT_EQ(checker.ErrorWord(), QStringLiteral("teh"));
    EXPECT_EQ(edit->GetSelectedText(), QStringLiteral("teh"));
    checker.ChangeWord(QStringLiteral("the"));
    checker.ContinueCheck(); // as the dialog does after a change
    ASSERT_EQ(checker.ErrorWord(), QStringLiteral("wrod"));
    EXPECT_EQ(edit->GetSelectedText(), QStringLiteral("wrod"));
    checker.ChangeOnce(QStringLiteral("word"));
    checker.ContinueCheck();
    EXPECT_FALSE(dialog.visible);
    EXPECT_EQ(edit->GetBodyHtml(), QStringLiteral("<p>This is the <b>text</b>.</p><p>Another word here</p>"));
    // Each replacement is one step of undo; the formatting around them stays.
    edit->Undo();
    EXPECT_EQ(edit->GetBodyHtml(), QStringLiteral("<p>This is the <b>text</b>.</p><p>Another wrod here</p>"));
    edit->Undo();
    EXPECT_EQ(edit->GetBodyHtml(), QStringLiteral("<p>This is teh <b>text</b>.</p><p>Another wrod here</p>"));
}

TEST_F(EditorSpelling, CheckerSelectionMapsBackToTheControl)
{
    edit->LoadHtml(QStringLiteral("<p>one two</p><p>three<br />four</p>"), true, false);
    TzpHtmlEditSpellTarget target(*edit);
    ASSERT_EQ(target.Text(), QStringLiteral("one two\nthree\nfour"));
    struct Case {
        int start, length;
        const char *selected;
    };
    // Offsets count each paragraph or line break as one character: "one two" fills 0 to 6, its
    // break is 7, "three" starts at 8 and "four" at 14. The last case starts at the "o" at 6 and
    // crosses that break; the two literals join to "oth", so the selected text has no character
    // for the break.
    for (const Case &c : std::vector<Case>{{4, 3, "two"}, {8, 5, "three"}, {14, 4, "four"}, {6, 4, "o"
                                                                                                      "th"}}) {
        target.SetSelection(c.start, c.length);
        EXPECT_EQ(edit->GetSelectedText(), QString::fromUtf8(c.selected)) << c.start;
        EXPECT_EQ(target.SelStart(), c.start);
    }
}
