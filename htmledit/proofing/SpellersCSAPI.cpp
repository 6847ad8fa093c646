/*
 * Checks a text buffer against a hunspell engine that lives inside the process. The constructor
 * takes the dictionary paths from the registry, loads the engine and feeds it the user dictionary;
 * a language without a registry key leaves the speller unavailable, and it then reports no errors.
 * Both check methods run one scan, which stops at the first word to report and leaves that word
 * and its replacement for the getters. Words are held as Unicode and converted to the dictionary's
 * own encoding for hunspell. The ignore and change lists live only in memory, while added words
 * also go to the user dictionary file.
 */
#include "htmledit/proofing/SpellersCSAPI.h"

#include "htmledit/proofing/Langs.h"
#include "platform/os/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <hunspell/hunspell.hxx>

#include <mutex>

namespace {

const QString kSpellingKey = QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\%1\\Normal");
const QString kCustomKey = QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Custom Dictionaries");

bool isWordChar(QChar c)
{
    // Marks count as word characters, so a letter written as a base plus a combining accent (e and
    // U+0301) does not split its word.
    return c.isLetterOrNumber() || c.isMark();
}

bool isApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

// libhunspell keeps a NUL byte of an affix line inside its tables but matches them as C strings: a
// replacement rule whose pattern starts with one makes the engine's suggestions read outside their
// buffer. No affix file holds one, so a file that does is refused as damaged.
bool holdsNulByte(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray block = file.read(64 * 1024);
        // A read error also gives an empty block, while atEnd() may stay false; without this test
        // the loop might not end.
        if (block.isEmpty())
            break;
        if (block.contains('\0'))
            return true;
    }
    return false;
}

std::mutex &engineLifeLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

void THunspellRelease::operator()(Hunspell *engine) const
{
    std::lock_guard lock(engineLifeLock());
    delete engine;
}

TCSAPISpeller::TCSAPISpeller(TLanguage language, TSpellOptions options, TSpellChecker *checker)
    : TAbstractSpeller(language, options, checker, TSpellerType::sptMSOffice)
{
    const TUserLanguage texts = checker ? checker->UserLanguage : TUserLanguage::ulEnglish;
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        // Falls back to the primary language: 2057 (0x809) without a key gives 0x009 | 0x400 =
        // 0x409, so the key of 1033 is tried next.
        if (!reg.OpenKeyReadOnly(kSpellingKey.arg(language)) &&
            !reg.OpenKeyReadOnly(kSpellingKey.arg((language & 0x3FF) | 0x400))) {
            Unavailable = true;
            return;
        }
        EnginePath = reg.ReadString(QStringLiteral("Engine"));
        DictionaryPath = reg.ReadString(QStringLiteral("Dictionary"));
    }

    if (checker)
        CustomDictionaryPath = checker->CustomDict;
    TRegistry custom;
    custom.SetRootKey(HKEY_LOCAL_MACHINE);
    bool customOpen = false;
    // The registry is asked only when the checker names no file, and only then can customOpen
    // become true and let the default path be written back below.
    if (CustomDictionaryPath.isEmpty()) {
        if (custom.OpenKeyReadOnly(kCustomKey)) {
            customOpen = true;
            CustomDictionaryPath = custom.ReadString(QStringLiteral("1"));
        } else {
            customOpen = custom.OpenKey(kCustomKey, true);
        }
    }
    if (checker && checker->OnGetDictionary)
        checker->OnGetDictionary(checker, language, CustomDictionaryPath);
    if (CustomDictionaryPath.isEmpty()) {
        CustomDictionaryPath = QFileInfo(DictionaryPath).absoluteDir().filePath(QStringLiteral("CUSTOM.DIC"));
        if (customOpen) {
            try {
                // A failed write is dropped: the default path still serves this speller, it is
                // just not remembered.
                custom.WriteString(QStringLiteral("1"), CustomDictionaryPath);
            } catch (const std::exception &) {
            }
        }
    }

    // With no "Engine" value, "en.dic" loses its last 4 characters and becomes "en.aff". A
    // dictionary with another extension leaves affix empty, which fails the readability test, and
    // the message then names the dictionary instead.
    QString affix = EnginePath;
    if (affix.isEmpty() && DictionaryPath.endsWith(QLatin1String(".dic"), Qt::CaseInsensitive))
        affix = DictionaryPath.left(DictionaryPath.size() - 4) + QStringLiteral(".aff");
    if (!QFileInfo(affix).isReadable() || !QFileInfo(DictionaryPath).isReadable() || holdsNulByte(affix)) {
        Unavailable = true;
        QString message = SpellText(TSpellText::ErrorLoadingDll, texts);
        message.replace(QLatin1String("%s"), affix.isEmpty() ? DictionaryPath : affix);
        throw ESpellError(message);
    }
    EnginePath = affix;
    {
        // m_hunspell is still empty here, so reset() does not call THunspellRelease. Replacing a
        // live engine inside this scope would make the deleter take the same non-recursive mutex
        // again and hang.
        std::lock_guard lock(engineLifeLock());
        m_hunspell.reset(new Hunspell(QFile::encodeName(affix).constData(), QFile::encodeName(DictionaryPath).constData()));
    }
    // Has to be known before the first add() or spell(), as words are encoded with it.
    m_encoding = QByteArray::fromStdString(m_hunspell->get_dict_encoding());

    // The user dictionary is made when missing; a folder we may not write to leaves it unmade, and
    // added words then last as long as the engine.
    QFile file(CustomDictionaryPath);
    if (file.open(QIODevice::ReadWrite | QIODevice::Text)) {
        while (!file.atEnd()) {
            const QString word = QString::fromUtf8(file.readLine()).trimmed();
            if (!word.isEmpty())
                m_hunspell->add(EncodeText(word, m_encoding).toStdString());
        }
    }
}

