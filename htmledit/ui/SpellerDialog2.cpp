/*
 * Shows one finding of the spell checker at a time and turns the user's answer into calls on the
 * checker. The Show methods are the way in: each copies the paragraph through preparePara, sets
 * the buttons for its kind of finding and ends in showDialog. m_editStart and m_editEnd mark the
 * flagged text inside that copy, and m_updating tells the dialog's own edits from the user's. A
 * visible CancelEdit also stands for "the user has edited the text", so each Show method hides it.
 * The answer goes to the checker before ContinueCheck is called.
 */
#include "htmledit/ui/SpellerDialog2.h"

#include <QColor>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

TSpellerDialog2::TSpellerDialog2(TSpellChecker *checker, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_checker(checker)
{
    setObjectName(QStringLiteral("SpellerDialog2"));
    setWindowTitle(QStringLiteral("Spelling  %s"));
    setFixedSize(310, 262);

    InfoMsg = new QLabel(QStringLiteral("Unknown word"), this);
    Misspelling = new QTextEdit(this);
    Misspelling->setAcceptRichText(false);
    Misspelling->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Label2 = new QLabel(QStringLiteral("&Variants"), this);
    Variants = new QListWidget(this);
    Label2->setBuddy(Variants);
    ChangeButton = new QPushButton(QStringLiteral("&Change"), this);
    ChangeButton->setDefault(true);
    ChangeAllButton = new QPushButton(QStringLiteral("Change A&ll"), this);
    SkipButton = new QPushButton(QStringLiteral("&Skip"), this);
    SkipAllButton = new QPushButton(QStringLiteral("S&kip All"), this);
    AddButton = new QPushButton(QStringLiteral("&Add"), this);
    CancelButton = new QPushButton(QStringLiteral("Ca&ncel"), this);
    CancelEdit = new QPushButton(QStringLiteral("&Undo Edit"), this);
    DelButton = new QPushButton(QStringLiteral("&Delete"), this);
    StartButton = new QPushButton(QStringLiteral("Start"), this);
    CancelEdit->hide();
    DelButton->hide();
    StartButton->hide();

    auto *grid = new QGridLayout(this);
    grid->addWidget(InfoMsg, 0, 0, 1, 2);
    grid->addWidget(Misspelling, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Variants, 3, 0, 6, 1);
    auto *buttons = new QVBoxLayout;
    // DelButton and StartButton take ChangeButton's place when shown.
    for (QPushButton *b : {ChangeButton, DelButton, StartButton, ChangeAllButton, SkipButton, SkipAllButton, AddButton,
                           CancelEdit, CancelButton})
        buttons->addWidget(b);
    buttons->addStretch();
    // Seven rows from row 2 cover the label in row 2 and the list in rows 3 to 8, so the button
    // column runs beside both.
    grid->addLayout(buttons, 2, 1, 7, 1);

    connect(ChangeButton, &QPushButton::clicked, this, &TSpellerDialog2::ChangeButtonClick);
    connect(Variants, &QListWidget::itemDoubleClicked, this, [this] { ChangeButtonClick(); });
    connect(ChangeAllButton, &QPushButton::clicked, this, &TSpellerDialog2::ChangeAllButtonClick);
    connect(SkipButton, &QPushButton::clicked, this, &TSpellerDialog2::SkipButtonClick);
    connect(SkipAllButton, &QPushButton::clicked, this, &TSpellerDialog2::SkipAllButtonClick);
    connect(AddButton, &QPushButton::clicked, this, &TSpellerDialog2::AddButtonClick);
    connect(DelButton, &QPushButton::clicked, this, &TSpellerDialog2::DelButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TSpellerDialog2::CancelButtonClick);
    connect(CancelEdit, &QPushButton::clicked, this, &TSpellerDialog2::CancelEditClick);
    connect(StartButton, &QPushButton::clicked, this, &TSpellerDialog2::StartButtonClick);
    // Only the flagged text may be edited: the dialog's own changes pass, others outside the range
    // are taken back.
    connect(Misspelling->document(), &QTextDocument::contentsChange, this, &TSpellerDialog2::misspellingChanged);
}

// Called each time a finding is shown, so a change of UserLanguage takes effect with the next
// finding even while the dialog stays open.
void TSpellerDialog2::setTexts()
{
    const TUserLanguage set = m_checker->UserLanguage;
    Label2->setText(SpellText(TSpellText::Variants, set));
    DelButton->setText(SpellText(TSpellText::Delete, set));
    ChangeButton->setText(SpellText(TSpellText::Change, set));
    ChangeAllButton->setText(SpellText(TSpellText::ChangeAll, set));
    SkipButton->setText(SpellText(TSpellText::Skip, set));
    SkipAllButton->setText(SpellText(TSpellText::SkipAll, set));
    AddButton->setText(SpellText(TSpellText::Add, set));
    CancelButton->setText(SpellText(TSpellText::Cancel, set));
    CancelEdit->setText(SpellText(TSpellText::UndoEdit, set));
    StartButton->setText(SpellText(TSpellText::Start, set));
}

void TSpellerDialog2::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TSpellerDialog2::preparePara()
{
    // Clearing, filling and formatting the view below all raise contentsChange. Without the flag
    // misspellingChanged would take them for edits by the user and would undo them or switch the
    // buttons.
    m_updating = true;
    // The view may still be disabled from the time the dialog lost the focus.
    Misspelling->setEnabled(true);
    Misspelling->clear();
    QFont font(m_checker->Font.Name, m_checker->Font.Size > 0 ? m_checker->Font.Size : 10);
    font.setBold(m_checker->Font.Bold);
    font.setItalic(m_checker->Font.Italic);
    font.setUnderline(m_checker->Font.Underline);
    Misspelling->setFont(font);
    Variants->setFont(font);
    ISpellTarget *target = m_checker->Target();
    const QString text = target ? target->Text() : QString();
    const int pos = m_checker->CurrentPosition();
    const int len = m_checker->FlaggedLength();
    const qsizetype before = text.lastIndexOf(QLatin1Char('\n'), pos - 1);
    const int paraStart = before < 0 ? 0 : int(before) + 1;
    qsizetype after = text.indexOf(QLatin1Char('\n'), pos + len);
    const int paraEnd = after < 0 ? int(text.size()) : int(after);
    Misspelling->setPlainText(text.mid(paraStart, paraEnd - paraStart));
    // The checker counts from the start of the whole text, the view from the start of the
    // paragraph. With pos 6, len 2 and a paragraph that starts at 3, the editable range is 3 to 5.
    m_editStart = pos - paraStart;
    m_editEnd = m_editStart + len;
    QTextCursor c(Misspelling->document());
    c.setPosition(m_editStart);
    c.setPosition(m_editEnd, QTextCursor::KeepAnchor);
    const TMisspellFont &flagged = m_checker->MisspellFont;
    QTextCharFormat format;
    // The colour holds red in its lowest byte, then green, then blue: 0x0000FF is pure red and
    // 0xFF0000 pure blue.
    format.setForeground(QColor(int(flagged.MspColor & 0xFF), int((flagged.MspColor >> 8) & 0xFF),
                                int((flagged.MspColor >> 16) & 0xFF)));
    format.setFontFamilies({flagged.MspName});
    // The style is a set of bits: 1 bold, 2 italic, 4 underline, 8 strikeout. A value of 5 gives
    // bold and underlined text.
    format.setFontWeight(flagged.MspStyle & 1 ? QFont::Bold : QFont::Normal);
    format.setFontItalic(flagged.MspStyle & 2);
    format.setFontUnderline(flagged.MspStyle & 4);
    format.setFontStrikeOut(flagged.MspStyle & 8);
    c.mergeCharFormat(format);
    // Dropping the selection leaves the caret at m_editEnd, right behind the flagged text, where
    // typing is still accepted.
    c.clearSelection();
    Misspelling->setTextCursor(c);
    m_updating = false;
}

void TSpellerDialog2::misspellingChanged(int position, int removed, int added)
{
    if (m_updating)
        return;
    // An edit must lie wholly inside the range, both ends included. With a range of 3 to 5, a
    // letter typed at 5 is accepted and one typed at 2 is taken back. The undo raises
    // contentsChange itself, hence the flag around it.
    if (position < m_editStart || position + removed > m_editEnd) {
        m_updating = true;
        Misspelling->document()->undo();
        m_updating = false;
        return;
    }
    // The range grows and shrinks with the edit: one letter added to 3 to 5 makes it 3 to 6.
    // EditedWord and the next range check depend on this.
    m_editEnd += added - removed;
    CancelEdit->show();
    ChangeButton->show();
    ChangeButton->setEnabled(true);
    ChangeAllButton->setEnabled(false);
    SkipAllButton->setEnabled(false);
    AddButton->setEnabled(false);
    DelButton->hide();
    // The list is disabled but keeps its rows and its current row, so that CancelEditClick can
    // bring the suggestions back.
    Variants->setEnabled(false);
}

QString TSpellerDialog2::EditedWord() const
{
    return Misspelling->toPlainText().mid(m_editStart, m_editEnd - m_editStart);
}

void TSpellerDialog2::showDialog()
{
    setTexts();
    // A visible dialog has only been refilled. A modal one is still inside exec at this point, and
    // exec must not be entered a second time.
    if (isVisible())
        return;
    // exec returns only when the dialog is hidden, so in modal mode the Show method that led here
    // does not return before that. show returns at once.
    if (m_checker->ModalDialog)
        exec();
    else
        show();
}

void TSpellerDialog2::ShowError(const QString &message)
{
    preparePara();
    // An empty message leaves the text that InfoMsg already has.
    if (!message.isEmpty())
        InfoMsg->setText(message);
    StartButton->hide();
    CancelEdit->hide();
    DelButton->hide();
    ChangeButton->show();
    SkipButton->setEnabled(true);
    SkipAllButton->setEnabled(true);
    AddButton->setEnabled(true);
    Variants->clear();
    const QStringList suggestions = m_checker->CurrentSuggestions();
    Variants->addItems(suggestions);
    const bool any = !suggestions.isEmpty();
    // The first suggestion is preselected, so Enter on the default button accepts it.
    if (any)
        Variants->setCurrentRow(0);
    const int code = m_checker->LastResult();
    ChangeButton->setEnabled(any);
    Variants->setEnabled(any);
    Label2->setEnabled(any);
    // Changing all places needs a suggestion and one of these two results; with other results only
    // the single place can be changed.
    ChangeAllButton->setEnabled(any && (code == srUnknownInputWord || code == srReturningChangeOnce));
    showDialog();
}

void TSpellerDialog2::ShowErrorWithoutSuggestions(const QString &message)
{
    preparePara();
    InfoMsg->setText(message);
    StartButton->hide();
    CancelEdit->hide();
    DelButton->hide();
    ChangeButton->show();
    SkipButton->setEnabled(true);
    // Change stays visible but disabled, as there is nothing to choose. It becomes usable when the
    // user edits the flagged text, through misspellingChanged.
    for (QWidget *w : std::initializer_list<QWidget *>{SkipAllButton, AddButton, ChangeButton, ChangeAllButton, Variants})
        w->setEnabled(false);
    Variants->clear();
    showDialog();
}

void TSpellerDialog2::ShowRepeatedWord()
{
    preparePara();
    InfoMsg->setText(SpellText(TSpellText::RepeatedWord, m_checker->UserLanguage));
    StartButton->hide();
    CancelEdit->hide();
    // Delete stands in for Change here. Once the user edits the text, misspellingChanged swaps the
    // two again.
    DelButton->show();
    DelButton->setEnabled(true);
    ChangeButton->hide();
    SkipButton->show();
    SkipButton->setEnabled(true);
    for (QWidget *w : std::initializer_list<QWidget *>{ChangeAllButton, SkipAllButton, AddButton, Variants})
        w->setEnabled(false);
    Variants->clear();
    showDialog();
}

void TSpellerDialog2::HideAndClose()
{
    // Hiding also ends the event loop of exec when the dialog runs modally.
    hide();
}

QString TSpellerDialog2::selectedSuggestion() const
{
    const QListWidgetItem *item = Variants->currentItem();
    return item ? item->text() : QString();
}

void TSpellerDialog2::ChangeButtonClick()
{
    // The edit is tested first because a suggestion may still be the current row after the user
    // has typed. isHidden asks for the button's own state, whereas isVisible would also depend on
    // the dialog being shown.
    if (!CancelEdit->isHidden())
        m_checker->ChangeOnce(EditedWord());
    else if (m_checker->LastResult() == srUnknownInputWord)
        m_checker->ChangeWord(selectedSuggestion());
    else
        m_checker->ChangeOnce(selectedSuggestion());
    m_checker->ContinueCheck();
}

void TSpellerDialog2::ChangeAllButtonClick()
{
    m_checker->ChangeAll(selectedSuggestion());
    m_checker->ContinueCheck();
}

void TSpellerDialog2::SkipButtonClick()
{
    // The checker is told nothing about the word, so the flagged text stays as it is and the check
    // goes on.
    m_checker->ContinueCheck();
}

void TSpellerDialog2::SkipAllButtonClick()
{
    m_checker->IgnoreAll();
    m_checker->ContinueCheck();
}

void TSpellerDialog2::AddButtonClick()
{
    m_checker->AddToDictionary();
    m_checker->ContinueCheck();
}

void TSpellerDialog2::DelButtonClick()
{
    m_checker->DeleteRepeatedWord();
    m_checker->ContinueCheck();
}

void TSpellerDialog2::CancelButtonClick()
{
    // Set before the handler and FinishCheck run, so that both find the check marked as cancelled.
    m_checker->Cancelled = true;
    if (m_checker->OnCancel)
        m_checker->OnCancel(this);
    m_checker->FinishCheck();
}

void TSpellerDialog2::CancelEditClick()
{
    m_updating = true;
    QTextCursor c(Misspelling->document());
    c.setPosition(m_editStart);
    c.setPosition(m_editEnd, QTextCursor::KeepAnchor);
    c.insertText(m_checker->ErrorWord());
    // misspellingChanged ignored this replacement, so the end is worked out here. A two-letter
    // word edited to five letters had the range 3 to 8 and gets 3 to 5 back.
    m_editEnd = m_editStart + int(m_checker->ErrorWord().size());
    m_updating = false;
    const int code = m_checker->LastResult();
    // The list was only disabled during the edit, so its current row tells whether there is a
    // suggestion to return to.
    const bool selected = Variants->currentItem() != nullptr && Variants->count() > 0;
    switch (code) {
    case srRepeatWord:
        // The buttons go back to the state that ShowRepeatedWord set, with Delete in the place of
        // Change.
        DelButton->show();
        ChangeButton->hide();
        ChangeAllButton->setEnabled(false);
        SkipAllButton->setEnabled(false);
        AddButton->setEnabled(false);
        SkipButton->show();
        break;
    case srWordConsideredAbbreviation:
    case srMissingSpace:
    case srInitialNumeral:
        DelButton->hide();
        // The same state as after ShowErrorWithoutSuggestions: the user can skip, cancel or edit
        // the text again.
        ChangeButton->show();
        SkipButton->setEnabled(true);
        for (QWidget *w : std::initializer_list<QWidget *>{SkipAllButton, AddButton, ChangeButton, ChangeAllButton, Variants})
            w->setEnabled(false);
        break;
    default:
        DelButton->hide();
        ChangeButton->show();
        SkipButton->setEnabled(true);
        SkipAllButton->setEnabled(code == srUnknownInputWord);
        AddButton->setEnabled(code == srUnknownInputWord);
        ChangeAllButton->setEnabled(selected && (code == srUnknownInputWord || code == srReturningChangeOnce));
        ChangeButton->setEnabled(selected);
        Variants->setEnabled(selected);
        break;
    }
    // From here on ChangeButtonClick takes the selected suggestion again instead of the edited
    // text.
    CancelEdit->hide();
}

void TSpellerDialog2::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Hiding the dialog can change the activation too; a dialog that is not visible keeps its
    // state.
    if (event->type() != QEvent::ActivationChange || !isVisible())
        return;
    if (isActiveWindow()) {
        InfoMsg->setEnabled(true);
        return;
    }
    // The paragraph view would go stale while the user edits elsewhere: everything waits for
    // Start.
    StartButton->show();
    StartButton->setEnabled(true);
    for (QPushButton *b : {ChangeButton, ChangeAllButton, SkipButton, SkipAllButton, AddButton, CancelButton,
                           CancelEdit, DelButton})
        b->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{Misspelling, Variants, InfoMsg, Label2})
        w->setEnabled(false);
    Variants->clear();
    // Emptying the view is no edit by the user. Unguarded, it would reach misspellingChanged,
    // which could undo it or enable Change again.
    m_updating = true;
    Misspelling->clear();
    m_updating = false;
}

void TSpellerDialog2::StartButtonClick()
{
    // The check goes on from the flagged word in the text as it is now; the next view enables
    // the dialog again.
    StartButton->hide();
    ChangeButton->show();
    // The Show methods do not enable Cancel, so it has to be done here after changeEvent disabled
    // it.
    CancelButton->setEnabled(true);
    m_checker->ResumeCheck();
}
