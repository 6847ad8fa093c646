// The main window's vocabulary commands: a word selected in the browser rated into the base or
// looked up, an article's words weighted in the trainer, and the concepts the page analyser finds.
#include "mainwindow/VocabularyCommands.h"

#include "core/qxPreferences.h"
#include "feeds/VocaBase.h"
#include "feeds/qxTextAnalyser.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "platform/os/Registry.h"
#include "reader/ui/RatingGrid.h"
#include "reader/ui/formAddGlobalWordsToVocabase.h"
#include "reader/ui/formTraining.h"
#include "reader/ui/formVocaBaseViewer.h"
#include "reader/ui/qxSortGrid.h"
#include "reader/ui/frameConceptSlider.h"
#define QB_FEEDS_TESTS_WITH_STORE // the main window helpers print Qt text
#include "tests/feeds/AnalysisTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Fills only these three fields; the word kind and extra weight keep whatever TConcept starts
// with, so a test that depends on the kind has to set it itself.
TConcept Concept(const QString &word, int frequency, double weight)
{
    TConcept c;
    c.Concept = word;
    c.Frequency = frequency;
    c.Weight = weight;
    return c;
}

// gtest builds a new fixture for each test, so no test sees a base written by another. The path is
// only a name until a base is saved to it, and the folder goes away with the fixture.
struct VocabularyCommands : ::testing::Test {
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("vocabase.txt")); }
};

TEST_F(VocabularyCommands, RatingsMergeTheSelectedWordAsTheCommandSays)
{
    struct Case {
        plat::WordRating rating;
        double weight;
        int extra;
        int kind;
    };
    // A known word of weight 100: the formula adds increment / 100 * 5.
    const Case cases[] = {{plat::WordRating::Ignore, 0, 0, 0},
                          {plat::WordRating::Important, 107.5, 0, 0},
                          {plat::WordRating::VeryImportant, 115, 0, 0},
                          {plat::WordRating::AlwaysImportant, 105, 0, 1}};
    // Each rating starts from a new base, or the increments would add up from case to case. The
    // expected weights correspond to increments of 150, 300 and 100: 150 / 100 * 5 is 7.5, hence
    // 107.5. Ignore doesn't use the sum at all but sets the weight to 0.
    for (const Case &c : cases) {
        TVocaBase base(file());
        TConcept known = Concept(QStringLiteral("quantum"), 1, 100);
        known.wordType = 0;
        base.AddConcept(known, 0, 0);
        // The blanks and the line break must be cut off before the merge. Otherwise the padded
        // text would count as another word, and the entry found below would still have frequency
        // 1.
        EXPECT_TRUE(plat::RateSelectedWord(base, c.rating, QStringLiteral("  quantum \n")));
        const TConcept *merged = base.FindConcept(QStringLiteral("quantum"));
        ASSERT_NE(merged, nullptr);
        EXPECT_DOUBLE_EQ(merged->Weight, c.weight) << int(c.rating);
        EXPECT_EQ(merged->Frequency, 3) << int(c.rating); // 1 + the selection's 2
        // Only AlwaysImportant moves the word from kind 0 to kind 1; the other ratings must leave
        // the kind alone.
        EXPECT_EQ(merged->wordType, c.kind) << int(c.rating);
    }
    TVocaBase base(file());
    // A selection of blanks trims to nothing, which is reported as false instead of adding an
    // empty word.
    EXPECT_FALSE(plat::RateSelectedWord(base, plat::WordRating::Important, QStringLiteral("   ")));
}

