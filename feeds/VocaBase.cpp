/*
 * Keeps weighted words in memory and in a semicolon-separated text file. New words enter through
 * AddConcept, which cleans them and runs the same merge on two lists: the main one, loaded from
 * and saved to the file, and a session one that starts empty and is not saved. Lookups try the
 * word as it stands, then its stem. Weight changes also go to a per-word log, read at construction
 * and written back at destruction, while the concepts reach the disk only through SaveToFile. The
 * lists hold bare pointers and separate vectors own the concepts, so a list handed out is usable
 * only while its owner keeps them.
 */
#include "feeds/VocaBase.h"

#include "feeds/DataFolder.h"
#include "feeds/DictionaryWords.h"
#include "feeds/PorterStem.h"
#include "platform/rtl/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

const QString TVocaBase::Header =
    QStringLiteral("ID;Concept;Frequency;Weight;Last Change;#Sessions;#Updates;ExtraWeight;wordType;ReadTime");

namespace {

using Locked = TThreadSafeStringList::Locked;

// A concept's word as a line of the file can hold it: the separator and line breaks would split the
// line, so they become blanks.
QString cleanWord(const QString &word)
{
    QString out = word;
    for (QChar &c : out)
        if (c == u';' || c == u'\r' || c == u'\n')
            c = u' ';
    return out.trimmed();
}

double capped(double weight)
{
    if (weight > TVocaBase::MaxWeight)
        weight = TVocaBase::MaxWeight;
    if (weight < 0)
        weight = 0;
    return weight;
}

// Heaviest first: the comparison answers -1 when a weighs more than b.
void sortByWeight(TConceptList &list)
{
    list.CustomSort([](const TStringList &l, int a, int b) {
        const double wa = l.ObjectAs<TConcept>(a)->Weight;
        const double wb = l.ObjectAs<TConcept>(b)->Weight;
        return wa > wb ? -1 : (wa < wb ? 1 : 0);
    });
}

// The ";"-separated pieces of a line, trimmed; empty pieces kept, a trailing empty piece dropped.
QStringList pieces(const QString &line)
{
    // Empty pieces keep their place so that later fields stay at their fixed positions: "7;;2"
    // gives three pieces with an empty middle one, while "7;word;" gives two.
    QStringList parts = line.split(u';');
    for (QString &p : parts)
        p = p.trimmed();
    if (!parts.isEmpty() && parts.back().isEmpty())
        parts.removeLast();
    return parts;
}

} // namespace

// --- TConcept ---

TConcept::TConcept()
{
    wordForms.SetSorted(true);
    wordForms.SetDuplicates(TDuplicates::dupIgnore);
}

TConcept::TConcept(const TConcept &other) : TConceptBase(other), wordForms(other.wordForms) {}

TConcept &TConcept::operator=(const TConcept &other)
{
    TConceptBase::operator=(other);
    wordForms = other.wordForms;
    return *this;
}

int TConceptList::AddOwned(std::unique_ptr<TConcept> item)
{
    // The list stores just the pointer, so it is taken before the move; m_owned then keeps the
    // object alive as long as this list.
    const int index = AddObject(item->Concept, item.get());
    m_owned.push_back(std::move(item));
    return index;
}

TConcept *TConceptList::FindConcept(QStringView word) const { return Finder(*this).Find(word); }

// --- TVocaBase ---

TVocaBase::TVocaBase(const QString &fileName)
    : m_fileName(fileName.isEmpty() ? plat::DataFolder() + QStringLiteral("vocabase.txt") : fileName),
      m_concepts(true, false, false),
      m_sessionConcepts(true, false, false)
{
    m_weightLog.SetSorted(true);
    m_weightLog.SetCaseSensitive(false);
    m_weightLog.SetDuplicates(TDuplicates::dupIgnore);
    readWeightLog();
    LoadFromFile();
    // A snapshot of the loaded weights: the methods below that change weights do not refresh it.
    meanWeight = MeanWeight();
}

TVocaBase::~TVocaBase()
{
    // Changed concepts are not saved here; whoever changed the base has to call SaveToFile before
    // freeing it.
    writeWeightLog();
}

