/*
 * Keeps dictionary entries in a string list and, beside it, a table of case-folded keys that can
 * answer a search without the list. New words may be set aside for a later batch insert while the
 * keys already know them. A generation stamp tells whether the keys still match the list, and
 * endChange brings them up to date before shared readers get in. If a word cannot be keyed,
 * searches fall back to the list. Word groups leave marks on their head and first word, so that a
 * caller can rule a group out early.
 */
#include "feeds/DictionaryWords.h"

#include "platform/rtl/StringListIndex.h"

#include <algorithm>
#include <bit>

namespace {

// The search key of a text: the text itself when it is its own key, else its case-folded copy,
// made in a buffer of the thread (shared readers search at the same time). False when the text
// has no key.
bool searchKey(QStringView text, QStringView &key)
{
    if (plat::IsOwnFoldKey(text)) {
        key = text;
        return true;
    }
    thread_local QString scratch;
    if (!plat::CaseFoldKey(text, scratch))
        return false;
    // The view points into the thread's buffer, so it holds only until the next searchKey on the
    // same thread.
    key = scratch;
    return true;
}

} // namespace

TDictionaryWords::TDictionaryWords() : TThreadSafeStringList(true, false, false)
{
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
    // A name waiting to be added must not wait for a stream of readers that never ends.
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    pthread_rwlock_init(&m_shared, &attributes);
    pthread_rwlockattr_destroy(&attributes);
    Change change(*this);
    // The base call fetches the inner list once; the other methods then use m_list directly and
    // rely on their caller's lock.
    m_list = TThreadSafeStringList::LockList();
    m_list->SetDuplicates(TDuplicates::dupIgnore);
    TThreadSafeStringList::UnlockList();
}

TDictionaryWords::~TDictionaryWords() { pthread_rwlock_destroy(&m_shared); }

void TDictionaryWords::beginChange()
{
    // Only the outermost change takes the write lock, which a thread cannot take twice. The depth
    // has no guard of its own, so the base list's lock must be held first, as LockList does.
    if (m_changeDepth++ == 0)
        pthread_rwlock_wrlock(&m_shared);
}

void TDictionaryWords::endChange()
{
    if (m_changeDepth == 1) {
        // Searches fill the keys in and put aside words into the list lazily; do it now, while
        // nobody reads, so that a search outside a change only reads.
        if (m_list) {
            // With usable keys the words may stay aside, since the keys find them; without keys
            // only the list can be searched.
            if (!m_keysUsable)
                flushPending();
            ensureKeys();
        }
        pthread_rwlock_unlock(&m_shared);
    }
    --m_changeDepth;
}

// On false nothing is held and UnlockShared must not be called. The lock prefers writers, so a
// thread that already holds it shared must not ask again: a writer waiting in between would block
// both.
bool TDictionaryWords::LockShared()
{
    pthread_rwlock_rdlock(&m_shared);
    if (m_keysUsable)
        return true;
    pthread_rwlock_unlock(&m_shared);
    return false;
}

void TDictionaryWords::UnlockShared() { pthread_rwlock_unlock(&m_shared); }

TqxStringList *TDictionaryWords::LockList()
{
    TqxStringList *list = TThreadSafeStringList::LockList();
    beginChange();
    ++m_holders;
    flushPending();
    return list;
}

void TDictionaryWords::UnlockList()
{
    // Undoes LockList in reverse order, so the base lock still covers the depth counter.
    --m_holders;
    endChange();
    TThreadSafeStringList::UnlockList();
}

void TDictionaryWords::flushPending()
{
    if (m_pendingWords.isEmpty())
        return;
    // Must be read before AddObjects changes the list; afterwards current keys would look stale
    // and be rebuilt for nothing.
    const bool keysCurrent = m_keysBuilt && m_keysStamp == m_list->Generation();
    m_list->AddObjects(m_pendingWords, m_pendingEntries);
    m_pendingWords.clear();
    m_pendingEntries.clear();
    // The keys held the words kept aside already.
    if (keysCurrent)
        m_keysStamp = m_list->Generation();
}

QStringView TDictionaryWords::headOf(QStringView text)
{
    // "new york city" gives "new york"; a text without a blank is its own head, which callers
    // detect by the equal size.
    const qsizetype blank = text.lastIndexOf(u' ');
    return blank < 0 ? text : text.left(blank);
}

