#include "reader/ui/formEmailSource.h"

#include "core/model/qxBaseSource.h"
#include "core/qxEmailAccounts.h"
#include "core/qxEmailFilters.h"
#include "platform/ui/Prompter.h"
#include "platform/net/Pop3Client.h"
#include "reader/EmailSourceRules.h"
#include "reader/ui/formEmailSetting.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum FilterColumn { colSelect = 0, colId = 1, colType = 2, colAction = 3, colFilter = 4 };

// Drop-down editors of the "Type" and "Action" cells.
class FilterDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == colType || index.column() == colAction) {
            auto *box = new QComboBox(parent);
            box->addItems(index.column() == colType
                              ? QStringList{QStringLiteral("Sender"), QStringLiteral("To"), QStringLiteral("Subject")}
                              : QStringList{QStringLiteral("Starts with"), QStringLiteral("Contains"),
                                            QStringLiteral("Ends with")});
            return box;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            const int at = box->findText(index.data().toString());
            box->setCurrentIndex(at < 0 ? 0 : at);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, box->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    label->setFont(bold);
    return label;
}

QString cellText(QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

void setCell(QTableWidget *grid, int row, int column, const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid->setItem(row, column, item);
}

QString accountsFileOr(const QString &file)
{
    return file.isEmpty() ? TqxEmailAccounts::DefaultFileName() : file;
}

} // namespace

TfrmEmailSource::TfrmEmailSource(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmEmailSource"));
    setWindowTitle(QStringLiteral("Email subscription"));
    auto *text = new QLabel(QStringLiteral("Quillbox can check emails you have setup and if Quillbox finds anything that "
                                           "matches the filter it will Import it into Quillboxs' subscription list. This "
                                           "is meant for newsletters and mailing lists that you might get."),
                            this);
    text->setWordWrap(true);
    edtSourceName = new QLineEdit(this);
    edtSourceName->setObjectName(QStringLiteral("edtSourceName"));
    btnPreview = new QPushButton(QStringLiteral("Preview"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPreview->setToolTip(QStringLiteral("Preview emails you have already setup"));
    advFilter = new QTableWidget(0, 5, this);
    advFilter->setObjectName(QStringLiteral("advFilter"));
    advFilter->setHorizontalHeaderLabels({QString(), QStringLiteral("ID"), QStringLiteral("Type"),
                                          QStringLiteral("Action"), QStringLiteral("Filter")});
    advFilter->verticalHeader()->hide();
    advFilter->setColumnWidth(colSelect, 16);
    advFilter->setColumnWidth(colId, 40);
    advFilter->setColumnWidth(colType, 90);
    advFilter->setColumnWidth(colAction, 100);
    advFilter->horizontalHeader()->setStretchLastSection(true);
    advFilter->setItemDelegate(new FilterDelegate(advFilter));
    advFilter->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *deleteFilter = new QAction(QStringLiteral("Delete filter"), advFilter);
    auto *addFilter = new QAction(QStringLiteral("Add filter"), advFilter);
    advFilter->addAction(deleteFilter);
    advFilter->addAction(addFilter);
    btnMore = new QPushButton(QStringLiteral("More"), this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    Timer1->setSingleShot(true);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("Subscription title"), this));
    titleRow->addWidget(edtSourceName, 1);
    titleRow->addWidget(btnPreview);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnMore);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Email Subscription"), this));
    layout->addWidget(text);
    layout->addLayout(titleRow);
    layout->addWidget(advFilter, 1);
    layout->addLayout(buttons);
    resize(480, 360);
    addEmptyRow();

    connect(deleteFilter, &QAction::triggered, this, &TfrmEmailSource::Deletefilter1Click);
    connect(addFilter, &QAction::triggered, this, &TfrmEmailSource::btnMoreClick);
    connect(btnMore, &QPushButton::clicked, this, &TfrmEmailSource::btnMoreClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmEmailSource::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_mayClose = true;
        reject();
    });
    connect(btnPreview, &QPushButton::clicked, this, &TfrmEmailSource::btnPreviewClick);
    connect(Timer1, &QTimer::timeout, this, [this] {
        m_mayClose = true;
        reject();
    });
    connect(edtSourceName, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    connect(advFilter, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_writing && item->column() >= colType)
            advFilterEditingDone(item->row());
    });
    connect(advFilter, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == colSelect)
            advFilter->selectRow(row);
    });
}

TfrmEmailSource::~TfrmEmailSource() = default;

void TfrmEmailSource::addEmptyRow()
{
    const int row = advFilter->rowCount();
    m_writing = true;
    advFilter->insertRow(row);
    setCell(advFilter, row, colSelect, QString(), false);
    setCell(advFilter, row, colId, QString(), false);
    for (int column = colType; column <= colFilter; ++column)
        setCell(advFilter, row, column, QString(), true);
    m_writing = false;
}

