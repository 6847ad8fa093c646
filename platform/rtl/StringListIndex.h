#pragma once
// Hash look-ups over string lists whose own search compares strings one by one.
//
// plat::CaseFoldKey gives the key under which a text matches exactly the texts that TStringList's
// case-insensitive comparison (QString::compare without regard to case) takes as equal: each UTF-16
// unit case-folded. Texts holding surrogates get no key (that comparison folds a surrogate pair as
// one character): look-ups of such texts go to the list's own search.
//
// plat::TStringListIndex answers TStringList::IndexOf's question (is the text there, and with which
// object) from a hash of the list's keys. It rebuilds itself when the list's Generation() moved,
// and a caller that adds one entry can keep it current without a rebuild. A list holding two
// entries with one key (duplicates accepted) is searched by its own IndexOf, so the answer is the
// list's in every case. One index is used by one thread at a time.
#include "platform/rtl/StringList.h"
#include "platform/rtl/WordTable.h"

#include <QHash>
#include <QString>
#include <QStringView>

namespace plat {

// Writes the key of the text into out (reusing its buffer); false when the text holds a surrogate.
bool CaseFoldKey(QStringView text, QString &out);
// True when the text is its own key (ASCII without capitals): it can be searched without a copy.
bool IsOwnFoldKey(QStringView text);
// The key of the text; the text itself (shared, not copied) when it is folded already. A null
// string for a text that holds a surrogate.
QString CaseFoldKey(const QString &text);

class TStringListIndex {
public:
    // True when list.IndexOf(text) >= 0; object gets that entry's object.
    bool Find(const TStringList &list, QStringView text, void **object = nullptr);
    bool Contains(const TStringList &list, QStringView text) { return Find(list, text); }
    template <class T> T *ObjectOf(const TStringList &list, QStringView text)
    {
        void *object = nullptr;
        return Find(list, text, &object) ? static_cast<T *>(object) : nullptr;
    }
    // The caller has just added text with object to the list, whose stamp before that was
    // stampBefore; an index that was current then takes the entry over and stays current.
    void NoteAdded(const TStringList &list, quint64 stampBefore, const QString &text, void *object);
    // Forgets everything (the next look-up rebuilds).
    void Reset() { m_list = nullptr; }

private:
    void rebuild(const TStringList &list);
    bool keyOf(QStringView text, QString &out) const;

    const TStringList *m_list = nullptr;
    quint64 m_stamp = 0;
    bool m_usable = false;
    bool m_caseSensitive = false;
    TWordTable<void *> m_entries;
    QString m_scratch;
};

} // namespace plat
