#pragma once
// TqxTextAnalyser: splits a text into words, recognises dictionary words and word groups, capitalised
// names, word classes and sentence ends, counts the words into a TWords collection, and computes the
// readability figures (images, sentences, syllables, Flesch reading ease).
//
// Word classes (shared by the dictionary, the vocabulary and the store's per-article counters):
//   0 noun, 1 adjective, 2 preposition, 3 pronoun, 4 unknown, 5 adverb, 6 verb, 7 male, 8 female,
//   9 acronym, 10 definite article, 11 indefinite article, 12 auxiliary, 13 conjunction, 14 (left out
//   of word groups), 15 proper noun, 16 exclude.
//
// One analyser is used by one thread at a time. The dictionary word list may be shared by analysers
// of several threads (it carries its own lock); the exclude list is only read.
//
// The syllable table is one for the whole program: the text resource "hyphens_txt" of type "text"
// in the resource module HyphenModule (the folder "english_hyphens" beside the program), lines
// "count@word" in ascending word order. The first analyser made with hyphenation while the table is
// empty fills it.
#include "core/model/Words.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringListIndex.h"
#include "platform/rtl/WordTable.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class TDictionaryWords;
class TStringutils;

class EAnalysisError : public Exception {
public:
    using Exception::Exception;
};

class TqxTextAnalyser {
public:
    // Raises EResourceError when useHyphens is set, the table is empty and its resource is missing.
    explicit TqxTextAnalyser(bool useHyphens);
    virtual ~TqxTextAnalyser();
    TqxTextAnalyser(const TqxTextAnalyser &) = delete;
    TqxTextAnalyser &operator=(const TqxTextAnalyser &) = delete;

    // The words never counted (sorted, not case-sensitive); normally the dictionary's exclude list.
    // Not owned; null gives the analyser's own empty list back.
    TStringList *ExcludeWords() const { return m_excludeWords; }
    void SetExcludeWords(TStringList *list);
    // The dictionary's words and word groups with their TWord entries; not owned; may be null.
    TDictionaryWords *DictionaryWords() const { return m_dictionaryWords; }
    void SetDictionaryWords(TDictionaryWords *list) { m_dictionaryWords = list; }

    // Counters of the word classes 0 to 8 of the last analysed text.
    std::array<int, 9> classCounters{};
    // Drop words that are numbers (only digits and "-").
    bool skipNumbers = false;
    // Number of tokens of the last analysed text.
    int tokenCount = 0;
    // A name (a group of capitalised words) that the dictionary does not hold yet is added to it
    // when met. With deferNames it is not: nameDeferred tells that the analysis met one, and then
    // gave a result other than the one an analysis that adds it gives.
    bool deferNames = false;
    bool nameDeferred = false;
    // When given, receives the text of every name the analysis added to the dictionary.
    std::vector<QString> *addedNames = nullptr;
    // Each word (a blank-separated piece of the reduced tokens: ASCII letters and digits) of the
    // text AnalyseText analysed last; every look-up of the analysis starts with one of them.
    template <class Each> void ForEachReducedWord(Each each) const
    {
        for (const QStringView token : m_reduced) {
            qsizetype start = 0;
            while (start < token.size()) {
                qsizetype end = token.indexOf(u' ', start);
                if (end < 0)
                    end = token.size();
                if (end > start)
                    each(token.mid(start, end - start));
                start = end + 1;
            }
        }
    }

    // Matches of <img ...> for PNG, GIF and JPEG files, without regard to case.
    int CountImages(const QString &html);
    // Runs of letters, digits, commas and blanks ending in ".", "?" or "!"; 1 for a text without
    // one that is not empty; 0 for an empty text.
    int CountSentences(const QString &text);
    // The syllables of every word from the table (or of the word less its last character), else 1.
    int CountSyllables(const TStringList &words) const;
    // CountSyllables over the words of the text AnalyseText analysed last, as GetWords (text, false,
    // count, false) gives them, without splitting the text again.
    int CountTextSyllables() const;
    // 206.835 - 1.015 * words / sentences - 84.6 * syllables / words, rounded half to even, at most
    // 100; -1 when any argument is 0 or less.
    static int Flesch(int words, int sentences, int syllables);

    // Tokens of the text reduced to words (letters, digits, blanks); with markSentences a "!", "." or
    // "?" followed by a blank ends its word with "^".
    std::unique_ptr<TStringList> SplitWords(const QString &text, bool markSentences);
    // The tokens of SplitWords; count is their number, taken before dropExcluded removes the tokens
    // found in the exclude list.
    std::unique_ptr<TStringList> GetWords(const QString &text, bool dropExcluded, int &count, bool markSentences);