void TDictionaryWords::noteGroup(const QString &word)
{
    const QStringView head = headOf(word);
    if (head.size() == word.size())
        return;
    QString key;
    if (plat::CaseFoldKey(head, key)) {
        const qsizetype blank = key.indexOf(u' ');
        // For "new york city" this marks "new" as a first word and "new york" as a head. Such
        // records may have no entry, so finding a record does not mean that the word exists.
        m_keys.Insert(blank < 0 ? QStringView(key) : QStringView(key).left(blank)).first->setGroupFirstWord();
        m_keys.Insert(key).first->setGroupHead();
        const QStringView tail = QStringView(word).mid(head.size() + 1);
        const quint32 start = tail.isEmpty() ? EmptyTail : TailStartBit(tail.front());
        if (m_tailFilter.empty())
            m_tailFilter.assign(size_t(1) << (TailFilterBits - 6), 0);
        const size_t bit = tailFilterBit(decltype(m_keys)::HashOf(key), std::countr_zero(start));
        // The upper part of the bit number picks the 64-bit element, the low six bits the place in
        // it: bit 130 is bit 2 of element 2.
        m_tailFilter[bit >> 6] |= uint64_t(1) << (bit & 63);
    }
    else
        m_keysUsable = false; // such a word cannot be ruled out by its key
}

void TDictionaryWords::ensureKeys()
{
    if (m_keysBuilt && m_keysStamp == m_list->Generation())
        return;
    // The list was changed through the inner list: nothing is kept aside then (handing the list
    // out put everything in place).
    flushPending();
    ++m_singleWordsStamp;
    m_keys.Clear();
    std::fill(m_tailFilter.begin(), m_tailFilter.end(), uint64_t(0));
    m_keys.Reserve(size_t(m_list->Count()) + size_t(m_list->Count()) / 8); // the words and the groups' heads
    // Set before the loop, because noteGroup may withdraw m_keysUsable while it runs.
    m_keysBuilt = true;
    m_keysUsable = true;
    m_keysStamp = m_list->Generation();
    for (int i = 0; i < m_list->Count() && m_keysUsable; ++i) {
        const QString &word = m_list->Strings(i);
        QString key;
        if (!plat::CaseFoldKey(word, key)) {
            m_keysUsable = false;
            break;
        }
        KeyRecord &record = *m_keys.Insert(key).first;
        // Two words with one key cannot share a record, so the keys are given up. A record made
        // only by noteGroup has no entry and does not count as a duplicate.
        if (record.entry()) {
            m_keysUsable = false;
            break;
        }
        record.setEntry(m_list->ObjectAs<TWord>(i));
        noteGroup(word);
    }
    // The built flag and stamp stay, so a failed build is not tried again until the list changes.
    if (!m_keysUsable)
        m_keys.Clear();
}

TWord *TDictionaryWords::findEntry(QStringView word, bool *groupsStart, bool *groupHead)
{
    ensureKeys();
    QStringView key;
    if (m_keysUsable && searchKey(word, key)) {
        const KeyRecord *record = m_keys.Find(key);
        if (groupsStart)
            *groupsStart = record && record->groupFirstWord();
        if (groupHead)
            *groupHead = record && record->groupHead();
        return record ? record->entry() : nullptr;
    }
    // Such a word cannot be ruled out.
    if (groupsStart)
        *groupsStart = true;
    if (groupHead)
        *groupHead = true;
    // The list search would miss words still set aside.
    flushPending();
    const int index = m_list->IndexOf(word.toString());
    return index >= 0 ? m_list->ObjectAs<TWord>(index) : nullptr;
}

const TWord *TDictionaryWords::FindHeld(QStringView word, bool *groupsStart, bool *groupHead)
{
    return findEntry(word, groupsStart, groupHead);
}