QString TVocaBase::WeightLogFileName() const
{
    return plat::DataFolder() + QStringLiteral("vocabase.log");
}

void TVocaBase::clearMainList()
{
    Locked list(m_concepts);
    // The list is emptied before its owner vector, so that it does not hold pointers to freed
    // concepts. Concept pointers and lists handed out earlier become invalid here.
    list->Clear();
    m_ownedConcepts.clear();
}

void TVocaBase::LoadFromFile()
{
    // Unsaved changes are written first, since the reload below would drop them. After Clear this
    // means that the empty base is what gets saved and read back.
    if (changed)
        SaveToFile();
    clearMainList();
    if (QFile::exists(m_fileName))
        readFile();
}

// Adds the file's concepts to the main list, one per line. A file that cannot be read leaves the
// list as it is, and a line that does not parse is skipped without stopping the rest.
void TVocaBase::readFile()
{
    TStringList lines;
    try {
        lines.LoadFromFile(m_fileName);
    } catch (const Exception &) {
        return;
    }
    Locked list(m_concepts);
    for (int n = 1; n < lines.Count(); ++n) { // line 1 is the header
        const QStringList p = pieces(lines[n]);
        if (p.size() < 6)
            continue;
        auto c = std::make_unique<TConcept>();
        bool ok = plat::TryStrToInt(p[0], c->ID);
        c->Concept = p[1];
        ok = ok && plat::TryStrToInt(p[2], c->Frequency);
        ok = ok && plat::TryStrToFloat(p[3], c->Weight);
        ok = ok && plat::TryStrToFloat(p[4], c->LastChange);
        ok = ok && plat::TryStrToInt(p[5], c->Sessions);
        // A line of six pieces has no update count: the parse of the missing piece fails.
        ok = ok && p.size() > 6 && plat::TryStrToInt(p[6], c->Updates);
        // The last three fields may be missing and then keep their defaults: "5;apple;3;120;1;2;1"
        // is accepted. A field that is present but not a number rejects the whole line.
        if (ok && p.size() > 7)
            ok = plat::TryStrToInt(p[7], c->ExtraWeight);
        if (ok && p.size() > 8) {
            int kind = 0;
            ok = plat::TryStrToInt(p[8], kind);
            c->wordType = kind == 3 ? 0 : uint8_t(kind);
        }
        if (ok && p.size() > 9)
            ok = plat::TryStrToInt(p[9], c->ReadTime);
        // Of two lines with the same word the first one wins.
        if (!ok || c->Concept.isEmpty() || m_conceptIndex.Contains(*list, c->Concept))
            continue;
        // Read before AddObject changes the list, because NoteAdded is told the state from before
        // the addition. The same order is kept wherever an indexed list grows.
        const quint64 before = list->Generation();
        list->AddObject(c->Concept, c.get());
        m_conceptIndex.NoteAdded(*list, before, c->Concept, c.get());
        m_ownedConcepts.push_back(std::move(c));
    }
}

void TVocaBase::backup()
{
    if (!QFile::exists(m_fileName))
        return;
    const QFileInfo info(m_fileName);
    const QString folder = info.absolutePath() + QStringLiteral("/backup/");
    QDir().mkpath(folder);
    const QDateTime now = Clock();
    const QString name = QString::asprintf("vocabase_%d-%.2d-%.2dT%.2d%.2d.txt", now.date().year(),
                                           now.date().month(), now.date().day(), now.time().hour(),
                                           now.time().minute());
    // QFile::copy does not overwrite, so an older backup of the same name has to go first. Names
    // go down to the minute: two saves within one minute leave a single backup, holding the file
    // as it was before the second.
    QFile::remove(folder + name);
    QFile::copy(m_fileName, folder + name);
}

