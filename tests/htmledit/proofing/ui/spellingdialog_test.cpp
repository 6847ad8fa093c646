/*
 * Runs the checker with real Qt widgets and the hunspell dictionary: a text control is checked,
 * the dialog shows the flagged word, and the language box chooses the engine. The engines are
 * found through registry-style values, which a test or its fixture writes before the check starts.
 * Checks do not block: CheckMemo returns with the dialog open, and the test then calls the button
 * handlers, or clicks, and reads the widgets, the text and the checker. The focus test also needs
 * a platform on which windows can become active.
 */
#include "htmledit/ui/SpellLanguageComboBox.h"
#include "htmledit/ui/SpellTextTarget.h"
#include "htmledit/ui/SpellerDialog2.h"

#include "../ProofingFixture.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest/QTest>

using namespace proofing_test;

namespace {

// The "%1" takes the language id, so each language has its own key.
const QString kSpelling = QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\%1\\Normal");
const QString kIspell = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ispell.exe");

// A plain text control checked with the real English hunspell dictionary through the dialog.
class SpellingDialog : public SettingsFolder {
protected:
    // The base fixture is set up first, because the value and the path below go through it.
    void SetUp() override
    {
        SettingsFolder::SetUp();
        // The dictionary has to be installed at this place for the tests to find their
        // misspellings.
        writeMachineValue(kSpelling.arg(1033), QStringLiteral("Dictionary"),
                          QStringLiteral("/usr/share/hunspell/en_US.dic"));
        checker.Language = 1033;
        checker.Options = 0;
        // Words added by a test go to this file and not to a dictionary of the user.
        checker.CustomDict = path(QStringLiteral("custom.dic"));
        checker.OnFinished = [this](void *) { finished++; };
        memo.setObjectName(QStringLiteral("Memo1"));
    }
    // Returns as soon as the first wrong word is shown or the text is done.
    void check(const QString &text)
    {
        memo.setPlainText(text);
        checker.CheckMemo(&target, &dialog);
    }

    // The order of these members matters: the target holds a pointer to the memo and the dialog
    // one to the checker, so both must be built earlier and destroyed later.
    TSpellChecker checker;
    QPlainTextEdit memo;
    TTextControlSpellTarget target{&memo};
    TSpellerDialog2 dialog{&checker};
    int finished = 0;
};

QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST_F(SpellingDialog, ShowsTheWordAndChangesItInTheControl)
{
    check(QStringLiteral("The cat sat.\nA dog saw teh cat and teh end."));
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.InfoMsg->text(), QStringLiteral("Unknown word"));
    // Only the paragraph with the flagged word is shown, not the first line of the memo.
    EXPECT_EQ(dialog.Misspelling->toPlainText(), QStringLiteral("A dog saw teh cat and teh end."));
    EXPECT_TRUE(items(dialog.Variants).contains(QStringLiteral("the")));
    EXPECT_TRUE(dialog.ChangeButton->isEnabled());
    EXPECT_TRUE(dialog.ChangeAllButton->isEnabled());

    // The row is looked up by its text because its place in the list depends on the dictionary.
    dialog.Variants->setCurrentRow(int(items(dialog.Variants).indexOf(QStringLiteral("the"))));
    dialog.ChangeAllButtonClick();
    // The second "teh" is changed without asking; the check ends.
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("The cat sat.\nA dog saw the cat and the end."));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SpellingDialog, SkipAddAndCancel)
{
    check(QStringLiteral("frobnicatorial qwzxv frobnicatorial zzyqx"));
    ASSERT_EQ(checker.ErrorWord(), QStringLiteral("frobnicatorial"));
    // The handler adds the word and goes on by itself. The second "frobnicatorial" then counts as
    // known, so the words flagged after it are "qwzxv" and "zzyqx".
    dialog.AddButtonClick();
    ASSERT_EQ(checker.ErrorWord(), QStringLiteral("qwzxv"));
    dialog.SkipButtonClick();
    ASSERT_EQ(checker.ErrorWord(), QStringLiteral("zzyqx"));
    bool cancelled = false;
    // The sender arrives as an untyped pointer, so it can only be compared by address.
    checker.OnCancel = [&](void *sender) { cancelled = sender == static_cast<void *>(&dialog); };
    dialog.CancelButtonClick();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(checker.Cancelled);
    // Cancelling ends the check through OnFinished as well, and just once.
    EXPECT_EQ(finished, 1);
}

