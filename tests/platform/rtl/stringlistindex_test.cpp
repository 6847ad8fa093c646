// The hash index answers as the list's own search, and a batch addition gives the list that adding
// one entry after the other gives: checked on random lists whose words mix cases, letters beyond
// ASCII that fold (and one that only lower-cases), surrogate pairs and duplicates.
#include "platform/rtl/StringListIndex.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Short words from a small alphabet, so that equal words (in some case) come up often.
QString randomWord(std::mt19937 &random)
{
    // Picks are UTF-16 units, not characters, so the two letters beyond the BMP fill four of the
    // 17 places.
    static const QString letters = QStringLiteral("aAbBzZ\u00e9\u00c9\u00df\u0130\u03a3\u03c3\u03c2") +
                                   QString::fromUcs4(U"\U00010400\U00010428");
    std::uniform_int_distribution<int> length(0, 3);
    std::uniform_int_distribution<int> pick(0, int(letters.size()) - 1);
    QString word;
    for (int n = length(random); n > 0; --n) {
        QChar c = letters[pick(random)];
        // The second draw, from 0 to 16, is a multiple of 5 in four cases out of 17, and then the
        // high half goes in alone. A low half picked directly goes in alone too.
        if (c.isHighSurrogate()) // keep pairs whole most of the time, and lone halves sometimes
            word += pick(random) % 5 ? letters.mid(letters.indexOf(c), 2) : QString(c);
        else
            word += c;
    }
    return word;
}

// Starts at one so that objectOf(0) isn't a null pointer.
int tag(int k) { return k + 1; }
void *objectOf(int k) { return reinterpret_cast<void *>(quintptr(tag(k))); }

} // namespace

TEST(StringListIndex, FoldKeyAgreesWithTheListComparison)
{
    const struct {
        const char16_t *a;
        const char16_t *b;
    } pairs[] = {{u"Word", u"wORD"},         {u"\u00c9t\u00e9", u"\u00e9T\u00c9"}, {u"\u03a3", u"\u03c3"},
                 {u"\u03c2", u"\u03c3"},     {u"stra\u00dfe", u"STRASSE"},        {u"\u0130", u"i"},
                 {u"abc", u"abd"},           {u"", u""},                          {u"a ", u"a"}};
    TStringList list; // not case-sensitive
    for (const auto &p : pairs) {
        const QString a = QString::fromUtf16(p.a), b = QString::fromUtf16(p.b);
        QString ka, kb;
        ASSERT_TRUE(plat::CaseFoldKey(a, ka));
        ASSERT_TRUE(plat::CaseFoldKey(b, kb));
        // What counts is agreement: equal keys exactly where the list compares the texts as equal,
        // whichever answer that is.
        EXPECT_EQ(ka == kb, list.CompareStrings(a, b) == 0) << a.toStdString() << " / " << b.toStdString();
    }
    QString key;
    // Text with a surrogate pair gets no key, and the caller learns it from the false result.
    EXPECT_FALSE(plat::CaseFoldKey(QString::fromUcs4(U"x\U00010400"), key));
    const QString folded = QString::fromLatin1("already folded");
    // A text that is already folded comes back as the same shared data, not as a copy.
    EXPECT_TRUE(plat::CaseFoldKey(folded).isSharedWith(folded));
}