    // The full analysis into words (see the implementation). False, doing nothing, when the exclude
    // list is empty. With a grammar file the sentences are written there as XML; sentences, when
    // given, gets the nouns and proper nouns of every sentence (blank-separated), one entry per
    // sentence end and one at the end. Callers pass maxGroup 3.
    bool AnalyseText(const QString &text, TWords &words, bool dropClass4, int maxGroup,
                     const QString &grammarFile, bool markNames, TStringList *sentences);

    // The word (or word group of up to maxGroup tokens) at token i; i moves to the last token used.
    std::optional<TWord> NextWord(int &i, const TStringList &tokens, int maxGroup, bool markNames);
    // The dictionary entry of the group (as given, in lower case, or the Porter stem of that); else,
    // for a single token of letters a..z only, a new word of class 4.
    std::optional<TWord> LookupWord(const QString &group, int n);
    // Two or more distinct blank-separated words, each of 2 characters or more, starting with a
    // capital A..Z and not ending with ".".
    static bool IsName(const QString &group);

    // Appends a line to the error log; the log is kept only when "textanalysererror.txt" exists in
    // the current folder (it is read at the first error and written back when the analyser is freed).
    void LogError(const QString &text);

    // The resource module of the syllable table (a folder; relative to the program's folder).
    static QString HyphenModule;
    // Frees the syllable table (at program end; tests use it to load another table).
    static void FreeHyphenTable();
    // Number of words in the syllable table.
    static int HyphenTableCount();

private:
    // A text split as SplitWords splits it: the reduced text and its tokens, which point into it.
    struct Tokens {
        QString text;
        std::vector<QStringView> words;
    };
    static void tokenise(const QString &text, bool markSentences, Tokens &out);
    // Each token reduced to its runs of letters and digits, joined with blanks (the token itself when
    // it holds nothing else); the views point into the tokens' text or into m_reducedText.
    void reduceTokens(const Tokens &tokens);
    // With the dictionary's lock held (DictionaryHold), the entries these give are the
    // dictionary's own, or m_unknown / m_name.
    class DictionaryHold;
    const TWord *nextWord(int &i, int maxGroup, bool markNames);
    // probed, when given, is the dictionary's entry for the group (already looked up).
    const TWord *lookupEntry(QStringView group, int n, const TWord *const *probed);
    // The Porter stem of the lower-case word (valid until the next call); same tells whether it is
    // the word itself.
    struct StemRef;
    QStringView stemOf(const QString &lower, bool &same, StemRef **ref = nullptr);
    // The dictionary's entry for the (single-word) stem, through the stem's record.
    const TWord *findStem(QStringView stem, StemRef &ref);
    bool groupStemMayBeEntry(QStringView lower);
    QStringView joinedPieces(int first, int end);
    bool isExcluded(QStringView word);

    static void loadHyphenTable();
    TStringutils &utils();

    // Per text: its tokens and their reduced forms; the scratch texts of the word look-ups.
    Tokens m_tokens;
    QString m_reducedText;
    std::vector<QStringView> m_reduced;
    std::vector<bool> m_reducedBlank; // which of m_reduced hold a blank
    QString m_group;
    QString m_lower;
    QString m_groupStem;
    TWord m_unknown; // the class-4 word lookupEntry made last
    // The text under which lookupEntry found its entry, and the one of the word nextWord gave
    // (null: none at hand); each folds as the entry's text.
    QStringView m_lookupText;
    QStringView m_wordText;
    TWord m_name;    // the name nextWord found last
    // The Porter stems of the lower-case words met so far (stemming is the costly part of a look-up).
    // With each stem, the dictionary's entry for it (when the word itself is not found the stem
    // is looked up next), kept while the dictionary's SingleWordsStamp stays (stemEpoch is
    // m_stemEpoch then).
    struct StemRef {
        uint32_t offset = 0; // of the stem's characters in m_stemChars
        uint32_t size = 0;
        bool same = false; // the stem is the word itself
        quint64 stemEpoch = 0;
        const TWord *stemEntry = nullptr;
    };
    plat::TWordTable<StemRef> m_stems;
    std::vector<char16_t> m_stemChars;
    const TDictionaryWords *m_stemDictionary = nullptr;
    quint64 m_stemStamp = 0;
    quint64 m_stemEpoch = 1;
    plat::TStringListIndex m_excludeIndex;
    // AnalyseText's words counted so far in the text, by their case-folded text.
    plat::TWordTable<TWord *> m_present;
    QString m_countKey;

    TStringList *m_excludeWords;
    TStringList m_ownExcludeWords;
    TDictionaryWords *m_dictionaryWords = nullptr;
    std::unique_ptr<TStringutils> m_utils;
    std::unique_ptr<TStringList> m_errorLog;
    QRegularExpression m_imageExpression;
    QRegularExpression m_sentenceExpression;
};
