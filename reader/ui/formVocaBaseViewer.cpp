/*
 * Shows a vocabulary base in a grid and runs the commands that change it. The first show fills the
 * grid; Reset, Clear and Normalise each change the base, update its file and then fill the grid
 * again, so the three stay in step. Scan opens the builder on the same base, and its OnScanDone
 * refills the grid here. The base comes from the caller or, failing that, is created by the first
 * filling.
 */
#include "reader/ui/formVocaBaseViewer.h"

#include "feeds/VocaBase.h"
#include "platform/ui/Prompter.h"
#include "reader/VocabularyRules.h"
#include "reader/ui/frmVocaBuilderOne.h"
#include "reader/ui/qxSortGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVocaBaseViewer::TfrmVocaBaseViewer(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmVocaBaseViewer"));
    setWindowTitle(QStringLiteral("Vocabase viewer"));
    auto *layout = new QVBoxLayout(this);
    stgVocaBase = new TqxSortGrid(this);
    stgVocaBase->setObjectName(QStringLiteral("stgVocaBase"));
    stgVocaBase->SetColCount(4);
    stgVocaBase->SetRowCount(2);
    // The grid gets only a pointer, so the image list is kept in a member rather than in a local.
    FArrows = std::make_unique<TImageList>(SortArrowImages());
    stgVocaBase->ImageList = FArrows.get();
    stgVocaBase->OnHeaderClicked = [this](QObject *sender, int col) { stgVocaBaseHeaderClicked(sender, col); };
    const int widths[] = {310, 64, 64, 64};
    for (int col = 0; col < 4; ++col)
        stgVocaBase->SetColWidths(col, widths[col]);
    layout->addWidget(stgVocaBase, 1);

    auto *buttons = new QHBoxLayout;
    // Takes the member by reference, so one call creates the button, stores it and adds it to the
    // row; the order of the calls is the order from left to right. Without setAutoDefault(false),
    // Enter in the dialog could press one of these buttons, Clear included.
    auto button = [&](QPushButton *&field, const char *name, const QString &caption, const QString &hint) {
        field = new QPushButton(caption, this);
        field->setObjectName(QLatin1String(name));
        field->setToolTip(hint);
        field->setAutoDefault(false);
        buttons->addWidget(field);
    };
    button(btnReset, "btnReset", QStringLiteral("Reset"), QStringLiteral("Resets the frequency and weights to the default values"));
    button(btnClear, "btnClear", QStringLiteral("Clear"), QStringLiteral("Deletes all the words in the vocabase"));
    button(btnNormalise, "btnNormalise", QStringLiteral("Normalise"), QStringLiteral("Normalise the \"vocabase\""));
    button(btnScan, "btnScan", QStringLiteral("Scan"), QString());
    buttons->addStretch(1);
    button(btnOk, "btnOk", QStringLiteral("Close"), QString());
    layout->addLayout(buttons);
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnNormalise, &QPushButton::clicked, this, [this] { btnNormaliseClick(); });
    connect(btnScan, &QPushButton::clicked, this, [this] { btnScanClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    resize(560, 480);
}

// The builder is a child widget, so left alone it would be deleted by the base class destructor,
// after FOwnBase has already been freed.
TfrmVocaBaseViewer::~TfrmVocaBaseViewer()
{
    // The builder may still read into the base: it stops before the base goes.
    delete FWizard;
    FWizard = nullptr;
}

void TfrmVocaBaseViewer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmVocaBaseViewer::FormShow()
{
    // Only the first show fills the grid. After SetVocaBase on a viewer already filled, FillGrid
    // has to be called to show the new base.
    if (!FFilled)
        FillGrid();
}

void TfrmVocaBaseViewer::FillGrid()
{
    FFilled = true;
    // The fallback base is also put in FVocaBase, so the commands and GetVocaBase work on it from
    // here on.
    if (!FVocaBase) {
        FOwnBase = std::make_unique<TVocaBase>();
        FVocaBase = FOwnBase.get();
    }
    plat::SortGridModel &grid = stgVocaBase->Grid();
    // Row 0 holds the captions; the words follow it.
    grid.SetRow(0, {QStringLiteral("Concept"), QStringLiteral("Frequency"), QStringLiteral("Weight"),
                    QStringLiteral("Extra")});
    const QList<QStringList> rows = plat::VocaBaseRows(*FVocaBase);
    grid.SetDataRows(rows, static_cast<int>(rows.size()) + 2);
}

void TfrmVocaBaseViewer::btnResetClick()
{
    // Any answer but Yes, closing the question included, leaves the base and its file untouched.
    if (plat::AskQuestion(QStringLiteral("Are you sure you want to reset all entries to default values?"),
                          plat::pbYes | plat::pbNo, plat::pbNo, windowTitle(), plat::PromptKind::Warning) != plat::mrYes)
        return;
    // The base is still null when none was set and the grid has never been filled.
    if (!FVocaBase)
        return;
    FVocaBase->ResetAll();
    FVocaBase->SaveToFile();
    FillGrid();
}

void TfrmVocaBaseViewer::btnClearClick()
{
    if (plat::AskQuestion(QStringLiteral("Are you sure you want to delete all entries?"), plat::pbYes | plat::pbNo,
                          plat::pbNo, windowTitle(), plat::PromptKind::Warning) != plat::mrYes)
        return;
    if (!FVocaBase)
        return;
    FVocaBase->Clear();
    FVocaBase->ClearFile();
    FillGrid();
}

void TfrmVocaBaseViewer::btnNormaliseClick()
{
    if (!FVocaBase)
        return;
    FVocaBase->NormaliseWeights(100);
    FVocaBase->SaveToFile();
    FillGrid();
}

void TfrmVocaBaseViewer::btnScanClick()
{
    // Created on the first click and then reused, so the boxes ticked in it are kept. The base is
    // passed at every click, since it may have been replaced in between.
    if (!FWizard) {
        FWizard = new TformVocaBuilder(this);
        // The words a scan added show at once.
        FWizard->OnScanDone = [this] { FillGrid(); };
    }
    FWizard->SetVocaBase(FVocaBase);
    FWizard->show();
}

void TfrmVocaBaseViewer::stgVocaBaseHeaderClicked(QObject *, int ACol)
{
    // Sorts with the current flag, then flips it for the next click. The flag starts false and is
    // shared by the columns: a first click on Frequency sorts descending, a following click on
    // Weight ascending. The last argument is true only for column 0, the one that holds words
    // instead of numbers.
    stgVocaBase->SortByColumn(ACol, FSortAscending, ACol == 0);
    FSortAscending = !FSortAscending;
}

void TfrmVocaBaseViewer::btnOkClick()
{
    close();
}
