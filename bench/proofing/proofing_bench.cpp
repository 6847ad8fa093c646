// Spell-checking a 50-page text (about 3,000 characters a page, one word in forty misspelled) with
// the hunspell engine, piece by piece as the checker walks it, skipping every flagged word.
// Goal: under 200 ms for the 50 pages.
#include "htmledit/proofing/SpellersCSAPI.h"
#include "platform/os/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

namespace {

// Times one full walk of the spell checker over a generated text that stays the same between
// iterations. The setup object is built once, on the first call of setup(): it points the
// configuration at a temporary directory, registers the dictionary there and only then creates the
// checker and the text. The benchmark splits the text into paragraphs, hands the checker what is
// left of a paragraph, and restarts behind each flagged word until the rest comes back without
// errors.
struct Setup {
    QTemporaryDir dir;
    QString text;
    std::unique_ptr<TSpellChecker> checker;

    Setup()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\1033\\Normal"), true);
        reg.WriteString(QStringLiteral("Dictionary"), QStringLiteral("/usr/share/hunspell/en_US.dic"));
        checker = std::make_unique<TSpellChecker>();
        checker->CustomDict = dir.filePath(QStringLiteral("custom.dic"));

        // Keeps entries of 2 to 9 bytes without an apostrophe; the length is counted in UTF-8
        // bytes, before decoding.
        QFile f(QStringLiteral("/usr/share/dict/american-english"));
        QStringList words;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (line.size() > 1 && line.size() < 10 && !line.contains('\''))
                    words << QString::fromUtf8(line);
        // The fixed seed makes the same word list give the same text, so the flagged count can be
        // compared between runs.
        std::mt19937 random(42);
        int line = 0;
        // With no word list the text stays empty, and the second condition keeps the modulo below
        // from dividing by zero.
        while (text.size() < 50 * 3000 && !words.isEmpty()) {
            QString word = words[int(random() % words.size())];
            // "word" becomes "wrod", but "good" stays as it is because its second and third
            // letters are equal.
            if (random() % 40 == 0 && word.size() > 3)
                std::swap(word[1], word[2]);
            text += word;
            text += (++line % 12 == 0) ? QStringLiteral(".\n") : QStringLiteral(" ");
        }
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

void BM_CheckFiftyPages(benchmark::State &state)
{
    Setup &s = setup();
    TAbstractSpeller *speller = s.checker->GetSpeller(1033, TSpellerType::sptMSOffice);
    if (!speller || speller->Unavailable) {
        state.SkipWithError("hunspell-en-us is not installed");
        return;
    }
    int flagged = 0;
    for (auto _ : state) {
        // Cleared on each iteration, so the counter reports one walk and not the sum of them all.
        flagged = 0;
        const QStringList paragraphs = s.text.split(QLatin1Char('\n'));
        for (const QString &paragraph : paragraphs) {
            int from = 0;
            while (from < paragraph.size()) {
                const QString piece = paragraph.mid(from);
                int length = 0;
                int position = 0;
                if (speller->CheckStartingSentence(piece, int(piece.size()), length, position) == srNoErrors)
                    break;
                ++flagged;
                // The position counts from the start of the piece: from 10, position 4 and length
                // 5 continue at 19. The minimum of 1 keeps the loop moving if a length of 0 is
                // reported.
                from += position + std::max(1, length);
            }
        }
        benchmark::DoNotOptimize(flagged);
    }
    state.counters["flagged"] = flagged;
    state.counters["chars"] = double(s.text.size());
}
BENCHMARK(BM_CheckFiftyPages)->Unit(benchmark::kMillisecond);

} // namespace
