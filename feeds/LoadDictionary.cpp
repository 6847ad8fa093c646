/*
 * Sorts the dictionary's records into two word lists according to their class. Load reads the file
 * in one go and hands its bytes to LoadFromBytes, which empties both lists before filling them, so
 * a load replaces the earlier contents. Record builds the layout that LoadFromBytes takes apart,
 * so the two must change together.
 */
#include "feeds/LoadDictionary.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

TLoadDictionary::TLoadDictionary()
{
    excludeWords.SetSorted(true);
    excludeWords.SetCaseSensitive(false);
    excludeWords.SetDuplicates(TDuplicates::dupIgnore);
}

TLoadDictionary::TLoadDictionary(const QString &file) : TLoadDictionary()
{
    fileName = file;
}

bool TLoadDictionary::IsExcludeClass(int wordClass)
{
    switch (wordClass) {
    case 2: case 5: case 10: case 11: case 12: case 13: case 16:
        return true;
    default:
        return false;
    }
}

// The word "cat" with class 3 and value 7 gives 15 bytes: 4 for the length 3, 3 for the text, 4
// for the class and 4 for the value.
QByteArray TLoadDictionary::Record(const QString &word, qint32 wordClass, qint32 value)
{
    const QByteArray text = word.toLatin1();
    QByteArray out(4, '\0');
    qToLittleEndian<qint32>(qint32(text.size()), out.data());
    out += text;
    QByteArray numbers(8, '\0');
    qToLittleEndian<qint32>(wordClass, numbers.data());
    qToLittleEndian<qint32>(value, numbers.data() + 4);
    return out + numbers;
}

void TLoadDictionary::Load()
{
    if (OnProgress)
        OnProgress(this, QStringLiteral("About to load dictionary"), 1, 0);
    QByteArray bytes;
    if (QFile::exists(fileName)) {
        QFile f(fileName);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    LoadFromBytes(bytes);
}

void TLoadDictionary::LoadFromBytes(const QByteArray &bytes)
{
    words.ClearWords();
    excludeWords.Clear();
    QStringDecoder cp1252("windows-1252");
    // Qt may lack a codec for this code page; the bytes are then decoded as Latin-1.
    const auto decode = [&](const char *data, qsizetype size) {
        return cp1252.isValid() ? cp1252.decode(QByteArrayView(data, size)) : QString::fromLatin1(data, size);
    };
    const qsizetype size = bytes.size();
    const char *data = bytes.constData();
    qsizetype pos = 0;
    while (pos < size) {
        if (size - pos < 4)
            break;
        const qint32 length = qFromLittleEndian<qint32>(data + pos);
        pos += 4;
        // The 8 bytes are the class and value that follow the word, so both reads below stay
        // inside the buffer.
        if (length < 0 || size - pos < qsizetype(length) + 8)
            break; // a broken length: the rest of the file cannot be read
        const QString word = decode(data + pos, length);
        pos += length;
        const qint32 wordClass = qFromLittleEndian<qint32>(data + pos);
        const qint32 value = qFromLittleEndian<qint32>(data + pos + 4);
        pos += 8;
        if (word.isEmpty())
            continue;
        if (IsExcludeClass(wordClass))
            excludeWords.Add(word);
        else
            words.AddWord(word, wordClass, value);
    }
}
