/*
 * Collects the details of a blog account over several pages and leaves the finished account in
 * FAccount for the caller to take. The constructor builds the pages once; choosing a kind selects
 * its list of page numbers, and Next and Previous move FPosition through that list while ShowStep
 * brings the page and buttons in line. On the last page, Done either builds an FTP account
 * straight from the fields or starts a creation call through m_tasks, whose answer decides on the
 * main thread whether an account is built. Work given to m_tasks uses copied values, because the
 * widgets may be touched on the main thread only.
 */
#include "publishing/ui/formBlogSetupWizard.h"

#include "platform/ui/Prompter.h"
#include "publishing/ServiceClient.h"
#include "publishing/Blogs.h"
#include "publishing/QuillboxNet.h"
#include "publishing/ui/formShowFtpDirectories.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Light yellow marks a field that needs attention: checkPage sets and clears it, and created()
// puts it on the user name after a conflict.
const QString RequiredTint = QStringLiteral("background-color: rgb(255, 255, 211);");

// Adds to the page's layout in call order, so it has to run before the page's fields are added.
// The cast relies on the page coming from makePage, which gives it a QVBoxLayout. The title is
// escaped because the label is rich text.
QLabel *heading(QWidget *page, const QString &text, const QString &explanation = QString())
{
    auto *label = new QLabel(QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()), page);
    label->setTextFormat(Qt::RichText);
    QFont font = label->font();
    font.setPointSize(font.pointSize() + 3);
    label->setFont(font);
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    layout->addWidget(label);
    if (!explanation.isEmpty()) {
        auto *more = new QLabel(explanation, page);
        more->setWordWrap(true);
        layout->addWidget(more);
    }
    return label;
}

// The "tag" property holds the page number; the constructor reads it back to key FPages, so it
// must be unique and match the numbers used in FSteps and checkPage.
QWidget *makePage(QWidget *parent, const char *name, int number)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    page->setProperty("tag", number);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 12);
    return page;
}

// Appends a form below whatever the page already holds. Like heading(), it relies on the
// QVBoxLayout that makePage installs.
QFormLayout *formOf(QWidget *page)
{
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    static_cast<QVBoxLayout *>(page->layout())->addLayout(form);
    return form;
}

QLineEdit *lineEdit(QWidget *page, const char *name)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

