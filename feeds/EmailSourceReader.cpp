/*
 * Turns POP3 mail into articles. ReadEmailSource ties the callbacks of a new reader to the source
 * reader; the short ReadMailbox then copies the accounts and rules into plain structs, and the
 * long one works through the accounts in turn. Each message is judged by its header alone, and
 * only a selected one is fetched whole and made into an item. The item then goes to one of two
 * callbacks, depending on save. Errors pass up through every level, each closing or reporting its
 * own part first.
 */
#include "feeds/EmailSourceReader.h"

#include "core/Md5.h"
#include "core/qxEmailAccounts.h"
#include "core/qxEmailFilters.h"
#include "core/store/CustomStorage.h"
#include "feeds/ReadInRSS.h"
#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "feeds/MimeMessage.h"
#include "platform/net/Pop3Client.h"

QStringList TEmailSourceReader::RecipientLines(const plat::MimeMessage &message)
{
    // With neither To nor X-RCPT-TO the list stays empty, so RuleSelects has no line to test and a
    // recipient rule cannot match.
    QStringList lines = message.to;
    if (lines.isEmpty()) {
        QString rcptTo = message.header(QStringLiteral("X-RCPT-TO"));
        rcptTo.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        if (!rcptTo.isEmpty())
            lines.append(rcptTo);
    }
    return lines;
}

