#pragma once
// TThreadSafe: a re-entrant lock. TThreadSafeStringList: a TqxStringList behind such a lock, for the
// word lists that worker threads and the main thread share.
//
// Every operation takes the lock (Count too: a count read without it is a data race). A caller
// that works on the inner list directly brackets that work with LockList / UnlockList, best through
// TThreadSafeStringList::Locked, which unlocks also when the work raises.
#include "core/qxStringList.h"

#include <memory>
#include <mutex>

class TThreadSafe {
public:
    TThreadSafe() = default;
    virtual ~TThreadSafe() = default;
    TThreadSafe(const TThreadSafe &) = delete;
    TThreadSafe &operator=(const TThreadSafe &) = delete;

    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }

private:
    std::recursive_mutex m_lock;
};

class TThreadSafeStringList : public TThreadSafe {
public:
    TThreadSafeStringList(bool sorted, bool caseSensitive, bool duplicatesAccepted);
    ~TThreadSafeStringList() override; // waits for a thread that holds the lock

    int AddObject(const QString &text, void *object);
    void Clear(); // the objects are not freed
    // True when the text is in the list; index is its position, or -1.
    bool Find(const QString &text, int &index);
    void *ObjectOf(const QString &text); // null when missing
    void *GetObject(int index);
    int Count();

    // Virtual so that a list that keeps additions aside (TDictionaryWords) can put them in place
    // before anyone sees the inner list.
    virtual TqxStringList *LockList();
    virtual void UnlockList();

    // Holds the lock for its lifetime and gives the inner list.
    class Locked {
    public:
        explicit Locked(TThreadSafeStringList &owner) : m_owner(owner), m_list(owner.LockList()) {}
        ~Locked() { m_owner.UnlockList(); }
        Locked(const Locked &) = delete;
        Locked &operator=(const Locked &) = delete;
        TqxStringList &operator*() const { return *m_list; }
        TqxStringList *operator->() const { return m_list; }

    private:
        TThreadSafeStringList &m_owner;
        TqxStringList *m_list;
    };

private:
    std::unique_ptr<TqxStringList> m_list;
};