TfrmBlogSetupWizard::TfrmBlogSetupWizard(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmBlogSetupWizard"));
    setWindowTitle(QStringLiteral("Setup blog wizard"));
    setModal(true);
    resize(520, 400);
    // Keys are the kind as text, values the page numbers in walking order. Each number needs a
    // page with that tag, or ShowStep would hide every page. Both lists end with page 5, so that
    // is where Done appears; page 0 is in neither, being shown only before the first step.
    FSteps.insert(QStringLiteral("4"), {1, 2, 3, 4, 5});
    FSteps.insert(QStringLiteral("0"), {1, 6, 3, 7, 4, 5});

    auto *outer = new QVBoxLayout(this);
    auto *pages = new QWidget(this);
    auto *pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages, 1);

    // 0: the kind of blog
    pnlChooseBlogType = makePage(pages, "pnlChooseBlogType", 0);
    heading(pnlChooseBlogType, QStringLiteral("Setup Your Blog"), QStringLiteral("Choose the blog type you want to create"));
    cmbxBlogTypes = new QComboBox(pnlChooseBlogType);
    cmbxBlogTypes->setObjectName(QStringLiteral("cmbxBlogTypes"));
    static_cast<QVBoxLayout *>(pnlChooseBlogType->layout())->addWidget(cmbxBlogTypes);

    // 1: the author and the log-in
    pnlQuillbox1 = makePage(pages, "pnlQuillbox1", 1);
    heading(pnlQuillbox1, QStringLiteral("Quillbox details"),
            QStringLiteral("The user name and password of the blog account, and your name and e-mail as the author."));
    QFormLayout *f1 = formOf(pnlQuillbox1);
    edtUserName = lineEdit(pnlQuillbox1, "edtUserName");
    edtPassword = lineEdit(pnlQuillbox1, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtName = lineEdit(pnlQuillbox1, "edtName");
    edtEmail = lineEdit(pnlQuillbox1, "edtEmail");
    f1->addRow(QStringLiteral("User name:"), edtUserName);
    f1->addRow(QStringLiteral("Password:"), edtPassword);
    f1->addRow(QStringLiteral("Name:"), edtName);
    f1->addRow(QStringLiteral("E-mail:"), edtEmail);

    // 2: the hosted blog
    pnlQuillbox2 = makePage(pages, "pnlQuillbox2", 2);
    heading(pnlQuillbox2, QStringLiteral("Blog details"),
            QStringLiteral("The blog is reachable under your user name in the domain you choose."));
    QFormLayout *f2 = formOf(pnlQuillbox2);
    edtBlogName = lineEdit(pnlQuillbox2, "edtBlogName");
    lblBlogUrl = new QLabel(pnlQuillbox2);
    lblBlogUrl->setObjectName(QStringLiteral("lblBlogUrl"));
    // Plain text, because the label repeats what the user typed as user name and must not
    // interpret it as markup.
    lblBlogUrl->setTextFormat(Qt::PlainText);
    cmbxDomains = new QComboBox(pnlQuillbox2);
    cmbxDomains->setObjectName(QStringLiteral("cmbxDomains"));
    cmbxDomains->setMinimumWidth(160);
    auto *urlRow = new QWidget(pnlQuillbox2);
    auto *urlLayout = new QHBoxLayout(urlRow);
    urlLayout->setContentsMargins(0, 0, 0, 0);
    urlLayout->addWidget(lblBlogUrl);
    urlLayout->addWidget(cmbxDomains, 1);
    mmDescription = new QPlainTextEdit(pnlQuillbox2);
    mmDescription->setObjectName(QStringLiteral("mmDescription"));
    f2->addRow(QStringLiteral("Blog name:"), edtBlogName);
    f2->addRow(QStringLiteral("Blog url:"), urlRow);
    f2->addRow(QStringLiteral("Description:"), mmDescription);

    // 3: the look
    pnlQuillbox3 = makePage(pages, "pnlQuillbox3", 3);
    heading(pnlQuillbox3, QStringLiteral("Choose the look"));
    QFormLayout *f3 = formOf(pnlQuillbox3);
    cmbxTemplates = new QComboBox(pnlQuillbox3);
    cmbxTemplates->setObjectName(QStringLiteral("cmbxTemplates"));
    lblTemplateInfo = new QLabel(QStringLiteral("The default template is used."), pnlQuillbox3);
    lblTemplateInfo->setObjectName(QStringLiteral("lblTemplateInfo"));
    lblTemplateInfo->setTextFormat(Qt::RichText);
    lblTemplateInfo->setWordWrap(true);
    edtItemsOnIndex = lineEdit(pnlQuillbox3, "edtItemsOnIndex");
    edtItemsOnIndex->setText(QStringLiteral("10"));
    // Fixed at 10 for the user; the account still reads the number from this field, so changing
    // the text above changes what is stored.
    edtItemsOnIndex->setReadOnly(true);
    edtItemsOnIndex->setMaximumWidth(60);
    f3->addRow(QStringLiteral("Template:"), cmbxTemplates);
    f3->addRow(QString(), lblTemplateInfo);
    f3->addRow(QStringLiteral("No. of items on index page"), edtItemsOnIndex);

    // 4: ping
    pnlQuillbox4 = makePage(pages, "pnlQuillbox4", 4);
    heading(pnlQuillbox4, QStringLiteral("Ping"),
            QStringLiteral("Tell the weblog update service each time the blog is published."));
    chkPingEnabled = new QCheckBox(QStringLiteral("Ping enabled"), pnlQuillbox4);
    chkPingEnabled->setObjectName(QStringLiteral("chkPingEnabled"));
    lstPingServices = new QListWidget(pnlQuillbox4);
    lstPingServices->setObjectName(QStringLiteral("lstPingServices"));
    lstPingServices->addItem(QStringLiteral("Weblog update service (weblogUpdates.ping)"));
    // For information only: the list can't be used, and just the check box above it reaches the
    // account.
    lstPingServices->setEnabled(false);
    lstPingServices->setMaximumHeight(60);
    static_cast<QVBoxLayout *>(pnlQuillbox4->layout())->addWidget(chkPingEnabled);
    static_cast<QVBoxLayout *>(pnlQuillbox4->layout())->addWidget(lstPingServices);

    // 5: the profile
    pnlQuillbox5 = makePage(pages, "pnlQuillbox5", 5);
    heading(pnlQuillbox5, QStringLiteral("Profile"));
    QFormLayout *f5 = formOf(pnlQuillbox5);
    edtAge = lineEdit(pnlQuillbox5, "edtAge");
    edtAge->setMaxLength(3);
    edtAge->setMaximumWidth(60);
    cmbxGender = new QComboBox(pnlQuillbox5);
    cmbxGender->setObjectName(QStringLiteral("cmbxGender"));
    // The item data, not the row, is what goes into Profile.Gender. With nothing selected the
    // account gets 2, the same value as "Secret".
    cmbxGender->addItem(QStringLiteral("Male"), 0);
    cmbxGender->addItem(QStringLiteral("Female"), 1);
    cmbxGender->addItem(QStringLiteral("Secret"), 2);
    cmbxGender->setCurrentIndex(-1);
    edtLocation = lineEdit(pnlQuillbox5, "edtLocation");
    edtInterests = lineEdit(pnlQuillbox5, "edtInterests");
    edtUrl = lineEdit(pnlQuillbox5, "edtUrl");
    mmAboutMe = new QPlainTextEdit(pnlQuillbox5);
    mmAboutMe->setObjectName(QStringLiteral("mmAboutMe"));
    f5->addRow(QStringLiteral("Age:"), edtAge);
    f5->addRow(QStringLiteral("Gender:"), cmbxGender);
    f5->addRow(QStringLiteral("Location:"), edtLocation);
    f5->addRow(QStringLiteral("Interests:"), edtInterests);
    f5->addRow(QStringLiteral("Url:"), edtUrl);
    f5->addRow(QStringLiteral("About me:"), mmAboutMe);

    // 6: the FTP blog
    pnlFtp2 = makePage(pages, "pnlFtp2", 6);
    heading(pnlFtp2, QStringLiteral("Blog details"));
    QFormLayout *f6 = formOf(pnlFtp2);
    edtFtpBlogName = lineEdit(pnlFtp2, "edtFtpBlogName");
    edtFtpBlogUrl = lineEdit(pnlFtp2, "edtFtpBlogUrl");
    mmFtpDescription = new QPlainTextEdit(pnlFtp2);
    mmFtpDescription->setObjectName(QStringLiteral("mmFtpDescription"));
    f6->addRow(QStringLiteral("Blog name:"), edtFtpBlogName);
    f6->addRow(QStringLiteral("Blog url:"), edtFtpBlogUrl);
    f6->addRow(QStringLiteral("Description:"), mmFtpDescription);

    // 7: the FTP server
    pnlFtp3 = makePage(pages, "pnlFtp3", 7);
    heading(pnlFtp3, QStringLiteral("FTP server"), QStringLiteral("Where the blog's pages are uploaded to."));
    QFormLayout *f7 = formOf(pnlFtp3);
    edtDomainName = lineEdit(pnlFtp3, "edtDomainName");
    edtDomainName->setText(QStringLiteral("ftp.example.com"));
    edtRootDirectory = lineEdit(pnlFtp3, "edtRootDirectory");
    edtPort = lineEdit(pnlFtp3, "edtPort");
    edtPort->setMaxLength(5);
    edtPort->setMaximumWidth(60);
    // Prefilled so that an untouched field passes the integer check made by Done and by the folder
    // chooser.
    edtPort->setText(QStringLiteral("21"));
    chkPassive = new QCheckBox(QStringLiteral("Passive"), pnlFtp3);
    chkPassive->setObjectName(QStringLiteral("chkPassive"));
    f7->addRow(QStringLiteral("Domain name:"), edtDomainName);
    btnGetInitialDirectories = new QPushButton(QStringLiteral("Get"), pnlFtp3);
    btnGetInitialDirectories->setObjectName(QStringLiteral("btnGetInitialDirectories"));
    btnGetInitialDirectories->setAutoDefault(false);
    auto *rootRow = new QWidget(pnlFtp3);
    auto *rootLayout = new QHBoxLayout(rootRow);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->addWidget(edtRootDirectory, 1);
    rootLayout->addWidget(btnGetInitialDirectories);
    f7->addRow(QStringLiteral("Root directory:"), rootRow);
    f7->addRow(QStringLiteral("Port:"), edtPort);
    f7->addRow(QString(), chkPassive);
    chkTls = new QCheckBox(QStringLiteral("Explicit TLS (AUTH TLS)"), pnlFtp3);
    chkTls->setObjectName(QStringLiteral("chkTls"));
    f7->addRow(QString(), chkTls);

    // The stretch goes in after all the fields, so it takes the spare height below them and keeps
    // the content at the top. The order here doesn't matter to the user, as ShowStep shows one
    // page at a time by its number.
    for (QWidget *page : {pnlChooseBlogType, pnlQuillbox1, pnlQuillbox2, pnlQuillbox3, pnlQuillbox4, pnlQuillbox5, pnlFtp2, pnlFtp3}) {
        static_cast<QVBoxLayout *>(page->layout())->addStretch(1);
        pagesLayout->addWidget(page);
        FPages.insert(page->property("tag").toInt(), page);
    }

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    outer->addWidget(lblStatus);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnPrevious = new QPushButton(QStringLiteral("< Previous"), this);
    btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    btnNext = new QPushButton(QStringLiteral("Next >"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without autoDefault a button doesn't take over the Enter key when it gets the focus, so
    // Enter stays with Next, the default button set below.
    for (QPushButton *button : {btnPrevious, btnNext, btnDone, btnCancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    btnNext->setDefault(true);
    btnNext->setEnabled(false);
    btnPrevious->setEnabled(false);
    btnDone->hide();
    outer->addLayout(buttons);

    // activated fires for a choice by the user, not for changes made in code. Filling the box and
    // resetting its index below therefore don't count as choosing a kind.
    connect(cmbxBlogTypes, &QComboBox::activated, this, &TfrmBlogSetupWizard::cmbxBlogToCreateChange);
    connect(btnNext, &QPushButton::clicked, this, &TfrmBlogSetupWizard::btnNextClick);
    connect(btnPrevious, &QPushButton::clicked, this, &TfrmBlogSetupWizard::btnPreviousClick);
    connect(btnDone, &QPushButton::clicked, this, &TfrmBlogSetupWizard::btnDoneClick);
    // Closes with 2, which a caller can tell from the 1 of a finished account and from the 0
    // (Rejected) that QDialog gives for Escape.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(btnGetInitialDirectories, &QPushButton::clicked, this, &TfrmBlogSetupWizard::btnGetInitialDirectoriesClick);
    // Row n of the box stands for FTemplates[n]. The range check covers the "default" row, which
    // exists while FTemplates is empty and has no template behind it, so the label keeps its text
    // then.
    connect(cmbxTemplates, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < int(FTemplates.size()))
            lblTemplateInfo->setText(TemplateDetailsHtml(*FTemplates[size_t(index)].Template));
    });

    // An empty age is refused as not being an integer, so the field starts with 0 and the profile
    // page can be left as it is.
    edtAge->setText(QStringLiteral("0"));
    cmbxTemplates->addItem(QStringLiteral("default"), QStringLiteral("default"));
    // The data is the kind, stored in FKind and looked up as text in FSteps. Adding the first item
    // makes it current, hence the reset to -1 afterwards: the user has to choose, and Next stays
    // disabled until then.
    cmbxBlogTypes->addItem(QStringLiteral("Quillbox"), 4);
    cmbxBlogTypes->addItem(QStringLiteral("FTP"), 0);
    cmbxBlogTypes->setCurrentIndex(-1);
    ShowStep(0);
}

// Defined here because the header only forward-declares TCustomBlog, and deleting FAccount needs
// the complete type. m_tasks is the last member and so is destroyed first; its destructor waits
// for a running call, so destroying the wizard can block for as long as that call takes.
TfrmBlogSetupWizard::~TfrmBlogSetupWizard() = default;

// Runs on each choice of a kind and keeps the box's rows and FTemplates in the same order, which
// the handler of currentIndexChanged depends on.
void TfrmBlogSetupWizard::fillTemplates()
{
    // The templates of the kind (hosted ones for a hosted blog, static-site ones for FTP); the
    // account keeps the chosen one's file name. Without any, "default" stays.
    const QSignalBlocker quiet(cmbxTemplates);
    // FTemplates is replaced while the box still lists the old rows. With signals blocked, no
    // handler sees the two out of step, but the info label must then be set by hand in both
    // branches below.
    FTemplates = TqxTemplateUtil().GetTemplates(DataFolder + QStringLiteral("publish/templates/"), FKind == 4);
    cmbxTemplates->clear();
    if (FTemplates.empty()) {
        cmbxTemplates->addItem(QStringLiteral("default"), QStringLiteral("default"));
        cmbxTemplates->setCurrentIndex(0);
        lblTemplateInfo->setText(QStringLiteral("The default template is used."));
        return;
    }
    // The shown text is the template's name, the data its file name without the folder: a FilePath
    // of "/data/publish/templates/plain.zip" gives "plain.zip". The data is what the account
    // stores.
    for (const auto &entry : FTemplates)
        cmbxTemplates->addItem(entry.Name, QFileInfo(entry.Template->FilePath).fileName());
    cmbxTemplates->setCurrentIndex(0);
    lblTemplateInfo->setText(TemplateDetailsHtml(*FTemplates.front().Template));
}

// Moving out leaves FAccount null, so HasAccount() turns false and a second call returns null.
std::unique_ptr<TCustomBlog> TfrmBlogSetupWizard::TakeAccount() { return std::move(FAccount); }

QWidget *TfrmBlogSetupWizard::Page(int number) const { return FPages.value(number, nullptr); }

// Before the first step, each show starts from the page for choosing the kind. A wizard that was
// hidden part-way keeps its step.
void TfrmBlogSetupWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FPosition < 0)
        ShowStep(0);
}

