/*
 * Looks Windows language ids up in one static table and converts text between encodings through
 * iconv. The name, code page and locale queries share findLanguage, and each has its own answer
 * for an id without a row. The text functions use convert with UTF-16LE as the wide side and take
 * its bytes straight from and into QString, which presumes a little-endian machine. No state is
 * kept between calls.
 */
#include "htmledit/proofing/Langs.h"

#include <iconv.h>

#include <cerrno>

namespace {

struct LangRow {
    TLanguage id;
    const char *locale; // BCP 47
    const char *abbrev;
    int codePage;
};

// The first matching row wins, whether the search is by id or by locale name. The ids are
// distinct, but es-ES stands twice, so that name leads to 1034 and never to 3082, while both ids
// lead to es-ES.
constexpr LangRow kLanguages[] = {
    {1025, "ar-SA", "ARA", 1256}, {1026, "bg-BG", "BGR", 1251}, {1027, "ca-ES", "CAT", 1252},
    {1028, "zh-TW", "CHT", 950},  {1029, "cs-CZ", "CSY", 1250}, {1030, "da-DK", "DAN", 1252},
    {1031, "de-DE", "DEU", 1252}, {1032, "el-GR", "ELL", 1253}, {1033, "en-US", "ENU", 1252},
    {1034, "es-ES", "ESP", 1252}, {1035, "fi-FI", "FIN", 1252}, {1036, "fr-FR", "FRA", 1252},
    {1037, "he-IL", "HEB", 1255}, {1038, "hu-HU", "HUN", 1250}, {1039, "is-IS", "ISL", 1252},
    {1040, "it-IT", "ITA", 1252}, {1041, "ja-JP", "JPN", 932},  {1042, "ko-KR", "KOR", 949},
    {1043, "nl-NL", "NLD", 1252}, {1044, "nb-NO", "NOR", 1252}, {1045, "pl-PL", "PLK", 1250},
    {1046, "pt-BR", "PTB", 1252}, {1048, "ro-RO", "ROM", 1250}, {1049, "ru-RU", "RUS", 1251},
    {1050, "hr-HR", "HRV", 1250}, {1051, "sk-SK", "SKY", 1250}, {1053, "sv-SE", "SVE", 1252},
    {1054, "th-TH", "THA", 874},  {1055, "tr-TR", "TRK", 1254}, {1058, "uk-UA", "UKR", 1251},
    {1060, "sl-SI", "SLV", 1250}, {1061, "et-EE", "ETI", 1257}, {1062, "lv-LV", "LVI", 1257},
    {1063, "lt-LT", "LTH", 1257}, {2052, "zh-CN", "CHS", 936},  {2055, "de-CH", "DES", 1252},
    {2057, "en-GB", "ENG", 1252}, {2058, "es-MX", "ESM", 1252}, {2060, "fr-BE", "FRB", 1252},
    {2064, "it-CH", "ITS", 1252}, {2067, "nl-BE", "NLB", 1252}, {2068, "nn-NO", "NON", 1252},
    {2070, "pt-PT", "PTG", 1252}, {3079, "de-AT", "DEA", 1252}, {3081, "en-AU", "ENA", 1252},
    {3082, "es-ES", "ESN", 1252}, {3084, "fr-CA", "FRC", 1252}, {4103, "de-LU", "DEL", 1252},
    {4105, "en-CA", "ENC", 1252}, {4108, "fr-CH", "FRS", 1252}, {5127, "de-LI", "DEC", 1252},
    {5129, "en-NZ", "ENZ", 1252}, {6153, "en-IE", "ENI", 1252}, {7177, "en-ZA", "ENS", 1252},
};

const LangRow *findLanguage(TLanguage id)
{
    for (const LangRow &row : kLanguages)
        if (row.id == id)
            return &row;
    return nullptr;
}

QByteArray iconvName(int codePage)
{
    // Code page 1200 is handled as UTF-8, in line with the UTF-8 row of the table behind
    // CharsetToCodePage; 1252 becomes CP1252.
    return codePage == 1200 ? QByteArray("UTF-8") : "CP" + QByteArray::number(codePage);
}

// Converts with iconv; false when iconv does not know one of the two names.
bool convert(const QByteArray &from, const QByteArray &to, const QByteArray &in, QByteArray &out)
{
    iconv_t cd = iconv_open(to.constData(), from.constData());
    // Leaves before out is touched, so the caller can retry with another name or fall back.
    if (cd == iconv_t(-1))
        return false;
    out.clear();
    // iconv wants a pointer to non-const input, so it gets a copy of its own.
    QByteArray input = in;
    char *inPtr = input.data();
    size_t inLeft = size_t(input.size());
    QByteArray buffer(int(inLeft) * 4 + 16, Qt::Uninitialized);
    // Each round moves the buffer's content to out and starts the buffer afresh, so a full buffer
    // (E2BIG) just means another round. After other errors inPtr and inLeft stand at the input
    // iconv could not take.
    while (inLeft > 0) {
        char *outPtr = buffer.data();
        size_t outLeft = size_t(buffer.size());
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer.constData(), buffer.size() - qsizetype(outLeft));
        if (r == size_t(-1) && errno != E2BIG) {
            if (inLeft == 0)
                break;
            // A byte or character the other side lacks: a question mark stands for it.
            out.append(to.startsWith("UTF-16") ? QByteArray("?\0", 2) : QByteArray("?"));
            // Without this step the same input would fail again and again. UTF-16 input gives up a
            // whole two-byte unit to stay aligned: when iconv rejects U+0436 in front of an a on
            // the way to CP1252, a question mark is written, two bytes are passed over and the a
            // is converted next.
            ++inPtr;
            --inLeft;
            if (from.startsWith("UTF-16") && inLeft > 0) {
                ++inPtr;
                --inLeft;
            }
        }
    }
    iconv_close(cd);
    return true;
}

} // namespace

