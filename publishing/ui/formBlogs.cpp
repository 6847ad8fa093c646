/*
 * Runs the dialog that edits a list of blog accounts of three kinds: FTP, Blogger and hosted. One
 * set of boxes serves whichever account is shown; a Load method copies the account into them and
 * the matching Store method copies them back. The list rows hold raw account pointers, FSelected
 * is the row on show and FEdited is the account that OK writes to. Accounts made here belong to
 * FOwned. The list has to be filled through SetBlogSettings before the dialog first appears, and
 * the file is written by StoreEditorAndSave, not by OK.
 */
#include "publishing/ui/formBlogs.h"

#include "platform/ui/Prompter.h"
#include "platform/os/DataProtection.h"
#include "publishing/BlogAccountRules.h"
#include "publishing/BlogSettings.h"
#include "publishing/Blogs.h"
#include "publishing/ui/formBlogSetupWizard.h"
#include "publishing/ui/formCreateQuillboxBlog.h"
#include "publishing/ui/formEditTemplate.h"
#include "publishing/ui/formLanguageCodes.h"
#include "publishing/ui/formShowFtpDirectories.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QSignalBlocker>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace blog_rules;

namespace {

// Serves as the marker as well as the colour: untintAll recognises a tinted box by comparing its
// style sheet with this exact string, so a box that carries any other style is left alone.
const QString RequiredTint = QStringLiteral("background-color: rgb(255, 255, 211);");
// Position of the last entry in cmbPublishApi, after FTP (0), Blogger (1) and the hosted service
// (2). It stands for no choice yet, and cmbPublishApiChange does nothing for it. Adding a service
// in front of it means changing this number too.
constexpr int ChooseService = 3;

// The tab widget takes the page over, so nobody deletes it by hand. Pages are later hidden with
// setTabVisible and never removed, which is why setTabs can look them up with indexOf at any time.
QWidget *page(QTabWidget *tabs, const char *name, const QString &caption)
{
    auto *widget = new QWidget(tabs);
    widget->setObjectName(QString::fromLatin1(name));
    tabs->addTab(widget, caption);
    return widget;
}

// The object name is more than a label: tint finds the box to colour by that name, so it has to
// equal the name the field checks report for a failure.
QLineEdit *lineEdit(QWidget *parent, const char *name, bool secret = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPlainTextEdit *memo(QWidget *parent, const char *name)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Tab moves on to the next box instead of putting a tab character into the text, so the page
    // can be walked through by keyboard.
    edit->setTabChangesFocus(true);
    return edit;
}

QComboBox *languageBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(LanguageItems());
    box->setMaxVisibleItems(20);
    return box;
}

QFormLayout *formOn(QWidget *widget)
{
    auto *form = new QFormLayout(widget);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// Adding the widgets to the row's layout moves them from the page to the row as their parent.
// Recursive searches such as the ones in ClearEditor and tint still find them there.
QWidget *languageRow(QWidget *parent, QComboBox *box, QLineEdit *country, QLabel *codesLink)
{
    auto *row = new QWidget(parent);
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 1);
    layout->addWidget(new QLabel(QStringLiteral("Country code:"), row));
    country->setMaximumWidth(50);
    layout->addWidget(country);
    layout->addWidget(codesLink);
    return row;
}

QLabel *languageCodesLink(QWidget *parent, const char *name)
{
    // The href is only a token. As the label is not told to open links itself, a click raises
    // linkActivated, and buildPages connects that to the window with the codes.
    auto *link = new QLabel(QStringLiteral("<a href=\"codes\">language codes</a>"), parent);
    link->setObjectName(QString::fromLatin1(name));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return link;
}

} // namespace

TfrmBlogs::TfrmBlogs(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmBlogs"));
    setWindowTitle(QStringLiteral("Blogs"));
    setModal(true);
    resize(800, 560);
    // The widgets exist only after this call, so the gender entries have to be added below it.
    // Each entry carries its number as item data, and that number, not the position, is what
    // loadProfile and storeProfile exchange with the account.
    buildPages();
    cmbxGender->addItem(QStringLiteral("Male"), 0);
    cmbxGender->addItem(QStringLiteral("Female"), 1);
    cmbxGender->addItem(QStringLiteral("Secret"), 2);
    // -1 means that no list row is being edited; PutBlog then appends a row instead of replacing
    // one.
    FSelected = -1;
}

TfrmBlogs::~TfrmBlogs() = default;

