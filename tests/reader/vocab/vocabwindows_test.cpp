// The vocabulary windows offscreen, driven through their handlers, clicks and getters: the viewer
// and its commands, the word adder, the trainer, the reading speed meter and today's words.
#include "reader/ui/RatingGrid.h"
#include "reader/ui/clsTodaysReadingPreferences.h"
#include "reader/ui/formAddGlobalWordsToVocabase.h"
#include "reader/ui/formReadSpeed.h"
#include "reader/ui/formTraining.h"
#include "reader/ui/formVocaBaseViewer.h"
#include "reader/ui/frameConceptSlider.h"
#include "reader/ui/frmVocaBuilderOne.h"
#include "reader/ui/qxSortGrid.h"

#include "VocabTestSupport.h"
#include "platform/ui/Prompter.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace {

using vocabtest::Concept;

// Each test opens real windows on a base in its own folder. Questions go to the scoped prompter:
// answers are queued before the click that asks, and what was asked can be read afterwards.
struct VocabWindows : vocabtest::VocabFolder {
    plat::ScopedPrompter prompter;
    void SetUp() override
    {
        vocabtest::VocabFolder::SetUp();
        // The sort direction is shared by the grids and outlives them. Without this reset the
        // first header press would sort in whatever direction an earlier test left behind.
        plat::SortGridAscending() = false;
    }
    // Row 0 is the header and is left out. The empty row at the end is included, so callers cut
    // the list or remove empty texts.
    static QStringList Column(TqxSortGrid &grid, int col)
    {
        QStringList texts;
        for (int row = 1; row < grid.RowCount(); ++row)
            texts << grid.Cells(col, row);
        return texts;
    }
    static void PressHeader(TqxSortGrid &grid, int col)
    {
        // The click goes to the header's viewport, which is the widget that receives the mouse. It
        // aims at the middle of the section, as a press near an edge would start resizing the
        // column.
        QHeaderView *header = grid.horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2));
    }
};

TEST_F(VocabWindows, ViewerListsEveryConceptAndSortsByItsHeaders)
{
    auto base = StoredBase({Concept(QStringLiteral("alpha"), 5, 120), Concept(QStringLiteral("bravo"), 2, 300),
                            Concept(QStringLiteral("charlie"), 9, 250.6)});
    TfrmVocaBaseViewer viewer;
    viewer.SetVocaBase(base.get());
    viewer.show();
    TqxSortGrid &grid = *viewer.stgVocaBase;
    EXPECT_EQ(grid.RowCount(), 5); // header, three words, one empty row
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("Concept"));
    EXPECT_EQ(grid.Cells(3, 0), QStringLiteral("Extra"));
    // The grid is filled heaviest first (300, 250.6, 120) before any header is pressed.
    EXPECT_EQ(Column(grid, 0).mid(0, 3), QStringList({"bravo", "charlie", "alpha"}));
    EXPECT_EQ(grid.Cells(2, 2), QStringLiteral("251"));
    EXPECT_EQ(grid.ColWidths(0), 310);

    // Each press also turns the direction around, whichever column it hits. Starting from false,
    // the three presses sort descending, ascending and descending.
    PressHeader(grid, 2); // "Weight": heaviest first
    EXPECT_EQ(Column(grid, 0).mid(0, 3), QStringList({"bravo", "charlie", "alpha"}));
    PressHeader(grid, 1); // "Frequency": ascending next
    QStringList frequencies = Column(grid, 1);
    // The empty last row takes part in the sort and may end up in front, so empty cells are
    // removed before comparing.
    frequencies.removeAll(QString());
    EXPECT_EQ(frequencies, QStringList({"2", "5", "9"}));
    // Its order differs from both earlier ones, so a press that did nothing would be noticed.
    PressHeader(grid, 0); // "Concept" as text, descending again
    EXPECT_EQ(Column(grid, 0).mid(0, 3), QStringList({"charlie", "bravo", "alpha"}));
}

