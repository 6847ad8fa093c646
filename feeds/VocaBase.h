#pragma once
// The vocabulary base: the user's word concepts with how often each was met, an interest weight and
// counters, kept in the text file "vocabase.txt" (header line, then one ";"-separated line per
// concept, CR LF line ends, numbers written the same in every locale), with a backup copy in
// "backup/" beside it on every save and an optional weight log "vocabase.log" in the data folder.
//
// Threads: the main list and the session list are thread-safe string lists; every operation that
// reads or changes concepts holds the lock of the list it works on, so a thread that copies the
// concepts (CopyConcepts) sees each one whole. Pointers handed out (FindConcept, GetConcepts) are
// for the thread that owns the base and stay valid until LoadFromFile.
#include "core/ThreadSafeStringList.h"
#include "core/model/Words.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringListIndex.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TDictionaryWords;

class TConceptBase {
public:
    virtual ~TConceptBase() = default;

    int ID = 0;
    QString Concept;
    int Frequency = 0;
    double Weight = 100.0;
    double LastChange = 0;
    int Sessions = 1;
    int Updates = 0;
    int ExtraWeight = 0;
    // 0 ordinary, 1 always important; 3 in a concept handed to a merge: keep the stored kind.
    uint8_t wordType = 3;
    int ReadTime = 0;
    bool IsNew = false;
};

class TConcept : public TConceptBase {
public:
    TConcept();
    TConcept(const TConcept &other);
    TConcept &operator=(const TConcept &other);

    TStringList wordForms; // sorted, duplicates ignored
};

// A list of concepts: strings = Concept, objects = TConcept. Concepts of a base are shared (the base
// owns them); concepts the list made itself (AddOwned) are freed with it.
class TConceptList : public TStringList {
public:
    TConceptList() = default;
    TConceptList(const TConceptList &) = delete;
    TConceptList &operator=(const TConceptList &) = delete;

    TConcept *Concept(int index) const { return ObjectAs<TConcept>(index); }
    int AddOwned(std::unique_ptr<TConcept> item);
    // The concept IndexOf (word) finds, or null; through a hash of the list's words (rebuilt after
    // the list changed), for lists searched word by word many times.
    TConcept *FindConcept(QStringView word) const;

    // FindConcept for a run of words, the index's lock held once for all of them.
    class Finder {
    public:
        explicit Finder(const TConceptList &list) : m_list(list), m_hold(list.m_indexLock) {}
        TConcept *Find(QStringView word) const { return m_list.m_index.ObjectOf<TConcept>(m_list, word); }

    private:
        const TConceptList &m_list;
        std::lock_guard<std::mutex> m_hold;
    };

private:
    std::vector<std::unique_ptr<TConcept>> m_owned;
    mutable std::mutex m_indexLock;
    mutable plat::TStringListIndex m_index;
};

struct TVocaBaseFilter {
    int minimumWeight = 0;
    int maximumWeight = 0;
    bool leaveOutClass4 = false;
    uint8_t wordType = 0;
};

class TVocaBase {
public:
    static constexpr double MaxWeight = 500;
    static constexpr double WeightStep = 5;
    static const QString Header;

    // An empty name means "vocabase.txt" in the data folder. Reads the weight log and the file.
    explicit TVocaBase(const QString &fileName = QString());
    // Writes the weight log when its file exists. Does not save the base.
    ~TVocaBase();
    TVocaBase(const TVocaBase &) = delete;
    TVocaBase &operator=(const TVocaBase &) = delete;

    TThreadSafeStringList &Concepts() { return m_concepts; }
    TThreadSafeStringList &SessionConcepts() { return m_sessionConcepts; }
    const TStringList &WeightLog() const { return m_weightLog; }
    QString FileName() const { return m_fileName; }
    QString WeightLogFileName() const;

    double meanWeight = 0;
    // The word-class dictionary, to leave out words of class 4; not owned; may be null.
    TDictionaryWords *dictionaryWords = nullptr;
    bool changed = false;
    // The local time that names a backup copy.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    // Saves first when changed, then reads the file again (a missing file gives an empty base).
    void LoadFromFile();
    // Backs the file up, then writes it; a failure keeps the old file and is not reported.
    void SaveToFile();
    void ClearFile();
    // Removes every concept from the main and the session list and marks the base changed; the
    // file is not touched. Pointers handed out before become invalid.
    void Clear();

    // The concept of the word (not case-sensitive), else the one of its Porter stem, else null.
    TConcept *FindConcept(const QString &word);
    // Merges a copy of the concept into the main list, then into the session list.
    void AddConcept(const TConcept &given, int weightIncrement, int keepWeight);
    // The concept of every word (known, or a new one of weight 100 not added to the base), heaviest
    // first.
    std::unique_ptr<TConceptList> MatchWords(const TWords &words);
    // Every concept (shared), heaviest first; with leaveOutClass4 and a dictionary only those whose
    // word is in the dictionary with a class other than 4.
    std::unique_ptr<TConceptList> GetConcepts(bool leaveOutClass4);
    std::unique_ptr<TConceptList> GetSessionConcepts(bool leaveOutClass4);
    // Concepts of GetConcepts order whose weight lies in the filter's range and whose kind is the
    // filter's; null when none matches or no filter is given.
    std::unique_ptr<TConceptList> FilterConcepts(const TVocaBaseFilter *filter);
    // Copies of every concept of the main list, sorted by word (not case-sensitive); the copies
    // belong to the list, so a reload of the base does not touch them.
    std::unique_ptr<TConceptList> CopyConcepts();

    static bool IsAllCapitals(const QString &word);
    void SetWeight(const QString &word, bool useGiven, double weight);
    void AddReadTime(const QString &word, int weightIncrement, int readTime);
    void NormaliseWeights(double maximum);
    void DecayWeights(int perMille);
    void ResetAll();
    double MeanWeight();
    void LogWeight(const QString &word, double weight);

    // weight + increment / 100 * WeightStep, the added part times 1.2 when the sessions grew.
    static double WeightFormula(double weight, double increment, bool sessionsGrew);

private:
    void clearMainList();
    void readFile();
    void readWeightLog();
    void writeWeightLog();
    void backup();
    // The stem of a word met by a merge, kept for the second pass (session list) of the same word.
    struct Stem {
        QString of;
        QString stem;
    };
    TConcept *findIn(TqxStringList &list, plat::TStringListIndex &index, const QString &word, Stem *stem = nullptr);
    void merge(TThreadSafeStringList &list, plat::TStringListIndex &index, std::vector<std::unique_ptr<TConcept>> &owned,
               TConcept &c, int weightIncrement, int keepWeight, bool mainPass, Stem &stem);
    std::unique_ptr<TConceptList> sortedByWeight(TThreadSafeStringList &list, bool leaveOutClass4);

    QString m_fileName;
    TThreadSafeStringList m_concepts;
    TThreadSafeStringList m_sessionConcepts;
    // Hashes of the two lists and of the weight log, each used under its list's lock.
    plat::TStringListIndex m_conceptIndex;
    plat::TStringListIndex m_sessionIndex;
    plat::TStringListIndex m_weightLogIndex;
    std::vector<std::unique_ptr<TConcept>> m_ownedConcepts;
    std::vector<std::unique_ptr<TConcept>> m_ownedSessionConcepts;
    TStringList m_weightLog;
    std::vector<std::unique_ptr<TStringList>> m_weightLists;
};
