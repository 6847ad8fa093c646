#include "htmledit/proofing/SpellLanguageList.h"

#include "htmledit/proofing/Langs.h"
#include "htmledit/proofing/SpellersISpell.h"
#include "platform/os/Registry.h"

#include <QDir>
#include <QFileInfo>

int RegisterInstalledDictionaries(const QString &folder)
{
    const QString spelling = QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\%1\\Normal");
    int added = 0;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        const TLanguage language = LanguageFromLocaleName(file.completeBaseName());
        if (language == 0)
            continue;
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        const QString key = spelling.arg(language);
        if (reg.OpenKeyReadOnly(key) && !reg.ReadString(QStringLiteral("Dictionary")).isEmpty())
            continue;
        reg.CloseKey();
        if (!reg.OpenKey(key, true))
            continue;
        reg.WriteString(QStringLiteral("Dictionary"), file.absoluteFilePath());
        ++added;
    }
    return added;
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
        if (!ok || id > 0xFFFF)
            continue;
        TSpellListObj item;
        item.Language = TLanguage(id);
        item.SpellerType = TSpellerType::sptMSOffice;
        item.Text = GetLanguageName(item.Language, option);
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
    ListOfficeLanguages(list, option);
    ListIspellDictionaries(list, option);
    return list;
}

void ApplySpellListObj(TSpellChecker &checker, const TSpellListObj &item, TLangOption option)
{
    checker.ISpellCommand = item.Command;
    checker.ISpellCharset = item.Charset;
    checker.ISpellSurrogate = item.Surrogate;
    checker.ISpellFlag = item.Flag;
    checker.Language = item.Language;
    checker.SpellerType = item.SpellerType;
    checker.ISpellDisplayName = item.Text;
    checker.LangOption = option;
}
