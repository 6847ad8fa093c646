#pragma once
// plat::TWordTable: a hash table from texts to values for the word look-ups of the text analysis,
// where a look-up of a 140,000-word dictionary runs for every word of every article.
//
// QHash<QString, ...> compares the whole key of every entry it probes and keeps each key in a
// block of its own, so a look-up costs several cache misses. Here a slot holds the key's hash and
// the value; texts are compared only when the hashes agree, and the keys (length, characters) lie
// together in one block. Keys are compared exactly (callers fold case first). Entries are
// never removed one by one: Clear empties the table.
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <utility>
#include <vector>

namespace plat {

template <class V> class TWordTable {
public:
    // Four characters a step: a hash is taken several times for every word of every text, and
    // one multiplication per character was a chain as long as the word.
    static uint64_t HashOf(QStringView key)
    {
        const char16_t *p = key.utf16();
        qsizetype n = key.size();
        uint64_t h = 0x84222325cbf29ce4ull ^ (uint64_t(n) * 0x9e3779b97f4a7c15ull);
        for (; n >= 4; n -= 4, p += 4) {
            uint64_t w;
            std::memcpy(&w, p, sizeof w);
            h = (h ^ w) * 0xff51afd7ed558ccdull;
            h ^= h >> 29;
        }
        if (n > 0) {
            uint64_t w = p[0];
            if (n > 1)
                w |= uint64_t(p[1]) << 16;
            if (n > 2)
                w |= uint64_t(p[2]) << 32;
            h = (h ^ w) * 0xff51afd7ed558ccdull;
            h ^= h >> 29;
        }
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 32;
        return h;
    }

    const V *Find(QStringView key) const { return Find(key, HashOf(key)); }
    V *Find(QStringView key) { return Find(key, HashOf(key)); }
    const V *Find(QStringView key, uint64_t hash) const { return const_cast<TWordTable *>(this)->Find(key, hash); }
    V *Find(QStringView key, uint64_t hash)
    {
        if (m_slots.empty())
            return nullptr;
        if (!m_filter.empty()) {
            const uint64_t bits = filterBits(hash);
            if ((m_filter[filterWord(hash)] & bits) != bits)
                return nullptr;
        }
        const uint32_t tag = uint32_t(hash >> 32) | 1;
        for (size_t i = size_t(hash) & m_mask;; i = (i + 1) & m_mask) {
            Slot &slot = m_slots[i];
            if (slot.tag == 0)
                return nullptr;
            if (slot.tag == tag && sameKey(slot.offset, key))
                return &slot.value;
        }
    }

    // The value of the key, made (value-initialised) when the key is new; the flag tells which.
    // A pointer stays valid until the next insertion.
    std::pair<V *, bool> Insert(QStringView key) { return Insert(key, HashOf(key)); }
    std::pair<V *, bool> Insert(QStringView key, uint64_t hash)
    {
        if (V *found = Find(key, hash))
            return {found, false};
        if ((m_count + 1) * 4 > m_slots.size() * 3)
            grow(m_slots.empty() ? 16 : m_slots.size() * 2);
        Slot &slot = m_slots[freeSlot(size_t(hash))];
        slot.tag = uint32_t(hash >> 32) | 1;
        slot.offset = uint32_t(m_chars.size());
        // The key's length goes in front of its characters, in two units.
        const auto size = uint32_t(key.size());
        m_chars.push_back(char16_t(size & 0xffff));
        m_chars.push_back(char16_t(size >> 16));
        if (!key.isEmpty())
            m_chars.insert(m_chars.end(), key.utf16(), key.utf16() + key.size());
        if (!m_filter.empty())
            m_filter[filterWord(hash)] |= filterBits(hash);
        ++m_count;
        return {&slot.value, true};
    }

    void Reserve(size_t count)
    {
        size_t slotCount = 16;
        while (slotCount * 3 < count * 4)
            slotCount *= 2;
        if (slotCount > m_slots.size())
            grow(slotCount);
    }

    // Empties the table keeping its memory where that holds the count asked for, for a table
    // filled anew for every text.
    void Reset(size_t count)
    {
        const size_t wanted = std::max<size_t>(16, count + count / 2);
        if (m_slots.size() < wanted || m_slots.size() > 8 * wanted) {
            Clear();
            Reserve(count);
            return;
        }
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        std::fill(m_filter.begin(), m_filter.end(), uint64_t(0));
        m_chars.clear();
        m_count = 0;
    }

    void Clear()
    {
        m_slots.clear();
        m_filter.clear();
        m_chars.clear();
        m_mask = 0;
        m_count = 0;
    }

    int Count() const { return int(m_count); }

    // Every key with its value (in no particular order).
    template <class F> void ForEach(F &&f) const
    {
        for (const Slot &slot : m_slots)
            if (slot.tag != 0)
                f(keyAt(slot.offset), slot.value);
    }

private:
    // The value lies in the slot, so that a probe reads one place; the key's characters are
    // compared only when the hashes agree.
    struct Slot {
        uint32_t tag = 0;    // the upper half of the key's hash with its lowest bit set; 0: empty
        uint32_t offset = 0; // of the key's length and characters in m_chars
        V value{};
    };

    QStringView keyAt(uint32_t offset) const
    {
        const char16_t *at = m_chars.data() + offset;
        return QStringView(at + 2, qsizetype(uint32_t(at[0]) | uint32_t(at[1]) << 16));
    }

    // Words are short: a plain loop beats a call of memcmp.
    bool sameKey(uint32_t offset, QStringView key) const
    {
        const char16_t *at = m_chars.data() + offset;
        if ((uint32_t(at[0]) | uint32_t(at[1]) << 16) != uint32_t(key.size()))
            return false;
        const char16_t *b = key.utf16();
        for (qsizetype i = 0, n = key.size(); i < n; ++i)
            if (at[2 + i] != b[i])
                return false;
        return true;
    }

    size_t freeSlot(size_t hash) const
    {
        size_t i = hash & m_mask;
        while (m_slots[i].tag != 0)
            i = (i + 1) & m_mask;
        return i;
    }

    void grow(size_t slotCount)
    {
        std::vector<Slot> old(slotCount);
        old.swap(m_slots);
        m_mask = slotCount - 1;
        m_filter.clear();
        if (slotCount >= FilterFromSlots) {
            const size_t words = slotCount / 8;
            m_filter.assign(words, 0);
            m_filterShift = 64;
            for (size_t w = words; w > 1; w /= 2)
                --m_filterShift;
        }
        for (Slot &slot : old) {
            if (slot.tag == 0)
                continue;
            const uint64_t hash = HashOf(keyAt(slot.offset));
            if (!m_filter.empty())
                m_filter[filterWord(hash)] |= filterBits(hash);
            m_slots[freeSlot(size_t(hash))] = std::move(slot);
        }
    }

    // A large table keeps a filter of its keys' hashes, two bits a key in eight bits a slot: most
    // look-ups of a missing key end there (in a block an eighth of the slots' size, which stays
    // in the cache) without reading the slots, which lie far apart in memory.
    static constexpr size_t FilterFromSlots = size_t(1) << 14;
    static uint64_t filterMix(uint64_t hash) { return hash * 0x9e3779b97f4a7c15ull; }
    static uint64_t filterBits(uint64_t hash)
    {
        const uint64_t h = filterMix(hash);
        return (uint64_t(1) << (h & 63)) | (uint64_t(1) << ((h >> 6) & 63));
    }
    size_t filterWord(uint64_t hash) const { return size_t(filterMix(hash) >> m_filterShift); }

    std::vector<Slot> m_slots;
    std::vector<char16_t> m_chars;
    std::vector<uint64_t> m_filter; // empty: none
    unsigned m_filterShift = 64;
    size_t m_mask = 0;
    size_t m_count = 0;
};

} // namespace plat
