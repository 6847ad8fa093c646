#pragma once
// TfrmCustomizeToolBars: hides, shows and reorders the tool buttons of a skin. The caller sets the
// skin folder, shows the dialog modally and calls SaveSettings after "Ok".
#include "mainwindow/CustomizeToolbars.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TfrmCustomizeToolBars : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCustomizeToolBars(QWidget *owner = nullptr);

    // Loads the skin's buttons into the list (one row per button, ticked when shown).
    void SetSkinFolder(const QString &folder);
    // Writes the rows in their current order, positions 1, 2, 3 ...
    void SaveSettings();

    void btnMoveUpClick();
    void btnMoveDownClick();

    QLabel *lblHeading = nullptr;
    QLabel *lblExplanation = nullptr;
    QListWidget *chkListBox = nullptr;
    QPushButton *btnMoveUp = nullptr;
    QPushButton *btnMoveDown = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void moveSelected(int delta);
    void chkListBoxClickCheck(QListWidgetItem *item);

    TclsCustomizeToolbars FSettings;
};
