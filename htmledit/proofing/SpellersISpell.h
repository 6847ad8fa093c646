#pragma once
// The ispell engine: Debian's ispell as a child process in pipe mode ("ispell -a", terse).
//
// The installation: HKEY_LOCAL_MACHINE "\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\ispell.exe"
// value "Path" names the ispell folder; each sub-folder may hold an "ispell.ini" with one section per
// dictionary ("LangNo", "Cmd", "Charset", "Surrogate", "Flag"). "Cmd" gives the arguments of the
// ispell program ("%UniRed%ispell" in them stands for the ispell folder); the program itself is
// always the ispell found on the search path, started without a shell.
#include "htmledit/proofing/ISpell.h"
#include "htmledit/proofing/Spellers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QProcess;

struct TIspellDictionary {
    QString displayName; // the section's name, or the folder's when the section has none
    TLanguage language = 0;
    QString cmd;
    QString charset;
    QString surrogate;
    QString flag;   // the folder's name when missing
    QString folder; // full path of the sub-folder
};

// The ispell folder from the settings, with a final "/"; empty when the key is missing.
QString IspellBasePath();
// Every dictionary of every sub-folder's "ispell.ini" under basePath, folders by name, sections in
// file order.
std::vector<TIspellDictionary> ReadIspellDictionaries(const QString &basePath);
// The program and the arguments a "Cmd" value stands for: the arguments split as a shell would
// (without running one), "%UniRed%ispell" replaced in each by basePath without its final "/", a
// leading program name of ispell dropped, and "-a" added when missing.
QStringList IspellArguments(const QString &cmd, const QString &basePath);

class TISpeller : public TAbstractSpeller {
public:
    // Finds the dictionary and starts ispell; unavailable when there is no installation, no matching
    // dictionary, or ispell fails to start or to greet.
    TISpeller(TLanguage language, TSpellOptions options, TSpellChecker *checker);
    ~TISpeller() override;

    int CheckStartingSentence(const QString &buffer, int length, int &errorLength,
                              int &errorPosition) override;
    int CheckContinued(const QString &buffer, int length, int &errorLength, int &errorPosition) override;
    void AddChangeOnce(const QString &, const QString &) override {}
    void AddChangeAlways(const QString &word, const QString &replacement) override;
    void AddToUserDictionary(const QString &word) override;
    void IgnoreAlways(const QString &word) override;
    // Parses the last reply; the word is not used.
    void GetSuggestions(const QString &word, QStringList &list) override;
    QString GetReplacement() override { return m_replacement; }
    QString GetErrorWord() override { return m_errorWord; }

    // Whether ispell accepts the word (the last reply is kept for GetSuggestions).
    bool CheckWord(const QString &word);
    // The suggestions of a reply line ("& teh 3 0: the, tea, ten").
    static QStringList ParseSuggestions(const QString &reply);

    QString Cmd;
    QString Charset;
    QString Surrogate;
    QString Flag;
    QString BasePath;

private:
    bool start(const TIspellDictionary &dictionary);
    void sendLine(const QString &text);
    QString ask(const QString &word);
    void stop();
    int check(const QString &buffer, int length, int &errorLength, int &errorPosition);

    std::unique_ptr<QProcess> m_process;
    QByteArray m_encoding;
    TConvTable m_table;
    QStringList m_changeList; // word, replacement, word, replacement ...
    QString m_lastReply;
    QString m_replacement;
    QString m_errorWord;
};
