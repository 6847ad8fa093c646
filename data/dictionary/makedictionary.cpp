// Builds the two data files of the text analyser from Debian's lexical data:
//
//   dictionary.dat  the word-class dictionary: records of (int32 length, the word's bytes, int32 class,
//                   int32 value), little-endian, sorted as the program's case-insensitive lists sort,
//                   so that loading appends each record at the end of its list.
//   hyphens_txt     the syllable table: lines "count@word", in the same order.
//
// Sources:
//   - WordNet 3.0 (package wordnet-base): every lemma of one to three words made of letters and digits
//     becomes a noun (0), verb (6), adjective (1) or adverb (5) by the part of speech whose senses are
//     met most often in WordNet's tagged texts; a noun whose every spelling is capitalised becomes a
//     proper noun (15), one spelled in capitals only an acronym (9).
//   - closedclasses.txt and givennames.txt beside this file: the closed classes and given names,
//     which take the place of WordNet's class.
//   - The US English hyphenation patterns (package hyphen-en-us): a word's syllables are the pieces
//     Liang's algorithm cuts it into, with no minimum length at either end.
//
// Usage: makedictionary <wordnet folder> <hyphenation patterns> <closedclasses.txt> <givennames.txt>
//                       <dictionary.dat> <hyphens_txt>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Entry {
    QString text; // as written to the dictionary (blanks between words)
    int wordClass = 0;
};

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "makedictionary: %s\n", qPrintable(message));
    std::exit(1);
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return QString::fromUtf8(f.readAll()).split(u'\n');
}

bool isWordLemma(const QString &lemma)
{
    if (lemma.size() < 2 || lemma.startsWith(u'_') || lemma.endsWith(u'_') || lemma.contains(QStringLiteral("__")))
        return false;
    bool hasLetter = false;
    for (const QChar c : lemma) {
        if (c >= u'a' && c <= u'z')
            hasLetter = true;
        else if (!(c >= u'0' && c <= u'9') && c != u'_')
            return false;
    }
    return hasLetter && lemma.count(u'_') <= 2;
}

// Word forms of every synset of a WordNet data file, by synset offset.
QHash<QString, QStringList> readSynsetForms(const QString &path)
{
    QHash<QString, QStringList> forms;
    for (const QString &line : readLines(path)) {
        if (line.isEmpty() || line.startsWith(u' '))
            continue;
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        if (f.size() < 4)
            continue;
        bool ok = false;
        const int count = f[3].toInt(&ok, 16);
        if (!ok)
            continue;
        QStringList words;
        for (int i = 0; i < count && 4 + 2 * i < f.size(); ++i) {
            QString w = f[4 + 2 * i];
            const int paren = int(w.indexOf(u'('));
            if (paren > 0)
                w.truncate(paren);
            words << w;
        }
        forms.insert(f[0], words);
    }
    return forms;
}

struct Candidate {
    int wordClass = 0;
    int tagged = 0;  // senses met in the tagged texts
    int senses = 0;
    int order = 0;   // noun, verb, adjective, adverb
    QStringList offsets;
};

bool better(const Candidate &a, const Candidate &b)
{
    if (a.tagged != b.tagged)
        return a.tagged > b.tagged;
    if (a.senses != b.senses)
        return a.senses > b.senses;
    return a.order < b.order;
}

bool allCapitals(const QString &s)
{
    int letters = 0;
    for (const QChar c : s) {
        if (c >= u'a' && c <= u'z')
            return false;
        if (c >= u'A' && c <= u'Z')
            ++letters;
    }
    return letters >= 2;
}

// Liang's hyphenation over the patterns of a hyphen-en-us file.
class Hyphenator {
public:
    explicit Hyphenator(const QString &path)
    {
        const QStringList lines = readLines(path);
        for (int i = 1; i < lines.size(); ++i) { // line 1 names the character set
            const QString line = lines[i].trimmed();
            if (line.isEmpty() || line.startsWith(u'%') || line.contains(u' ') || line == QLatin1String("NEXTLEVEL"))
                continue;
            QString letters;
            std::vector<int> values(1, 0);
            for (const QChar c : line) {
                if (c.isDigit())
                    values.back() = c.digitValue();
                else {
                    letters += c;
                    values.push_back(0);
                }
            }
            m_patterns.insert(letters, values);
            m_longest = std::max(m_longest, int(letters.size()));
        }
        if (m_patterns.isEmpty())
            fail(QStringLiteral("no hyphenation patterns in %1").arg(path));
    }

    int Syllables(const QString &word) const
    {
        const QString s = u'.' + word.toLower() + u'.';
        std::vector<int> v(s.size() + 1, 0);
        for (int i = 0; i < s.size(); ++i) {
            for (int len = 1; len <= m_longest && i + len <= s.size(); ++len) {
                const auto it = m_patterns.constFind(s.mid(i, len));
                if (it == m_patterns.constEnd())
                    continue;
                for (size_t k = 0; k < it->size(); ++k)
                    v[i + k] = std::max(v[i + k], (*it)[k]);
            }
        }
        // v[p + 1] is the value between word letters p - 1 and p.
        int pieces = 1;
        for (int p = 1; p < word.size(); ++p)
            if (v[p + 1] % 2 == 1)
                ++pieces;
        return pieces;
    }

private:
    QHash<QString, std::vector<int>> m_patterns;
    int m_longest = 0;
};

