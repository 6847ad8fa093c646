// Text analysis, vocabulary update and scoring of a day's articles (15,000 articles of about 300
// characters, 4.4 MB) with the installed dictionary and syllable table, each against its floor:
//
//   Floor/Analysis     a plain loop over the same texts: split into runs of letters and digits,
//                      lower-case, stem with the project's stemmer, look up in a hash of the
//                      dictionary's words;
//   Analysis           TqxTextAnalyser::AnalyseText of every article as the scoring pass runs it
//                      (word groups, names, sentences);
//   VocabularyUpdate   TVocaBaseAnalyser::Analyse of every article into a vocabulary base of 20,000
//                      concepts read from its file;
//   Floor/Scoring      the words of every analysed article summed up from a hash of weights;
//   Scoring            TScoreItems::Score of every analysed article against the concepts.
//
// Every repetition starts from the same state: the dictionary (which the analysis adds names to) is
// restored and the vocabulary base read again from the same file before each, outside the timing.
// Compare Analysis with Floor/Analysis and Scoring with Floor/Scoring (the goal is 3x or less).
// Run: build/bench/bench_analysis (after the analysis_data target has built the data files).
#include "feeds/LoadDictionary.h"
#include "feeds/PorterStem.h"
#include "feeds/ScoreItems.h"
#include "feeds/VocaBase.h"
#include "feeds/VocaBaseAnalyser.h"
#include "feeds/qxTextAnalyser.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

namespace {

const QString clientDir = QStringLiteral(QB_DIST_DIR "/desktop client");
constexpr int ArticleCount = 15000;

struct Corpus {
    std::unique_ptr<TLoadDictionary> dictionary; // as loaded: every repetition starts from a copy of it
    TDictionaryWords working;                    // the copy the analysers use
    QHash<QString, int> dictionaryHash;          // the floor's dictionary: lower-case word -> class
    std::vector<QString> articles;
    std::vector<std::unique_ptr<TWords>> analysed; // the words of every article, for the scoring
    std::unique_ptr<TConceptList> concepts;
    QHash<QString, double> weights; // the scoring floor's concepts
    QTemporaryDir dir;
    QString baseFile; // the vocabulary file every update starts from
    qint64 characters = 0;
};

void restoreDictionary(Corpus &c)
{
    c.working.Assign(c.dictionary->words);
    c.working.FindWord(QStringLiteral("warm")); // any index of the list is built here, not in the timing
}

// Sentences of dictionary words (some capitalised, a few two-word names, some unknown words), about
// 300 characters an article.
Corpus &corpus()
{
    static Corpus c;
    static bool made = false;
    if (made)
        return c;
    made = true;
    TqxTextAnalyser::HyphenModule = clientDir + "/english_hyphens";
    c.dictionary = std::make_unique<TLoadDictionary>(clientDir + "/dictionary/dictionary.dat");
    c.dictionary->Load();
    QStringList vocabulary;
    {
        TDictionaryWords::Locked list(c.dictionary->words);
        for (int i = 0; i < list->Count(); ++i) {
            const QString &word = list->Strings(i);
            c.dictionaryHash.insert(word.toLower(), list->ObjectAs<TWord>(i)->wordtype);
            if (i % 37 == 0 && !word.contains(u' '))
                vocabulary << word;
        }
    }
    for (int i = 0; i < c.dictionary->excludeWords.Count(); ++i)
        vocabulary << c.dictionary->excludeWords[i];
    const QStringList names = {"Anna Berg", "Carlos Diaz", "Oslo Harbour", "Vera Lind", "Tom Kyle"};
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, int(vocabulary.size()) - 1);
    std::uniform_int_distribution<int> sentenceLength(6, 18);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int a = 0; a < ArticleCount; ++a) {
        QString text;
        while (text.size() < 300) {
            const int n = sentenceLength(random);
            for (int w = 0; w < n; ++w) {
                QString word = vocabulary[pick(random)];
                const int p = percent(random);
                if (p < 2)
                    word = names[p * 3 % names.size()];
                else if (p < 4)
                    word += QStringLiteral("xq"); // unknown to the dictionary
                if (w == 0)
                    word[0] = word[0].toUpper();
                text += word + (w + 1 < n ? u' ' : u'.');
            }
            text += u' ';
        }
        c.characters += text.size();
        c.articles.push_back(text);
    }

    // The words of every article, as the scoring pass analyses them.
    restoreDictionary(c);
    TqxTextAnalyser analyser(true);
    analyser.SetDictionaryWords(&c.working);
    analyser.SetExcludeWords(&c.dictionary->excludeWords);
    for (const QString &text : c.articles) {
        auto words = std::make_unique<TWords>();
        TStringList sentences;
        analyser.AnalyseText(text, *words, false, 3, QString(), true, &sentences);
        c.analysed.push_back(std::move(words));
    }

    // A vocabulary of 20,000 concepts: 2,000 from the words of the articles, the others dictionary
    // words the articles may not hold; weights spread over 0..500.
    c.baseFile = c.dir.filePath("start.txt");
    TVocaBase base(c.baseFile);
    std::uniform_int_distribution<int> weight(0, 500);
    auto addConcept = [&](const QString &word) {
        TConcept item;
        item.Concept = word;
        item.Frequency = 2;
        item.Weight = weight(random);
        item.wordType = percent(random) < 10 ? 1 : 0;
        item.ExtraWeight = item.wordType == 1 ? 20 : 0;
        base.AddConcept(item, 0, 0);
    };
    for (size_t i = 0; i < c.analysed.size() && base.Concepts().Count() < 2000; i += 7) {
        const TWords &words = *c.analysed[i];
        for (int k = 0; k < words.Count(); ++k)
            addConcept(words.GetWord(k)->word);
    }
    {
        TDictionaryWords::Locked list(c.dictionary->words);
        std::uniform_int_distribution<int> entry(0, list->Count() - 1);
        while (base.Concepts().Count() < 20000)
            addConcept(list->Strings(entry(random)));
    }
    base.SaveToFile();
    c.concepts = base.CopyConcepts();
    for (int i = 0; i < c.concepts->Count(); ++i)
        c.weights.insert(c.concepts->Strings(i), c.concepts->Concept(i)->Weight);
    return c;
}

