#pragma once
// TfrmTraining "Training": one slider of 0 to 500 per word of an article, at the word's weight.
// The main window fills it from the selected article and writes the slider values back as weights.
#include <QDialog>

#include <memory>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TConceptList;

class TfrmTraining : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTraining(QWidget *owner = nullptr);
    ~TfrmTraining() override;

    // One slider per entry (word -> concept), named "slider_<i>", at the weight to the nearest whole
    // number; the word is bold for a concept marked new.
    void SetConcepts(const TConceptList &concepts);
    // A new list (the caller keeps it) of new concepts: each slider's word with its position as the
    // weight, in the sliders' order.
    std::unique_ptr<TConceptList> GetConcepts() const;

    QScrollArea *sbConcepts = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    QWidget *FSliders = nullptr;
    QVBoxLayout *FSliderLayout = nullptr;
};
