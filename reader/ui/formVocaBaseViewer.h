#pragma once
// TfrmVocaBaseViewer "Vocabase viewer": every concept of the vocabulary base in a sortable grid, with
// "Reset", "Clear", "Normalise" and "Scan" (the vocabulary builder). Opened, not modal, by the
// preferences dialog's "Vocabase" button.
#include <QDialog>

#include <memory>

class QPushButton;
class TVocaBase;
class TformVocaBuilder;
class TqxSortGrid;
struct TImageList;

class TfrmVocaBaseViewer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVocaBaseViewer(QWidget *owner = nullptr);
    ~TfrmVocaBaseViewer() override;

    // The base shown (not owned). When none is set at the first filling, the viewer opens its own
    // on the default file.
    void SetVocaBase(TVocaBase *base) { FVocaBase = base; }
    TVocaBase *GetVocaBase() const { return FVocaBase; }

    void FillGrid();
    void btnResetClick();
    void btnClearClick();
    void btnNormaliseClick();
    void btnScanClick();
    void stgVocaBaseHeaderClicked(QObject *Sender, int ACol);
    void btnOkClick();

    bool Filled() const { return FFilled; }
    bool SortAscending() const { return FSortAscending; }
    TformVocaBuilder *Wizard() const { return FWizard; }

    TqxSortGrid *stgVocaBase = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnNormalise = nullptr;
    QPushButton *btnScan = nullptr;
    QPushButton *btnOk = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    TVocaBase *FVocaBase = nullptr;
    std::unique_ptr<TVocaBase> FOwnBase;
    std::unique_ptr<TImageList> FArrows;
    TformVocaBuilder *FWizard = nullptr; // a child of the viewer
    bool FFilled = false;
    bool FSortAscending = false;
};
