#pragma once
// TDictionaryWords: the word list of the word-class dictionary as the analysers share it: a
// thread-safe string list (sorted, not case-sensitive, duplicates ignored) whose objects are TWord
// entries the list owns. Analysers in several threads search it while one of them may add a name,
// so every search and every addition goes through the list's lock.
//
// Searches go through a hash of the words (case-folded keys) kept under the same lock. Words added
// while nobody holds the inner list are kept aside (in the hash at once) and put into the sorted
// list in one pass when the inner list is next handed out (LockList, and every operation of the
// base class): a dictionary of 140,000 words takes thousands of names in one update, and one sorted
// insertion each would move the whole list every time.
#include "core/ThreadSafeStringList.h"
#include "core/model/Words.h"
#include "platform/rtl/WordTable.h"

#include <QList>
#include <pthread.h>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TDictionaryWords : public TThreadSafeStringList {
public:
    TDictionaryWords();
    ~TDictionaryWords() override;

    // Adds the word with a new entry unless the list holds it already (then nothing changes).
    // True when it was added.
    bool AddWord(const QString &word, int32_t wordtype, int32_t id);
    // A copy of the entry of the word (compared without regard to case), or none.
    std::optional<TWord> FindWord(const QString &word);
    // The same for a piece of a text.
    std::optional<TWord> FindText(QStringView word);
    // Adds a name found in a text, of class 15 with id 10000000 + the number of entries, unless the
    // list already holds it; the entry of the word either way.
    TWord AddName(const QString &name);
    // Removes every entry and frees it.
    void ClearWords();
    // Makes this list a copy of the other one (entries copied).
    void Assign(TDictionaryWords &other);

    // Reading by several threads at once, for analysers that add nothing: while held, FindHeld,
    // MayHoldGroupHeld, MayHoldGroupStartingWithHeld and SingleWordsStamp may be used. A change
    // waits until every shared holder has left, and while it waits no new holder gets in. Never
    // taken by a thread that holds the list's lock, and not taken twice by one thread. False, with
    // nothing held, when the words cannot be read that way (some word has no search key): then use
    // Lock.
    bool LockShared();
    void UnlockShared();

    // For the analysers' inner loop, with the lock held by the caller (Lock / Unlock): the entry of
    // the word as FindText finds it, valid while the lock is held, or null. The same look-up gives,
    // when asked, MayHoldGroupStartingWithHeld's answer for the text (groupsStart) and
    // MayHoldGroupHeld's answer for the text followed by a blank and any word (groupHead).
    const TWord *FindHeld(QStringView word, bool *groupsStart = nullptr, bool *groupHead = nullptr);
    // With the lock, or the shared lock, held by the caller. For a text that holds a blank: false
    // only when no entry holds the same text before its last blank (compared without regard to
    // case). Neither the text nor its Porter stem (which changes only what follows the last blank)
    // can then be found: the analysers skip their word-group searches with it.
    bool MayHoldGroupHeld(QStringView group);
    // The same held: false only when no entry that holds a blank starts with this word before its
    // first blank; a cheaper first test of the same kind.
    bool MayHoldGroupStartingWithHeld(QStringView firstWord);

    // With the lock, or the shared lock, held, for the text before the last blank of a group:
    // false when no entry with that text before its last blank has after it a text whose first
    // character has one of the TailStartBit bits given (EmptyTail: an entry ending in the blank).
    // A search for a group whose last word starts with none of those finds nothing.
    bool MayHoldGroupTailHeld(QStringView head, quint32 tailStarts);
    static constexpr quint32 EmptyTail = quint32(1) << 27;
    // One bit for each letter a..z (as its case folds), one for every other character.
    static quint32 TailStartBit(QChar c)
    {
        char16_t u = c.unicode();
        if (u >= 0x80)
            u = c.toCaseFolded().unicode();
        else if (u >= u'A' && u <= u'Z')
            u = char16_t(u + 32);
        return u >= u'a' && u <= u'z' ? quint32(1) << (u - u'a') : quint32(1) << 26;
    }

    // With the lock, or the shared lock, held: changes whenever the entry FindHeld gives for a word
    // without a blank may have changed (such a word added, the list cleared, copied, or changed
    // through the inner list); adding word groups leaves it. Entries found under one value stay
    // valid while it holds, so the analysers keep what they found under it.
    quint64 SingleWordsStamp()
    {
        ensureKeys();
        return m_singleWordsStamp;
    }

    TqxStringList *LockList() override;
    void UnlockList() override;