bool TDictionaryWords::AddWord(const QString &word, int32_t wordtype, int32_t id)
{
    Change change(*this);
    // Besides refusing a known word, this search brings the keys up to date, so m_keysUsable can
    // be relied on below.
    if (findEntry(word))
        return false;
    auto entry = std::make_unique<TWord>();
    entry->word = word;
    entry->wordtype = wordtype;
    entry->id = id;
    QString key;
    if (m_keysUsable && plat::CaseFoldKey(word, key)) {
        if (m_holders > 0) {
            // Someone holds the inner list: the word goes in at once, as that holder expects.
            const quint64 before = m_list->Generation();
            m_list->AddObject(word, entry.get());
            // Restamps only keys that were current before the insert; stale ones must still be
            // rebuilt.
            if (m_keysStamp == before)
                m_keysStamp = m_list->Generation();
        } else {
            m_pendingWords.append(word);
            m_pendingEntries.append(entry.get());
        }
        m_keys.Insert(key).first->setEntry(entry.get());
        noteGroup(word);
    } else {
        flushPending();
        m_list->AddObject(word, entry.get());
    }
    // The list and keys hold plain pointers; m_words owns the entry, and moving the unique_ptr
    // does not change its address.
    m_words.push_back(std::move(entry));
    if (!word.contains(u' '))
        ++m_singleWordsStamp;
    return true;
}

std::optional<TWord> TDictionaryWords::FindWord(const QString &word)
{
    return FindText(QStringView(word));
}

std::optional<TWord> TDictionaryWords::FindText(QStringView word)
{
    Hold hold(*this);
    if (const TWord *entry = findEntry(word))
        return *entry;
    return std::nullopt;
}

bool TDictionaryWords::MayHoldGroupStartingWithHeld(QStringView firstWord)
{
    ensureKeys();
    QStringView key;
    if (!m_keysUsable || !searchKey(firstWord, key))
        return true;
    const KeyRecord *record = m_keys.Find(key);
    return record && record->groupFirstWord();
}

bool TDictionaryWords::MayHoldGroupHeld(QStringView group)
{
    ensureKeys();
    const QStringView head = headOf(group);
    QStringView key;
    // True means "perhaps", false is certain. A text without a blank has no head to test and gets
    // true.
    if (!m_keysUsable || head.size() == group.size() || !searchKey(head, key))
        return true;
    const KeyRecord *record = m_keys.Find(key);
    return record && record->groupHead();
}

bool TDictionaryWords::MayHoldGroupTailHeld(QStringView head, quint32 tailStarts)
{
    ensureKeys();
    QStringView key;
    if (!m_keysUsable || !searchKey(head, key))
        return true;
    // No filter means that no group has been noted, so none can match.
    if (m_tailFilter.empty())
        return false;
    const uint64_t hash = decltype(m_keys)::HashOf(key);
    // Visits each set bit from the lowest: 1010 tests 1, then 3. Different heads can share a
    // filter bit, so a hit is only a possibility.
    for (; tailStarts; tailStarts &= tailStarts - 1) {
        const size_t bit = tailFilterBit(hash, std::countr_zero(tailStarts));
        if (m_tailFilter[bit >> 6] & (uint64_t(1) << (bit & 63)))
            return true;
    }
    return false;
}

TWord TDictionaryWords::AddName(const QString &name)
{
    Change change(*this);
    if (const TWord *known = findEntry(name))
        return *known;
    // Words set aside are not in Count yet and are added to it: 5 listed and 2 aside give id
    // 10000007.
    AddWord(name, 15, 10000000 + m_list->Count() + int(m_pendingWords.size()));
    return *findEntry(name);
}

void TDictionaryWords::ClearWords()
{
    Change change(*this);
    // Both the words aside and the list point to entries owned by m_words, so m_words is emptied
    // after them.
    m_pendingWords.clear();
    m_pendingEntries.clear();
    m_list->Clear();
    m_words.clear();
    ++m_singleWordsStamp;
}

void TDictionaryWords::Assign(TDictionaryWords &other)
{
    // Assigning to itself would clear the words before they are copied.
    if (&other == this)
        return;
    Change mine(*this);
    Locked theirs(other);
    ClearWords();
    QList<QString> words;
    QList<void *> entries;
    words.reserve(theirs->Count());
    entries.reserve(theirs->Count());
    for (int i = 0; i < theirs->Count(); ++i) {
        // Each entry is copied, so either dictionary can be cleared without touching the other's.
        auto entry = std::make_unique<TWord>(*theirs->ObjectAs<TWord>(i));
        words.append(theirs->Strings(i));
        entries.append(entry.get());
        m_words.push_back(std::move(entry));
    }
    m_list->AddObjects(words, entries);
}
