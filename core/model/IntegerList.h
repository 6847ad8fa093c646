#pragma once
// TIntegerList: signed 32-bit integers in insertion order; handed back by look-ups,
// owned by whoever receives it.
#include <QList>
#include <cstdint>

class TIntegerList {
public:
    void Add(int32_t value) { m_values.append(value); }
    int32_t Get(int index) const { return m_values.at(index); }
    int Count() const { return m_values.size(); }
    const QList<int32_t> &Values() const { return m_values; }

private:
    QList<int32_t> m_values;
};
