/*
 * Fills a scrolling column with one slider row per concept and reads the rows back into a new
 * concept list. No separate list of rows is kept: the layout is the only record, and its order is
 * the order of the result. Its last item is a stretch, which filling inserts in front of and
 * reading skips.
 */
#include "reader/ui/formTraining.h"

#include "feeds/VocaBase.h"
#include "reader/VocabularyRules.h"
#include "reader/ui/frameConceptSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

TfrmTraining::TfrmTraining(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTraining"));
    setWindowTitle(QStringLiteral("Training"));
    auto *layout = new QVBoxLayout(this);
    sbConcepts = new QScrollArea(this);
    sbConcepts->setObjectName(QStringLiteral("sbConcepts"));
    sbConcepts->setWidgetResizable(true);
    FSliders = new QWidget(sbConcepts);
    FSliderLayout = new QVBoxLayout(FSliders);
    FSliderLayout->setContentsMargins(0, 0, 0, 0);
    FSliderLayout->setSpacing(0);
    // Pushes a short list of rows to the top. It must stay the last item, because SetConcepts
    // inserts at count() - 1: with the stretch alone that is position 0, with two rows position 2.
    FSliderLayout->addStretch(1);
    sbConcepts->setWidget(FSliders);
    layout->addWidget(sbConcepts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(440, 420);
}

TfrmTraining::~TfrmTraining() = default;

void TfrmTraining::SetConcepts(const TConceptList &concepts)
{
    for (int i = 0; i < concepts.Count(); ++i) {
        auto *frame = new TfrmConceptSlider(FSliders);
        frame->setObjectName(QStringLiteral("slider_") + QString::number(i));
        frame->Concept->setText(concepts.Strings(i));
        const TConcept *item = concepts.Concept(i);
        // An entry without a concept object still gets a row, with the slider at its initial 0 and
        // the word not bold.
        if (item) {
            frame->slider->setValue(plat::WholeWeight(item->Weight));
            QFont font = frame->Concept->font();
            font.setBold(item->IsNew);
            frame->Concept->setFont(font);
        }
        // Aligned to the top, one under the other, above the closing stretch.
        FSliderLayout->insertWidget(FSliderLayout->count() - 1, frame);
    }
}

std::unique_ptr<TConceptList> TfrmTraining::GetConcepts() const
{
    auto list = std::make_unique<TConceptList>();
    for (int i = 0; i < FSliderLayout->count(); ++i) {
        // The stretch has no widget, so the cast gives null and the loop passes over it.
        auto *frame = qobject_cast<TfrmConceptSlider *>(FSliderLayout->itemAt(i)->widget());
        if (!frame)
            continue;
        auto item = std::make_unique<TConcept>();
        item->Concept = frame->Concept->text();
        // The slider holds whole numbers, so a fraction in the original weight does not come back.
        // Only the word and weight are set; the other fields keep the defaults of TConcept.
        item->Weight = frame->slider->value();
        list->AddOwned(std::move(item));
    }
    return list;
}
