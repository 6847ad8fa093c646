// The word table answers as a QHash over the same keys: random short keys (so that keys repeat and
// probes collide), the empty key, growth from empty and from a reservation, and a clear or reset between rounds.
#include "platform/rtl/WordTable.h"

#include <QHash>
#include <QString>
#include <gtest/gtest.h>

#include <random>

namespace {

QString randomKey(std::mt19937 &random)
{
    static const QString letters = QStringLiteral("ab z\u00e9\u03c3");
    std::uniform_int_distribution<int> length(0, 5);
    std::uniform_int_distribution<int> pick(0, int(letters.size()) - 1);
    QString key;
    for (int n = length(random); n > 0; --n)
        key += letters[pick(random)];
    return key;
}

} // namespace

TEST(WordTable, AnswersAsAHashOverTheSameKeys)
{
    std::mt19937 random(11);
    plat::TWordTable<int> table;
    for (int round = 0; round < 6; ++round) {
        QHash<QString, int> expected;
        if (round < 4) {
            table.Clear();
            if (round % 2)
                table.Reserve(500);
        } else {
            table.Reset(round == 4 ? 400 : 5000); // emptied in place, then made anew
        }
        for (int step = 0; step < 3000; ++step) {
            const QString key = randomKey(random);
            if (step % 3 == 0) {
                const auto [value, added] = table.Insert(key);
                EXPECT_EQ(added, !expected.contains(key)) << key.toStdString();
                if (added)
                    *value = step;
                expected.insert(key, *value);
            } else {
                const int *found = table.Find(key);
                ASSERT_EQ(found != nullptr, expected.contains(key)) << key.toStdString();
                if (found) {
                    EXPECT_EQ(*found, expected.value(key));
                }
            }
        }
        EXPECT_EQ(table.Count(), expected.size());
        int seen = 0;
        table.ForEach([&](QStringView key, int value) {
            ++seen;
            EXPECT_EQ(expected.value(key.toString(), -1), value);
        });
        EXPECT_EQ(seen, expected.size());
    }
    // Keys that differ only in their last character, or only in length.
    plat::TWordTable<int> near;
    const QString keys[] = {QStringLiteral("word"), QStringLiteral("words"), QStringLiteral("wore"), QString()};
    for (int k = 0; k < 4; ++k)
        *near.Insert(keys[k]).first = k;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(*near.Find(keys[k]), k);
    EXPECT_EQ(near.Find(u"wor"), nullptr);
}
