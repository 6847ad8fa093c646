#pragma once
// Text routines of the editor kit: entities, a tolerant UTF-8 decoder, whitespace in the
// flavours the parsers need, small searches and splits, a ring buffer of recent input and a
// one-delimiter tokenizer.
//
// Positions: the search and cut routines below (SkipSpacesFrom, FindCharForward,
// FindCharBackward, LastPos, PosFrom, FindFirstCharNotIn, CopyRange, TzpTokenParser) take and
// give 1-based character positions and answer -1 for "not found", as their callers count.
#include "platform/rtl/StringList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

using TStringArray = QStringList;

// Entities and encodings.
QString DecodeEntities(const QString &text);
QString EncodeEntities(const QString &text, bool numeric);
QString Utf8ToLatin1(const QByteArray &bytes, QChar replacement);

// Whitespace: blank = space or TAB; markup whitespace = TAB, LF, CR or space.
bool IsSpaceOrTab(QChar c);
QString NormalizeWhitespace(const QString &text);
QString TrimSpaces(const QString &text);
void TrimLeadingBlanks(QString &text);
void TrimTrailingBlanks(QString &text);
QString CollapseBlankRuns(const QString &text);
void SpacePairsToNbsp(QString &text);
void ReplaceTabs(QString &text, QChar c, int count);
QString SpaceString(int n);
int SkipSpacesFrom(const QString &text, int start);

// Characters.
QString CharToStr(QChar c);
bool IsQuoteChar(QChar c);
bool IsWordDelimiter(QChar c);
int CharClass(QChar c); // 0 blank, 1 word delimiter, 2 other

// Searching and cutting (1-based).
bool FindCharForward(const QString &text, QChar c, int start, int &position);
bool FindCharBackward(const QString &text, QChar c, int lowest, int start, int &position);
int LastPos(const QString &text, const QString &sub);
bool PosFrom(const QString &text, const QString &sub, int start, int &position);
int FindFirstCharNotIn(const QString &text, const QString &set, bool forward);
QString CopyRange(const QString &text, int from, int to);
QString TextBetweenChars(const QString &text, QChar opening, QChar closing);

// Editing.
void DeleteFirstChar(QString &text);
void DeleteAll(QString &text, const QString &sub);
void ReplaceAll(QString &text, const QString &oldText, const QString &newText);
QString ZeroPad(const QString &text, int length);
void AppendSemicolonList(QString &text, const QString &part);

// Numbers.
int HexToInt(const QString &text);
QString ByteToHex(uint8_t value);
bool TryStrToIntValue(const QString &text, int32_t &value);
bool TakeIntegerToken(QString &text, int32_t &value);

// Lists of texts.
TStringArray SplitAndTrim(const QString &text, QChar separator);
QString StringsToCrLfText(const TStringList &lines);
std::unique_ptr<TStringList> CrLfTextToStrings(const QString &text);

// CSS: the double-quoted address of url("..."); empty for anything else.
QString ExtractCssUrl(const QString &value);

// The last characters read, at most 255.
class TzpStringRingBuffer {
public:
    explicit TzpStringRingBuffer(int capacity); // clamped to 1..255
    void Add(QChar c);
    QString GetText() const;

private:
    QChar m_buffer[255];
    int m_capacity;
    int m_oldest = 0; // 0-based here
    int m_count = 0;
};

// Walks a text token by token; tokens are separated by runs of one delimiter character.
class TzpTokenParser {
public:
    explicit TzpTokenParser(const QString &text) : m_text(text) {}
    bool NextToken(QChar delimiter, QString &token);
    int Position() const { return m_position; } // 1-based

private:
    QString m_text;
    int m_position = 1;
};
