#pragma once
// The spelling dialog: shows the paragraph with the flagged text, the engine's suggestions, and the
// buttons through which the user changes, skips, adds, deletes or cancels.
#include "htmledit/proofing/Spellers.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTextEdit;

class TSpellerDialog2 : public QDialog, public ISpellDialog {
    Q_OBJECT
public:
    explicit TSpellerDialog2(TSpellChecker *checker, QWidget *parent = nullptr);

    void ShowError(const QString &message) override;
    void ShowErrorWithoutSuggestions(const QString &message) override;
    void ShowRepeatedWord() override;
    void SetCaption(const QString &caption) override;
    bool IsVisible() const override { return isVisible(); }
    void HideAndClose() override;

    // The word in the editable range of the paragraph view.
    QString EditedWord() const;

    QLabel *InfoMsg;
    QTextEdit *Misspelling;
    QLabel *Label2;
    QListWidget *Variants;
    QPushButton *ChangeButton;
    QPushButton *ChangeAllButton;
    QPushButton *SkipButton;
    QPushButton *SkipAllButton;
    QPushButton *AddButton;
    QPushButton *CancelButton;
    QPushButton *CancelEdit;
    QPushButton *DelButton;
    QPushButton *StartButton;

    void ChangeButtonClick();
    void ChangeAllButtonClick();
    void SkipButtonClick();
    void SkipAllButtonClick();
    void AddButtonClick();
    void DelButtonClick();
    void CancelButtonClick();
    void CancelEditClick();
    void StartButtonClick();

protected:
    // Losing the focus leaves only Start usable (the text may change meanwhile); regaining it
    // enables the message again.
    void changeEvent(QEvent *event) override;

private:
    void preparePara();
    void setTexts();
    void showDialog();
    void misspellingChanged(int position, int removed, int added);
    QString selectedSuggestion() const;

    TSpellChecker *m_checker;
    bool m_updating = false;
    int m_editStart = 0; // the editable range of Misspelling
    int m_editEnd = 0;
};
