/*
 * Logic behind the e-mail source dialogs, kept apart from their widgets. Filter rules travel
 * between grid texts and small number codes, with 0 as the fallback for type and action.
 * TEmailAccountsEditor works directly on the accounts collection it is given and remembers the
 * current account by id, so Show or NewAccount has to come before Apply. ListWaitingMail reads a
 * mailbox's headers for the preview.
 */
#include "reader/EmailSourceRules.h"

#include "core/qxEmailAccounts.h"
#include "core/qxEmailFilters.h"
#include "feeds/MimeMessage.h"
#include "platform/net/Pop3Client.h"

QString EmailFieldText(uint8_t ruleType)
{
    switch (ruleType) {
    case 1:
        return QStringLiteral("To");
    case 2:
        return QStringLiteral("Subject");
    default:
        return QStringLiteral("Sender");
    }
}

QString EmailActionText(uint8_t action)
{
    switch (action) {
    case 1:
        return QStringLiteral("Starts with");
    case 2:
        return QStringLiteral("Ends with");
    default:
        return QStringLiteral("Contains");
    }
}

// Reverses EmailFieldText and EmailActionText, ignoring case and outer spaces: " SUBJECT " gives
// type 2. The value is taken as typed, spaces included.
TqxEmailFilter EmailRuleFromCells(const QString &idText, const QString &typeText, const QString &actionText,
                                  const QString &value)
{
    TqxEmailFilter rule;
    rule.pattern = value;
    const QString type = typeText.trimmed().toLower();
    rule.ruleType = type == QLatin1String("to") ? 1 : type == QLatin1String("subject") ? 2 : 0;
    const QString action = actionText.trimmed().toLower();
    rule.action = action == QLatin1String("starts with") ? 1 : action == QLatin1String("ends with") ? 2 : 0;
    bool ok = false;
    const int id = idText.trimmed().toInt(&ok);
    // An empty or non-numeric id cell fails the conversion and gives -1, the id
    // EmailRuleFromPreview also uses.
    rule.id = ok ? id : -1;
    return rule;
}

TqxEmailFilter EmailRuleFromPreview(const QString &columnTitle, const QString &value)
{
    TqxEmailFilter rule;
    rule.pattern = value;
    rule.id = -1;
    // Titles are compared exactly, case included, so "from" ends in the last branch. That branch
    // differs from "From" just in the action: 0 (contains) instead of 1 (starts with).
    if (columnTitle == QLatin1String("To")) {
        rule.ruleType = 1;
        rule.action = 1;
    } else if (columnTitle == QLatin1String("From")) {
        rule.ruleType = 0;
        rule.action = 1;
    } else if (columnTitle == QLatin1String("Subject")) {
        rule.ruleType = 2;
        rule.action = 0;
    } else {
        rule.ruleType = 0;
        rule.action = 0;
    }
    return rule;
}

bool TEmailAccountsEditor::ListVisible() const { return m_accounts.Count() >= 2; }

TEmailAccountsEditor::Fields TEmailAccountsEditor::NewAccount()
{
    TqxEmailAccount *account = m_accounts.Add();
    account->name = QStringLiteral("untitled");
    m_current = account->ID;
    // Checked after the account was added: the second account brings the list into view and widens
    // the form, while the first leaves the width as it was.
    if (ListVisible())
        m_width = 550;
    return {account->name, QString(), QString(), QString()};
}

TEmailAccountsEditor::Fields TEmailAccountsEditor::Show(int32_t id)
{
    const TqxEmailAccount *account = m_accounts.FindById(id);
    // An unknown id leaves the current account unchanged.
    if (!account)
        return {};
    m_current = id;
    return {account->name, account->server, account->username, account->password};
}

int32_t TEmailAccountsEditor::Delete(int32_t id)
{
    // The collection deletes by position, so the id is first turned into an index.
    if (TqxEmailAccount *account = m_accounts.FindById(id))
        m_accounts.Delete(m_accounts.IndexOf(account));
    // Cleared whichever account was removed. The id answered below is not made current here; that
    // takes a call of Show.
    m_current = -1;
    if (m_accounts.Count() == 1)
        m_width = 350;
    return m_accounts.Count() > 0 ? m_accounts.GetAccount(0)->ID : -1;
}

std::vector<int> TEmailAccountsEditor::Apply(const Fields &fields)
{
    std::vector<int> missing;
    TqxEmailAccount *account = m_accounts.FindById(m_current);
    if (!account)
        return missing;
    // The fields are stored before they are checked, so an incomplete account is already changed
    // in the collection when the list comes back. An empty name and server give {0, 2}; an empty
    // password is not reported.
    account->name = fields.name;
    account->username = fields.username;
    account->password = fields.password;
    account->server = fields.server;
    if (fields.name.isEmpty())
        missing.push_back(0);
    if (fields.username.isEmpty())
        missing.push_back(1);
    if (fields.server.isEmpty())
        missing.push_back(2);
    return missing;
}

void ListWaitingMail(plat::Pop3Client &client, const TqxEmailAccount &account,
                     const std::function<void(const TWaitingMail &)> &onMail)
{
    client.setServer(account.server);
    client.setUserName(account.username);
    client.setPassword(account.password);
    try {
        client.connect();
        const int count = client.messageCount();
        // POP3 numbers messages from 1, so the count itself is the last valid number.
        for (int i = 1; i <= count; ++i) {
            const plat::MimeMessage message = plat::MimeMessage::parse(client.header(i));
            onMail({message.messageId, message.to.join(QStringLiteral(", ")), message.fromAddress, message.subject});
        }
    } catch (...) {
        // Reached for errors of the client, the parser and onMail alike; the connection is closed
        // before the same exception goes on to the caller.
        client.disconnect();
        throw;
    }
    client.disconnect();
}