void TVocaBase::SaveToFile()
{
    backup();
    QByteArray bytes = Header.toUtf8() + "\r\n";
    {
        Locked list(m_concepts);
        for (int i = 0; i < list->Count(); ++i) {
            const TConcept *c = list->ObjectAs<TConcept>(i);
            // Concepts without a positive frequency stay in memory but are left out of the file,
            // so they are gone after the next load.
            if (c->Frequency <= 0)
                continue;
            const QChar sep = u';';
            // The session count is written one higher than it is in memory, so each save and
            // reload adds a session: 1 in memory is written as 2 and comes back as 2. The concept
            // in memory keeps its count.
            const QString line = QString::number(c->ID) + sep + cleanWord(c->Concept) + sep +
                                 QString::number(c->Frequency) + sep + plat::FormatFloat(c->Weight, 2) + sep +
                                 plat::FormatFloat(c->LastChange, 2) + sep + QString::number(c->Sessions + 1) +
                                 sep + QString::number(c->Updates) + sep + QString::number(c->ExtraWeight) + sep +
                                 QString::number(int(c->wordType)) + sep + QString::number(c->ReadTime);
            bytes += line.toUtf8() + "\r\n";
        }
    }
    // QSaveFile writes to a temporary file and replaces the real one at commit, so a failed or
    // partial write leaves the previous vocabulary in place.
    QSaveFile f(m_fileName);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size())
        f.commit();
    changed = false;
}

void TVocaBase::Clear()
{
    clearMainList();
    {
        Locked list(m_sessionConcepts);
        list->Clear();
        m_ownedSessionConcepts.clear();
    }
    changed = true;
}

// Empties the file alone; the concepts in memory and the changed flag stay as they are.
void TVocaBase::ClearFile()
{
    QFile f(m_fileName);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.close();
}

// An exact match wins over the stem: "running" finds "running" if listed, otherwise "run". Entries
// are not stemmed themselves, so "runs" does not find a listed "running". With a Stem passed in,
// the stem is worked out once and reused for later lookups of the same word. The caller holds the
// lock of the list.
TConcept *TVocaBase::findIn(TqxStringList &list, plat::TStringListIndex &index, const QString &word, Stem *stem)
{
    if (TConcept *c = index.ObjectOf<TConcept>(list, word))
        return c;
    if (!stem)
        return index.ObjectOf<TConcept>(list, PorterStem(word));
    if (stem->of.isNull() || stem->of != word) {
        stem->of = word;
        stem->stem = PorterStem(word);
    }
    return index.ObjectOf<TConcept>(list, stem->stem);
}

TConcept *TVocaBase::FindConcept(const QString &word)
{
    Locked list(m_concepts);
    return findIn(*list, m_conceptIndex, word);
}

double TVocaBase::WeightFormula(double weight, double increment, bool sessionsGrew)
{
    // The increment is a percentage of WeightStep: 50 adds half a step, or 0.6 of a step when the
    // session count grew.
    double added = increment / 100 * WeightStep;
    if (sessionsGrew)
        added *= 1.2;
    return weight + added;
}

bool TVocaBase::IsAllCapitals(const QString &word)
{
    for (const QChar c : word)
        if (c < u'A' || c > u'Z')
            return false;
    return true;
}

