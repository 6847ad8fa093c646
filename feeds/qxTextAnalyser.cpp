#include "feeds/qxTextAnalyser.h"

#include "core/Stringutils.h"
#include "feeds/DictionaryWords.h"
#include "feeds/Grammar.h"
#include "feeds/PorterStem.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QHash>
#include <cxxabi.h>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

QString TqxTextAnalyser::HyphenModule = QStringLiteral("english_hyphens");

namespace {

const QString errorLogFile = QStringLiteral("textanalysererror.txt");

// The one syllable table of the program: words in the order of the resource, each with its count
// as object. Read by every analyser, filled once.
std::mutex hyphenLock;
std::shared_ptr<const TStringList> hyphenTable;

std::shared_ptr<const TStringList> currentHyphenTable()
{
    std::lock_guard<std::mutex> guard(hyphenLock);
    return hyphenTable;
}

// The text reduced to letters, digits and single blanks, trimmed (ReduceToWords without sentence
// marks, done here without the shared expression since it runs for every token).
QString reduceGroup(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool keep = TStringutils::IsAlphaNumeric(c);
        if (keep)
            out += c;
        else if (!out.isEmpty() && out.back() != u' ')
            out += u' ';
    }
    while (!out.isEmpty() && out.back() == u' ')
        out.chop(1);
    return out;
}

bool isLettersAZ(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

QString className(const std::exception &e)
{
    const char *mangled = typeid(e).name();
    int status = 0;
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}

QString messageOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message;
    return QString::fromUtf8(e.what());
}

} // namespace

TqxTextAnalyser::TqxTextAnalyser(bool useHyphens)
    : m_excludeWords(&m_ownExcludeWords),
      m_imageExpression(QStringLiteral(R"(<img [^>]*\.(png|gif|jpg|jpeg)[^>]*>)"),
                        QRegularExpression::CaseInsensitiveOption),
      m_sentenceExpression(QStringLiteral(R"([a-zA-Z00-9\, ]*[\.\?\!]+)"))
{
    m_ownExcludeWords.SetSorted(true);
    m_ownExcludeWords.SetCaseSensitive(false);
    m_ownExcludeWords.SetDuplicates(TDuplicates::dupIgnore);
    m_utils = std::make_unique<TStringutils>();
    if (useHyphens)
        loadHyphenTable();
}

TqxTextAnalyser::~TqxTextAnalyser()
{
    if (m_errorLog && QFile::exists(errorLogFile)) {
        try {
            m_errorLog->SaveToFile(errorLogFile);
        } catch (...) {
            // a log that cannot be written is not worth a failure
        }
    }
}

void TqxTextAnalyser::SetExcludeWords(TStringList *list)
{
    m_excludeWords = list ? list : &m_ownExcludeWords;
}

TStringutils &TqxTextAnalyser::utils()
{
    if (!m_utils)
        m_utils = std::make_unique<TStringutils>();
    return *m_utils;
}

// --- Syllable table ---

void TqxTextAnalyser::loadHyphenTable()
{
    std::lock_guard<std::mutex> guard(hyphenLock);
    if (hyphenTable && !hyphenTable->IsEmpty())
        return;
    const QString text = TStringutils::LoadResourceText(HyphenModule, QStringLiteral("hyphens_txt"),
                                                        QStringLiteral("text"));
    auto table = std::make_shared<TStringList>();
    table->SetCaseSensitive(false);
    for (const QString &line : text.split(u'\n')) {
        const int at = int(line.indexOf(u'@'));
        if (at <= 0)
            continue;
        bool ok = false;
        const int count = line.left(at).trimmed().toInt(&ok);
        const QString word = line.mid(at + 1).trimmed();
        if (!ok || word.isEmpty())
            continue;
        table->AddObject(word, reinterpret_cast<void *>(static_cast<quintptr>(count)));
    }
    hyphenTable = std::move(table);
}

void TqxTextAnalyser::FreeHyphenTable()
{
    std::lock_guard<std::mutex> guard(hyphenLock);
    hyphenTable.reset();
}

