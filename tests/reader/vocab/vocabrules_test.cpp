// What the vocabulary windows decide without widgets: the day's new words and their ratings, the
// viewer's rows, the word adder's edited rows, the reading speed, the builder's step display, time
// left and mail texts.
#include "reader/VocaBuilder.h"
#include "reader/VocabularyRules.h"

#include "VocabTestSupport.h"

#include <QSet>

namespace {

using vocabtest::Concept;

// Stored words and words merged after loading must stay apart here, because plat::TodaysWords
// lists the two differently. The helper therefore sends its old word through the file and adds the
// others only afterwards.
struct TodaysWordsTest : vocabtest::VocabFolder {
    // A stored base of old words, then new ones merged in this session.
    std::unique_ptr<TVocaBase> BaseWithNewWords(const QList<TConcept> &fresh)
    {
        // Going through the file makes "ancient" an old word with no mark of this session; added
        // in the loop below, it would count as new.
        auto base = StoredBase({Concept(QStringLiteral("ancient"), 4)});
        for (const TConcept &c : fresh)
            base->AddConcept(c, 0, 0);
        return base;
    }
    static QStringList Words(const plat::TodaysWords &words)
    {
        QStringList list;
        for (int i = 0; i < words.Count(); ++i)
            list << words.Word(i);
        return list;
    }
};

TEST_F(TodaysWordsTest, NewWordsListLeastFrequentFirstThenTheSessionsOtherWordsOnce)
{
    // Ordered by frequency, 2, 3 and 5 give bravo, charlie, alpha, which is not the order of
    // adding, so the sort is really put to the test.
    auto base = BaseWithNewWords({Concept(QStringLiteral("alpha"), 5), Concept(QStringLiteral("bravo"), 2),
                                  Concept(QStringLiteral("charlie"), 3), Concept(QStringLiteral("single"), 1)});
    // Merging a stored word again makes it a concept of the session but not a new word, so it
    // belongs in the part after the new ones.
    base->AddConcept(Concept(QStringLiteral("ancient"), 1), 0, 0); // an old word touched again
    plat::TodaysWords words;
    words.Load(base.get());
    // "single" is new but met once: it only follows as a concept of the session.
    const QStringList listed = Words(words);
    ASSERT_GE(listed.size(), 3);
    EXPECT_EQ(listed.mid(0, 3), QStringList({"bravo", "charlie", "alpha"}));
    // The order among the session's remaining words is left open, so they are compared as a set.
    const QStringList rest = listed.mid(3);
    EXPECT_EQ(QSet<QString>(rest.begin(), rest.end()), (QSet<QString>{"ancient", "single"}));
    EXPECT_TRUE(words.HasWords());
    // The new words are copies marked new; the session's words are the concepts themselves.
    EXPECT_NE(words.Concept(0), base->FindConcept(QStringLiteral("bravo")));
    // The IsNew mark travels with the copy; ratings can then change the copy without touching the
    // base.
    EXPECT_TRUE(words.Concept(0)->IsNew);
}

TEST_F(TodaysWordsTest, NoWordsWithoutNewFrequentOrRecentlyWeightedConcepts)
{
    plat::TodaysWords words;
    // A null base is accepted and simply gives no words. The same object is loaded again below, so
    // each load has to stand on its own.
    words.Load(nullptr);
    EXPECT_FALSE(words.HasWords());
    auto base = StoredBase({Concept(QStringLiteral("ancient"), 4)});
    words.Load(base.get());
    EXPECT_FALSE(words.HasWords());
    // With a frequency of 1 the word is too rare for the new words, as "single" is in the test
    // above, so only the session part could list it, and there its weight of 0 keeps it out.
    base->AddConcept(Concept(QStringLiteral("ignored"), 1, 0), 0, -1); // weight 0: passed over
    words.Load(base.get());
    EXPECT_FALSE(words.HasWords());
}

TEST_F(TodaysWordsTest, SixtyNewWordsFillTheRowsWithoutTheSession)
{
    QList<TConcept> fresh;
    // The frequencies run from 2 to 61: each is high enough for a new word, and no two are equal,
    // so row i must hold word number i.
    for (int i = 0; i < 60; ++i)
        fresh << Concept(QStringLiteral("word%1x").arg(i, 2, 10, QLatin1Char('0')), 2 + i);
    auto base = BaseWithNewWords(fresh);
    base->AddConcept(Concept(QStringLiteral("ancient"), 1), 0, 0);
    plat::TodaysWords words;
    words.Load(base.get());
    // Of the 60 words the 49 least frequent are kept, rows 0 to 48. The last one is word48x with
    // frequency 50, and no row is left for "ancient", although the session touched it.
    EXPECT_EQ(words.Count(), 49);
    EXPECT_EQ(words.Word(48), QStringLiteral("word48x"));
    EXPECT_FALSE(Words(words).contains(QStringLiteral("ancient")));
}

TEST_F(TodaysWordsTest, RatingsReachTheEventAndIgnoringLeavesTheBaseWordFormsAlone)
{
    auto base = BaseWithNewWords({Concept(QStringLiteral("bravo"), 2), Concept(QStringLiteral("charlie"), 3)});
    TConcept *stored = base->FindConcept(QStringLiteral("bravo"));
    // The word form is added before Load, so the copy made there starts with one and clearing it
    // can be told apart from clearing the base's own.
    stored->wordForms.Add(QStringLiteral("bravos"));
    plat::TodaysWords words;
    words.Load(base.get());
    ASSERT_EQ(words.Word(0), QStringLiteral("bravo"));

    // Holds the values as they were during the call, since the checks run only after Rate has
    // returned.
    struct Seen {
        QString word;
        int baseWeight, rating, extra, frequency, wordType;
        double weight;
        int forms;
    };
    QList<Seen> seen;
    // The first list gives the choice for each new word by row: 2 for bravo, 0 for charlie. The
    // second pairs each typed word with its choice. Of these five entries, "x" and the empty text
    // are dropped, which leaves three calls.
    words.Rate({2, 0}, {{QStringLiteral("x"), 0}, {QStringLiteral("rockets"), 1}, {QString(), 0}},
               [&](TConcept &c, int baseWeight, int rating) {
                   seen.append({c.Concept, baseWeight, rating, c.ExtraWeight, c.Frequency, c.wordType, c.Weight,
                                c.wordForms.Count()});
               });
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].word, QStringLiteral("bravo"));
    EXPECT_EQ(seen[0].baseWeight, 120);
    // Choice 2 means -100: it goes into the rating and the extra weight, and the copy also loses
    // its weight and its word forms.
    EXPECT_EQ(seen[0].rating, -100);
    EXPECT_EQ(seen[0].extra, -100);
    EXPECT_EQ(seen[0].weight, 0);
    EXPECT_EQ(seen[0].forms, 0);
    EXPECT_EQ(stored->wordForms.Count(), 1); // the base's own concept keeps its word forms
    EXPECT_EQ(seen[1].word, QStringLiteral("charlie"));
    EXPECT_EQ(seen[1].rating, 120);
    // A typed word of one character is passed over; a typed word is a new concept of the day.
    EXPECT_EQ(seen[2].word, QStringLiteral("rockets"));
    // A typed word reports 0 for both base weight and rating; its choice 1 shows only in the extra
    // weight of 800.
    EXPECT_EQ(seen[2].baseWeight, 0);
    EXPECT_EQ(seen[2].rating, 0);
    EXPECT_EQ(seen[2].extra, 800);
    EXPECT_EQ(seen[2].frequency, 1);
    EXPECT_EQ(seen[2].wordType, 2);

    // Choice 0 marks a new word as very interesting, so charlie is listed and bravo is not. Typed
    // words come without a choice and all count once trimmed, unless empty. Unlike in Rate, the
    // one-character "x" stays.
    EXPECT_EQ(words.VeryInterestingWords({2, 0}, {QStringLiteral(" rockets "), QString(), QStringLiteral("x")}),
              QStringList({"charlie", "rockets", "x"}));
}