// Creates every widget once and connects it. All are children of the dialog, directly or through a
// page, so Qt deletes them with it. The pages are only shown, hidden and refilled afterwards.
// Widgets used by several kinds of account, such as mmBlogDescription, sit on one page and keep
// working while that page is hidden.
void TfrmBlogs::buildPages()
{
    auto *outer = new QVBoxLayout(this);
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    outer->addWidget(splitter, 1);

    pnlBlogList = new QWidget(splitter);
    pnlBlogList->setObjectName(QStringLiteral("pnlBlogList"));
    auto *listLayout = new QVBoxLayout(pnlBlogList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(new QLabel(QStringLiteral("Blogs:"), pnlBlogList));
    lstbxBlogs = new QListWidget(pnlBlogList);
    lstbxBlogs->setObjectName(QStringLiteral("lstbxBlogs"));
    listLayout->addWidget(lstbxBlogs);
    // itemClicked comes from the user's mouse only. Selecting a row in code with setCurrentRow
    // loads nothing, so FormShow and btnDeleteClick call ShowBlog themselves.
    connect(lstbxBlogs, &QListWidget::itemClicked, this, [this] { lstbxBlogsClick(); });

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *serviceRow = new QHBoxLayout;
    serviceRow->addWidget(new QLabel(QStringLiteral("Publishing service:"), right));
    cmbPublishApi = new QComboBox(right);
    cmbPublishApi->setObjectName(QStringLiteral("cmbPublishApi"));
    cmbPublishApi->addItems({QStringLiteral("FTP"), QStringLiteral("Blogger"), QStringLiteral("Quillbox"),
                             QStringLiteral("Choose a service")});
    serviceRow->addWidget(cmbPublishApi, 1);
    rightLayout->addLayout(serviceRow);
    // activated is raised by the user's choice, not by setCurrentIndex. The Show...Pages methods
    // and ClearEditor can therefore set the entry without coming back through cmbPublishApiChange
    // and making another account.
    connect(cmbPublishApi, &QComboBox::activated, this, &TfrmBlogs::cmbPublishApiChange);

    pgBlogs = new QTabWidget(right);
    pgBlogs->setObjectName(QStringLiteral("pgBlogs"));
    rightLayout->addWidget(pgBlogs, 1);
    splitter->addWidget(pnlBlogList);
    splitter->addWidget(right);
    // Index 1 is the right side with the pages: it takes the extra width when the dialog grows,
    // while the account list keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({150, 650});

    // General: FTP
    tabGeneralFTP = page(pgBlogs, "tabGeneralFTP", QStringLiteral("  General  "));
    {
        QFormLayout *f = formOn(tabGeneralFTP);
        edtBlogName = lineEdit(tabGeneralFTP, "edtBlogName");
        edtBlogUrl = lineEdit(tabGeneralFTP, "edtBlogUrl");
        mmBlogDescription = memo(tabGeneralFTP, "mmBlogDescription");
        edtAuthorName = lineEdit(tabGeneralFTP, "edtAuthorName");
        edtAuthorEmail = lineEdit(tabGeneralFTP, "edtAuthorEmail");
        edtCopyright = lineEdit(tabGeneralFTP, "edtCopyright");
        cmbxLanguage = languageBox(tabGeneralFTP, "cmbxLanguage");
        edtCountryCode = lineEdit(tabGeneralFTP, "edtCountryCode");
        f->addRow(QStringLiteral("Blog name:"), edtBlogName);
        f->addRow(QStringLiteral("Blog url:"), edtBlogUrl);
        f->addRow(QStringLiteral("Blog description:"), mmBlogDescription);
        f->addRow(QStringLiteral("Author name:"), edtAuthorName);
        f->addRow(QStringLiteral("Author email:"), edtAuthorEmail);
        f->addRow(QStringLiteral("Copyright:"), edtCopyright);
        lblLanguageCodes = languageCodesLink(tabGeneralFTP, "lblLanguageCodes");
        f->addRow(QStringLiteral("Language:"),
                  languageRow(tabGeneralFTP, cmbxLanguage, edtCountryCode, lblLanguageCodes));
    }
    // General: Blogger
    tabGeneralBlogger = page(pgBlogs, "tabGeneralBlogger", QStringLiteral("  General  "));
    {
        QFormLayout *f = formOn(tabGeneralBlogger);
        edtBloggerBlogName = lineEdit(tabGeneralBlogger, "edtBloggerBlogName");
        edtBloggerBlogUrl = lineEdit(tabGeneralBlogger, "edtBloggerBlogUrl");
        f->addRow(QStringLiteral("Blog name:"), edtBloggerBlogName);
        auto *note = new QLabel(QStringLiteral("The blog name must be the same as the name of your blog on Blogger."),
                                tabGeneralBlogger);
        note->setWordWrap(true);
        f->addRow(QString(), note);
        f->addRow(QStringLiteral("Blog url:"), edtBloggerBlogUrl);
    }
    // General: hosted
    tabGeneralQuillbox = page(pgBlogs, "tabGeneralQuillbox", QStringLiteral("  General  "));
    {
        QFormLayout *f = formOn(tabGeneralQuillbox);
        edtQuillboxUserName = lineEdit(tabGeneralQuillbox, "edtQuillboxUserName");
        edtQuillboxPassword = lineEdit(tabGeneralQuillbox, "edtQuillboxPassword", true);
        edtQuillboxBlogUrl = lineEdit(tabGeneralQuillbox, "edtQuillboxBlogUrl");
        edtQuillboxBlogTitle = lineEdit(tabGeneralQuillbox, "edtQuillboxBlogTitle");
        edtHeaderImage = lineEdit(tabGeneralQuillbox, "edtHeaderImage");
        btnHeaderImage = new QPushButton(QStringLiteral("..."), tabGeneralQuillbox);
        btnHeaderImage->setObjectName(QStringLiteral("btnHeaderImage"));
        btnHeaderImage->setFixedWidth(30);
        auto *imageRow = new QWidget(tabGeneralQuillbox);
        imageRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *imageLayout = new QHBoxLayout(imageRow);
        imageLayout->setContentsMargins(0, 0, 0, 0);
        imageLayout->addWidget(edtHeaderImage, 1);
        imageLayout->addWidget(btnHeaderImage);
        edtQuillboxAuthorName = lineEdit(tabGeneralQuillbox, "edtQuillboxAuthorName");
        edtQuillboxAuthorEmail = lineEdit(tabGeneralQuillbox, "edtQuillboxAuthorEmail");
        edtQuillboxCopyright = lineEdit(tabGeneralQuillbox, "edtQuillboxCopyright");
        cmbxQuillboxLanguage = languageBox(tabGeneralQuillbox, "cmbxQuillboxLanguage");
        edtQuillboxCountryCode = lineEdit(tabGeneralQuillbox, "edtQuillboxCountryCode");
        lblCreateBlog = new QLabel(QStringLiteral("No hosted blog yet? Create one <a href=\"create\">here</a>."),
                                   tabGeneralQuillbox);
        lblCreateBlog->setObjectName(QStringLiteral("lblCreateBlog"));
        lblCreateBlog->setTextFormat(Qt::RichText);
        lblCreateBlog->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(lblCreateBlog, &QLabel::linkActivated, this, [this] { lblCreateBlogClick(); });
        f->addRow(QString(), lblCreateBlog);
        f->addRow(QStringLiteral("User name:"), edtQuillboxUserName);
        f->addRow(QStringLiteral("Password:"), edtQuillboxPassword);
        f->addRow(QStringLiteral("Blog url:"), edtQuillboxBlogUrl);
        f->addRow(QStringLiteral("Blog name:"), edtQuillboxBlogTitle);
        f->addRow(QStringLiteral("Header image:"), imageRow);
        f->addRow(QStringLiteral("Author name:"), edtQuillboxAuthorName);
        f->addRow(QStringLiteral("Author email:"), edtQuillboxAuthorEmail);
        f->addRow(QStringLiteral("Copyright:"), edtQuillboxCopyright);
        f->addRow(QStringLiteral("Language:"),
                  languageRow(tabGeneralQuillbox, cmbxQuillboxLanguage, edtQuillboxCountryCode,
                              lblQuillboxLanguageCodes = languageCodesLink(tabGeneralQuillbox, "lblQuillboxLanguageCodes")));
        connect(btnHeaderImage, &QPushButton::clicked, this, [this] {
            const QString file = QFileDialog::getOpenFileName(
                this, QStringLiteral("Choose an image for header"), QString(),
                QStringLiteral("All images (*.gif *.jpg *.jpeg *);;CompuServe GIF Image (*.gif);;JPEG Image File "
                               "(*.jpg);;JPEG Image File (*.jpeg)"));
            // A cancelled file dialog returns an empty string; the path already in the box then
            // stays.
            if (!file.isEmpty())
                edtHeaderImage->setText(file);
        });
    }
    // Look
    tabLook = page(pgBlogs, "tabLook", QStringLiteral("  Look  "));
    {
        QFormLayout *f = formOn(tabLook);
        cmbTemplates = new QComboBox(tabLook);
        cmbTemplates->setObjectName(QStringLiteral("cmbTemplates"));
        lblTemplateInfo = new QLabel(tabLook);
        lblTemplateInfo->setObjectName(QStringLiteral("lblTemplateInfo"));
        lblTemplateInfo->setTextFormat(Qt::RichText);
        lblTemplateInfo->setWordWrap(true);
        lblTemplateInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        imgTemplatePreview = new QLabel(tabLook);
        imgTemplatePreview->setObjectName(QStringLiteral("imgTemplatePreview"));
        imgTemplatePreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        btnEditTemplate = new QPushButton(QStringLiteral("Edit"), tabLook);
        btnEditTemplate->setObjectName(QStringLiteral("btnEditTemplate"));
        udItemsOnIndex = new QSpinBox(tabLook);
        udItemsOnIndex->setObjectName(QStringLiteral("udItemsOnIndex"));
        // The spin box clamps what it is given. An account stored with 0 items is shown with 1,
        // one with 80 is shown with 50, and the Store methods write that shown number back.
        udItemsOnIndex->setRange(1, 50);
        udItemsOnIndex->setValue(10);
        auto *templateRow = new QWidget(tabLook);
        auto *templateLayout = new QHBoxLayout(templateRow);
        templateLayout->setContentsMargins(0, 0, 0, 0);
        templateLayout->addWidget(cmbTemplates, 1);
        templateLayout->addWidget(btnEditTemplate);
        auto *details = new QWidget(tabLook);
        auto *detailsLayout = new QHBoxLayout(details);
        detailsLayout->setContentsMargins(0, 0, 0, 0);
        detailsLayout->addWidget(lblTemplateInfo, 1);
        detailsLayout->addWidget(imgTemplatePreview);
        f->addRow(QStringLiteral("Template:"), templateRow);
        f->addRow(QString(), details);
        f->addRow(QStringLiteral("No. of items on index page"), udItemsOnIndex);
        // currentIndexChanged is raised by changes made in code too, unlike activated. That is why
        // fillTemplates and selectTemplate block the box's signals while they work and then call
        // ShowTemplateInfo once themselves.
        connect(cmbTemplates, &QComboBox::currentIndexChanged, this, [this](int index) { ShowTemplateInfo(index); });
        connect(btnEditTemplate, &QPushButton::clicked, this, &TfrmBlogs::btnEditTemplateClick);
        // Both links are connected here because each General page has to be built first; the
        // hosted one is assigned inside the argument list of its languageRow call.
        connect(lblLanguageCodes, &QLabel::linkActivated, this, [this] { lblLanguageCodesClick(); });
        connect(lblQuillboxLanguageCodes, &QLabel::linkActivated, this, [this] { lblLanguageCodesClick(); });
    }
    // Connection
    tabConnection = page(pgBlogs, "tabConnection", QStringLiteral("  Connection  "));
    {
        auto *layout = new QVBoxLayout(tabConnection);
        grpFtp = new QGroupBox(QStringLiteral("FTP"), tabConnection);
        grpFtp->setObjectName(QStringLiteral("grpFtp"));
        QFormLayout *f = formOn(grpFtp);
        edtFtpUserName = lineEdit(grpFtp, "edtFtpUserName");
        edtFtpPassword = lineEdit(grpFtp, "edtFtpPassword", true);
        edtFtpHost = lineEdit(grpFtp, "edtFtpHost");
        edtFtpRootDir = lineEdit(grpFtp, "edtFtpRootDir");
        edtFtpPort = lineEdit(grpFtp, "edtFtpPort");
        edtFtpPort->setMaximumWidth(70);
        chkPassive = new QCheckBox(QStringLiteral("Passive"), grpFtp);
        chkPassive->setObjectName(QStringLiteral("chkPassive"));
        f->addRow(QStringLiteral("User name:"), edtFtpUserName);
        f->addRow(QStringLiteral("Password:"), edtFtpPassword);
        f->addRow(QStringLiteral("Domain name:"), edtFtpHost);
        btnFtpGetInitialDirectory = new QPushButton(QStringLiteral("Get"), grpFtp);
        btnFtpGetInitialDirectory->setObjectName(QStringLiteral("btnFtpGetInitialDirectory"));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line
        // edit could then press this one and open the folder chooser.
        btnFtpGetInitialDirectory->setAutoDefault(false);
        auto *rootRow = new QWidget(grpFtp);
        auto *rootLayout = new QHBoxLayout(rootRow);
        rootLayout->setContentsMargins(0, 0, 0, 0);
        rootLayout->addWidget(edtFtpRootDir, 1);
        rootLayout->addWidget(btnFtpGetInitialDirectory);
        f->addRow(QStringLiteral("Root folder:"), rootRow);
        connect(btnFtpGetInitialDirectory, &QPushButton::clicked, this, &TfrmBlogs::btnFtpGetInitialDirectoryClick);
        f->addRow(QStringLiteral("Port:"), edtFtpPort);
        f->addRow(QString(), chkPassive);
        chkFtpTls = new QCheckBox(QStringLiteral("Explicit TLS (AUTH TLS)"), grpFtp);
        chkFtpTls->setObjectName(QStringLiteral("chkFtpTls"));
        f->addRow(QString(), chkFtpTls);
        // A server with a certificate of its own (not from a public authority) is trusted through
        // the file of its certificate, never by switching the check off.
        edtFtpCaFile = lineEdit(grpFtp, "edtFtpCaFile");
        edtFtpCaFile->setPlaceholderText(QStringLiteral("the system's certificates"));
        btnFtpCaFile = new QPushButton(QStringLiteral("..."), grpFtp);
        btnFtpCaFile->setObjectName(QStringLiteral("btnFtpCaFile"));
        btnFtpCaFile->setAutoDefault(false);
        btnFtpCaFile->setMaximumWidth(30);
        auto *caRow = new QWidget(grpFtp);
        auto *caLayout = new QHBoxLayout(caRow);
        caLayout->setContentsMargins(0, 0, 0, 0);
        caLayout->addWidget(edtFtpCaFile, 1);
        caLayout->addWidget(btnFtpCaFile);
        f->addRow(QStringLiteral("Trusted CA file:"), caRow);
        // textEdited is raised by typing only, not by setText or clear. ClearEditor can therefore
        // empty the box and put FtpCaFile back into it without losing the value on the way.
        connect(edtFtpCaFile, &QLineEdit::textEdited, this, [this](const QString &text) { FtpCaFile = text.trimmed(); });
        connect(btnFtpCaFile, &QPushButton::clicked, this, [this] {
            const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Choose the trusted certificates"),
                                                              edtFtpCaFile->text(),
                                                              QStringLiteral("Certificates (*.pem *.crt *.cer);;All files (*)"));
            if (!file.isEmpty()) {
                edtFtpCaFile->setText(file);
                // Needed beside setText, which does not raise textEdited: without this line the
                // chosen file would be visible in the box but FtpCaFile would keep its former
                // value.
                FtpCaFile = file;
            }
        });
        grpBlogger = new QGroupBox(QStringLiteral("Blogger"), tabConnection);
        grpBlogger->setObjectName(QStringLiteral("grpBlogger"));
        QFormLayout *b = formOn(grpBlogger);
        edtBloggerUserName = lineEdit(grpBlogger, "edtBloggerUserName");
        edtBloggerPassword = lineEdit(grpBlogger, "edtBloggerPassword", true);
        b->addRow(QStringLiteral("User name:"), edtBloggerUserName);
        b->addRow(QStringLiteral("Password:"), edtBloggerPassword);
        layout->addWidget(grpFtp);
        layout->addWidget(grpBlogger);
        layout->addStretch(1);
    }
    // Blog roll
    tabBlogRoll = page(pgBlogs, "tabBlogRoll", QStringLiteral("  Blogroll  "));
    {
        auto *layout = new QHBoxLayout(tabBlogRoll);
        // The grid starts with one empty row to type into. loadBlogRoll, ClearEditor and
        // DeleteGridRow all keep at least one row in it, which eventFilter relies on.
        stgBlogRoll = new QTableWidget(1, 2, tabBlogRoll);
        stgBlogRoll->setObjectName(QStringLiteral("stgBlogRoll"));
        stgBlogRoll->setHorizontalHeaderLabels({QStringLiteral("Title"), QStringLiteral("Url")});
        stgBlogRoll->setColumnWidth(0, 180);
        stgBlogRoll->setColumnWidth(1, 186);
        stgBlogRoll->horizontalHeader()->setStretchLastSection(true);
        stgBlogRoll->verticalHeader()->setDefaultSectionSize(20);
        // Typing edits a cell at once; moving between cells does not open an editor, so Enter
        // reaches the grid.
        stgBlogRoll->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                     | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        stgBlogRoll->setSelectionBehavior(QAbstractItemView::SelectRows);
        stgBlogRoll->setSelectionMode(QAbstractItemView::SingleSelection);
        stgBlogRoll->setContextMenuPolicy(Qt::CustomContextMenu);
        // Lets eventFilter see key presses sent to the grid itself. While a cell editor is open it
        // has the focus, so its keys do not arrive there.
        stgBlogRoll->installEventFilter(this);
        layout->addWidget(stgBlogRoll, 1);
        auto *side = new QVBoxLayout;
        btnRollUp = new QPushButton(QStringLiteral("Up"), tabBlogRoll);
        btnRollUp->setObjectName(QStringLiteral("btnRollUp"));
        btnRollDown = new QPushButton(QStringLiteral("Down"), tabBlogRoll);
        btnRollDown->setObjectName(QStringLiteral("btnRollDown"));
        btnRollDelete = new QPushButton(QStringLiteral("Delete"), tabBlogRoll);
        btnRollDelete->setObjectName(QStringLiteral("btnRollDelete"));
        side->addWidget(btnRollUp);
        side->addWidget(btnRollDown);
        side->addWidget(btnRollDelete);
        side->addStretch(1);
        layout->addLayout(side);
        connect(btnRollUp, &QPushButton::clicked, this, [this] { MoveBlogRollRow(-1); });
        connect(btnRollDown, &QPushButton::clicked, this, [this] { MoveBlogRollRow(+1); });
        connect(btnRollDelete, &QPushButton::clicked, this, &TfrmBlogs::DeleteGridRow);
        // The menu's Delete runs the same method as the button and so acts on the grid's current
        // row; the position is used only to place the menu.
        connect(stgBlogRoll, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            QMenu menu(this);
            menu.addAction(QStringLiteral("Delete"), this, &TfrmBlogs::DeleteGridRow);
            // For a scrolling view the requested position is relative to its viewport, so it has
            // to be mapped from there; mapping from the grid would shift the menu by the headers.
            menu.exec(stgBlogRoll->viewport()->mapToGlobal(at));
        });
    }
    // Comments
    tabComments = page(pgBlogs, "tabComments", QStringLiteral("  Comments  "));
    {
        auto *layout = new QVBoxLayout(tabComments);
        auto *note = new QLabel(QStringLiteral("Comments written on the blog's pages arrive as e-mails in this mailbox; "
                                               "Quillbox collects them with \"Check Comments\"."),
                                tabComments);
        note->setWordWrap(true);
        layout->addWidget(note);
        chkEnableComments = new QCheckBox(QStringLiteral("Enable comments"), tabComments);
        chkEnableComments->setObjectName(QStringLiteral("chkEnableComments"));
        layout->addWidget(chkEnableComments);
        grpComments = new QGroupBox(QStringLiteral("Mailbox"), tabComments);
        grpComments->setObjectName(QStringLiteral("grpComments"));
        QFormLayout *f = formOn(grpComments);
        edtCommentsEmail = lineEdit(grpComments, "edtCommentsEmail");
        edtCommentsPassword = lineEdit(grpComments, "edtCommentsPassword", true);
        edtCommentsPop3 = lineEdit(grpComments, "edtCommentsPop3");
        f->addRow(QStringLiteral("E-mail:"), edtCommentsEmail);
        f->addRow(QStringLiteral("Password:"), edtCommentsPassword);
        f->addRow(QStringLiteral("POP3 server:"), edtCommentsPop3);
        layout->addWidget(grpComments);
        layout->addStretch(1);
        // toggled is raised only when the state really changes. Unchecking a box that is already
        // unchecked does nothing here, so ClearEditor and LoadFtpBlog also set the group's state
        // directly.
        connect(chkEnableComments, &QCheckBox::toggled, grpComments, &QWidget::setEnabled);
    }
    // Ping
    tabPing = page(pgBlogs, "tabPing", QStringLiteral("  Ping  "));
    {
        auto *layout = new QVBoxLayout(tabPing);
        chkPingEnabled = new QCheckBox(QStringLiteral("Ping enabled"), tabPing);
        chkPingEnabled->setObjectName(QStringLiteral("chkPingEnabled"));
        auto *serverRow = new QHBoxLayout;
        auto *serverLabel = new QLabel(QStringLiteral("Ping server:"), tabPing);
        edtPingServer = lineEdit(tabPing, "edtPingServer");
        edtPingServer->setPlaceholderText(QStringLiteral("rpc.example.org or http://host:port/path"));
        serverLabel->setBuddy(edtPingServer);
        serverRow->addWidget(serverLabel);
        serverRow->addWidget(edtPingServer, 1);
        lstPingServices = new QListWidget(tabPing);
        lstPingServices->setObjectName(QStringLiteral("lstPingServices"));
        lstPingServices->addItem(QStringLiteral("Weblog update service (weblogUpdates.ping)"));
        // The list only shows which kind of ping is sent; being disabled, it offers nothing to
        // choose.
        lstPingServices->setEnabled(false);
        lstPingServices->setMaximumHeight(80);
        auto *pingNote = new QLabel(QStringLiteral("After publishing, every blog with pings enabled is announced to this "
                                                   "server (all blogs share it)."),
                                    tabPing);
        pingNote->setWordWrap(true);
        layout->addWidget(chkPingEnabled);
        layout->addLayout(serverRow);
        layout->addWidget(pingNote);
        layout->addWidget(lstPingServices);
        // The server belongs to the program rather than to an account, so it goes to PingServer as
        // it is typed and no Store method touches it. As with the CA file, text set by ClearEditor
        // does not come through here.
        connect(edtPingServer, &QLineEdit::textEdited, this, [this](const QString &text) { PingServer = text.trimmed(); });
        layout->addStretch(1);
    }
    // Profile
    tabProfile = page(pgBlogs, "tabProfile", QStringLiteral("  Profile  "));
    {
        QFormLayout *f = formOn(tabProfile);
        edtAge = lineEdit(tabProfile, "edtAge");
        edtAge->setMaximumWidth(60);
        // Still empty here; the constructor adds the entries once buildPages has returned.
        cmbxGender = new QComboBox(tabProfile);
        cmbxGender->setObjectName(QStringLiteral("cmbxGender"));
        edtLocation = lineEdit(tabProfile, "edtLocation");
        edtLongitude = lineEdit(tabProfile, "edtLongitude");
        edtLatitude = lineEdit(tabProfile, "edtLatitude");
        edtInterests = lineEdit(tabProfile, "edtInterests");
        edtProfileUrl = lineEdit(tabProfile, "edtProfileUrl");
        edtNickname = lineEdit(tabProfile, "edtNickname");
        mmAboutMe = memo(tabProfile, "mmAboutMe");
        mmAboutMe->setMaximumHeight(70);
        chkPublishOpml = new QCheckBox(QStringLiteral("Publish OPML"), tabProfile);
        chkPublishOpml->setObjectName(QStringLiteral("chkPublishOpml"));
        chkPublishFavorites = new QCheckBox(QStringLiteral("Publish Favorites"), tabProfile);
        chkPublishFavorites->setObjectName(QStringLiteral("chkPublishFavorites"));
        chkPublishMostRead = new QCheckBox(QStringLiteral("Publish most read blogs"), tabProfile);
        chkPublishMostRead->setObjectName(QStringLiteral("chkPublishMostRead"));
        auto *gps = new QWidget(tabProfile);
        gps->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *gpsLayout = new QHBoxLayout(gps);
        gpsLayout->setContentsMargins(0, 0, 0, 0);
        gpsLayout->addWidget(edtLongitude);
        gpsLayout->addWidget(new QLabel(QStringLiteral("Latitude:"), gps));
        gpsLayout->addWidget(edtLatitude);
        f->addRow(QStringLiteral("Age:"), edtAge);
        f->addRow(QStringLiteral("Gender:"), cmbxGender);
        f->addRow(QStringLiteral("Location:"), edtLocation);
        f->addRow(QStringLiteral("Longitude:"), gps);
        f->addRow(QStringLiteral("Interests:"), edtInterests);
        f->addRow(QStringLiteral("Url:"), edtProfileUrl);
        f->addRow(QStringLiteral("Nickname:"), edtNickname);
        f->addRow(QStringLiteral("About me:"), mmAboutMe);
        f->addRow(QString(), chkPublishOpml);
        f->addRow(QString(), chkPublishFavorites);
        f->addRow(QString(), chkPublishMostRead);
    }

    auto *buttons = new QHBoxLayout;
    btnNew = new QPushButton(QStringLiteral("New"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Keeps Enter in a line edit from being taken as a press of one of these four, for example OK
    // before the form is complete.
    for (QPushButton *button : {btnNew, btnDelete, btnOk, btnCancel})
        button->setAutoDefault(false);
    buttons->addWidget(btnNew);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
    connect(btnNew, &QPushButton::clicked, this, &TfrmBlogs::btnNewClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmBlogs::btnDeleteClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmBlogs::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBlogs::btnCancelClick);
}

// ---- setters ----

void TfrmBlogs::SetBlogSettings(TBlogSettings *settings)
{
    // The rows keep pointers into this settings object, not copies, so it has to outlive the
    // dialog's use of them, and storing the pages changes its accounts directly. A null argument
    // just leaves the list empty.
    FSettings = settings;
    lstbxBlogs->clear();
    if (!settings)
        return;
    for (int i = 0; i < settings->Blogs.Count(); ++i) {
        TCustomBlog *blog = settings->Blogs.GetItem(i);
        auto *item = new QListWidgetItem(blog->Name, lstbxBlogs);
        // The pointer is converted to void* from TCustomBlog* and has to be read back as
        // TCustomBlog*, as ListedBlogs does. Putting a pointer of a derived type in directly would
        // break that pairing.
        item->setData(Qt::UserRole, QVariant::fromValue<void *>(blog));
    }
}

// Has to be called before the first show, since FormShow looks for this account in the list only
// once. When it is not listed, the first row is shown instead and FEdited is set anew by loading
// that row.
void TfrmBlogs::SetSelectedBlog(TCustomBlog *blog)
{
    FSelectedBlog = blog;
    FEdited = blog;
}

void TfrmBlogs::SetApiImages(const QVector<QIcon> &images)
{
    FImages = images;
    // Which image goes to which service: entry 0 (FTP) takes image 1, entry 1 (Blogger) image 0
    // and entry 2 (hosted) image 5. With a shorter vector, say of 2 images, the hosted entry
    // simply gets no icon.
    const int indexes[] = {1, 0, 5};
    for (int i = 0; i < 3; ++i)
        if (indexes[i] < images.size())
            cmbPublishApi->setItemIcon(i, images[indexes[i]]);
}

// The list widget is the only record of which accounts exist and in what order. The result follows
// the rows, so FSelected can be used as an index into it as long as the list is unchanged.
std::vector<TCustomBlog *> TfrmBlogs::ListedBlogs() const
{
    std::vector<TCustomBlog *> blogs;
    for (int i = 0; i < lstbxBlogs->count(); ++i)
        blogs.push_back(static_cast<TCustomBlog *>(lstbxBlogs->item(i)->data(Qt::UserRole).value<void *>()));
    return blogs;
}

// Takes ownership and returns a raw pointer for the list and FEdited. The account stays alive as
// long as FOwned holds it, even when its row is deleted or another account takes its place, so
// those pointers do not dangle meanwhile.
TCustomBlog *TfrmBlogs::adopt(std::unique_ptr<TCustomBlog> blog)
{
    FOwned.push_back(std::move(blog));
    return FOwned.back().get();
}

// ---- showing ----

void TfrmBlogs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt also sends a show event when a minimised window comes back. Without this flag FormShow
    // would run again then and wipe what the user has typed.
    if (!FShowing) {
        FShowing = true;
        FormShow();
    }
}

