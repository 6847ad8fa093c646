#pragma once
// Text routines of the ispell engine and the spelling dialog: the conversion table applied to words
// on their way to ispell, tab expansion, UTF-8 encoding of wide text and the mapping of character-set
// names to code pages and font character sets.
#include "platform/rtl/Exception.h"

#include <QString>
#include <utility>
#include <vector>

// A list of (key, value) pairs of wide texts, found by binary search over the keys (ordinal order).
class TTableList {
public:
    TTableList() = default;
    virtual ~TTableList() = default;

    // 0: a duplicate key is ignored, 1: accepted.
    int Duplicates = 0;
    bool Sorted = false;

    int Count() const { return int(m_items.size()); }
    // Adds the pair; a kept-sorted list inserts it in key order. Returns its index, or -1 when a
    // duplicate was ignored.
    int Add(const QString &key, const QString &value);
    void Clear();
    // Outside 0 .. Count()-1 these raise "List index out of bounds (%d)".
    QString Key(int index) const;
    QString Value(int index) const;

    virtual void Changed() {}
    virtual void Changing() {}
    // Whether the key is present, and the index where it is or would be inserted; with duplicates
    // accepted the index of the first match. The list must be sorted.
    virtual bool Find(const QString &key, int &index) const;
    virtual void Sort();

private:
    void checkIndex(int index) const;
    void quickSort(int lo, int hi);
    std::vector<std::pair<QString, QString>> m_items;
};

// The character-set name and two lookup lists; the second is applied to outgoing words.
class TConvTable {
public:
    TConvTable();
    QString Charset;
    TTableList InTable;
    TTableList OutTable;
};

// Replaces, from left to right, the longest key of the table's second list found at each place by
// its value; with the table's character set "UTF-8" the result is then encoded byte by byte.
QString ConvertText(const QString &text, const TConvTable &table);
// Tabs become one to four spaces up to the next column that is a multiple of 4; columns count from
// the start of the whole text (line breaks do not reset them).
QString ExpandTabs(const QString &text);
// Each 16-bit unit becomes one, two or three bytes (surrogate halves one by one); each byte is one
// character of the result.
QString WideToUtf8(const QString &text);
// Replaces the first occurrence of pattern, compared without regard to letter case.
bool ReplaceTextIgnoreCase(QString &text, const QString &pattern, const QString &replacement);
int CharsetToFontCharset(const QString &name);
// Windows code page of a character-set name; the ANSI code page of the system for unknown names.
int CharsetToCodePage(const QString &name);
// The code page this system treats as its ANSI code page.
constexpr int SystemAnsiCodePage = 1252;
