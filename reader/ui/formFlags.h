#pragma once
// "Customize Flags": the titles and colours of the ten flags. SetFlags(flags), exec(); on Ok the
// edits are written into the collection (the caller stores the flags); Cancel leaves it as it was.
#include "reader/FlagEdits.h"

#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;
class TColorBox;
class TqxFlags;

class TfrmFlags : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFlags(QWidget *owner = nullptr);

    void SetFlags(TqxFlags *flags); // not owned

    // Tags 1..10 are indexes 0..9.
    std::array<QLineEdit *, TFlagEdits::Count> edits{};
    std::array<TColorBox *, TFlagEdits::Count> colourBoxes{};
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void accept() override;

private:
    void showRow(int index);
    TFlagEdits m_rows;
    TqxFlags *m_flags = nullptr;
};