bool TEmailSourceReader::RuleSelects(const TMailRule &rule, const plat::MimeMessage &message)
{
    const QString value = rule.pattern.toLower();
    // Needed because every text contains, starts with and ends with the empty string: without it a
    // blank rule would select the whole mailbox.
    if (value.isEmpty())
        return false;
    QStringList lines;
    switch (rule.ruleType) {
    case 0:
        lines << message.fromAddress;
        break;
    case 1:
        // Addresses are written in any case; a rule typed in lower case must still find them.
        lines = RecipientLines(message);
        break;
    case 2:
        lines << message.subject;
        break;
    // An unknown ruleType selects nothing; an unknown action below ends the same way, by matching
    // no line.
    default:
        return false;
    }
    // One matching line is enough. Pattern "News" with ruleType 2 and action 1 becomes "news" and
    // selects the subject "NEWS of May", but not "Old news".
    for (const QString &line : lines) {
        const QString text = line.toLower();
        switch (rule.action) {
        case 0:
            if (text.contains(value))
                return true;
            break;
        case 1:
            if (text.startsWith(value))
                return true;
            break;
        case 2:
            if (text.endsWith(value))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

bool TEmailSourceReader::Selects(const std::vector<TMailRule> &rules, const plat::MimeMessage &message)
{
    // The rules are alternatives, so an empty set selects no message at all.
    for (const TMailRule &rule : rules)
        if (RuleSelects(rule, message))
            return true;
    return false;
}

std::unique_ptr<TqxRSSItem> TEmailSourceReader::MakeMailItem(const plat::MimeMessage &message, const QByteArray &raw,
                                                            int32_t sourceId)
{
    auto item = std::make_unique<TqxRSSItem>();
    item->sourceID = sourceId;
    item->title = message.subject;
    item->author = message.fromText;
    // The key of the article: a message without an id still needs one of its own, stable from
    // one reading to the next, or every such message shares the empty key and only one survives.
    item->guid = message.header(QStringLiteral("Message-ID"));
    if (item->guid.isEmpty()) {
        TMd5Context md5;
        Md5Init(md5);
        Md5Update(md5, raw.constData(), raw.size());
        TMd5Digest digest;
        Md5Final(md5, digest);
        item->guid = QStringLiteral("mail:") + Md5DigestToHex(digest);
    }
    // The Z in the format is literal text, so the time must be converted first: 14:30 at two hours
    // ahead of UTC is written as 12:30:00Z.
    if (message.date.isValid())
        item->published = message.date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));

    // A single-part message fills one of the two descriptions; a multipart one may fill both, its
    // parts of one kind joined in order with nothing between them. Any other type leaves both as
    // they were.
    const QString &type = message.contentType;
    if (type.contains(QLatin1String("text/plain"))) {
        item->description = message.text;
    } else if (type.contains(QLatin1String("text/html"))) {
        item->htmldescription = message.text;
    } else if (type.contains(QLatin1String("multipart/"))) {
        for (const plat::MimeMessage::TextPart &part : message.parts) {
            if (part.contentType.contains(QLatin1String("text/plain")))
                item->description += part.text;
            else if (part.contentType.contains(QLatin1String("text/html")))
                item->htmldescription += part.text;
        }
    }
    return item;
}

void TEmailSourceReader::ReadMailbox(TqxEmailSource &source, const std::vector<TMailAccount> &accounts,
                                     const std::vector<TMailRule> &rules, bool save)
{
    int articles = 0;
    source.count = 0;
    for (const TMailAccount &account : accounts) {
        // Each account gets a client of its own, so no connection state passes from one to the
        // next.
        plat::Pop3Client pop;
        try {
            pop.setServer(account.server);
            pop.setUserName(account.username);
            pop.setPassword(account.password);
            pop.setCaFile(CaFile);
            pop.setConnectTimeout(ConnectTimeoutMs);
            pop.setReadTimeout(ReadTimeoutMs);
            pop.connect();
            const int count = pop.messageCount();
            // POP3 numbers messages from 1, so the count itself is a valid number.
            for (int number = 1; number <= count; ++number) {
                if (!Selects(rules, plat::MimeMessage::parse(pop.header(number))))
                    continue;
                const QByteArray raw = pop.message(number);
                std::unique_ptr<TqxRSSItem> item = MakeMailItem(plat::MimeMessage::parse(raw), raw, source.ID);
                // With save the item is only lent to the callback and freed at the end of this
                // turn; otherwise its ownership moves to OnItem.
                if (save) {
                    if (SaveItem)
                        SaveItem(*item);
                } else if (OnItem) {
                    OnItem(std::move(item));
                }
                // Updated after every item, not once at the end, so the count is right even if a
                // later message or account throws. An item counts even when its callback is not
                // set.
                source.count = ++articles;
            }
        } catch (...) {
            // Also reached when a callback throws. Rethrowing leaves the remaining accounts
            // unread.
            pop.disconnect();
            throw;
        }
        pop.disconnect();
    }
}

std::vector<TMailAccount> TEmailSourceReader::LoadAccounts(const QString &fileName)
{
    TqxEmailAccounts accounts;
    accounts.FileName = fileName;
    accounts.Load();
    std::vector<TMailAccount> result;
    for (int i = 0; i < accounts.Count(); ++i) {
        const TqxEmailAccount *account = accounts.GetAccount(i);
        result.push_back({account->server, account->username, account->password});
    }
    return result;
}

std::vector<TMailRule> TEmailSourceReader::RulesOf(const TqxEmailSource &source)
{
    std::vector<TMailRule> rules;
    // Without a rule set the accounts are still contacted and their headers read, but nothing is
    // selected.
    if (!source.emailfilter)
        return rules;
    for (int i = 0; i < source.emailfilter->RuleCount(); ++i) {
        const TqxEmailFilter *rule = source.emailfilter->GetRule(i);
        rules.push_back({rule->pattern, rule->ruleType, rule->action});
    }
    return rules;
}

void TEmailSourceReader::ReadMailbox(TqxEmailSource &source, bool save)
{
    const QString file = AccountsFile.isEmpty() ? TqxEmailAccounts::DefaultFileName() : AccountsFile;
    ReadMailbox(source, LoadAccounts(file), RulesOf(source), save);
}

void TEmailSourceReader::ReadEmailSource(TReadInRSS &reader, TqxBaseSource &base, bool save)
{
    auto *source = dynamic_cast<TqxEmailSource *>(&base);
    if (!source)
        return;
    TEmailSourceReader mail;
    mail.OnItem = [&reader](std::unique_ptr<TqxRSSItem> item) { reader.HandOn(std::move(item)); };
    // With save but no store SaveItem stays unset: items are made and counted, but go nowhere.
    if (save && reader.Store())
        mail.SaveItem = [&reader](TqxRSSItem &item) { reader.Store()->SaveItem(&item, true); };
    try {
        // Reading comes before SaveSource, so the source is saved with its new count.
        mail.ReadMailbox(*source, save);
        reader.Progress(1, QString(), source->title, 0);
        if (save)
            reader.SaveSource(source);
    } catch (...) {
        // The closing progress is sent here as well, because the rethrow skips the one at the end.
        reader.Progress(1, QString(), QString(), 1);
        throw;
    }
    reader.Progress(1, QString(), QString(), 1);
}
