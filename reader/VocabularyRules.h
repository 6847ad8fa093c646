#pragma once
// What the vocabulary windows decide without widgets: the day's new words and their ratings, the
// viewer's rows, the word adder's ratings and edited rows, the trainer's slider positions, and the
// reading speed meter's figures.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TConcept;
class TVocaBase;

namespace plat {

// --- today's reading preferences ---

// The day's words of the new-words grid: entry i belongs to row i + 1 (rows 1 to 49).
class TodaysWords {
public:
    static constexpr int Rows = 49;
    static constexpr int AutoCloseSeconds = 60;

    TodaysWords();
    ~TodaysWords();
    TodaysWords(const TodaysWords &) = delete;
    TodaysWords &operator=(const TodaysWords &) = delete;

    // New words (marked new, frequency above 1, weight above 0), least frequent first, each as a
    // copy of its concept; then, while rows are left, the concepts touched since the base was loaded
    // (weight above 0, heaviest first) themselves, each word once. A null base gives no words.
    void Load(TVocaBase *base);
    int Count() const { return static_cast<int>(m_entries.size()); }
    bool HasWords() const { return !m_entries.empty(); }
    QString Word(int index) const;
    TConcept *Concept(int index) const; // null outside the list

    // What a radio choice stands for. New words: 0 "  Very  " 120, 1 "  Normal  " 100,
    // 2 "  Ignore" -100; typed words: 0 "  Very  " 1000, 1 "  Normal" 800; no radio: 100.
    static int NewWordRating(int radio);
    static int TypedWordRating(int radio);

    using TNewConceptEvent = std::function<void(TConcept &item, int baseWeight, int rating)>;
    // The "Ok" of the dialog: every listed word with its row's radio (newWordRadios[i] for entry i;
    // -1 for a row without radio), then every typed word of more than one character as a new
    // concept (frequency 1, word type 2). Each goes to the event once.
    void Rate(const std::vector<int> &newWordRadios, const QList<QPair<QString, int>> &typedWords,
              const TNewConceptEvent &onNewConcept);
    // The words rated "  Very  " and every typed word, trimmed, empty ones left out.
    QStringList VeryInterestingWords(const std::vector<int> &newWordRadios, const QStringList &typedWords) const;

private:
    struct Entry {
        QString word;
        TConcept *item = nullptr;
    };
    std::vector<Entry> m_entries;
    // The copies of the new words. Each copy holds its own word forms: emptying them for an
    // ignored word must not reach the concept of the base it was copied from.
    std::vector<std::unique_ptr<TConcept>> m_copies;
};

// The dialog's countdown: one tick a second; a click in a list starts it again.
class AutoCloseCountdown {
public:
    // Answers true when the dialog is to close now; otherwise label() is the text to show.
    bool Tick();
    void Clicked() { m_seconds = 0; }
    QString Label() const { return m_label; }
    int Seconds() const { return m_seconds; }

private:
    int m_seconds = 0;
    QString m_label;
};

// --- vocabulary viewer ---

// The viewer's rows, heaviest concept first: word, frequency, weight to the nearest whole number
// (a half to the even neighbour), extra weight.
QList<QStringList> VocaBaseRows(TVocaBase &base);
// A whole-number weight as shown and as a slider position.
int WholeWeight(double weight);

// --- word adder ---

// The extra weight of a rating: 0 "  Very  " 1000, 1 "  Normal  " 800, no radio 100.
int AddedWordRating(int radio);

// The rows whose word was edited, in ascending order, each once.
class EditedRows {
public:
    void Add(int row);
    void RowRemoved(int row); // rows below it move up one
    const QList<int> &Rows() const { return m_rows; }

private:
    QList<int> m_rows;
};

// --- reading speed meter ---

// The words of the passage: the pieces between blanks, line breaks counting as blanks, empty pieces
// kept.
int PassageWordCount(const QString &passage);
// Words per minute, to the nearest whole number (a half to the even neighbour); none when no whole
// second has passed, since there is nothing to divide by.
std::optional<int> ReadingSpeed(int words, int seconds);
// "007", "120", "1000".
QString TimerText(int seconds);
// The result box's text.
QString ReadingSpeedMessage(int words, int seconds);

} // namespace plat
