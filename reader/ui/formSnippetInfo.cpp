/*
 * Builds the snippet dialog from its form, places a factory-made web view on the HTML tab and
 * passes each setter and getter straight to a widget. The widgets are the only store, so a getter
 * returns what the user has typed since the setter ran. Ok and Cancel just end the dialog with a
 * result; storing the changes is left to the caller.
 */
#include "reader/ui/formSnippetInfo.h"

#include "platform/web/WebView.h"
#include "reader/SnippetPage.h"
#include "ui_formSnippetInfo.h"

#include <QVBoxLayout>

TfrmSnippetInfo::TfrmSnippetInfo(plat::IWebViewFactory &factory, QWidget *owner)
    : QDialog(owner), ui(std::make_unique<Ui::frmSnippetInfo>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::Tool);
    // m_view owns the view and emHtmlsnippet only borrows it. As the last member, m_view is
    // destroyed before ui and before the child widgets.
    m_view = factory.create(ui->tabHtml);
    emHtmlsnippet = m_view.get();
    emHtmlsnippet->setObjectName(QStringLiteral("emHtmlsnippet"));
    auto *layout = new QVBoxLayout(ui->tabHtml);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(emHtmlsnippet->widget());
    emHtmlsnippet->navigate(QStringLiteral("about:blank"));
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSnippetInfo::~TfrmSnippetInfo() = default;

void TfrmSnippetInfo::SetTitle(const QString &text) { ui->lbleTitle->setText(text); }
void TfrmSnippetInfo::SetUrl(const QString &text) { ui->lbleUrl->setText(text); }
void TfrmSnippetInfo::SetFeedTitle(const QString &text) { ui->lbleFeedTitle->setText(text); }
void TfrmSnippetInfo::SetDateGrabbed(const QString &text) { ui->lbleDateGrabbed->setText(text); }
void TfrmSnippetInfo::SetCategory(const QString &text) { ui->cmbxeCategory->setEditText(text); }
void TfrmSnippetInfo::SetComment(const QString &text) { ui->mComment->setPlainText(text); }
void TfrmSnippetInfo::AddCategories(const QStringList &names)
{
    // Adding items to an empty combo box selects the first one and overwrites the edit text, so
    // the text is put back afterwards. SetCategory may thus come before or after this call.
    const QString keep = ui->cmbxeCategory->currentText();
    ui->cmbxeCategory->addItems(names);
    ui->cmbxeCategory->setEditText(keep);
}

QString TfrmSnippetInfo::GetTitle() const { return ui->lbleTitle->text(); }
QString TfrmSnippetInfo::GetUrl() const { return ui->lbleUrl->text(); }
QString TfrmSnippetInfo::GetFeedTitle() const { return ui->lbleFeedTitle->text(); }
QString TfrmSnippetInfo::GetCategory() const { return ui->cmbxeCategory->currentText(); }
QString TfrmSnippetInfo::GetComment() const { return ui->mComment->toPlainText(); }

void TfrmSnippetInfo::AddSnippetText(const QString &text) { ui->mSnippet->appendPlainText(text); }

void TfrmSnippetInfo::ShowSnippetHtml(const QString &html) { emHtmlsnippet->showPage(SnippetHtmlDocument(html)); }
