/*
 * Imports addresses in three steps the user starts: Browse names a file, Import reads it and hands
 * its lines to a worker thread, and Save writes the listed rows into the chosen category. The rows
 * model ties them together: the worker's reports are appended to it, the grid shows it and Save
 * stores from it. The worker is created once and kept until the dialog is destroyed.
 */
#include "reader/ui/formImport.h"

#include "platform/ui/Prompter.h"
#include "platform/rtl/StringList.h"
#include "reader/ImportRows.h"
#include "ui_formImport.h"

#include <QFileDialog>
#include <QHeaderView>

TfrmImport::TfrmImport(QWidget *owner)
    : QDialog(owner), ui(std::make_unique<Ui::frmImport>()), rows(std::make_unique<TImportRows>())
{
    ui->setupUi(this);
    ui->stgrdUrls->setModel(rows.get());
    ui->stgrdUrls->verticalHeader()->hide();
    const int widths[] = {132, 203, 64, 50};
    for (int i = 0; i < 4; ++i)
        ui->stgrdUrls->setColumnWidth(i, widths[i]);
    ui->stgrdUrls->horizontalHeader()->setStretchLastSection(true);
    connect(ui->btnBrowse, &QPushButton::clicked, this, &TfrmImport::btnBrowseClick);
    connect(ui->btnImport, &QPushButton::clicked, this, &TfrmImport::btnImportClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmImport::btnSaveClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The thread's callbacks use this dialog, so a running thread has to end before the members go.
// One that never started or has already finished is not waited for.
TfrmImport::~TfrmImport()
{
    if (m_thread) {
        m_thread->Terminate();
        if (m_thread->Started() && !m_thread->Finished())
            m_thread->WaitFor();
    }
}

void TfrmImport::SetCategories(const TStringList &categories)
{
    ui->cmbxCategory->clear();
    // The object slot carries the category id as a number, not a real object: id 12 is stored as
    // pointer value 12, becomes item data 12, and btnSaveClick reads it back.
    for (int i = 0; i < categories.Count(); ++i)
        ui->cmbxCategory->addItem(categories[i], qlonglong(reinterpret_cast<intptr_t>(categories.Objects(i))));
    // Nothing is preselected, so btnSaveClick can insist on a deliberate choice.
    ui->cmbxCategory->setCurrentIndex(-1);
}

void TfrmImport::btnBrowseClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Import"), QString(),
                                                      QStringLiteral("Text files (*.txt);;All files (*)"));
    if (file.isEmpty())
        return;
    // Rows listed from an earlier file must not stand under the new file name. A cancelled chooser
    // returns above and leaves both as they were.
    rows->Reset();
    ui->edtFile->setText(file);
}

QStringList TfrmImport::ImportFile(const QString &fileName) const
{
    TStringList lines;
    lines.LoadFromFile(fileName);
    return lines.ToQStringList();
}

void TfrmImport::btnImportClick()
{
    if (ui->edtFile->text().isEmpty()) {
        plat::ShowWarning(QStringLiteral("You need to specify a file name to import from"));
        ui->edtFile->setStyleSheet(QStringLiteral("QLineEdit { background: #FEFCBA; }"));
        ui->edtFile->setFocus();
        return;
    }
    QStringList lines;
    try {
        // The file is read here, before any thread exists, so one that cannot be read does not use
        // up the dialog's single check and the user can pick another.
        lines = ImportFile(ui->edtFile->text());
    } catch (const Exception &error) {
        plat::ShowError(error.Message);
        return;
    }
    StartImport(lines);
}

void TfrmImport::StartImport(const QStringList &lines)
{
    // m_thread is not reset when the check ends, so this also turns away a second Import after a
    // finished one.
    if (m_thread)
        return; // one check per dialog
    m_thread = std::make_unique<TImportThread>();
    m_thread->Lines = lines;
    // The box is read once at the start; ticking it later does not affect a running check.
    m_thread->ReadChannel = ui->chkReadChannel->isChecked();
    m_thread->OnLine = [this](TImportThread *, const TImportLine &line, int count, int number) {
        LineImported(line, count, number);
    };
    // Saving is tied to the end of the thread, not to the last reported line.
    m_thread->OnTerminate = [this](TThread *) {
        m_done = true;
        ui->btnSave->setEnabled(true);
    };
    m_thread->Start();
}

void TfrmImport::LineImported(const TImportLine &line, int lineCount, int lineNumber)
{
    rows->Append(line);
    // The maximum goes first because a progress bar ignores values above it. Line numbers count
    // from 1: with 20 lines, "Done" appears on the report numbered 20.
    ui->pgBar->setMaximum(lineCount);
    ui->pgBar->setValue(lineNumber);
    if (lineCount == lineNumber)
        ui->Label3->setText(QStringLiteral("Done"));
}

void TfrmImport::btnSaveClick()
{
    if (ui->cmbxCategory->currentIndex() < 0) {
        plat::ShowWarning(QStringLiteral("You need to choose a category"));
        return;
    }
    if (!Store)
        return;
    // A failed save is reported and leaves the dialog and its rows in place.
    try {
        rows->Save(*Store, int32_t(ui->cmbxCategory->currentData().toLongLong()));
    } catch (const Exception &error) {
        plat::ShowError(error.Message);
        return;
    }
    plat::ShowWarning(QStringLiteral("Saved done"));
}