void TfrmEmailSource::ensureSource()
{
    if (!m_source) {
        m_created = std::make_unique<TqxEmailSource>();
        m_source = m_created.get();
    }
}

void TfrmEmailSource::SetSource(TqxEmailSource *source)
{
    m_changed = false;
    m_source = source;
    if (!source)
        return;
    edtSourceName->setText(source->title);
    if (source->emailfilter && source->emailfilter->RuleCount() > 0) {
        m_filters = source->emailfilter;
        advFilter->setRowCount(0);
        addEmptyRow();
        for (int i = 0; i < m_filters->RuleCount(); ++i) {
            const TqxEmailFilter *rule = m_filters->GetRule(i);
            const int row = advFilter->rowCount() - 1;
            m_writing = true;
            advFilter->item(row, colId)->setText(QString::number(rule->id));
            advFilter->item(row, colType)->setText(EmailFieldText(rule->ruleType));
            advFilter->item(row, colAction)->setText(EmailActionText(rule->action));
            advFilter->item(row, colFilter)->setText(rule->pattern);
            m_writing = false;
            addEmptyRow();
        }
    }
}

TqxEmailSource *TfrmEmailSource::GetSource()
{
    ensureSource();
    return m_source;
}

std::unique_ptr<TqxEmailSource> TfrmEmailSource::TakeNewSource()
{
    ensureSource();
    return std::move(m_created);
}

void TfrmEmailSource::advFilterEditingDone(int row)
{
    if (!m_filters)
        m_filters = std::make_shared<TqxEmailFilters>();
    TqxEmailFilter rule = EmailRuleFromCells(cellText(advFilter, row, colId), cellText(advFilter, row, colType),
                                             cellText(advFilter, row, colAction), cellText(advFilter, row, colFilter));
    const int32_t id = m_filters->SaveFilter(rule);
    m_writing = true;
    advFilter->item(row, colId)->setText(QString::number(id));
    m_writing = false;
    m_changed = true;
}

void TfrmEmailSource::AddFilter(TqxEmailFilter &rule)
{
    if (!m_filters)
        m_filters = std::make_shared<TqxEmailFilters>();
    const int32_t id = m_filters->SaveFilter(rule);
    const int row = advFilter->rowCount() - 1;
    m_writing = true;
    // The stored rule's own id, so that a later edit of the row replaces that rule.
    advFilter->item(row, colId)->setText(QString::number(id));
    advFilter->item(row, colType)->setText(EmailFieldText(rule.ruleType));
    advFilter->item(row, colAction)->setText(EmailActionText(rule.action));
    advFilter->item(row, colFilter)->setText(rule.pattern);
    m_writing = false;
    addEmptyRow();
    m_changed = true;
}

void TfrmEmailSource::Deletefilter1Click()
{
    const int row = advFilter->currentRow();
    if (row < 0)
        return;
    bool ok = false;
    const int id = cellText(advFilter, row, colId).toInt(&ok);
    if (ok && m_filters) {
        try {
            m_filters->DeleteFilter(id);
        } catch (...) {
            // the row goes anyway
        }
    }
    advFilter->removeRow(row);
    if (advFilter->rowCount() == 0)
        addEmptyRow();
    m_changed = true;
}

void TfrmEmailSource::btnMoreClick() { addEmptyRow(); }

void TfrmEmailSource::btnOkClick()
{
    ensureSource();
    if (edtSourceName->text().isEmpty()) {
        plat::ShowMessage(QStringLiteral("You need to give a name for this source"));
        edtSourceName->setStyleSheet(QStringLiteral("QLineEdit { background: yellow; }"));
        edtSourceName->setFocus();
        m_mayClose = false;
    } else {
        m_mayClose = true;
    }
    m_source->title = edtSourceName->text();
    m_source->emailfilter = m_filters;
    if (m_mayClose)
        accept();
}

void TfrmEmailSource::done(int result)
{
    if (!m_mayClose)
        return;
    QDialog::done(result);
}

void TfrmEmailSource::reject()
{
    m_mayClose = true;
    QDialog::reject();
}

void TfrmEmailSource::closeEvent(QCloseEvent *event)
{
    // The close box is Cancel.
    m_mayClose = true;
    QDialog::closeEvent(event);
}