// Reached from page 0 only, as Previous stops at the first step; the kind is thus settled once the
// user has pressed Next. A kind without an entry in FSteps gives an empty list and leaves Next
// disabled.
void TfrmBlogSetupWizard::cmbxBlogToCreateChange(int index)
{
    if (index < 0)
        return;
    FKind = cmbxBlogTypes->itemData(index).toInt();
    FCurrentSteps = FSteps.value(QString::number(FKind));
    btnNext->setEnabled(!FCurrentSteps.isEmpty());
    fillTemplates();
    // The domains are asked for once per wizard: switching to FTP and back doesn't send the
    // request again. The flag is not set when the service is unconfigured, so that case is checked
    // afresh at the next choice.
    if (FKind != 4 || m_domainsAsked)
        return;
    if (!Service.Configured()) {
        lblStatus->setText(plat::ServiceName() + QStringLiteral(" is not set up: the address of its service is empty "
                                                                "in the settings, so no hosted blog can be created."));
        return;
    }
    // Set before the call starts, so choosing the kind again while the answer is pending doesn't
    // queue a second request.
    m_domainsAsked = true;
    setWaiting(true, QStringLiteral("Reading the blog domains..."));
    // A copy for the worker, which must not read the member while the main thread may change it.
    const TServiceSettings settings = Service;
    // The first function runs on the pool thread and touches no widget. The second runs on the
    // main thread, and only while m_tasks is alive, which is why it may use this. An optional
    // without a value means that no list was obtained; an empty list leaves the box without a
    // selection, which MakeQuillboxBlog reports.
    m_tasks.Run<std::optional<QStringList>>([settings] { return TCreateQuillboxBlog(settings).GetDomains(); },
                                            [this](std::optional<QStringList> &domains) {
                                                setWaiting(false, QString());
                                                if (!domains)
                                                    return; // the box stays empty: Done sends nothing
                                                cmbxDomains->clear();
                                                cmbxDomains->addItems(*domains);
                                                if (cmbxDomains->count() > 0)
                                                    cmbxDomains->setCurrentIndex(0);
                                            });
}

