#pragma once
// plat::TWordTable: a hash table from texts to values for the word look-ups of the text analysis,
// where a look-up of a 140,000-word dictionary runs for every word of every article.
//
// QHash<QString, ...> compares the whole key of every entry it probes and keeps each key in a
// block of its own, so a miss costs several cache misses. Here a slot holds the key's hash and the
// number of its record; texts are compared only when the hashes agree, and the keys' characters
// lie together in one block. Keys are compared exactly (callers fold case first). Entries are
// never removed one by one: Clear empties the table.
#include <QStringView>

#include <cstdint>
#include <utility>
#include <vector>

namespace plat {

template <class V> class TWordTable {
public:
    static uint64_t HashOf(QStringView key)
    {
        uint64_t h = 0x84222325cbf29ce4ull ^ uint64_t(key.size());
        for (const QChar c : key)
            h = (h ^ c.unicode()) * 0x100000001b3ull;
        h ^= h >> 32;
        h *= 0xd6e8feb86659fd93ull;
        h ^= h >> 32;
        return h;
    }

    int Count() const { return int(m_records.size()); }

    const V *Find(QStringView key) const { return Find(key, HashOf(key)); }
    V *Find(QStringView key) { return Find(key, HashOf(key)); }
    const V *Find(QStringView key, uint64_t hash) const { return const_cast<TWordTable *>(this)->Find(key, hash); }
    V *Find(QStringView key, uint64_t hash)
    {
        if (m_slots.empty())
            return nullptr;
        const uint32_t tag = uint32_t(hash >> 32);
        for (size_t i = size_t(hash) & m_mask;; i = (i + 1) & m_mask) {
            const Slot &slot = m_slots[i];
            if (slot.record == 0)
                return nullptr;
            if (slot.tag == tag) {
                Record &record = m_records[slot.record - 1];
                if (record.size == uint32_t(key.size()) && same(m_chars.data() + record.offset, key.utf16(), key.size()))
                    return &record.value;
            }
        }
    }

    // The value of the key, made (value-initialised) when the key is new; the flag tells which.
    // A pointer stays valid until the next insertion.
    std::pair<V *, bool> Insert(QStringView key) { return Insert(key, HashOf(key)); }
    std::pair<V *, bool> Insert(QStringView key, uint64_t hash)
    {
        if (V *found = Find(key, hash))
            return {found, false};
        if ((m_records.size() + 1) * 4 > m_slots.size() * 3)
            grow(m_slots.empty() ? 16 : m_slots.size() * 2);
        Record record{uint32_t(m_chars.size()), uint32_t(key.size()), V()};
        if (!key.isEmpty())
            m_chars.insert(m_chars.end(), key.utf16(), key.utf16() + key.size());
        m_records.push_back(std::move(record));
        place(uint32_t(hash >> 32), size_t(hash), uint32_t(m_records.size()));
        return {&m_records.back().value, true};
    }

    void Reserve(size_t count)
    {
        m_records.reserve(count);
        size_t slotCount = 16;
        while (slotCount * 3 < count * 4)
            slotCount *= 2;
        if (slotCount > m_slots.size())
            grow(slotCount);
    }

    void Clear()
    {
        m_slots.clear();
        m_records.clear();
        m_chars.clear();
        m_mask = 0;
    }

    // Every key with its value, in the order of insertion.
    template <class F> void ForEach(F &&f) const
    {
        for (const Record &record : m_records)
            f(QStringView(m_chars.data() + record.offset, qsizetype(record.size)), record.value);
    }

private:
    struct Slot {
        uint32_t tag = 0;    // the upper half of the key's hash
        uint32_t record = 0; // 1 + the index of the record; 0 for an empty slot
    };
    struct Record {
        uint32_t offset; // of the key's characters in m_chars
        uint32_t size;
        V value;
    };

    // Words are short: a plain loop beats a call of memcmp.
    static bool same(const char16_t *a, const char16_t *b, qsizetype n)
    {
        for (qsizetype i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    void place(uint32_t tag, size_t hash, uint32_t record)
    {
        size_t i = hash & m_mask;
        while (m_slots[i].record != 0)
            i = (i + 1) & m_mask;
        m_slots[i] = Slot{tag, record};
    }

    void grow(size_t slotCount)
    {
        m_slots.assign(slotCount, Slot());
        m_mask = slotCount - 1;
        for (size_t r = 0; r < m_records.size(); ++r) {
            const Record &record = m_records[r];
            const uint64_t hash = HashOf(QStringView(m_chars.data() + record.offset, qsizetype(record.size)));
            place(uint32_t(hash >> 32), size_t(hash), uint32_t(r + 1));
        }
    }

    std::vector<Slot> m_slots;
    std::vector<Record> m_records;
    std::vector<char16_t> m_chars;
    size_t m_mask = 0;
};

} // namespace plat