private:
    // Holds the lock without handing out the list (the words kept aside stay aside).
    class Hold {
    public:
        explicit Hold(TDictionaryWords &owner) : m_owner(owner) { m_owner.Lock(); }
        ~Hold() { m_owner.Unlock(); }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        TDictionaryWords &m_owner;
    };

    // Every change is made in one: the list's lock and the shared lock exclusively. At the end of
    // the outermost one, what searches would otherwise fill in lazily is put in place, so that
    // searches outside changes only read.
    class Change {
    public:
        explicit Change(TDictionaryWords &owner) : m_owner(owner)
        {
            m_owner.Lock();
            m_owner.beginChange();
        }
        ~Change()
        {
            m_owner.endChange();
            m_owner.Unlock();
        }
        Change(const Change &) = delete;
        Change &operator=(const Change &) = delete;

    private:
        TDictionaryWords &m_owner;
    };
    void beginChange();
    void endChange();

    void flushPending();
    void ensureKeys();
    TWord *findEntry(QStringView word, bool *groupsStart = nullptr, bool *groupHead = nullptr);
    void noteGroup(const QString &word);
    static QStringView headOf(QStringView text); // the text before its last blank

    TqxStringList *m_list = nullptr; // the inner list, used under the lock
    int m_holders = 0;     // LockList calls not yet undone
    std::vector<std::unique_ptr<TWord>> m_words;
    // Words added but not yet in the sorted list.
    QList<QString> m_pendingWords;
    QList<void *> m_pendingEntries;
    // The case-folded key of every word of the list and of the words kept aside, and of the heads
    // of the entries that hold a blank (the text before the last blank, and before the first one);
    // current while m_keysStamp is the list's Generation(). Without m_keysUsable (a word without a
    // key, or two words with one key) searches go to the list itself.
    // Eight bytes, so that the table's slots stay small: the entry's address (entries are aligned
    // to 8) with two flags in its lowest bits.
    class KeyRecord {
    public:
        TWord *entry() const { return reinterpret_cast<TWord *>(m_bits & ~quintptr(3)); }
        void setEntry(TWord *entry) { m_bits = reinterpret_cast<quintptr>(entry) | (m_bits & 3); }
        // Some entry holding a blank starts with this word.
        bool groupFirstWord() const { return m_bits & 1; }
        void setGroupFirstWord() { m_bits |= 1; }
        // Some entry holding a blank holds this text before its last blank.
        bool groupHead() const { return m_bits & 2; }
        void setGroupHead() { m_bits |= 2; }

    private:
        quintptr m_bits = 0;
    };
    static_assert(alignof(TWord) >= 4);
    plat::TWordTable<KeyRecord> m_keys;
    // MayHoldGroupTailHeld's answers: a bit for each group head's key and start of what follows it
    // (a filter: a bit set by another pair only costs a search). Empty until a group is noted.
    std::vector<uint64_t> m_tailFilter;
    static constexpr unsigned TailFilterBits = 19;
    static size_t tailFilterBit(uint64_t headHash, int start)
    {
        return size_t(((headHash ^ (uint64_t(start) << 58)) * 0x9e3779b97f4a7c15ull) >> (64 - TailFilterBits));
    }
    quint64 m_keysStamp = 0;
    quint64 m_singleWordsStamp = 1;
    bool m_keysBuilt = false;
    bool m_keysUsable = false;
    pthread_rwlock_t m_shared;
    int m_changeDepth = 0; // under the list's lock
};