// Only Done is blocked, so the user can go on through the pages while the domains are read.
// Someone who reaches the last page first finds Done disabled until the answer arrives. ShowStep
// changes that button's visibility but not its enabled state, so the two don't interfere.
void TfrmBlogSetupWizard::setWaiting(bool waiting, const QString &text)
{
    lblStatus->setText(text);
    btnDone->setEnabled(!waiting);
}

// Takes a page number, not a position: callers set FPosition first, since the buttons are worked
// out from it. At -1 no step has begun and Next depends on a kind having been chosen.
void TfrmBlogSetupWizard::ShowStep(int page)
{
    FPage = page;
    for (auto it = FPages.cbegin(); it != FPages.cend(); ++it)
        it.value()->setVisible(it.key() == page);
    // Refreshed on every step, because the name is typed on page 1 and shown on page 2: "ann"
    // becomes "ann." in front of the domain box.
    lblBlogUrl->setText(edtUserName->text() + u'.');
    if (page == 5) {
        edtAge->setFocus();
        edtAge->setCursorPosition(0);
    }
    if (FPosition < 0) {
        btnNext->show();
        btnDone->hide();
        btnNext->setEnabled(FKind >= 0 && !FCurrentSteps.isEmpty());
        btnPrevious->setEnabled(false);
        return;
    }
    // The hosted kind has 5 steps, so position 4 is the last and swaps Next for Done; FTP has 6
    // and does so at position 5.
    const bool last = FPosition >= FCurrentSteps.size() - 1;
    btnNext->setVisible(!last);
    btnNext->setEnabled(!last);
    btnDone->setVisible(last);
    btnPrevious->setEnabled(FPosition > 0);
}

