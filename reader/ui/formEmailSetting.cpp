#include "reader/ui/formEmailSetting.h"

#include "core/qxEmailAccounts.h"
#include "platform/ui/Prompter.h"
#include "reader/EmailSourceRules.h"
#include "ui_formEmailSetting.h"

#include <QAction>

namespace {
const QString kMissing = QStringLiteral("QLineEdit { background: rgb(255, 255, 211); }");
const QString kFilled = QStringLiteral("QLineEdit { background: white; }");
} // namespace

TfrmEmailSetting::TfrmEmailSetting(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::frmEmailSetting>())
{
    ui->setupUi(this);
    resize(350, height());
    ui->advlAccounts->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *newItem = new QAction(QStringLiteral("New"), ui->advlAccounts);
    auto *deleteItem = new QAction(QStringLiteral("Delete"), ui->advlAccounts);
    ui->advlAccounts->addAction(newItem);
    ui->advlAccounts->addAction(deleteItem);
    connect(newItem, &QAction::triggered, this, &TfrmEmailSetting::btnNewClick);
    connect(deleteItem, &QAction::triggered, this, &TfrmEmailSetting::btnDeleteClick);
    connect(ui->btnNew, &QPushButton::clicked, this, &TfrmEmailSetting::btnNewClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmEmailSetting::btnDeleteClick);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmEmailSetting::btnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->advlAccounts, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ShowAccount(item->data(Qt::UserRole).toInt()); });
}

TfrmEmailSetting::~TfrmEmailSetting() = default;

void TfrmEmailSetting::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TfrmEmailSetting::FormShow()
{
    m_shown = true;
    if (!m_accounts) {
        m_accounts = std::make_unique<TqxEmailAccounts>();
        m_editor = std::make_unique<TEmailAccountsEditor>(*m_accounts);
    }
    m_accounts->FileName = AccountsFile.isEmpty() ? TqxEmailAccounts::DefaultFileName() : AccountsFile;
    m_accounts->Load();
    fillList();
    ui->btnDelete->setEnabled(m_accounts->Count() > 0);
    if (m_accounts->Count() == 0)
        btnNewClick();
}

void TfrmEmailSetting::applyWidth()
{
    ui->advlAccounts->setVisible(m_editor->ListVisible());
    ui->advlAccounts->setEnabled(m_editor->ListVisible());
    resize(m_editor->FormWidth(), height());
}

void TfrmEmailSetting::fillList()
{
    ui->advlAccounts->clear();
    m_editor->RefreshWidth();
    applyWidth();
    for (int i = 0; i < m_accounts->Count(); ++i) {
        auto *item = new QListWidgetItem(m_accounts->GetAccount(i)->name, ui->advlAccounts);
        item->setData(Qt::UserRole, m_accounts->GetAccount(i)->ID);
    }
    if (m_accounts->Count() > 0)
        ShowAccount(m_accounts->GetAccount(0)->ID);
}

void TfrmEmailSetting::clearEdits()
{
    ui->ledtAccountname->setText(QStringLiteral("untitled"));
    ui->ledtUsername->clear();
    ui->ledtPassword->clear();
    ui->ledtMailserver->clear();
}

void TfrmEmailSetting::ShowAccount(int32_t id)
{
    const TEmailAccountsEditor::Fields fields = m_editor->Show(id);
    ui->ledtAccountname->setText(fields.name);
    ui->ledtUsername->setText(fields.username);
    ui->ledtPassword->setText(fields.password);
    ui->ledtMailserver->setText(fields.server);
    for (QLineEdit *edit : {ui->ledtAccountname, ui->ledtUsername, ui->ledtMailserver})
        edit->setStyleSheet(kFilled);
    for (int i = 0; i < ui->advlAccounts->count(); ++i)
        if (ui->advlAccounts->item(i)->data(Qt::UserRole).toInt() == id)
            ui->advlAccounts->setCurrentRow(i);
}

void TfrmEmailSetting::btnNewClick()
{
    if (!m_editor)
        FormShow();
    const TEmailAccountsEditor::Fields fields = m_editor->NewAccount();
    clearEdits();
    ui->ledtAccountname->setText(fields.name);
    applyWidth();
    auto *item = new QListWidgetItem(fields.name, ui->advlAccounts);
    item->setData(Qt::UserRole, m_editor->CurrentId());
    ui->advlAccounts->setCurrentItem(item);
    ui->btnDelete->setEnabled(true);
}

void TfrmEmailSetting::btnDeleteClick()
{
    if (!m_editor || ui->advlAccounts->count() == 0)
        return;
    if (!ui->advlAccounts->currentItem())
        ui->advlAccounts->setCurrentRow(0);
    QListWidgetItem *item = ui->advlAccounts->currentItem();
    const int32_t first = m_editor->Delete(item->data(Qt::UserRole).toInt());
    delete item;
    clearEdits();
    if (first >= 0)
        ShowAccount(first);
    m_editor->ClearCurrent(); // shown, but no current account afterwards
    applyWidth();
    ui->btnDelete->setEnabled(m_accounts->Count() > 0);
}

void TfrmEmailSetting::btnOkClick()
{
    if (!m_editor)
        FormShow();
    TEmailAccountsEditor::Fields fields{ui->ledtAccountname->text(), ui->ledtMailserver->text(),
                                        ui->ledtUsername->text(), ui->ledtPassword->text()};
    const std::vector<int> missing = m_editor->Apply(fields);
    QLineEdit *edits[] = {ui->ledtAccountname, ui->ledtUsername, ui->ledtMailserver};
    for (int i = 0; i < 3; ++i)
        edits[i]->setStyleSheet(std::find(missing.begin(), missing.end(), i) != missing.end() ? kMissing : kFilled);
    if (!missing.empty())
        return;
    try {
        m_accounts->Save();
    } catch (const Exception &error) {
        plat::ShowError(error.Message);
        return;
    }
    accept();
}
