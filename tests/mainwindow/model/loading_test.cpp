// What the main window decides without widgets: settings file, bounds, database path, timers,
// first run, wizard results, shut-down texts, button rows, skins, the icon table and the prompter.
#include "core/qxPreferences.h"
#include "mainwindow/ButtonRow.h"
#include "mainwindow/FirstRun.h"
#include "mainwindow/FormLoading.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ShutDown.h"
#include "mainwindow/Skins.h"
#include "platform/os/Registry.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, because QFile::open makes files but not directories. Truncate
// makes a second call replace the old content, and a short write counts as failure, so the result
// is true only when every byte was accepted.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as an empty array, the same as a file of size 0. A comparison
// with non-empty bytes therefore also proves the file is there, while absence has to be tested
// with QFileInfo::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ----- settings and bounds ------------------------------------------------------------------------

TEST(LoadingSettings, UnreadableFileIsKeptAndDefaultsUsed)
{
    QTemporaryDir dir;
    // The text stops inside three open elements, so it is a file that exists but cannot be parsed,
    // which is a different outcome from no file at all.
    const QByteArray broken = "<?xml version=\"1.0\"?><settings><setting><skin type=\"string\">blue";
    ASSERT_TRUE(writeFile(dir.filePath("setting.xml"), broken));
    TqxPreferences prefs(dir.path() + u'/');
    // Receives the path under which the unreadable file was kept. The check after Save reads from
    // it, so it must not be the path that Save writes.
    QString kept;
    EXPECT_EQ(plat::LoadPreferences(prefs, kept), plat::PreferencesLoad::Unreadable);
    EXPECT_EQ(prefs.GetSkin(), "black");
    // The first save of the defaults cannot lose what the user had.
    prefs.Save();
    EXPECT_EQ(readFile(kept), broken);

    // This folder was never created, so there is nothing to keep. The same string is passed in
    // again, still holding the path from the first call, which shows that a Missing result clears
    // it.
    TqxPreferences missing(dir.path() + QStringLiteral("/none/"));
    EXPECT_EQ(plat::LoadPreferences(missing, kept), plat::PreferencesLoad::Missing);
    EXPECT_TRUE(kept.isEmpty());
}

// One start of the window. The fields run width, height, top, left, whereas QRect takes left, top,
// width, height: the stored 800, 600, 50, 60 is expected as QRect(60, 50, 800, 600).
struct BoundsCase {
    const char *name;
    int width, height, top, left; // stored settings
    QRect expected;
};
// googletest finds this overload through the argument's type and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const BoundsCase &c, std::ostream *os) { *os << c.name; }
class WindowBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(WindowBounds, ZeroSettingsTakeTheWorkArea)
{
    const BoundsCase &c = GetParam();
    // Nothing is loaded or saved here, so the folder need not exist; the object serves as a plain
    // holder of the four numbers.
    TqxPreferences prefs(QStringLiteral("/nonexistent/"));
    prefs.SetQuillboxWidth(c.width);
    prefs.SetQuillboxHeight(c.height);
    prefs.SetQuillboxTop(c.top);
    prefs.SetQuillboxLeft(c.left);
    // The work area starts at (10, 20) rather than the origin, so a left or top taken from it can
    // be told apart from a stored 0 passed through unchanged.
    EXPECT_EQ(plat::WindowBounds(prefs, QRect(10, 20, 1200, 900)), c.expected);
    // WindowBounds also writes what it settled on back into the settings: with OnlyWidthMissing
    // the stored width goes from 0 to 1200.
    EXPECT_EQ(prefs.GetQuillboxWidth(), c.expected.width());
}

// Each value falls back by itself. With only the width at 0, the 1200 comes from the work area
// while 600, 50 and 60 stay as stored. The case names become part of the test names, so they must
// be unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Settings, WindowBounds,
                         ::testing::Values(BoundsCase{"FirstStart", 0, 0, 0, 0, QRect(10, 20, 1200, 900)},
                                           BoundsCase{"Stored", 800, 600, 50, 60, QRect(60, 50, 800, 600)},
                                           BoundsCase{"OnlyWidthMissing", 0, 600, 50, 60, QRect(60, 50, 1200, 600)}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LoadingSettings, InstallationIdIsMadeOnce)
{
    TqxPreferences prefs(QStringLiteral("/nonexistent/"));
    // The result tells whether an id was made by this call: true on settings without one, false on
    // the second call, which must leave the existing id alone.
    ASSERT_TRUE(plat::EnsureInstallationId(prefs));
    const QString id = prefs.GetQuillboxId();
    // The accepted form is a braced GUID in upper case, with groups of 8, 4, 4, 4 and 12 hex
    // digits. The anchors reject anything before or after it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$")).match(id).hasMatch())
        << id.toStdString();
    EXPECT_FALSE(plat::EnsureInstallationId(prefs));
    EXPECT_EQ(prefs.GetQuillboxId(), id);
}