// Checks the text boxes that mustn't be empty on the given page; pages without any pass. A single
// space counts as filled. Port, age and domain are left to the functions behind Done.
bool TfrmBlogSetupWizard::checkPage(int page)
{
    std::vector<QWidget *> required;
    switch (page) {
    case 1:
        required = {edtUserName, edtPassword, edtEmail, edtName};
        break;
    case 2:
        required = {edtBlogName};
        break;
    case 6:
        required = {edtFtpBlogUrl, edtFtpBlogName};
        break;
    case 7:
        required = {edtDomainName};
        break;
    default:
        break;
    }
    bool passed = true;
    // No early exit: every empty box is tinted in one go, and filled ones lose an earlier tint,
    // including the one created() sets. The cast means that just QLineEdit widgets may be put in
    // the list.
    for (QWidget *box : required) {
        const bool empty = static_cast<QLineEdit *>(box)->text().isEmpty();
        box->setStyleSheet(empty ? RequiredTint : QString());
        passed = passed && !empty;
    }
    return passed;
}

// The first press moves FPosition from -1 to 0 and shows the first page of the chosen kind. The
// current page is checked before anything moves, so a refused page stays in view with its tints.
void TfrmBlogSetupWizard::btnNextClick()
{
    if (FCurrentSteps.isEmpty() || !checkPage(FPage))
        return;
    if (FPosition >= FCurrentSteps.size() - 1)
        return;
    ++FPosition;
    ShowStep(FCurrentSteps[FPosition]);
}

