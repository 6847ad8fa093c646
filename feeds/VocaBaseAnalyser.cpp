/*
 * Turns texts into weighted concepts for a vocabulary base and runs that work on a queue of texts
 * the user has read. A text is analysed piece by piece into one word collection, from which noun
 * groups and the share of class 4 words are worked out. The merge step picks each word's weight
 * from these and passes it to the base, to OnConcept, or to both. The thread keeps two analysers:
 * a plain one for counting words and measuring speed, and one without a base, whose concepts leave
 * through OnConcept. One mutex guards the queue and its closed flag.
 */
#include "feeds/VocaBaseAnalyser.h"

#include "core/GlobalQuillbox.h"
#include "feeds/DataFolder.h"
#include "feeds/DictionaryWords.h"
#include "feeds/LoadDictionary.h"
#include "feeds/VocaBase.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

// --- TVocaBaseAnalyser ---

TVocaBaseAnalyser::TVocaBaseAnalyser(Key, bool useHyphens, TVocaBase *base)
    : TqxTextAnalyser(useHyphens), vocaBase(base)
{
}

// The delegated constructor has finished before this body runs, so if the loading throws, the
// destructor still runs and saves the base.
TVocaBaseAnalyser::TVocaBaseAnalyser(TVocaBase *base) : TVocaBaseAnalyser(Key(), true, base)
{
    m_dictionary = std::make_unique<TLoadDictionary>(plat::DataFolder() + QStringLiteral("dictionary/dictionary.dat"));
    m_dictionary->Load();
    // Both lists belong to m_dictionary, which has to live as long as the analyser uses them.
    SetDictionaryWords(&m_dictionary->words);
    SetExcludeWords(&m_dictionary->excludeWords);
    ownsDictionary = true;
}

// Key can be named only inside the class, so make_unique can reach the public constructor while
// other code cannot. Lists and base stay with the caller and must outlive the analyser.
std::unique_ptr<TVocaBaseAnalyser> TVocaBaseAnalyser::CreateWithDictionary(TDictionaryWords *dictionaryWords,
                                                                           TVocaBase *base,
                                                                           TStringList *excludeWords)
{
    auto analyser = std::make_unique<TVocaBaseAnalyser>(Key(), false, base);
    analyser->SetDictionaryWords(dictionaryWords);
    analyser->SetExcludeWords(excludeWords);
    analyser->skipNumbers = true;
    return analyser;
}

// With a null base the merge reports through OnConcept alone, and the destructor saves nothing.
std::unique_ptr<TVocaBaseAnalyser> TVocaBaseAnalyser::CreateWithoutBase(TDictionaryWords *dictionaryWords,
                                                                        TStringList *excludeWords)
{
    return CreateWithDictionary(dictionaryWords, nullptr, excludeWords);
}

TVocaBaseAnalyser::~TVocaBaseAnalyser()
{
    // The analyser's lists may point into its own dictionary: let go of them before it is freed.
    SetDictionaryWords(nullptr);
    SetExcludeWords(nullptr);
    // The base is written to here, so it must still exist when the analyser is destroyed.
    if (vocaBase)
        SaveVocaBase();
}

void TVocaBaseAnalyser::ReloadVocaBase()
{
    if (vocaBase)
        vocaBase->LoadFromFile();
}

void TVocaBaseAnalyser::SaveVocaBase()
{
    if (vocaBase)
        vocaBase->SaveToFile();
}

// The pieces share one word collection, while tokenCount is read after each piece and summed:
// 250000 characters make pieces of 100000, 100000 and 50000. An empty text leaves the collection
// as it was and gives 0.
int TVocaBaseAnalyser::AnalyseInPieces(TqxTextAnalyser &analyser, const QString &text, TWords &words,
                                       bool dropClass4, bool markNames)
{
    int tokens = 0;
    for (qsizetype start = 0; start < text.size(); start += PieceSize) {
        analyser.AnalyseText(text.mid(start, PieceSize), words, dropClass4, 3, QString(), markNames, nullptr);
        tokens += analyser.tokenCount;
    }
    return tokens;
}