TEST(TodaysWordsRatings, RadioChoicesStandForTheirValues)
{
    // An index of -1, outside the choices, gives 100 in all three tables. For new words that
    // equals choice 1, while for typed and added words it is far below their lowest choice of 800.
    const int newWords[][2] = {{0, 120}, {1, 100}, {2, -100}, {-1, 100}};
    for (const auto &c : newWords)
        EXPECT_EQ(plat::TodaysWords::NewWordRating(c[0]), c[1]) << c[0];
    const int typed[][2] = {{0, 1000}, {1, 800}, {-1, 100}};
    for (const auto &c : typed)
        EXPECT_EQ(plat::TodaysWords::TypedWordRating(c[0]), c[1]) << c[0];
    const int added[][2] = {{0, 1000}, {1, 800}, {-1, 100}};
    for (const auto &c : added)
        EXPECT_EQ(plat::AddedWordRating(c[0]), c[1]) << c[0];
}

TEST(AutoClose, ClosesAfterSixtyQuietSecondsAndAClickStartsAgain)
{
    // After the nth tick the label shows 61 - n seconds, so the first tick shows 60 and the 59th
    // shows 2. The tick after "1 seconds" is the one that returns true, which makes 61 ticks in
    // all.
    plat::AutoCloseCountdown countdown;
    EXPECT_FALSE(countdown.Tick());
    EXPECT_EQ(countdown.Label(), QStringLiteral("Autoclosing in 60 seconds"));
    for (int i = 1; i < 59; ++i)
        EXPECT_FALSE(countdown.Tick());
    EXPECT_EQ(countdown.Label(), QStringLiteral("Autoclosing in 2 seconds"));
    // The click sets the count back but does not tick itself; the next tick shows 60 again.
    countdown.Clicked(); // a click at the 59th second
    EXPECT_FALSE(countdown.Tick());
    EXPECT_EQ(countdown.Label(), QStringLiteral("Autoclosing in 60 seconds"));
    for (int i = 1; i < 60; ++i)
        EXPECT_FALSE(countdown.Tick());
    EXPECT_EQ(countdown.Label(), QStringLiteral("Autoclosing in 1 seconds"));
    EXPECT_TRUE(countdown.Tick());
}

