/*
 * Keeps the latest bars and draws them over a black ground; SetBars only stores them and asks for
 * a repaint, which the event loop delivers to paintEvent.
 */
#include "publishing/media/ui/SpectrumView.h"

#include <QPainter>

TSpectrumView::TSpectrumView(QWidget *parent, const QString &objectName) : QWidget(parent)
{
    setObjectName(objectName);
}

void TSpectrumView::SetBars(QVector<QRect> bars)
{
    m_bars = std::move(bars);
    update();
}

void TSpectrumView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    for (const QRect &bar : m_bars)
        painter.fillRect(bar, QColor(0x00, 0x80, 0x00));
}