// Stops at position 0, so there is no way back to the choice of the kind. Nothing is checked on
// the way back.
void TfrmBlogSetupWizard::btnPreviousClick()
{
    if (FPosition <= 0)
        return;
    --FPosition;
    ShowStep(FCurrentSteps[FPosition]);
}

// Builds the account from the fields alone, without contacting the server. On a false return
// FAccount is unchanged and the dialog stays open, the user having been told which text is not an
// integer.
bool TfrmBlogSetupWizard::MakeFtpBlog()
{
    bool portOk = false, ageOk = false;
    const int port = edtPort->text().trimmed().toInt(&portOk);
    if (!portOk) {
        plat::ShowError(QStringLiteral("'%1' is not a valid integer value").arg(edtPort->text().trimmed()));
        return false;
    }
    const int age = edtAge->text().trimmed().toInt(&ageOk);
    if (!ageOk) {
        plat::ShowError(QStringLiteral("'%1' is not a valid integer value").arg(edtAge->text().trimmed()));
        return false;
    }
    auto blog = std::make_unique<TFtpBlog>();
    blog->Port = port;
    blog->InitialDir = edtRootDirectory->text();
    blog->HostName = edtDomainName->text();
    // The log-in from page 1 doubles as the FTP log-in; the server page has no fields of its own
    // for it.
    blog->UserName = edtUserName->text();
    blog->Password = edtPassword->text();
    blog->Passive = chkPassive->isChecked();
    blog->UseTls = chkTls->isChecked();
    blog->AuthorName = edtName->text();
    blog->AuthorEmail = edtEmail->text();
    blog->Name = edtFtpBlogName->text();
    blog->BlogUrl = edtFtpBlogUrl->text();
    blog->Link = edtFtpBlogUrl->text();
    blog->Description = mmFtpDescription->toPlainText();
    // The data is a template's file name, or "default" when none were found; an empty one falls
    // back to "default" too.
    const QString chosen = cmbxTemplates->currentIndex() >= 0 ? cmbxTemplates->currentData().toString() : QString();
    blog->Template = chosen.isEmpty() ? QStringLiteral("default") : chosen;
    // What the look and ping steps show reaches the account too.
    blog->ItemsOnIndex = edtItemsOnIndex->text().toInt();
    blog->PingEnabled = chkPingEnabled->isChecked();
    blog->Profile.Age = age;
    blog->Profile.Interests = edtInterests->text();
    blog->Profile.Location = edtLocation->text();
    blog->Profile.Url = edtUrl->text();
    blog->Profile.AboutMe = mmAboutMe->toPlainText();
    blog->Profile.Gender = uint8_t(cmbxGender->currentIndex() >= 0 ? cmbxGender->currentData().toInt() : 2);
    FAccount = std::move(blog);
    return true;
}