TEST_F(TodaysWordsTest, ViewerRowsRoundWeightsHalfToEven)
{
    auto base = StoredBase({});
    // The two halves tell the rounding apart: 102.5 goes down to 102 and 103.5 up to 104, where
    // plain rounding up would give 103 for the first.
    const struct {
        const char *word;
        double weight;
        const char *shown;
    } cases[] = {{"heavy", 250.6, "251"}, {"halfeven", 102.5, "102"}, {"halfodd", 103.5, "104"}, {"light", 7.4, "7"}};
    for (const auto &c : cases)
        base->AddConcept(Concept(QString::fromLatin1(c.word), 2, c.weight), 0, 0);
    const QList<QStringList> rows = plat::VocaBaseRows(*base);
    ASSERT_EQ(rows.size(), 4);
    for (const auto &c : cases) {
        // Rows come sorted by weight, not in the order of the cases, so each is looked up by its
        // word. A row holds word, frequency and weight, in that order.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const QStringList &r) { return r[0] == QLatin1String(c.word); });
        // Stops the test before the end iterator would be dereferenced below.
        ASSERT_NE(row, rows.end()) << c.word;
        EXPECT_EQ((*row)[2], QLatin1String(c.shown)) << c.word;
        EXPECT_EQ((*row)[1], QStringLiteral("2"));
    }
    EXPECT_EQ(rows.first()[0], QStringLiteral("heavy")); // heaviest first
}

TEST(EditedRows, SortedOnceEachAndFollowingRemovedRows)
{
    plat::EditedRows rows;
    for (int row : {4, 2, 4, 7, 2})
        rows.Add(row);
    EXPECT_EQ(rows.Rows(), QList<int>({2, 4, 7}));
    // Removing row 4 drops its own entry, leaves the 2 before it alone and moves the 7 behind it
    // up to 6, so the numbers still point at the same words.
    rows.RowRemoved(4);
    EXPECT_EQ(rows.Rows(), QList<int>({2, 6}));
}

TEST(ReadingSpeed, WordsPerMinuteAndTheTimerText)
{
    // The speed is words * 60 / seconds, rounded to a whole number: 220 * 60 / 120 = 110.
    EXPECT_EQ(plat::ReadingSpeed(220, 60), std::optional<int>(220)); // a minute: the word count itself
    EXPECT_EQ(plat::ReadingSpeed(220, 120), std::optional<int>(110));
    EXPECT_EQ(plat::ReadingSpeed(5, 8), std::optional<int>(38)); // 37.5: half to even
    EXPECT_EQ(plat::ReadingSpeed(220, 0), std::nullopt);          // nothing to divide by
    EXPECT_EQ(plat::ReadingSpeedMessage(220, 60), QStringLiteral("You read 220 words in 60 seconds or 220 WPM"));
    EXPECT_FALSE(plat::ReadingSpeedMessage(220, 0).contains(QLatin1String("WPM")));
    // Padded with zeros to three digits; a longer number is shown whole, not cut.
    const struct {
        int seconds;
        const char *text;
    } timer[] = {{0, "000"}, {7, "007"}, {120, "120"}, {1000, "1000"}};
    for (const auto &t : timer)
        EXPECT_EQ(plat::TimerText(t.seconds), QLatin1String(t.text));
    // Each single blank or line break separates, so the double blank adds an empty piece: one,
    // two, three, "", four.
    EXPECT_EQ(plat::PassageWordCount(QStringLiteral("one two\nthree  four")), 5); // empty pieces count
}

