/*
 * Reduces an English word to its stem by cutting or replacing endings in a fixed order of steps.
 * Each step calls ends(), which on a match marks the stem before the suffix with j; m(),
 * vowelInStem() or cvc() then judge that stem, and the step moves k or rewrites the ending through
 * setto(). Letters behind k are dead, and run() cuts them off at the end. The order of the steps
 * matters because later ones expect endings that earlier ones produce.
 */
#include "feeds/PorterStem.h"

#include <string_view>

namespace {

// Works on one word: b holds the letters, k is the index of the last letter kept, j a
// scratch end index set by ends().
class Stemmer {
public:
    explicit Stemmer(const QString &word) : b(word), k(static_cast<int>(word.size()) - 1) {}

    QString run()
    {
        // Covers the empty word too, whose k is -1.
        if (k <= 1)
            return b;
        step1ab();
        // "ies" has become "i" with k at 0, and the later steps read b[k - 1].
        if (k > 0) {
            step1c();
            step2();
            step3();
            step4();
            step5();
        }
        return b.left(k + 1);
    }

private:
    QString b;
    int k;
    int j = 0;

    static bool isVowelLetter(QChar c)
    {
        return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u';
    }

    // y is a vowel when it is not the first letter and does not follow a, e, i, o or u.
    bool cons(int i) const
    {
        const QChar c = b[i];
        if (isVowelLetter(c))
            return false;
        if (c == u'y')
            return i == 0 || isVowelLetter(b[i - 1]);
        return true;
    }

    // The number of vowel-consonant sequences in b[0..j].
    int m() const
    {
        // The leading consonants are skipped, then each run of vowels followed by a consonant adds
        // one: "tree" gives 0, "trouble" 1 and "oaten" 2. With j at -1, when the suffix is the
        // whole word, the result is 0.
        int n = 0;
        int i = 0;
        for (;;) {
            if (i > j)
                return n;
            if (!cons(i))
                break;
            ++i;
        }
        ++i;
        for (;;) {
            for (;;) {
                if (i > j)
                    return n;
                if (cons(i))
                    break;
                ++i;
            }
            ++i;
            ++n;
            for (;;) {
                if (i > j)
                    return n;
                if (!cons(i))
                    break;
                ++i;
            }
            ++i;
        }
    }

    bool vowelInStem() const
    {
        // Keeps "sing" whole: the stem "s" has no vowel, so "ing" is not cut.
        for (int i = 0; i <= j; ++i)
            if (!cons(i))
                return true;
        return false;
    }

    bool doublec(int i) const
    {
        if (i < 1 || b[i] != b[i - 1])
            return false;
        // Double vowels do not count: true at the end of "hopp", false at the end of "tree".
        return cons(i);
    }

    // consonant-vowel-consonant ending at i, the last consonant not w, x or y.
    bool cvc(int i) const
    {
        // True for "hop", false for "snow" because of its w. It marks short stems that need a
        // final e.
        if (i < 2 || !cons(i) || cons(i - 1) || !cons(i - 2))
            return false;
        const QChar c = b[i];
        return c != u'w' && c != u'x' && c != u'y';
    }

    bool ends(std::u16string_view s)
    {
        const int len = static_cast<int>(s.size());
        if (len > k + 1)
            return false;
        if (QStringView(b).mid(k - len + 1, len) != QStringView(s))
            return false;
        // Set only on a match. A failed call leaves j alone, and step1ab relies on that.
        j = k - len;
        return true;
    }

    void setto(std::u16string_view s)
    {
        const int len = static_cast<int>(s.size());
        // The new ending is inserted and the dead tail stays behind it: "hoping" with j and k at 2
        // becomes "hopeing" with k at 3, read as "hope".
        b = b.left(j + 1) + QStringView(s).toString() + b.mid(k + 1);
        k = j + len;
    }

    void r(std::u16string_view s)
    {
        if (m() > 0)
            setto(s);
    }

    void step1ab()
    {
        // Plurals: "caresses" becomes "caress", "ponies" becomes "poni", "cats" becomes "cat", and
        // "caress" stays.
        if (b[k] == u's') {
            if (ends(u"sses"))
                k -= 2;
            else if (ends(u"ies"))
                setto(u"i");
            else if (b[k - 1] != u's')
                --k;
        }
        // Tested before "ed" so that "feed" stops here: its stem "f" measures 0, and nothing is
        // cut. "agreed" becomes "agree".
        if (ends(u"eed")) {
            if (m() > 0)
                --k;
        } else if ((ends(u"ed") || ends(u"ing")) && vowelInStem()) {
            k = j;
            // Repairs the stem after the cut, so that "conflated" ends as "conflate" here.
            if (ends(u"at"))
                setto(u"ate");
            else if (ends(u"bl"))
                setto(u"ble");
            else if (ends(u"iz"))
                setto(u"ize");
            else if (doublec(k)) {
                // "hopping" loses one p and gives "hop"; "falling" keeps both letters and gives
                // "fall".
                --k;
                const QChar c = b[k];
                if (c == u'l' || c == u's' || c == u'z')
                    ++k;
            } else if (m() == 1 && cvc(k)) {
                setto(u"e");
            }
        }
    }

