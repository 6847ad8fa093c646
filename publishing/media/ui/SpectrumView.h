#pragma once
// The spectrum picture of the record dialog and the media player: green bars on black, the bars
// computed by media_rules from the level data of the recorder or the player.
#include <QRect>
#include <QVector>
#include <QWidget>

class TSpectrumView : public QWidget {
public:
    TSpectrumView(QWidget *parent, const QString &objectName);
    void SetBars(QVector<QRect> bars);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVector<QRect> m_bars;
};