void TfrmEmailSource::FormActivate()
{
    TqxEmailAccounts accounts;
    accounts.FileName = accountsFileOr(AccountsFile);
    accounts.Load();
    if (accounts.Count() > 0)
        return;
    const int answer = plat::AskQuestion(
        QStringLiteral("You need to setup an email account before you can use this, do you want to do that now?"),
        plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Warning);
    if (answer == plat::mrYes) {
        TfrmEmailSetting setting(this);
        setting.AccountsFile = AccountsFile;
        setting.exec();
    } else {
        Timer1->start();
    }
}

bool TfrmEmailSource::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, &TfrmEmailSource::FormActivate);
    return QDialog::event(event);
}

void TfrmEmailSource::btnPreviewClick()
{
    auto *preview = new TfrmPreviewEmails(this, this);
    preview->AccountsFile = AccountsFile;
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
}

struct TfrmPreviewEmails::Accounts {
    TqxEmailAccounts list;
};

TfrmPreviewEmails::TfrmPreviewEmails(TfrmEmailSource *receiver, QWidget *owner)
    : QDialog(owner), m_receiver(receiver), m_accounts(std::make_unique<Accounts>())
{
    setObjectName(QStringLiteral("frmPreviewEmails"));
    setWindowTitle(QStringLiteral("Emails"));
    cmbxEmails = new QComboBox(this);
    cmbxEmails->setObjectName(QStringLiteral("cmbxEmails"));
    btnCheckEmail = new QPushButton(QStringLiteral("Check email"), this);
    btnCheckEmail->setObjectName(QStringLiteral("btnCheckEmail"));
    advEmails = new QTableWidget(0, 5, this);
    advEmails->setObjectName(QStringLiteral("advEmails"));
    advEmails->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("ID"), QStringLiteral("To"), QStringLiteral("From"), QStringLiteral("Subject")});
    advEmails->verticalHeader()->hide();
    advEmails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    advEmails->setColumnWidth(0, 16);
    advEmails->setColumnWidth(2, 150);
    advEmails->setColumnWidth(3, 150);
    advEmails->horizontalHeader()->setStretchLastSection(true);
    advEmails->setRowCount(1);
    advEmails->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *add = new QAction(QStringLiteral("Add to filter"), advEmails);
    advEmails->addAction(add);

    auto *row = new QHBoxLayout;
    row->addWidget(cmbxEmails, 1);
    row->addWidget(btnCheckEmail);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Preview Emails"), this));
    layout->addWidget(new QLabel(QStringLiteral("Preview emails in your email account"), this));
    layout->addLayout(row);
    layout->addWidget(advEmails, 1);
    resize(560, 360);
    connect(btnCheckEmail, &QPushButton::clicked, this, &TfrmPreviewEmails::btnCheckEmailClick);
    connect(add, &QAction::triggered, this, &TfrmPreviewEmails::Addtofilter1Click);
}

TfrmPreviewEmails::~TfrmPreviewEmails() = default;

void TfrmPreviewEmails::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TfrmPreviewEmails::FormShow()
{
    m_shown = true;
    m_accounts->list.Clear();
    m_accounts->list.FileName = accountsFileOr(AccountsFile);
    m_accounts->list.Load();
    cmbxEmails->clear();
    for (int i = 0; i < m_accounts->list.Count(); ++i)
        cmbxEmails->addItem(m_accounts->list.GetAccount(i)->name, m_accounts->list.GetAccount(i)->ID);
    if (cmbxEmails->count() > 0)
        cmbxEmails->setCurrentIndex(0);
    advEmails->setColumnHidden(1, true);
}

void TfrmPreviewEmails::btnCheckEmailClick()
{
    const TqxEmailAccount *account =
        cmbxEmails->currentIndex() >= 0 ? m_accounts->list.FindById(cmbxEmails->currentData().toInt()) : nullptr;
    if (!account)
        return;
    plat::Pop3Client client;
    try {
        ListWaitingMail(client, *account, [this](const TWaitingMail &mail) {
            const int last = advEmails->rowCount() - 1;
            setCell(advEmails, last, 0, QString(), false);
            setCell(advEmails, last, 1, mail.id, false);
            setCell(advEmails, last, 2, mail.to, false);
            setCell(advEmails, last, 3, mail.from, false);
            setCell(advEmails, last, 4, mail.subject, false);
            advEmails->insertRow(last + 1);
        });
    } catch (const Exception &error) {
        plat::ShowError(error.Message);
    }
}

void TfrmPreviewEmails::Addtofilter1Click()
{
    const int row = advEmails->currentRow();
    const int column = advEmails->currentColumn();
    if (row < 0 || column < 0 || !m_receiver)
        return;
    const QTableWidgetItem *header = advEmails->horizontalHeaderItem(column);
    TqxEmailFilter rule = EmailRuleFromPreview(header ? header->text() : QString(), cellText(advEmails, row, column));
    m_receiver->AddFilter(rule);
}