// Counts entries of the collection, not how often each word occurred: one class 4 entry among six
// gives 16.
int TVocaBaseAnalyser::Class4Percent(const TWords &words)
{
    if (words.Count() == 0)
        return 0;
    int unknown = 0;
    for (int i = 0; i < words.Count(); ++i)
        if (words.GetWord(i)->wordtype == 4)
            ++unknown;
    return int(plat::Trunc(double(unknown) / words.Count() * 100));
}

std::unique_ptr<TStringList> TVocaBaseAnalyser::WordGroups(const TWords &words)
{
    auto groups = std::make_unique<TStringList>();
    groups->SetSorted(true);
    groups->SetDuplicates(TDuplicates::dupIgnore);
    // Collected first and sorted into the list in one go (a text repeats many of its groups).
    QList<QString> found;
    QString group;
    // Each word opens a window of up to four entries, and from the first word of class 0 or 15 on,
    // the text so far is taken at each step. For "red", "house" (class 0), "is", "big" the first
    // window gives "red house", the same again because "is" is too short, then "red house big".
    for (int i = 0; i < words.Count(); ++i) {
        group.resize(0);
        bool holdsNoun = false;
        for (int j = 0; j <= 3 && i + j < words.Count(); ++j) {
            const TWord *w = words.GetWord(i + j);
            if (w->word.size() > 2 && w->wordtype != 14) {
                // The blank before the first word goes with the trimming below.
                if (!group.isEmpty())
                    group += u' ';
                group += w->word;
                if (w->wordtype == 0 || w->wordtype == 15)
                    holdsNoun = true;
            }
            // A single word gets into the list only when it is itself of class 0 or 15. Merge
            // looks words up there, so this decides which of them earn the full weight.
            if (!holdsNoun)
                continue;
            QString trimmed = group.trimmed();
            if (trimmed.size() > 2)
                found.append(std::move(trimmed));
        }
    }
    groups->AddObjects(found, {});
    return groups;
}

void TVocaBaseAnalyser::Analyse(const QString &text, int weight, int readTime, bool dropClass4)
{
    TPrepared prepared;
    Prepare(text, dropClass4, prepared);
    Merge(prepared, weight, readTime);
}

// Clearing the words first lets one TPrepared serve several texts. The groups are set even when
// there are no words, because Merge dereferences them without a check.
void TVocaBaseAnalyser::Prepare(const QString &text, bool dropClass4, TPrepared &out)
{
    out.words.Clear();
    AnalyseInPieces(*this, text, out.words, dropClass4, false);
    out.groups = WordGroups(out.words);
    out.unknownPercent = Class4Percent(out.words);
}

void TVocaBaseAnalyser::Merge(const TPrepared &prepared, int weight, int readTime)
{
    const TWords &words = prepared.words;
    const TStringList &groups = *prepared.groups;
    const int unknownPercent = prepared.unknownPercent;
    for (int i = 0; i < words.Count(); ++i) {
        try {
            const TWord *w = words.GetWord(i);
            // wordType keeps its default of 3, which tells the base to leave the stored kind
            // alone.
            TConcept c;
            c.Concept = w->word;
            c.Frequency = w->wordcount;
            c.ReadTime = readTime;
            c.Weight = 100;
            if (groups.IndexOf(w->word) >= 0) {
                if (vocaBase)
                    vocaBase->AddConcept(c, weight, 0);
                if (OnConcept)
                    OnConcept(this, c, weight);
                continue;
            }
            double factor = 0.8;
            if (w->wordtype == 4)
                factor = unknownPercent < 20 ? 0.5 : 0.2;
            c.Weight = factor * 100;
            // For a weight of 371 an ordinary word adds 296, a class 4 word 185, or 74 when the
            // unknown share is 20 or more.
            const int increment = int(plat::Trunc(weight * factor));
            if (vocaBase)
                vocaBase->AddConcept(c, increment, 0);
            if (OnConcept)
                OnConcept(this, c, increment);
        } catch (const std::exception &e) {
            LogError(QString::fromUtf8(e.what()));
        }
    }
}

// --- TVocaBaseAnalyserThread ---

