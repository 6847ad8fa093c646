/*
 * Builds the three messaging dialogs and turns what was typed into values the caller can use. Each
 * constructor lays out its controls, setters fill them, and getters read the controls again
 * afterwards. The composer and the authorising dialog close straight from their buttons; the
 * friend dialog first runs its own check, which may ask for the user names behind an e-mail
 * address and open a second step in the same window. The rules for addresses, subjects and groups
 * are taken from messaging_rules.
 */
#include "publishing/ui/formMessaging.h"

#include "platform/ui/Prompter.h"
#include "publishing/MessagingRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    label->setFont(f);
    return label;
}

QHBoxLayout *buttonRow(QPushButton *a, QPushButton *b)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(a);
    row->addWidget(b);
    return row;
}

} // namespace

// --- composing ---

TfrmSendQuillboxMessage::TfrmSendQuillboxMessage(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSendQuillboxMessage"));
    setWindowTitle(QStringLiteral("Send message"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Send Message"), this));
    auto *explain = new QLabel(QStringLiteral("To send the message to several friends, separate their addresses with commas."), this);
    explain->setWordWrap(true);
    layout->addWidget(explain);
    auto *form = new QFormLayout;
    edtEmailOrJID = new QLineEdit(this);
    edtEmailOrJID->setObjectName(QStringLiteral("edtEmailOrJID"));
    edtSubject = new QLineEdit(this);
    edtSubject->setObjectName(QStringLiteral("edtSubject"));
    wbMessage = new QTextEdit(this);
    wbMessage->setObjectName(QStringLiteral("wbMessage"));
    wbMessage->setAcceptRichText(true);
    form->addRow(QStringLiteral("To"), edtEmailOrJID);
    form->addRow(QStringLiteral("Subject"), edtSubject);
    form->addRow(QStringLiteral("Message"), wbMessage);
    layout->addLayout(form, 1);
    btnSend = new QPushButton(QStringLiteral("Send"), this);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addLayout(buttonRow(btnSend, btnCancel));
    // Send closes the dialog without looking at the fields, so judging the recipients and the text
    // is left to the caller.
    connect(btnSend, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(edtEmailOrJID, edtSubject);
    setTabOrder(edtSubject, wbMessage);
    resize(520, 420);
}

// Replaces the body and also the subject, which is derived from the same HTML; a subject set
// earlier is lost.
void TfrmSendQuillboxMessage::SetInitialHtml(const QString &html)
{
    m_initialHtml = html;
    wbMessage->setHtml(html);
    edtSubject->setText(messaging_rules::DeriveSubject(html));
}

void TfrmSendQuillboxMessage::SetRecipients(const QStringList &recipients)
{
    edtEmailOrJID->setText(recipients.join(QLatin1Char(',')));
}

QStringList TfrmSendQuillboxMessage::GetRecipients() const
{
    return messaging_rules::RecipientsOf(edtEmailOrJID->text());
}

QString TfrmSendQuillboxMessage::GetSubject() const
{
    return edtSubject->text();
}

// QTextEdit::toHtml returns a whole document with a head and a style block; the pattern takes just
// what stands between the body tags. The dot has to match line breaks, because the body spans
// several lines. Without a match the whole HTML is returned rather than nothing.
QString TfrmSendQuillboxMessage::GetBodyHtml() const
{
    const QString html = wbMessage->toHtml();
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = body.match(html);
    return m.hasMatch() ? m.captured(1).trimmed() : html;
}

QString TfrmSendQuillboxMessage::GetBodyText() const
{
    return wbMessage->toPlainText();
}

// --- adding a friend ---

TfrmAddContact::TfrmAddContact(QWidget *owner, const QString &serviceDomain)
    : QDialog(owner), m_serviceDomain(serviceDomain)
{
    setObjectName(QStringLiteral("frmAddContact"));
    setWindowTitle(QStringLiteral("Add Friend"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Add a Friend"), this));
    auto *explain = new QLabel(QStringLiteral("Add a friend by entering their email address. If your friend is already a "
                                              "Quillbox user you will be able to send messages directly to their Quillbox "
                                              "account, otherwise an email will be sent. "),
                               this);
    explain->setWordWrap(true);
    layout->addWidget(explain);
    auto *form = new QFormLayout;
    edtUsername = new QLineEdit(this);
    edtUsername->setObjectName(QStringLiteral("edtUsername"));
    form->addRow(QStringLiteral("Email"), edtUsername);
    layout->addLayout(form);
    pnlUsernames = new QWidget(this);
    pnlUsernames->setObjectName(QStringLiteral("pnlUsernames"));
    auto *panel = new QVBoxLayout(pnlUsernames);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(new QLabel(QStringLiteral("List of available Quillbox usernames"), pnlUsernames));
    lstQuillboxUsernames = new QListWidget(pnlUsernames);
    lstQuillboxUsernames->setObjectName(QStringLiteral("lstQuillboxUsernames"));
    panel->addWidget(lstQuillboxUsernames);
    layout->addWidget(pnlUsernames);
    auto *more = new QFormLayout;
    edtNickname = new QLineEdit(this);
    edtNickname->setObjectName(QStringLiteral("edtNickname"));
    cmbxGroups = new QComboBox(this);
    cmbxGroups->setObjectName(QStringLiteral("cmbxGroups"));
    // A new group can be typed. NoInsert keeps Enter from adding the typed text to the list;
    // GetFriend picks it up from the current text instead.
    cmbxGroups->setEditable(true);
    cmbxGroups->setInsertPolicy(QComboBox::NoInsert);
    cmbxGroups->completer()->setCompletionMode(QCompleter::InlineCompletion);
    more->addRow(QStringLiteral("Nickname (optional)"), edtNickname);
    more->addRow(QStringLiteral("Group (optional)"), cmbxGroups);
    layout->addLayout(more);
    chkPublicMessages = new QCheckBox(QStringLiteral("Show the messages with this friend on my Lumenlist"), this);
    chkPublicMessages->setObjectName(QStringLiteral("chkPublicMessages"));
    chkPublicFriend = new QCheckBox(QStringLiteral("Show this friend on my Lumenlist"), this);
    chkPublicFriend->setObjectName(QStringLiteral("chkPublicFriend"));
    layout->addWidget(chkPublicMessages);
    layout->addWidget(chkPublicFriend);
    layout->addStretch();
    btnAdd = new QPushButton(QStringLiteral("Save"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addLayout(buttonRow(btnAdd, btnCancel));
    connect(btnAdd, &QPushButton::clicked, this, &TfrmAddContact::btnAddClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Opens the panel in steps: 10 pixels every 10 milliseconds until the window is at least 400
    // high, so from the initial 310 it takes nine ticks. The test comes after the resize, so a
    // window that is already higher grows by one step and stops.
    tmrOpenQuillboxPanel = new QTimer(this);
    tmrOpenQuillboxPanel->setInterval(10);
    connect(tmrOpenQuillboxPanel, &QTimer::timeout, this, [this] {
        resize(width(), height() + 10);
        if (height() >= 400)
            tmrOpenQuillboxPanel->stop();
    });
    // Hidden explicitly, because btnAddClick reads this state to tell the first press of Save from
    // a press after the names were listed.
    pnlUsernames->hide();
    resize(420, 310);
}

// Judges the text that is in the address box now, so the answer can change once btnAddClick has
// replaced an e-mail address with one in the service's domain.
bool TfrmAddContact::IsServiceUser() const
{
    return XmppOnly || messaging_rules::IsServiceAddress(edtUsername->text(), m_serviceDomain);
}

// Save either closes the dialog or leaves it open for another step. A service address is accepted
// at once. Any other address is looked up: one name found is taken without asking, none leads to
// the offer of an e-mail only friend, and several open the list, from which the next press takes
// the selected name.
void TfrmAddContact::btnAddClick()
{
    if (XmppOnly && edtUsername->text().trimmed().isEmpty()) {
        plat::ShowWarning(QStringLiteral("Enter your friend's address (JID), for example ann@example.org."));
        return;
    }
    if (IsServiceUser()) {
        accept();
        return;
    }
    // isHidden is false once show was called on the panel, even while the dialog itself is not on
    // the screen; isVisible alone would miss that case.
    if (pnlUsernames->isVisible() || !pnlUsernames->isHidden()) {
        edtUsername->setEnabled(false);
        QListWidgetItem *chosen = lstQuillboxUsernames->currentItem();
        if (!chosen || !chosen->isSelected()) {
            plat::ShowWarning(QStringLiteral("Please choose one username from the list of available quillbox users"));
            return;
        }
        m_chosenName = chosen->text();
        // The e-mail address gives way to the service address: the name "ann", an "@" and the
        // domain. GetFriend later reads the address from this box.
        edtUsername->setText(m_chosenName + QLatin1Char('@') + m_serviceDomain);
        accept();
        return;
    }
    const QStringList names = OnLookupUserNames ? OnLookupUserNames(edtUsername->text()) : QStringList();
    if (names.size() == 1) {
        m_chosenName = names[0];
        edtUsername->setText(m_chosenName + QLatin1Char('@') + m_serviceDomain);
        accept();
    } else if (names.isEmpty()) {
        const int answer = plat::AskQuestion(QStringLiteral("The user you tried to add is not a Quillbox user yet,\r do you "
                                                            "want to add the user as an \"email only\" friend?"),
                                             plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Warning);
        if (answer == plat::mrYes)
            accept();
        else
            reject();
    } else {
        tmrOpenQuillboxPanel->start();
        pnlUsernames->show();
        // The address is locked, since the names listed belong to the address that was looked up.
        // Later presses of Save end in the branch for the open panel, so the names are not added
        // twice.
        edtUsername->setEnabled(false);
        lstQuillboxUsernames->addItems(names);
    }
}

// Builds a new friend from the controls, owned by the caller. An empty nickname becomes the part
// of the address before the "@". The two public flags are cleared for anyone who is not a service
// user, whatever the check boxes show.
std::unique_ptr<TqxFriend> TfrmAddContact::GetFriend() const
{
    auto person = std::make_unique<TqxFriend>();
    QStringList items;
    // The list items and the box's current text are passed on separately, because a typed group is
    // not among the items.
    for (int i = 0; i < cmbxGroups->count(); ++i)
        items << cmbxGroups->itemText(i);
    person->groups.AddStrings(messaging_rules::GroupsOf(items, cmbxGroups->currentText()));
    person->publicfriend = chkPublicFriend->isChecked();
    person->publicmessages = chkPublicMessages->isChecked();
    person->email = messaging_rules::WithServiceDomain(edtUsername->text().trimmed(), m_serviceDomain);
    person->quillboxuser = IsServiceUser();
    person->nickname = !edtNickname->text().isEmpty() ? edtNickname->text() : person->email.section(QLatin1Char('@'), 0, 0);
    if (!person->quillboxuser)
        person->publicfriend = person->publicmessages = false;
    return person;
}

void TfrmAddContact::AddGroup(const QString &name)
{
    cmbxGroups->addItem(name);
    cmbxGroups->setCurrentIndex(0);
}

// The title follows the text: an empty name means a new friend, anything else an existing one
// being edited.
void TfrmAddContact::SetUserName(const QString &text)
{
    setWindowTitle(text.isEmpty() ? QStringLiteral("Add friend") : QStringLiteral("Edit friend details"));
    edtUsername->setText(text);
}

// Fills the dialog for editing. The earlier group list is cleared, so calls of AddGroup have to
// come after this one to have an effect.
void TfrmAddContact::SetFriend(const TqxFriend &person)
{
    cmbxGroups->clear();
    if (person.groups.Count() > 0) {
        for (int i = 0; i < person.groups.Count(); ++i)
            cmbxGroups->addItem(person.groups[i]);
        cmbxGroups->setCurrentIndex(0);
    } else {
        cmbxGroups->setEditText(QStringLiteral("<None>"));
    }
    SetUserName(person.email);
    edtNickname->setText(person.nickname);
    // The public boxes can be changed only for a service user, judged by the friend's stored flag
    // and not by the address; both still show the friend's values when disabled.
    chkPublicFriend->setEnabled(person.quillboxuser);
    chkPublicMessages->setEnabled(person.quillboxuser);
    chkPublicFriend->setChecked(person.publicfriend);
    chkPublicMessages->setChecked(person.publicmessages);
}

// --- authorising ---

TfrmAuthorizeUser::TfrmAuthorizeUser(QWidget *owner) : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmAuthorizeUser"));
    setWindowTitle(QStringLiteral("Authorize user"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The following person wants to send you a message"), this));
    lblUserName = new QLabel(this);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    lblUserName->setAlignment(Qt::AlignCenter);
    lblUserName->setTextFormat(Qt::PlainText); // an address from outside, never markup
    QFont f = lblUserName->font();
    f.setBold(true);
    lblUserName->setFont(f);
    layout->addWidget(lblUserName);
    chkAuthorizeUser = new QCheckBox(QStringLiteral("I want to authorize this person, and automatically accept messages from this person"), this);
    chkAuthorizeUser->setObjectName(QStringLiteral("chkAuthorizeUser"));
    layout->addWidget(chkAuthorizeUser);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnOk);
    layout->addLayout(row);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    resize(480, 140);
}

// The address is kept apart from the label, and GetUserName returns that copy. repaint draws the
// label at once instead of waiting for the event loop.
void TfrmAuthorizeUser::SetUserName(const QString &jid)
{
    m_jid = jid;
    lblUserName->setText(jid);
    lblUserName->repaint();
}

bool TfrmAuthorizeUser::GetAuthorize() const
{
    return chkAuthorizeUser->isChecked();
}