TEST_F(VocabWindows, ViewerClearAndResetAskFirst)
{
    // The weight of 0 is there for the reset, which treats such a word differently from one with a
    // weight.
    auto base = StoredBase({Concept(QStringLiteral("alpha"), 5, 120), Concept(QStringLiteral("bravo"), 2, 0)});
    TfrmVocaBaseViewer viewer;
    viewer.SetVocaBase(base.get());
    viewer.show();

    // After a No nothing may change: four rows are the header, two words and the empty row.
    prompter->Queue(plat::mrNo);
    viewer.btnClear->click();
    EXPECT_EQ(viewer.stgVocaBase->RowCount(), 4);
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, QStringLiteral("Are you sure you want to delete all entries?"));
    EXPECT_EQ(prompter->asked[0].kind, plat::PromptKind::Warning);

    prompter->Queue(plat::mrYes);
    viewer.btnReset->click();
    // Cells takes the column first, then the row. Reset brings alpha from 120 to 100 and leaves
    // its place in the first row.
    EXPECT_EQ(viewer.stgVocaBase->Cells(2, 1), QStringLiteral("100"));
    EXPECT_EQ(viewer.stgVocaBase->Cells(1, 1), QStringLiteral("2"));
    EXPECT_EQ(viewer.stgVocaBase->Cells(2, 2), QStringLiteral("0")); // a weight of 0 stays 0

    prompter->Queue(plat::mrYes);
    viewer.btnClear->click();
    EXPECT_EQ(viewer.stgVocaBase->RowCount(), 2); // no word rows
    // Clearing must empty the base itself, both the full list and the session's, and not just the
    // grid.
    EXPECT_EQ(base->GetConcepts(false)->Count(), 0);
    EXPECT_EQ(base->GetSessionConcepts(false)->Count(), 0);

    // A second base read from the file shows that the cleared state was saved and not merely held
    // in memory.
    TfrmVocaBaseViewer reopened; // on its own base from the same file
    TVocaBase fromFile(BaseFile());
    reopened.SetVocaBase(&fromFile);
    reopened.show();
    EXPECT_EQ(reopened.stgVocaBase->RowCount(), 2);
}

TEST_F(VocabWindows, ViewerNormalisesAndScanOpensTheBuilderOnItsBase)
{
    // Normalising scales by the heaviest word: 400 becomes 100, and 200 becomes 200 / 400 * 100 =
    // 50.
    auto base = StoredBase({Concept(QStringLiteral("alpha"), 5, 400), Concept(QStringLiteral("bravo"), 2, 200)});
    TfrmVocaBaseViewer viewer;
    viewer.SetVocaBase(base.get());
    viewer.show();
    viewer.btnNormalise->click();
    EXPECT_EQ(viewer.stgVocaBase->Cells(2, 1), QStringLiteral("100"));
    EXPECT_EQ(viewer.stgVocaBase->Cells(2, 2), QStringLiteral("50"));
    // The base is read from the file again; the frequency of 2 is not scaled along with the
    // weight.
    EXPECT_EQ(TVocaBase(BaseFile()).FindConcept(QStringLiteral("bravo"))->Frequency, 2);

    viewer.btnScan->click();
    ASSERT_NE(viewer.Wizard(), nullptr);
    // The builder works on the very same base object as the viewer, so the base must outlive both.
    // The window is not modal, and the viewer stays usable beside it.
    EXPECT_EQ(viewer.Wizard()->GetVocaBase(), base.get());
    EXPECT_TRUE(viewer.Wizard()->isVisible());
    EXPECT_FALSE(viewer.Wizard()->isModal());
    viewer.Wizard()->hide();
}