// The FTP kind closes the dialog here if its account could be built. The hosted kind returns at
// once, and created() closes the dialog when the service has answered.
void TfrmBlogSetupWizard::btnDoneClick()
{
    if (FKind == 0 && MakeFtpBlog())
        done(1);
    else if (FKind == 4)
        MakeQuillboxBlog();
}

namespace {
// Carries everything the creation call yields across threads, as TServiceTasks::Run hands back a
// single value. created() takes status 0 to mean the service was not reached; other values are
// HTTP status codes.
struct TCreated {
    int status = 0;
    QString address, title, domain;
};
} // namespace

// Makes all its local checks before sending anything, so that a mistake in the fields can't
// surface after the blog exists at the service. Busy() also covers a domain request that is still
// running.
void TfrmBlogSetupWizard::MakeQuillboxBlog()
{
    if (m_tasks.Busy())
        return;
    bool ageOk = false;
    // Only the validity matters here; created() reads the number again when it builds the account.
    edtAge->text().trimmed().toInt(&ageOk);
    if (!ageOk) {
        plat::ShowError(QStringLiteral("'%1' is not a valid integer value").arg(edtAge->text().trimmed()));
        return;
    }
    if (!Service.Configured()) {
        lblStatus->setText(plat::ServiceName() + QStringLiteral(" is not set up: the address of its service is empty "
                                                                "in the settings, so no hosted blog can be created."));
        return;
    }
    const QString domain = cmbxDomains->currentIndex() >= 0 ? cmbxDomains->currentText() : QString();
    if (domain.isEmpty()) {
        lblStatus->setText(QStringLiteral("No blog domain could be read from the service, so no blog can be created."));
        return;
    }
    const TServiceSettings settings = Service;
    // Read out on the main thread and captured by value below, so the worker never reaches into a
    // widget.
    const QString user = edtUserName->text(), password = edtPassword->text(), title = edtBlogName->text(),
                  email = edtEmail->text();
    setWaiting(true, QStringLiteral("Creating the blog..."));
    m_tasks.Run<TCreated>(
        [=] {
            TCreateQuillboxBlog create(settings);
            TCreated r;
            r.status = create.CreateBlog(user, password, title, domain, email, QString(), r.address);
            // Title and Domain are read after CreateBlog has returned. created() uses them when
            // the user accepts the details of an existing blog.
            r.title = create.Title;
            r.domain = create.Domain;
            return r;
        },
        [this](TCreated &r) {
            // Comes before created(), which may write a reason into the status label; the other
            // way round, that text would be wiped at once.
            setWaiting(false, QString());
            if (isVisible()) // an answer after Cancel is dropped
                created(r.status, r.address, r.title, r.domain);
        });
}

