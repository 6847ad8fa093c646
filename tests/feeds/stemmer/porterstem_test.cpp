#include "feeds/PorterStem.h"

#include <gtest/gtest.h>

TEST(PorterStem, StemsAsTheReferenceImplementation)
{
    const struct { const char *word, *stem; } cases[] = {
        // step 1a
        {"caresses", "caress"}, {"ponies", "poni"}, {"ties", "ti"}, {"caress", "caress"}, {"cats", "cat"},
        // step 1b with its clean-up and the cvc rule
        {"feed", "feed"}, {"agreed", "agre"}, {"plastered", "plaster"}, {"bled", "bled"},
        {"motoring", "motor"}, {"sing", "sing"}, {"hopping", "hop"}, {"filing", "file"},
        {"controlling", "control"}, {"falling", "fall"}, {"fizzed", "fizz"},
        // step 1c
        {"happy", "happi"}, {"sky", "sky"},
        // steps 2 to 5, run to the end
        {"conflated", "conflat"}, {"relational", "relat"}, {"conditional", "condit"},
        {"sensibility", "sensibl"}, {"generalizations", "gener"}, {"oscillators", "oscil"},
        {"triplicate", "triplic"}, {"formality", "formal"}, {"goodness", "good"},
        {"electrical", "electr"}, {"adoption", "adopt"}, {"replacement", "replac"},
        {"dependent", "depend"}, {"cease", "ceas"}, {"rate", "rate"}, {"roll", "roll"},
        // the departures: bli -> ble, logi -> log
        {"possibly", "possibl"}, {"archaeology", "archaeolog"},
        // short words stay, capitals count as consonants
        {"is", "is"}, {"at", "at"}, {"a", "a"}, {"", ""}, {"Cats", "Cat"}, {"CATS", "CATS"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PorterStem(QString::fromLatin1(c.word)), QString::fromLatin1(c.stem)) << c.word;
}

TEST(PorterStem, YIsAVowelOnlyAfterAConsonant)
{
    // "syzygy": the y after s is a vowel, so there is a vowel in the stem and the final y turns i.
    EXPECT_EQ(PorterStem("syzygy"), "syzygi");
    // A final y after a vowel letter is a consonant, yet the stem before it holds a vowel.
    EXPECT_EQ(PorterStem("enjoy"), "enjoi");
    // A first-letter y is a consonant: "yes" loses nothing more than its s.
    EXPECT_EQ(PorterStem("yes"), "ye");
    EXPECT_EQ(PorterStem("boy"), "boi");
}

#include <QFile>
#include <QRegularExpression>

// Martin Porter's published vocabulary and its stems, from Debian's snowball-data. Those stems are
// the published rules', so the three departures of the reference implementation differ from them on
// purpose: words of two letters stay, "bli" becomes "ble" (assembly -> assembl, not assembli) and
// "logi" becomes "log" (apology -> apolog). Every other word must agree.
TEST(PorterStem, StemsThePublishedVocabulary)
{
    const QString folder = QStringLiteral("/usr/share/snowball/data/porter/");
    QFile voc(folder + "voc.txt");
    QFile out(folder + "output.txt");
    ASSERT_TRUE(voc.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadOnly))
        << "snowball-data is missing: scripts/install-deps.sh installs it";
    const QList<QByteArray> words = voc.readAll().split('\n');
    const QList<QByteArray> stems = out.readAll().split('\n');
    ASSERT_EQ(words.size(), stems.size());
    ASSERT_GT(words.size(), 20000);
    const QRegularExpression departure(QStringLiteral("^..?$|(bl|log)[iy]"));
    int wrong = 0;
    int departures = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString word = QString::fromLatin1(words[i]);
        const QString stem = PorterStem(word);
        if (stem == QString::fromLatin1(stems[i]))
            continue;
        if (departure.match(word).hasMatch()) {
            ++departures;
            continue;
        }
        if (++wrong <= 10)
            ADD_FAILURE() << words[i].toStdString() << " -> " << stem.toStdString() << ", expected "
                          << stems[i].toStdString();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(departures, 0);
    EXPECT_LT(departures, 200);
}
