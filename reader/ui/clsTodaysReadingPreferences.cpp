/*
 * Builds the dialog with its two rating grids and runs it against a countdown. LoadNewWords fills
 * the upper grid before the dialog is shown; FormShow then gives unrated rows their starting
 * choice and starts the one second timer. Clicks in either grid are passed to FCountdown, and the
 * timer rejects the dialog when that reports its end. Ok hands the grid contents to FWords, which
 * calls back for the rated words, and GetVeryInterestingWords reads the same grids again
 * afterwards.
 */
#include "reader/ui/clsTodaysReadingPreferences.h"

#include "feeds/VocaBase.h"
#include "reader/ui/RatingGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *Heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel *Note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

TfrmTodaysReadingPreferences::TfrmTodaysReadingPreferences(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTodaysReadingPreferences"));
    setWindowTitle(QStringLiteral("Todays Reading Preferences"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);

    layout->addWidget(Heading(QStringLiteral("Today's Main Words"), this));
    layout->addWidget(Note(QStringLiteral("Below are the top words mentioned in the updated subscriptions. Select any "
                                          "words that are of special interest to you and they will be scored higher."),
                           this));
    advNewWords = new TRatingGrid({QStringLiteral("Word"), QStringLiteral("Interesting")},
                                  {QStringLiteral("  Very  "), QStringLiteral("  Normal  "), QStringLiteral("  Ignore")},
                                  this);
    advNewWords->setObjectName(QStringLiteral("advNewWords"));
    // The row count is fixed here because LoadNewWords and FormShow address rows 1 to Rows through
    // At, which does not check its range.
    advNewWords->Rows().SetRowCount(plat::TodaysWords::Rows);
    // Replaces the triggers set by the grid's own constructor.
    advNewWords->setEditTriggers(QAbstractItemView::NoEditTriggers); // only the rating changes
    advNewWords->setFocusPolicy(Qt::NoFocus);                          // no focus rectangle
    advNewWords->setColumnWidth(0, 170);
    advNewWords->OnClick = [this] { advNewWordsClick(); };
    layout->addWidget(advNewWords, 3);

    layout->addWidget(Heading(QStringLiteral("What other words are you interested in today?"), this));
    layout->addWidget(Note(QStringLiteral("Enter any word[s] that are of interest to you today to score articles with "
                                          "these words higher"),
                           this));
    // Two options here against three above, yet the numbers agree: 0 is "Very" and 1 is "Normal"
    // in both grids.
    advAdditionalWords = new TRatingGrid({QStringLiteral("Enter word"), QStringLiteral("Interesting")},
                                         {QStringLiteral("  Very  "), QStringLiteral("  Normal")}, this);
    advAdditionalWords->setObjectName(QStringLiteral("advAdditionalWords"));
    advAdditionalWords->Rows().wordsEditable = true;
    advAdditionalWords->Rows().SetRowCount(plat::TodaysWords::Rows);
    advAdditionalWords->setColumnWidth(0, 170);
    advAdditionalWords->OnClick = [this] { advAdditionalWordsClick(); };
    layout->addWidget(advAdditionalWords, 2);

    lblProgress = new QLabel(QStringLiteral("Processing today's articles"), this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->hide();
    layout->addWidget(lblProgress);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setTextVisible(false);
    // Not 0, since a QProgressBar with a range of 0 to 0 shows a moving busy bar.
    progress->setMaximum(1);
    progress->setValue(0);
    layout->addWidget(progress);

    auto *bottom = new QHBoxLayout;
    lblAutoClosing = new QLabel(this);
    lblAutoClosing->setObjectName(QStringLiteral("lblAutoClosing"));
    bottom->addWidget(lblAutoClosing, 1);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    trmAutoClose = new QTimer(this);
    trmAutoClose->setObjectName(QStringLiteral("trmAutoClose"));
    // One tick per second, the unit FCountdown counts in; FormShow starts the timer, so no time
    // runs before the dialog is shown.
    trmAutoClose->setInterval(1000);
    connect(trmAutoClose, &QTimer::timeout, this, [this] { trmAutoCloseTimer(); });
    resize(460, 600);
}

TfrmTodaysReadingPreferences::~TfrmTodaysReadingPreferences() = default;

void TfrmTodaysReadingPreferences::LoadNewWords(TVocaBase *base)
{
    FWords.Load(base);
    RatingGridModel &rows = advNewWords->Rows();
    // FWords counts from 0 and the grid from 1, so word 0 goes to row 1. The ratings are not
    // touched here.
    for (int i = 0; i < plat::TodaysWords::Rows; ++i) {
        rows.SetWord(i + 1, FWords.Word(i));
        const TConcept *item = FWords.Concept(i);
        // A place without a concept gives null and is not bold; bold marks the concepts flagged as
        // new.
        rows.SetBold(i + 1, item && item->IsNew);
    }
    // At least 1, so that an empty list does not turn the bar into a busy indicator.
    progress->setMaximum(std::max(1, FWords.Count()));
    progress->setValue(0);
}

void TfrmTodaysReadingPreferences::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmTodaysReadingPreferences::FormShow()
{
    for (int row = 1; row <= plat::TodaysWords::Rows; ++row) {
        // Only rows still at -1 get a choice, so showing the dialog again keeps what the user
        // picked. New words start at 1, "Normal"; typed words start at 0, "Very", as the user
        // named them on purpose.
        if (advNewWords->Rows().At(row).radio < 0)
            advNewWords->Rows().SetRadio(row, 1);
        if (advAdditionalWords->Rows().At(row).radio < 0)
            advAdditionalWords->Rows().SetRadio(row, 0);
    }
    // The text until the first tick: with a limit of 60 and 0 seconds counted it reads 60. Later
    // texts come from FCountdown.
    lblAutoClosing->setText(
        QStringLiteral("Autoclosing in %1 seconds").arg(plat::TodaysWords::AutoCloseSeconds - FCountdown.Seconds()));
    trmAutoClose->start();
}

std::vector<int> TfrmTodaysReadingPreferences::NewWordRadios() const
{
    std::vector<int> radios;
    // Element 0 is grid row 1, the same order in which LoadNewWords took the words from FWords.
    for (int row = 1; row <= advNewWords->Rows().RowCount(); ++row)
        radios.push_back(advNewWords->Rows().At(row).radio);
    return radios;
}

void TfrmTodaysReadingPreferences::btnOkClick()
{
    // Stopped first, so that no tick can reject the dialog if a callback below lets events run.
    trmAutoClose->stop();
    lblProgress->show();
    QList<QPair<QString, int>> typed;
    RatingGridModel &extra = advAdditionalWords->Rows();
    for (int row = 1; row <= extra.RowCount(); ++row)
        typed.append({extra.At(row).word, extra.At(row).radio});
    try {
        FWords.Rate(NewWordRadios(), typed, [this](TConcept &item, int baseWeight, int rating) {
            // Held at the maximum, however many calls Rate makes.
            progress->setValue(std::min(progress->maximum(), progress->value() + 1));
            if (OnNewConcept)
                OnNewConcept(this, item, baseWeight, rating);
        });
    } catch (const std::exception &) {
        // the dialog closes with OK whatever happens to one word
    }
    accept();
}

QStringList TfrmTodaysReadingPreferences::GetVeryInterestingWords() const
{
    QStringList typed;
    const RatingGridModel &extra = advAdditionalWords->Rows();
    // Only the texts are passed on, whatever rating a typed word has. They are read from the grid
    // at the time of the call, so the dialog must still exist when the caller asks.
    for (int row = 1; row <= extra.RowCount(); ++row)
        typed << extra.At(row).word;
    return FWords.VeryInterestingWords(NewWordRadios(), typed);
}

void TfrmTodaysReadingPreferences::trmAutoCloseTimer()
{
    if (FCountdown.Tick()) {
        // A QTimer repeats until stopped and would go on ticking behind the closed dialog.
        trmAutoClose->stop();
        reject();
        return;
    }
    lblAutoClosing->setText(FCountdown.Label());
}
