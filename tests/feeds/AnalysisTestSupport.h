#pragma once
// Small fixtures of the analysis tests: a word-class dictionary built in code and readable output of
// Qt text in failure messages.
#include "feeds/DictionaryWords.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <utility>

// Tests that include the store's test helpers get these from there.
#ifndef QB_FEEDS_TESTS_WITH_STORE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}
#endif

// A dictionary of (word, class) entries, ids counted from 1, and its exclude list: the words of the
// classes 2, 5, 10, 11, 12, 13 and 16, as the dictionary loader sorts them.
struct FixtureDictionary {
    TDictionaryWords words;
    TStringList exclude;

    FixtureDictionary(std::initializer_list<std::pair<const char *, int>> entries)
    {
        exclude.SetSorted(true);
        exclude.SetCaseSensitive(false);
        exclude.SetDuplicates(TDuplicates::dupIgnore);
        int id = 0;
        for (const auto &[word, wordClass] : entries) {
            ++id;
            switch (wordClass) {
            case 2: case 5: case 10: case 11: case 12: case 13: case 16:
                exclude.Add(QString::fromLatin1(word));
                break;
            default:
                words.AddWord(QString::fromLatin1(word), wordClass, id);
            }
        }
    }
};

// The standard little dictionary of the analysis tests.
inline std::unique_ptr<FixtureDictionary> NewStandardDictionary()
{
    return std::make_unique<FixtureDictionary>(std::initializer_list<std::pair<const char *, int>>{
        {"the", 10}, {"a", 11}, {"on", 2}, {"and", 13}, {"is", 12}, {"very", 5}, {"not", 16},
        {"cat", 0}, {"mat", 0}, {"dog", 0}, {"table", 0}, {"run", 6}, {"sat", 6}, {"bark", 6},
        {"happy", 1}, {"red", 1}, {"Paris", 15}, {"she", 3}, {"john", 7}, {"mary", 8},
        {"New York", 15}, {"vocabulary base", 0}});
}

inline QStringList ToQStringList(const TStringList &list) { return list.ToQStringList(); }
