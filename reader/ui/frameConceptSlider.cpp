/*
 * Lays out one row of the trainer: the word takes the free width, the slider stands at its right
 * and a sunken line closes the row.
 */
#include "reader/ui/frameConceptSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

TfrmConceptSlider::TfrmConceptSlider(QWidget *parent) : QFrame(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 0);
    outer->setSpacing(2);
    auto *row = new QHBoxLayout;
    Concept = new QLabel(this);
    Concept->setObjectName(QStringLiteral("Concept"));
    row->addWidget(Concept, 1);
    slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("slider"));
    // QSlider clamps values to its range: a weight of 730 shows, and reads back, as 500.
    slider->setRange(0, 500);
    slider->setTickPosition(QSlider::NoTicks);
    // One fixed width keeps the sliders of all rows aligned, however long the words are.
    slider->setFixedWidth(200);
    row->addWidget(slider);
    outer->addLayout(row);
    pnlBorder = new QFrame(this);
    pnlBorder->setObjectName(QStringLiteral("pnlBorder"));
    pnlBorder->setFrameShape(QFrame::HLine);
    pnlBorder->setFrameShadow(QFrame::Sunken);
    outer->addWidget(pnlBorder);
}
