/*
 * Finds spelling dictionaries on disk, records them in the registry, and builds the list of
 * languages a user can choose from. The two Register functions write only where no entry exists
 * yet, so running them again keeps earlier settings. ListSpellLanguages collects proofing-tool
 * languages from the registry and then the ispell dictionaries, and ApplySpellListObj copies a
 * chosen item into a checker. Registration has to come before listing for new dictionaries to show
 * up.
 */
#include "htmledit/proofing/SpellLanguageList.h"

#include <algorithm>

#include "htmledit/proofing/Langs.h"
#include "htmledit/proofing/SpellersISpell.h"
#include "platform/os/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

int RegisterInstalledDictionaries(const QString &folder)
{
    const QString spelling = QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\%1\\Normal");
    int added = 0;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        // The file name alone decides the language: de_DE.dic gives 1031, while hyph_de_DE.dic
        // matches no locale and is passed over.
        const TLanguage language = LanguageFromLocaleName(file.completeBaseName());
        if (language == 0)
            continue;
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        const QString key = spelling.arg(language);
        // An existing non-empty entry stays. This also settles two files for one language, such as
        // de-DE.dic and de_DE.dic: the first in name order is written, and the second finds the
        // entry filled.
        if (reg.OpenKeyReadOnly(key) && !reg.ReadString(QStringLiteral("Dictionary")).isEmpty())
            continue;
        // The key may be open for reading only, so it is closed and opened again for writing, this
        // time created if absent.
        reg.CloseKey();
        if (!reg.OpenKey(key, true))
            continue;
        reg.WriteString(QStringLiteral("Dictionary"), file.absoluteFilePath());
        ++added;
    }
    return added;
}

namespace {

// The dictionaries Debian's ispell packages install, with their language and what ispell needs
// to read their words; others are listed by their own name (language 0).
struct KnownIspellDictionary {
    // Must equal the base name of the .hash file, including letter case.
    const char *name;
    const char *displayName;
    TLanguage language;
    const char *charset;
    // Appended directly to the dictionary name in the Cmd line, so a non-empty value has to begin
    // with a space.
    const char *extraArguments;
};
constexpr KnownIspellDictionary kKnownIspell[] = {
    {"american", "American", 1033, "iso-8859-1", " -T latin1"},
    {"british", "British", 2057, "iso-8859-1", " -T latin1"},
    {"ngerman", "Deutsch", 1031, "iso-8859-1", " -T latin1"},
    {"ogerman", "Deutsch (alt)", 1031, "iso-8859-1", " -T latin1"},
    {"swiss", "Schweizerdeutsch", 2055, "iso-8859-1", " -T latin1"},
    {"francais", "Fran\u00e7ais", 1036, "iso-8859-1", ""},
    {"espanol", "Espa\u00f1ol", 3082, "iso-8859-1", ""},
    {"italian", "Italiano", 1040, "iso-8859-1", ""},
    {"dutch", "Nederlands", 1043, "iso-8859-1", ""},
    {"portugues", "Portugu\u00eas", 2070, "iso-8859-1", ""},
    {"brazilian", "Portugu\u00eas (Brasil)", 1046, "iso-8859-1", ""},
    {"norsk", "Norsk", 1044, "iso-8859-1", ""},
    {"svenska", "Svenska", 1053, "iso-8859-1", ""},
    {"dansk", "Dansk", 1030, "iso-8859-1", ""},
    {"polish", "Polski", 1045, "iso-8859-2", ""},
    {"czech", "\u010ce\u0161tina", 1029, "iso-8859-2", ""},
};

// Read at the start of the registration to detect an existing installation and written at its end,
// so both places must use the same key.
const QString kIspellKey = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ispell.exe");

} // namespace