QString GetLanguageName(TLanguage language, TLangOption option)
{
    const LangRow *row = findLanguage(language);
    if (!row)
        return QString();
    const QLocale locale(QString::fromLatin1(row->locale));
    switch (option) {
    case TLangOption::loLocalized:
        return QStringLiteral("%1 (%2)").arg(QLocale::languageToString(locale.language()),
                                             QLocale::territoryToString(locale.territory()));
    case TLangOption::loEnglish:
        return QLocale::languageToString(locale.language());
    case TLangOption::loNative: {
        QString name = locale.nativeLanguageName();
        // Some native names begin with a small letter, such as the French one. The test keeps
        // name[0] away from an empty string.
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        return name;
    }
    case TLangOption::loAbbrev:
        return QString::fromLatin1(row->abbrev);
    }
    return QString();
}

int GetLanguageCodePage(TLanguage language)
{
    const LangRow *row = findLanguage(language);
    return row ? row->codePage : 1252;
}

int GetLanguageCharset(TLanguage language)
{
    // An unknown id arrives here as 1252 and so gets 0, not the default. Each code page in the
    // present table has a case; a row with a new one would get 1 until a case is added.
    switch (GetLanguageCodePage(language)) {
    case 1252: return 0;
    case 1250: return 238;
    case 1251: return 204;
    case 1253: return 161;
    case 1254: return 162;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    case 874: return 222;
    case 932: return 128;
    case 936: return 134;
    case 949: return 129;
    case 950: return 136;
    default: return 1;
    }
}

QString AnsiToWideText(const QByteArray &text, int codePage)
{
    if (text.isEmpty())
        return QString();
    QByteArray out;
    if (!convert(iconvName(codePage), "UTF-16LE", text, out))
        convert("CP1252", "UTF-16LE", text, out);
    // Two bytes make one QChar, hence the halved size.
    return QString(reinterpret_cast<const QChar *>(out.constData()), out.size() / 2);
}

QByteArray WideToAnsiText(const QString &text, int codePage)
{
    if (text.isEmpty())
        return QByteArray();
    const QByteArray in(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QByteArray out;
    if (!convert("UTF-16LE", iconvName(codePage), in, out))
        convert("UTF-16LE", "CP1252", in, out);
    return out;
}

QByteArray EncodeText(const QString &text, const QByteArray &encoding)
{
    if (text.isEmpty())
        return QByteArray();
    // An empty name counts as UTF-8. Other names go to iconv as given, and one it does not know
    // ends in UTF-8 too, unlike WideToAnsiText, which falls back to CP1252.
    if (encoding.compare("UTF-8", Qt::CaseInsensitive) == 0 || encoding.isEmpty())
        return text.toUtf8();
    const QByteArray in(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QByteArray out;
    if (!convert("UTF-16LE", encoding, in, out))
        return text.toUtf8();
    return out;
}

QString DecodeText(const QByteArray &text, const QByteArray &encoding)
{
    if (text.isEmpty())
        return QString();
    // Malformed UTF-8 is left to Qt's decoder and does not get the question marks that convert
    // writes.
    if (encoding.compare("UTF-8", Qt::CaseInsensitive) == 0 || encoding.isEmpty())
        return QString::fromUtf8(text);
    QByteArray out;
    if (!convert(encoding, "UTF-16LE", text, out))
        return QString::fromUtf8(text);
    return QString(reinterpret_cast<const QChar *>(out.constData()), out.size() / 2);
}

QLocale LanguageLocale(TLanguage language)
{
    const LangRow *row = findLanguage(language);
    return row ? QLocale(QString::fromLatin1(row->locale)) : QLocale::c();
}

TLanguage LanguageFromLocaleName(const QString &name)
{
    QString wanted = name;
    // Brings the name into the table's form: de_DE.UTF-8 becomes de-DE.UTF-8, is cut at the dot to
    // de-DE and yields 1031. Only whole names match, so a bare de gives 0.
    wanted.replace(QLatin1Char('_'), QLatin1Char('-'));
    const qsizetype dot = wanted.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        wanted.truncate(dot);
    for (const LangRow &row : kLanguages)
        if (wanted.compare(QLatin1String(row.locale), Qt::CaseInsensitive) == 0)
            return row.id;
    return 0;
}

TLanguage SystemDefaultLanguage()
{
    const TLanguage id = LanguageFromLocaleName(QLocale::system().name());
    // No row has the id 0, so it can stand for "not found" here.
    return id ? id : TLanguage(1033);
}

QList<TLanguage> KnownLanguages()
{
    QList<TLanguage> ids;
    for (const LangRow &row : kLanguages)
        ids << row.id;
    // unique removes only neighbouring repeats, so the sort has to come first. The table is
    // ascending and free of repeats as it stands; these two steps keep the result so if rows are
    // added elsewhere.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}
