#pragma once
// Small containers of the editor kit, tuned for integers: an integer stack with saved snapshots,
// sorted integer sets, an integer-to-integer map, the word records of the smart-tag analysis and
// a size-keyed list of cached pictures. None of them locks anything.
#include "htmldoc/zpGlobals.h"

#include <memory>
#include <vector>

using TzpIntStackState = std::vector<int32_t>;

class TzpIntStack {
public:
    // Slot 0 is the live stack with the initial capacity; slots 1 and up hold saved snapshots.
    TzpIntStack(int initialCapacity, int growthStep, int slotCount);
    virtual ~TzpIntStack() = default;

    void Push(int32_t value);
    bool Pop(int32_t &value);
    void SaveState(int slot);
    void RestoreState(int slot);
    void CopyState(int sourceSlot, int targetSlot, int length);
    void Assign(const TzpIntStack &other);
    void Clear() { m_count = 0; }

    int Count() const { return m_count; }
    int32_t Item(int index) const { return m_states[0][index]; }
    int SlotCount() const { return int(m_states.size()); }
    const TzpIntStackState &State(int slot) const { return m_states[slot]; }

protected:
    std::vector<TzpIntStackState> m_states;
    int m_growthStep;
    int m_count = 0;
};

// Sorted signed 32-bit values, ascending or descending, optionally without duplicates.
class TzpSortedIntList {
public:
    TzpSortedIntList(bool ascending, bool noDuplicates, int initialCapacity, int growthStep);
    virtual ~TzpSortedIntList() = default;

    void Add(int32_t value);
    void Remove(int32_t value);
    void Delete(int index);                          // EListError outside 0..count-1
    int IndexOf(int32_t value) const;                // binary search; -1 when absent
    bool Contains(int32_t value) const { return IndexOf(value) >= 0; }
    int32_t GetItem(int index) const { return m_values[index]; } // unchecked
    void Clear() { m_count = 0; }
    int GetCount() const { return m_count; }
    int Capacity() const { return int(m_values.size()); }

private:
    bool before(int32_t a, int32_t b) const { return m_ascending ? a < b : a > b; }
    void insertAt(int index, int32_t value);

    int m_count = 0;
    int m_growthStep;
    std::vector<int32_t> m_values;
    bool m_ascending;
    bool m_noDuplicates;
};

// Sorted unsigned 32-bit values; adding is linear and puts equal values behind existing ones.
class TzpSortedLongWordList {
public:
    TzpSortedLongWordList(bool ascending, bool noDuplicates, int initialCapacity, int growthStep);

    void Add(uint32_t value);
    void RemoveAll(uint32_t value);
    void Delete(int index);                          // EListError outside 0..count-1
    bool Contains(uint32_t value) const;
    uint32_t GetItem(int index) const;               // EListError outside 0..count-1
    void Clear(bool resetCapacity);
    int GetCount() const { return m_count; }
    int Capacity() const { return int(m_values.size()); }

private:
    int m_count = 0;
    int m_growthStep;
    int m_initialCapacity;
    std::vector<uint32_t> m_values;
    bool m_ascending;
    bool m_noDuplicates;
};

// Pairs (key, value) sorted by key, ascending.
class TzpSortedIntPairList {
public:
    TzpSortedIntPairList(int initialCapacity, int growthStep);

    void Add(int32_t key, int32_t value);
    bool Find(int32_t key, int32_t &value) const;    // false and -1 when absent
    int GetCount() const { return m_count; }
    int32_t KeyAt(int index) const { return m_pairs[index].Key; }
    int32_t ValueAt(int index) const { return m_pairs[index].Value; }

private:
    struct Pair {
        int32_t Key;
        int32_t Value;
    };
    int m_count = 0;
    int m_growthStep;
    std::vector<Pair> m_pairs;
};

struct TzpWordRecord {
    int32_t FragmentIndex;
    int32_t FirstPos; // 1-based position of the word's first character
    int32_t LastPos;  // 1-based position of its last character
};

class TzpWordList {
public:
    int AddWord(int32_t fragmentIndex, int32_t firstPos, int32_t lastPos);
    int Count() const { return int(m_words.size()); }
    const TzpWordRecord &operator[](int index) const { return m_words[index]; }

private:
    std::vector<TzpWordRecord> m_words;
};

// One cached picture with the size it was made for. The picture type belongs to the drawing
// side; the list only owns and frees it.
template <class TGraphic>
class TzpGraphicListItem {
public:
    TzpGraphicListItem(TGraphic *graphic, int key1, int key2, bool ownsGraphic)
        : Graphic(graphic), OwnsGraphic(ownsGraphic), Key1(key1), Key2(key2) {}
    ~TzpGraphicListItem()
    {
        if (OwnsGraphic)
            delete Graphic;
    }
    TzpGraphicListItem(const TzpGraphicListItem &) = delete;
    TzpGraphicListItem &operator=(const TzpGraphicListItem &) = delete;

    void IncUseCount() { ++UseCount; }
    void DecUseCount() { --UseCount; }

    TGraphic *Graphic;
    bool OwnsGraphic;
    int Key1;
    int Key2;
    int32_t UseCount = 0;
};

template <class TGraphic>
class TzpGraphicList {
public:
    using Item = TzpGraphicListItem<TGraphic>;

    // Appends an item that owns the graphic; in use: its use count starts at 1.
    Item *AddGraphic(TGraphic *graphic, int key1, int key2, bool inUse)
    {
        m_items.push_back(std::make_unique<Item>(graphic, key1, key2, true));
        if (inUse)
            m_items.back()->IncUseCount();
        return m_items.back().get();
    }
    Item *FindBySize(int key1, int key2) const
    {
        for (const auto &item : m_items)
            if (item->Key1 == key1 && item->Key2 == key2)
                return item.get();
        return nullptr;
    }
    void DeleteFirstUnused()
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->UseCount == 0) {
                m_items.erase(m_items.begin() + i);
                return;
            }
    }
    void Delete(int index) { m_items.erase(m_items.begin() + index); }
    int GetCount() const { return int(m_items.size()); }
    Item *GetItem(int index) const { return m_items[index].get(); }

private:
    std::vector<std::unique_ptr<Item>> m_items;
};