// Merges c into one list: a known word is strengthened, an unknown one is added as a concept of
// the list's own. For an unknown word c itself is changed too (ID, IsNew, LastChange, Sessions),
// and AddConcept passes that same c on to the second list.
void TVocaBase::merge(TThreadSafeStringList &target, plat::TStringListIndex &index,
                      std::vector<std::unique_ptr<TConcept>> &owned, TConcept &c, int weightIncrement, int keepWeight,
                      bool mainPass, Stem &stem)
{
    const int nextId = m_concepts.Count() + 1;
    Locked list(target);
    if (TConcept *e = findIn(*list, index, c.Concept, &stem)) {
        // An incoming weight of 0 wipes the stored weight before the increment is added, so the
        // word starts again from zero.
        if (c.Weight == 0)
            e->Weight = 0;
        e->IsNew = false;
        e->Frequency += c.Frequency;
        e->ReadTime += c.ReadTime;
        e->Updates += 1;
        // The log gets the weight from before this increment, and only from the main list, so that
        // a word merged into both lists is not logged twice.
        if (mainPass && e->Frequency > 1)
            LogWeight(e->Concept, e->Weight);
        const double old = e->Weight;
        e->Weight = WeightFormula(e->Weight, weightIncrement, c.Sessions > e->Sessions);
        // Taken before the cap, so LastChange shows the full step even when the weight is already
        // at MaxWeight.
        e->LastChange = e->Weight - old;
        e->Weight = capped(e->Weight);
        if (c.ExtraWeight != 0)
            e->ExtraWeight = c.ExtraWeight;
        // An incoming type of 3 leaves the stored type alone. A new concept can still be stored
        // with 3, which readFile turns into 0 on the next load.
        if (c.wordType != 3)
            e->wordType = c.wordType;
        return;
    }
    // Words of up to three characters are added only if they consist of A to Z: "USA" enters,
    // "usa" and "A1" do not. The test comes after the lookup, so a short word already listed is
    // still strengthened.
    if (c.Concept.size() <= 3 && !IsAllCapitals(c.Concept))
        return;
    c.IsNew = true;
    c.ID = nextId;
    if (mainPass && c.Frequency > 1)
        LogWeight(c.Concept, c.Weight);
    c.LastChange = 100;
    c.Sessions = 1;
    auto added = std::make_unique<TConcept>();
    added->ID = c.ID;
    added->Concept = c.Concept;
    added->Frequency = c.Frequency;
    added->IsNew = true;
    // A negative keepWeight makes the new concept start at 0; otherwise it keeps its own weight up
    // to MaxWeight. The increment plays no part for a new word.
    added->Weight = keepWeight < 0 ? 0 : std::min(c.Weight, MaxWeight);
    added->LastChange = c.LastChange;
    added->Sessions = 1;
    added->Updates = 1;
    added->ExtraWeight = c.ExtraWeight;
    added->wordType = c.wordType;
    added->ReadTime = c.ReadTime;
    const quint64 before = list->Generation();
    list->AddObject(added->Concept, added.get());
    index.NoteAdded(*list, before, added->Concept, added.get());
    owned.push_back(std::move(added));
}

void TVocaBase::AddConcept(const TConcept &given, int weightIncrement, int keepWeight)
{
    // Works on a copy because merge writes into it. Cleaning the word here keeps the key in memory
    // equal to the one read back from the file.
    TConcept c(given);
    c.Concept = cleanWord(c.Concept);
    if (c.Concept.isEmpty())
        return;
    Stem stem;
    merge(m_concepts, m_conceptIndex, m_ownedConcepts, c, weightIncrement, keepWeight, true, stem);
    // The session list gets a concept of its own, not the main list's. A word long known to the
    // base but new to the session therefore starts here with the incoming weight.
    merge(m_sessionConcepts, m_sessionIndex, m_ownedSessionConcepts, c, weightIncrement, keepWeight, false, stem);
    changed = true;
}

std::unique_ptr<TConceptList> TVocaBase::MatchWords(const TWords &words)
{
    auto out = std::make_unique<TConceptList>();
    for (int i = 0; i < words.Count(); ++i) {
        const QString &word = words.GetWord(i)->word;
        // Known words are listed by pointer to the base's own concept, so changing one changes the
        // base. Unknown words get a concept owned by the result, with weight 100, and are not
        // added to the base.
        if (TConcept *known = FindConcept(word)) {
            out->AddObject(known->Concept, known);
            continue;
        }
        auto fresh = std::make_unique<TConcept>();
        fresh->Concept = word;
        fresh->Weight = 100;
        fresh->IsNew = true;
        fresh->wordType = 0;
        out->AddOwned(std::move(fresh));
    }
    sortByWeight(*out);
    return out;
}

std::unique_ptr<TConceptList> TVocaBase::sortedByWeight(TThreadSafeStringList &source, bool leaveOutClass4)
{
    auto out = std::make_unique<TConceptList>();
    {
        Locked list(source);
        for (int i = 0; i < list->Count(); ++i) {
            TConcept *c = list->ObjectAs<TConcept>(i);
            if (leaveOutClass4 && dictionaryWords) {
                const std::optional<TWord> entry = dictionaryWords->FindWord(c->Concept);
                // Words that the dictionary does not have are left out along with those of class
                // 4. Without a dictionary nothing is left out.
                if (!entry || entry->wordtype == 4)
                    continue;
            }
            out->AddObject(c->Concept, c);
        }
    }
    sortByWeight(*out);
    return out;
}

std::unique_ptr<TConceptList> TVocaBase::GetConcepts(bool leaveOutClass4)
{
    return sortedByWeight(m_concepts, leaveOutClass4);
}

