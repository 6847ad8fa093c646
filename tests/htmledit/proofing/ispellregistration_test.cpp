// The system's ispell dictionaries made findable: one "ispell.ini" per dictionary, aliases once,
// an ispell folder the user set kept; the engine then checks with what was registered.
#include "htmledit/proofing/SpellLanguageList.h"
#include "htmledit/proofing/SpellersISpell.h"

#include "ProofingFixture.h"

#include <QFile>

using namespace proofing_test;

namespace {

const QString kIspellKey = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ispell.exe");

class IspellRegistration : public SettingsFolder {
protected:
    void SetUp() override
    {
        SettingsFolder::SetUp();
        hashes = path(QStringLiteral("lib"));
        QDir().mkpath(hashes);
        // As Debian's packages lay them out: real files, an alias, the system's default and a
        // dictionary of a name the program does not know.
        for (const char *name : {"american.hash", "ngerman.hash", "klingon.hash"}) {
            QFile f(hashes + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::link(hashes + QStringLiteral("/ngerman.hash"), hashes + QStringLiteral("/ndeutsch.hash")));
        ASSERT_TRUE(QFile::link(hashes + QStringLiteral("/american.hash"), hashes + QStringLiteral("/default.hash")));
    }
    QString hashes;
};

} // namespace

TEST_F(IspellRegistration, OneIniPerDictionaryAndTheFolderInTheSettings)
{
    const QString base = path(QStringLiteral("ispell"));
    EXPECT_EQ(RegisterInstalledIspellDictionaries(base, hashes), 3);
    EXPECT_EQ(QDir(IspellBasePath()).absolutePath(), QDir(base).absolutePath());
    std::vector<TIspellDictionary> found = ReadIspellDictionaries(IspellBasePath());
    ASSERT_EQ(found.size(), 3u);
    // Folders by name; the alias "ndeutsch" and "default" are not listed.
    EXPECT_EQ(found[0].flag, QStringLiteral("american"));
    EXPECT_EQ(found[0].language, 1033);
    EXPECT_EQ(found[0].charset, QStringLiteral("iso-8859-1"));
    EXPECT_EQ(found[0].cmd, QStringLiteral("-a -d american -T latin1"));
    EXPECT_EQ(found[1].displayName, QStringLiteral("klingon"));
    EXPECT_EQ(found[1].language, 0);
    EXPECT_EQ(found[1].cmd, QStringLiteral("-a -d klingon"));
    EXPECT_EQ(found[2].flag, QStringLiteral("ngerman"));
    EXPECT_EQ(found[2].language, 1031);

    // The language box lists them as ispell items.
    std::vector<TSpellListObj> items;
    EXPECT_EQ(ListIspellDictionaries(items, TLangOption::loEnglish), 3);
    EXPECT_EQ(items[1].Text, QStringLiteral("klingon"));
    EXPECT_EQ(items[1].SpellerType, TSpellerType::sptISpell);
}

TEST_F(IspellRegistration, AFolderTheUserSetIsKeptAndNoDictionariesWriteNothing)
{
    writeMachineValue(kIspellKey, QStringLiteral("Path"), path(QStringLiteral("own")));
    EXPECT_EQ(RegisterInstalledIspellDictionaries(path(QStringLiteral("ispell")), hashes), 0);
    EXPECT_EQ(readMachineValue(kIspellKey, QStringLiteral("Path")), path(QStringLiteral("own")));
    EXPECT_FALSE(QDir(path(QStringLiteral("ispell"))).exists());
}

TEST_F(IspellRegistration, NoDictionariesLeaveTheEngineWithoutInstallation)
{
    EXPECT_EQ(RegisterInstalledIspellDictionaries(path(QStringLiteral("ispell")), path(QStringLiteral("none"))), 0);
    EXPECT_EQ(readMachineValue(kIspellKey, QStringLiteral("Path")), QStringLiteral("<no key>"));
}

// With the system's real dictionaries: the registered American dictionary checks words with
// letters outside ASCII whole.
TEST_F(IspellRegistration, TheRegisteredSystemDictionaryChecks)
{
    ASSERT_GT(RegisterInstalledIspellDictionaries(path(QStringLiteral("ispell"))), 0)
        << "the ispell packages must be installed";
    TSpellChecker checker;
    checker.Options = 0;
    auto *engine = dynamic_cast<TISpeller *>(checker.GetSpeller(1033, TSpellerType::sptISpell));
    ASSERT_NE(engine, nullptr);
    ASSERT_FALSE(engine->Unavailable);
    int length = 0, position = 0;
    const QString text = QStringLiteral("a caf\u00e9 and a na\u00efve teh");
    EXPECT_EQ(engine->CheckStartingSentence(text, int(text.size()), length, position), srUnknownInputWord);
    EXPECT_EQ(engine->GetErrorWord(), QStringLiteral("teh"));
}