void readClassList(const QString &path, QHash<QString, Entry> &entries, QHash<QString, bool> &fixed)
{
    for (const QString &raw : readLines(path)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        bool ok = false;
        const int wordClass = f.value(0).toInt(&ok);
        if (!ok || f.size() != 2)
            fail(QStringLiteral("%1: bad line \"%2\"").arg(path, line));
        const QString key = f[1].toLower();
        if (fixed.contains(key))
            continue; // the first class listed stays
        fixed.insert(key, true);
        entries.insert(key, Entry{f[1], wordClass});
    }
}

void writeInt(QByteArray &out, qint32 value)
{
    const quint32 u = quint32(value);
    for (int i = 0; i < 4; ++i)
        out.append(char((u >> (8 * i)) & 0xFF));
}

void save(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 7)
        fail(QStringLiteral("usage: makedictionary <wordnet folder> <patterns> <closedclasses.txt> "
                            "<givennames.txt> <dictionary.dat> <hyphens_txt>"));
    const QString wordnet = QString::fromLocal8Bit(argv[1]) + u'/';

    // WordNet: the best part of speech of every lemma.
    struct Pos {
        const char *index;
        int wordClass;
    };
    const Pos parts[] = {{"index.noun", 0}, {"index.verb", 6}, {"index.adj", 1}, {"index.adv", 5}};
    QHash<QString, Candidate> best;
    for (int order = 0; order < 4; ++order) {
        for (const QString &line : readLines(wordnet + QLatin1String(parts[order].index))) {
            if (line.isEmpty() || line.startsWith(u' '))
                continue;
            const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
            if (f.size() < 6 || !isWordLemma(f[0]))
                continue;
            const int pointers = f[3].toInt();
            const int at = 4 + pointers;
            if (at + 2 > f.size())
                continue;
            Candidate c;
            c.wordClass = parts[order].wordClass;
            c.senses = f[at].toInt();
            c.tagged = f[at + 1].toInt();
            c.order = order;
            c.offsets = f.mid(at + 2);
            const auto it = best.constFind(f[0]);
            if (it == best.constEnd() || better(c, *it))
                best.insert(f[0], c);
        }
    }
    const QHash<QString, QStringList> nounForms = readSynsetForms(wordnet + QLatin1String("data.noun"));

    QHash<QString, Entry> entries;
    for (auto it = best.constBegin(); it != best.constEnd(); ++it) {
        QString text = it.key();
        int wordClass = it->wordClass;
        if (wordClass == 0) {
            // The spellings of this lemma in its synsets decide between noun, proper noun and acronym.
            QStringList spellings;
            for (const QString &offset : it->offsets)
                for (const QString &form : nounForms.value(offset))
                    if (form.compare(it.key(), Qt::CaseInsensitive) == 0)
                        spellings << form;
            const bool proper = !spellings.isEmpty() &&
                std::all_of(spellings.begin(), spellings.end(), [](const QString &s) { return s[0].isUpper(); });
            const bool acronym = !spellings.isEmpty() &&
                std::all_of(spellings.begin(), spellings.end(), allCapitals);
            if (acronym) {
                wordClass = 9;
                text = spellings.first();
            } else if (proper) {
                wordClass = 15;
                text = spellings.first();
            }
        }
        text.replace(u'_', u' ');
        entries.insert(it.key(), Entry{text, wordClass});
    }

    // Our own lists take the place of WordNet's class.
    QHash<QString, bool> fixed;
    QHash<QString, Entry> own;
    readClassList(QString::fromLocal8Bit(argv[3]), own, fixed);
    readClassList(QString::fromLocal8Bit(argv[4]), own, fixed);
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        entries.insert(it.key(), *it);

    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const Entry &e : entries)
        sorted.push_back(e);
    std::sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) {
        const int c = QString::compare(a.text, b.text, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.text < b.text;
    });

    QByteArray dictionary;
    QByteArray hyphens;
    const Hyphenator hyphenator(QString::fromLocal8Bit(argv[2]));
    qint32 value = 0;
    for (const Entry &e : sorted) {
        const QByteArray bytes = e.text.toLatin1();
        writeInt(dictionary, qint32(bytes.size()));
        dictionary.append(bytes);
        writeInt(dictionary, e.wordClass);
        writeInt(dictionary, ++value);
        const bool singleWord = std::all_of(e.text.begin(), e.text.end(), [](QChar c) { return c.isLetter(); });
        if (singleWord)
            hyphens += QByteArray::number(hyphenator.Syllables(e.text)) + '@' + e.text.toLower().toLatin1() + '\n';
    }
    save(QString::fromLocal8Bit(argv[5]), dictionary);
    save(QString::fromLocal8Bit(argv[6]), hyphens);
    std::printf("makedictionary: %d words\n", int(sorted.size()));
    return 0;
}
