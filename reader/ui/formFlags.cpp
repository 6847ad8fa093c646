/*
 * Edits flag titles and colours in a working copy, m_rows, so that the caller's collection changes
 * only on Ok. SetFlags loads the copy and showRow puts one row of it on screen. A picked colour
 * goes into the copy at once, while typed titles stay in the line edits until a colour is picked
 * in their row or accept collects them all.
 */
#include "reader/ui/formFlags.h"

#include "reader/ui/ColorBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFlags::TfrmFlags(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFlags"));
    setWindowTitle(QStringLiteral("Customize Flags"));
    auto *title = new QLabel(QStringLiteral("Customize Flags"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    auto *text = new QLabel(QStringLiteral("Set flag colors and titles"), this);
    auto *grid = new QGridLayout;
    for (int i = 0; i < TFlagEdits::Count; ++i) {
        edits[i] = new QLineEdit(this);
        edits[i]->setObjectName(QStringLiteral("edtFlag%1").arg(i + 1));
        edits[i]->setFrame(false);
        colourBoxes[i] = new TColorBox(this);
        colourBoxes[i]->setObjectName(QStringLiteral("clrbxFlag%1").arg(i + 1));
        grid->addWidget(edits[i], i, 0);
        grid->addWidget(colourBoxes[i], i, 1);
        showRow(i);
        // The typed title must be stored before showRow runs, because showRow resets the edit to
        // the stored title: with "Later" typed over a stored "Work", picking a colour would bring
        // "Work" back.
        connect(colourBoxes[i], &TColorBox::colourChanged, this, [this, i](TColor colour) {
            m_rows.rows[i].title = edits[i]->text(); // keep what was typed
            m_rows.rows[i].colour = colour;
            showRow(i);
        });
    }
    grid->setColumnStretch(0, 1);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(380, 420);
    connect(btnOk, &QPushButton::clicked, this, &TfrmFlags::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFlags::showRow(int index)
{
    const TFlagEdit &row = m_rows.rows[index];
    // Setting an equal text would still move the cursor and drop the edit's undo history.
    if (edits[index]->text() != row.title)
        edits[index]->setText(row.title);
    const QColor colour = QColorOf(row.colour);
    edits[index]->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: black; }").arg(colour.name()));
    // Keeps a colour set from code from coming back through the colourChanged handler.
    const QSignalBlocker block(colourBoxes[index]);
    colourBoxes[index]->SetSelected(row.colour);
}

// The collection must outlive the dialog's accept, which writes through this pointer. With null
// the rows keep what they held, and Ok then closes without writing anything back.
void TfrmFlags::SetFlags(TqxFlags *flags)
{
    m_flags = flags;
    if (flags)
        m_rows.SetFlags(*flags);
    for (int i = 0; i < TFlagEdits::Count; ++i)
        showRow(i);
}

// Only the titles need collecting here; the colour handler has already put each picked colour into
// m_rows.
void TfrmFlags::accept()
{
    for (int i = 0; i < TFlagEdits::Count; ++i)
        m_rows.rows[i].title = edits[i]->text();
    if (m_flags)
        m_rows.WriteBack(*m_flags);
    QDialog::accept();
}
