#pragma once
// The proofing-tools engine: hunspell with a dictionary found through the settings registry.
//
// Settings (HKEY_LOCAL_MACHINE of platform/os/Registry):
//   "\SOFTWARE\Microsoft\Shared Tools\Proofing Tools\Spelling\<language id>\Normal"
//       "Dictionary" the hunspell .dic file; "Engine" its .aff file (empty: the .dic's name with .aff).
//       A language without a key of its own uses (id & 0x3FF) | 0x400, its primary language.
//   "\SOFTWARE\Microsoft\Shared Tools\Proofing Tools\Custom Dictionaries" value "1": the user
//       dictionary (one word a line, UTF-8), "CUSTOM.DIC" beside the main dictionary by default.
#include "htmledit/proofing/Spellers.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <memory>

class Hunspell;

// Frees an engine under the lock that every engine's making and freeing takes: libhunspell keeps a
// character table shared by all engines, counted and filled without a lock of its own, and the
// checker and the smart tags each make theirs on threads of their own.
struct THunspellRelease {
    void operator()(Hunspell *engine) const;
};

class TCSAPISpeller : public TAbstractSpeller {
public:
    // No settings key for the language: unavailable, silently. Dictionary files that cannot be
    // read: unavailable, and ESpellError "Error loading Spell DLL %s" with the affix file's path.
    TCSAPISpeller(TLanguage language, TSpellOptions options, TSpellChecker *checker);
    ~TCSAPISpeller() override;

    int CheckStartingSentence(const QString &buffer, int length, int &errorLength,
                              int &errorPosition) override;
    int CheckContinued(const QString &buffer, int length, int &errorLength, int &errorPosition) override;
    void AddChangeOnce(const QString &word, const QString &replacement) override;
    void AddChangeAlways(const QString &word, const QString &replacement) override;
    void AddToUserDictionary(const QString &word) override;
    void IgnoreAlways(const QString &word) override;
    void GetSuggestions(const QString &word, QStringList &list) override;
    QString GetReplacement() override { return m_replacement; }
    QString GetErrorWord() override { return m_errorWord; }

    QString EnginePath;
    QString DictionaryPath;
    QString CustomDictionaryPath;

    // Whether hunspell (or the user's dictionary) accepts the word, without the options or the
    // change lists.
    bool IsCorrect(const QString &word);

private:
    int check(const QString &buffer, int length, int &errorLength, int &errorPosition);
    bool ignoredByOptions(const QString &word) const;

    std::unique_ptr<Hunspell, THunspellRelease> m_hunspell;
    QByteArray m_encoding;
    QHash<QString, QString> m_changeOnce;
    QHash<QString, QString> m_changeAlways;
    QSet<QString> m_ignored;
    QString m_replacement;
    QString m_errorWord;
};
