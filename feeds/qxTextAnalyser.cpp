#include "feeds/qxTextAnalyser.h"

#include "core/Stringutils.h"
#include "feeds/DictionaryWords.h"
#include "feeds/Grammar.h"
#include "feeds/PorterStem.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <cxxabi.h>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

QString TqxTextAnalyser::HyphenModule = QStringLiteral("english_hyphens");

namespace {

const QString errorLogFile = QStringLiteral("textanalysererror.txt");

// The one syllable table of the program: words in the order of the resource, each with its count
// as object, and, when the words are in strictly ascending order (so the ordered search finds
// exactly the words that are there), a hash of the same counts. Read by every analyser, filled once.
struct HyphenTable {
    TStringList list;
    QHash<QString, int> counts;
    bool hashed = false;

    // The count of the word, as the ordered search of the list finds it; false when it is missing.
    bool find(QStringView word, QString &scratch, int &count) const
    {
        if (hashed && plat::CaseFoldKey(word, scratch)) {
            const auto it = counts.constFind(scratch);
            if (it == counts.cend())
                return false;
            count = it.value();
            return true;
        }
        int index;
        if (!list.Find(word.toString(), index))
            return false;
        count = int(reinterpret_cast<quintptr>(list.Objects(index)));
        return true;
    }

    int syllables(QStringView word, QString &scratch) const
    {
        int count = 1;
        if (!find(word, scratch, count) && word.size() > 1)
            find(word.left(word.size() - 1), scratch, count);
        return count;
    }
};

std::mutex hyphenLock;
std::shared_ptr<const HyphenTable> hyphenTable;

std::shared_ptr<const HyphenTable> currentHyphenTable()
{
    std::lock_guard<std::mutex> guard(hyphenLock);
    return hyphenTable;
}

bool isLettersAZ(QStringView text)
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

bool isAsciiAlphaNumeric(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The key under which AnalyseText counts a word: its case-folded text (the word itself when that
// is folded already; else built in scratch).
QStringView countKey(const QString &word, QString &scratch)
{
    bool ascii = true;
    bool folded = true;
    for (const QChar c : word) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= u'A' && c <= u'Z')
            folded = false;
    }
    if (folded && ascii)
        return word;
    if (!ascii) {
        scratch = word.toCaseFolded();
        return scratch;
    }
    scratch.resize(word.size());
    QChar *to = scratch.data();
    for (qsizetype k = 0; k < word.size(); ++k) {
        const char16_t c = word[k].unicode();
        to[k] = QChar(char16_t(c >= u'A' && c <= u'Z' ? c + 32 : c));
    }
    return scratch;
}

// What IsName asks of every blank-separated word of a group, checked before the group is built:
// at least 2 characters, a capital A..Z first (the reduced words never end with "."). Pieces
// without a blank (most of them) are one word each.
bool mayBeName(const std::vector<QStringView> &pieces, const std::vector<bool> &blank, int from, int to)
{
    for (int k = from; k < to; ++k) {
        const QStringView piece = pieces[k];
        if (!blank[k]) {
            if (piece.isEmpty())
                continue;
            if (piece.size() < 2 || piece[0] < u'A' || piece[0] > u'Z')
                return false;
            continue;
        }
        qsizetype start = 0;
        while (start < piece.size()) {
            qsizetype end = piece.indexOf(u' ', start);
            if (end < 0)
                end = piece.size();
            if (end - start < 2 || piece[start] < u'A' || piece[start] > u'Z')
                return false;
            start = end + 1;
        }
    }
    return true;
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
    if (hyphenTable && !hyphenTable->list.IsEmpty())
        return;
    const QString text = TStringutils::LoadResourceText(HyphenModule, QStringLiteral("hyphens_txt"),
                                                        QStringLiteral("text"));
    auto table = std::make_shared<HyphenTable>();
    table->list.SetCaseSensitive(false);
    for (const QString &line : text.split(u'\n')) {
        const int at = int(line.indexOf(u'@'));
        if (at <= 0)
            continue;
        bool ok = false;
        const int count = line.left(at).trimmed().toInt(&ok);
        const QString word = line.mid(at + 1).trimmed();
        if (!ok || word.isEmpty())
            continue;
        table->list.AddObject(word, reinterpret_cast<void *>(static_cast<quintptr>(count)));
    }
    // The hash answers as the ordered search only over words in strictly ascending order.
    const TStringList &list = table->list;
    bool ascending = true;
    for (int i = 1; i < list.Count() && ascending; ++i)
        ascending = list.CompareStrings(list[i - 1], list[i]) < 0;
    if (ascending) {
        table->counts.reserve(list.Count());
        for (int i = 0; i < list.Count(); ++i) {
            QString key;
            if (plat::CaseFoldKey(list[i], key))
                table->counts.insert(key, int(reinterpret_cast<quintptr>(list.Objects(i))));
        }
        table->hashed = true;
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
    return table ? table->list.Count() : 0;
}

// --- Readability ---

int TqxTextAnalyser::CountImages(const QString &html)
{
    // Every match starts with "<img ": without one there is none (most article texts).
    if (!html.contains(QLatin1String("<img "), Qt::CaseInsensitive))
        return 0;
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
    if (!table)
        return words.Count();
    QString scratch;
    int total = 0;
    for (const QString &word : words)
        total += table->syllables(word, scratch);
    return total;
}

int TqxTextAnalyser::CountTextSyllables() const
{
    // The words of the text without sentence marks are the runs of letters and digits of the
    // marked tokens: the marks only ever stand between such runs.
    const auto table = currentHyphenTable();
    QString scratch;
    int total = 0;
    for (const QStringView token : m_tokens.words) {
        qsizetype k = 0;
        while (k < token.size()) {
            while (k < token.size() && !isAsciiAlphaNumeric(token[k].unicode()))
                ++k;
            const qsizetype start = k;
            while (k < token.size() && isAsciiAlphaNumeric(token[k].unicode()))
                ++k;
            if (k > start)
                total += table ? table->syllables(token.mid(start, k - start), scratch) : 1;
        }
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

void TqxTextAnalyser::tokenise(const QString &text, bool markSentences, Tokens &out)
{
    // One pass doing what ReduceToWords (LineBreaksToSpaces (text), markSentences) and the split at
    // blanks do: line feeds count as blanks and carriage returns as nothing; letters and digits
    // stay; with markSentences a "!", "." or "?" followed by a blank ends the text so far (blanks
    // before it dropped) with "^"; one that is not followed by a blank stays; the rest are blanks.
    // Written through a pointer into room for the longest result: a sentence mark of one
    // character becomes two.
    QString &reduced = out.text;
    const qsizetype n = text.size();
    reduced.resize(2 * n + 2);
    char16_t *to = reinterpret_cast<char16_t *>(reduced.data());
    qsizetype length = 0;
    const QChar *in = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = in[i].unicode();
        if (c == u'\r')
            continue;
        if (c == u'\n')
            c = u' ';
        if (isAsciiAlphaNumeric(c) || c == u' ') {
            to[length++] = c;
        } else if (markSentences && (c == u'!' || c == u'.' || c == u'?')) {
            qsizetype j = i + 1;
            while (j < n && in[j] == u'\r')
                ++j;
            const bool blankFollows = j < n && (in[j] == u' ' || in[j] == u'\n');
            if (blankFollows) {
                while (length > 0 && to[length - 1] == u' ')
                    --length;
                to[length++] = u'^';
                to[length++] = u' ';
            } else {
                to[length++] = c;
            }
        } else {
            to[length++] = u' ';
        }
    }
    reduced.truncate(length);
    out.words.clear();
    const QStringView all(reduced);
    qsizetype k = 0;
    const qsizetype size = all.size();
    while (k < size) {
        while (k < size && all[k] == u' ')
            ++k;
        const qsizetype start = k;
        while (k < size && all[k] != u' ')
            ++k;
        if (k > start)
            out.words.push_back(all.mid(start, k - start));
    }
}

void TqxTextAnalyser::reduceTokens(const Tokens &tokens)
{
    // Reserved up front so that the views into it stay valid: a reduced token is never longer than
    // the token.
    m_reducedText.resize(0);
    m_reducedText.reserve(tokens.text.size() + 1);
    m_reduced.clear();
    m_reduced.reserve(tokens.words.size());
    m_reducedBlank.clear();
    m_reducedBlank.reserve(tokens.words.size());
    std::vector<std::pair<qsizetype, qsizetype>> spans; // into m_reducedText, for tokens rebuilt
    for (const QStringView token : tokens.words) {
        bool plain = true;
        for (const QChar c : token)
            if (!isAsciiAlphaNumeric(c.unicode())) {
                plain = false;
                break;
            }
        if (plain) {
            m_reduced.push_back(token);
            m_reducedBlank.push_back(false);
            continue;
        }
        const qsizetype start = m_reducedText.size();
        for (const QChar c : token) {
            if (isAsciiAlphaNumeric(c.unicode()))
                m_reducedText += c;
            else if (m_reducedText.size() > start && m_reducedText.back() != u' ')
                m_reducedText += u' ';
        }
        while (m_reducedText.size() > start && m_reducedText.back() == u' ')
            m_reducedText.chop(1);
        m_reduced.push_back(QStringView(m_reducedText).mid(start, m_reducedText.size() - start));
        m_reducedBlank.push_back(m_reduced.back().contains(u' '));
    }
}

std::unique_ptr<TStringList> TqxTextAnalyser::SplitWords(const QString &text, bool markSentences)
{
    Tokens tokens;
    tokenise(text, markSentences, tokens);
    auto list = std::make_unique<TStringList>();
    for (const QStringView token : tokens.words)
        list->Add(token.toString());
    return list;
}

bool TqxTextAnalyser::isExcluded(QStringView word)
{
    return m_excludeIndex.Contains(*m_excludeWords, word);
}

std::unique_ptr<TStringList> TqxTextAnalyser::GetWords(const QString &text, bool dropExcluded, int &count,
                                                       bool markSentences)
{
    auto tokens = SplitWords(text, markSentences);
    count = tokens->Count();
    if (dropExcluded) {
        auto kept = std::make_unique<TStringList>();
        for (const QString &token : *tokens)
            if (!isExcluded(token))
                kept->Add(token);
        return kept;
    }
    return tokens;
}

bool TqxTextAnalyser::IsName(const QString &group)
{
    const QString trimmed = group.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QStringList parts = trimmed.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    for (const QString &part : parts) {
        if (part.size() < 2 || part.endsWith(u'.') || part[0] < u'A' || part[0] > u'Z')
            return false;
    }
    return !TStringutils::HasRepeatedWord(trimmed);
}

QStringView TqxTextAnalyser::stemOf(const QString &lower, bool &same, StemRef **ref)
{
    // A word of one or two letters is its own stem (the stemmer leaves it): no record of it.
    if (lower.size() <= 2) {
        same = true;
        if (ref)
            *ref = nullptr;
        return lower;
    }
    const uint64_t hash = m_stems.HashOf(lower);
    StemRef *known = m_stems.Find(lower, hash);
    if (!known) {
        if (m_stems.Count() >= 200000) {
            m_stems.Clear(); // a bound on the memory a long run of strange words can take
            m_stemChars.clear();
        }
        const QString stem = PorterStem(lower);
        StemRef &added = *m_stems.Insert(lower, hash).first;
        added.same = stem == lower;
        if (!added.same) {
            added.offset = uint32_t(m_stemChars.size());
            added.size = uint32_t(stem.size());
            m_stemChars.insert(m_stemChars.end(), stem.utf16(), stem.utf16() + stem.size());
        }
        known = &added;
    }
    same = known->same;
    if (ref)
        *ref = known;
    return same ? QStringView(lower) : QStringView(m_stemChars.data() + known->offset, qsizetype(known->size));
}

const TWord *TqxTextAnalyser::findStem(QStringView stem, StemRef &ref)
{
    const quint64 stamp = m_dictionaryWords->SingleWordsStamp();
    if (m_dictionaryWords != m_stemDictionary || stamp != m_stemStamp) {
        m_stemDictionary = m_dictionaryWords;
        m_stemStamp = stamp;
        ++m_stemEpoch; // what the records hold is from another state of the dictionary
    }
    if (ref.stemEpoch != m_stemEpoch) {
        ref.stemEntry = m_dictionaryWords->FindHeld(stem);
        ref.stemEpoch = m_stemEpoch;
    }
    return ref.stemEntry;
}

// The Porter stem of a group changes only what follows its last blank (a suffix never holds a
// blank) and keeps the first letter of that last word, unless the word goes altogether, a lone
// "y" becomes "i", or "e" takes the place of a whole "ed" or "ing" (then the word starts with "e"
// or "i"). An entry the stem can be starts its last word with one of those letters. (Two blanks
// in a row could lose one: such a group is not ruled out.)
bool TqxTextAnalyser::groupStemMayBeEntry(QStringView lower)
{
    const qsizetype blank = lower.lastIndexOf(u' ');
    if (blank <= 0 || lower[blank - 1] == u' ')
        return true;
    quint32 possible = TDictionaryWords::EmptyTail;
    if (blank + 1 < lower.size()) {
        const QChar first = lower[blank + 1];
        possible |= TDictionaryWords::TailStartBit(first);
        if (first == u'y')
            possible |= TDictionaryWords::TailStartBit(u'i');
        else if (first == u'i')
            possible |= TDictionaryWords::TailStartBit(u'e');
    }
    return m_dictionaryWords->MayHoldGroupTailHeld(lower.left(blank), possible);
}

// Holds the dictionary's lock for a run of look-ups whose entries the caller reads.
class TqxTextAnalyser::DictionaryHold {
public:
    explicit DictionaryHold(TDictionaryWords *words) : m_words(words)
    {
        if (m_words)
            m_words->Lock();
    }
    ~DictionaryHold()
    {
        if (m_words)
            m_words->Unlock();
    }
    DictionaryHold(const DictionaryHold &) = delete;
    DictionaryHold &operator=(const DictionaryHold &) = delete;

private:
    TDictionaryWords *m_words;
};

const TWord *TqxTextAnalyser::lookupEntry(QStringView group, int n, const TWord *const *probed)
{
    if (m_dictionaryWords) {
        // The list compares without regard to case: the search for the group as given also is the
        // search for its lower-case form.
        m_lookupText = group;
        if (const TWord *hit = probed ? *probed : m_dictionaryWords->FindHeld(group))
            return hit;
        bool ascii = true;
        for (const QChar c : group)
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) {
            m_lower.resize(group.size());
            QChar *to = m_lower.data();
            for (qsizetype k = 0; k < group.size(); ++k) {
                const char16_t c = group[k].unicode();
                to[k] = QChar(char16_t(c >= u'A' && c <= u'Z' ? c + 32 : c));
            }
        } else {
            m_lower = group.toString().toLower();
        }
        if (n == 1 && !group.contains(u' ')) {
            bool same = false;
            StemRef *ref = nullptr;
            const QStringView stem = stemOf(m_lower, same, &ref);
            if (!same) {
                m_lookupText = stem;
                if (const TWord *hit = findStem(stem, *ref))
                    return hit;
            }
        } else {
            // Word groups seldom repeat: their stems are not kept (they would crowd out the
            // words' stems); nor made where no entry can be the stem.
            if (groupStemMayBeEntry(m_lower)) {
                m_groupStem = PorterStem(m_lower);
                if (m_groupStem != m_lower) {
                    m_lookupText = m_groupStem;
                    if (const TWord *hit = m_dictionaryWords->FindHeld(m_groupStem))
                        return hit;
                }
            }
        }
    }
    m_lookupText = QStringView();
    if (n == 1 && isLettersAZ(group)) {
        m_unknown.density = 0;
        m_unknown.wordcount = 0;
        // The buffer is reused while nobody shares it. A word counted from the last text shares it
        // and may belong to another thread by now: then a new one is taken rather than copying the
        // shared one (which only Qt's library reads, unseen by the thread checker).
        if (m_unknown.word.isDetached())
            m_unknown.word.setUnicode(group.data(), group.size());
        else
            m_unknown.word = group.toString();
        m_unknown.wordtype = 4;
        m_unknown.id = 0;
        return &m_unknown;
    }
    return nullptr;
}

std::optional<TWord> TqxTextAnalyser::LookupWord(const QString &group, int n)
{
    DictionaryHold hold(m_dictionaryWords);
    if (const TWord *word = lookupEntry(QStringView(group), n, nullptr))
        return *word;
    return std::nullopt;
}

std::optional<TWord> TqxTextAnalyser::NextWord(int &i, const TStringList &tokens, int maxGroup, bool markNames)
{
    // The given tokens become this analyser's tokens (each trimmed, as the group is built of trimmed
    // tokens); the text of the last analysis is then gone.
    m_tokens.text.resize(0);
    for (const QString &token : tokens)
        m_tokens.text += token.trimmed();
    m_tokens.words.clear();
    qsizetype at = 0;
    for (const QString &token : tokens) {
        const qsizetype size = token.trimmed().size();
        m_tokens.words.push_back(QStringView(m_tokens.text).mid(at, size));
        at += size;
    }
    reduceTokens(m_tokens);
    DictionaryHold hold(m_dictionaryWords);
    if (const TWord *word = nextWord(i, maxGroup, markNames))
        return *word;
    return std::nullopt;
}

// The pieces from first to end that are not empty, joined with blanks: where they lie in the
// tokenised text one blank apart (the usual case), that piece of the text itself.
QStringView TqxTextAnalyser::joinedPieces(int first, int end)
{
    const QChar *const text = m_tokens.text.constData();
    const QChar *const textEnd = text + m_tokens.text.size();
    const QChar *const from = m_reduced[first].data();
    const QChar *at = from + m_reduced[first].size();
    bool inText = from >= text && at <= textEnd;
    for (int k = first + 1; k < end && inText; ++k) {
        const QStringView piece = m_reduced[k];
        if (piece.isEmpty())
            continue;
        inText = at < textEnd && *at == u' ' && piece.data() == at + 1 && piece.data() + piece.size() <= textEnd;
        at = piece.data() + piece.size();
    }
    if (inText)
        return QStringView(from, at - from);
    m_group.resize(0);
    for (int k = first; k < end; ++k) {
        if (m_reduced[k].isEmpty())
            continue;
        if (!m_group.isEmpty())
            m_group += u' ';
        m_group += m_reduced[k];
    }
    return m_group;
}

const TWord *TqxTextAnalyser::nextWord(int &i, int maxGroup, bool markNames)
{
    // The group of n tokens is the reduced tokens from i on that are not empty, joined with blanks.
    const int count = int(m_reduced.size());
    const TWord *result = nullptr;
    QStringView resultText;
    m_wordText = QStringView();
    int groupsMayStartHere = -1; // asked of the dictionary once, when a group first needs it
    // A token of one word is looked up once: that look-up gives both its entry and whether word
    // groups start with it.
    const TWord *tokenEntry = nullptr;
    bool tokenProbed = false;
    bool tokenIsHead = true; // some entry is this token, a blank and one more word
    if (m_dictionaryWords && i < count && !m_reduced[i].isEmpty() && !m_reducedBlank[i]) {
        bool groupsStart = true;
        tokenEntry = m_dictionaryWords->FindHeld(m_reduced[i], &groupsStart, &tokenIsHead);
        tokenProbed = true;
        groupsMayStartHere = groupsStart ? 1 : 0;
    }
    // The usual token: it starts no entry's group, nor a name (not a capital first), and the next
    // piece is a word, so every longer group is passed over: it is looked up alone.
    if (tokenProbed && groupsMayStartHere == 0 && i + 1 < count && !m_reduced[i + 1].isEmpty()
        && !(markNames && m_reduced[i][0] >= u'A' && m_reduced[i][0] <= u'Z')) {
        const TWord *found = lookupEntry(m_reduced[i], 1, &tokenEntry);
        m_wordText = found ? m_lookupText : QStringView();
        return found;
    }
    for (int n = maxGroup; n >= 1; --n) {
        const int end = std::min(i + n, count);
        int pieces = 0;
        int first = -1;
        bool blank = false;
        for (int k = i; k < end; ++k) {
            if (m_reduced[k].isEmpty())
                continue;
            if (first < 0)
                first = k;
            ++pieces;
            if (m_reducedBlank[k])
                blank = true;
        }
        QStringView group;
        const TWord *found = nullptr;
        bool name = false;
        if (pieces >= 2 || blank) {
            // A group of several words is only a name when each word can be part of one, and is
            // only found when the dictionary holds an entry with the same words before the last.
            name = markNames && mayBeName(m_reduced, m_reducedBlank, first, end);
            if (m_dictionaryWords && groupsMayStartHere < 0) {
                const QStringView head = m_reduced[first];
                const qsizetype headBlank = m_reducedBlank[first] ? head.indexOf(u' ') : -1;
                groupsMayStartHere =
                    m_dictionaryWords->MayHoldGroupStartingWithHeld(headBlank < 0 ? head : head.left(headBlank)) ? 1 : 0;
            }
            if ((!m_dictionaryWords || groupsMayStartHere == 0) && !name)
                continue;
            group = joinedPieces(first, end);
            // A group of this token and one more word has the token as its head.
            const bool headIsToken = tokenProbed && pieces == 2 && first == i && !blank;
            const bool inDictionary = m_dictionaryWords && groupsMayStartHere == 1 &&
                                      (headIsToken ? tokenIsHead : m_dictionaryWords->MayHoldGroupHeld(group));
            if (!inDictionary && !name)
                continue;
            if (inDictionary)
                found = lookupEntry(group, n, nullptr);
        } else {
            group = pieces == 1 ? m_reduced[first] : QStringView(u"");
            found = lookupEntry(group, n, tokenProbed && pieces == 1 && first == i ? &tokenEntry : nullptr);
        }
        if (found) {
            if (found->wordtype != 4) {
                m_wordText = m_lookupText;
                i += n - 1;
                return found;
            }
            result = found; // a class-4 word is the answer only when nothing better is found
            // (the group's text is rebuilt for the next n: only a single token's stays)
            resultText = n == 1 ? m_lookupText : QStringView();
        } else if (name && IsName(group.toString())) { // (IsName holds only where name does)
            const QString text = group.toString();
            if (m_dictionaryWords && deferNames) {
                nameDeferred = true;
                m_name = TWord();
            } else if (m_dictionaryWords) {
                m_name = m_dictionaryWords->AddName(text);
                if (addedNames)
                    addedNames->push_back(text);
            } else {
                m_name = TWord();
            }
            m_name.wordtype = 15;
            m_name.word = text;
            i += n - 1;
            return &m_name;
        }
    }
    m_wordText = resultText;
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

    nameDeferred = false;
    tokenise(text, true, m_tokens);
    reduceTokens(m_tokens);
    classCounters.fill(0);
    tokenCount = int(m_tokens.words.size());
    QString nounText;

    // The words already counted, by their text without regard to case (the last one of equal texts,
    // as TWords::FindByText finds it).
    m_present.Reset(size_t(words.Count()) + size_t(tokenCount));
    for (int k = 0; k < words.Count(); ++k)
        *m_present.Insert(countKey(words.GetWord(k)->word, m_countKey)).first = words.GetWord(k);

    auto endSentence = [&]() {
        if (grammar)
            grammar->StartSentence();
        if (sentences)
            sentences->Add(nounText);
        nounText.clear();
    };

    // An analysis that adds no name reads the dictionary together with other threads' analyses,
    // under the shared lock, given up every few tokens so that a name waiting to be added gets in;
    // one that may add a name takes the dictionary's lock for each token.
    TDictionaryWords *const readShared = markNames && !deferNames ? nullptr : m_dictionaryWords;
    constexpr int SharedRun = 64;
    int sharedTokens = 0;
    bool sharedHeld = false;
    const auto leaveShared = qScopeGuard([&] {
        if (sharedHeld)
            readShared->UnlockShared();
    });

    for (int i = 0; i < tokenCount; ++i) {
        try {
            const QStringView token = m_tokens.words[i];
            const QChar last = token.isEmpty() ? QChar() : token.back();
            const bool sentenceEnd = last == u'!' || last == u'.' || last == u'?' || last == u'^';

            if (sharedHeld && ++sharedTokens >= SharedRun) {
                readShared->UnlockShared();
                sharedHeld = false;
            }
            if (readShared && !sharedHeld) {
                sharedHeld = readShared->LockShared();
                sharedTokens = 0;
            }
            // the entry found is read under one or the other
            DictionaryHold hold(sharedHeld ? nullptr : m_dictionaryWords);
            const TWord *word = nextWord(i, maxGroup, markNames);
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

            // The text the word was found under folds as the entry's own text, and is at hand
            // (the entry's text may not be).
            const bool foundTextFolds = !m_wordText.isNull() && !m_excludeWords->CaseSensitive();
            if (isExcluded(foundTextFolds ? m_wordText : QStringView(word->word))) {
                if (grammar)
                    grammar->AddWord(word->word, 16);
                if (sentenceEnd)
                    endSentence();
                continue;
            }
            if (wordClass == 16)
                continue;

            TWord *&counted = *m_present.Insert(countKey(word->word, m_countKey)).first;
            if (TWord *known = counted) {
                ++known->wordcount;
                known->density = double(known->wordcount) / tokenCount * 100;
                known->wordtype = wordClass;
            } else {
                TWord *added = words.AddWord(word->word);
                added->wordcount = 1;
                added->density = 1.0 / tokenCount * 100;
                added->wordtype = wordClass;
                counted = added;
            }
            if (wordClass == 0 || wordClass == 15) {
                if (!nounText.isEmpty())
                    nounText += u' ';
                nounText += word->word;
            }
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
