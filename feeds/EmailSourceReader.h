#pragma once
// TEmailSourceReader: the mailbox part of the source reader. It reads every POP3 account, looks at
// the header of each message (TOP n 0), applies the mailbox's rules, and turns each selected
// message (RETR n) into an article. Messages stay on the server.
//
// The source reader (TReadInRSS) hands every TqxEmailSource to ReadEmailSource, which reads every
// account of "emailaccounts.xml" with its own TEmailSourceReader (articles to the reader's
// OnItem, or with save to its store), reports the progress and with save saves the source. A
// refused connection or login raises (plat::EPop3Error) after closing the connection; the
// accounts before it have been read and the source's count says how many articles were made.
//
// One object serves one thread at a time.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TReadInRSS;
class TqxBaseSource;
class TqxEmailSource;
class TqxRSSItem;
namespace plat {
class MimeMessage;
}

// One POP3 account as the reader uses it: the server as the account names it ("host",
// "host:port", "pop3s://host[:port]"), the user name and the password in plain text.
struct TMailAccount {
    QString server;
    QString username;
    QString password;
};

// One rule of a mailbox: ruleType 0 sender, 1 recipients, 2 subject; action 0 contains,
// 1 starts with, 2 ends with.
struct TMailRule {
    QString pattern;
    uint8_t ruleType = 0;
    uint8_t action = 0;
};

class TEmailSourceReader {
public:
    using TItemEvent = std::function<void(std::unique_ptr<TqxRSSItem> item)>;
    using TSaveItemEvent = std::function<void(TqxRSSItem &item)>;

    static constexpr int ConnectTimeoutMs = 60000;
    static constexpr int ReadTimeoutMs = 60000;

    // The mailbox reading of TReadInRSS: ReadMailbox, the progress (1, 0, no address, title), with
    // save the source saved through the reader's store, and whatever happens the closing progress
    // (1, 1). Sources of other classes are passed over.
    static void ReadEmailSource(TReadInRSS &reader, TqxBaseSource &source, bool save);

    // Reads every account of the accounts file (AccountsFile, else "emailaccounts.xml" in the
    // data folder) with the source's rules (none when it has no rule set).
    void ReadMailbox(TqxEmailSource &source, bool save);
    // The same with the accounts and rules given.
    void ReadMailbox(TqxEmailSource &source, const std::vector<TMailAccount> &accounts,
                     const std::vector<TMailRule> &rules, bool save);

    // The accounts of an accounts file (TqxEmailAccounts), passwords in plain text; a missing or
    // damaged file has none.
    static std::vector<TMailAccount> LoadAccounts(const QString &fileName);
    // The rules of a mailbox's rule set, in order.
    static std::vector<TMailRule> RulesOf(const TqxEmailSource &source);

    // The recipient lines of a message: each addressee of To; when there is none, the header
    // X-RCPT-TO without "<" and ">".
    static QStringList RecipientLines(const plat::MimeMessage &message);
    // Whether a rule selects the message: its field's lines (the sender's address, the
    // recipient lines, the subject) and its pattern are compared without regard to case. An empty
    // pattern selects nothing.
    static bool RuleSelects(const TMailRule &rule, const plat::MimeMessage &message);
    static bool Selects(const std::vector<TMailRule> &rules, const plat::MimeMessage &message);

    // The article of a message. guid: the Message-ID; a message without one gets "mail:" and
    // the MD5 of its whole text, the same at every reading. published: the message's date in
    // UTC as "yyyy-mm-ddThh:nn:ssZ" (empty without a readable date).
    static std::unique_ptr<TqxRSSItem> MakeMailItem(const plat::MimeMessage &message, const QByteArray &raw,
                                                    int32_t sourceId);

    TItemEvent OnItem;
    TSaveItemEvent SaveItem;
    QString AccountsFile; // "" for the data folder's "emailaccounts.xml"
    // Certificates to trust for TLS in place of the system's ("" for the system's).
    QString CaFile;
};
