/*
 * Keeps visits and typed addresses in two lists and writes both files after each change.
 * AddToHistory serves new visits and also the lines LoadHistory reads back, with m_loading holding
 * off the saves meanwhile. LoadHistory has to run before anything is added, since a save replaces
 * the files with what is in memory. The lists own their entries through unique_ptr, so entry
 * pointers handed out stay valid when a list grows or is sorted.
 */
#include "reader/BrowsingHistory.h"

#include "core/qxDateUtils.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>

namespace {

// The result holds no bare comma, quote or line break, which lets ParseLine split a line at its
// commas without looking at quotes. The text a,"b is written as a\c\qb.
QString escapeField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\q"); break;
        case ',': out += QLatin1String("\\c"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescapeField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end has no partner and is kept as it is.
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text.at(i + 1);
        QChar decoded;
        switch (n.unicode()) {
        case '\\': decoded = u'\\'; break;
        case 'q': decoded = u'"'; break;
        case 'c': decoded = u','; break;
        case 't': decoded = u'\t'; break;
        case 'r': decoded = u'\r'; break;
        case 'n': decoded = u'\n'; break;
        default: break;
        }
        // None of the known codes decodes to a null character, so null can stand for "unknown".
        // The backslash is kept and the next character is read by the following round: \x stays
        // \x.
        if (decoded.isNull()) {
            out += c; // not one of ours: a backslash of an older file
            continue;
        }
        out += decoded;
        ++i;
    }
    return out;
}

QString number(double value)
{
    // The C locale keeps the point as decimal sign; a decimal comma would split the number into
    // two fields. With five digits before the point, 15 significant digits leave ten after it, far
    // finer than a second.
    return QLocale::c().toString(value, 'g', 15);
}

QDate dayOf(TDateTime value)
{
    return plat::QDateTimeFromDateTime(value).date();
}

} // namespace

TBrowsingHistory::TBrowsingHistory(const QString &folder) : m_folder(folder) {}

TDateTime TBrowsingHistory::now() const
{
    return Now ? Now() : plat::DateTimeFromQDateTime(QDateTime::currentDateTime());
}

QString TBrowsingHistory::FormatLine(const THistoryItem &item)
{
    return QLatin1Char('"') + escapeField(item.url) + QLatin1String("\",\"") + escapeField(item.title) +
           QLatin1String("\", ") + number(item.firstVisit) + QLatin1Char(',') + number(item.visitTime) +
           QLatin1Char(',') + QString::number(item.visitCount);
}

// The item is filled in only after every check has passed, so a rejected line leaves it untouched.
bool TBrowsingHistory::ParseLine(const QString &line, THistoryItem &item)
{
    QString text = line;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList fields;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString field = piece.trimmed();
        // Pieces with nothing in them are not counted. An empty title still counts, because it is
        // written as two quotes.
        if (!field.isEmpty())
            fields.append(field);
    }
    if (fields.size() != 5)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const double first = QLocale::c().toDouble(fields[2], &ok1);
    const double last = QLocale::c().toDouble(fields[3], &ok2);
    const int count = fields[4].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return false;
    // The enclosing quotes go before unescaping; the other way round, quotes that belong to the
    // text, stored as \q, would be lost too.
    item.url = unescapeField(QString(fields[0]).remove(QLatin1Char('"')));
    item.title = unescapeField(QString(fields[1]).remove(QLatin1Char('"')));
    item.firstVisit = first;
    item.visitTime = last;
    item.visitCount = count;
    return true;
}

