#pragma once
// TfrmAddWordsToVocabase "Add words to the vocabase": the words the user declared interesting,
// each rated "  Very  " or "  Normal  ". Edited words are added on "Ok"; "Delete" on a row's popup
// menu takes its word out of the interesting words at once. Opened modal by the preferences
// dialog's "Add words".
#include "reader/VocabularyRules.h"

#include <QDialog>

class QMenu;
class QPushButton;
class TRatingGrid;
class TVocaBase;

class TfrmAddWordsToVocabase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddWordsToVocabase(QWidget *owner = nullptr);
    ~TfrmAddWordsToVocabase() override;

    // Lists every concept of word type 1, each at "  Very  ".
    void SetVocaBase(TVocaBase *base);
    TVocaBase *GetVocaBase() const { return FVocaBase; }

    void FormShow();
    void btnAddWordClick();
    void advGlobalWordsEditChange(int row);
    void advGlobalWordsRightClickCell(int row, int col);
    void Delete1Click();
    void btnOkClick();

    const QList<int> &EditedRows() const { return FEdited.Rows(); }
    int CurrentRow() const { return FCurrentRow; }

    TRatingGrid *advGlobalWords = nullptr;
    QPushButton *btnAddWord = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QMenu *pmnGlobalWords = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TVocaBase *FVocaBase = nullptr;
    plat::EditedRows FEdited;
    int FRightClickedRow = -1;
    int FCurrentRow = 1;
};
