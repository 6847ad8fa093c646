#pragma once
// The language combo box: lists the languages of both engines and configures its checker with the
// chosen one.
#include "htmledit/proofing/SpellLanguageList.h"

#include <QComboBox>

#include <vector>

class TSpellLanguageComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TSpellLanguageComboBox(QWidget *parent = nullptr);

    TLangOption LangOption = TLangOption::loLocalized;
    TSpellChecker *SpellChecker() const { return m_checker; }
    void SetSpellChecker(TSpellChecker *checker);

    // Rebuilds the items; with none, the bound checker is made unavailable.
    void FillLanguages();
    // Configures the bound checker from the selected item; never raises.
    void ApplySelection();
    const TSpellListObj *Item(int index) const;

protected:
    // The languages are read again when the box is first shown: dictionaries registered after
    // it was made (at the program's first start) are listed.
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
    std::vector<TSpellListObj> m_items;
    TSpellChecker *m_checker = nullptr;
};
