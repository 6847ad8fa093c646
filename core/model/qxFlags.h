#pragma once
// The user's flags: number, name and colour.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TqxFlag {
public:
    TqxFlag() = default;
    TqxFlag(const QString &name, int32_t number, int32_t colour) : flagName(name), colour(colour), flagID(number) {}

    QString flagName;
    int32_t colour = 0; // a TColor value
    int32_t flagID = 0;
};

class TqxFlags {
public:
    TqxFlag *Add(const QString &flagName, int32_t colour, int32_t flagNumber);
    int Count() const { return static_cast<int>(m_flags.size()); }
    TqxFlag *GetFlag(int index) const { return m_flags.at(index).get(); }
    // The first flag with that number; otherwise the collection's default flag (no name,
    // number -1, white), which is not one of its entries.
    TqxFlag *FindFlag(int32_t flagNumber);
    void Clear() { m_flags.clear(); }

private:
    std::vector<std::unique_ptr<TqxFlag>> m_flags;
    TqxFlag m_default{QString(), -1, 0xFFFFFF};
};
