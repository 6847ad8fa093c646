/*
 * Growable integer containers that keep their live entries at the front of a vector, plus a plain
 * append-only list of word positions. In the stack and the sorted lists the vector's size is the
 * capacity and m_count tells how many entries count, so searches and copies must stop at m_count.
 * Adding first makes room by the growth step, then shifts the tail up to keep the order; deleting
 * shifts it down and keeps the room. The stack can also copy its live entries to numbered slots
 * and bring them back later.
 */
#include "htmldoc/zpCommonData.h"

#include <algorithm>

// ---- TzpIntStack ----

TzpIntStack::TzpIntStack(int initialCapacity, int growthStep, int slotCount)
    : m_states(std::max(slotCount, 1)), m_growthStep(std::max(growthStep, 1))
{
    // Slot 0 is the working stack and alone gets room in advance; the other slots stay empty until
    // a state is saved in them.
    m_states[0].resize(std::max(initialCapacity, 0));
}

void TzpIntStack::Push(int32_t value)
{
    // The vector's size is the capacity here, so a full stack grows by the fixed step before the
    // write.
    if (m_count == int(m_states[0].size()))
        m_states[0].resize(m_states[0].size() + m_growthStep);
    m_states[0][m_count++] = value;
}

bool TzpIntStack::Pop(int32_t &value)
{
    // An empty stack sets value to 0 and returns false; since 0 can also be a pushed value, the
    // result must be tested.
    if (m_count == 0) {
        value = 0;
        return false;
    }
    value = m_states[0][--m_count];
    return true;
}

void TzpIntStack::CopyState(int sourceSlot, int targetSlot, int length)
{
    // Assigning a vector from its own iterators is not allowed, so copying a slot to itself only
    // cuts it to length.
    if (sourceSlot == targetSlot) {
        m_states[targetSlot].resize(length);
        return;
    }
    TzpIntStackState &target = m_states[targetSlot];
    const TzpIntStackState &source = m_states[sourceSlot];
    target.assign(source.begin(), source.begin() + length);
}

void TzpIntStack::SaveState(int slot)
{
    // Only the live entries are copied, so the saved slot's size equals the depth of the stack.
    // RestoreState relies on this to recover the count.
    CopyState(0, slot, m_count);
}

void TzpIntStack::RestoreState(int slot)
{
    // Restoring a slot other than 0 that was never saved has length 0 and so empties the stack.
    // The slot itself is left intact and can be restored again.
    const int length = int(m_states[slot].size());
    CopyState(slot, 0, length);
    m_count = length;
}

void TzpIntStack::Assign(const TzpIntStack &other)
{
    if (&other == this)
        return;
    // Only the working entries are taken over; the saved slots of both stacks stay as they are.
    m_states[0].assign(other.m_states[0].begin(), other.m_states[0].begin() + other.m_count);
    m_count = other.m_count;
}

// ---- TzpSortedIntList ----

TzpSortedIntList::TzpSortedIntList(bool ascending, bool noDuplicates, int initialCapacity,
                                   int growthStep)
    : m_growthStep(std::max(growthStep, 1)), m_values(std::max(initialCapacity, 0)),
      m_ascending(ascending), m_noDuplicates(noDuplicates)
{
}

// Needs a free place behind the last entry, which Add provides beforehand. The tail moves from its
// end backwards because the source and target ranges overlap.
void TzpSortedIntList::insertAt(int index, int32_t value)
{
    std::move_backward(m_values.begin() + index, m_values.begin() + m_count,
                       m_values.begin() + m_count + 1);
    m_values[index] = value;
    ++m_count;
}

void TzpSortedIntList::Add(int32_t value)
{
    if (m_count == int(m_values.size()))
        m_values.resize(m_values.size() + m_growthStep);
    if (m_count == 0) {
        m_values[0] = value;
        m_count = 1;
        return;
    }
    // Testing both ends first lets values that arrive in order be added without a search.
    const int32_t last = m_values[m_count - 1];
    if (!before(value, last)) { // sorts at or after the last entry
        if (m_noDuplicates && value == last)
            return;
        m_values[m_count++] = value;
        return;
    }
    const int32_t first = m_values[0];
    if (!before(first, value)) { // sorts at or before the first entry
        if (m_noDuplicates && value == first)
            return;
        insertAt(0, value);
        return;
    }
    int lo = 0;
    int hi = m_count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int32_t v = m_values[mid];
        if (v == value) {
            if (m_noDuplicates)
                return;
            insertAt(mid, value);
            return;
        }
        if (before(v, value))
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // The search ends with lo at the first entry that sorts after value. Adding 25 to ascending
    // 10, 20, 30 tries 20, then 30, and inserts at index 2.
    insertAt(lo, value);
}