TVocaBaseAnalyserThread::TVocaBaseAnalyserThread(TDictionaryWords *dictionaryWords, TStringList *excludeWords)
    : TThread(true),
      m_vocaAnalyser(TVocaBaseAnalyser::CreateWithoutBase(dictionaryWords, excludeWords)),
      m_dictionaryWords(dictionaryWords),
      m_excludeWords(excludeWords)
{
}

TVocaBaseAnalyserThread::~TVocaBaseAnalyserThread()
{
    // Execute uses this object's members: stop it while they still exist.
    if (Started()) {
        // Execute looks at the flag only between two texts, so the wait lasts until the current
        // one is done.
        Terminate();
        WaitFor();
    }
}

// Queue at least one text before Start(): a thread that finds its queue empty closes it and ends
// at once.
bool TVocaBaseAnalyserThread::QueueText(const QString &text, int seconds)
{
    TAnalyseQueDetail detail;
    detail.kind = 0;
    detail.seconds = seconds;
    std::lock_guard<std::mutex> guard(m_queueLock);
    if (m_closed)
        return false;
    m_queue.emplace_back(text, detail);
    return true;
}

bool TVocaBaseAnalyserThread::QueueItem(const QString &text, int readMode, void *article, int reference,
                                        int earlierReadTime, int articleId, int seconds)
{
    TAnalyseQueDetail detail;
    detail.kind = 1;
    detail.seconds = seconds;
    detail.articleId = articleId;
    detail.readMode = readMode;
    detail.article = article;
    detail.earlierReadTime = earlierReadTime;
    detail.reference = reference;
    std::lock_guard<std::mutex> guard(m_queueLock);
    if (m_closed)
        return false;
    m_queue.emplace_back(text, detail);
    return true;
}

// Counts the waiting texts; the one being handled has already left the queue.
int TVocaBaseAnalyserThread::QueueCount()
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    return int(m_queue.size());
}

void TVocaBaseAnalyserThread::Execute()
{
    m_analyser = std::make_unique<TqxTextAnalyser>(false);
    m_analyser->SetDictionaryWords(m_dictionaryWords);
    m_analyser->SetExcludeWords(m_excludeWords);
    // Handlers get this thread as sender instead of the inner analyser. The inner lambda captures
    // by reference, which relies on Synchronize returning only after the call has run.
    m_vocaAnalyser->OnConcept = [this](TVocaBaseAnalyser *, const TConcept &c, int weight) {
        Synchronize([&] {
            if (OnConcept)
                OnConcept(this, c, weight);
        });
    };
    for (;;) {
        std::pair<QString, TAnalyseQueDetail> entry;
        {
            // Closing the queue in the same step as finding it empty: a text queued from now on is
            // refused rather than left behind in a thread that is ending.
            std::lock_guard<std::mutex> guard(m_queueLock);
            // On termination the texts still queued are left unhandled.
            if (Terminated() || m_queue.empty()) {
                m_closed = true;
                break;
            }
            // The entry is moved out so that the lock is free during the analysis and callers can
            // go on queueing.
            entry = std::move(m_queue.front());
            m_queue.pop_front();
        }
        try {
            if (entry.second.kind == 0)
                handleText(entry.first, entry.second);
            else if (entry.second.kind == 1)
                handleArticle(entry.first, entry.second);
        } catch (const std::exception &e) {
            m_analyser->LogError(QString::fromUtf8(e.what()));
        }
    }
}

