/*
 * Paints one alert and keeps its close button in the caption corner. The setters store markup and
 * ask for a repaint; paintEvent then draws face, caption bar, caption, text and border in that
 * order, so later layers cover earlier ones. The body text goes through a cached layout, while the
 * caption is parsed and laid out again at each paint. A click on the button is passed on as
 * CloseClicked; the panel itself does not hide.
 */
#include "alerter/AlertPanel.h"

#include "alerter/MiniMarkup.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

namespace plat {

namespace {

const QColor kFace(245, 245, 245);
const QColor kBorder(0, 0, 255);
const QColor kCaptionTop(252, 185, 29);
const QColor kCaptionBottom(0, 0, 255);
constexpr int kButtonSize = 14;

QIcon CrossIcon()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.6));
    p.drawLine(QPointF(0.5, 0.5), QPointF(7.5, 7.5));
    p.drawLine(QPointF(7.5, 0.5), QPointF(0.5, 7.5));
    return QIcon(pixmap);
}

} // namespace

AlertPanel::AlertPanel(QWidget *parent)
    : QWidget(parent)
    , FCloseButton(new QToolButton(this))
{
    setFont(QFont(QStringLiteral("Verdana"), 8));
    FCloseButton->setObjectName(QStringLiteral("CloseButton"));
    FCloseButton->setAutoRaise(true);
    FCloseButton->setFocusPolicy(Qt::NoFocus);
    FCloseButton->setIcon(CrossIcon());
    FCloseButton->setIconSize(QSize(8, 8));
    FCloseButton->setFixedSize(kButtonSize, kButtonSize);
    FCloseButton->setToolTip(tr("Close"));
    connect(FCloseButton, &QToolButton::clicked, this, &AlertPanel::CloseClicked);
}

void AlertPanel::SetText(const QString &markup)
{
    if (markup == FText)
        return;
    FText = markup;
    // TextLayout compares only widths, so a new text of the same width would keep showing the old
    // layout without this reset.
    FLayoutWidth = -1;
    update();
}

const MarkupLayout &AlertPanel::TextLayout()
{
    const int width = TextArea().width();
    if (FLayoutWidth != width) {
        FTextLayout = LayoutMiniMarkup(ParseMiniMarkup(FText), font(), width);
        FLayoutWidth = width;
    }
    return FTextLayout;
}

void AlertPanel::SetCaption(const QString &markup)
{
    FCaption = markup;
    update();
}

QRect AlertPanel::TextArea() const
{
    // The final 1 leaves the bottom border row free: a 231 by 160 panel gets a 223 by 131 area at
    // (4, 28), ending at row 158, with the border on row 159.
    return QRect(CaptionIndent, CaptionHeight + TextTopIndent, width() - 2 * CaptionIndent,
                 height() - CaptionHeight - TextTopIndent - 1);
}

void AlertPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, kFace);

    // Caption bar, rounded at the top only.
    QLinearGradient gradient(0, 0, 0, CaptionHeight);
    gradient.setColorAt(0, kCaptionTop);
    gradient.setColorAt(1, kCaptionBottom);
    QPainterPath caption;
    // The shape is 4 pixels taller than the bar, so the cut at CaptionHeight removes its rounded
    // lower corners.
    caption.addRoundedRect(QRectF(0, 0, width(), CaptionHeight + 4), 4, 4);
    QPainterPath bar;
    bar.addRect(QRectF(0, 0, width(), CaptionHeight));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(caption.intersected(bar), gradient);
    p.restore();

    p.setPen(palette().color(QPalette::HighlightedText));
    const QFontMetrics fm(font());
    // The text ends at width - 22 and the button starts at width - 18, which leaves one
    // CaptionIndent between them.
    const QRect captionText(CaptionIndent, (CaptionHeight - fm.height()) / 2,
                            width() - 3 * CaptionIndent - kButtonSize, fm.height());
    PaintMiniMarkup(p, captionText, FCaption, font());

    p.setPen(Qt::black);
    PaintMarkupLayout(p, TextArea(), TextLayout(), font());

    p.setPen(kBorder);
    p.setBrush(Qt::NoBrush);
    p.drawRect(all.adjusted(0, 0, -1, -1));
}

void AlertPanel::resizeEvent(QResizeEvent *)
{
    FCloseButton->move(width() - CaptionIndent - kButtonSize, (CaptionHeight - kButtonSize) / 2);
}

} // namespace plat
