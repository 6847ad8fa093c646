// Pictures of the vocabulary windows: the builder's three pages, the viewer, the word adder, the
// trainer, today's words and the reading speed meter, each filled with fixed data. Each picture
// must show what it is named for: the data given is in the window, and nothing is cut off.
#include "reader/ui/RatingGrid.h"
#include "reader/ui/clsTodaysReadingPreferences.h"
#include "reader/ui/formAddGlobalWordsToVocabase.h"
#include "reader/ui/formReadSpeed.h"
#include "reader/ui/formTraining.h"
#include "reader/ui/formVocaBaseViewer.h"
#include "reader/ui/frmVocaBuilderOne.h"
#include "reader/ui/qxSortGrid.h"

#include "feeds/VocaBase.h"
#include "tests/support/Screens.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture, so the temporary folder and the base in it are new every time
// and are removed with the test. A test fills a window from Base(), lets SaveScreen draw it, and
// hands the window with the returned path to Expect. After that it checks the widgets directly for
// what the picture should show.
struct VocabScreens : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override { qbtest::PrepareScreens(); }

    // A base of a few words with fixed figures.
    std::unique_ptr<TVocaBase> Base()
    {
        // The path lies in the test's own new folder, so no earlier base can be there and the
        // words below are the whole content.
        auto base = std::make_unique<TVocaBase>(dir.filePath(QStringLiteral("vocabase.txt")));
        // The number of rows matters elsewhere: Viewer expects at least 1 + 9 rows, and Trainer
        // expects slider_0 to slider_8 but no slider_9. Adding or removing a word means changing
        // both tests. The figures also include edge values, such as "invoice" with weight 0 and a
        // negative extra weight.
        const struct {
            const char *word;
            int frequency;
            double weight;
            int extra;
            int kind;
        } words[] = {{"astronomy", 14, 310.2, 1000, 1}, {"telescope", 9, 245.5, 0, 0}, {"nebula", 6, 180, 0, 0},
                     {"observatory", 4, 150.4, 800, 1}, {"galaxies", 3, 120, 0, 0}, {"comet", 2, 100, 0, 0},
                     {"gardening", 5, 60, 0, 0}, {"weather", 7, 35.5, 0, 0}, {"invoice", 2, 0, -100, 0}};
        for (const auto &w : words) {
            // A new concept each round keeps one word's figures from carrying over into the next.
            TConcept c;
            c.Concept = QString::fromLatin1(w.word);
            c.Frequency = w.frequency;
            c.Weight = w.weight;
            c.ExtraWeight = w.extra;
            c.wordType = w.kind;
            base->AddConcept(c, 0, 0);
        }
        return base;
    }
    // The window must still be alive and in the state that was drawn, because the clipping is
    // measured on the widget itself and not on the picture. The file argument is evaluated before
    // the call, so the picture is already taken by then.
    static void Expect(QWidget *window, const QString &file)
    {
        // QFileInfo gives size 0 for a file that does not exist, so this one check covers both a
        // missing and an empty picture.
        EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
        const QStringList clipped = qbtest::ClippedParts(window);
        EXPECT_TRUE(clipped.isEmpty()) << file.toStdString() << ":\n" << clipped.join(u'\n').toStdString();
    }
};

TEST_F(VocabScreens, BuilderPages)
{
    // The test owns the base and the window gets a plain pointer to it. Declared first, the base
    // is destroyed after the window that uses it; the other tests keep this order too.
    auto base = Base();
    TformVocaBuilder builder;
    // A fixed answer replaces the look at the machine, so the page offers the same mail program
    // wherever the test runs.
    builder.IsSourceInstalled = [](const QString &name) { return name == QLatin1String("outlook"); };
    builder.SetVocaBase(base.get());
    Expect(&builder, qbtest::SaveScreen(&builder, QStringLiteral("formVocaBuilder")));
    // Only the installed mail program is offered.
    EXPECT_TRUE(builder.chkAnalyseEmailOutlook->isEnabled());
    // isVisibleTo tells whether the panel would show if the builder were shown, so the answer does
    // not depend on the builder being on screen at that moment.
    EXPECT_FALSE(builder.pnlAdvanced->isVisibleTo(&builder));
    builder.findChild<QPushButton *>(QStringLiteral("btnAdvanced"))->click();
    Expect(&builder, qbtest::SaveScreen(&builder, QStringLiteral("formVocaBuilder_advanced")));
    EXPECT_TRUE(builder.pnlAdvanced->isVisibleTo(&builder));
    // No analysis runs for the progress page. The panels are swapped by hand and the texts and bar
    // get fixed values, which keeps the picture the same on every run.
    builder.pnlAdvanced->hide();
    builder.pnlProgress->show();
    builder.ShowStepProgress(0, QStringLiteral("Importing outlook(20/42) Time left: 1 minute"));
    builder.lblEmailProgress->setText(QStringLiteral("Done"));
    builder.ShowStepProgress(2, QStringLiteral("Analyzing"));
    // Written again after the call for step 2, so the label reads "Done" whatever that call leaves
    // in it.
    builder.lblEmailProgress->setText(QStringLiteral("Done"));
    builder.prbrProgress->setMaximum(10);
    builder.prbrProgress->setValue(4);
    Expect(&builder, qbtest::SaveScreen(&builder, QStringLiteral("formVocaBuilder_progress")));
    EXPECT_TRUE(builder.pnlProgress->isVisibleTo(&builder));
    EXPECT_EQ(builder.prbrProgress->value(), 4);
}

