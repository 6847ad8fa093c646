// Analysing and scoring 10,000 articles (about 3 MB of text) with the installed dictionary and
// syllable table, against the plain tokenising loop over the same text (the floor).
// Run: build/bench/bench_analysis (after the analysis_data target has built the data files).
#include "feeds/LoadDictionary.h"
#include "feeds/ScoreItems.h"
#include "feeds/VocaBase.h"
#include "feeds/qxTextAnalyser.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

namespace {

const QString clientDir = QStringLiteral(QB_DIST_DIR "/desktop client");

struct Corpus {
    std::unique_ptr<TLoadDictionary> dictionary;
    std::vector<QString> articles;
    qint64 characters = 0;
    int tokens = 0;
};

// Sentences of dictionary words (some capitalised, some unknown), about 300 characters an article.
Corpus &corpus()
{
    static Corpus c = [] {
        Corpus out;
        out.dictionary = std::make_unique<TLoadDictionary>(clientDir + "/dictionary/dictionary.dat");
        out.dictionary->Load();
        QStringList vocabulary;
        {
            TDictionaryWords::Locked list(out.dictionary->words);
            for (int i = 0; i < list->Count(); i += 37)
                if (!list->Strings(i).contains(u' '))
                    vocabulary << list->Strings(i);
        }
        for (int i = 0; i < out.dictionary->excludeWords.Count(); ++i)
            vocabulary << out.dictionary->excludeWords[i];
        std::mt19937 random(42);
        std::uniform_int_distribution<int> pick(0, int(vocabulary.size()) - 1);
        std::uniform_int_distribution<int> sentenceLength(6, 18);
        for (int a = 0; a < 10000; ++a) {
            QString text;
            while (text.size() < 300) {
                const int n = sentenceLength(random);
                for (int w = 0; w < n; ++w) {
                    QString word = vocabulary[pick(random)];
                    if (w == 0)
                        word[0] = word[0].toUpper();
                    text += word + (w + 1 < n ? u' ' : u'.');
                }
                text += u' ';
            }
            out.characters += text.size();
            out.articles.push_back(text);
        }
        TqxTextAnalyser counter(false);
        for (const QString &text : out.articles) {
            int count = 0;
            counter.GetWords(text, false, count, false);
            out.tokens += count;
        }
        return out;
    }();
    return c;
}

void TokeniseOnly(benchmark::State &state)
{
    Corpus &c = corpus();
    TqxTextAnalyser analyser(false);
    for (auto _ : state) {
        for (const QString &text : c.articles)
            benchmark::DoNotOptimize(analyser.SplitWords(text, true));
    }
    state.counters["words/s"] = benchmark::Counter(double(c.tokens) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["MB"] = double(c.characters) / 1e6;
}

void AnalyseAndScore(benchmark::State &state)
{
    Corpus &c = corpus();
    TqxTextAnalyser::HyphenModule = clientDir + "/english_hyphens";
    TqxTextAnalyser run(true);
    run.SetDictionaryWords(&c.dictionary->words);
    run.SetExcludeWords(&c.dictionary->excludeWords);
    TScoreItems scoring(run);
    QTemporaryDir dir;
    TVocaBase base(dir.filePath("vocabase.txt"));
    {
        // A vocabulary of every 50th article's words.
        TWords words;
        for (size_t i = 0; i < c.articles.size(); i += 50)
            run.AnalyseText(c.articles[i], words, false, 3, QString(), false, nullptr);
        for (int i = 0; i < words.Count(); ++i) {
            TConcept item;
            item.Concept = words.GetWord(i)->word;
            item.Frequency = 2;
            item.Weight = 100 + (i % 200);
            item.wordType = 0;
            base.AddConcept(item, 0, 0);
        }
    }
    const std::unique_ptr<TConceptList> concepts = base.CopyConcepts();
    TqxTextAnalyser &analyser = scoring.TextAnalyser();
    for (auto _ : state) {
        for (const QString &text : c.articles) {
            TWords words;
            TStringList sentences;
            analyser.AnalyseText(text, words, false, 3, QString(), true, &sentences);
            const int score = TScoreItems::Score(words, *concepts, 0);
            int count = 0;
            const auto tokens = analyser.GetWords(text, false, count, false);
            const int flesch = TqxTextAnalyser::Flesch(analyser.tokenCount, sentences.Count(),
                                                       analyser.CountSyllables(*tokens));
            benchmark::DoNotOptimize(score + flesch);
        }
    }
    state.counters["words/s"] = benchmark::Counter(double(c.tokens) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["concepts"] = concepts->Count();
}

} // namespace

BENCHMARK(TokeniseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyseAndScore)->Unit(benchmark::kMillisecond);