// ClearEditor has to come first, because it resets the selection and FSelected that ShowBlog then
// sets. With an empty list the dialog stays as ClearEditor leaves it: all three General pages on
// view and no service chosen.
void TfrmBlogs::FormShow()
{
    ClearEditor();
    const std::vector<TCustomBlog *> blogs = ListedBlogs();
    if (!blogs.empty()) {
        int entry = 0;
        for (size_t i = 0; i < blogs.size(); ++i)
            if (blogs[i] == FSelectedBlog)
                entry = int(i);
        lstbxBlogs->setCurrentRow(entry);
        ShowBlog(entry);
    }
    updateListPanel();
}

// The list and its Delete button appear from two accounts on. With one account or none there is
// nothing to switch between, so both are hidden; call this after each change in the number of
// rows.
void TfrmBlogs::updateListPanel()
{
    const bool several = lstbxBlogs->count() > 1;
    pnlBlogList->setVisible(several);
    btnDelete->setVisible(several);
}

// Decides which pages go with a service. An FTP account gets all the common pages; a hosted one
// goes without Connection and Comments; a Blogger one has only its General page, Connection, Ping
// and Profile. Passing true three times is the state before a choice.
void TfrmBlogs::setTabs(bool ftp, bool blogger, bool hosted)
{
    pgBlogs->setTabVisible(pgBlogs->indexOf(tabGeneralFTP), ftp);
    pgBlogs->setTabVisible(pgBlogs->indexOf(tabGeneralBlogger), blogger);
    pgBlogs->setTabVisible(pgBlogs->indexOf(tabGeneralQuillbox), hosted);
    // Before a service is chosen the three General pages show side by side: each is named by its service.
    const bool several = int(ftp) + int(blogger) + int(hosted) > 1;
    pgBlogs->setTabText(pgBlogs->indexOf(tabGeneralFTP), several ? QStringLiteral("FTP") : QStringLiteral("General"));
    pgBlogs->setTabText(pgBlogs->indexOf(tabGeneralBlogger), several ? QStringLiteral("Blogger") : QStringLiteral("General"));
    pgBlogs->setTabText(pgBlogs->indexOf(tabGeneralQuillbox), several ? QStringLiteral("Hosted") : QStringLiteral("General"));
    pgBlogs->setTabVisible(pgBlogs->indexOf(tabLook), ftp || hosted);
    pgBlogs->setTabVisible(pgBlogs->indexOf(tabConnection), ftp || blogger);
    pgBlogs->setTabVisible(pgBlogs->indexOf(tabBlogRoll), ftp || hosted);
    pgBlogs->setTabVisible(pgBlogs->indexOf(tabComments), ftp);
    pgBlogs->setTabVisible(pgBlogs->indexOf(tabPing), true);
    pgBlogs->setTabVisible(pgBlogs->indexOf(tabProfile), true);
    // Connection is shared by two services. For FTP alone only the first group is visible and for
    // Blogger alone only the second; with all three flags set both are, and for a hosted account
    // the page itself is hidden.
    grpFtp->setVisible(ftp || !blogger);
    grpBlogger->setVisible(blogger || !ftp);
}

