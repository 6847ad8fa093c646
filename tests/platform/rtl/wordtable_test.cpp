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

// A table of tens of thousands of keys (the size of the dictionary's) answers for keys it holds and
// for many it does not, as it grows one key at a time, after a reset and after a clear.
TEST(WordTable, LargeTablesFindEveryKeyAndNoOther)
{
    plat::TWordTable<int> table;
    const auto key = [](int n) { return QStringLiteral("w%1").arg(n); };
    for (int round = 0; round < 3; ++round) {
        if (round == 1)
            table.Reset(20000); // emptied in place
        else if (round == 2)
            table.Clear();
        for (int n = 0; n < 60000; n += 2)
            *table.Insert(key(n)).first = n;
        ASSERT_EQ(table.Count(), 30000);
        for (int n = 0; n < 60000; ++n) {
            const int *found = table.Find(key(n));
            if (n % 2 == 0) {
                ASSERT_NE(found, nullptr) << n;
                EXPECT_EQ(*found, n);
            } else {
                ASSERT_EQ(found, nullptr) << n;
            }
        }
    }
}