TEST_F(VocabScreens, Viewer)
{
    auto base = Base();
    TfrmVocaBaseViewer viewer;
    viewer.SetVocaBase(base.get());
    Expect(&viewer, qbtest::SaveScreen(&viewer, QStringLiteral("frmVocaBaseViewer"), QSize(560, 360)));
    EXPECT_TRUE(viewer.Filled());
    EXPECT_GE(viewer.stgVocaBase->RowCount(), 1 + 9); // the header and every word of the base
}

TEST_F(VocabScreens, WordAdder)
{
    auto base = Base();
    TfrmAddWordsToVocabase adder;
    adder.SetVocaBase(base.get());
    adder.advGlobalWords->ClickRadio(2, 1);
    Expect(&adder, qbtest::SaveScreen(&adder, QStringLiteral("frmAddWordsToVocabase"), QSize(420, 300)));
    EXPECT_GT(adder.advGlobalWords->Rows().RowCount(), 0);
}

TEST_F(VocabScreens, Trainer)
{
    auto base = Base();
    TfrmTraining training;
    training.SetConcepts(*base->GetConcepts(false));
    Expect(&training, qbtest::SaveScreen(&training, QStringLiteral("frmTraining"), QSize(440, 360)));
    // One slider per word of the base.
    EXPECT_NE(training.findChild<QWidget *>(QStringLiteral("slider_0")), nullptr);
    // Sliders are numbered from 0, so nine words end at slider_8. The missing slider_9 shows that
    // no slider is made beyond the words.
    EXPECT_NE(training.findChild<QWidget *>(QStringLiteral("slider_8")), nullptr);
    EXPECT_EQ(training.findChild<QWidget *>(QStringLiteral("slider_9")), nullptr);
}

TEST_F(VocabScreens, TodaysWords)
{
    auto base = Base();
    TfrmTodaysReadingPreferences dialog;
    dialog.LoadNewWords(base.get());
    dialog.show();
    // Stopped after show(), so that a start made by showing the dialog is undone too. A running
    // timer could close the dialog before its picture is taken.
    dialog.trmAutoClose->stop();
    dialog.advNewWords->ClickRadio(1, 0);
    dialog.advNewWords->ClickRadio(3, 2);
    RatingGridModel &typed = dialog.advAdditionalWords->Rows();
    // The word goes in through the model's setData with its default edit role, the same way a cell
    // editor hands over typed text.
    typed.setData(typed.index(0, 0), QStringLiteral("eclipse"));
    Expect(&dialog, qbtest::SaveScreen(&dialog, QStringLiteral("frmTodaysReadingPreferences"), QSize(460, 600)));
    EXPECT_GT(dialog.advNewWords->Rows().RowCount(), 0);
    EXPECT_FALSE(dialog.trmAutoClose->isActive()); // stopped for a picture that stays
}

TEST_F(VocabScreens, ReadSpeed)
{
    TfrmReadSpeed meter;
    Expect(&meter, qbtest::SaveScreen(&meter, QStringLiteral("frmReadSpeed")));
    // A text to read and the button that starts the clock, before any reading.
    EXPECT_FALSE(meter.mRead->toPlainText().trimmed().isEmpty());
    EXPECT_TRUE(meter.btnStart->isEnabled());
    EXPECT_FALSE(meter.tmrReadSpeed->isActive());
}

} // namespace