TEST(StringListIndex, AnswersAsIndexOfWhateverTheListGoesThrough)
{
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        TStringList list;
        // Kinds 0 to 2 are sorted lists that ignore duplicates and case, 3 is unsorted, 4 accepts
        // duplicates and 5 is case-sensitive.
        const int kind = round % 6;
        list.SetCaseSensitive(kind == 5);
        list.SetDuplicates(kind == 4 ? TDuplicates::dupAccept : TDuplicates::dupIgnore);
        list.SetSorted(kind != 3);
        // One index serves the whole round, so it must notice the deletions, insertions and
        // assignments below that are not reported to it.
        plat::TStringListIndex index;
        for (int step = 0; step < 40; ++step) {
            const int k = step;
            switch (std::uniform_int_distribution<int>(0, 9)(random)) {
            case 0:
                if (list.Count() > 0)
                    list.Delete(std::uniform_int_distribution<int>(0, list.Count() - 1)(random));
                break;
            case 1:
                if (list.Count() > 0)
                    list.SetObjects(0, objectOf(1000 + k));
                break;
            case 2: {
                // A copy keeps its original's stamp; the list assigned from a changed copy must not
                // look unchanged.
                TStringList copy(list);
                if (k % 2)
                    copy.Add(randomWord(random));
                list = copy;
                break;
            }
            case 3:
                // Sorted lists raise on Insert, so only kind 3 gets past this check.
                if (list.Sorted())
                    break;
                list.Insert(0, randomWord(random));
                break;
            default: {
                const QString word = randomWord(random);
                // Has to be read before AddObject, because NoteAdded is told the stamp the list
                // had before the addition.
                const quint64 before = list.Generation();
                const int at = list.AddObject(word, objectOf(k));
                // The object is read back from the list, since an ignored duplicate may have left
                // objectOf(k) unstored.
                index.NoteAdded(list, before, word, list.Objects(at));
            }
            }
            for (int probe = 0; probe < 8; ++probe) {
                // The first four probes take a word from the list in upper case, to hit often
                // through case folding. Since ß becomes SS in upper case, these may miss as well.
                const QString word = probe < 4 && list.Count() > 0
                                         ? list[std::uniform_int_distribution<int>(0, list.Count() - 1)(random)].toUpper()
                                         : randomWord(random);
                void *object = nullptr;
                const int expected = list.IndexOf(word);
                ASSERT_EQ(index.Find(list, word, &object), expected >= 0)
                    << "round " << round << " word " << word.toStdString();
                if (expected >= 0) {
                    // Comparing objects shows that, among equal entries, the index picks the one
                    // IndexOf picks.
                    ASSERT_EQ(object, list.Objects(expected)) << "round " << round;
                }
            }
        }
    }
}

TEST(StringListIndex, BatchAdditionGivesTheListOfSingleAdditions)
{
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        // The rule follows the round modulo 3 and the kind of words below modulo 4, so each rule
        // meets both kinds.
        const TDuplicates rule = round % 3 == 0 ? TDuplicates::dupAccept
                                 : round % 3 == 1 ? TDuplicates::dupIgnore
                                                  : TDuplicates::dupError;
        TStringList one, batch;
        for (TStringList *l : {&one, &batch}) {
            l->SetSorted(true);
            l->SetDuplicates(rule);
        }
        for (int k = 0; k < 20; ++k) {
            const QString word = randomWord(random) + QString::number(k % 7);
            try {
                // If one refuses a word, the exception skips the call on batch, so both lists stay
                // equal.
                one.AddObject(word, objectOf(k));
                batch.AddObject(word, objectOf(k));
            } catch (const EStringListError &) {
            }
        }
        QList<QString> words;
        QList<void *> objects;
        for (int k = 0; k < 30; ++k) {
            // Mostly distinct words, so that the one-pass merge is taken; sometimes a duplicate.
            words.append(round % 4 == 0 ? randomWord(random) : QStringLiteral("w%1_%2").arg(round).arg(k));
            // These tags start at 101, clear of the 1 to 20 used above, so the objects tell old
            // entries from new ones.
            objects.append(objectOf(100 + k));
        }
        bool oneFailed = false, batchFailed = false;
        try {
            for (qsizetype k = 0; k < words.size(); ++k)
                one.AddObject(words[k], objects[k]);
        } catch (const EStringListError &) {
            oneFailed = true;
        }
        try {
            batch.AddObjects(words, objects);
        } catch (const EStringListError &) {
            batchFailed = true;
        }
        ASSERT_EQ(oneFailed, batchFailed) << "round " << round;
        // Checked after a failure too: a batch that stops at a refused word must hold the words
        // before it, as the single additions do.
        ASSERT_EQ(one.ToQStringList(), batch.ToQStringList()) << "round " << round;
        for (int i = 0; i < one.Count(); ++i)
            ASSERT_EQ(one.Objects(i), batch.Objects(i)) << "round " << round;
    }
}
