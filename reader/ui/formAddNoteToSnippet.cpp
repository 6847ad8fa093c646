/*
 * Asks for a category and a note to go with a snippet, and whether to show the form next time. It
 * stores nothing: the caller fills the categories, runs the dialog and reads the three getters
 * after Ok.
 */
#include "reader/ui/formAddNoteToSnippet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmAddNoteToSnippet::TfrmAddNoteToSnippet(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAddNoteToSnippet"));
    setWindowTitle(QStringLiteral("Add note..."));
    cmbexCategory = new QComboBox(this);
    cmbexCategory->setObjectName(QStringLiteral("cmbexCategory"));
    // The user may type a category that is not in the list, so GetCategory can return a name the
    // caller never supplied.
    cmbexCategory->setEditable(true);
    mComments = new QPlainTextEdit(this);
    mComments->setObjectName(QStringLiteral("mComments"));
    chkShowAgain = new QCheckBox(QStringLiteral("Show next time"), this);
    chkShowAgain->setObjectName(QStringLiteral("chkShowAgain"));
    chkShowAgain->setChecked(true);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Return presses Ok from most fields, but inside the note it starts a new line.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Category"), this), 0, 0);
    grid->addWidget(cmbexCategory, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Note"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(mComments, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkShowAgain);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    resize(360, 220);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Names are appended to those already listed, and the first entry becomes current. Call
// SelectCategory after this, or its choice is replaced.
void TfrmAddNoteToSnippet::SetCategories(const QStringList &names)
{
    cmbexCategory->addItems(names);
    if (cmbexCategory->count() > 0)
        cmbexCategory->setCurrentIndex(0);
}

void TfrmAddNoteToSnippet::SelectCategory(const QString &name)
{
    // Case counts: with "Work" listed, "work" gives -1, which leaves no entry selected and the
    // field empty instead of keeping the previous category.
    const int index = cmbexCategory->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cmbexCategory->setCurrentIndex(index);
    if (index < 0)
        cmbexCategory->setEditText(QString());
}

QString TfrmAddNoteToSnippet::GetCategory() const { return cmbexCategory->currentText(); }
QString TfrmAddNoteToSnippet::GetComments() const { return mComments->toPlainText(); }
bool TfrmAddNoteToSnippet::GetShowAgain() const { return chkShowAgain->isChecked(); }
