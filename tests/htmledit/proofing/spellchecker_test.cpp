/*
 * Drives the spell checker over in-memory doubles: an engine with a fixed set of wrong words, a
 * text target and a dialog that records what it is told. The Checker fixture joins them through
 * the checker's callbacks. A test calls CheckMemo, which returns once a word is flagged or the
 * text is done, acts on the word, and goes on with ContinueCheck until the finished counter rises.
 * Results are read from the target's text, the engine's log and the recorded messages. The edit
 * class and text tables are global, so the tests that change them finalize them again.
 */
#include "htmledit/proofing/Spellers.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// An engine that knows a fixed set of wrong words (letters only); what it was told is recorded.
class WordSetSpeller : public TAbstractSpeller {
public:
    // Every instance poses as an MSOffice speller for language 1033, whatever language and type
    // the factory was asked for.
    WordSetSpeller(TSpellChecker *checker, QSet<QString> wrong)
        : TAbstractSpeller(1033, 0, checker, TSpellerType::sptMSOffice), m_wrong(std::move(wrong))
    {
    }
    // A first and a continued call are scanned alike. Both start at index 0 of the buffer they
    // get, so the position they report is relative to that buffer.
    int CheckStartingSentence(const QString &b, int l, int &el, int &ep) override { return check(b, l, el, ep); }
    int CheckContinued(const QString &b, int l, int &el, int &ep) override { return check(b, l, el, ep); }
    // Only logged. The engine does not remember the pair, so the same word is flagged again if it
    // comes up later.
    void AddChangeOnce(const QString &w, const QString &r) override { log << "once:" + w + ">" + r; }
    // Not logged; the effect shows in check(), which from now on returns the word as a
    // change-always hit.
    void AddChangeAlways(const QString &w, const QString &r) override { m_always.insert(w, r); }
    // Taking the word out of the wrong set is what makes the next scan pass over it.
    void AddToUserDictionary(const QString &w) override { m_wrong.remove(w); log << "add:" + w; }
    void IgnoreAlways(const QString &w) override { m_wrong.remove(w); log << "ignore:" + w; }
    void GetSuggestions(const QString &w, QStringList &list) override { list = {w.toUpper(), QStringLiteral("x")}; }
    // Meaningful only after a change-always hit: a plain unknown word leaves the previous
    // replacement in place.
    QString GetReplacement() override { return m_replacement; }
    QString GetErrorWord() override { return m_error; }

    // Entries are prefixed "once:", "add:" or "ignore:" and stand in call order.
    QStringList log;
    // One entry for each scan: the buffer cut to the length passed in, which shows where the
    // checker resumed.
    QStringList pieces;

private:
    // Reports the first run of letters found in either table and stops there, so the caller has to
    // call again for the rest. For "one teh" with length 7 it sets the position to 4 and the
    // length to 3. When nothing is found, both output values stay as they were.
    int check(const QString &buffer, int length, int &errorLength, int &errorPosition)
    {
        pieces << buffer.left(length);
        int pos = 0;
        while (pos < length) {
            while (pos < length && !buffer[pos].isLetter())
                ++pos;
            int end = pos;
            while (end < length && buffer[end].isLetter())
                ++end;
            // If only non-letters were left, end equals pos and the word is empty. It matches no
            // entry, and the outer loop then ends.
            const QString word = buffer.mid(pos, end - pos);
            // Must come before the m_wrong lookup: AddChangeAlways leaves the word in m_wrong, so
            // the other order would report it as unknown and ask again.
            if (m_always.contains(word)) {
                m_replacement = m_always.value(word);
                errorPosition = pos;
                errorLength = end - pos;
                m_error = word;
                return srReturningChangeAlways;
            }
            if (m_wrong.contains(word)) {
                errorPosition = pos;
                errorLength = end - pos;
                m_error = word;
                return srUnknownInputWord;
            }
            pos = end;
        }
        return srNoErrors;
    }
    QSet<QString> m_wrong;
    QHash<QString, QString> m_always;
    QString m_replacement;
    QString m_error;
};

