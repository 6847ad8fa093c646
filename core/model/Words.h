#pragma once
// The words of the store or of one text, in insertion order.
#include "platform/rtl/StringList.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TWord {
public:
    double density = 0;
    int32_t wordcount = 0;
    QString word;
    int32_t wordtype = 4; // word class; 4 = unknown
    int32_t id = 0;
};

class TWords {
public:
    // A new word with count 1 and, until the store gives it one, its 1-based position as id.
    TWord *AddWord(const QString &text);
    int Count() const { return static_cast<int>(m_words.size()); }
    TWord *GetWord(int index) const { return m_words.at(index).get(); }
    TWord *FindByText(const QString &text) const; // the last match, case ignored
    int32_t GetWordId(const QString &text) const;  // 0 when missing
    TWord *FindById(int32_t id) const;             // the last match
    // Sorted, duplicates ignored, each word's TWord as object; the caller owns the list only.
    std::unique_ptr<TStringList> ToSortedList() const;
    void Clear() noexcept;

private:
    std::vector<std::unique_ptr<TWord>> m_words;
};
