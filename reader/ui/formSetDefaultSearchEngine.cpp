/*
 * Lets the user order the search engines and tick one, with m_order holding the real state and the
 * list box merely mirroring it. Moves and ticks go to m_order first, then refill rebuilds the list
 * from it. SetEngines comes before showing the dialog, GetEngines after it closes.
 */
#include "reader/ui/formSetDefaultSearchEngine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSetDefaultSearchEngine::TfrmSetDefaultSearchEngine(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSetDefaultSearchEngine"));
    setWindowTitle(QStringLiteral("Set default search engine"));
    auto *title = new QLabel(QStringLiteral("Default Search Engine"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    auto *text = new QLabel(QStringLiteral("Choose the order of how the search engines will appear in the drop "
                                           "down, you can also set the default search engine by checking the "
                                           "box next to it."),
                            this);
    text->setWordWrap(true);
    chkListBox = new QListWidget(this);
    chkListBox->setObjectName(QStringLiteral("chkListBox"));
    btnMoveUp = new QPushButton(QStringLiteral("Up"), this);
    btnMoveUp->setObjectName(QStringLiteral("btnMoveUp"));
    btnMoveDown = new QPushButton(QStringLiteral("Down"), this);
    btnMoveDown->setObjectName(QStringLiteral("btnMoveDown"));
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter presses Ok.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *side = new QVBoxLayout;
    side->addWidget(btnMoveUp);
    side->addWidget(btnMoveDown);
    side->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(chkListBox, 1);
    middle->addLayout(side);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(380, 320);

    connect(btnMoveUp, &QPushButton::clicked, this, &TfrmSetDefaultSearchEngine::btnMoveUpClick);
    connect(btnMoveDown, &QPushButton::clicked, this, &TfrmSetDefaultSearchEngine::btnMoveDownClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // itemChanged fires for changes made by code as well as for clicks, which is why the slot
    // checks m_filling.
    connect(chkListBox, &QListWidget::itemChanged, this, &TfrmSetDefaultSearchEngine::chkListBoxClickCheck);
}

// The engines have to outlive their use here, since refill reads each name through the stored
// pointers. The -1 leaves no row selected.
void TfrmSetDefaultSearchEngine::SetEngines(const std::vector<TSearchEngine *> &engines)
{
    m_order.SetEngines(engines);
    refill(-1);
}

std::vector<TSearchEngine *> TfrmSetDefaultSearchEngine::GetEngines() { return m_order.GetEngines(); }

// Rebuilds all rows from m_order and selects the row current; a negative value selects none.
void TfrmSetDefaultSearchEngine::refill(int current)
{
    // Each item is in the list as soon as it is constructed, so setting its flags and check state
    // emits itemChanged. Without this guard that would be taken for a click and start another
    // refill, clearing the list in the middle of the loop.
    m_filling = true;
    chkListBox->clear();
    for (const auto &entry : m_order.Entries()) {
        auto *item = new QListWidgetItem(entry.engine->Name, chkListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
    }
    if (current >= 0)
        chkListBox->setCurrentRow(current);
    m_filling = false;
}

// MoveUp returns the row to select afterwards, so the selection follows the moved engine and
// repeated clicks keep moving it. With nothing selected, currentRow is -1 and is passed on as it
// is.
void TfrmSetDefaultSearchEngine::btnMoveUpClick() { refill(m_order.MoveUp(chkListBox->currentRow())); }

void TfrmSetDefaultSearchEngine::btnMoveDownClick() { refill(m_order.MoveDown(chkListBox->currentRow())); }

void TfrmSetDefaultSearchEngine::chkListBoxClickCheck(QListWidgetItem *item)
{
    if (m_filling)
        return;
    // The row and check state are read before refill, which deletes item along with the other
    // rows. The full rebuild also shows whatever ClickCheck changed in other entries.
    const int row = chkListBox->row(item);
    m_order.ClickCheck(row, item->checkState() == Qt::Checked);
    refill(row);
}