TEST_F(VocabWindows, WordAdderAddsEditedWordsAndDeletesAtOnce)
{
    auto base = StoredBase({});
    TConcept interesting = Concept(QStringLiteral("rocketry"), 2);
    // Word type 1 is what brings a word into the adder's list. "ordinary" below keeps its default
    // type, and so only two rows appear.
    interesting.wordType = 1;
    interesting.ExtraWeight = 900;
    base->AddConcept(interesting, 0, 0);
    TConcept other = interesting;
    other.Concept = QStringLiteral("gardening");
    base->AddConcept(other, 0, 0);
    base->AddConcept(Concept(QStringLiteral("ordinary"), 2), 0, 0);

    TfrmAddWordsToVocabase adder;
    adder.SetVocaBase(base.get());
    adder.show();
    RatingGridModel &rows = adder.advGlobalWords->Rows();
    ASSERT_EQ(rows.RowCount(), 2);
    // An extra weight of 900 is shown as choice 0, although that choice writes 1000; an unedited
    // row must therefore not be written back.
    EXPECT_EQ(rows.At(1).radio, 0);
    EXPECT_EQ(rows.At(2).radio, 0);

    // A new word rated "Normal", a word of two characters, an untouched word rated "Normal".
    adder.btnAddWord->click();
    ASSERT_EQ(rows.RowCount(), 3);
    EXPECT_EQ(adder.CurrentRow(), 3);
    // The model's index counts rows from 0, while At, ClickRadio and CurrentRow count from 1:
    // index row 2 is grid row 3, the one just added.
    rows.setData(rows.index(2, 0), QStringLiteral("  telescopes "));
    adder.advGlobalWords->ClickRadio(3, 1);
    adder.btnAddWord->click();
    rows.setData(rows.index(3, 0), QStringLiteral("ab"));
    // The two stored words have equal values, so their order is not assumed and the row is looked
    // up.
    const int untouched = rows.At(1).word == QLatin1String("rocketry") ? 1 : 2;
    adder.advGlobalWords->ClickRadio(untouched, 1); // a radio change alone records nothing
    EXPECT_EQ(adder.EditedRows(), QList<int>({3, 4}));

    // OK goes through the edited rows only. Row 3 is added as "telescopes", trimmed, with choice 1
    // giving 800. Row 4 was edited too, but two characters are too short. The row of "rocketry" is
    // not among them, so it keeps 900 despite its changed radio.
    adder.btnOkClick();
    EXPECT_EQ(adder.result(), QDialog::Accepted);
    const TConcept *added = base->FindConcept(QStringLiteral("telescopes"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->ExtraWeight, 800);
    EXPECT_EQ(added->wordType, 1);
    EXPECT_EQ(base->FindConcept(QStringLiteral("ab")), nullptr);
    EXPECT_EQ(base->FindConcept(QStringLiteral("rocketry"))->ExtraWeight, 900);
}

TEST_F(VocabWindows, WordAdderDeleteChangesTheBaseEvenWhenCancelled)
{
    auto base = StoredBase({});
    TConcept interesting = Concept(QStringLiteral("rocketry"), 2);
    interesting.wordType = 1;
    base->AddConcept(interesting, 0, 0);
    TfrmAddWordsToVocabase adder;
    adder.SetVocaBase(base.get());
    adder.show();
    adder.btnAddWord->click();
    // Index row 1 is grid row 2, so row 2 is the edited one before the deletion.
    adder.advGlobalWords->Rows().setData(adder.advGlobalWords->Rows().index(1, 0), QStringLiteral("later"));
    // The right click picks the row that the menu command then deletes, so it has to come first.
    adder.advGlobalWordsRightClickCell(1, 0);
    adder.Delete1Click();
    EXPECT_EQ(adder.advGlobalWords->Rows().RowCount(), 1);
    EXPECT_EQ(adder.EditedRows(), QList<int>({1})); // the edited row moved up with its word
    // Deleting takes the word off the list by setting its type to 0; the concept itself stays in
    // the base. This happens at once, before Cancel.
    EXPECT_EQ(base->FindConcept(QStringLiteral("rocketry"))->wordType, 0);
    adder.btnCancel->click();
    EXPECT_EQ(adder.result(), QDialog::Rejected);
    // Edited rows reach the base only through OK, so Cancel loses the typed word.
    EXPECT_EQ(base->FindConcept(QStringLiteral("later")), nullptr);
}

TEST_F(VocabWindows, TrainerSlidersFollowTheWeights)
{
    TConceptList concepts;
    // The weights have fractions because a slider holds whole numbers: 250.6 becomes 251, and 12.5
    // goes to the even 12.
    auto heavy = std::make_unique<TConcept>(Concept(QStringLiteral("heavy"), 2, 250.6));
    heavy->IsNew = true;
    concepts.AddOwned(std::move(heavy));
    concepts.AddOwned(std::make_unique<TConcept>(Concept(QStringLiteral("light"), 2, 12.5)));
    TfrmTraining training;
    training.SetConcepts(concepts);
    // The sliders are created at run time and found by object name, numbered from 0 in the order
    // of the list.
    auto *first = training.findChild<TfrmConceptSlider *>(QStringLiteral("slider_0"));
    auto *second = training.findChild<TfrmConceptSlider *>(QStringLiteral("slider_1"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->slider->value(), 251);
    EXPECT_EQ(second->slider->value(), 12);
    EXPECT_EQ(first->slider->maximum(), 500);
    EXPECT_TRUE(first->Concept->font().bold());
    EXPECT_FALSE(second->Concept->font().bold());

    second->slider->setValue(480);
    // The weights come back from the slider positions. Even the untouched "heavy" returns as 251
    // and no longer as 250.6.
    const std::unique_ptr<TConceptList> back = training.GetConcepts();
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->Strings(0), QStringLiteral("heavy"));
    EXPECT_EQ(back->Concept(0)->Weight, 251);
    EXPECT_EQ(back->Concept(1)->Weight, 480);
}

TEST_F(VocabWindows, ReadSpeedCountsThePassageAndReportsWordsPerMinute)
{
    TfrmReadSpeed meter;
    EXPECT_EQ(meter.mRead->toPlainText().count(u'\n'), 13); // 14 lines
    EXPECT_EQ(meter.lblTimer->text(), QStringLiteral("000"));
    meter.btnStart->click();
    EXPECT_EQ(meter.btnStart->text(), QStringLiteral("Stop"));
    EXPECT_EQ(meter.StartTag(), 0);
    EXPECT_TRUE(meter.tmrReadSpeed->isActive());
    // The count is taken from the meter and checked only against a range, so small edits of the
    // passage do not break the message check below.
    const int words = meter.WordCount();
    EXPECT_GE(words, 200);
    EXPECT_LE(words, 240);
    // Calling the handler stands in for a minute of waiting; each call counts one second.
    for (int i = 0; i < 60; ++i)
        meter.tmrReadSpeedTimer();
    EXPECT_EQ(meter.lblTimer->text(), QStringLiteral("060"));
    meter.btnStart->click();
    EXPECT_FALSE(meter.tmrReadSpeed->isActive());
    ASSERT_EQ(prompter->asked.size(), 1u);
    // In exactly 60 seconds the speed equals the word count, so one argument fills both places.
    EXPECT_EQ(prompter->asked[0].text,
              QStringLiteral("You read %1 words in 60 seconds or %1 WPM").arg(words));

    // Again from 0; stopping before the first second shows no speed and divides by nothing.
    meter.btnStart->click();
    EXPECT_EQ(meter.Seconds(), 0);
    EXPECT_EQ(meter.lblTimer->text(), QStringLiteral("000"));
    meter.btnStart->click();
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_FALSE(prompter->asked[1].text.contains(QLatin1String("WPM")));
}

TEST_F(VocabWindows, TodaysWordsRateTheirRowsOnOk)
{
    // "ancient" is stored and not touched again, so it gets no row. The other two are listed by
    // frequency: charlie (2), then bravo (3).
    auto base = StoredBase({Concept(QStringLiteral("ancient"), 4)});
    base->AddConcept(Concept(QStringLiteral("bravo"), 3), 0, 0);
    base->AddConcept(Concept(QStringLiteral("charlie"), 2), 0, 0);
    TfrmTodaysReadingPreferences dialog;
    dialog.LoadNewWords(base.get());
    ASSERT_TRUE(dialog.HasWords());
    dialog.show();
    RatingGridModel &rows = dialog.advNewWords->Rows();
    EXPECT_EQ(rows.At(1).word, QStringLiteral("charlie"));
    EXPECT_TRUE(rows.At(1).bold);
    EXPECT_EQ(rows.At(1).radio, 1); // "  Normal  " preselected
    EXPECT_EQ(dialog.advAdditionalWords->Rows().At(1).radio, 0);
    // The grid has 49 rows even for two words; the rest stay empty and are passed over on OK.
    EXPECT_EQ(rows.RowCount(), 49);

    dialog.advNewWords->ClickRadio(2, 0); // bravo: "  Very  "
    RatingGridModel &typed = dialog.advAdditionalWords->Rows();
    typed.setData(typed.index(0, 0), QStringLiteral("comets"));
    QList<QPair<QString, int>> seen;
    dialog.OnNewConcept = [&](QObject *sender, TConcept &item, int baseWeight, int rating) {
        EXPECT_EQ(sender, &dialog);
        // Base weight and rating are packed into one number to compare them together: 120 and 100
        // give 1200100.
        seen.append({item.Concept, baseWeight * 10000 + rating});
        // The dialog hands over copies of the new words, so the base learns the rating only
        // through this merge; the last check of the test depends on it.
        base->AddConcept(item, baseWeight, rating);
    };
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(seen.size(), 3);
    // Charlie was not clicked and keeps the preselected choice 1, a rating of 100. Bravo's choice
    // 0 gives 120, and the typed word reports 0 for both values.
    EXPECT_EQ(seen[0], (QPair<QString, int>(QStringLiteral("charlie"), 120 * 10000 + 100)));
    EXPECT_EQ(seen[1], (QPair<QString, int>(QStringLiteral("bravo"), 120 * 10000 + 120)));
    EXPECT_EQ(seen[2], (QPair<QString, int>(QStringLiteral("comets"), 0)));
    // Charlie is missing because choice 1 is not "very"; a typed word is listed as soon as it has
    // text.
    EXPECT_EQ(dialog.GetVeryInterestingWords(), QStringList({"bravo", "comets"}));
    EXPECT_EQ(base->FindConcept(QStringLiteral("bravo"))->ExtraWeight, 120);
}

TEST_F(VocabWindows, TodaysWordsCloseThemselvesAfterAQuietMinute)
{
    auto base = StoredBase({});
    base->AddConcept(Concept(QStringLiteral("bravo"), 3), 0, 0);
    TfrmTodaysReadingPreferences dialog;
    dialog.LoadNewWords(base.get());
    dialog.show();
    EXPECT_TRUE(dialog.trmAutoClose->isActive());
    for (int i = 0; i < 59; ++i)
        dialog.trmAutoCloseTimer();
    EXPECT_EQ(dialog.lblAutoClosing->text(), QStringLiteral("Autoclosing in 2 seconds"));
    // A real mouse click on the grid's viewport, not a call of a handler, so the path from the
    // mouse event to the counter is tested as well.
    QTest::mouseClick(dialog.advNewWords->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dialog.SecondsCounter(), 0);
    // Sixty ticks after the click still leave the dialog open; the 61st closes it with the same
    // result as a cancelled dialog.
    for (int i = 0; i < 60; ++i)
        dialog.trmAutoCloseTimer();
    EXPECT_TRUE(dialog.isVisible());
    dialog.trmAutoCloseTimer();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
