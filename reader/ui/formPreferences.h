#pragma once
// "Preferences": the reader's settings in seven tabs over the settings store.
// Use: Settings = the main window's store, DataFolder, OnViewVocaBase / OnAddWords (the
// vocabulary windows, which belong to the opener), exec(). "Ok" writes every setting and saves the
// store; a field that is no number stops it with the message shown, the dialog staying open.
// After Ok the opener reads GetVocabularyChanged() to know whether to reload its vocabulary base.
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class frmPreferences;
}
class TqxPreferences;
struct TPreferencesValues;

class TfrmPreferences : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreferences(QWidget *owner = nullptr);
    ~TfrmPreferences() override;

    TqxPreferences *Settings = nullptr; // not owned
    QString DataFolder;
    // "Vocabase": shows the vocabulary viewer (not modal). "Add words": shows the word adder
    // modally and answers whether it was confirmed (the adder saves the base itself).
    std::function<void()> OnViewVocaBase;
    std::function<bool()> OnAddWords;
    bool GetVocabularyChanged() const { return m_vocabularyChanged; }

    // Fills every control from the store (run when the dialog shows).
    void FormShow();
    void btnOkClick();

    std::unique_ptr<Ui::frmPreferences> ui;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showValues(const TPreferencesValues &values);
    TPreferencesValues readValues() const;
    void enableDependents();
    void showFonts();
    void btnCSSClick();

    QString m_gridFontFamily;
    int m_gridFontSize = 8;
    QString m_calendarFontFamily;
    int m_calendarFontSize = 8;
    bool m_vocabularyChanged = false;
    bool m_shown = false;
};
