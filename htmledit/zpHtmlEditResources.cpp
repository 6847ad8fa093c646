// The control's program resources: its default style sheet and the overlay drawn on images that
// were downsized to fit the page.
#include "htmledit/zpHtmlEdit.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const char *const defaultStyles = R"CSS(body { width: 500px; height: 50px; background-color: white; margin: 0px; border: 0px; padding: 10px; border-color: black; border-style: none; color: black; font-family: Times New Roman; font-size: 12pt; font-weight: normal; font-style: normal; text-align: left; text-decoration: none; text-transform: none; word-spacing: 0px; letter-spacing: 0px; clear: none }
p { background-color: transparent; margin-top: 0px; margin-bottom: 10px; margin-left: 0px; margin-right: 0px; padding: 0; border-style: none }
div { border:0px solid black; padding:0px; margin:0px }
blockquote { background-color: transparent; margin-top: 0px; margin-bottom: 10px; margin-left: 0px; margin-right: 0px; padding: 0; border: 0px none black }
b { font-weight: bold }
i { font-style: italic }
u { text-decoration: underline }
a { text-decoration: underline; color: #0000ff }
strong { font-weight: bold }
cite { font-style: italic }
em { font-style: italic }
strike, s { text-decoration: line-through }
h1, .h1 { background-color: transparent; font-size: 24pt; margin-top:5px; margin-bottom:0px; font-weight: bold }
h2, .h2 { background-color: transparent; font-size: 18pt; margin-top:5px; margin-bottom:0px; font-weight: bold }
h3, .h3 { background-color: transparent; font-size: 18px; margin-top:5px; margin-bottom:0px; font-weight: bold }
h4, .h4 { background-color: transparent; font-size: 12pt; margin-top:5px; margin-bottom:0px; font-weight: bold }
h5, .h5 { background-color: transparent; font-size: 10pt; margin-top:5px; margin-bottom:0px; font-weight: bold }
h6, .h6 { background-color: transparent; font-size: 10px; margin-top:5px; margin-bottom:0px; font-weight: bold }
ul { background-color: transparent; margin-top: 0px; margin-bottom: 0px; margin-left: 33px; margin-right: 0px; padding: 0; list-style-type: disc }
ol { background-color: transparent; margin-top: 0px; margin-bottom: 10px; margin-left: 33px; margin-right: 0px; padding: 0; list-style-type: decimal }
li { background-color: transparent; margin-top: 0px; margin-bottom: 0px; margin-left: 0px; margin-right: 0px; padding: 0 }
table { margin-top: 0px; margin-bottom: 10px; margin-left: 0px; margin-right: 0px; padding: 0px; border-collapse: separate; border: 0px }
tr,td { background-color: transparent; margin-top: 0px; margin-bottom: 10px; margin-left: 0px; margin-right: 0px; padding: 0px }
th { background-color: transparent; margin-top: 0px; margin-bottom: 10px; margin-left: 0px; margin-right: 0px; padding: 0px; font-weight: bold }
img { margin: 5px; padding: 0px; border: 0px }
img:left { margin-left: 0px }
img:right { margin-right: 0px }
)CSS";

} // namespace

QByteArray LoadProgramResource(const QString &name)
{
    if (name == QLatin1String("ZP_HTMLEDIT_DEFAULT_STYLES"))
        return QByteArray(defaultStyles);
    return {};
}

QImage DefaultDownsizeOverlay()
{
    // 24 x 24: a blue rounded square with four white arrows pointing at its centre, on magenta.
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 200));
    painter.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    painter.setBrush(Qt::white);
    auto arrow = [&](QPointF tip, QPointF a, QPointF b) {
        QPainterPath path;
        path.moveTo(tip);
        path.lineTo(a);
        path.lineTo(b);
        path.closeSubpath();
        painter.drawPath(path);
    };
    arrow({9, 9}, {4, 7}, {7, 4});
    arrow({15, 9}, {20, 7}, {17, 4});
    arrow({9, 15}, {4, 17}, {7, 20});
    arrow({15, 15}, {20, 17}, {17, 20});
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(QPointF(4, 4), QPointF(9, 9));
    painter.drawLine(QPointF(20, 4), QPointF(15, 9));
    painter.drawLine(QPointF(4, 20), QPointF(9, 15));
    painter.drawLine(QPointF(20, 20), QPointF(15, 15));
    return image;
}