// Handles the answer on the main thread. 201 and 200 go on to build the account and close the
// dialog; 409 and everything else return with the wizard still open and no account made.
void TfrmBlogSetupWizard::created(int status, const QString &address, const QString &title, const QString &domain)
{
    // Starts with what the user entered; accepting an existing blog replaces both values with
    // those from the service.
    QString blogName = edtBlogName->text();
    QString blogDomain = cmbxDomains->currentText();
    if (status == 201) {
        plat::ShowMessage(QStringLiteral("The Blog at ") + address + QStringLiteral(" was created successfully."));
    } else if (status == 200) {
        // Either answer leads on to the account below. Yes takes over the title and domain the
        // service reported, No keeps the typed name and the selected domain.
        const int answer = plat::AskQuestion(QStringLiteral("Quillbox has found an existing blog for ") + edtUserName->text()
                                                 + QStringLiteral(". Do you want to use these details?\n\n"
                                                                  "NOTE: You can only have one blog per username"),
                                             plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Information);
        if (answer == plat::mrYes) {
            blogName = title;
            blogDomain = domain;
        }
    } else if (status == 409) {
        const int answer = plat::AskQuestion(QStringLiteral("This blog already exists, do you want to choose another username?"),
                                             plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Warning);
        if (answer == plat::mrYes) {
            // Position 0 is page 1, where the user name is typed. FPosition has to be set before
            // ShowStep, which derives the buttons from it; the tint then shows which field to
            // change and goes away when Next accepts the page. With No the wizard stays on the
            // last page.
            FPosition = 0;
            ShowStep(FCurrentSteps[0]);
            edtUserName->setStyleSheet(RequiredTint);
        }
        return;
    } else {
        // Said on the window, so a refusal is not mistaken for nothing happening.
        lblStatus->setText(status == 0 ? QStringLiteral("The service could not be reached; no blog was created.")
                                       : QStringLiteral("The service refused to create the blog (%1).").arg(status));
        return;
    }
    // The field can still be edited while the service is working, so the age is parsed again. Text
    // that is no longer a number gives 0 here instead of an error, since the blog already exists
    // by now.
    bool ageOk = false;
    const int age = edtAge->text().trimmed().toInt(&ageOk);
    auto blog = std::make_unique<TAtomQuillboxBlog>();
    blog->UserName = edtUserName->text();
    blog->Password = edtPassword->text();
    blog->AuthorName = edtName->text();
    blog->AuthorEmail = edtEmail->text();
    blog->Name = blogName;
    blog->BlogUrl = QStringLiteral("http://") + edtUserName->text() + u'.' + blogDomain;
    blog->Link = address;
    blog->Description = mmDescription->toPlainText();
    const QString chosen = cmbxTemplates->currentIndex() >= 0 ? cmbxTemplates->currentData().toString() : QString();
    blog->Template = chosen.isEmpty() ? QStringLiteral("default") : chosen;
    blog->ItemsOnIndex = edtItemsOnIndex->text().toInt();
    blog->PingEnabled = chkPingEnabled->isChecked();
    blog->Profile.Age = ageOk ? age : 0;
    blog->Profile.Interests = edtInterests->text();
    blog->Profile.Location = edtLocation->text();
    blog->Profile.Url = edtUrl->text();
    blog->Profile.AboutMe = mmAboutMe->toPlainText();
    blog->Profile.Gender = uint8_t(cmbxGender->currentIndex() >= 0 ? cmbxGender->currentData().toInt() : 2);
    // The account is in place before done(1), so whoever reacts to the dialog closing can already
    // take it.
    FAccount = std::move(blog);
    done(1);
}

// Uses the fields as they stand, without checkPage; the port alone is checked first, because the
// chooser needs it as a number. The user name and password were entered on page 1, which comes
// earlier in the FTP steps.
void TfrmBlogSetupWizard::btnGetInitialDirectoriesClick()
{
    bool portOk = false;
    const int port = edtPort->text().trimmed().toInt(&portOk);
    if (!portOk) {
        plat::ShowError(QStringLiteral("'%1' is not a valid integer value").arg(edtPort->text().trimmed()));
        return;
    }
    TfrmShowFtpDirectories chooser(this);
    chooser.SetPassive(chkPassive->isChecked());
    chooser.SetUserName(edtUserName->text());
    chooser.SetPassword(edtPassword->text());
    chooser.SetHost(edtDomainName->text().trimmed());
    chooser.SetPort(port);
    chooser.SetTls(chkTls->isChecked(), FtpCaFile);
    // exec() blocks until the chooser closes. Unless it is accepted, the typed root directory
    // stays as it was.
    if (chooser.exec() == QDialog::Accepted)
        edtRootDirectory->setText(chooser.GetDirectory());
}
