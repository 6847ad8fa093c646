// The main window's side of the comments panel: the panel below the browser with its splitter,
// "Show Comments", the address of the page shown going to the panel, and the service account the
// user creates in it.
#include "core/Md5.h"
#include "core/Stringutils.h"
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "publishing/ServiceClient.h"
#include "publishing/ui/frameComments.h"
#include "reader/MarloSupport.h"
#include "reader/ui/formBrowser.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

void TForm1::buildCommentsPanel()
{
    // Below the page: the browser frame's page and the panel share a splitter of their own, so the
    // article list's splitter keeps its two panes whatever the layout.
    auto *layout = qobject_cast<QVBoxLayout *>(mainBrowser->layout());
    splComment = new QSplitter(Qt::Vertical, mainBrowser);
    splComment->setObjectName(QStringLiteral("splComment"));
    splComment->setChildrenCollapsible(false);
    if (layout) {
        layout->removeWidget(mainBrowser->pnlMessage);
        layout->addWidget(splComment);
    }
    splComment->addWidget(mainBrowser->pnlMessage);
    pnlComment = new QWidget(splComment);
    pnlComment->setObjectName(QStringLiteral("pnlComment"));
    auto *inner = new QVBoxLayout(pnlComment);
    inner->setContentsMargins(0, 0, 0, 0);
    frmComment = new TfrmComment(pnlComment);
    inner->addWidget(frmComment);
    pnlComment->setMinimumHeight(120);
    splComment->addWidget(pnlComment);
    splComment->setStretchFactor(0, 1);
    splComment->setStretchFactor(1, 0);
    splComment->setSizes({400, 170});
    pnlComment->hide();

    aShowComment = new QAction(QStringLiteral("Show Comments"), this);
    aShowComment->setObjectName(QStringLiteral("aShowComment"));
    aShowComment->setToolTip(QStringLiteral("Show comments"));
    aShowComment->setCheckable(true);
    connect(aShowComment, &QAction::triggered, this, &TForm1::aShowCommentExecute);
    if (mnuView) {
        mnuView->addAction(aShowComment);
        connect(mnuView, &QMenu::aboutToShow, this, [this] {
            aShowComment->setChecked(FPreferences && FPreferences->GetShowCommentSection());
        });
    }

    // An account created in the panel becomes the program's service account.
    frmComment->OnUserCreated = [this](TfrmComment *, const QString &userName, const QString &password) {
        if (!FPreferences)
            return;
        FPreferences->SetUserName(userName);
        FPreferences->SetPassword(Md5DigestToHex(Md5OfString(password)));
        try {
            FPreferences->Save();
        } catch (const std::exception &e) {
            plat::ShowError(QStringLiteral("The settings could not be saved: %1").arg(QString::fromUtf8(e.what())));
        }
        ShowUserLinks();
        SetCommentAccount();
    };
}

void TForm1::showCommentPanel(bool shown)
{
    if (pnlComment)
        pnlComment->setVisible(shown);
}

void TForm1::SetCommentAccount()
{
    if (!FPreferences || !frmComment)
        return;
    frmComment->Service = TServiceSettings::FromPreferences(*FPreferences);
    frmComment->QuillboxId = FPreferences->GetQuillboxId();
    frmComment->SetUserName(FPreferences->GetUserName());
    frmComment->SetPassword(FPreferences->GetPassword());
}

void TForm1::aShowCommentExecute()
{
    if (!FPreferences)
        return;
    const bool shown = aShowComment->isChecked();
    FPreferences->SetShowCommentSection(shown);
    try {
        FPreferences->Save();
    } catch (const std::exception &e) {
        plat::ShowError(QStringLiteral("The settings could not be saved: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!shown)
        showCommentPanel(false);
    else
        ShowCommentsFor(FCommentPage, FCommentTab);
}

void TForm1::ShowCommentsFor(const QString &address, int tab)
{
    FCommentPage = address;
    FCommentTab = tab;
    if (!frmComment || !FPreferences)
        return;
    const bool wanted = FPreferences->GetShowCommentSection();
    aShowComment->setChecked(wanted);
    if (TStringutils::IsUrl(address)) {
        showCommentPanel(wanted);
        if (!wanted)
            return;
        SetCommentAccount();
        frmComment->SourceType = QStringLiteral("webpage");
        frmComment->SetItemUrl(address);
        return;
    }
    // The article page the program built in the first tab: with one article its link is what
    // readers comment on; a page of several articles has no one address.
    const bool articlePage = tab == 0 && address.startsWith(QLatin1String("quillbox:"), Qt::CaseInsensitive)
                             && !mainBrowser->CurrentPageText().isEmpty();
    if (!articlePage || !wanted) {
        showCommentPanel(false);
        return;
    }
    const QString page = mainBrowser->CurrentPageText();
    if (TMarloSupport::CountItemsInText(page) >= 2) {
        showCommentPanel(false);
        return;
    }
    QString link;
    TMarloSupport::ReadFirstItemLinkInText(page, link);
    const TqxItem item = TMarloSupport::LoadItemFromItemsXml(page);
    TCommentItem &shown = frmComment->CurrentItem;
    shown = TCommentItem();
    shown.Title = item.title;
    shown.BlogTitle = item.blogtitle;
    shown.Content = item.description;
    shown.BlogImage = item.blogimage;
    shown.BlogAuthor = item.author;
    shown.BlogUrl = item.bloglink;
    shown.Language = item.language;
    shown.Published = item.published;
    SetCommentAccount();
    frmComment->SourceType = QStringLiteral("feed");
    frmComment->SetItemUrl(link);
    showCommentPanel(true);
}