// A control without a window. The fields are public so that a test can preset a selection before
// the check and read the text after it.
class TextTarget : public ISpellTarget {
public:
    // The chain runs from the class itself to its ancestors. The default is one the checker
    // accepts, so only tests about refusal pass their own.
    explicit TextTarget(QString text, QStringList chain = {QStringLiteral("TMemo"), QStringLiteral("TCustomMemo")})
        : text(std::move(text)), chain(std::move(chain))
    {
    }
    QString Name() const override { return QStringLiteral("Memo1"); }
    QStringList ClassChain() const override { return chain; }
    QString Text() const override { return text; }
    int SelStart() const override { return selStart; }
    int SelLength() const override { return selLength; }
    void SetSelection(int start, int length) override
    {
        selStart = start;
        selLength = length;
    }
    void ReplaceSelection(const QString &t) override
    {
        text.replace(selStart, selLength, t);
        // The start stays and the selection now covers the new text: replacing "teh" at 4 with
        // "three" leaves start 4 and length 5.
        selLength = int(t.size());
    }
    QString text;
    QStringList chain;
    int selStart = 0;
    int selLength = 0;
};

// Answers nothing by itself: showing an error only records it and marks the dialog visible, so
// control returns to the test, which plays the user. The "plain:" prefix tells an error without
// suggestions from one with them.
class RecordingDialog : public ISpellDialog {
public:
    void ShowError(const QString &m) override { shown << m; visible = true; }
    void ShowErrorWithoutSuggestions(const QString &m) override { shown << "plain:" + m; visible = true; }
    void ShowRepeatedWord() override { shown << QStringLiteral("repeated"); visible = true; }
    void SetCaption(const QString &c) override { caption = c; }
    bool IsVisible() const override { return visible; }
    void HideAndClose() override { closed++; visible = false; }
    QStringList shown;
    QString caption;
    bool visible = false;
    int closed = 0;
};

class Checker : public ::testing::Test {
protected:
    void SetUp() override
    {
        checker.CreateSpeller = [this](TLanguage, TSpellerType, TSpellChecker *c) {
            // The engine gets a copy of the wrong words, so words it drops later stay in the
            // fixture's set.
            auto speller = std::make_unique<WordSetSpeller>(c, wrong);
            // A plain pointer kept for inspection; ownership goes back to the caller with the
            // returned unique_ptr.
            engine = speller.get();
            return speller;
        };
        checker.OnFinished = [this](void *) { finished++; };
        checker.OnChangeText = [this](TSpellChecker *, int pos, int len, const QString &w) {
            changes << QStringLiteral("%1,%2,%3").arg(pos).arg(len).arg(w);
        };
    }
    // The words flagged while skipping every error to the end.
    QStringList flaggedWhenSkipping(TextTarget &target)
    {
        QStringList flagged;
        checker.CheckMemo(&target, &dialog);
        // Calling ContinueCheck without acting on the word is what skips it. The limit of 50 turns
        // a check that never finishes into a failed comparison instead of a hang. The finished
        // counter must be 0 on entry, or the loop does not run.
        for (int guard = 0; guard < 50 && finished == 0; ++guard) {
            flagged << checker.ErrorWord();
            checker.ContinueCheck();
        }
        return flagged;
    }

    QSet<QString> wrong{QStringLiteral("teh"), QStringLiteral("wrod"), QStringLiteral("cta")};
    TSpellChecker checker;
    // Stays null until the checker asks for a speller, so a test can tell that none was created.
    WordSetSpeller *engine = nullptr;
    RecordingDialog dialog;
    int finished = 0;
    // One "position,length,word" entry for each change reported by the checker.
    QStringList changes;
};

} // namespace

