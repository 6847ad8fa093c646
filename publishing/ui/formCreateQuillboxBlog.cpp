/*
 * Collects the details for a hosted blog, asks the service to create it and leaves the outcome in
 * the dialog's result members. The first show fetches the domain list; OK validates the fields and
 * sends the creation. Both requests go through m_tasks: the first function does the service call
 * with copied values, the second takes its result and updates the widgets. created then decides by
 * the returned status whether the dialog closes, stays open or tries again. setBusy frames each
 * request, showing the wait text and locking OK.
 */
#include "publishing/ui/formCreateQuillboxBlog.h"

#include "platform/ui/Prompter.h"
#include "publishing/ServiceClient.h"
#include "publishing/QuillboxNet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

void tint(QLineEdit *edit)
{
    // light red: the field failed its check
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255, 193, 193); }"));
}

// Carries the answer of a creation from the work function to the handler that updates the dialog.
// Title, domain and email are those the service client holds after the call, which can differ from
// what was typed.
struct TCreateResult {
    int status = 0;
    QString address, title, domain, email;
};

} // namespace

TfrmCreateQuillboxBlog::TfrmCreateQuillboxBlog(QWidget *owner, const TServiceSettings &settings)
    : QDialog(owner), m_settings(settings)
{
    setObjectName(QStringLiteral("frmCreateQuillboxBlog"));
    setWindowTitle(QStringLiteral("Create Quillbox Blog"));
    auto *layout = new QVBoxLayout(this);
    lblHeading = new QLabel(QStringLiteral("Create a Quillbox Blog"), this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont heading = lblHeading->font();
    heading.setBold(true);
    // Scales relative to the default font, so a 10 point label font gives a 13 point heading.
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    lblHeading->setFont(heading);
    layout->addWidget(lblHeading);
    lblInfo = new QLabel(QStringLiteral("Your blog will be reachable under your username in the domain you choose, "
                                        "for example http://username.domain/."),
                         this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    layout->addWidget(lblInfo);

    auto *form = new QFormLayout;
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edtBlogTitle = edit("edtBlogTitle");
    edtUsername = edit("edtUsername");
    edtPassword = edit("edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtEmail = edit("edtEmail");
    cmbxDomain = new QComboBox(this);
    cmbxDomain->setObjectName(QStringLiteral("cmbxDomain"));
    form->addRow(QStringLiteral("Blog title"), edtBlogTitle);
    form->addRow(QStringLiteral("Username"), edtUsername);
    form->addRow(QStringLiteral("Password"), edtPassword);
    form->addRow(QStringLiteral("Email"), edtEmail);
    form->addRow(QStringLiteral("Domain"), cmbxDomain);
    layout->addLayout(form);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    layout->addWidget(lblStatus);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // Each call places its second widget right after its first, so the pairs must form an unbroken
    // chain in this order.
    setTabOrder(edtBlogTitle, edtUsername);
    setTabOrder(edtUsername, edtPassword);
    setTabOrder(edtPassword, edtEmail);
    setTabOrder(edtEmail, cmbxDomain);
    setTabOrder(cmbxDomain, btnOk);
    setTabOrder(btnOk, btnCancel);
    resize(420, sizeHint().height());

    // This text stays visible because showEvent returns before setBusy when no service is
    // configured.
    if (!m_settings.Configured()) {
        lblStatus->setText(plat::ServiceName() + QStringLiteral(" is not set up: the address of its service is empty "
                                                                 "in the settings, so no blog can be created."));
        btnOk->setEnabled(false);
    }
}

// An empty text clears the status line. OK comes back only if the service is configured, so the
// end of a request cannot enable it by mistake.
void TfrmCreateQuillboxBlog::setBusy(bool busy, const QString &text)
{
    lblStatus->setText(text);
    btnOk->setEnabled(!busy && m_settings.Configured());
}

void TfrmCreateQuillboxBlog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The domains are asked for once per dialog; m_domainsAsked is set before the request, so
    // showing the dialog again does not repeat it, even after a failure.
    if (m_domainsAsked || !m_settings.Configured())
        return;
    m_domainsAsked = true;
    setBusy(true, QStringLiteral("Reading the blog domains..."));
    // The work function captures this copy instead of the dialog, so it does not reach into
    // members that belong to the window's thread.
    const TServiceSettings settings = m_settings;
    m_tasks.Run<std::optional<QStringList>>([settings] { return TCreateQuillboxBlog(settings).GetDomains(); },
                                            [this](std::optional<QStringList> &domains) {
                                                // Comes before the test of the result, so OK is
                                                // usable again even when the domains could not be
                                                // read.
                                                setBusy(false, QString());
                                                if (!domains)
                                                    return; // the list stays empty
                                                cmbxDomain->clear();
                                                cmbxDomain->addItems(*domains);
                                                if (cmbxDomain->count() > 0)
                                                    cmbxDomain->setCurrentIndex(0);
                                            });
}

// All four checks run without stopping at the first failure, so the user sees every problem in one
// message. Lengths are compared as typed, without trimming. "anna" passes as a username, while
// "ann" is too short and "ann lee" fails because of its space. For the email "a@" fails with 2
// characters and "a@b" passes with 3. The domain is not checked here.
QStringList TfrmCreateQuillboxBlog::Validate()
{
    QStringList errors;
    if (edtBlogTitle->text().size() < 4) {
        errors << QStringLiteral("The blog title needs to be at least 4 characters long.");
        tint(edtBlogTitle);
    }
    if (edtUsername->text().size() < 4 || edtUsername->text().contains(u' ')) {
        errors << QStringLiteral("The username needs to be at least 4 characters long and contain no spaces.");
        tint(edtUsername);
    }
    if (edtPassword->text().size() < 4) {
        errors << QStringLiteral("The password needs to be at least 4 characters long.");
        tint(edtPassword);
    }
    if (edtEmail->text().size() < 3) {
        errors << QStringLiteral("You need to enter a valid email.");
        tint(edtEmail);
    }
    return errors;
}

// Also called by created for another try, so the guards do not rely on the button being disabled.
// Each try validates again and sends what the fields hold at that moment.
void TfrmCreateQuillboxBlog::btnOkClick()
{
    if (!m_settings.Configured() || m_tasks.Busy())
        return;
    const QStringList errors = Validate();
    if (!errors.isEmpty()) {
        plat::ShowError(errors.join(u'\n'));
        return;
    }
    // With no domain selected, for example because the list could not be read, the request is sent
    // with an empty domain.
    Domain = cmbxDomain->currentIndex() >= 0 ? cmbxDomain->currentText() : QString();
    const TServiceSettings settings = m_settings;
    // The widgets are read here, in the window's thread, because Qt does not allow touching them
    // from another one. The work function below captures only these copies.
    const QString user = edtUsername->text(), password = edtPassword->text(), title = edtBlogTitle->text(),
                  email = edtEmail->text(), domain = Domain;
    setBusy(true, QStringLiteral("Creating the blog..."));
    m_tasks.Run<TCreateResult>(
        [=] {
            TCreateQuillboxBlog create(settings);
            TCreateResult r;
            r.status = create.CreateBlog(user, password, title, domain, email, QString(), r.address);
            // These members are read after CreateBlog has returned, so that they reflect its
            // answer.
            r.title = create.Title;
            r.domain = create.Domain;
            r.email = create.Email;
            return r;
        },
        [this](TCreateResult &r) {
            setBusy(false, QString());
            created(r.status, r.address, r.title, r.domain, r.email);
        });
}

// Maps the status of a creation to the next step: 201 closes the dialog with the new blog, 200
// offers the details of an existing one, and 409 leaves the dialog open for another username.
// Anything else, including the initial 0 of TCreateResult, leads to the question whether to try
// again.
void TfrmCreateQuillboxBlog::created(int status, const QString &address, const QString &title, const QString &domain,
                                     const QString &email)
{
    // Copies the fields as they are at the moment of the call. In the 200 branch it must therefore
    // run after the existing blog's details have been written into the edits, or the results would
    // miss them.
    const auto takeResults = [&] {
        BlogTitle = edtBlogTitle->text();
        UserName = edtUsername->text();
        Password = edtPassword->text();
        Email = edtEmail->text();
        BlogUrl = address;
        Domain = cmbxDomain->currentText();
    };
    if (status == 201) {
        takeResults();
        accept();
        plat::ShowMessage(QStringLiteral("The Blog at ") + address + QStringLiteral(" was created successfully."));
        return;
    }
    if (status == 200) {
        const int answer = plat::AskQuestion(QStringLiteral("Quillbox has found an existing blog for ") + edtUsername->text()
                                                 + QStringLiteral(". Do you want to use these details?\n\n"
                                                                  "NOTE: You can only have one blog per username"),
                                             plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Information);
        if (answer == plat::mrYes) {
            edtBlogTitle->setText(title);
            edtEmail->setText(email);
            // The existing blog's domain may not be in the list. With 2 entries loaded, an unknown
            // domain is appended and gets index 3 - 1 = 2. An empty domain that is not found
            // leaves index at -1 and the selection unchanged.
            int index = cmbxDomain->findText(domain);
            if (index < 0 && !domain.isEmpty()) {
                cmbxDomain->addItem(domain);
                index = cmbxDomain->count() - 1;
            }
            if (index >= 0)
                cmbxDomain->setCurrentIndex(index);
        }
        takeResults();
        accept();
        return;
    }
    if (status == 409) {
        plat::ShowError(QStringLiteral("This blog already exists, please choose another username"));
        return;
    }
    const int again = plat::AskQuestion(QStringLiteral("Please click 'YES' to try again.\n"
                                                       "If you see this warning again, please contact support."),
                                        plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Warning);
    // Answering No keeps the dialog open with everything that was typed.
    if (again == plat::mrYes)
        btnOkClick();
}