bool isWordCharacter(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

void FloorAnalysis(benchmark::State &state)
{
    Corpus &c = corpus();
    for (auto _ : state) {
        int found = 0;
        for (const QString &text : c.articles) {
            qsizetype k = 0;
            while (k < text.size()) {
                while (k < text.size() && !isWordCharacter(text[k]))
                    ++k;
                const qsizetype start = k;
                while (k < text.size() && isWordCharacter(text[k]))
                    ++k;
                if (k == start)
                    continue;
                const QString stem = PorterStem(text.mid(start, k - start).toLower());
                found += c.dictionaryHash.contains(stem) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["MB"] = double(c.characters) / 1e6;
}

void Analysis(benchmark::State &state)
{
    Corpus &c = corpus();
    TqxTextAnalyser analyser(true);
    analyser.SetDictionaryWords(&c.working);
    analyser.SetExcludeWords(&c.dictionary->excludeWords);
    for (auto _ : state) {
        state.PauseTiming();
        restoreDictionary(c);
        state.ResumeTiming();
        int counted = 0;
        for (const QString &text : c.articles) {
            TWords words;
            TStringList sentences;
            analyser.AnalyseText(text, words, false, 3, QString(), true, &sentences);
            counted += words.Count();
        }
        benchmark::DoNotOptimize(counted);
    }
    state.counters["names"] = c.working.Count() - c.dictionary->words.Count();
}

void VocabularyUpdate(benchmark::State &state)
{
    Corpus &c = corpus();
    const QString file = c.dir.filePath("vocabase.txt");
    int concepts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restoreDictionary(c);
        QFile::remove(file);
        QFile::copy(c.baseFile, file);
        auto base = std::make_unique<TVocaBase>(file);
        auto analyser = TVocaBaseAnalyser::CreateWithDictionary(&c.working, base.get(), &c.dictionary->excludeWords);
        state.ResumeTiming();
        for (const QString &text : c.articles)
            analyser->Analyse(text, 100, 10, false);
        state.PauseTiming();
        concepts = base->Concepts().Count();
        analyser->vocaBase = nullptr;
        analyser.reset();
        base.reset();
        state.ResumeTiming();
    }
    state.counters["concepts"] = concepts;
}

void FloorScoring(benchmark::State &state)
{
    Corpus &c = corpus();
    for (auto _ : state) {
        double total = 0;
        for (const auto &words : c.analysed)
            for (int i = 0; i < words->Count(); ++i)
                total += c.weights.value(words->GetWord(i)->word);
        benchmark::DoNotOptimize(total);
    }
}

void Scoring(benchmark::State &state)
{
    Corpus &c = corpus();
    for (auto _ : state) {
        int64_t total = 0;
        for (const auto &words : c.analysed)
            total += TScoreItems::Score(*words, *c.concepts, 0);
        benchmark::DoNotOptimize(total);
    }
    state.counters["concepts"] = c.concepts->Count();
}

} // namespace

BENCHMARK(FloorAnalysis)->Name("Floor/Analysis")->Unit(benchmark::kMillisecond);
BENCHMARK(Analysis)->Unit(benchmark::kMillisecond);
BENCHMARK(VocabularyUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorScoring)->Name("Floor/Scoring")->Unit(benchmark::kMillisecond);
BENCHMARK(Scoring)->Unit(benchmark::kMillisecond);
