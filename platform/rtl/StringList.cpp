/*
 * Keeps strings with an object pointer each in one array, m_items, and derives lookups, sorting
 * and text forms from it. Order and equality come from the virtual CompareStrings, on which Sort,
 * Find and the duplicate rules must agree. Once m_sorted is set, Find halves the list and is right
 * only while the entries stay in that order, so inserting or moving an entry by index raises.
 * Changes call touch, which gives a new stamp for outside indexes. The text readers clear the list
 * and feed it through Add, so a sorted list sorts and filters what it reads.
 */
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextDecode.h"

#include <QFile>
#include <algorithm>
#include <atomic>

namespace {
QString quoted(const QString &s, QChar quote)
{
    QString q = s;
    q.replace(quote, QString(quote) + quote);
    return quote + q + quote;
}
// Stamps are unique over all lists of the program, so that a list assigned from another one never
// shows a stamp that an index of its own earlier contents holds.
std::atomic<quint64> lastGeneration{0};
} // namespace

void TStringList::touch()
{
    m_generation = lastGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TStringList::checkIndex(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

const QString &TStringList::Strings(int index) const
{
    checkIndex(index);
    return m_items[index].s;
}

void TStringList::SetStrings(int index, const QString &s)
{
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    checkIndex(index);
    m_items[index].s = s;
    touch();
}

void *TStringList::Objects(int index) const
{
    checkIndex(index);
    return m_items[index].object;
}

void TStringList::SetObjects(int index, void *object)
{
    checkIndex(index);
    m_items[index].object = object;
    touch();
}

// AddStrings for a QStringList and the text readers go through this virtual Add, while AddObject,
// AddObjects and AddStrings for a TStringList do not, so an override does not see those entries.
int TStringList::Add(const QString &s) { return AddObject(s, nullptr); }

// Find sets index to the insertion point even when it returns false, so a new entry goes to its
// sorted place. On an unsorted list index stays at the end and the duplicate rule does not apply.
int TStringList::AddObject(const QString &s, void *object)
{
    int index = m_items.size();
    if (m_sorted && Find(s, index)) {
        switch (m_duplicates) {
        case TDuplicates::dupIgnore:
            // The entry already there keeps its own object; the one passed in is dropped.
            return index;
        case TDuplicates::dupError:
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
        case TDuplicates::dupAccept: {
            // Equal entries keep the order in which they were added: after the last equal one,
            // found by halving too (many equal keys, such as a category's subscriptions, would
            // otherwise make each addition walk all of them).
            int hi = m_items.size();
            // For a, b, b, b, c and a new b, index is 1 and hi is 5: mid 3 is equal, so index
            // becomes 4; mid 4 is c, so hi becomes 4 and the entry goes in at 4.
            while (index < hi) {
                const int mid = index + (hi - index) / 2;
                if (CompareStrings(m_items[mid].s, s) == 0)
                    index = mid + 1;
                else
                    hi = mid;
            }
            break;
        }
        }
    }
    insertItem(index, s, object);
    return index;
}

void TStringList::AddStrings(const TStringList &other)
{
    for (const auto &item : other.m_items)
        AddObject(item.s, item.object);
}

void TStringList::AddObjects(const QList<QString> &strings, const QList<void *> &objects)
{
    const auto oneByOne = [&] {
        for (qsizetype k = 0; k < strings.size(); ++k)
            AddObject(strings[k], k < objects.size() ? objects[k] : nullptr);
    };
    if (!m_sorted || m_duplicates == TDuplicates::dupAccept || strings.size() < 8) {
        oneByOne();
        return;
    }
    QList<qsizetype> order(strings.size());
    for (qsizetype k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return CompareStrings(strings[a], strings[b]) < 0; });
    // Ignored duplicates are left out here: the order is stable, so of equal strings the one added
    // first is kept, as adding them in turn keeps it. Other rules take them one by one.
    const bool ignore = m_duplicates == TDuplicates::dupIgnore;
    // The merge is built apart from m_items, so that on a duplicate under dupError it can be given
    // up with the list untouched; adding in turn then raises at the same entry as separate
    // AddObject calls would.
    QList<Item> merged;
    merged.reserve(m_items.size() + strings.size());
    qsizetype i = 0;
    for (qsizetype k = 0; k < order.size(); ++k) {
        const QString &s = strings[order[k]];
        if (k > 0 && CompareStrings(strings[order[k - 1]], s) == 0) {
            if (ignore)
                continue;
            oneByOne();
            return;
        }
        // c is tested below only while i is in range, and then the loop has just set it. An equal
        // entry is not consumed: it stays at i and is copied by a later pass or by the tail loop.
        int c = -1;
        while (i < m_items.size() && (c = CompareStrings(m_items[i].s, s)) < 0)
            merged.append(m_items[i++]);
        if (i < m_items.size() && c == 0) {
            if (ignore)
                continue;
            oneByOne();
            return;
        }
        merged.append(Item{s, order[k] < objects.size() ? objects[order[k]] : nullptr});
    }
    while (i < m_items.size())
        merged.append(m_items[i++]);
    m_items = std::move(merged);
    touch();
}

void TStringList::AddStrings(const QStringList &other)
{
    for (const auto &s : other)
        Add(s);
}

void TStringList::Insert(int index, const QString &s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const QString &s, void *object)
{
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    if (index < 0 || index > m_items.size())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    insertItem(index, s, object);
}

void TStringList::insertItem(int index, const QString &s, void *object)
{
    m_items.insert(index, Item{s, object});
    touch();
}

// Allowed on a sorted list, since removal keeps the order. The object is only forgotten, not
// freed.
void TStringList::Delete(int index)
{
    checkIndex(index);
    m_items.removeAt(index);
    touch();
}

void TStringList::Clear()
{
    m_items.clear();
    touch();
}

void TStringList::Exchange(int a, int b)
{
    checkIndex(a);
    checkIndex(b);
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    m_items.swapItemsAt(a, b);
    touch();
}

void TStringList::Move(int from, int to)
{
    checkIndex(from);
    checkIndex(to);
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    m_items.move(from, to);
    touch();
}

// Takes over the entries only: the sorting, case and duplicate rules stay this list's own, unlike
// plain assignment. The other list may be ordered by another rule, so a sorted list sorts again;
// equal entries are kept whatever Duplicates says.
void TStringList::Assign(const TStringList &other)
{
    if (this == &other)
        return;
    m_items = other.m_items;
    touch();
    if (m_sorted)
        Sort();
}

int TStringList::CompareStrings(const QString &a, const QString &b) const
{
    return QString::compare(a, b, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Needs the entries in CompareStrings order and does not check it. Among a, b, b, c a search for b
// under dupAccept hits position 1, goes on left through 0 and ends with lo at 1, the first b. An
// empty list gives false and index 0.
bool TStringList::Find(const QString &s, int &index) const
{
    // Binary search; with duplicates accepted it lands on the first equal entry.
    int lo = 0;
    int hi = m_items.size() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareStrings(m_items[mid].s, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // hi is already mid - 1, so setting lo to mid ends the loop with the hit as the
                // result.
                if (m_duplicates != TDuplicates::dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int TStringList::IndexOf(const QString &s) const
{
    if (m_sorted) {
        int index;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < m_items.size(); ++i)
        if (CompareStrings(m_items[i].s, s) == 0)
            return i;
    return -1;
}

int TStringList::IndexOfObject(const void *object) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].object == object)
            return i;
    return -1;
}

// Walks the list even when it is sorted, because a lookup here compares names, not the whole lines
// that Find searches for. Lines without a separator are passed over; "=x" has the empty name.
int TStringList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        const QString &s = m_items[i].s;
        const int p = s.indexOf(NameValueSeparator);
        if (p >= 0 && CompareStrings(s.left(p), name) == 0)
            return i;
    }
    return -1;
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted && !m_sorted) {
        m_sorted = true;
        Sort();
    }
    m_sorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == m_caseSensitive)
        return;
    m_caseSensitive = caseSensitive;
    // The stamp changes on an unsorted list too, because an index built under the old rule could
    // now answer wrongly.
    touch();
    if (m_sorted)
        Sort();
}