TEST_F(Checker, WalksPiecesAndSkipsMarkupWithHtmlSupport)
{
    struct Case {
        bool html;
        const char *text;
        QStringList flagged;
    };
    // A quoted ">" does not end a tag, and an unclosed tag swallows the rest of the text. With
    // HTML support "&wrod;" counts as a reference by its shape alone, and skipping "&#99;" leaves
    // "ta", which is no wrong word.
    const Case cases[] = {
        {false, "teh cat\nthe wrod\r\n\nok", {"teh", "wrod"}},
        {true, "<p>teh</p>", {"teh"}},
        {true, "<!-- teh --> <% wrod %> fine", {}},
        {true, "<a title=\"<b>teh</b>\">cta</a>", {"cta"}},
        {false, "<p>teh</p>", {"teh"}},
        {true, "<b unclosed teh wrod", {}},
        // Character references are markup too; "&" without a ";" is text.
        {true, "<p>Tom &amp; teh &wrod; &#99;ta &cta</p>", {"teh", "cta"}},
        {false, "&wrod;", {"wrod"}},
    };
    for (const Case &c : cases) {
        // The fixture is shared by all rows; a count left from the previous row would end the loop
        // at once and give an empty list.
        finished = 0;
        checker.HTMLSupport = c.html;
        TextTarget target(QString::fromLatin1(c.text));
        EXPECT_EQ(flaggedWhenSkipping(target), c.flagged) << c.text;
        EXPECT_EQ(finished, 1) << c.text;
    }
}

TEST_F(Checker, MarkupLengths)
{
    struct Case {
        const char *text;
        int pos;
        int length;
    };
    // The length includes both delimiters, and a ">" inside a comment, a "<% %>" block or quotes
    // does not count as the end. Unclosed markup reaches to the end of the text, and 0 means that
    // none starts at the given position, even if some follows.
    const Case cases[] = {
        {"<p>x", 0, 3},
        {"<!-- a > b -->x", 0, 14},
        {"<% a > b %>x", 0, 11},
        {"<a x=\"<b>\">y", 0, 11},
        {"<open", 0, 5},
        {"x<p>", 0, 0},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(TSpellChecker::MarkupLength(text, c.pos, int(text.size())), c.length) << c.text;
    }
}

TEST_F(Checker, ChangingAWordMovesTheRangeAndResumesAfterIt)
{
    TextTarget target(QStringLiteral("one teh two cta"));
    checker.CheckMemo(&target, &dialog);
    ASSERT_EQ(checker.ErrorWord(), QStringLiteral("teh"));
    EXPECT_EQ(target.selStart, 4);
    EXPECT_EQ(target.selLength, 3);
    const int end = checker.RangeEnd();
    checker.ChangeWord(QStringLiteral("three"));
    // "three" is two characters longer than "teh". Without moving the end along, the last two
    // characters of "cta" would fall out of the range.
    EXPECT_EQ(checker.RangeEnd(), end + 2);
    EXPECT_EQ(engine->log, QStringList{QStringLiteral("once:teh>three")});
    // The callback gets the position and length of the old word together with the new one.
    EXPECT_EQ(changes, QStringList{QStringLiteral("4,3,three")});
    checker.ContinueCheck();
    EXPECT_EQ(checker.ErrorWord(), QStringLiteral("cta"));
    // "cta" stood at 12 before the change and stands at 14 now, so positions refer to the changed
    // text.
    EXPECT_EQ(checker.CurrentPosition(), 14);
    checker.ContinueCheck();
    EXPECT_EQ(target.text, QStringLiteral("one three two cta"));
    EXPECT_EQ(finished, 1);
}

TEST_F(Checker, ChangeAllIsAppliedWithoutAskingLater)
{
    TextTarget target(QStringLiteral("teh a teh b teh"));
    checker.CheckMemo(&target, &dialog);
    // Replaces the flagged word and registers the pair with the engine. The other two are then
    // replaced inside the single ContinueCheck below, which is why the dialog was shown only once.
    checker.ChangeAll(QStringLiteral("the"));
    checker.ContinueCheck();
    EXPECT_EQ(target.text, QStringLiteral("the a the b the"));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(dialog.shown.size(), 1);
}

