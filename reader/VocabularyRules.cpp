/*
 * Makes the choices and does the sums behind the vocabulary windows, apart from any widget. For
 * the day's words, Load fills the entries, Rate passes them with the user's choices to the
 * caller's event, and VeryInterestingWords picks out the favourites. Both match radios to entries
 * by index, so the radios must belong to the list of the latest Load. The remaining functions and
 * classes are independent helpers for the countdown, the viewer, edited rows and reading speed.
 */
#include "reader/VocabularyRules.h"

#include "core/Stringutils.h"
#include "feeds/VocaBase.h"
#include "platform/rtl/SysUtils.h"

#include <QSet>

#include <algorithm>

namespace plat {

// --- TodaysWords ---

TodaysWords::TodaysWords() = default;
TodaysWords::~TodaysWords() = default;

// New words come first and can fill all 49 rows: with 60 of them the 11 most frequent are left out
// and no session concept is listed, while 10 leave up to 39 rows for the session. Loading again
// destroys the earlier copies, so pointers to them taken from Concept must not be kept across it.
void TodaysWords::Load(TVocaBase *base)
{
    m_entries.clear();
    m_copies.clear();
    if (!base)
        return;
    const std::unique_ptr<TConceptList> concepts = base->GetConcepts(true);
    std::vector<TConcept *> fresh;
    for (int i = 0; i < concepts->Count(); ++i) {
        TConcept *c = concepts->Concept(i);
        if (c && c->IsNew && c->Frequency > 1 && c->Weight > 0.0)
            fresh.push_back(c);
    }
    // Least frequent first; equal frequencies keep no particular order.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const TConcept *a, const TConcept *b) { return a->Frequency < b->Frequency; });
    for (TConcept *c : fresh) {
        if (Count() >= Rows)
            return;
        auto copy = std::make_unique<TConcept>();
        copy->ID = c->ID;
        copy->Concept = c->Concept;
        copy->Frequency = c->Frequency;
        copy->Weight = c->Weight;
        copy->Sessions = c->Sessions;
        copy->Updates = c->Updates;
        copy->ExtraWeight = c->ExtraWeight;
        copy->wordType = c->wordType;
        copy->wordForms = c->wordForms;
        // Rate reads this mark to pass the base weight 120 instead of 100.
        copy->IsNew = true;
        // The plain pointer stays valid after the move below, because moving a unique_ptr leaves
        // the concept where it is.
        m_entries.push_back({c->Concept, copy.get()});
        m_copies.push_back(std::move(copy));
    }
    if (Count() >= Rows)
        return;
    // A new word is also a concept of the session: it is listed once.
    QSet<QString> listed;
    for (const Entry &entry : m_entries)
        listed.insert(entry.word.toLower());
    const std::unique_ptr<TConceptList> session = base->GetSessionConcepts(true);
    for (int i = 0; i < session->Count() && Count() < Rows; ++i) {
        TConcept *c = session->Concept(i);
        // Compared in lower case, so "House" among the new words keeps "house" of the session out.
        if (c && c->Weight > 0.0 && !listed.contains(c->Concept.toLower())) {
            listed.insert(c->Concept.toLower());
            // Points at the concept itself, so changes made by Rate reach it directly, and the
            // entry is good only as long as that concept lives.
            m_entries.push_back({c->Concept, c});
        }
    }
}

QString TodaysWords::Word(int index) const
{
    return index >= 0 && index < Count() ? m_entries[index].word : QString();
}

TConcept *TodaysWords::Concept(int index) const
{
    return index >= 0 && index < Count() ? m_entries[index].item : nullptr;
}

int TodaysWords::NewWordRating(int radio)
{
    switch (radio) {
    case 0:
        return 120;
    case 1:
        return 100;
    case 2:
        return -100;
    default:
        return 100;
    }
}

int TodaysWords::TypedWordRating(int radio)
{
    switch (radio) {
    case 0:
        return 1000;
    case 1:
        return 800;
    default:
        return 100;
    }
}

void TodaysWords::Rate(const std::vector<int> &newWordRadios, const QList<QPair<QString, int>> &typedWords,
                       const TNewConceptEvent &onNewConcept)
{
    for (int i = 0; i < Count(); ++i) {
        TConcept *c = m_entries[i].item;
        if (!c || m_entries[i].word.isEmpty())
            continue;
        // A row beyond the end of the radio list counts as -1 and gets the default rating of 100.
        const int rating = NewWordRating(i < static_cast<int>(newWordRadios.size()) ? newWordRadios[i] : -1);
        c->ExtraWeight = rating;
        // An ignored word loses its weight and forms before the event is called, so the handler
        // sees it already emptied.
        if (rating == -100) {
            c->Weight = 0;
            c->wordForms.Clear();
        }
        if (onNewConcept)
            onNewConcept(*c, c->IsNew ? 120 : 100, rating);
    }
    for (const auto &[word, radio] : typedWords) {
        if (word.size() <= 1)
            continue;
        // Lives only for this pass of the loop; a handler that keeps the concept has to copy it.
        TConcept typed;
        typed.Concept = word;
        typed.Frequency = 1;
        typed.wordType = 2;
        // For a typed word the rating travels in ExtraWeight alone, as both numbers passed to the
        // event are 0.
        typed.ExtraWeight = TypedWordRating(radio);
        if (onNewConcept)
            onNewConcept(typed, 0, 0);
    }
}

// Typed words are taken whatever their radio, single letters included, unlike in Rate. Listed
// words need radio 0, and those beyond the end of the radio list are skipped.
QStringList TodaysWords::VeryInterestingWords(const std::vector<int> &newWordRadios,
                                              const QStringList &typedWords) const
{
    QStringList words;
    for (int i = 0; i < Count() && i < static_cast<int>(newWordRadios.size()); ++i) {
        const QString word = m_entries[i].word.trimmed();
        if (newWordRadios[i] == 0 && !word.isEmpty())
            words << word;
    }
    for (const QString &typed : typedWords) {
        const QString word = typed.trimmed();
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

// --- AutoCloseCountdown ---

bool AutoCloseCountdown::Tick()
{
    // The first tick shows 60 and the sixtieth shows 1; the sixty-first answers true, and so does
    // each later one until Clicked sets the count back to 0.
    if (m_seconds >= TodaysWords::AutoCloseSeconds)
        return true;
    m_label = QStringLiteral("Autoclosing in %1 seconds").arg(TodaysWords::AutoCloseSeconds - m_seconds);
    ++m_seconds;
    return false;
}

// --- viewer ---

int WholeWeight(double weight)
{
    // 2.5 gives 2 and 3.5 gives 4.
    return RoundInt32(weight);
}

QList<QStringList> VocaBaseRows(TVocaBase &base)
{
    QList<QStringList> rows;
    const std::unique_ptr<TConceptList> concepts = base.GetConcepts(false);
    rows.reserve(concepts->Count());
    for (int i = 0; i < concepts->Count(); ++i) {
        const TConcept *c = concepts->Concept(i);
        if (!c)
            continue;
        rows.append({c->Concept, QString::number(c->Frequency), QString::number(WholeWeight(c->Weight)),
                     QString::number(c->ExtraWeight)});
    }
    return rows;
}

// --- word adder ---

int AddedWordRating(int radio)
{
    switch (radio) {
    case 0:
        return 1000;
    case 1:
        return 800;
    default:
        return 100;
    }
}

void EditedRows::Add(int row)
{
    // The search relies on the rows being sorted and returns the place that keeps them so: adding
    // 3 to 2, 5 gives 2, 3, 5, and adding 5 again changes nothing.
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), row);
    if (at == m_rows.end() || *at != row)
        m_rows.insert(at, row);
}

// Removing row 5 from 2, 5, 7 leaves 2, 6. Order and uniqueness survive, since shifted rows stay
// at or above the removed number and the others below it.
void EditedRows::RowRemoved(int row)
{
    QList<int> kept;
    for (int r : m_rows) {
        if (r < row)
            kept << r;
        else if (r > row)
            kept << r - 1;
    }
    m_rows = kept;
}

// --- reading speed ---

int PassageWordCount(const QString &passage)
{
    // Empty pieces count too, so two blanks in a row raise the result by one.
    return TStringutils::SplitString(passage, QStringLiteral(" "), true, true).Count();
}

std::optional<int> ReadingSpeed(int words, int seconds)
{
    if (seconds <= 0)
        return std::nullopt;
    // Dividing by 60.0 keeps the fraction of a minute: 250 words in 90 seconds are 250 / 1.5,
    // shown as 167.
    return RoundInt32(words / (seconds / 60.0));
}

QString TimerText(int seconds)
{
    return QStringLiteral("%1").arg(seconds, 3, 10, QLatin1Char('0'));
}

QString ReadingSpeedMessage(int words, int seconds)
{
    const std::optional<int> speed = ReadingSpeed(words, seconds);
    if (!speed)
        return QStringLiteral("You stopped before a second had passed: no reading speed to show. "
                              "Press Start, read the passage, then press Stop.");
    return QStringLiteral("You read %1 words in %2 seconds or %3 WPM").arg(words).arg(seconds).arg(*speed);
}

} // namespace plat
