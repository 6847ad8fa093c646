#pragma once
// TfrmConceptSlider: one word of the trainer, its text filling the left and a track bar of 0 to
// 500 on the right, with a thin line along the bottom.
#include <QFrame>

class QLabel;
class QSlider;

class TfrmConceptSlider : public QFrame {
    Q_OBJECT
public:
    explicit TfrmConceptSlider(QWidget *parent = nullptr);

    QSlider *slider = nullptr;
    QLabel *Concept = nullptr;
    QFrame *pnlBorder = nullptr;
};
