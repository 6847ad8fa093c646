#pragma once
// TDictionaryWords: the word list of the word-class dictionary as the analysers share it: a
// thread-safe string list (sorted, not case-sensitive, duplicates ignored) whose objects are TWord
// entries the list owns. Analysers in several threads search it while one of them may add a name,
// so every search and every addition goes through the list's lock.
#include "core/ThreadSafeStringList.h"
#include "core/model/Words.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TDictionaryWords : public TThreadSafeStringList {
public:
    TDictionaryWords();
    ~TDictionaryWords() override;

    // Adds the word with a new entry unless the list holds it already (then nothing changes).
    // True when it was added.
    bool AddWord(const QString &word, int32_t wordtype, int32_t id);
    // A copy of the entry of the word (compared without regard to case), or none.
    std::optional<TWord> FindWord(const QString &word);
    // Adds a name found in a text, of class 15 with id 10000000 + the number of entries, unless the
    // list already holds it; the entry of the word either way.
    TWord AddName(const QString &name);
    // Removes every entry and frees it.
    void ClearWords();
    // Makes this list a copy of the other one (entries copied).
    void Assign(TDictionaryWords &other);

private:
    std::vector<std::unique_ptr<TWord>> m_words;
};
