/*
 * Lets the user tick and reorder a skin's tool buttons in a list and writes the result back.
 * SetSkinFolder comes first: it loads the buttons and ties each row to its button by a raw
 * pointer. A tick changes the loaded button at once, while a new order exists only as the order of
 * the rows. SaveSettings joins the two by walking the rows and saving copies of their buttons.
 */
#include "mainwindow/ui/formCustomizeToolBars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCustomizeToolBars::TfrmCustomizeToolBars(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Customize Toolbar"));
    setWindowFlag(Qt::Tool);
    setObjectName(QStringLiteral("frmCustomizeToolBars"));

    lblHeading = new QLabel(QStringLiteral("Customize the Toolbar"), this);
    QFont heading = lblHeading->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    lblHeading->setFont(heading);
    lblExplanation = new QLabel(QStringLiteral("You can hide/show individual buttons and also change the order of "
                                               "them by movging them up and down with the buttons"),
                                this);
    lblExplanation->setWordWrap(true);

    chkListBox = new QListWidget(this);
    chkListBox->setObjectName(QStringLiteral("chkListBox"));
    btnMoveUp = new QPushButton(QStringLiteral("Up"), this);
    btnMoveUp->setObjectName(QStringLiteral("btnMoveUp"));
    btnMoveDown = new QPushButton(QStringLiteral("Down"), this);
    btnMoveDown->setObjectName(QStringLiteral("btnMoveDown"));
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *moves = new QVBoxLayout;
    moves->addWidget(btnMoveUp);
    moves->addWidget(btnMoveDown);
    moves->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(chkListBox, 1);
    middle->addLayout(moves);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(lblExplanation);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(340, 400);

    connect(btnMoveUp, &QPushButton::clicked, this, &TfrmCustomizeToolBars::btnMoveUpClick);
    connect(btnMoveDown, &QPushButton::clicked, this, &TfrmCustomizeToolBars::btnMoveDownClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkListBox, &QListWidget::itemChanged, this, &TfrmCustomizeToolBars::chkListBoxClickCheck);
}

void TfrmCustomizeToolBars::SetSkinFolder(const QString &folder)
{
    FSettings.SkinFolder = folder;
    // Keeps itemChanged from reaching chkListBoxClickCheck while rows are half built. The list
    // still redraws, because its model's signals are not blocked.
    const QSignalBlocker blocker(chkListBox);
    // Old rows go before the reload, so that none is left pointing into the previous button set.
    chkListBox->clear();
    TQuillboxToolBar &buttons = FSettings.LoadButtons();
    for (int i = 0; i < buttons.Count(); ++i) {
        TQuillboxToolButton *button = buttons.GetButton(i);
        auto *item = new QListWidgetItem(button->Title, chkListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(button->Visible ? Qt::Checked : Qt::Unchecked);
        // Stored as void pointer, so each reader must cast back to exactly TQuillboxToolButton.
        // The pointer is valid only while FSettings keeps this loaded set.
        item->setData(Qt::UserRole, QVariant::fromValue<void *>(button));
    }
}

// itemChanged fires for other changes to a row as well as ticks; copying the tick state again does
// no harm then.
void TfrmCustomizeToolBars::chkListBoxClickCheck(QListWidgetItem *item)
{
    auto *button = static_cast<TQuillboxToolButton *>(item->data(Qt::UserRole).value<void *>());
    if (button)
        button->Visible = item->checkState() == Qt::Checked;
}

void TfrmCustomizeToolBars::moveSelected(int delta)
{
    const int row = chkListBox->currentRow();
    const int target = row + delta;
    // With nothing selected the row is -1, and moving down would give target 0, so the row needs
    // its own test. The other two tests stop the first row from going up and the last from going
    // down.
    if (row < 0 || target < 0 || target >= chkListBox->count())
        return;
    const QSignalBlocker blocker(chkListBox);
    // takeItem hands the item over with its tick and button pointer, and insertItem gives it back
    // to the list. The row is taken out first, so target is its final index: moving row 2 of 5
    // down leaves four rows and inserts at 3.
    QListWidgetItem *item = chkListBox->takeItem(row);
    chkListBox->insertItem(target, item);
    chkListBox->setCurrentRow(target);
}

void TfrmCustomizeToolBars::btnMoveUpClick() { moveSelected(-1); }
void TfrmCustomizeToolBars::btnMoveDownClick() { moveSelected(1); }

void TfrmCustomizeToolBars::SaveSettings()
{
    TclsCustomizeToolbars saver;
    saver.SkinFolder = FSettings.SkinFolder;
    for (int row = 0; row < chkListBox->count(); ++row) {
        auto *button = static_cast<TQuillboxToolButton *>(chkListBox->item(row)->data(Qt::UserRole).value<void *>());
        // AddButton takes ownership, so it gets a copy; the original stays with the loaded set,
        // and the rows' pointers remain usable after saving.
        auto copy = std::make_unique<TQuillboxToolButton>(*button);
        copy->Position = row;
        saver.Buttons().AddButton(std::move(copy));
    }
    saver.SaveButtons();
}
