/*
 * A plain text editor window for one template file. The caller sets FilePath and TemplatesFolder
 * before showing it, as the first show loads the file and Save checks the path against the folder.
 * The window is not modal and deletes itself when closed, so it must be created with new and not
 * used after closing.
 */
#include "publishing/ui/formEditTemplate.h"

#include "platform/ui/Prompter.h"
#include "publishing/Template.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

TfrmEditTemplate::TfrmEditTemplate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditTemplate"));
    setWindowTitle(QStringLiteral("Save template"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(720, 540);
    auto *layout = new QVBoxLayout(this);
    mTemplate = new QPlainTextEdit(this);
    mTemplate->setObjectName(QStringLiteral("mTemplate"));
    mTemplate->setLineWrapMode(QPlainTextEdit::NoWrap);
    mTemplate->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Makes a tab four spaces wide, 32 pixels for 8 pixel characters. The font must be set first,
    // since its metrics are used here.
    mTemplate->setTabStopDistance(4 * mTemplate->fontMetrics().horizontalAdvance(u' '));
    layout->addWidget(mTemplate, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &TfrmEditTemplate::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEditTemplate::btnCancelClick);
}

void TfrmEditTemplate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The text is loaded on the first show only; loading again after a hide would overwrite edits
    // that are not saved yet.
    if (!m_loaded) {
        m_loaded = true;
        FormShow();
    }
}

void TfrmEditTemplate::FormShow()
{
    QFile file(FilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        plat::ShowError(QStringLiteral("OOPS, hmm, now that is weird, this cant happen!!"));
        return;
    }
    mTemplate->setPlainText(QString::fromUtf8(file.readAll()));
}

void TfrmEditTemplate::btnSaveClick()
{
    // The path comes from the template listing; still, nothing but a template file of the
    // templates folder is ever written.
    if (!TqxTemplateUtil::IsSafeTemplatePath(TemplatesFolder, FilePath)) {
        plat::ShowError(QStringLiteral("Only a template file of the templates folder can be saved here."));
        return;
    }
    // QSaveFile writes to a temporary file and replaces the template only in commit, so a failed
    // open or write leaves the old content in place. The conditions run in that order and stop at
    // the first failure. After a successful save the window stays open.
    QSaveFile file(FilePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(mTemplate->toPlainText().toUtf8()) < 0 || !file.commit()) {
        plat::ShowError(QStringLiteral("The template could not be saved: ") + file.errorString());
        return;
    }
}

// Closes without asking, so unsaved edits are dropped.
void TfrmEditTemplate::btnCancelClick() { close(); }