TEST_F(Checker, AddChecksTheWordAgainAndIgnoreAllSkipsIt)
{
    TextTarget target(QStringLiteral("wrod and teh and teh"));
    checker.CheckMemo(&target, &dialog);
    ASSERT_EQ(checker.ErrorWord(), QStringLiteral("wrod"));
    checker.AddToDictionary();
    // With no flagged word left to step over, the check resumes at the start of the added word
    // instead of behind it.
    EXPECT_EQ(checker.FlaggedLength(), 0);
    checker.ContinueCheck();
    ASSERT_EQ(checker.ErrorWord(), QStringLiteral("teh"));
    // Removes "teh" from the engine's wrong words, so the second one passes too and the check
    // ends.
    checker.IgnoreAll();
    checker.ContinueCheck();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(engine->log, (QStringList{QStringLiteral("add:wrod"), QStringLiteral("ignore:teh")}));
    // The piece after the added word was the same text again from the word on.
    EXPECT_EQ(engine->pieces.at(1), QStringLiteral("wrod and teh and teh"));
}

TEST_F(Checker, DialogGetsCaptionMessageAndSuggestions)
{
    // The "%s" is filled with the localized name of the engine's language.
    checker.Caption = QStringLiteral("Spelling %s");
    checker.UserLanguage = TUserLanguage::ulOwn;
    TextTarget target(QStringLiteral("x teh"));
    checker.CheckMemo(&target, &dialog);
    EXPECT_EQ(dialog.caption, QStringLiteral("Spelling English (United States)"));
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("Unbekanntes Wort")});
    EXPECT_EQ(checker.CurrentSuggestions(), (QStringList{QStringLiteral("TEH"), QStringLiteral("x")}));
}

TEST_F(Checker, PlainTextIsCheckedFromItsStartToTheEndOfTheSelection)
{
    TextTarget target(QStringLiteral("teh wrod cta"));
    // The start of the selection plays no part: the range runs from 0 to 4 + 2 = 6, which leaves
    // "cta" at 9 outside.
    target.selStart = 4;
    target.selLength = 2; // "wrod" is cut to "wr": only "teh" lies wholly inside
    EXPECT_EQ(flaggedWhenSkipping(target), QStringList{QStringLiteral("teh")});
}

TEST_F(Checker, NothingHappensForAnEmptyTextOrAnUnavailableChecker)
{
    // The braces matter: with QString() this line would declare a function.
    TextTarget empty(QString{});
    checker.CheckMemo(&empty, &dialog);
    TextTarget text(QStringLiteral("teh"));
    checker.Available = false;
    checker.CheckMemo(&text, &dialog);
    // A check that never begins does not report an end either, so callers can't wait for
    // OnFinished here.
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(dialog.shown.isEmpty());
    EXPECT_EQ(engine, nullptr);
}

TEST_F(Checker, FinishMessageOnlyWhenAskedForAndTheEngineWorks)
{
    struct Case {
        bool show;
        const char *message;
        bool unavailable;
        bool expected;
    };
    // The message needs the flag, a text and a working engine; each row after the first takes one
    // of them away.
    const Case cases[] = {
        {true, "Done", false, true},
        {false, "Done", false, false},
        {true, "", false, false},
        {true, "Done", true, false},
    };
    for (const Case &c : cases) {
        // Each row gets its own checker, so no speller or setting carries over from the row
        // before.
        TSpellChecker own;
        bool unavailable = c.unavailable;
        own.CreateSpeller = [&](TLanguage, TSpellerType, TSpellChecker *ch) {
            auto s = std::make_unique<WordSetSpeller>(ch, QSet<QString>{});
            s->Unavailable = unavailable;
            return s;
        };
        own.ShowFinishMessage = c.show;
        own.FinishMessage = QString::fromLatin1(c.message);
        QStringList boxes;
        own.ShowMessage = [&](const QString &m, const QString &caption) { boxes << m + "|" + caption; };
        TextTarget target(QStringLiteral("all fine"));
        // A null dialog will do because this engine knows no wrong words and nothing has to be
        // shown.
        own.CheckMemo(&target, nullptr);
        EXPECT_EQ(!boxes.isEmpty(), c.expected) << c.show << c.message << c.unavailable;
        if (c.expected) {
            EXPECT_EQ(boxes.first(), QStringLiteral("Done|Message"));
        }
    }
}