void TfrmBlogs::fillTemplates(bool xslt)
{
    // The templates of the kind; an account's template is kept by its file name, which the
    // publishing run looks up in the templates folder.
    const QSignalBlocker quiet(cmbTemplates);
    cmbTemplates->clear();
    // The combo box is filled in the order of FTemplates, so a box index is also an index into
    // that vector; templateAt depends on it. Replacing the vector ends the life of what the
    // previous one held alone, so pointers from templateAt should not be kept across this call.
    FTemplates = FTemplateUtil.GetTemplates(TemplatesFolder(), xslt);
    for (const auto &entry : FTemplates)
        cmbTemplates->addItem(entry.Name, QFileInfo(entry.Template->FilePath).fileName());
    cmbTemplates->setCurrentIndex(FTemplates.empty() ? -1 : 0);
    ShowTemplateInfo(cmbTemplates->currentIndex());
}

// Compares file names only, ignoring case and folder: a stored "old/Blue.htm" matches an entry for
// "blue.htm". With three templates listed and a stored "gone.htm", that name is appended as entry
// 3. FTemplates has no element 3, so templateAt gives null, the details stay empty and Edit is
// disabled, yet chosenTemplate still returns "gone.htm". With no templates and no stored name,
// nothing is selected.
void TfrmBlogs::selectTemplate(const QString &stored)
{
    const QSignalBlocker quiet(cmbTemplates);
    const QString fileName = QFileInfo(stored.trimmed()).fileName();
    int found = -1;
    for (int i = 0; i < cmbTemplates->count() && found < 0; ++i)
        if (cmbTemplates->itemData(i).toString().compare(fileName, Qt::CaseInsensitive) == 0)
            found = i;
    // A template that is no longer listed (deleted, or of the other kind) stays the account's
    // until another is chosen. "default" names no file, and a site cannot be built from it: such
    // an account is shown with the first template, which OK then stores.
    const bool none = fileName.isEmpty() || fileName.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0;
    if (found < 0 && none && cmbTemplates->count() > 0) {
        found = 0;
    } else if (found < 0 && !none) {
        cmbTemplates->addItem(fileName, fileName);
        found = cmbTemplates->count() - 1;
    }
    cmbTemplates->setCurrentIndex(found);
    ShowTemplateInfo(found);
}