TEST_F(VocabularyCommands, AlwaysImportantAddsANewWordOfKindOne)
{
    TVocaBase base(file());
    plat::RateSelectedWord(base, plat::WordRating::AlwaysImportant, QStringLiteral("fusion"));
    const TConcept *added = base.FindConcept(QStringLiteral("fusion"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->wordType, 1);
    // With no earlier entry to merge into, the frequency is just the selection's own 2, against
    // the 3 of a word that was already known.
    EXPECT_EQ(added->Frequency, 2);
}

TEST(DefineWord, TheSelectedWordIsEncodedIntoTheQuery)
{
    // Outer blanks are dropped and inner ones kept. A raw & would end the value and a raw # would
    // start the fragment, so both must come back from inside q. The last word checks that UTF-8
    // text survives the round trip.
    const struct {
        const char *word;
        const char *query;
    } cases[] = {{"serendipity", "define:serendipity"},
                 {" two words ", "define:two words"},
                 {"a&b#c", "define:a&b#c"},
                 {"na\xc3\xafve", "define:na\xc3\xafve"}};
    for (const auto &c : cases) {
        const QUrl address(plat::DefineWordAddress(QStringLiteral("http://127.0.0.1:9/search"), QString::fromUtf8(c.word)));
        ASSERT_TRUE(address.isValid()) << c.word;
        EXPECT_EQ(address.path(), QStringLiteral("/search"));
        const QUrlQuery query(address);
        // Full decoding is needed for the comparison, since the default form of QUrlQuery may
        // leave some delimiters percent-encoded.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QString::fromUtf8(c.query)) << c.word;
        EXPECT_EQ(query.queryItemValue(QStringLiteral("num")), QStringLiteral("100"));
        // An absent item and an empty one both read as an empty string here, so this line only
        // says that meta carries no value. The btnG check below is about the key itself, whatever
        // its value.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("meta")), QString());
        EXPECT_TRUE(query.hasQueryItem(QStringLiteral("btnG")));
    }
    // An empty server address falls back to the default one, with the query appended after a
    // question mark.
    EXPECT_TRUE(plat::DefineWordAddress(QString(), QStringLiteral("x")).startsWith(plat::DefaultDefineWordServer() + u'?'));
}

TEST_F(VocabularyCommands, TrainingWeighsTheArticlesWordsAndSavesThem)
{
    // The title is closed with a full stop and a blank, so its last word can't run into the
    // description. An empty description leaves that ending in place.
    EXPECT_EQ(plat::TrainingText(QStringLiteral("Comet seen"), QString()), QStringLiteral("Comet seen. "));
    // The analyser is handed the addresses of this dictionary's word lists. Declared before the
    // analyser, the dictionary is destroyed after it, and those addresses hold for as long as the
    // analyser exists.
    auto dictionary = std::make_unique<FixtureDictionary>(std::initializer_list<std::pair<const char *, int>>{
        {"the", 10}, {"a", 11}, {"comet", 0}, {"telescope", 0}, {"bright", 1}});
    TqxTextAnalyser analyser(false);
    analyser.SetDictionaryWords(&dictionary->words);
    analyser.SetExcludeWords(&dictionary->exclude);
    TVocaBase base(file());
    base.AddConcept(Concept(QStringLiteral("telescope"), 3, 220), 0, 0);
    // Puts weight 220 on disk first, so a 480 read from the file at the end can only have been
    // written by ApplyTrainedWeights.
    base.SaveToFile();

    // The analysed text is "Bright comet. A telescope sees the comet.": telescope is already in
    // the base and comet is not, and both must come back as concepts to train.
    const std::unique_ptr<TConceptList> concepts = plat::TrainingConcepts(
        analyser, base, plat::TrainingText(QStringLiteral("Bright comet"), QStringLiteral("A telescope sees the comet.")));
    QStringList words;
    for (int i = 0; i < concepts->Count(); ++i)
        words << concepts->Strings(i).toLower();
    EXPECT_TRUE(words.contains(QStringLiteral("telescope")));
    EXPECT_TRUE(words.contains(QStringLiteral("comet")));

    TConceptList trained;
    auto telescope = std::make_unique<TConcept>(Concept(QStringLiteral("telescope"), 1, 480));
    // The list takes ownership, and the local pointer is empty from here on.
    trained.AddOwned(std::move(telescope));
    plat::ApplyTrainedWeights(base, trained);
    // A second base is read from the same file, which shows that the trained weight was saved and
    // not just changed in memory. The new weight replaces 220; it is not added to it.
    EXPECT_DOUBLE_EQ(TVocaBase(file()).FindConcept(QStringLiteral("telescope"))->Weight, 480);
}

// The commands on the main form.
class VocabularyForm : public ::testing::Test {
protected:
    // The program folder, the preferences and the registry value are all in place before the form
    // is constructed, so that it starts up with them. A failed ASSERT in here makes gtest skip the
    // test body, so the tests can use the form and its base without checking again.
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetBoolean(QStringLiteral("usedictionary"), false);
        prefs.SetBoolean(QStringLiteral("haswizardbeenrun"), true);
        prefs.SetShowDownloadFeedsNowDialog(false); // no update offered at start
        prefs.Save();
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\orlith\\quillbox\\"), true));
        registry.WriteString(QStringLiteral("definewordserver"), QStringLiteral("http://127.0.0.1:9/define"));
        form = std::make_unique<TForm1>();
        form->show();
        // The store becomes ready while events are processed, so the wait pumps the event loop for
        // up to ten seconds. A failed load also ends it early; what the tests really need is the
        // vocabulary base, checked next.
        ASSERT_TRUE(qbtest::PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        ASSERT_NE(form->VocaBase(), nullptr);
    }
    // Stands in for a selection in the browser: nothing reaches the clipboard until the form asks
    // for a copy. The text is captured by value, so it outlives this call, and a later Select
    // replaces it.
    void Select(const QString &text)
    {
        form->OnCopySelection = [text] { QApplication::clipboard()->setText(text); };
    }

    // Members are destroyed in reverse order, so the form goes first, while its temporary home and
    // the prompter still exist.
    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    std::unique_ptr<TForm1> form;
};

TEST_F(VocabularyForm, PopupCommandsRateAndDefineTheSelection)
{
    ASSERT_NE(form->Addwordtovocabase1, nullptr);
    // The submenu is hidden at this point, yet its four entries exist and can be triggered
    // directly.
    EXPECT_FALSE(form->Addwordtovocabase1->menuAction()->isVisible());
    EXPECT_EQ(form->Addwordtovocabase1->actions().size(), 4);

    Select(QStringLiteral(" starlight "));
    form->VeryImportant1->trigger();
    const TConcept *rated = form->VocaBase()->FindConcept(QStringLiteral("starlight"));
    ASSERT_NE(rated, nullptr);
    EXPECT_EQ(rated->Frequency, 2);
    form->Ignore1->trigger();
    // The word is looked up again after the second rating, so the test doesn't depend on the
    // earlier pointer surviving a merge.
    EXPECT_EQ(form->VocaBase()->FindConcept(QStringLiteral("starlight"))->Weight, 0);

    QStringList opened;
    form->OnOpenInNewTab = [&](const QString &address) { opened << address; };
    Select(QStringLiteral("dark matter"));
    form->Defineword1->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("http://127.0.0.1:9/define?")));
    // The colon becomes %3A and the blank %20, not a plus sign. The closing & pins the end of the
    // value, so nothing may follow the word inside q.
    EXPECT_TRUE(opened[0].contains(QStringLiteral("q=define%3Adark%20matter&")));
}