int RegisterInstalledIspellDictionaries(const QString &base, const QString &hashFolder)
{
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        // A non-empty Path means ispell is already set up; nothing is written then, neither files
        // nor registry.
        if (reg.OpenKeyReadOnly(kIspellKey) && !reg.ReadString(QStringLiteral("Path")).isEmpty())
            return 0;
    }
    // Known names first, so that an alias ("ndeutsch" for "ngerman") gives way to the name that
    // carries the language; "default" is the system's choice among the others.
    QStringList names;
    for (const QFileInfo &file :
         QDir(hashFolder).entryInfoList({QStringLiteral("*.hash")}, QDir::Files, QDir::Name)) {
        const QString name = file.completeBaseName();
        // The canonical path is empty for a link whose target is gone, which keeps dead links out.
        if (name != QLatin1String("default") && !file.canonicalFilePath().isEmpty())
            names << name;
    }
    const auto known = [](const QString &name) -> const KnownIspellDictionary * {
        for (const KnownIspellDictionary &d : kKnownIspell)
            if (name == QLatin1String(d.name))
                return &d;
        return nullptr;
    };
    // Being stable, the sort keeps name order within the known and the unknown group. If two known
    // names lead to one file, the alphabetically first is therefore used.
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString &a, const QString &b) { return known(a) && !known(b); });
    QStringList seen;
    int written = 0;
    for (const QString &name : names) {
        // Resolves links, so two names for one file give the same path and only the first gets a
        // folder.
        const QString canonical = QFileInfo(QDir(hashFolder).filePath(name + QStringLiteral(".hash"))).canonicalFilePath();
        if (seen.contains(canonical))
            continue;
        seen << canonical;
        const KnownIspellDictionary *d = known(name);
        // For ngerman the file reads [Deutsch], LangNo=1031, Charset=iso-8859-1 and Cmd=-a -d
        // ngerman -T latin1. A name outside the table becomes its own section title and gets
        // neither LangNo nor Charset.
        QString ini = QStringLiteral("[%1]\n").arg(d ? QString::fromUtf8(d->displayName) : name);
        if (d)
            ini += QStringLiteral("LangNo=%1\nCharset=%2\n").arg(d->language).arg(QLatin1String(d->charset));
        ini += QStringLiteral("Cmd=-a -d %1%2\n").arg(name, d ? QLatin1String(d->extraArguments) : QLatin1String(""));
        const QString folder = QDir(base).filePath(name);
        QFile file(QDir(folder).filePath(QStringLiteral("ispell.ini")));
        // The order matters: the folder must exist before the file can be opened in it. A failure
        // skips this dictionary and leaves it out of the count.
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(ini.toUtf8()) < 0)
            continue;
        ++written;
    }
    // Path is set last and only when some ini file was written. Set earlier, it would make the
    // check at the top turn away every later attempt, even if no dictionary had been stored.
    if (written == 0)
        return 0;
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(kIspellKey, true))
        return 0;
    reg.WriteString(QStringLiteral("Path"), QDir(base).absolutePath());
    return written;
}

int ListOfficeLanguages(std::vector<TSpellListObj> &list, TLangOption option)
{
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling")))
        return 0;
    TStringList names;
    reg.GetKeyNames(names);
    int count = 0;
    for (const QString &name : names.ToQStringList()) {
        bool ok = false;
        const uint id = name.toUInt(&ok);
        // Language subkeys are named by the decimal id, as in 1031. Other names are skipped, and
        // the upper limit keeps the cast below within 16 bits.
        if (!ok || id > 0xFFFF)
            continue;
        TSpellListObj item;
        item.Language = TLanguage(id);
        item.SpellerType = TSpellerType::sptMSOffice;
        item.Text = GetLanguageName(item.Language, option);
        // An id that GetLanguageName does not know is still offered, under its number.
        if (item.Text.isEmpty())
            item.Text = name;
        list.push_back(item);
        ++count;
    }
    return count;
}

int ListIspellDictionaries(std::vector<TSpellListObj> &list, TLangOption option)
{
    const QString base = IspellBasePath();
    if (base.isEmpty())
        return 0; // the engine would not start without the installation either
    int count = 0;
    for (const TIspellDictionary &d : ReadIspellDictionaries(base)) {
        TSpellListObj item;
        item.Command = d.cmd;
        item.Charset = d.charset;
        item.Surrogate = d.surrogate;
        item.Flag = d.flag;
        item.Language = d.language;
        item.SpellerType = TSpellerType::sptISpell;
        // The dictionary's own name serves when it has no language, and also, through the next
        // test, when its language is not in the table.
        item.Text = d.language != 0 ? GetLanguageName(d.language, option) : d.displayName;
        if (item.Text.isEmpty())
            item.Text = d.displayName;
        list.push_back(item);
        ++count;
    }
    return count;
}

std::vector<TSpellListObj> ListSpellLanguages(TLangOption option)
{
    std::vector<TSpellListObj> list;
    // Nothing is merged: a language found in both sources appears twice, told apart by
    // SpellerType.
    ListOfficeLanguages(list, option);
    ListIspellDictionaries(list, option);
    return list;
}

void ApplySpellListObj(TSpellChecker &checker, const TSpellListObj &item, TLangOption option)
{
    // The ispell fields are copied for every kind of item. ListOfficeLanguages does not fill them,
    // so choosing such an item replaces the command of an earlier ispell choice with the item's
    // initial values.
    checker.ISpellCommand = item.Command;
    checker.ISpellCharset = item.Charset;
    checker.ISpellSurrogate = item.Surrogate;
    checker.ISpellFlag = item.Flag;
    checker.Language = item.Language;
    checker.SpellerType = item.SpellerType;
    checker.ISpellDisplayName = item.Text;
    // Stored as passed; Text is not rebuilt from it, so it should be the option the list was made
    // with.
    checker.LangOption = option;
}
