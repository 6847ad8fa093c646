#pragma once
// TStringList: an ordered list of strings, each with an optional object pointer, that can keep
// itself sorted, read name=value lines, and convert to and from comma, delimited and line text.
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class EStringListError : public Exception {
public:
    using Exception::Exception;
};

class TStringList {
public:
    TStringList() = default;
    TStringList(const TStringList &) = default;
    TStringList &operator=(const TStringList &) = default;
    virtual ~TStringList() = default;

    // Access. Out-of-range indexes raise EStringListError("List index out of bounds (n)").
    int Count() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const QString &Strings(int index) const;
    const QString &operator[](int index) const { return Strings(index); }
    void SetStrings(int index, const QString &s);
    void *Objects(int index) const;
    template <class T> T *ObjectAs(int index) const { return static_cast<T *>(Objects(index)); }
    void SetObjects(int index, void *object);

    // Changing. Add on a sorted list inserts at the sorted place and honours Duplicates;
    // Insert, SetStrings, Exchange and Move raise on a sorted list.
    virtual int Add(const QString &s);
    int AddObject(const QString &s, void *object);
    void AddStrings(const TStringList &other);
    void AddStrings(const QStringList &other);
    // Adds many entries at once, giving the list AddObject would give for each in turn (on a sorted
    // list without equal strings, or whose equal strings are ignored, in one pass over the list
    // instead of one insertion each).
    void AddObjects(const QList<QString> &strings, const QList<void *> &objects);
    void Insert(int index, const QString &s);
    void InsertObject(int index, const QString &s, void *object);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    void Assign(const TStringList &other);
    void BeginUpdate() {}
    void EndUpdate() {}

    // Searching. IndexOf uses the binary search on a sorted list; -1 when missing.
    // Find: true when found; index is then its position, otherwise the insertion point.
    int IndexOf(const QString &s) const;
    bool Find(const QString &s, int &index) const;
    int IndexOfObject(const void *object) const;
    int IndexOfName(const QString &name) const;

    // Sorting and comparison rules.
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool caseSensitive);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates d) { m_duplicates = d; }
    virtual void Sort();
    void CustomSort(const std::function<int(const TStringList &, int, int)> &compare);
    virtual int CompareStrings(const QString &a, const QString &b) const;

    // name=value lines.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString &name) const;
    void SetValues(const QString &name, const QString &value); // empty value deletes the line
    QChar NameValueSeparator = u'=';

    // Text forms. Text joins lines with LineBreak (CR LF by default, as the data files expect);
    // SetText splits at CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString &text);
    QString CommaText() const;
    void SetCommaText(const QString &text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString &text);
    QChar Delimiter = u',';
    QChar QuoteChar = u'"';
    bool StrictDelimiter = false;
    QString LineBreak = QStringLiteral("\r\n");

    // Files: UTF-8 (a byte-order mark is skipped); a file that is not valid UTF-8 is read as
    // Windows-1252, the encoding of older files. Saving writes UTF-8 without a mark.
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;

    QStringList ToQStringList() const;

    // A stamp of the list's contents: it changes with every change of a string, an object, the order
    // or the comparison rule, and equal stamps mean equal contents (a copy keeps its original's
    // stamp). Indexes over the list (plat::TStringListIndex) use it to know when to rebuild.
    quint64 Generation() const { return m_generation; }

    // Range-for over the strings.
    class const_iterator {
    public:
        const_iterator(const TStringList *l, int i) : m_list(l), m_i(i) {}
        const QString &operator*() const { return m_list->Strings(m_i); }
        const_iterator &operator++() { ++m_i; return *this; }
        bool operator!=(const const_iterator &o) const { return m_i != o.m_i; }
    private:
        const TStringList *m_list;
        int m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, Count()}; }

    struct Item {
        QString s;
        void *object = nullptr;
    };

protected:
    void checkIndex(int index) const;
    void insertItem(int index, const QString &s, void *object);
    QString delimitedText(QChar delimiter, bool strict) const;
    void setDelimitedText(const QString &text, QChar delimiter, bool strict);

    // Gives the list a new, never used stamp; every change of m_items calls it.
    void touch();

    QList<Item> m_items;
    quint64 m_generation = 0;
    bool m_sorted = false;
    bool m_caseSensitive = false;
    TDuplicates m_duplicates = TDuplicates::dupIgnore;
};

// Items move by memmove when the list makes room for an insertion.
Q_DECLARE_TYPEINFO(TStringList::Item, Q_RELOCATABLE_TYPE);