int TqxTextAnalyser::HyphenTableCount()
{
    const auto table = currentHyphenTable();
    return table ? table->Count() : 0;
}

// --- Readability ---

int TqxTextAnalyser::CountImages(const QString &html)
{
    int count = 0;
    for (auto it = m_imageExpression.globalMatch(html); it.hasNext(); it.next())
        ++count;
    return count;
}

int TqxTextAnalyser::CountSentences(const QString &text)
{
    if (text.isEmpty())
        return 0;
    int count = 0;
    for (auto it = m_sentenceExpression.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count > 0 ? count : 1;
}

int TqxTextAnalyser::CountSyllables(const TStringList &words) const
{
    const auto table = currentHyphenTable();
    int total = 0;
    for (const QString &word : words) {
        int count = 1;
        int index;
        // The table is in ascending word order, so the ordered search of the list applies.
        if (table && table->Find(word, index))
            count = int(reinterpret_cast<quintptr>(table->Objects(index)));
        else if (table && word.size() > 1 && table->Find(word.left(word.size() - 1), index))
            count = int(reinterpret_cast<quintptr>(table->Objects(index)));
        total += count;
    }
    return total;
}

int TqxTextAnalyser::Flesch(int words, int sentences, int syllables)
{
    if (words <= 0 || sentences <= 0 || syllables <= 0)
        return -1;
    const double score = 206.835 - 1.015 * (double(words) / sentences) - 84.6 * (double(syllables) / words);
    const int64_t rounded = plat::Round(score);
    return rounded > 100 ? 100 : int(rounded);
}

// --- Words ---

std::unique_ptr<TStringList> TqxTextAnalyser::SplitWords(const QString &text, bool markSentences)
{
    const QString reduced = utils().ReduceToWords(TStringutils::LineBreaksToSpaces(text), markSentences);
    auto tokens = std::make_unique<TStringList>();
    for (const QString &token : reduced.split(u' ', Qt::SkipEmptyParts))
        tokens->Add(token);
    return tokens;
}

std::unique_ptr<TStringList> TqxTextAnalyser::GetWords(const QString &text, bool dropExcluded, int &count,
                                                       bool markSentences)
{
    auto tokens = SplitWords(text, markSentences);
    count = tokens->Count();
    if (dropExcluded) {
        for (int i = tokens->Count() - 1; i >= 0; --i)
            if (m_excludeWords->IndexOf(tokens->Strings(i)) >= 0)
                tokens->Delete(i);
    }
    return tokens;
}

bool TqxTextAnalyser::IsName(const QString &group)
{
    const QString trimmed = group.trimmed();
    if (trimmed.isEmpty() || TStringutils::HasRepeatedWord(trimmed))
        return false;
    const QStringList parts = trimmed.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    for (const QString &part : parts) {
        if (part.size() < 2 || part.endsWith(u'.') || part[0] < u'A' || part[0] > u'Z')
            return false;
    }
    return true;
}

std::optional<TWord> TqxTextAnalyser::LookupWord(const QString &group, int n)
{
    if (m_dictionaryWords) {
        // The list compares without regard to case: the search for the group as given also is the
        // search for its lower-case form.
        if (std::optional<TWord> hit = m_dictionaryWords->FindWord(group))
            return hit;
        const QString lower = group.toLower();
        const QString stem = PorterStem(lower);
        if (stem != lower) {
            if (std::optional<TWord> hit = m_dictionaryWords->FindWord(stem))
                return hit;
        }
    }
    if (n == 1 && isLettersAZ(group)) {
        TWord unknown;
        unknown.word = group;
        unknown.wordtype = 4;
        unknown.id = 0;
        return unknown;
    }
    return std::nullopt;
}

std::optional<TWord> TqxTextAnalyser::NextWord(int &i, const TStringList &tokens, int maxGroup, bool markNames)
{
    std::optional<TWord> result;
    for (int n = maxGroup; n >= 1; --n) {
        QString joined;
        for (int k = i; k < i + n && k < tokens.Count(); ++k) {
            if (k > i)
                joined += u' ';
            joined += tokens.Strings(k).trimmed();
        }
        QString group = reduceGroup(joined);
        if (group.endsWith(u'.'))
            group.chop(1);
        if (std::optional<TWord> found = LookupWord(group, n)) {
            if (found->wordtype != 4) {
                i += n - 1;
                return found;
            }
            result = found; // a class-4 word is the answer only when nothing better is found
        } else if (markNames && IsName(group)) {
            TWord name;
            if (m_dictionaryWords) {
                name = m_dictionaryWords->AddName(group);
            } else {
                name.word = group;
                name.wordtype = 15;
            }
            name.wordtype = 15;
            name.word = group;
            i += n - 1;
            return name;
        }
    }
    return result;
}

bool TqxTextAnalyser::AnalyseText(const QString &text, TWords &words, bool dropClass4, int maxGroup,
                                  const QString &grammarFile, bool markNames, TStringList *sentences)
{
    if (!m_excludeWords || m_excludeWords->IsEmpty())
        return false;
    std::unique_ptr<TGrammar> grammar;
    if (!grammarFile.isEmpty()) {
        grammar = std::make_unique<TGrammar>();
        grammar->StartSentence();
    }

    const std::unique_ptr<TStringList> tokens = SplitWords(text, true);
    classCounters.fill(0);
    tokenCount = tokens->Count();
    QString nounText;

    // The words already counted, by their text without regard to case (the last one of equal texts,
    // as TWords::FindByText finds it).
    QHash<QString, TWord *> present;
    for (int k = 0; k < words.Count(); ++k)
        present.insert(words.GetWord(k)->word.toCaseFolded(), words.GetWord(k));

    auto endSentence = [&]() {
        if (grammar)
            grammar->StartSentence();
        if (sentences)
            sentences->Add(nounText);
        nounText.clear();
    };

    for (int i = 0; i < tokens->Count(); ++i) {
        try {
            const QString token = tokens->Strings(i).trimmed();
            const QChar last = token.isEmpty() ? QChar() : token.back();
            const bool sentenceEnd = last == u'!' || last == u'.' || last == u'?' || last == u'^';

            std::optional<TWord> word = NextWord(i, *tokens, maxGroup, markNames);
            if (!word || word->word.isEmpty())
                continue;
            if (skipNumbers && TStringutils::IsNumber(word->word))
                continue;

            int wordClass = word->wordtype;
            if (word->word.size() < 3)
                wordClass = 16;
            if (wordClass >= 0 && wordClass <= 8)
                ++classCounters[wordClass];
            if (dropClass4 && wordClass == 4)
                wordClass = 16;

            if (m_excludeWords->IndexOf(word->word) >= 0) {
                if (grammar)
                    grammar->AddWord(word->word, 16);
                if (sentenceEnd)
                    endSentence();
                continue;
            }
            if (wordClass == 16)
                continue;

            const QString key = word->word.toCaseFolded();
            if (TWord *known = present.value(key)) {
                ++known->wordcount;
                known->density = double(known->wordcount) / tokenCount * 100;
                known->wordtype = wordClass;
            } else {
                TWord *added = words.AddWord(word->word);
                added->wordcount = 1;
                added->density = 1.0 / tokenCount * 100;
                added->wordtype = wordClass;
                present.insert(key, added);
            }
            if (wordClass == 0 || wordClass == 15)
                nounText += nounText.isEmpty() ? word->word : u' ' + word->word;
            if (grammar)
                grammar->AddWord(word->word, wordClass);
            if (sentenceEnd)
                endSentence();
        } catch (const std::exception &e) {
            LogError(messageOf(e) + u' ' + className(e));
        }
    }
    if (sentences)
        sentences->Add(nounText);
    if (grammar)
        grammar->SaveToFile(grammarFile);
    return true;
}

void TqxTextAnalyser::LogError(const QString &text)
{
    if (!m_errorLog) {
        m_errorLog = std::make_unique<TStringList>();
        if (QFile::exists(errorLogFile)) {
            try {
                m_errorLog->LoadFromFile(errorLogFile);
            } catch (...) {
            }
        }
    }
    m_errorLog->Add(text);
}
