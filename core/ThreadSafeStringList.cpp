/*
 * Puts one lock around a string list: each operation opens a Locked guard, which goes through
 * LockList and unlocks when the scope ends. The lock is re-entrant, so a thread between LockList
 * and UnlockList can still call these methods. Each LockList needs its own UnlockList.
 */
#include "core/ThreadSafeStringList.h"

TThreadSafeStringList::TThreadSafeStringList(bool sorted, bool caseSensitive, bool duplicatesAccepted)
    : m_list(std::make_unique<TqxStringList>(caseSensitive))
{
    m_list->SetSorted(sorted);
    m_list->SetDuplicates(duplicatesAccepted ? TDuplicates::dupAccept : TDuplicates::dupError);
}

TThreadSafeStringList::~TThreadSafeStringList()
{
    // The mutex belongs to the base class and therefore outlives the list, so it can still be
    // unlocked afterwards.
    Lock();
    m_list.reset();
    Unlock();
}

int TThreadSafeStringList::AddObject(const QString &text, void *object)
{
    Locked list(*this);
    return list->AddObject(text, object);
}

void TThreadSafeStringList::Clear()
{
    Locked list(*this);
    list->Clear();
}

bool TThreadSafeStringList::Find(const QString &text, int &index)
{
    Locked list(*this);
    // Another thread may shift this position once the lock is released; hold LockList around both
    // calls to use it.
    index = list->IndexOf(text);
    return index >= 0;
}

void *TThreadSafeStringList::ObjectOf(const QString &text)
{
    Locked list(*this);
    const int index = list->IndexOf(text);
    return index >= 0 ? list->Objects(index) : nullptr;
}

void *TThreadSafeStringList::GetObject(int index)
{
    Locked list(*this);
    return list->Objects(index);
}

int TThreadSafeStringList::Count()
{
    Locked list(*this);
    return list->Count();
}

TqxStringList *TThreadSafeStringList::LockList()
{
    Lock();
    return m_list.get();
}

void TThreadSafeStringList::UnlockList() { Unlock(); }
