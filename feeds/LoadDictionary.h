#pragma once
// TLoadDictionary: reads the word-class dictionary "dictionary/dictionary.dat": records up to the end
// of the file, little-endian, no header: int32 length, that many bytes of the word (8-bit text),
// int32 class, int32 value (the word's id). Words of the classes 2, 5, 10, 11, 12, 13 and 16 go to
// the exclude list, the others to the word list with their TWord (the first record of a word wins).
#include "feeds/DictionaryWords.h"
#include "platform/rtl/StringList.h"

#include <QByteArray>
#include <QString>
#include <functional>

class TLoadDictionary {
public:
    TLoadDictionary();
    explicit TLoadDictionary(const QString &fileName);

    // Reads the file (a missing file leaves both lists empty). A record whose length runs past the
    // end of the file ends the reading: what follows it cannot be found again.
    void Load();
    // The records of a whole file's bytes, as Load reads them.
    void LoadFromBytes(const QByteArray &bytes);

    // The record bytes of one entry, as the file holds it (for writing dictionaries).
    static QByteArray Record(const QString &word, qint32 wordClass, qint32 value);
    static bool IsExcludeClass(int wordClass);

    TDictionaryWords words;  // sorted, not case-sensitive, duplicates ignored; owns its entries
    TStringList excludeWords; // sorted, not case-sensitive, duplicates ignored
    QString fileName;
    std::function<void(TLoadDictionary *sender, const QString &text, int maximum, int position)> OnProgress;
};