TEST(LoadingSettings, TimerIntervals)
{
    // The mark-read delay is given in seconds and returned in milliseconds, so 2 becomes 2000.
    // Zero does not become a zero interval but a short one of 100 ms.
    EXPECT_EQ(plat::MarkReadInterval(0), 100);
    EXPECT_EQ(plat::MarkReadInterval(2), 2000);
    // Minutes to milliseconds: 30 * 60 * 1000 = 1800000. Here a zero stays 0, unlike the mark-read
    // delay.
    EXPECT_EQ(plat::MinutesInterval(30), 1800000);
    EXPECT_EQ(plat::MinutesInterval(0), 0);
}

// ----- database path ----------------------------------------------------------------------------

struct DatabaseCase {
    // Also used as the test name suffix, so it has to be unique within the suite.
    const char *name;
    const char *lastAccessed; // "" none; "other" an existing file; "missing"; "empty" a file of size 0
    bool documentsHasOne;
    // A label, not a path: the temporary folder is known only at run time, so the test turns it
    // into the full path just before comparing.
    const char *expected;     // "other" or "documents"
    bool mustCreate;
};
void PrintTo(const DatabaseCase &c, std::ostream *os) { *os << c.name; }
class DatabasePath : public ::testing::TestWithParam<DatabaseCase> {};

TEST_P(DatabasePath, FallsBackToTheDocumentsFolder)
{
    const DatabaseCase &c = GetParam();
    QTemporaryDir dir;
    const QString documents = dir.path() + QStringLiteral("/Documents/");
    QDir().mkpath(documents);
    // Lies outside the documents folder, so a result pointing here can only come from the stored
    // path and not from the default.
    const QString other = dir.filePath(QStringLiteral("other.db"));
    const QString last = QString::fromLatin1(c.lastAccessed);
    QString stored;
    if (last == QLatin1String("other")) {
        // The file is not a usable database. A size above 0 is enough for the path to be accepted
        // without asking for creation.
        writeFile(other, "SQLite format 3");
        stored = other;
    } else if (last == QLatin1String("missing")) {
        // The path is stored but the file is never written, which stands for a database that was
        // moved or deleted since the last run.
        stored = dir.filePath(QStringLiteral("gone.db"));
    } else if (last == QLatin1String("empty")) {
        writeFile(other, "");
        stored = other;
    }
    if (c.documentsHasOne)
        writeFile(documents + QStringLiteral("quillbox.db"), "SQLite format 3");
    // An output argument. It starts as false, so the cases that expect true depend on
    // ResolveDatabasePath setting it.
    bool mustCreate = false;
    const QString path = plat::ResolveDatabasePath(stored, documents, mustCreate);
    EXPECT_EQ(path, QString::fromLatin1(c.expected) == QLatin1String("other") ? other
                                                                              : documents + QStringLiteral("quillbox.db"));
    EXPECT_EQ(mustCreate, c.mustCreate);
}