TEST_F(SpellingDialog, OnlyTheFlaggedWordCanBeEdited)
{
    check(QStringLiteral("one teh two"));
    ASSERT_TRUE(dialog.CancelEdit->isHidden());
    // Typing in the protected part is taken back.
    QTextCursor c(dialog.Misspelling->document());
    c.setPosition(0);
    // A cursor edits the document directly, without key events, so the protection has to react to
    // the change of the document.
    c.insertText(QStringLiteral("X"));
    EXPECT_EQ(dialog.Misspelling->toPlainText(), QStringLiteral("one teh two"));
    EXPECT_TRUE(dialog.CancelEdit->isHidden());
    // Typing over the flagged word shows "Undo Edit", and Change takes the typed word.
    c.setPosition(4);
    // Positions 4 to 7 enclose "teh"; keeping the anchor selects it, and insertText replaces the
    // selection.
    c.setPosition(7, QTextCursor::KeepAnchor);
    c.insertText(QStringLiteral("tea"));
    EXPECT_FALSE(dialog.CancelEdit->isHidden());
    // Add applies to the flagged word, so it is off while the field holds another one.
    EXPECT_FALSE(dialog.AddButton->isEnabled());
    EXPECT_EQ(dialog.EditedWord(), QStringLiteral("tea"));
    dialog.ChangeButtonClick();
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("one tea two"));
    EXPECT_EQ(finished, 1);
}

TEST_F(SpellingDialog, UndoEditPutsTheFlaggedWordBack)
{
    check(QStringLiteral("one teh two"));
    QTextCursor c(dialog.Misspelling->document());
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    // The typed text is shorter than the flagged word. Undo has to replace the two characters now
    // there; replacing three would take the space behind them too.
    c.insertText(QStringLiteral("tx"));
    dialog.CancelEditClick();
    EXPECT_EQ(dialog.Misspelling->toPlainText(), QStringLiteral("one teh two"));
    EXPECT_TRUE(dialog.CancelEdit->isHidden());
    EXPECT_TRUE(dialog.AddButton->isEnabled());
    EXPECT_TRUE(dialog.ChangeButton->isEnabled());
}