THistoryItem *TBrowsingHistory::FindHistoryItem(const QString &url, const Items &list)
{
    for (const auto &item : list)
        if (item->url.compare(url, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

void TBrowsingHistory::AddToHistory(const QString &url, const QString &title, TDateTime lastVisit,
                                    TDateTime firstVisit, int32_t initialCount, bool countVisit)
{
    if (url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0)
        return;
    // Zero stands for "now", here and for firstVisit below.
    if (lastVisit == 0)
        lastVisit = now();
    THistoryItem *entry = FindHistoryItem(url, m_visits);
    if (!entry) {
        auto item = std::make_unique<THistoryItem>();
        item->url = url;
        item->title = title;
        item->firstVisit = firstVisit == 0 ? now() : firstVisit;
        item->visitCount = initialCount;
        item->visitTime = lastVisit;
        // Later visits change visitTime but not this day; it is worked out afresh when the file is
        // loaded into a new object.
        item->day = dayOf(lastVisit);
        // Taken before the move below, after which item is empty.
        entry = item.get();
        if (m_loading) {
            // Kept in day order while loading, as the file is read back.
            auto at = std::upper_bound(m_visits.begin(), m_visits.end(), item->day,
                                       [](const QDate &d, const auto &e) { return d < e->day; });
            m_visits.insert(at, std::move(item));
        } else {
            m_visits.push_back(std::move(item));
        }
    }
    // A new entry is counted here as well: an initial count of 0 becomes 1. LoadHistory passes
    // false, so the stored counts and times are kept and the listener is not called for each line.
    if (countVisit) {
        entry->visitTime = lastVisit;
        ++entry->visitCount;
        if (OnHistoryItem)
            OnHistoryItem(*entry);
    }
    if (!m_loading)
        SaveHistory();
}

void TBrowsingHistory::AddTypedAddress(const QString &url, const QString &title, bool countVisit,
                                       TDateTime visitTime)
{
    if (visitTime == 0)
        visitTime = now();
    QString address = url;
    // The closing slash is taken off and put back so that "abc" and "abc/" become the same address
    // and share one entry.
    if (!address.toLower().contains(QLatin1String("http"))) {
        if (address.endsWith(QLatin1Char('/')))
            address.chop(1);
        address = QLatin1String("http://") + address + QLatin1Char('/');
    }
    THistoryItem *entry = FindHistoryItem(address, m_typed);
    if (!entry) {
        auto item = std::make_unique<THistoryItem>();
        item->url = address;
        item->title = title;
        item->firstVisit = now();
        item->visitTime = visitTime;
        // The list stays sorted by this key, oldest first. A repeated visit changes visitTime
        // alone, so the entry keeps its place until it is loaded again.
        item->key = TqxDateUtils::DateTimeToIso(visitTime);
        auto at = std::upper_bound(m_typed.begin(), m_typed.end(), item->key,
                                   [](const QString &k, const auto &e) { return k < e->key; });
        entry = item.get();
        m_typed.insert(at, std::move(item));
    }
    if (countVisit) {
        entry->visitTime = visitTime;
        ++entry->visitCount;
    }
    SaveHistory();
}

void TBrowsingHistory::LoadHistory()
{
    // A file that cannot be opened gives no lines. The empty piece after the last line break is
    // turned down by ParseLine.
    auto readLines = [](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(file.readAll()).split(QLatin1String("\r\n"));
    };
    // Typed lines are inserted without looking for an existing entry, so a second load would
    // double them. Visits need no such flag, as AddToHistory looks each address up first.
    if (!m_typedLoaded) {
        m_typedLoaded = true;
        for (const QString &line : readLines(m_folder + QLatin1String("historyentered.txt"))) {
            auto item = std::make_unique<THistoryItem>();
            if (!ParseLine(line, *item))
                continue;
            item->day = dayOf(item->visitTime);
            item->key = TqxDateUtils::DateTimeToIso(item->visitTime);
            auto at = std::upper_bound(m_typed.begin(), m_typed.end(), item->key,
                                       [](const QString &k, const auto &e) { return k < e->key; });
            m_typed.insert(at, std::move(item));
        }
    }
    // One save at the end rather than one per line read: the result is the same file.
    m_loading = true;
    for (const QString &line : readLines(m_folder + QLatin1String("history.txt"))) {
        THistoryItem item;
        if (ParseLine(line, item))
            AddToHistory(item.url, item.title, item.visitTime, item.firstVisit, item.visitCount, false);
    }
    m_loading = false;
    std::stable_sort(m_visits.begin(), m_visits.end(), [](const auto &a, const auto &b) { return a->day < b->day; });
    // Called after the sort, so the listener receives the entries in day order, whatever their
    // order in the file.
    if (OnHistoryItem)
        for (const auto &item : m_visits)
            OnHistoryItem(*item);
    SaveHistory();
}

void TBrowsingHistory::SaveHistory() const
{
    // Without a folder the history lives in memory only.
    if (m_folder.isEmpty())
        return;
    auto write = [](const QString &path, const Items &items) {
        // QSaveFile writes to a temporary file and replaces the real one on commit, so a failed
        // write leaves the previous history in place.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        QByteArray data;
        for (const auto &item : items)
            data += FormatLine(*item).toUtf8() + "\r\n";
        file.write(data);
        file.commit();
    };
    write(m_folder + QLatin1String("history.txt"), m_visits);
    write(m_folder + QLatin1String("historyentered.txt"), m_typed);
}

QList<THistoryItem *> TBrowsingHistory::GetEnteredUrls() const
{
    QList<THistoryItem *> out;
    // The list is sorted oldest first, so walking it backwards gives the newest first.
    for (auto it = m_typed.rbegin(); it != m_typed.rend(); ++it)
        out.append(it->get());
    return out;
}

QList<THistoryItem *> TBrowsingHistory::GetMostVisited(int n) const
{
    QList<THistoryItem *> out;
    for (const auto &item : m_visits)
        out.append(item.get());
    std::stable_sort(out.begin(), out.end(),
                     [](const THistoryItem *a, const THistoryItem *b) { return a->visitCount > b->visitCount; });
    // A negative n returns the whole list, and an n above its size cuts nothing.
    if (n >= 0 && out.size() > n)
        out.resize(n);
    return out;
}