// The stored path wins whenever its file exists, even at size 0: StoredEmpty keeps "other" and
// asks for creation there although the documents folder has a database. A stored path whose file
// is gone is dropped in favour of quillbox.db in the documents folder, and creation is asked for
// only if that is absent too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatabasePath,
    ::testing::Values(DatabaseCase{"NoneStored", "", true, "documents", false},
                      DatabaseCase{"NoneAnywhere", "", false, "documents", true},
                      DatabaseCase{"StoredExists", "other", false, "other", false},
                      DatabaseCase{"StoredMissing", "missing", true, "documents", false},
                      DatabaseCase{"StoredMissingAndNoDefault", "missing", false, "documents", true},
                      DatabaseCase{"StoredEmpty", "empty", true, "other", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DatabasePath, CreatedFromTheEmptyDatabaseWithDbExtension)
{
    QTemporaryDir dir;
    // The empty database is looked for one level above the program folder: "desktop client/" is
    // taken off the end and clean.db put in its place.
    const QString clean = plat::CleanDatabaseFile(QStringLiteral(QB_DIST_DIR "/desktop client/"));
    EXPECT_EQ(clean, QStringLiteral(QB_DIST_DIR "/clean.db"));
    ASSERT_TRUE(writeFile(dir.filePath("mine.db"), "")); // an empty file is replaced
    EXPECT_EQ(plat::CreateDatabaseFile(dir.filePath("mine.db"), clean), dir.filePath("mine.db"));
    // Equal sizes show that the clean file was copied over the empty one, since the target had 0
    // bytes before the call.
    EXPECT_EQ(QFileInfo(dir.filePath("mine.db")).size(), QFileInfo(clean).size());
    // An extension other than .db is kept and .db is added after it. The file made can thus differ
    // from the one asked for, and a caller has to go on with the returned path.
    EXPECT_EQ(plat::CreateDatabaseFile(dir.filePath("mine.sqlite"), clean), dir.filePath("mine.sqlite.db"));
}

// ----- first run ----------------------------------------------------------------------------------

class FirstRunFiles : public ::testing::Test {
protected:
    // Builds a small installation with different content in each file, so a file copied to the
    // wrong place shows up in the comparisons. clean.db sits beside the program folder, not inside
    // it. No engines.xml is written, which the copy test relies on. The folder strings end in a
    // slash because paths are formed by plain concatenation.
    void SetUp() override
    {
        m_folders.programFolder = m_dir.path() + QStringLiteral("/install/desktop client/");
        m_folders.dataFolder = m_dir.path() + QStringLiteral("/home/data/orlith/quillbox/");
        m_folders.documentsFolder = m_dir.path() + QStringLiteral("/home/Documents/");
        writeFile(m_dir.path() + QStringLiteral("/install/clean.db"), "clean");
        writeFile(m_folders.programFolder + QStringLiteral("setting_default.xml"), "defaults");
        writeFile(m_folders.programFolder + QStringLiteral("dictionary/dictionary.dat"), "words");
        writeFile(m_folders.programFolder + QStringLiteral("skins/black/main.skn"), "[colours]");
        writeFile(m_folders.programFolder + QStringLiteral("publish/templates/Plain.templ"), "<!--QUILLBOX");
        writeFile(m_folders.programFolder + QStringLiteral("languagecodes.rtf"), "{\\rtf1 codes}");
    }
    // googletest makes a new fixture object for each test, so each one gets its own tree, and
    // QTemporaryDir removes it again on destruction.
    QTemporaryDir m_dir;
    plat::FirstRunFolders m_folders;
};

TEST_F(FirstRunFiles, CopiesWhatIsMissingAndNeverOverwrites)
{
    plat::PrepareUserFolders(m_folders);
    EXPECT_TRUE(QFileInfo(m_folders.documentsFolder + QStringLiteral("Quillbox")).isDir());
    // Written after the folders are prepared but before the defaults are copied, so that
    // setting_default.xml meets an existing setting.xml and has to leave it alone.
    writeFile(m_folders.dataFolder + QStringLiteral("setting.xml"), "mine");
    plat::CopyDefaultFiles(m_folders);
    // The database changes its name on the way: clean.db of the installation becomes quillbox.db
    // directly in the documents folder, not in the Quillbox folder below it.
    EXPECT_EQ(readFile(m_folders.documentsFolder + QStringLiteral("quillbox.db")), "clean");
    EXPECT_EQ(readFile(m_folders.dataFolder + QStringLiteral("setting.xml")), "mine");
    EXPECT_EQ(readFile(m_folders.dataFolder + QStringLiteral("dictionary/dictionary.dat")), "words");
    EXPECT_EQ(readFile(m_folders.dataFolder + QStringLiteral("skins/black/main.skn")), "[colours]");
    EXPECT_EQ(readFile(m_folders.dataFolder + QStringLiteral("publish/templates/Plain.templ")), "<!--QUILLBOX");
    EXPECT_EQ(readFile(m_folders.dataFolder + QStringLiteral("languagecodes.rtf")), "{\\rtf1 codes}");
    EXPECT_FALSE(QFileInfo::exists(m_folders.dataFolder + QStringLiteral("engines.xml"))); // none installed
}

TEST_F(FirstRunFiles, WizardResultsAreAdoptedWithOrWithoutBlogAccounts)
{
    plat::PrepareUserFolders(m_folders);
    const QString wizard = m_folders.dataFolder + QStringLiteral("wizard/");
    EXPECT_FALSE(plat::AdoptWizardFiles(m_folders.dataFolder)); // nothing written yet
    writeFile(wizard + QStringLiteral("vocabase.txt"), "words;1");
    writeFile(wizard + QStringLiteral("setting.xml"), "wizard settings");
    // An older settings file is in place on purpose. Adopting replaces it, the opposite of
    // CopyDefaultFiles, which keeps what the user has.
    writeFile(m_folders.dataFolder + QStringLiteral("setting.xml"), "old");
    EXPECT_TRUE(plat::AdoptWizardFiles(m_folders.dataFolder));
    EXPECT_EQ(readFile(m_folders.dataFolder + QStringLiteral("setting.xml")), "wizard settings");
    // The blog accounts are optional: without blogs_setting.xml the adoption still succeeds, and
    // no empty file is left in its place.
    EXPECT_FALSE(QFileInfo::exists(m_folders.dataFolder + QStringLiteral("blogs_setting.xml")));
    writeFile(wizard + QStringLiteral("blogs_setting.xml"), "blogs");
    EXPECT_TRUE(plat::AdoptWizardFiles(m_folders.dataFolder));
    EXPECT_EQ(readFile(m_folders.dataFolder + QStringLiteral("blogs_setting.xml")), "blogs");
}

TEST(FirstRun, WizardIsLookedForBesideTheProgramFolderWithoutMovingTheCurrentFolder)
{
    const QString before = QDir::currentPath();
    // The last folder of the program path is replaced: "desktop client/" goes and
    // "wizard/quillboxwizard" comes in beside it.
    EXPECT_EQ(plat::WizardLauncher::WizardProgram(QStringLiteral("/opt/qb/desktop client/")),
              "/opt/qb/wizard/quillboxwizard");
    plat::WizardLauncher launcher;
    // Starting a program that is not there has to fail through the return value and leave the
    // launcher idle. The test expects that nothing is installed under /opt/qb on the machine
    // running it.
    EXPECT_FALSE(launcher.Start(QStringLiteral("/opt/qb/wizard/quillboxwizard"), QStringLiteral("/x.db")));
    EXPECT_FALSE(launcher.Running());
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(FirstRun, OldRegistryValuesMoveIntoTheSettings)
{
    mwtest::TempHome home;
    {
        TRegistry registry;
        // The second argument allows the key to be created. The block around this object closes it
        // before the migration opens the same key.
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\software\\orlith\\quillbox\\"), true));
        // Flags are stored as integers: 1 arrives in the settings as true and the 0 of the next
        // value as false, while the download day is carried over as the number 12.
        registry.WriteInteger(QStringLiteral("wizard"), 1);
        registry.WriteInteger(QStringLiteral("ShowDownloadFeedsNowDialog"), 0);
        registry.WriteInteger(QStringLiteral("DownloadDay"), 12);
    }
    // The settings folder has to exist before the migration, which saves its result there.
    QDir().mkpath(home.dataFolder());
    TqxPreferences prefs(home.dataFolder());
    EXPECT_TRUE(plat::MigrateRegistrySettings(prefs));
    EXPECT_TRUE(prefs.GetHasWizardBeenRun());
    EXPECT_FALSE(prefs.GetShowDownloadFeedsNowDialog());
    EXPECT_EQ(prefs.GetDownloadDay(), 12);
    TRegistry registry;
    // Opened without permission to create, so success shows that the key itself is still there and
    // only the migrated value was removed.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\software\\orlith\\quillbox\\"), false));
    EXPECT_FALSE(registry.ValueExists(QStringLiteral("wizard")));
    // Saved: a new settings object reads the values.
    TqxPreferences reread(home.dataFolder());
    // Has to succeed before the value is checked, otherwise the check would look at defaults
    // instead of the saved file.
    ASSERT_TRUE(reread.Load());
    EXPECT_TRUE(reread.GetHasWizardBeenRun());
}

// ----- shut-down ----------------------------------------------------------------------------------

TEST(ShutDown, UnpublishedReminderListsWhatThereIs)
{
    // With nothing unpublished the text is empty, so a caller can tell from it that there is
    // nothing to ask.
    EXPECT_EQ(plat::UnpublishedText(0, 0), "");
    // Items switch between singular and plural, while comments use the fixed form "comment[s]".
    // The lines are separated by a bare \r, and a count of 0 leaves its line out altogether.
    EXPECT_EQ(plat::UnpublishedText(1, 0),
              "You have: \r\r    1 item\r\rthat you have not published. Do you want to publish now?");
    EXPECT_EQ(plat::UnpublishedText(2, 0),
              "You have: \r\r    2 items\r\rthat you have not published. Do you want to publish now?");
    EXPECT_EQ(plat::UnpublishedText(0, 1),
              "You have: \r\r    1 comment[s]\r\rthat you have not published. Do you want to publish now?");
    EXPECT_EQ(plat::UnpublishedText(3, 4),
              "You have: \r\r    3 items\r    4 comment[s]\r\rthat you have not published. Do you want to publish now?");
}

TEST(ShutDown, UploadOnlyForASharingUserWithAName)
{
    // Starts from the one combination that uploads and then takes away one condition at a time, so
    // each of the three is shown to be necessary by itself.
    EXPECT_TRUE(plat::UploadAtExit(true, true, QStringLiteral("me")));
    EXPECT_FALSE(plat::UploadAtExit(true, true, QString()));
    EXPECT_FALSE(plat::UploadAtExit(false, true, QStringLiteral("me")));
    EXPECT_FALSE(plat::UploadAtExit(true, false, QStringLiteral("me")));
    // Pins the number of shut-down steps; adding or removing one means changing this number as
    // well.
    EXPECT_EQ(plat::ClosingSteps(QStringLiteral("S")).size(), 7);
}

// ----- button rows --------------------------------------------------------------------------------

struct RowCase {
    const char *name;
    // A combination of pb flags. Bits that stand for no button are allowed and add nothing.
    int buttons;
    QStringList captions; // right to left
    std::vector<int> lefts;
};
void PrintTo(const RowCase &c, std::ostream *os) { *os << c.name; }
class ButtonRows : public ::testing::TestWithParam<RowCase> {};

// The row is 274 wide. The first button lands at 199 and each further one 80 to the left: 119, 39,
// -41, -121.
TEST_P(ButtonRows, PlacedFromTheRightEdge)
{
    QStringList captions;
    std::vector<int> lefts;
    for (const auto &place : plat::PlaceButtons(GetParam().buttons, 274)) {
        captions << place.caption;
        lefts.push_back(place.left);
    }
    EXPECT_EQ(captions, GetParam().captions);
    EXPECT_EQ(lefts, GetParam().lefts);
}

// The order comes from the function, since or-ed flags carry none: No stands rightmost, then Yes,
// Ok, Cancel and All. With 0xFF the row is wider than the space and the last two positions go
// negative; they are neither clamped nor dropped.
INSTANTIATE_TEST_SUITE_P(
    Sets, ButtonRows,
    ::testing::Values(RowCase{"YesNo", plat::pbYes | plat::pbNo, {"No", "Yes"}, {199, 119}},
                      RowCase{"Ok", plat::pbOk, {"Ok"}, {199}},
                      RowCase{"All", 0xFF, {"No", "Yes", "Ok", "Cancel", "All"}, {199, 119, 39, -41, -121}},
                      RowCase{"None", 0, {}, {}},
                      RowCase{"UnknownBitsOnly", 16 | 32, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// ----- skins --------------------------------------------------------------------------------------

TEST(Skins, FilesAreFoundBelowTheSkinFolderAndTheLastDialogSkinWins)
{
    QTemporaryDir dir;
    const QString folder = plat::SkinFolder(dir.path() + u'/', QStringLiteral("black"));
    // The skin folder does not exist yet at this point, so a missing folder has to give an empty
    // list and not an error.
    EXPECT_TRUE(plat::ReadSkins(folder).mainSkins.isEmpty());
    // Two dialog skins in sibling folders compete. The one in b is expected, so the choice must
    // follow the folder order and not the moment of creation.
    writeFile(folder + QStringLiteral("a/dialogs.skn"), "");
    writeFile(folder + QStringLiteral("b/dialogs.skn"), "");
    writeFile(folder + QStringLiteral("main.skn"), "[colours]\ncolour1=#102030\n");
    const plat::SkinFiles files = plat::ReadSkins(folder);
    // The dialog skins are kept apart: although they also end in .skn, they must not show up among
    // the main skins.
    EXPECT_EQ(files.mainSkins, QStringList{folder + QStringLiteral("main.skn")});
    EXPECT_EQ(files.dialogSkin, folder + QStringLiteral("b/dialogs.skn"));
    // A colour set with a colour missing is not taken.
    EXPECT_FALSE(plat::LoadSkinColours(folder + QStringLiteral("main.skn")).loaded);
}

TEST(Skins, InstalledSkinHasItsWholeColourSet)
{
    const plat::SkinColours colours =
        plat::LoadSkinColours(QStringLiteral(QB_DIST_DIR "/desktop client/skins/black/main.skn"));
    // Stops here when loading failed, because the colours compared next would mean nothing.
    ASSERT_TRUE(colours.loaded);
    EXPECT_NE(colours.Colour(1), colours.Colour(10));
}

TEST(Skins, RowHeightFollowsTheFont)
{
    // The sign of the font height makes no difference: -11 and 11 at the same scale both give 19.
    EXPECT_EQ(plat::RowHeight(-11, 0.75), 19);
    EXPECT_EQ(plat::RowHeight(11, 0.75), 19);
    EXPECT_EQ(plat::RowHeight(-16, 1.0), 32);
    // The two-letter prefix is removed whatever its case, and the rest keeps its own spelling:
    // "TBhistory" becomes "history", not "History".
    EXPECT_EQ(plat::ButtonGlyphBase(QStringLiteral("tbReadList")), "ReadList");
    EXPECT_EQ(plat::ButtonGlyphBase(QStringLiteral("TBhistory")), "history");
}

// ----- icon table ---------------------------------------------------------------------------------

TEST(IconTable, EveryRowIsInstalled)
{
    const auto rows = plat::ReadIconTable(QStringLiteral(QB_SOURCE_DIR "/platform/ui/IconTable.txt"));
    // Guards the loop below: a table that could not be read would give no rows, and a loop over
    // nothing would pass.
    ASSERT_GE(rows.size(), 27u);
    // This folder is shared state outside the test, so it is set back at the end. The loop uses
    // EXPECT and not ASSERT, so a missing icon cannot leave the test before that reset.
    plat::SetIconFolder(QStringLiteral(QB_DIST_DIR "/desktop client/icons"));
    for (const plat::IconRow &row : rows)
        EXPECT_TRUE(QFileInfo(plat::IconFile(row.list, row.index)).isFile())
            << row.list.toStdString() << ' ' << row.index;
    plat::SetIconFolder(QString());
}

// ----- prompter -----------------------------------------------------------------------------------

TEST(Prompter, ScriptedAnswersThenDefaults)
{
    // For as long as this object lives, questions asked through plat::Prompter() and the helper
    // functions end up in its record instead of on the screen.
    plat::ScopedPrompter prompter;
    // The scripted answer is No while the request's default is Yes, so mrNo in the first check can
    // only have come from the queue.
    prompter->Queue(plat::mrNo, false);
    plat::PromptRequest request;
    request.text = QStringLiteral("Sure?");
    request.buttons = plat::pbYes | plat::pbNo;
    request.defaultButton = plat::pbYes;
    request.hasShowAgain = true;
    EXPECT_EQ(plat::Prompter().Ask(request), plat::mrNo);
    // Ask writes the "show again" choice back into the request, so the caller's object has to
    // outlive the call and be read afterwards.
    EXPECT_FALSE(request.showAgain);
    // The queue is used up by now, so the answer follows the default button: pbNo gives mrNo.
    EXPECT_EQ(plat::AskQuestion(QStringLiteral("Again?"), plat::pbYes | plat::pbNo, plat::pbNo), plat::mrNo);
    plat::ShowWarning(QStringLiteral("Careful"));
    // The warning is recorded as well, after the two questions. The count must hold before element
    // 2 is touched, as an index past the end would be undefined behaviour.
    ASSERT_EQ(prompter->asked.size(), 3u);
    EXPECT_EQ(prompter->asked[2].title, "Warning");
    EXPECT_EQ(prompter->asked[2].kind, plat::PromptKind::Warning);
}

} // namespace