std::unique_ptr<TConceptList> TVocaBase::GetSessionConcepts(bool leaveOutClass4)
{
    return sortedByWeight(m_sessionConcepts, leaveOutClass4);
}

// Both weight limits are inclusive. The result is null when there is no filter and also when
// nothing passes it, so callers have to test for null.
std::unique_ptr<TConceptList> TVocaBase::FilterConcepts(const TVocaBaseFilter *filter)
{
    if (!filter)
        return nullptr;
    const std::unique_ptr<TConceptList> all = GetConcepts(filter->leaveOutClass4);
    auto out = std::make_unique<TConceptList>();
    for (int i = 0; i < all->Count(); ++i) {
        TConcept *c = all->Concept(i);
        if (c->Weight >= filter->minimumWeight && c->Weight <= filter->maximumWeight && c->wordType == filter->wordType)
            out->AddObject(c->Concept, c);
    }
    if (out->IsEmpty())
        return nullptr;
    return out;
}

// Unlike the other lists, this one owns copies of its concepts, so later changes to the base, or
// its clearing, do not reach it.
std::unique_ptr<TConceptList> TVocaBase::CopyConcepts()
{
    auto out = std::make_unique<TConceptList>();
    out->SetCaseSensitive(false);
    Locked list(m_concepts);
    for (int i = 0; i < list->Count(); ++i)
        out->AddOwned(std::make_unique<TConcept>(*list->ObjectAs<TConcept>(i)));
    // The main list is sorted the same way, so the copy is too.
    out->SetSorted(true);
    return out;
}

void TVocaBase::SetWeight(const QString &word, bool useGiven, double weight)
{
    {
        Locked list(m_concepts);
        if (TConcept *c = findIn(*list, m_conceptIndex, word)) {
            // A concept at weight 0 stays there whatever is asked for, and is neither counted as
            // updated nor logged.
            if (c->Weight > 0) {
                // Without useGiven the weight is an increment, cut to a whole number first: 12.7
                // counts as 12.
                const double w = useGiven ? weight : WeightFormula(c->Weight, double(int64_t(weight)), false);
                c->Weight = capped(w);
                c->Updates += 1;
                LogWeight(c->Concept, c->Weight);
                changed = true;
            }
            return;
        }
    }
    TConcept fresh;
    fresh.Concept = word;
    fresh.Weight = weight;
    // Merge logs a new word only above frequency 1, so 2 gets its starting weight into the log.
    fresh.Frequency = 2;
    fresh.Updates = 1;
    fresh.ReadTime = 0;
    AddConcept(fresh, 0, 0);
}

void TVocaBase::AddReadTime(const QString &word, int weightIncrement, int readTime)
{
    {
        Locked list(m_concepts);
        if (TConcept *c = findIn(*list, m_conceptIndex, word)) {
            c->ReadTime += readTime;
            // A weight of 0 can grow again here, which SetWeight does not allow.
            if (c->Weight >= 0) {
                c->Weight = capped(WeightFormula(c->Weight, weightIncrement, false));
                c->Updates += 1;
                LogWeight(c->Concept, c->Weight);
            }
            changed = true;
            return;
        }
    }
    TConcept fresh;
    fresh.Concept = word;
    fresh.ReadTime = readTime;
    // An unknown word starts from 100 plus the increment with the 1.2 factor: an increment of 50
    // gives 100 plus 0.6 of WeightStep.
    fresh.Weight = WeightFormula(100, weightIncrement, true);
    fresh.Frequency = 2;
    fresh.Updates = 1;
    AddConcept(fresh, 0, 0);
}

void TVocaBase::NormaliseWeights(double maximum)
{
    {
        Locked list(m_concepts);
        double largest = 0;
        for (int i = 0; i < list->Count(); ++i)
            largest = std::max(largest, list->ObjectAs<TConcept>(i)->Weight);
        for (int i = 0; i < list->Count(); ++i) {
            TConcept *c = list->ObjectAs<TConcept>(i);
            // Scales so that the heaviest concept lands on maximum: with 200, weights of 50 and
            // 400 become 25 and 200. If all weights are 0 they stay 0, and the test avoids
            // dividing by zero.
            if (largest != 0)
                c->Weight = maximum * c->Weight / largest;
            c->Frequency = 2;
            c->Sessions = 2;
        }
        changed = true;
    }
    // Called after the block has released the list, which SaveToFile locks for itself.
    SaveToFile();
}

