#pragma once
// A fixed-size array of booleans, all false at creation (8 per message, 32 per layout window).
#include <memory>
#include <vector>

class TzpFlags {
public:
    explicit TzpFlags(int count) : m_flags(size_t(count), false) {}

    bool GetFlag(int index) const { return m_flags[size_t(index)]; }
    void SetFlag(int index, bool value) { m_flags[size_t(index)] = value; }
    std::unique_ptr<TzpFlags> Clone() const { return std::make_unique<TzpFlags>(*this); }
    void ClearAll() { m_flags.assign(m_flags.size(), false); }
    int Count() const { return int(m_flags.size()); }

private:
    std::vector<bool> m_flags;
};