// The parts are joined without a separator, so DataFolder has to end in one. The same holds for
// the other paths built from it here.
QString TfrmBlogs::TemplatesFolder() const { return DataFolder + QStringLiteral("publish/templates/"); }

// Returns null for -1 (nothing selected) and for the extra entry selectTemplate may append, so
// callers have to test the result. The pointer is borrowed from FTemplates.
const TqxBlogTemplate *TfrmBlogs::templateAt(int index) const
{
    return index >= 0 && index < int(FTemplates.size()) ? FTemplates[size_t(index)].Template.get() : nullptr;
}

void TfrmBlogs::ShowTemplateInfo(int index)
{
    const TqxBlogTemplate *shown = templateAt(index);
    btnEditTemplate->setEnabled(shown != nullptr);
    // Cleared before anything else, so that a template without a usable thumbnail does not keep
    // showing the picture of the one before it.
    imgTemplatePreview->clear();
    if (!shown) {
        lblTemplateInfo->clear();
        return;
    }
    lblTemplateInfo->setText(TemplateDetailsHtml(*shown));
    const QPixmap preview(shown->Thumbnail);
    // The picture is fitted into 160 by 120 without distortion: one of 800 by 600 fills it, one of
    // 400 by 200 becomes 160 by 80.
    if (!shown->Thumbnail.isEmpty() && !preview.isNull())
        imgTemplatePreview->setPixmap(preview.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmBlogs::btnEditTemplateClick()
{
    const TqxBlogTemplate *chosen = templateAt(cmbTemplates->currentIndex());
    if (!chosen)
        return;
    // Modeless, as a window of this dialog so that it takes input while the dialog runs; it
    // deletes itself when closed.
    auto *editor = new TfrmEditTemplate(this);
    editor->setWindowFlag(Qt::Window);
    editor->FilePath = chosen->FilePath;
    editor->TemplatesFolder = TemplatesFolder();
    editor->show();
}

// Serves the links on both General pages. The window is modeless and a child of this dialog, which
// destroys it at the latest when it is destroyed itself.
void TfrmBlogs::lblLanguageCodesClick()
{
    auto *codes = new TfrmLanguageCodes(DataFolder, this);
    codes->setWindowFlag(Qt::Window);
    codes->show();
}

// Reads the file name kept as item data, not the visible template name. With nothing selected it
// returns "default", the word selectTemplate treats as no template.
QString TfrmBlogs::chosenTemplate() const
{
    const QString name = cmbTemplates->currentIndex() >= 0 ? cmbTemplates->currentData().toString() : QString();
    return name.isEmpty() ? QStringLiteral("default") : name;
}

// Turns the pages over to FTP and sets FEdited to a new, unlisted account. The boxes are not
// cleared, so text typed before a change of service stays. FSelected is kept as well: on OK the
// new account takes over the selected row, or is appended when there is none. LoadFtpBlog also
// calls this, and afterwards points FEdited at the account it loads.
void TfrmBlogs::ShowFtpPages()
{
    setTabs(true, false, false);
    pgBlogs->setCurrentWidget(tabGeneralFTP);
    FKind = KindFtp;
    cmbPublishApi->setCurrentIndex(0);
    fillTemplates(false);
    FEdited = adopt(std::make_unique<TFtpBlog>());
}

// With an account given, that one becomes FEdited; with null a new one is made. The template list
// is not filled because the Look page is hidden for this kind.
void TfrmBlogs::ShowBloggerPages(TBloggerBlog *loaded)
{
    setTabs(false, true, false);
    pgBlogs->setCurrentWidget(tabGeneralBlogger);
    FKind = KindBlogger;
    cmbPublishApi->setCurrentIndex(1);
    FEdited = loaded ? static_cast<TCustomBlog *>(loaded) : adopt(std::make_unique<TBloggerBlog>());
}

void TfrmBlogs::ShowQuillboxPages()
{
    setTabs(false, false, true);
    pgBlogs->setCurrentWidget(tabGeneralQuillbox);
    FKind = KindQuillbox;
    cmbPublishApi->setCurrentIndex(2);
    // Hosted accounts use the other family of templates: true here, where ShowFtpPages passes
    // false. The call has to precede selectTemplate, which searches the list filled by it.
    fillTemplates(true);
    FEdited = adopt(std::make_unique<TAtomQuillboxBlog>());
}

// Runs only for a choice made by the user. The numbers are the order in which buildPages adds the
// entries; the last one, which names no service, leaves pages and account as they are.
void TfrmBlogs::cmbPublishApiChange(int index)
{
    switch (index) {
    case 0:
        ShowFtpPages();
        break;
    case 1:
        ShowBloggerPages();
        break;
    case 2:
        ShowQuillboxPages();
        break;
    default:
        break;
    }
}

// findChildren searches recursively and also reaches into child windows, hence the window() tests.
// The line edit inside the spin box is skipped, since clearing it would leave the number blank.
// FEdited is not changed here; a caller that starts a new account has to call one of the
// Show...Pages methods afterwards.
void TfrmBlogs::ClearEditor()
{
    // The pages' boxes only: an open template editor is a window of this dialog too.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        if (edit->window() == this && edit->parent() != cmbTemplates && !qobject_cast<QSpinBox *>(edit->parentWidget()))
            edit->clear();
    for (QPlainTextEdit *edit : findChildren<QPlainTextEdit *>())
        if (edit->window() == this)
            edit->clear();
    // Starting values for a new FTP account, set after the loop above has emptied every box: the
    // server's root folder and the standard FTP port.
    edtFtpRootDir->setText(QStringLiteral("/"));
    edtFtpPort->setText(QStringLiteral("21"));
    // The program's settings stay on screen whatever account is shown.
    edtFtpCaFile->setText(FtpCaFile);
    edtPingServer->setText(PingServer);
    for (QCheckBox *box : {chkPassive, chkFtpTls, chkEnableComments, chkPingEnabled, chkPublishOpml, chkPublishFavorites,
                           chkPublishMostRead})
        box->setChecked(false);
    // Set directly because the boxes may have been unchecked already, in which case no toggled
    // signal arrives to disable the group.
    grpComments->setEnabled(false);
    cmbxLanguage->setCurrentIndex(0);
    cmbxQuillboxLanguage->setCurrentIndex(-1);
    cmbxGender->setCurrentIndex(0);
    stgBlogRoll->clearContents();
    stgBlogRoll->setRowCount(1);
    // Does not raise activated, so no account is made; the user now has to choose a service, or
    // the caller shows one.
    cmbPublishApi->setCurrentIndex(ChooseService);
    setTabs(true, true, true);
    lstbxBlogs->clearSelection();
    lstbxBlogs->setCurrentRow(-1);
    FSelected = -1;
    untintAll();
}

void TfrmBlogs::lstbxBlogsClick()
{
    const int row = lstbxBlogs->currentRow();
    if (row >= 0)
        ShowBlog(row);
}

// Sets FSelected first, so that later storing goes to this row, then loads according to Kind. The
// casts rest on Kind telling the real class; a new kind needs a case here and in storeInto. An
// entry outside the list is ignored and the current state stays.
void TfrmBlogs::ShowBlog(int entry)
{
    const std::vector<TCustomBlog *> blogs = ListedBlogs();
    if (entry < 0 || entry >= int(blogs.size()))
        return;
    FSelected = entry;
    TCustomBlog *blog = blogs[size_t(entry)];
    untintAll();
    switch (blog->Kind()) {
    case TBlogKind::Ftp:
        LoadFtpBlog(static_cast<TFtpBlog &>(*blog));
        break;
    case TBlogKind::AtomQuillbox:
        LoadQuillboxBlog(static_cast<TAtomQuillboxBlog &>(*blog));
        break;
    case TBlogKind::Blogger:
        LoadBloggerBlog(static_cast<TBloggerBlog &>(*blog));
        break;
    default:
        break; // an Atom API account is listed, never edited here
    }
}

// ---- loading ----

void TfrmBlogs::loadLanguage(const QString &stored, QComboBox *box, QLineEdit *country)
{
    // The choice is made against the entries the box really holds, so the index that comes back
    // fits this box. Without a country in the stored language, the country box is emptied rather
    // than left with the previous account's text.
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    const LanguageChoice choice = ChoiceFromLanguage(stored, items);
    box->setCurrentIndex(choice.item);
    country->setText(choice.hasCountry ? choice.country : QString());
}

// withSiteFields may be true only for an account derived from TQuillboxBlog, because the cast
// below is unchecked. The FTP and hosted loaders pass true and the Blogger loader false;
// storeProfile has to be called with the same value for the same kind.
void TfrmBlogs::loadProfile(const TCustomBlog &blog, bool withSiteFields)
{
    const TBlogProfile &p = blog.Profile;
    edtAge->setText(QString::number(p.Age));
    edtLocation->setText(p.Location);
    // A stored number without an entry gives -1 and an empty gender box. If it stays empty,
    // storeProfile writes 2, the number of "Secret".
    const int gender = cmbxGender->findData(int(p.Gender));
    cmbxGender->setCurrentIndex(gender);
    edtLongitude->setText(QString::number(p.Gps.Longitude));
    edtLatitude->setText(QString::number(p.Gps.Latitude));
    mmAboutMe->setPlainText(p.AboutMe);
    edtInterests->setText(p.Interests);
    if (!withSiteFields)
        return;
    const auto &site = static_cast<const TQuillboxBlog &>(blog);
    chkPublishOpml->setChecked(site.PublishOpml);
    chkPublishFavorites->setChecked(site.PublishFavorites);
    chkPublishMostRead->setChecked(site.PublishMostRead);
    edtProfileUrl->setText(p.Url);
    edtNickname->setText(p.NickName);
}

// Entries whose address has fewer than two characters are skipped. That also drops the blank rows
// storeBlogRoll writes: two links fill a grid of three rows, which are stored as three entries,
// and the next load skips the third and adds a fresh empty row. An account may have no roll at
// all, which leaves just the empty row.
void TfrmBlogs::loadBlogRoll(TQuillboxBlog &blog)
{
    stgBlogRoll->clearContents();
    stgBlogRoll->setRowCount(1);
    int row = 0;
    if (blog.BlogRoll) {
        for (int i = 0; i < blog.BlogRoll->Count(); ++i) {
            const TBlogRollEntry *entry = blog.BlogRoll->GetItem(i);
            if (entry->Url.trimmed().size() < 2)
                continue;
            // The row has to exist before its cells are set, as setItem cannot place an item
            // outside the grid.
            stgBlogRoll->setRowCount(row + 1);
            stgBlogRoll->setItem(row, 0, new QTableWidgetItem(entry->Title));
            stgBlogRoll->setItem(row, 1, new QTableWidgetItem(entry->Url));
            ++row;
        }
    }
    stgBlogRoll->setRowCount(row + 1); // an empty row always follows
}

namespace {

// A stored password that could not be read here: the box says so; left empty, the stored value
// is kept.
void showKept(QLineEdit *box, const QString &kept)
{
    // A placeholder shows only while the box is empty, so it vanishes as soon as a password is
    // typed. Passing an empty value matters too: it removes the note left by the account shown
    // before.
    box->setPlaceholderText(kept.isEmpty() ? QString()
                                           : QStringLiteral("Stored password unreadable here: type it again"));
}

} // namespace

void TfrmBlogs::LoadFtpBlog(TFtpBlog &blog)
{
    // Has to come first: it fills the template list that selectTemplate searches below, and it
    // points FEdited at a new account, which the last line of this method replaces.
    ShowFtpPages();
    chkEnableComments->setChecked(blog.CommentsEnabled);
    grpComments->setEnabled(blog.CommentsEnabled);
    edtCommentsEmail->setText(blog.CommentsEmail);
    edtCommentsPassword->setText(blog.CommentsPassword);
    showKept(edtCommentsPassword, blog.KeptCommentsPassword);
    edtCommentsPop3->setText(blog.CommentsPop3);
    edtAuthorName->setText(blog.AuthorName);
    edtAuthorEmail->setText(blog.AuthorEmail);
    edtCopyright->setText(blog.Copyright);
    edtFtpHost->setText(blog.HostName);
    edtFtpRootDir->setText(blog.InitialDir);
    edtFtpUserName->setText(blog.UserName);
    edtFtpPassword->setText(blog.Password);
    showKept(edtFtpPassword, blog.KeptPassword);
    edtFtpPort->setText(QString::number(blog.Port));
    chkPassive->setChecked(blog.Passive);
    chkFtpTls->setChecked(blog.UseTls);
    selectTemplate(blog.Template);
    udItemsOnIndex->setValue(blog.ItemsOnIndex);
    edtBlogName->setText(blog.Name);
    // The address as the user typed it is preferred. Link, which StoreFtpBlog writes in normalised
    // form, is the fallback for an account without one.
    edtBlogUrl->setText(blog.BlogUrl.isEmpty() ? blog.Link : blog.BlogUrl);
    loadProfile(blog, true);
    chkPingEnabled->setChecked(blog.PingEnabled);
    loadLanguage(blog.Language, cmbxLanguage, edtCountryCode);
    mmBlogDescription->setPlainText(blog.Description);
    loadBlogRoll(blog);
    // The account itself is edited, so what the pages do not show (last publishing, ...) stays.
    FEdited = &blog;
}

void TfrmBlogs::LoadQuillboxBlog(TAtomQuillboxBlog &blog)
{
    ShowQuillboxPages();
    edtQuillboxAuthorName->setText(blog.AuthorName);
    edtQuillboxAuthorEmail->setText(blog.AuthorEmail);
    edtQuillboxCopyright->setText(blog.Copyright);
    edtQuillboxUserName->setText(blog.UserName);
    edtQuillboxPassword->setText(blog.Password);
    showKept(edtQuillboxPassword, blog.KeptPassword);
    selectTemplate(blog.Template);
    edtQuillboxBlogTitle->setText(blog.Name);
    edtQuillboxBlogUrl->setText(blog.Link);
    loadProfile(blog, true);
    edtHeaderImage->setText(blog.HeaderImage);
    udItemsOnIndex->setValue(blog.ItemsOnIndex);
    chkPingEnabled->setChecked(blog.PingEnabled);
    loadLanguage(blog.Language, cmbxQuillboxLanguage, edtQuillboxCountryCode);
    // The description box is on the FTP General page, hidden for a hosted account. It is filled
    // all the same because StoreQuillboxBlog reads it; otherwise the account would be stored with
    // another one's description.
    mmBlogDescription->setPlainText(blog.Description);
    loadBlogRoll(blog);
    FEdited = &blog;
}

void TfrmBlogs::LoadBloggerBlog(TBloggerBlog &blog)
{
    ShowBloggerPages(&blog);
    edtBloggerUserName->setText(blog.UserName);
    edtBloggerPassword->setText(blog.Password);
    showKept(edtBloggerPassword, blog.KeptPassword);
    edtBloggerBlogName->setText(blog.Name);
    edtBloggerBlogUrl->setText(blog.Link);
    chkPingEnabled->setChecked(blog.PingEnabled);
    mmBlogDescription->setPlainText(blog.Description);
    // The hidden boxes a Blogger account is stored from hold its own values, not another account's.
    edtCopyright->setText(blog.Copyright);
    edtAuthorName->setText(blog.AuthorName);
    edtAuthorEmail->setText(blog.AuthorEmail);
    loadProfile(blog, false);
    // A Blogger account shows no blog roll. The rows of the account viewed before are removed so
    // that they are not stored if the user then switches to a service that has one.
    stgBlogRoll->clearContents();
    stgBlogRoll->setRowCount(1);
}

// ---- storing ----

void TfrmBlogs::storeProfile(TCustomBlog &blog, bool withSiteFields)
{
    TBlogProfile &p = blog.Profile;
    p.Age = LenientInt(edtAge->text());
    // An empty gender box is stored as 2, "Secret", so the number written is one of the three the
    // constructor offers.
    p.Gender = uint8_t(cmbxGender->currentIndex() >= 0 ? cmbxGender->currentData().toInt() : 2);
    p.Location = edtLocation->text();
    p.Interests = edtInterests->text();
    p.Gps.Longitude = LenientFloat(edtLongitude->text());
    p.Gps.Latitude = LenientFloat(edtLatitude->text());
    p.AboutMe = mmAboutMe->toPlainText();
    // Url and nickname are left out for Blogger as well: loadProfile does not fill their boxes for
    // that kind, so they could still hold another account's values.
    if (!withSiteFields)
        return;
    auto &site = static_cast<TQuillboxBlog &>(blog);
    p.Url = edtProfileUrl->text();
    p.NickName = edtNickname->text();
    site.PublishOpml = chkPublishOpml->isChecked();
    site.PublishMostRead = chkPublishMostRead->isChecked();
    site.PublishFavorites = chkPublishFavorites->isChecked();
}

// Rebuilds the roll from the grid in its present order. Each row becomes an entry, blank ones
// included; loadBlogRoll filters those out again. With rows A, B and an empty one, the sort
// indexes are 1, 2 and 3.
void TfrmBlogs::storeBlogRoll(TQuillboxBlog &blog)
{
    TBlogRoll *roll = blog.EnsureBlogRoll();
    roll->Clear();
    for (int row = 0; row < stgBlogRoll->rowCount(); ++row) {
        TBlogRollEntry *entry = roll->AddEntry();
        // item returns null for a cell nobody has filled; it counts as empty text.
        const QTableWidgetItem *title = stgBlogRoll->item(row, 0);
        const QTableWidgetItem *url = stgBlogRoll->item(row, 1);
        entry->Title = title ? title->text() : QString();
        entry->Url = url ? url->text() : QString();
        entry->SortIndex = row + 1; // the grid's first row below its header
    }
}

// Copies the FTP pages into the account without checking them; CheckFtpBlog reads the boxes
// separately. Fields without a box are not touched, and that includes the kept passwords, about
// which showKept puts its note into the box.
void TfrmBlogs::StoreFtpBlog(TFtpBlog &blog)
{
    blog.Name = edtBlogName->text().trimmed();
    // The same box feeds two fields: Link gets the normalised form and BlogUrl the text as typed,
    // which LoadFtpBlog shows again.
    blog.Link = NormaliseLink(edtBlogUrl->text().trimmed());
    blog.BlogUrl = edtBlogUrl->text().trimmed();
    blog.Description = mmBlogDescription->toPlainText();
    blog.Copyright = edtCopyright->text();
    blog.AuthorName = edtAuthorName->text().trimmed();
    blog.AuthorEmail = edtAuthorEmail->text().trimmed();
    blog.Language = LanguageFromChoice(cmbxLanguage->currentText(), edtCountryCode->text());
    blog.UserName = edtFtpUserName->text().trimmed();
    blog.Password = edtFtpPassword->text(); // blanks may belong to a password
    blog.HostName = edtFtpHost->text().trimmed();
    blog.Port = LenientInt(edtFtpPort->text());
    blog.InitialDir = NormaliseFtpDirectory(edtFtpRootDir->text());
    blog.Passive = chkPassive->isChecked();
    blog.UseTls = chkFtpTls->isChecked();
    blog.Template = chosenTemplate();
    blog.ItemsOnIndex = udItemsOnIndex->value();
    storeBlogRoll(blog);
    blog.CommentsEnabled = chkEnableComments->isChecked();
    blog.CommentsEmail = edtCommentsEmail->text();
    blog.CommentsPassword = edtCommentsPassword->text();
    blog.CommentsPop3 = edtCommentsPop3->text();
    blog.PingEnabled = chkPingEnabled->isChecked();
    storeProfile(blog, true);
}

void TfrmBlogs::StoreQuillboxBlog(TAtomQuillboxBlog &blog)
{
    blog.Name = edtQuillboxBlogTitle->text().trimmed();
    blog.Link = HostedLink(edtQuillboxBlogUrl->text());
    blog.UserName = edtQuillboxUserName->text().trimmed();
    blog.Password = edtQuillboxPassword->text(); // blanks may belong to a password
    // Link and UserName have to be stored first, since the address is worked out from them. The
    // account's former BlogUrl goes in as the third argument before it is overwritten.
    blog.BlogUrl = HostedBlogAddress(blog.UserName, blog.Link, blog.BlogUrl);
    // The parts are simply appended, so Link has to end in a slash: one ending in "me/" gives
    // "me/profile/" and "me/roll/".
    blog.ProfileUrl = blog.Link + QStringLiteral("profile/");
    blog.RollUrl = blog.Link + QStringLiteral("roll/");
    blog.Description = mmBlogDescription->toPlainText();
    blog.Copyright = edtQuillboxCopyright->text();
    blog.AuthorName = edtQuillboxAuthorName->text().trimmed();
    blog.AuthorEmail = edtQuillboxAuthorEmail->text().trimmed();
    blog.Language = LanguageFromChoice(cmbxQuillboxLanguage->currentText(), edtQuillboxCountryCode->text());
    blog.Template = chosenTemplate();
    blog.ItemsOnIndex = udItemsOnIndex->value();
    blog.HeaderImage = edtHeaderImage->text();
    storeBlogRoll(blog);
    blog.PingEnabled = chkPingEnabled->isChecked();
    storeProfile(blog, true);
}

void TfrmBlogs::StoreBloggerBlog(TBloggerBlog &blog)
{
    blog.Name = edtBloggerBlogName->text().trimmed();
    blog.Link = NormaliseLink(edtBloggerBlogUrl->text().trimmed());
    blog.Description = mmBlogDescription->toPlainText();
    blog.Copyright = edtCopyright->text();
    blog.AuthorName = edtAuthorName->text().trimmed();
    blog.AuthorEmail = edtAuthorEmail->text().trimmed();
    blog.UserName = edtBloggerUserName->text().trimmed();
    blog.Password = edtBloggerPassword->text(); // blanks may belong to a password
    blog.PingEnabled = chkPingEnabled->isChecked();
    storeProfile(blog, false);
}

// Goes by the kind of the account passed in, not by the service selected on screen, because the
// casts are right only for the account's own class.
void TfrmBlogs::storeInto(TCustomBlog *blog)
{
    switch (blog->Kind()) {
    case TBlogKind::Ftp:
        StoreFtpBlog(static_cast<TFtpBlog &>(*blog));
        break;
    case TBlogKind::AtomQuillbox:
        StoreQuillboxBlog(static_cast<TAtomQuillboxBlog &>(*blog));
        break;
    case TBlogKind::Blogger:
        StoreBloggerBlog(static_cast<TBloggerBlog &>(*blog));
        break;
    default:
        break;
    }
}

// With three rows and FSelected 1, row 1 gets the new name and pointer; the account it pointed to
// is not deleted. With FSelected -1, a fourth row is added and FSelected becomes 3. Afterwards
// FSelected is valid either way, which StoreEditorAndSave relies on.
void TfrmBlogs::PutBlog(TCustomBlog *blog)
{
    if (FSelected >= 0 && FSelected < lstbxBlogs->count()) {
        QListWidgetItem *item = lstbxBlogs->item(FSelected);
        item->setText(blog->Name);
        item->setData(Qt::UserRole, QVariant::fromValue<void *>(blog));
        return;
    }
    auto *item = new QListWidgetItem(blog->Name, lstbxBlogs);
    item->setData(Qt::UserRole, QVariant::fromValue<void *>(blog));
    FSelected = lstbxBlogs->count() - 1;
    lstbxBlogs->setCurrentRow(FSelected);
}

// The namespace has to be written out. Inside the class the bare name means this method, and it
// would call itself without end; the bare call in StoreFtpBlog arrives here for the same reason.
QString TfrmBlogs::NormaliseFtpDirectory(const QString &typed) { return blog_rules::NormaliseFtpDirectory(typed); }

// ---- the blog roll ----

bool TfrmBlogs::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the last row adds another: with three rows and the cursor in row 2, the grid gets a
    // fourth and the cursor goes to its first cell. Returning true ends the handling there, so the
    // dialog does not see the key. Without a current cell the row is -1, which cannot match, as
    // the grid keeps at least one row. All else goes to QDialog.
    if (watched == stgBlogRoll && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && stgBlogRoll->currentRow() == stgBlogRoll->rowCount() - 1) {
            stgBlogRoll->setRowCount(stgBlogRoll->rowCount() + 1);
            stgBlogRoll->setCurrentCell(stgBlogRoll->rowCount() - 1, 0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Swaps the current row with its neighbour, -1 being up and +1 down. At the top, at the bottom and
// without a current row nothing happens.
void TfrmBlogs::MoveBlogRollRow(int step)
{
    const int row = stgBlogRoll->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= stgBlogRoll->rowCount())
        return;
    for (int column = 0; column < 2; ++column) {
        // Both items are taken out before either is put back, since the grid deletes an item that
        // setItem replaces. An empty cell yields null, and setting null just leaves the other cell
        // empty.
        QTableWidgetItem *a = stgBlogRoll->takeItem(row, column);
        QTableWidgetItem *b = stgBlogRoll->takeItem(target, column);
        stgBlogRoll->setItem(row, column, b);
        stgBlogRoll->setItem(target, column, a);
    }
    stgBlogRoll->setCurrentCell(target, std::max(0, stgBlogRoll->currentColumn()));
}

// A single row is emptied instead of removed, so there is always one left to type into.
void TfrmBlogs::DeleteGridRow()
{
    if (stgBlogRoll->rowCount() < 2) {
        stgBlogRoll->clearContents();
        stgBlogRoll->setRowCount(1);
        return;
    }
    const int row = stgBlogRoll->currentRow();
    if (row >= 0)
        stgBlogRoll->removeRow(row);
}

// ---- buttons ----

void TfrmBlogs::btnNewClick()
{
    pnlBlogList->show();
    // Resets FSelected to -1, so the new account is appended on OK instead of replacing the one
    // that was shown. ShowFtpPages then makes FTP the starting kind. Declining the wizard, or
    // leaving it without an account, ends here with these blank pages ready to fill in by hand.
    ClearEditor();
    ShowFtpPages();
    if (plat::AskQuestion(QStringLiteral("Do you want to start the wizard?"), plat::pbYes | plat::pbNo, plat::pbYes,
                          QString(), plat::PromptKind::Information)
        != plat::mrYes)
        return;
    TfrmBlogSetupWizard wizard(this);
    wizard.DataFolder = DataFolder;
    wizard.FtpCaFile = FtpCaFile;
    wizard.Service = Service;
    // A caller can set OnShowWizard to run the wizard in its own way; its result is then used in
    // place of exec's. 1 equals QDialog::Accepted.
    const int result = OnShowWizard ? OnShowWizard(wizard) : wizard.exec();
    if (result != 1 || !wizard.HasAccount())
        return;
    // Takes the account over before the local wizard is destroyed, so the pointer stays good after
    // this method returns.
    TCustomBlog *made = adopt(wizard.TakeAccount());
    if (made->Kind() == TBlogKind::Ftp)
        LoadFtpBlog(static_cast<TFtpBlog &>(*made));
    else if (made->Kind() == TBlogKind::AtomQuillbox)
        LoadQuillboxBlog(static_cast<TAtomQuillboxBlog &>(*made));
    // The wizard's account joins the list, nameless until OK stores the pages into it.
    FSelected = -1;
    const QString name = made->Name;
    // PutBlog copies the name into the row's text, so it is emptied for that one call and put back
    // straight after. The account keeps its name and only the row looks nameless.
    made->Name.clear();
    PutBlog(made);
    made->Name = name;
    FEdited = made;
    updateListPanel();
    // Has to follow updateListPanel, which hides the panel while there is only one account; after
    // New the list is to stay in view.
    pnlBlogList->show();
}

void TfrmBlogs::btnDeleteClick()
{
    if (FSelected < 0 || FSelected >= lstbxBlogs->count())
        return;
    // takeItem hands the row over to the caller, hence the delete. Only the row goes: the account
    // object stays with its owner, and since SaveBlogs writes what is listed, it no longer reaches
    // the file.
    delete lstbxBlogs->takeItem(FSelected);
    FSelected = -1;
    if (lstbxBlogs->count() > 0) {
        lstbxBlogs->setCurrentRow(0);
        // Called explicitly because setCurrentRow does not raise the click signal that normally
        // loads an account.
        ShowBlog(0);
    } else {
        ClearEditor();
    }
    updateListPanel();
}

// Finds the box by the object name given in buildPages. An unknown name does nothing, so renaming
// a box there without changing the field checks loses its colouring silently.
void TfrmBlogs::tint(const QString &box)
{
    if (QWidget *widget = findChild<QWidget *>(box))
        widget->setStyleSheet(RequiredTint);
}

void TfrmBlogs::untintAll()
{
    for (QWidget *widget : findChildren<QWidget *>())
        if (widget->styleSheet() == RequiredTint)
            widget->setStyleSheet(QString());
}

// Reads the boxes rather than the account and gathers all failures, so the user sees them in one
// message with every box concerned tinted. Lines are appended to report, which the caller has to
// pass in empty. True means nothing failed.
bool TfrmBlogs::CheckFtpBlog(QString &report)
{
    FtpFields f;
    f.name = edtBlogName->text().trimmed();
    f.blogAddress = edtBlogUrl->text().trimmed();
    f.port = LenientInt(edtFtpPort->text());
    f.userName = edtFtpUserName->text().trimmed();
    f.hostName = edtFtpHost->text().trimmed();
    f.description = mmBlogDescription->toPlainText();
    f.country = edtCountryCode->text();
    const std::vector<Failure> failed = CheckFtpFields(f);
    for (const Failure &failure : failed) {
        report += failure.line;
        tint(failure.box);
    }
    return failed.empty();
}

// The hosted counterpart of CheckFtpBlog, working the same way on the boxes of its own General
// page.
bool TfrmBlogs::CheckQuillboxBlog(QString &report)
{
    HostedFields f;
    f.name = edtQuillboxBlogTitle->text().trimmed();
    f.link = HostedLink(edtQuillboxBlogUrl->text());
    if (edtQuillboxBlogUrl->text().trimmed().isEmpty())
        f.link.clear(); // "/" alone is no address
    f.country = edtQuillboxCountryCode->text();
    f.userName = edtQuillboxUserName->text().trimmed();
    const std::vector<Failure> failed = CheckHostedFields(f);
    for (const Failure &failure : failed) {
        report += failure.line;
        tint(failure.box);
    }
    return failed.empty();
}

// Stores before it checks, so after a failed check the dialog stays open, the account already
// holds the typed values and the row exists; pressing OK again writes to the same row. A Blogger
// account is neither stored nor checked here and the dialog closes at once; StoreEditorAndSave is
// what copies its pages.
void TfrmBlogs::btnOkClick()
{
    untintAll();
    bool passed = true;
    QString report;
    if (FEdited && (FEdited->Kind() == TBlogKind::Ftp || FEdited->Kind() == TBlogKind::AtomQuillbox)) {
        storeInto(FEdited);
        PutBlog(FEdited);
        if (FEdited->Kind() == TBlogKind::Ftp) {
            // The comment form's script beside the blog's pages; no blog folder yet is fine.
            const QString name = FEdited->Name;
            // The name is used as a folder name below publish/. One that is empty, holds a slash
            // or backslash, or is "." or ".." would lead to some other folder, so the script is
            // not copied for it.
            if (!name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..") {
                const QString target = DataFolder + QStringLiteral("publish/") + name + QStringLiteral("/blogcomments.asp");
                if (QFileInfo(target).dir().exists()) {
                    // QFile::copy does not overwrite an existing file, so an older script has to
                    // be removed first.
                    QFile::remove(target);
                    QFile::copy(DataFolder + QStringLiteral("publish/blogcomments.asp"), target);
                }
            }
            passed = CheckFtpBlog(report);
        } else {
            passed = CheckQuillboxBlog(report);
        }
        updateListPanel();
    }
    if (passed) {
        done(1);
        return;
    }
    plat::ShowWarning(QStringLiteral("You need to specify all required fields\r\r") + report);
}

// Cancel ends with 2 and OK with 1, while closing the dialog by Escape gives Qt's own 0. A caller
// should therefore test for 1, not for anything but zero.
void TfrmBlogs::btnCancelClick() { done(2); }

// ---- saving ----

void TfrmBlogs::StoreEditorAndSave()
{
    // Without a selected row an account is made for the service last shown, which FKind remembers,
    // and PutBlog appends it. Its name is still empty at that moment, so the row's text is set
    // again after storing.
    if (FSelected < 0 || FSelected >= lstbxBlogs->count()) {
        std::unique_ptr<TCustomBlog> made;
        if (FKind == KindBlogger)
            made = std::make_unique<TBloggerBlog>();
        else if (FKind == KindQuillbox)
            made = std::make_unique<TAtomQuillboxBlog>();
        else
            made = std::make_unique<TFtpBlog>();
        FSelected = -1;
        PutBlog(adopt(std::move(made)));
    }
    TCustomBlog *blog = ListedBlogs()[size_t(FSelected)];
    storeInto(blog);
    lstbxBlogs->item(FSelected)->setText(blog->Name);
    SaveBlogs();
}

void TfrmBlogs::SaveBlogs()
{
    // Every account is written; a password that cannot be protected is left as it was stored and
    // the user is told (never written in clear, never the account dropped).
    TBlogSettings settings(DataFolder);
    // A fresh settings object is filled from the list instead of reusing FSettings, so the file
    // ends up with exactly the listed accounts in list order: new ones are included and deleted
    // ones gone.
    for (TCustomBlog *blog : ListedBlogs())
        settings.AddBlog(*blog);
    QDir().mkpath(DataFolder);
    settings.SaveToFile(settings.SettingsFileName());
    if (!settings.UnprotectedPasswords.isEmpty())
        plat::ShowWarning(QStringLiteral("The password of these blogs could not be stored safely and was not saved "
                                         "(the key file %1 cannot be read or made):\r")
                              .arg(plat::DataProtectionKeyPath()) +
                          settings.UnprotectedPasswords.join(u'\r'));
}

void TfrmBlogs::btnFtpGetInitialDirectoryClick()
{
    if (edtFtpUserName->text().isEmpty()) {
        plat::ShowError(QStringLiteral("You need to specify a username, password and hostname before you can connect."));
        tint(QStringLiteral("edtFtpUserName"));
        tint(QStringLiteral("edtFtpHost"));
        return;
    }
    // Works from the boxes and not from the account, so a connection can be tried before anything
    // is stored. The CA file comes from FtpCaFile, which all accounts share. Only an accepted
    // choice replaces the root folder; otherwise the box keeps its text.
    TfrmShowFtpDirectories chooser(this);
    chooser.SetPassive(chkPassive->isChecked());
    chooser.SetUserName(edtFtpUserName->text());
    chooser.SetPassword(edtFtpPassword->text());
    chooser.SetHost(edtFtpHost->text().trimmed());
    chooser.SetPort(LenientInt(edtFtpPort->text()));
    chooser.SetTls(chkFtpTls->isChecked(), FtpCaFile);
    if (chooser.exec() == QDialog::Accepted)
        edtFtpRootDir->setText(chooser.GetDirectory());
}

// Fills boxes only; the account gets the values when the pages are stored. The new user name is
// also put in as the author's name, which the user can still change. Cancelling leaves the page as
// it was.
void TfrmBlogs::lblCreateBlogClick()
{
    TfrmCreateQuillboxBlog dialog(this, Service);
    if (dialog.exec() != QDialog::Accepted)
        return;
    edtQuillboxUserName->setText(dialog.UserName);
    edtQuillboxAuthorName->setText(dialog.UserName);
    edtQuillboxPassword->setText(dialog.Password);
    edtQuillboxBlogUrl->setText(dialog.BlogUrl);
    edtQuillboxBlogTitle->setText(dialog.BlogTitle);
    edtQuillboxAuthorEmail->setText(dialog.Email);
}