// Among duplicates this gives whichever the halving meets first, not necessarily the first one:
// for 5, 5, 5 it returns 1.
int TzpSortedIntList::IndexOf(int32_t value) const
{
    int lo = 0;
    int hi = m_count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int32_t v = m_values[mid];
        if (v == value)
            return mid;
        if (before(v, value))
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void TzpSortedIntList::Delete(int index)
{
    if (index < 0 || index >= m_count)
        throw EListError::OutOfBounds(index);
    std::move(m_values.begin() + index + 1, m_values.begin() + m_count, m_values.begin() + index);
    --m_count;
}

void TzpSortedIntList::Remove(int32_t value)
{
    // Each deletion shifts the entries, so the index is looked up anew until none is left; a list
    // without duplicates is done after one.
    for (int i = IndexOf(value); i >= 0; i = IndexOf(value)) {
        Delete(i);
        if (m_noDuplicates)
            break;
    }
}

// ---- TzpSortedLongWordList ----

TzpSortedLongWordList::TzpSortedLongWordList(bool ascending, bool noDuplicates,
                                             int initialCapacity, int growthStep)
    : m_growthStep(std::max(growthStep, 1)), m_initialCapacity(std::max(initialCapacity, 0)),
      m_values(m_initialCapacity), m_ascending(ascending), m_noDuplicates(noDuplicates)
{
}

void TzpSortedLongWordList::Add(uint32_t value)
{
    if (m_count == int(m_values.size()))
        m_values.resize(m_values.size() + m_growthStep);
    int at = m_count;
    // Stopping at the first entry beyond value cannot miss a duplicate, because equal entries come
    // before it. When duplicates are allowed, the new one goes behind its equals.
    for (int i = 0; i < m_count; ++i) {
        const uint32_t v = m_values[i];
        if (m_noDuplicates && v == value)
            return;
        if (m_ascending ? v > value : v < value) {
            at = i;
            break;
        }
    }
    std::move_backward(m_values.begin() + at, m_values.begin() + m_count,
                       m_values.begin() + m_count + 1);
    m_values[at] = value;
    ++m_count;
}

bool TzpSortedLongWordList::Contains(uint32_t value) const
{
    // The search ends at m_count, so the zeros in the unused room are not taken for entries.
    return std::find(m_values.begin(), m_values.begin() + m_count, value) !=
           m_values.begin() + m_count;
}

void TzpSortedLongWordList::Delete(int index)
{
    if (index < 0 || index >= m_count)
        throw EListError::OutOfBounds(index);
    std::move(m_values.begin() + index + 1, m_values.begin() + m_count, m_values.begin() + index);
    --m_count;
}

void TzpSortedLongWordList::RemoveAll(uint32_t value)
{
    // The kept entries close up in their old order: removing 5 from 2, 5, 5, 9 leaves 2, 9 and a
    // count of 2.
    auto end = std::remove(m_values.begin(), m_values.begin() + m_count, value);
    m_count = int(end - m_values.begin());
}

uint32_t TzpSortedLongWordList::GetItem(int index) const
{
    if (index < 0 || index >= m_count)
        throw EListError::OutOfBounds(index);
    return m_values[index];
}

void TzpSortedLongWordList::Clear(bool resetCapacity)
{
    // Setting the count to zero is enough to empty the list; resetCapacity also returns the room
    // to its initial size.
    m_count = 0;
    if (resetCapacity)
        m_values.assign(m_initialCapacity, 0);
}

// ---- TzpSortedIntPairList ----

TzpSortedIntPairList::TzpSortedIntPairList(int initialCapacity, int growthStep)
    : m_growthStep(std::max(growthStep, 1)), m_pairs(std::max(initialCapacity, 0))
{
}

void TzpSortedIntPairList::Add(int32_t key, int32_t value)
{
    if (m_count == int(m_pairs.size()))
        m_pairs.resize(m_pairs.size() + m_growthStep);
    int at = 0;
    // Stops at the first key not below the new one, so a pair goes in front of those with an equal
    // key, and keys stay ascending as Find needs.
    while (at < m_count && m_pairs[at].Key < key)
        ++at;
    std::move_backward(m_pairs.begin() + at, m_pairs.begin() + m_count,
                       m_pairs.begin() + m_count + 1);
    m_pairs[at] = {key, value};
    ++m_count;
}

// With repeated keys the result is the pair the halving meets first: after adding values 1, 2, 3
// under one key to an empty list, it gives 2. A miss sets value to -1, which may also be a stored
// value, so test the result.
bool TzpSortedIntPairList::Find(int32_t key, int32_t &value) const
{
    int lo = 0;
    int hi = m_count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int32_t k = m_pairs[mid].Key;
        if (k == key) {
            value = m_pairs[mid].Value;
            return true;
        }
        if (k < key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    value = -1;
    return false;
}

// ---- TzpWordList ----

int TzpWordList::AddWord(int32_t fragmentIndex, int32_t firstPos, int32_t lastPos)
{
    m_words.push_back({fragmentIndex, firstPos, lastPos});
    // The new entry is the last one, so its index is the size less one: 0 for the first word.
    return int(m_words.size()) - 1;
}