    void step1c()
    {
        // "happy" becomes "happi", while "sky" stays because "sk" has no vowel.
        if (ends(u"y") && vowelInStem())
            b[k] = u'i';
    }

    void step2()
    {
        struct Rule { std::u16string_view from, to; };
        static constexpr Rule rules[] = {
            {u"ational", u"ate"}, {u"tional", u"tion"}, {u"enci", u"ence"}, {u"anci", u"ance"},
            {u"izer", u"ize"}, {u"bli", u"ble"}, {u"alli", u"al"}, {u"entli", u"ent"},
            {u"eli", u"e"}, {u"ousli", u"ous"}, {u"ization", u"ize"}, {u"ation", u"ate"},
            {u"ator", u"ate"}, {u"alism", u"al"}, {u"iveness", u"ive"}, {u"fulness", u"ful"},
            {u"ousness", u"ous"}, {u"aliti", u"al"}, {u"iviti", u"ive"}, {u"biliti", u"ble"},
            {u"logi", u"log"},
        };
        applyFirst(rules, std::size(rules), 1);
    }

    void step3()
    {
        struct Rule { std::u16string_view from, to; };
        static constexpr Rule rules[] = {
            {u"icate", u"ic"}, {u"ative", u""}, {u"alize", u"al"}, {u"iciti", u"ic"},
            {u"ical", u"ic"}, {u"ful", u""}, {u"ness", u""},
        };
        applyFirst(rules, std::size(rules), 0);
    }

    // The reference implementation switches on one letter (the penultimate in step 2, the last
    // in step 3) and tries only the suffixes of that letter's group; the first suffix that
    // matches decides, whether or not its replacement applies.
    template <class Rule>
    void applyFirst(const Rule *rules, std::size_t count, int fromEnd)
    {
        // Within a letter group the longer suffix must come first. "relational" becomes "relate",
        // but "rational" matches "ational" with the stem "r", which measures 0, so it stays and
        // "tional" is not tried.
        const QChar key = b[k - fromEnd];
        for (std::size_t i = 0; i < count; ++i) {
            const auto &rule = rules[i];
            if (rule.from[rule.from.size() - 1 - fromEnd] != key.unicode())
                continue;
            if (ends(rule.from)) {
                r(rule.to);
                return;
            }
        }
    }

    void step4()
    {
        static constexpr std::u16string_view suffixes[] = {
            u"al", u"ance", u"ence", u"er", u"ic", u"able", u"ible", u"ant", u"ement", u"ment",
            u"ent", u"ion", u"ou", u"ism", u"ate", u"iti", u"ous", u"ive", u"ize",
        };
        const QChar key = b[k - 1];
        bool matched = false;
        for (const auto &s : suffixes) {
            if (s[s.size() - 2] != key.unicode())
                continue;
            // The longest form stands first here as well: "cement" matches "ement" with the stem
            // "c" and stays whole, since "ment" and "ent" are no longer tried.
            if (ends(s)) {
                // "ion" only after s or t.
                if (s == u"ion" && !(j >= 0 && (b[j] == u's' || b[j] == u't')))
                    continue;
                matched = true;
                break;
            }
        }
        // A stricter limit than in steps 2 and 3: "adoption" becomes "adopt", whose measure is 2.
        if (matched && m() > 1)
            k = j;
    }

    void step5()
    {
        // Makes m() measure the whole remaining word; a final e adds nothing to it.
        j = k;
        if (b[k] == u'e') {
            const int a = m();
            // With measure 1 the e stays after a short stem: "rate" is kept, "cease" becomes
            // "ceas".
            if (a > 1 || (a == 1 && !cvc(k - 1)))
                --k;
        }
        // "controll" becomes "control", but "roll" measures 1 and keeps both letters.
        if (b[k] == u'l' && doublec(k) && m() > 1)
            --k;
    }
};

} // namespace

QString PorterStem(const QString &word)
{
    return Stemmer(word).run();
}
