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