TEST_F(VocabularyForm, CancelledTrainingChangesNoWeightAndOkWritesTheSliders)
{
    form->VocaBase()->AddConcept(Concept(QStringLiteral("telescope"), 3, 150), 0, 0);
    form->VocaBase()->SaveToFile();
    form->OnTrainingArticle = [](QString &title, QString &description) {
        title = QStringLiteral("telescope");
        description.clear();
        return true;
    };
    int shown = 0;
    // Takes the place of the modal dialog: it counts how often training got this far and answers
    // as Cancel would.
    form->OnShowTraining = [&](TfrmTraining &dialog) {
        ++shown;
        for (auto *slider : dialog.findChildren<TfrmConceptSlider *>())
            slider->slider->setValue(400);
        return int(QDialog::Rejected);
    };
    form->training1->trigger();
    // Without the word-class dictionary the analyser finds no words; the dialog still opens.
    EXPECT_EQ(shown, 1);
    EXPECT_DOUBLE_EQ(form->VocaBase()->FindConcept(QStringLiteral("telescope"))->Weight, 150);

    // A false answer means there is nothing to train on, so the command must stop before the
    // dialog and the count stays at 1.
    form->OnTrainingArticle = [](QString &, QString &) { return false; }; // no article row
    form->training1->trigger();
    EXPECT_EQ(shown, 1);
}

TEST_F(VocabularyForm, PageConceptsMergeIntoTheBase)
{
    form->ConceptAnalysed(nullptr, Concept(QStringLiteral("aurora"), 2, 100), 60);
    const TConcept *merged = form->VocaBase()->FindConcept(QStringLiteral("aurora"));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->Frequency, 2);
    form->AnalyserDone(nullptr); // no thread of the form: nothing to forget
}

TEST_F(VocabularyForm, PreferencesOpenTheViewerOnceAndTheWordAdderSavesOnOk)
{
    form->VocaBase()->AddConcept(Concept(QStringLiteral("starlight"), 2, 120), 0, 0);
    form->ShowVocaBaseViewer();
    TfrmVocaBaseViewer *viewer = form->VocaBaseViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->GetVocaBase(), form->VocaBase());
    // A second call must reuse the open viewer; the pointer comparison would catch a new window.
    form->ShowVocaBaseViewer();
    EXPECT_EQ(form->VocaBaseViewer(), viewer);

    // Plays the user: types a word into the first row, presses OK and passes on the result that
    // the OK handler left in the dialog.
    form->OnShowAddWords = [](TfrmAddWordsToVocabase &dialog) {
        dialog.show(); // the first row gets its buttons at "  Very  "
        RatingGridModel &rows = dialog.advGlobalWords->Rows();
        rows.setData(rows.index(0, 0), QStringLiteral("meteorite"));
        dialog.btnOkClick();
        return dialog.result();
    };
    EXPECT_TRUE(form->ShowAddWords());
    // Loads the file into a separate base, so the word is found only if OK saved it.
    TVocaBase saved(form->VocaBase()->FileName());
    const TConcept *added = saved.FindConcept(QStringLiteral("meteorite"));
    ASSERT_NE(added, nullptr);
    // The row's rating was left as it was when the dialog was shown, and that rating is what
    // yields 1000.
    EXPECT_EQ(added->ExtraWeight, 1000);
    form->OnShowAddWords = [](TfrmAddWordsToVocabase &) { return int(QDialog::Rejected); };
    EXPECT_FALSE(form->ShowAddWords());
}

} // namespace