TEST_F(SpellingDialog, TheCheckersFontsShowTheParagraphAndTheFlaggedWord)
{
    // The fonts are set before the check, so the first paragraph is already shown with them.
    checker.Font = TSpellFont{QStringLiteral("DejaVu Sans"), 13, true};
    // The colour is blue, as the high byte holds it here. The style value gives italic and
    // underline without bold, as checked below.
    checker.MisspellFont = TMisspellFont{QStringLiteral("DejaVu Serif"), 0x00FF0000, 2 | 4};
    check(QStringLiteral("one teh two"));
    EXPECT_EQ(dialog.Misspelling->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(dialog.Misspelling->font().pointSize(), 13);
    EXPECT_TRUE(dialog.Variants->font().bold());
    QTextCursor c(dialog.Misspelling->document());
    // A cursor reports the format of the character before it: position 5 reads the "t" of "teh",
    // while position 4 would read the space.
    c.setPosition(5); // inside "teh"
    const QTextCharFormat flagged = c.charFormat();
    EXPECT_EQ(flagged.foreground().color(), QColor(0, 0, 255)); // 0x00BBGGRR
    EXPECT_EQ(flagged.fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Serif")});
    EXPECT_TRUE(flagged.fontItalic());
    EXPECT_TRUE(flagged.fontUnderline());
    // The dialog font is bold, but the flagged word keeps its own weight.
    EXPECT_NE(flagged.fontWeight(), QFont::Bold);
    c.setPosition(1);
    EXPECT_NE(c.charFormat().foreground().color(), QColor(0, 0, 255));

    TSpellChecker fresh; // the defaults: Arial 10, the flagged word red
    EXPECT_EQ(fresh.Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(fresh.Font.Size, 10);
    EXPECT_EQ(fresh.MisspellFont.MspColor, 0x0000FFu);
}

TEST_F(SpellingDialog, LosingTheFocusLeavesOnlyStartWhichGoesOnWithTheTextAsItIsNow)
{
    check(QStringLiteral("one teh two wrd"));
    ASSERT_TRUE(dialog.isVisible());
    dialog.activateWindow();
    // Activation happens asynchronously, and the dialog must really have the focus before it can
    // lose it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // A second top-level window is needed to take the activation away from the dialog.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_FALSE(dialog.StartButton->isHidden());
    EXPECT_TRUE(dialog.StartButton->isEnabled());
    // The controls have different classes, so the list type is spelled out; it can't be deduced
    // from them.
    for (QWidget *w : std::initializer_list<QWidget *>{dialog.ChangeButton, dialog.ChangeAllButton, dialog.SkipButton,
                                                        dialog.SkipAllButton, dialog.AddButton, dialog.CancelButton,
                                                        dialog.Misspelling, dialog.Variants, dialog.InfoMsg, dialog.Label2})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // The text may change while the dialog is inactive, so the old paragraph and its suggestions
    // are not kept.
    EXPECT_EQ(dialog.Misspelling->toPlainText(), QString());
    EXPECT_EQ(dialog.Variants->count(), 0);

    // Back: the message is enabled again, the buttons wait for Start.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(dialog.InfoMsg->isEnabled());
    EXPECT_FALSE(dialog.SkipButton->isEnabled());

    // Meanwhile the user mended the word in the text: the check goes on with the next one.
    memo.setPlainText(QStringLiteral("one the two wrd"));
    // A real click instead of a call of the handler, so the button has to be visible, enabled and
    // connected.
    QTest::mouseClick(dialog.StartButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.StartButton->isHidden());
    // The checker reads the control's text again: "the" passes now, and "wrd" at 12 is the next
    // error.
    EXPECT_EQ(checker.ErrorWord(), QStringLiteral("wrd"));
    EXPECT_EQ(dialog.Misspelling->toPlainText(), QStringLiteral("one the two wrd"));
    EXPECT_TRUE(dialog.SkipButton->isEnabled());
    EXPECT_TRUE(dialog.CancelButton->isEnabled());
    EXPECT_TRUE(dialog.Misspelling->isEnabled());
    dialog.SkipButtonClick();
    EXPECT_EQ(finished, 1);
}

TEST_F(SpellingDialog, GermanTexts)
{
    checker.UserLanguage = TUserLanguage::ulOwn;
    checker.Caption = QStringLiteral("Rechtschreibung %s");
    check(QStringLiteral("teh"));
    EXPECT_EQ(dialog.InfoMsg->text(), QStringLiteral("Unbekanntes Wort"));
    EXPECT_EQ(dialog.ChangeAllButton->text(), QStringLiteral("A&lle ersetzen"));
    // The caption is German, but the language name filled in for "%s" stays English.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rechtschreibung English (United States)"));
}

TEST_F(SpellingDialog, RichTextControlsAreCheckedAndOtherWidgetsRefused)
{
    QTextEdit rich;
    rich.setPlainText(QStringLiteral("good teh"));
    // The same target class serves both kinds of text control, and checker and dialog are used
    // again unchanged.
    TTextControlSpellTarget richTarget(&rich);
    checker.CheckMemo(&richTarget, &dialog);
    EXPECT_EQ(checker.ErrorWord(), QStringLiteral("teh"));

    QLabel label(QStringLiteral("teh"));
    label.setObjectName(QStringLiteral("Label1"));
    // A label has no text document to read. The fixed text keeps the check from ending early on an
    // empty text, so the refusal comes from the widget's class.
    struct LabelTarget : TTextControlSpellTarget {
        using TTextControlSpellTarget::TTextControlSpellTarget;
        QString Text() const override { return QStringLiteral("teh"); }
    } labelTarget(&label);
    try {
        checker.CheckMemo(&labelTarget, &dialog);
        FAIL();
    } catch (const ESpellError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("You can't spell check Label1."));
    }
}

// Presets no engine: a test sees just the languages it writes itself, and without any the box
// stays empty.
class LanguageBox : public SettingsFolder {};

TEST_F(LanguageBox, ListsBothEnginesAndConfiguresTheChecker)
{
    writeMachineValue(kSpelling.arg(1033), QStringLiteral("Dictionary"), QStringLiteral("/usr/share/hunspell/en_US.dic"));
    writeMachineValue(kSpelling.arg(1031), QStringLiteral("Dictionary"), QStringLiteral("/usr/share/hunspell/de_DE.dic"));
    // A key that is no number is no language id and must not add an item to the box.
    writeMachineValue(QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\notanumber"),
                      QStringLiteral("x"), QStringLiteral("y"));
    const QString base = path(QStringLiteral("ispell"));
    QDir().mkpath(base + QStringLiteral("/american"));
    QFile ini(base + QStringLiteral("/american/ispell.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The second section has no LangNo, so it gets language 0 and can be told apart only by its
    // name.
    ini.write("[American]\nLangNo=1033\nCmd=-a -d american\nCharset=iso-8859-1\n[Own words]\nCmd=-a -d american\n");
    ini.close();
    // The value names the parent folder; the dictionaries are found in the folders below it, each
    // with its ispell.ini.
    writeMachineValue(kIspell, QStringLiteral("Path"), base);

    TSpellChecker checker;
    TSpellLanguageComboBox box;
    // Fills the box and at once passes its first item to the checker.
    box.SetSpellChecker(&checker);
    // Two languages from hunspell and two sections from the ini file. German comes first although
    // it was written second: its id 1031 is below 1033.
    ASSERT_EQ(box.count(), 4);
    EXPECT_EQ(box.itemText(0), QStringLiteral("German (Germany)"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("English (United States)"));
    EXPECT_EQ(box.itemText(3), QStringLiteral("Own words"));
    EXPECT_EQ(checker.Language, 1031);
    EXPECT_EQ(checker.SpellerType, TSpellerType::sptMSOffice);

    // Changing the index in code configures the checker just as a choice by the user does.
    box.setCurrentIndex(3);
    EXPECT_EQ(checker.Language, 0);
    EXPECT_EQ(checker.SpellerType, TSpellerType::sptISpell);
    EXPECT_EQ(checker.ISpellDisplayName, QStringLiteral("Own words"));
    EXPECT_EQ(checker.ISpellSurrogate, QStringLiteral("-"));
    EXPECT_EQ(checker.ISpellFlag, QStringLiteral("american"));
    // The ispell engine finds the language-0 dictionary by the item's text.
    TAbstractSpeller *speller = checker.GetSpeller(0, TSpellerType::sptISpell);
    ASSERT_NE(speller, nullptr);
    EXPECT_FALSE(speller->Unavailable);
    EXPECT_EQ(speller->DisplayName, QStringLiteral("Own words"));
}

TEST_F(LanguageBox, NoLanguagesLeaveTheCheckerUnavailable)
{
    TSpellChecker checker;
    TSpellLanguageComboBox box;
    box.SetSpellChecker(&checker);
    EXPECT_EQ(box.count(), 0);
    // Filling the box with nothing switches the checker off, so the check below returns without an
    // error or a callback.
    EXPECT_FALSE(checker.Available);
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("teh"));
    TTextControlSpellTarget target(&memo);
    int finished = 0;
    checker.OnFinished = [&](void *) { finished++; };
    // The null dialog is never needed, as the check stops before a word could be flagged.
    checker.CheckMemo(&target, nullptr);
    EXPECT_EQ(finished, 0);
}