// Turns reading speed into a weight, higher for slower reading. At a normal speed of 100, 100
// distinct words in 60 seconds give (150 - 70) / 150, truncated to 53 percent, and a weight base
// of 700 makes that 371.
void TVocaBaseAnalyserThread::handleText(const QString &text, const TAnalyseQueDetail &detail)
{
    if (detail.seconds <= 0)
        return;
    TWords words;
    const int tokens = TVocaBaseAnalyser::AnalyseInPieces(*m_analyser, text, words, false, true);
    const int distinct = words.Count();
    double minutes = detail.seconds / 60.0;
    if (minutes == 0)
        minutes = 1;
    const int wpm = int(plat::Trunc(distinct / minutes));
    // A reading speed below one word a minute is taken as one: it only divides here.
    const int normal = std::max(readSpeedNormal, 1);
    int seconds = detail.seconds;
    // Half the normal speed, per second: at 100 words a minute, 100 tokens count for at most 120
    // seconds. The cap changes only the read time passed on; wpm was taken from the full time.
    const double perSecond = double(plat::Trunc(normal * 1.5)) / 3 / 60;
    const int limit = int(plat::Trunc(tokens / perSecond));
    if (limit < seconds)
        seconds = limit;
    int percent = int(plat::Trunc(double(plat::Trunc(normal * 1.5 - wpm * 0.7)) / (normal * 1.5) * 100));
    // At 400 words a minute the share would be -86 and is held at -50, so a weight base of 700
    // gives -350.
    percent = std::clamp(percent, -50, 300);
    const int weight = int(plat::Trunc(weightBase / 100.0 * percent));
    // The words above served only for the counts; the text is analysed again here, without marking
    // names.
    m_vocaAnalyser->Analyse(text, weight, seconds, false);
}

void TVocaBaseAnalyserThread::handleArticle(const QString &text, const TAnalyseQueDetail &detail)
{
    auto words = std::make_unique<TWords>();
    const int tokens = TVocaBaseAnalyser::AnalyseInPieces(*m_analyser, text, *words, false, true);
    // A normal speed below 4 words a minute would make the quarter 0; it counts as 1.
    const int quarter = std::max<int>(int(plat::Trunc(readSpeedNormal * 0.25)), 1);
    // The longest time the article can count for, at a quarter of normal speed: 500 tokens at a
    // normal speed of 100 give 500 / 25 * 60 = 1200 seconds.
    const int expected = int(plat::Trunc(double(tokens) / quarter * 60));
    int effective;
    double minutes;
    // Past that limit the speed is worked out from the limit alone; below it, earlier and present
    // reading time are added together.
    if (expected < detail.seconds) {
        effective = expected;
        minutes = expected / 60.0;
    } else {
        effective = detail.seconds;
        minutes = (detail.earlierReadTime + detail.seconds) / 60.0;
    }
    // An empty text has an expected time of 0 and can come here; the division for the speed needs
    // a value above 0.
    if (minutes == 0)
        minutes = 0.1;
    int levelInput = detail.earlierReadTime + effective;
    if (levelInput > expected)
        levelInput = expected;
    const int level = TGlobalQuillbox::RatioToLevel(levelInput, detail.reference);

    const int speed = int(plat::Trunc(tokens / minutes));
    bool hasResult = false;
    int result = 0;
    int s = 0;
    switch (detail.readMode) {
    case 1: s = readSpeedNormal; break;
    case 2: s = readSpeedFast; break;
    case 3: s = readSpeedSkim; break;
    default: break;
    }
    if (s > 0) { // a speed of 0 gives no result rather than a division by zero
        const int diff = s - speed;
        // Slower than the target gives a positive result, faster a negative one on a scale five
        // times flatter: with a target of 100, speed 50 gives 50 and speed 200 gives -20.
        result = diff < 0 ? int(plat::Trunc(double(diff) / (s * 5.0) * 100)) : int(plat::Trunc(double(diff) / s * 100));
        hasResult = true;
    }

    // Sent for every read mode, and before OnWordsRead, which needs a result.
    Synchronize([&] {
        if (OnArticleRead)
            OnArticleRead(this, detail.articleId, detail.article, level, effective);
    });
    if (result < -100)
        result = -100;
    if (hasResult) {
        // The factors are percentages: a result of 50 with a positiveFactor of 50 becomes 25. At
        // the default of 0 the event still comes, with result 0.
        if (result > 0)
            result = int(plat::Trunc(result * (positiveFactor / 100.0)));
        else if (result < 0)
            result = int(plat::Trunc(result * (negativeFactor / 100.0)));
        // The words are freed when this method returns, so a handler must not keep the reference.
        Synchronize([&] {
            if (OnWordsRead)
                OnWordsRead(this, *words, effective, result);
        });
    }
}
