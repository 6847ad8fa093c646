/*
 * Find compares the list's address and generation with those of the last rebuild, refills the
 * table when either differs, then searches it by key. When the list has repeated keys or the text
 * has no key, the list's IndexOf decides instead. NoteAdded must run after the insertion, with the
 * generation read before it; it enters the one addition and moves the stamp on, which spares the
 * next Find a rebuild.
 */
#include "platform/rtl/StringListIndex.h"

namespace plat {

bool IsOwnFoldKey(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= u'A' && u <= u'Z'))
            return false;
    }
    return true;
}

bool CaseFoldKey(QStringView text, QString &out)
{
    const qsizetype n = text.size();
    out.resize(n);
    QChar *to = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            to[i] = QChar(char16_t(u >= u'A' && u <= u'Z' ? u + 32 : u));
        } else {
            // By now out has its full length but is only partly written, so its content means
            // nothing after false.
            if (QChar::isSurrogate(u))
                return false;
            to[i] = QChar(u).toCaseFolded();
        }
    }
    return true;
}

QString CaseFoldKey(const QString &text)
{
    if (IsOwnFoldKey(text))
        return text;
    QString out;
    if (!CaseFoldKey(QStringView(text), out))
        return QString();
    return out;
}

bool TStringListIndex::keyOf(QStringView text, QString &out) const
{
    if (!m_caseSensitive)
        return CaseFoldKey(text, out);
    out.resize(text.size());
    std::copy(text.begin(), text.end(), out.data());
    return true;
}

void TStringListIndex::rebuild(const TStringList &list)
{
    m_list = &list;
    m_stamp = list.Generation();
    m_caseSensitive = list.CaseSensitive();
    m_entries.Clear();
    m_entries.Reserve(size_t(list.Count()));
    m_usable = true;
    for (int i = 0; i < list.Count(); ++i) {
        QString key;
        // An entry without a key can only equal texts without one, which the list searches itself.
        if (!keyOf(list.Strings(i), key))
            continue;
        const auto [value, added] = m_entries.Insert(key);
        if (!added) {
            // The stamp is already current, so later look-ups go straight to IndexOf until the
            // list changes, without hashing it again.
            m_usable = false;
            m_entries.Clear();
            return;
        }
        *value = list.Objects(i);
    }
}

bool TStringListIndex::Find(const TStringList &list, QStringView text, void **object)
{
    if (m_list != &list || m_stamp != list.Generation())
        rebuild(list);
    // A text that is its own key (in a case-sensitive list, or lower-case ASCII) is searched as it
    // is, without a copy.
    const bool ownKey = m_caseSensitive || IsOwnFoldKey(text);
    // In a case-insensitive list "Abc" is searched as "abc" from m_scratch, while a text with a
    // surrogate makes keyOf fail and falls through to IndexOf.
    if (m_usable && (ownKey || keyOf(text, m_scratch))) {
        void *const *found = m_entries.Find(ownKey ? text : QStringView(m_scratch));
        if (!found)
            return false;
        if (object)
            *object = *found;
        return true;
    }
    const int i = list.IndexOf(text.toString());
    if (i < 0)
        return false;
    if (object)
        *object = list.Objects(i);
    return true;
}

void TStringListIndex::NoteAdded(const TStringList &list, quint64 stampBefore, const QString &text, void *object)
{
    if (m_list != &list || m_stamp != stampBefore || !m_usable || list.Generation() == stampBefore)
        return; // rebuilt at the next look-up
    QString key;
    if (keyOf(text, key)) {
        const auto [value, added] = m_entries.Insert(key);
        if (!added) {
            m_list = nullptr;
            return;
        }
        *value = object;
    }
    // The stamp moves on even for a text without a key: rebuild would have left that entry out
    // too.
    m_stamp = list.Generation();
}

} // namespace plat
