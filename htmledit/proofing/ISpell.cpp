/*
 * Keeps ordered key/value lists and uses them to rewrite words, next to some independent text
 * helpers. ConvertText asks TTableList::Find for the first key that could match at a position,
 * scans on from there for the longest, and may pass the outcome through WideToUtf8. This needs a
 * list in key order, which TConvTable arranges by setting Sorted while its lists are still empty.
 */
#include "htmledit/proofing/ISpell.h"

#include <QLocale>

int TTableList::Add(const QString &key, const QString &value)
{
    Changing();
    int index = Count();
    // With Sorted set, Find replaces the append position by the insertion point. An accepted
    // duplicate goes in front of its equals, because Find then reports the first match.
    if (Sorted) {
        if (Find(key, index) && Duplicates == 0)
            return -1;
    }
    m_items.insert(m_items.begin() + index, {key, value});
    Changed();
    return index;
}

void TTableList::Clear()
{
    Changing();
    m_items.clear();
    Changed();
}

void TTableList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString TTableList::Key(int index) const
{
    checkIndex(index);
    return m_items[size_t(index)].first;
}

QString TTableList::Value(int index) const
{
    checkIndex(index);
    return m_items[size_t(index)].second;
}

bool TTableList::Find(const QString &key, int &index) const
{
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    // lo ends at the insertion point. With Duplicates 0 a hit ends the search at once, as lo = mid
    // passes hi = mid - 1. Otherwise the search goes on to the left: for b in a, b, b, c, mid 1
    // matches, mid 0 is smaller, and index becomes 1.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = QString::compare(m_items[size_t(mid)].first, key, Qt::CaseSensitive);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (Duplicates == 0)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TTableList::quickSort(int lo, int hi)
{
    while (lo < hi) {
        int i = lo;
        int j = hi;
        // The pivot is a copy, since the swaps below may move the entry it came from.
        const QString pivot = m_items[size_t((lo + hi) / 2)].first;
        while (i <= j) {
            while (QString::compare(m_items[size_t(i)].first, pivot) < 0)
                ++i;
            while (QString::compare(m_items[size_t(j)].first, pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(m_items[size_t(i)], m_items[size_t(j)]);
                ++i;
                --j;
            }
        }
        if (lo < j)
            quickSort(lo, j);
        lo = i;
    }
}

void TTableList::Sort()
{
    // Goes by the flag, not by the entries: setting Sorted on a list filled in another order turns
    // this into a no-op and leaves Find searching unordered keys. Sorting does not set the flag.
    if (Sorted || Count() < 2)
        return;
    Changing();
    quickSort(0, Count() - 1);
    Changed();
}

TConvTable::TConvTable()
{
    InTable.Sorted = true;
    OutTable.Sorted = true;
}

QString ConvertText(const QString &text, const TConvTable &table)
{
    QString result;
    result.reserve(text.size());
    const TTableList &list = table.OutTable;
    int pos = 0;
    while (pos < text.size()) {
        int best = -1;
        int bestLength = 0;
        if (list.Count() > 0) {
            int index = 0;
            // Keys that begin with this character stand together from index on, so the scan can
            // stop at the first other one. With keys a and ab, the text abc first takes a, then
            // the longer ab, and goes on at c.
            list.Find(QString(text[pos]), index);
            for (; index < list.Count(); ++index) {
                const QString key = list.Key(index);
                if (key.isEmpty() || key[0] != text[pos])
                    break;
                if (key.size() > bestLength && QStringView(text).mid(pos).startsWith(key)) {
                    best = index;
                    bestLength = int(key.size());
                }
            }
        }
        if (best >= 0) {
            result += list.Value(best);
            pos += bestLength;
        } else {
            result += text[pos];
            ++pos;
        }
    }
    if (table.Charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return WideToUtf8(result);
    return result;
}

QString ExpandTabs(const QString &text)
{
    if (!text.contains(QLatin1Char('\t')))
        return text;
    QString result;
    result.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == QLatin1Char('\t')) {
            // Counts on the expanded text, so earlier tabs are included: after ab a tab gives 4 -
            // 2 = 2 spaces, after abcd it gives 4.
            const int spaces = 4 - int(result.size() % 4);
            result += QString(spaces, QLatin1Char(' '));
        } else {
            result += c;
        }
    }
    return result;
}

QString WideToUtf8(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar qc : text) {
        const ushort c = qc.unicode();
        if (c < 0x80) {
            result += QChar(c);
        } else if (c < 0x800) {
            // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            result += QChar(0xC0 | (c >> 6));
            result += QChar(0x80 | (c & 0x3F));
        } else {
            result += QChar(0xE0 | (c >> 12));
            result += QChar(0x80 | ((c >> 6) & 0x3F));
            result += QChar(0x80 | (c & 0x3F));
        }
    }
    return result;
}

bool ReplaceTextIgnoreCase(QString &text, const QString &pattern, const QString &replacement)
{
    const QLocale locale = QLocale::system();
    const qsizetype at = locale.toUpper(text).indexOf(locale.toUpper(pattern));
    // indexOf reports an empty pattern at 0, so without the second test the replacement would be
    // put in front of the text.
    if (at < 0 || pattern.isEmpty())
        return false;
    text.replace(at, pattern.size(), replacement);
    return true;
}

namespace {
struct CharsetRow {
    const char *name;
    int fontCharset;
    int codePage;
};
constexpr CharsetRow kCharsets[] = {
    {"iso-8859-1", 0, 1252},   {"macroman", 77, 2},       {"koi8-r", 204, 1251},
    {"iso-ir-111", 204, 1251}, {"UTF-8", 1, 1200},        {"iso-8859-2", 238, 1250},
    {"iso-8859-3", 162, 1254}, {"iso-8859-4", 186, 1257}, {"iso-8859-5", 204, 1251},
    {"iso-8859-6", 178, 1256}, {"iso-8859-7", 161, 1253}, {"iso-8859-8", 177, 1255},
    {"iso-8859-9", 162, 1254}, {"iso-8859-10", 186, 1257}, {"iso-8859-13", 186, 1257},
};

const CharsetRow *findCharset(const QString &name)
{
    for (const CharsetRow &row : kCharsets)
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}
} // namespace

int CharsetToFontCharset(const QString &name)
{
    const CharsetRow *row = findCharset(name);
    // An unknown name gets the same 1 as UTF-8, so the result does not tell the two apart.
    return row ? row->fontCharset : 1;
}

int CharsetToCodePage(const QString &name)
{
    const CharsetRow *row = findCharset(name);
    return row ? row->codePage : SystemAnsiCodePage;
}