void TVocaBase::DecayWeights(int perMille)
{
    {
        Locked list(m_concepts);
        for (int i = 0; i < list->Count(); ++i) {
            TConcept *c = list->ObjectAs<TConcept>(i);
            // A weight above MaxWeight is cut to it before the decay. With perMille 50 a weight of
            // 200 becomes 190; above 1000 the result would be negative, so it stops at 0.
            double w = std::min(c->Weight, MaxWeight);
            w -= perMille / 1000.0 * w;
            c->Weight = std::max(w, 0.0);
        }
        changed = true;
    }
    SaveToFile();
}

void TVocaBase::ResetAll()
{
    Locked list(m_concepts);
    for (int i = 0; i < list->Count(); ++i) {
        TConcept *c = list->ObjectAs<TConcept>(i);
        c->Frequency = 2;
        // A weight of 0 survives the reset, so such words do not come back into play. Nothing is
        // written here; the caller saves.
        if (c->Weight != 0)
            c->Weight = 100;
        c->LastChange = 100;
        c->IsNew = false;
        c->Sessions = 1;
        c->Updates = 1;
        c->ReadTime = 0;
    }
    changed = true;
}

double TVocaBase::MeanWeight()
{
    Locked list(m_concepts);
    double sum = 0;
    int count = 0;
    for (int i = 0; i < list->Count(); ++i) {
        const double w = list->ObjectAs<TConcept>(i)->Weight;
        // Zero weights are left out of both sum and count: 0, 100 and 300 give 200. With no
        // positive weight the mean is 0.
        if (w > 0) {
            sum += w;
            ++count;
        }
    }
    return count > 0 ? sum / count : 0;
}

// Appends to the word's history, starting one at its first weight. Takes no lock itself: the calls
// in this class are made while the main list is locked.
void TVocaBase::LogWeight(const QString &word, double weight)
{
    TStringList *weights = m_weightLogIndex.ObjectOf<TStringList>(m_weightLog, word);
    if (!weights) {
        auto fresh = std::make_unique<TStringList>();
        weights = fresh.get();
        const quint64 before = m_weightLog.Generation();
        m_weightLog.AddObject(word, weights);
        m_weightLogIndex.NoteAdded(m_weightLog, before, word, weights);
        m_weightLists.push_back(std::move(fresh));
    }
    weights->Add(plat::FloatToStr(weight));
}

void TVocaBase::readWeightLog()
{
    const QString file = WeightLogFileName();
    if (!QFile::exists(file))
        return;
    TStringList lines;
    try {
        lines.LoadFromFile(file);
    } catch (const Exception &) {
        return;
    }
    for (const QString &line : lines) {
        const int comma = int(line.indexOf(u','));
        const QString word = comma < 0 ? line : line.left(comma);
        if (word.isEmpty())
            continue;
        auto weights = std::make_unique<TStringList>();
        // A line is the word followed by its weights, as "apple,100,101". A line without a comma
        // gives the word an empty history.
        if (comma >= 0)
            weights->SetCommaText(line.mid(comma + 1));
        int index;
        // The first line of a word wins; its repeats, also in other capitals, are dropped.
        if (m_weightLog.Find(word, index))
            continue;
        m_weightLog.AddObject(word, weights.get());
        m_weightLists.push_back(std::move(weights));
    }
}

void TVocaBase::writeWeightLog()
{
    const QString file = WeightLogFileName();
    // The log is kept on disk only if the file already exists; it is not created here, and without
    // it the histories end with this object.
    if (!QFile::exists(file))
        return;
    QByteArray bytes;
    for (int i = 0; i < m_weightLog.Count(); ++i)
        bytes += (m_weightLog[i] + u',' + m_weightLog.ObjectAs<TStringList>(i)->CommaText()).toUtf8() + "\r\n";
    QSaveFile f(file);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size())
        f.commit();
}
