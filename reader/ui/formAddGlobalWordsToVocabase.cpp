/*
 * Shows the vocabase's interesting words in an editable grid and writes changes back to it.
 * SetVocaBase fills the grid, the grid's callbacks note which rows were edited or right-clicked,
 * and Ok stores just the edited rows. Delete works on the vocabase immediately, so Cancel does not
 * bring a deleted word back. Grid rows are counted from 1 throughout, while Qt model indexes start
 * at 0.
 */
#include "reader/ui/formAddGlobalWordsToVocabase.h"

#include "feeds/VocaBase.h"
#include "reader/ui/RatingGrid.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAddWordsToVocabase::TfrmAddWordsToVocabase(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAddWordsToVocabase"));
    setWindowTitle(QStringLiteral("Add words to the vocabase"));
    auto *layout = new QVBoxLayout(this);
    advGlobalWords = new TRatingGrid({QStringLiteral("Word"), QStringLiteral("Interesting")},
                                     {QStringLiteral("  Very  "), QStringLiteral("  Normal  ")}, this);
    advGlobalWords->setObjectName(QStringLiteral("advGlobalWords"));
    advGlobalWords->Rows().wordsEditable = true;
    advGlobalWords->Rows().SetRowCount(1);
    advGlobalWords->setColumnWidth(0, 180);
    advGlobalWords->Rows().OnEditChange = [this](int row) { advGlobalWordsEditChange(row); };
    // The row is noted before the menu opens, because Delete1Click has no other way to know which
    // row was meant.
    advGlobalWords->OnRightClickCell = [this](int row, int col) {
        advGlobalWordsRightClickCell(row, col);
        pmnGlobalWords->popup(QCursor::pos());
    };
    layout->addWidget(advGlobalWords, 1);

    pmnGlobalWords = new QMenu(this);
    pmnGlobalWords->setObjectName(QStringLiteral("pmnGlobalWords"));
    QAction *deleteAction = pmnGlobalWords->addAction(QStringLiteral("Delete"));
    deleteAction->setObjectName(QStringLiteral("Delete1"));
    connect(deleteAction, &QAction::triggered, this, [this] { Delete1Click(); });

    auto *buttons = new QHBoxLayout;
    btnAddWord = new QPushButton(QStringLiteral("Add word"), this);
    btnAddWord->setObjectName(QStringLiteral("btnAddWord"));
    buttons->addWidget(btnAddWord);
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    for (QPushButton *button : {btnAddWord, btnOk, btnCancel})
        button->setAutoDefault(false);
    layout->addLayout(buttons);
    connect(btnAddWord, &QPushButton::clicked, this, [this] { btnAddWordClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 420);
}

TfrmAddWordsToVocabase::~TfrmAddWordsToVocabase() = default;

// Call it once per form: rows already in the grid are not cleared, so a second call would append
// to them. A null base leaves the grid as it is and turns off storing in Delete and Ok.
void TfrmAddWordsToVocabase::SetVocaBase(TVocaBase *base)
{
    FVocaBase = base;
    if (!base)
        return;
    RatingGridModel &rows = advGlobalWords->Rows();
    const std::unique_ptr<TConceptList> concepts = base->GetConcepts(false);
    bool first = true;
    for (int i = 0; i < concepts->Count(); ++i) {
        const TConcept *c = concepts->Concept(i);
        if (!c || c->wordType != 1)
            continue;
        // The grid starts with one empty row, which the first match takes over. With word types 1,
        // 0, 1 the first concept goes to row 1, the second is skipped and the third gets a new row
        // 2.
        if (!first) {
            rows.AddRow();
            FCurrentRow = rows.RowCount();
        }
        const int row = first ? 1 : rows.RowCount();
        first = false;
        rows.SetWord(row, c->Concept);
        rows.SetRadio(row, 0);
    }
}

void TfrmAddWordsToVocabase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmAddWordsToVocabase::FormShow()
{
    RatingGridModel &rows = advGlobalWords->Rows();
    // Runs at each showing, so only a row without a rating is given one and a choice already made
    // stays.
    if (rows.RowCount() >= 1 && rows.At(1).radio < 0)
        rows.SetRadio(1, 0);
}

void TfrmAddWordsToVocabase::btnAddWordClick()
{
    RatingGridModel &rows = advGlobalWords->Rows();
    rows.AddRow();
    FCurrentRow = rows.RowCount();
    rows.SetRadio(FCurrentRow, 0);
    // FCurrentRow counts from 1 and the index from 0, so row 4 is selected as index 3.
    advGlobalWords->setCurrentIndex(rows.index(FCurrentRow - 1, 0));
}

void TfrmAddWordsToVocabase::advGlobalWordsEditChange(int row)
{
    FEdited.Add(row);
}

void TfrmAddWordsToVocabase::advGlobalWordsRightClickCell(int row, int)
{
    FRightClickedRow = row;
}

void TfrmAddWordsToVocabase::Delete1Click()
{
    RatingGridModel &rows = advGlobalWords->Rows();
    if (FRightClickedRow < 1 || FRightClickedRow > rows.RowCount())
        return;
    // Storing the word again with type 0 takes it out of the listed type 1. Its text must be read
    // before the row is removed.
    if (FVocaBase) {
        TConcept item;
        item.Concept = rows.At(FRightClickedRow).word;
        item.wordType = 0;
        item.ExtraWeight = 0;
        FVocaBase->AddConcept(item, 0, 0);
    }
    // If rows 2 and 5 were edited and row 3 goes, the edited rows become 2 and 4.
    rows.RemoveRow(FRightClickedRow);
    // The rows below moved up: the edited rows follow their words.
    FEdited.RowRemoved(FRightClickedRow);
    // A further Delete does nothing until another row is right-clicked.
    FRightClickedRow = -1;
}

void TfrmAddWordsToVocabase::btnOkClick()
{
    const RatingGridModel &rows = advGlobalWords->Rows();
    for (int row : FEdited.Rows()) {
        if (row < 1 || row > rows.RowCount())
            continue;
        // Length is checked after trimming, so " ab " counts as two characters and is skipped,
        // while "cat" is stored. Skipped words raise no message, and the dialog still closes.
        const QString word = rows.At(row).word.trimmed();
        if (word.size() <= 2 || !FVocaBase)
            continue;
        TConcept item;
        item.Concept = word;
        item.wordType = 1;
        item.Frequency = 2;
        item.ExtraWeight = plat::AddedWordRating(rows.At(row).radio);
        FVocaBase->AddConcept(item, 200, 0);
    }
    accept();
}