// Stable, so equal entries keep their order. On an unsorted list this orders the entries once and
// leaves m_sorted off; later additions go to the end again.
void TStringList::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [this](const Item &a, const Item &b) { return CompareStrings(a.s, b.s) < 0; });
    touch();
}

void TStringList::CustomSort(const std::function<int(const TStringList &, int, int)> &compare)
{
    // Sort an index permutation so the comparison sees the list as it stands.
    QList<int> order(m_items.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    QList<Item> sorted;
    sorted.reserve(order.size());
    for (int i : order)
        sorted.append(m_items[i]);
    m_items = sorted;
    touch();
}

QString TStringList::Names(int index) const
{
    const QString &s = Strings(index);
    const int p = s.indexOf(NameValueSeparator);
    return p >= 0 ? s.left(p) : QString();
}

// Splits at the first separator, so "a=b=c" has the value "b=c".
QString TStringList::ValueFromIndex(int index) const
{
    const QString &s = Strings(index);
    const int p = s.indexOf(NameValueSeparator);
    return p >= 0 ? s.mid(p + 1) : QString();
}

QString TStringList::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

void TStringList::SetValues(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + NameValueSeparator + value;
    if (i < 0) {
        Add(line);
    } else if (m_sorted) {
        // The new value can change where the line sorts, so it is taken out and added again; its
        // object must be read first, while i still points at it.
        void *object = m_items[i].object;
        Delete(i);
        AddObject(line, object);
    } else {
        m_items[i].s = line;
        touch();
    }
}

// The last line gets a break too, which keeps an empty list (no text) apart from a list with one
// empty entry (a single break).
QString TStringList::Text() const
{
    QString out;
    for (const auto &item : m_items) {
        out += item.s;
        out += LineBreak;
    }
    return out;
}

void TStringList::SetText(const QString &text)
{
    Clear();
    const int n = text.size();
    int start = 0;
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            Add(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // Text after the last break is an entry only when there is some: "a", CR LF, "b", CR LF gives
    // two entries, not three, which matches what Text writes.
    if (start < n)
        Add(text.mid(start));
}

QString TStringList::delimitedText(QChar delimiter, bool strict) const
{
    // A single empty entry is written as two quotes, so that it survives a round trip.
    if (m_items.size() == 1 && m_items[0].s.isEmpty())
        return QString(QuoteChar) + QuoteChar;
    QString out;
    for (int i = 0; i < m_items.size(); ++i) {
        const QString &s = m_items[i].s;
        // Without strict mode the reader also ends items at blanks and control characters, so
        // those need quotes too.
        bool needsQuote = s.contains(QuoteChar) || s.contains(delimiter);
        if (!strict)
            for (QChar c : s)
                if (c.unicode() <= u' ')
                    needsQuote = true;
        if (i > 0)
            out += delimiter;
        out += needsQuote ? quoted(s, QuoteChar) : s;
    }
    return out;
}

// Outside strict mode blanks separate items just as the delimiter does: a b,"c,d" gives the items
// a, b and c,d. Each pass of the main loop takes at least one character, so it ends.
void TStringList::setDelimitedText(const QString &text, QChar delimiter, bool strict)
{
    Clear();
    const int n = text.size();
    int i = 0;
    auto isSpace = [&](int k) { return !strict && text[k].unicode() <= u' '; };
    while (i < n && isSpace(i))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == QuoteChar) {
            ++i;
            while (i < n) {
                // Two quotes in a row are one literal quote and a single one closes the item;
                // without a closing quote it runs to the end of the text.
                if (text[i] == QuoteChar) {
                    if (i + 1 < n && text[i + 1] == QuoteChar) {
                        item += QuoteChar;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != delimiter && !isSpace(i))
                item += text[i++];
        }
        Add(item);
        while (i < n && isSpace(i))
            ++i;
        if (i < n && text[i] == delimiter) {
            ++i;
            // A trailing delimiter stands for one more, empty, item.
            if (i == n)
                Add(QString());
            while (i < n && isSpace(i))
                ++i;
        }
    }
}

// Comma text ignores Delimiter and StrictDelimiter but still uses QuoteChar.
QString TStringList::CommaText() const { return delimitedText(u',', false); }

void TStringList::SetCommaText(const QString &text) { setDelimitedText(text, u',', false); }

QString TStringList::DelimitedText() const { return delimitedText(Delimiter, StrictDelimiter); }

void TStringList::SetDelimitedText(const QString &text) { setDelimitedText(text, Delimiter, StrictDelimiter); }

void TStringList::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EStringListError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    // Reached only once the file is open, so a failed open leaves the old entries in place.
    SetText(plat::DecodeFileText(f.readAll()));
}

void TStringList::SaveToFile(const QString &fileName) const
{
    QFile f(fileName);
    // Opened without text mode, so that LineBreak reaches the file unchanged on every platform.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EStringListError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray bytes = Text().toUtf8();
    if (f.write(bytes) != bytes.size())
        throw EStringListError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, f.errorString()));
}

QStringList TStringList::ToQStringList() const
{
    QStringList out;
    out.reserve(m_items.size());
    for (const auto &item : m_items)
        out.append(item.s);
    return out;
}
