#pragma once
// The languages both engines offer, as the language combo box lists them.
#include "htmledit/proofing/Spellers.h"

#include <QString>
#include <QStringList>

#include <vector>

// One item of the list: what configuring a checker with it takes.
struct TSpellListObj {
    QString Text; // what the item shows
    QString Command;
    QString Charset;
    QString Surrogate;
    QString Flag;
    TLanguage Language = 0;
    TSpellerType SpellerType = TSpellerType::sptMSOffice;
};

// Registers the hunspell dictionaries of the folder ("<locale>.dic", such as "en_US.dic") under
// the language keys the engine reads, so that installed dictionaries are found; a language that has
// a dictionary registered already keeps it. Returns how many were added.
int RegisterInstalledDictionaries(const QString &folder = QStringLiteral("/usr/share/hunspell"));
// Makes the ispell dictionaries of the system ("<name>.hash" in hashFolder) findable by the ispell
// engine: one sub-folder of base per dictionary with its "ispell.ini", and base as the ispell folder
// of the settings. An ispell folder set already is kept (its own "ispell.ini" files decide); aliases
// of one dictionary are listed once. Returns how many were written.
int RegisterInstalledIspellDictionaries(const QString &base,
                                        const QString &hashFolder = QStringLiteral("/usr/lib/ispell"));

// The numeric sub-keys of HKEY_LOCAL_MACHINE "\SOFTWARE\Microsoft\Shared Tools\Proofing Tools\Spelling",
// each shown by its language's name. Returns the count.
int ListOfficeLanguages(std::vector<TSpellListObj> &list, TLangOption option);
// The dictionaries of the ispell folder's "ispell.ini" files, shown by their language's name, or by
// the section's name for language 0. Returns the count. Without an ispell installation nothing is
// listed.
int ListIspellDictionaries(std::vector<TSpellListObj> &list, TLangOption option);
// Both lists, Office languages first.
std::vector<TSpellListObj> ListSpellLanguages(TLangOption option);
// Configures the checker with the item (the item's text becomes the ispell display name).
void ApplySpellListObj(TSpellChecker &checker, const TSpellListObj &item, TLangOption option);