TCSAPISpeller::~TCSAPISpeller() = default;

bool TCSAPISpeller::IsCorrect(const QString &word)
{
    if (!m_hunspell)
        return true;
    return m_hunspell->spell(EncodeText(word, m_encoding).toStdString());
}

// Decides from the characters alone whether a word is skipped before hunspell is asked. A word of
// digits only, such as "2024", is skipped whatever the options say. The Roman test accepts
// capitals only: "XIV" passes, "xiv" does not.
bool TCSAPISpeller::ignoredByOptions(const QString &word) const
{
    bool hasDigit = false;
    bool allDigits = true;
    bool roman = true;
    for (const QChar c : word) {
        if (c.isDigit())
            hasDigit = true;
        else
            allDigits = false;
        if (!QStringLiteral("IVXLCDM").contains(c))
            roman = false;
    }
    if (allDigits)
        return true;
    // The second comparison keeps out scripts without case, whose words equal their own upper
    // case.
    if ((Options & spoIgnoreAllCaps) && word == word.toUpper() && word != word.toLower())
        return true;
    if ((Options & spoIgnoreMixedDigits) && hasDigit)
        return true;
    if ((Options & spoIgnoreRomanNumerals) && roman)
        return true;
    return false;
}

// Scans from the start of the buffer and returns at the first word to report, with its position
// and length in buffer units; without one, both outputs stay untouched. In "It's teh" the word
// "It's" (0 to 4) is accepted, then "teh" gives position 5 and length 3.
int TCSAPISpeller::check(const QString &buffer, int length, int &errorLength, int &errorPosition)
{
    m_replacement.clear();
    if (Unavailable || !m_hunspell)
        return srNoErrors;
    length = std::min<int>(length, int(buffer.size()));
    int pos = 0;
    while (pos < length) {
        while (pos < length && !isWordChar(buffer[pos]))
            ++pos;
        if (pos >= length)
            break;
        int end = pos;
        // An apostrophe belongs to the word only when a word character follows it within length:
        // "don't" stays whole, while "dogs' " ends before the apostrophe.
        while (end < length && (isWordChar(buffer[end]) ||
                                (isApostrophe(buffer[end]) && end + 1 < length && isWordChar(buffer[end + 1]))))
            ++end;
        const QString word = buffer.mid(pos, end - pos);
        int result = srNoErrors;
        // The order sets the precedence: ignored words win over both change lists, and the lists
        // win over the options and the dictionary, so even a correctly spelled word is replaced if
        // listed. Matching is case-sensitive.
        if (m_ignored.contains(word)) {
            result = srNoErrors;
        } else if (auto it = m_changeAlways.constFind(word); it != m_changeAlways.cend()) {
            m_replacement = it.value();
            result = srReturningChangeAlways;
        } else if (auto once = m_changeOnce.constFind(word); once != m_changeOnce.cend()) {
            m_replacement = once.value();
            result = srReturningChangeOnce;
        } else if (!ignoredByOptions(word) && !IsCorrect(word)) {
            result = srUnknownInputWord;
        }
        if (result != srNoErrors) {
            errorPosition = pos;
            errorLength = end - pos;
            m_errorWord = word;
            return result;
        }
        pos = end;
    }
    return srNoErrors;
}

int TCSAPISpeller::CheckStartingSentence(const QString &buffer, int length, int &errorLength,
                                         int &errorPosition)
{
    return check(buffer, length, errorLength, errorPosition);
}

// Same scan as for a starting sentence: no position is kept between calls, so it begins again at
// index 0 of the buffer it is given.
int TCSAPISpeller::CheckContinued(const QString &buffer, int length, int &errorLength, int &errorPosition)
{
    return check(buffer, length, errorLength, errorPosition);
}

void TCSAPISpeller::AddChangeOnce(const QString &word, const QString &replacement)
{
    if (!Unavailable)
        m_changeOnce.insert(word, replacement);
}

void TCSAPISpeller::AddChangeAlways(const QString &word, const QString &replacement)
{
    if (!Unavailable)
        m_changeAlways.insert(word, replacement);
}

// The running engine learns the word in the dictionary's encoding, and the file gets it in UTF-8,
// as the constructor reads it back. If the file cannot be opened, the word lasts only as long as
// the engine.
void TCSAPISpeller::AddToUserDictionary(const QString &word)
{
    if (Unavailable || !m_hunspell || word.isEmpty())
        return;
    m_hunspell->add(EncodeText(word, m_encoding).toStdString());
    QFile file(CustomDictionaryPath);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(word.toUtf8() + '\n');
}

void TCSAPISpeller::IgnoreAlways(const QString &word)
{
    if (!Unavailable)
        m_ignored.insert(word);
}

void TCSAPISpeller::GetSuggestions(const QString &word, QStringList &list)
{
    list.clear();
    if (Unavailable || !m_hunspell)
        return;
    for (const std::string &s : m_hunspell->suggest(EncodeText(word, m_encoding).toStdString())) {
        const QString suggestion = DecodeText(QByteArray::fromStdString(s), m_encoding);
        // Keeps hunspell's order and drops repeats.
        if (!list.contains(suggestion))
            list << suggestion;
    }
}
