#pragma once
// TfrmTodaysReadingPreferences "Todays Reading Preferences": after an update has saved its new
// articles, the new words it brought into the vocabulary base, each rated "  Very  ", "  Normal  "
// or "  Ignore", and words typed for the day. On "Ok" each rated word goes back through
// OnNewConcept; the words rated "Very" and the typed words become the day's read list. The dialog
// closes by itself after 60 seconds without a click in its lists.
#include "reader/VocabularyRules.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TConcept;
class TRatingGrid;
class TVocaBase;

class TfrmTodaysReadingPreferences : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTodaysReadingPreferences(QWidget *owner = nullptr);
    ~TfrmTodaysReadingPreferences() override;

    // Fills the new-words list from the base; a null base leaves it empty.
    void LoadNewWords(TVocaBase *base);
    // Whether any word was placed: the dialog is only worth showing then.
    bool HasWords() const { return FWords.HasWords(); }
    // After "Ok": the words rated "  Very  " and every typed word, trimmed.
    QStringList GetVeryInterestingWords() const;

    // Called once per rated word on "Ok", before the dialog closes.
    std::function<void(QObject *Sender, TConcept &item, int baseWeight, int rating)> OnNewConcept;

    void FormShow();
    void btnOkClick();
    void trmAutoCloseTimer();
    void advNewWordsClick() { FCountdown.Clicked(); }
    void advAdditionalWordsClick() { FCountdown.Clicked(); }

    const plat::TodaysWords &Words() const { return FWords; }
    int SecondsCounter() const { return FCountdown.Seconds(); }

    TRatingGrid *advNewWords = nullptr;
    TRatingGrid *advAdditionalWords = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *lblProgress = nullptr;
    QLabel *lblAutoClosing = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QTimer *trmAutoClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::vector<int> NewWordRadios() const;
    plat::TodaysWords FWords;
    plat::AutoCloseCountdown FCountdown;
};