TEST(VocaBuilderSteps, TheReportedStepIsBoldAndTheOthersShowDone)
{
    // The whole array is passed on each call, because reporting one step also changes how the
    // others look.
    plat::VocaBuilderStep steps[4];
    plat::ShowStepProgress(steps, 0, QStringLiteral("Analysing outlook"));
    EXPECT_TRUE(steps[0].bold);
    EXPECT_EQ(steps[0].progress, QStringLiteral("Analysing outlook"));
    // Text set directly on a step lasts only until another step reports; then any text that is not
    // empty turns into "Done".
    steps[0].progress = QStringLiteral("Skipped"); // the end of the mail step
    plat::ShowStepProgress(steps, 2, QStringLiteral("Analyzing"));
    EXPECT_FALSE(steps[0].bold);
    EXPECT_EQ(steps[0].progress, QStringLiteral("Done"));
    EXPECT_TRUE(steps[2].bold);
    EXPECT_EQ(steps[1].progress, QString()); // an empty label stays empty
    // The same text again (letter case aside) changes nothing; an empty text keeps the label.
    steps[2].bold = false;
    // Bold was cleared by hand to reveal whether the call touches the step: with equal text it
    // returns without setting it again.
    plat::ShowStepProgress(steps, 2, QStringLiteral("ANALYZING"));
    EXPECT_FALSE(steps[2].bold);
    // An empty text is not taken as a repeat: the step turns bold again while its old label stays.
    plat::ShowStepProgress(steps, 2, QString());
    EXPECT_TRUE(steps[2].bold);
    EXPECT_EQ(steps[2].progress, QStringLiteral("Analyzing"));
}

TEST(VocaBuilderSteps, TimeLeftInWords)
{
    // The time left is given as a fraction of a day, so one second is 1/86400.
    const double second = 1.0 / 86400;
    // Zero and negative times give no text. Minutes are cut, not rounded (150 seconds is 2
    // minutes), and never turn into hours: 2 h 5 min 9 s is 7509 seconds, shown as 125 minutes.
    const struct {
        double days;
        const char *text;
    } cases[] = {{0, ""},
                 {-5 * second, ""},
                 {1 * second, "1 second"},
                 {45 * second, "45 seconds"},
                 {60 * second, "1 minute"},
                 {150 * second, "2 minutes"},
                 {3600 * second, "60 minutes"},
                 {(2 * 3600 + 5 * 60 + 9) * second, "125 minutes"}};
    for (const auto &c : cases)
        EXPECT_EQ(TEmailThread::TimeLeftText(c.days), QLatin1String(c.text)) << c.text;
}

TEST(VocaBuilderMail, MessageTextIsSubjectAndPlainBody)
{
    // Markup is stripped from an HTML body. Of several parts the last text/plain one is taken, so
    // "second plain" replaces both "first plain" and the HTML part between them.
    const struct {
        const char *raw;
        const char *text;
    } cases[] = {
        {"Subject: Hello\r\n\r\nPlain words here\r\n", " Hello Plain words here"},
        {"Subject: Page\r\nContent-Type: text/html\r\n\r\n<html><body><p>Marked up</p></body></html>\r\n",
         " Page Marked up"},
        {"Subject: Parts\r\nMIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=XX\r\n\r\n"
         "--XX\r\nContent-Type: text/plain\r\n\r\nfirst plain\r\n"
         "--XX\r\nContent-Type: text/html\r\n\r\n<p>html part</p>\r\n"
         "--XX\r\nContent-Type: text/plain\r\n\r\nsecond plain\r\n--XX--\r\n",
         " Parts second plain"},
    };
    // Both sides are simplified, so line ends and repeated or outer blanks do not matter to the
    // comparison.
    for (const auto &c : cases)
        EXPECT_EQ(TEmailThread::MessageText(QString::fromLatin1(c.raw)).simplified(),
                  QString::fromLatin1(c.text).simplified())
            << c.raw;
}

} // namespace
