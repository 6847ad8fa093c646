#pragma once
// What the e-mail source dialogs decide: the accounts editor (which account is shown, the list's
// visibility and the form's width, the required fields), the filter rules typed into the grid,
// the rule made from a previewed message's cell, and the listing of a mailbox's waiting headers.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TqxEmailAccount;
class TqxEmailAccounts;
class TqxEmailFilter;
namespace plat {
class Pop3Client;
}

QString EmailFieldText(uint8_t ruleType); // "Sender", "To", "Subject"
QString EmailActionText(uint8_t action);  // "Contains", "Starts with", "Ends with"

// A rule from the grid's cells: the type compared without regard to case with "sender", "to",
// "subject" (anything else: 0), the action with "contains", "starts with", "ends with" (anything
// else: 0), the id as a number (-1 when it is none).
TqxEmailFilter EmailRuleFromCells(const QString &idText, const QString &typeText, const QString &actionText,
                                  const QString &value);
// "Add to filter" on a previewed message's cell: "To" gives a "To" rule that starts with the
// value, "From" a "Sender" rule that starts with it, "Subject" a "Subject" rule that contains it,
// any other column a "Sender" rule that contains it.
TqxEmailFilter EmailRuleFromPreview(const QString &columnTitle, const QString &value);

// The accounts dialog's state over the accounts collection.
class TEmailAccountsEditor {
public:
    struct Fields {
        QString name;
        QString server;
        QString username;
        QString password;
    };
    explicit TEmailAccountsEditor(TqxEmailAccounts &accounts) : m_accounts(accounts) {}

    // With fewer than two accounts the list is hidden and the form 400 pixels wide (350 after a
    // deletion leaves one), else the list is shown and the form 550 pixels wide.
    bool ListVisible() const;
    int FormWidth() const { return m_width; }
    void RefreshWidth() { m_width = ListVisible() ? 550 : 400; }

    int32_t CurrentId() const { return m_current; }
    void ClearCurrent() { m_current = -1; }
    // A new "untitled" account, made current; answers its fields.
    Fields NewAccount();
    // Makes the account current and answers its fields (empty fields for an unknown id).
    Fields Show(int32_t id);
    // Removes the account; there is no current account afterwards. Answers the id of the first
    // remaining account (-1 when none) for the dialog to show.
    int32_t Delete(int32_t id);
    // "Ok": the current account takes the fields. Answers which required fields are empty
    // (0 name, 1 user name, 2 server); empty means the accounts may be saved.
    std::vector<int> Apply(const Fields &fields);

private:
    TqxEmailAccounts &m_accounts;
    int32_t m_current = -1;
    int m_width = 350;
};

// One waiting message of a mailbox, as the preview lists it.
struct TWaitingMail {
    QString id;
    QString to; // the recipients joined with ", "
    QString from;
    QString subject;
};
// Logs in, counts the messages and reads each header (TOP n 0), reporting each as it comes; the
// connection is closed at the end, also after a failure, which is raised (rows reported before it
// stand).
void ListWaitingMail(plat::Pop3Client &client, const TqxEmailAccount &account,
                     const std::function<void(const TWaitingMail &)> &onMail);
