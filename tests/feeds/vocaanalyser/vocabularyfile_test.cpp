// The analysis pinned end to end: a day of articles analysed into an existing vocabulary file with
// the installed dictionary gives the same vocabulary file, byte for byte, and every article the same
// words, statistics and score as the files in data/ record. They guard the word lookups, the stem
// and name handling and the scoring against any change of result while those are reworked.
//
// After a deliberate change of behaviour, write the new expectations with
//   QB_UPDATE_EXPECTED=1 build/tests/feeds_tests --gtest_filter='VocabularyFile*'
// and review the difference before committing it.
#include "feeds/VocaBaseAnalyser.h"

#include "../AnalysisTestSupport.h"
#include "feeds/LoadDictionary.h"
#include "feeds/ScoreItems.h"
#include "feeds/VocaBase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString clientDir = QStringLiteral(QB_DIST_DIR "/desktop client");

QByteArray readBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares with the expected file, or rewrites it when asked to.
void expectSameAsFile(const QByteArray &actual, const QString &name)
{
    const QString file = QStringLiteral(QB_TEST_DATA "/") + name;
    if (qEnvironmentVariableIsSet("QB_UPDATE_EXPECTED")) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(actual);
        return;
    }
    const QByteArray expected = readBytes(file);
    ASSERT_FALSE(expected.isEmpty()) << name.toStdString();
    if (actual == expected)
        return;
    // The first differing line, so a failure says where.
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        const QByteArray al = i < a.size() ? a[i] : QByteArray("<missing>");
        const QByteArray el = i < e.size() ? e[i] : QByteArray("<missing>");
        if (al != el) {
            ADD_FAILURE() << name.toStdString() << " line " << i + 1 << "\n  expected: " << el.toStdString()
                          << "\n  actual:   " << al.toStdString();
            return;
        }
    }
    ADD_FAILURE() << name.toStdString() << " differs";
}

QStringList articles()
{
    const QString text = QString::fromUtf8(readBytes(QStringLiteral(QB_TEST_DATA "/articles.txt")));
    QStringList out;
    for (const QString &piece : text.split(QStringLiteral("\n\n")))
        if (!piece.trimmed().isEmpty())
            out << piece.trimmed();
    return out;
}

class VocabularyFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        ASSERT_TRUE(QFile::exists(clientDir + "/dictionary/dictionary.dat")) << "build the analysis_data target";
        TqxTextAnalyser::FreeHyphenTable();
        TqxTextAnalyser::HyphenModule = clientDir + "/english_hyphens";
        dictionary = std::make_unique<TLoadDictionary>(clientDir + "/dictionary/dictionary.dat");
        dictionary->Load();
        texts = articles();
        ASSERT_EQ(texts.size(), 12);
    }
    void TearDown() override
    {
        TqxTextAnalyser::FreeHyphenTable();
        qputenv("XDG_DATA_HOME", m_oldData);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    std::unique_ptr<TLoadDictionary> dictionary;
    QStringList texts;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData;
};

} // namespace

TEST_F(VocabularyFile, ArticlesMergedIntoAStoredBaseGiveTheSameFileAndScores)
{
    const QString file = path("vocabase.txt");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QB_TEST_DATA "/vocabase_start.txt"), file));
    TVocaBase base(file);
    {
        auto analyser = TVocaBaseAnalyser::CreateWithDictionary(&dictionary->words, &base, &dictionary->excludeWords);
        const int weights[] = {150, 80, -40, 0};
        for (int k = 0; k < texts.size(); ++k)
            analyser->Analyse(texts[k], weights[k % 4], 7 * k, k % 3 == 0);
        // Once more with names marked, as the reading thread does: names join the dictionary.
        for (int k = 0; k < texts.size(); k += 2) {
            TWords words;
            TVocaBaseAnalyser::AnalyseInPieces(*analyser, texts[k], words, false, true);
            analyser->Analyse(texts[k], 60, 3, false);
        }
        analyser->vocaBase = nullptr; // saved below, not by the analyser
    }
    base.SetWeight(QStringLiteral("budget"), false, 40);
    base.SetWeight(QStringLiteral("frogs"), true, 333);
    base.SetWeight(QStringLiteral("Zanzibar"), false, 20);
    base.AddReadTime(QStringLiteral("satellite"), 20, 15);
    base.AddReadTime(QStringLiteral("exhibition"), 30, 60);
    base.AddReadTime(QStringLiteral("Quokka"), 10, 5);
    base.SaveToFile();
    expectSameAsFile(readBytes(file), QStringLiteral("vocabase_expected.txt"));

    // The same articles scored against the base: words, statistics and score of each.
    TqxTextAnalyser analyser(true);
    analyser.SetDictionaryWords(&dictionary->words);
    analyser.SetExcludeWords(&dictionary->excludeWords);
    const std::unique_ptr<TConceptList> concepts = base.CopyConcepts();
    QByteArray report;
    for (int k = 0; k < texts.size(); ++k) {
        TWords words;
        TStringList sentences;
        ASSERT_TRUE(analyser.AnalyseText(texts[k], words, k % 2 == 1, 3, QString(), true, &sentences));
        const int score = TScoreItems::Score(words, *concepts, 0);
        int count = 0;
        const auto tokens = analyser.GetWords(texts[k], false, count, false);
        const int syllables = analyser.CountSyllables(*tokens);
        int kept = 0;
        const auto withoutExcluded = analyser.GetWords(texts[k], true, kept, true);
        QString line = QStringLiteral("%1;score %2;tokens %3/%4/%5;sentences %6/%7;syllables %8;flesch %9;classes")
                           .arg(k)
                           .arg(score)
                           .arg(analyser.tokenCount)
                           .arg(count)
                           .arg(withoutExcluded->Count())
                           .arg(sentences.Count())
                           .arg(analyser.CountSentences(texts[k]))
                           .arg(syllables)
                           .arg(TqxTextAnalyser::Flesch(analyser.tokenCount, sentences.Count(), syllables));
        for (int c : analyser.classCounters)
            line += u' ' + QString::number(c);
        line += QStringLiteral(";nouns ") + sentences.ToQStringList().join(u'|') + QStringLiteral(";words");
        for (int i = 0; i < words.Count(); ++i) {
            const TWord *w = words.GetWord(i);
            line += QStringLiteral(" %1/%2/%3/%4").arg(w->word).arg(w->wordcount).arg(w->wordtype).arg(w->density, 0, 'f', 4);
        }
        report += line.toUtf8() + '\n';
    }
    expectSameAsFile(report, QStringLiteral("analysis_expected.txt"));
}