TEST_F(Checker, OnlyRegisteredControlClassesAreChecked)
{
    // TMemo has no entry of its own; the match comes from TCustomMemo, the next class in the
    // chain.
    EXPECT_EQ(FindEditClass({QStringLiteral("TMemo"), QStringLiteral("TCustomMemo"), QStringLiteral("TCustomEdit")},
                            QStringLiteral("Memo1"))
                  .className,
              QStringLiteral("TCustomMemo"));
    const TEditClassEntry rich = FindEditClass({QStringLiteral("tcustomrichedit98")}, QStringLiteral("R"));
    EXPECT_TRUE(rich.wide);
    EXPECT_TRUE(rich.ownLanguage);
    const TEditClassEntry rx = FindEditClass({QStringLiteral("TRXRichEdit"), QStringLiteral("TRXCustomRichEdit")}, QStringLiteral("R"));
    EXPECT_TRUE(rx.wide);
    EXPECT_FALSE(rx.ownLanguage);

    // TCustomMemo is registered but stands third in this chain, and the control is refused all the
    // same.
    TextTarget edit(QStringLiteral("teh"), {QStringLiteral("TEdit"), QStringLiteral("TCustomEdit"), QStringLiteral("TCustomMemo")});
    try {
        checker.CheckMemo(&edit, &dialog);
        FAIL() << "a plain edit was checked";
    } catch (const ESpellError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("You can't spell check Memo1."));
    }
    RegisterEditClass(QStringLiteral("TEdit"), false, false);
    EXPECT_EQ(FindEditClass(edit.chain, QStringLiteral("Edit1")).className, QStringLiteral("TEdit"));
    // Registrations are global. Finalizing and initializing again drops TEdit and brings back the
    // four built-in entries for later tests.
    FinalizeSpellTables();
    InitializeSpellTables();
    EXPECT_EQ(RegisteredEditClasses().size(), 4u);
}

TEST(SpellTexts, ThreeSets)
{
    EXPECT_EQ(SpellText(TSpellText::ChangeAll, TUserLanguage::ulEnglish), QStringLiteral("Change A&ll"));
    EXPECT_EQ(SpellText(TSpellText::ChangeAll, TUserLanguage::ulOwn), QStringLiteral("A&lle ersetzen"));
    EXPECT_EQ(SpellText(TSpellText::ChangeAll, TUserLanguage::ulOther), QStringLiteral("Change A&ll"));
    // Only the "other" set can be changed this way. Entries that were not set, such as the dialog
    // caption below, keep their English text.
    SetOtherSpellText(TSpellText::ChangeAll, QStringLiteral("Tout changer"));
    EXPECT_EQ(SpellText(TSpellText::ChangeAll, TUserLanguage::ulOther), QStringLiteral("Tout changer"));
    EXPECT_EQ(SpellText(TSpellText::ChangeAll, TUserLanguage::ulEnglish), QStringLiteral("Change A&ll"));
    EXPECT_EQ(SpellText(TSpellText::DialogCaption, TUserLanguage::ulOther), QString::fromUtf16(u"Spelling \u2014 %s"));
    // Drops the changed texts; the lookup below works without another InitializeSpellTables.
    FinalizeSpellTables();
    EXPECT_EQ(SpellText(TSpellText::ChangeAll, TUserLanguage::ulOther), QStringLiteral("Change A&ll"));

    struct Case {
        int code;
        const char16_t *english;
        const char16_t *german;
    };
    // Several codes share one message, and a code that is no error for the user gives an empty
    // text.
    const Case cases[] = {
        {srUnknownInputWord, u"Unknown word", u"Unbekanntes Wort"},
        {srReturningChangeOnce, u"Unknown word", u"Unbekanntes Wort"},
        {srErrorCapitalization, u"Capitalization error", u"Grosschreibefehler"},
        {srExtraSpaces, u"Extra spaces", u"Zus\u00e4tzliche Zwischenr\u00e4ume"},
        {srInitialNumeral, u"Numerals in start of word", u"Zahlen am Anfang des Wortes"},
        {srNoMoreSuggestions, u"", u""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SpellResultMessage(c.code, TUserLanguage::ulEnglish), QString::fromUtf16(c.english)) << c.code;
        EXPECT_EQ(SpellResultMessage(c.code, TUserLanguage::ulOwn), QString::fromUtf16(c.german)) << c.code;
    }
}
