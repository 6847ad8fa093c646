/*
 * Lays out a fixed-size about box over a painted background and scrolls its description like film
 * credits. The setters fill the labels, while AddLine appends to the description and renews the
 * empty space below it. tmrScroll drives the movement: each tick advances the hidden scroll bar by
 * one pixel. The Credits button starts the timer, and a press on the description, caught by the
 * event filter, stops or restarts it.
 */
#include "mainwindow/ui/aboutdlg.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#ifndef QB_VERSION
#define QB_VERSION "0.0.0.0"
#endif

Tabout::Tabout(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(DesignWidth, DesignHeight);

    // Created before the other children, so it lies at the bottom of the stacking order and the
    // labels, text and buttons appear on top of it.
    aboutImage = new QLabel(this);
    aboutImage->setObjectName(QStringLiteral("aboutImage"));
    aboutImage->setPixmap(AboutPicture());
    aboutImage->setGeometry(0, 0, DesignWidth, DesignHeight);

    const auto label = [this](const char *name, int y, int height, int pointSize, bool bold) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(24, y, DesignWidth - 48, height);
        QFont f = l->font();
        f.setPointSize(pointSize);
        f.setBold(bold);
        l->setFont(f);
        QPalette palette = l->palette();
        // White suits the dark upper part of the picture: the lowest label ends at y 156, above
        // the gradient's middle stop at about y 180 (0.45 of 399).
        palette.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(palette);
        return l;
    };
    lblAppName = label("lblAppName", 22, 40, 22, true);
    lblVersion = label("lblVersion", 66, 20, 9, false);
    lblCompanyName = label("lblCompanyName", 88, 20, 9, false);
    lblTagline = label("lblTagline", 116, 40, 10, false);
    // The right edge falls at 24 + 250 = 274, while the quill's stroke reaches left to x 285.
    lblTagline->setFixedWidth(250); // clear of the quill
    lblTagline->setWordWrap(true);

    stDescription = new QTextEdit(this);
    stDescription->setObjectName(QStringLiteral("stDescription"));
    stDescription->setReadOnly(true);
    stDescription->setAcceptRichText(false);
    stDescription->setFrameShape(QFrame::NoFrame);
    stDescription->setGeometry(24, 172, DesignWidth - 48, 170);
    stDescription->viewport()->setCursor(Qt::ArrowCursor);
    // Only the display of the bar is turned off; its value still moves the text and is what
    // ScrollPosition() returns.
    stDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = stDescription->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    stDescription->setPalette(palette);
    // Mouse presses in a text edit arrive at its viewport, so a filter on stDescription itself
    // would not see them.
    stDescription->viewport()->installEventFilter(this);

    btnCredits = new QPushButton(QStringLiteral("Credits"), this);
    btnCredits->setObjectName(QStringLiteral("btnCredits"));
    // Counted from the right edge: Credits starts at 450 - 24 - 75 - 8 - 75 = 268 and ends at 343,
    // 8 pixels before Ok at 351.
    btnCredits->setGeometry(DesignWidth - 24 - 75 - 8 - 75, DesignHeight - 42, 75, 26);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(DesignWidth - 24 - 75, DesignHeight - 42, 75, 26);
    btnOk->setDefault(true);

    tmrScroll = new QTimer(this);
    tmrScroll->setObjectName(QStringLiteral("tmrScroll"));
    tmrScroll->setInterval(70);
    connect(tmrScroll, &QTimer::timeout, this, &Tabout::tmrScrollTimer);
    // qOverload<> selects the start() without an argument, which keeps the 70 ms interval. A click
    // while the text is moving does not stop it, unlike ToggleScroll.
    connect(btnCredits, &QPushButton::clicked, tmrScroll, qOverload<>(&QTimer::start));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    lblVersion->setText(VersionText(QStringLiteral(QB_VERSION)));
}

Tabout::~Tabout() = default;

QString Tabout::VersionText(const QString &version)
{
    int parts[4] = {0, 0, 0, 0};
    const QStringList numbers = version.split(u'.');
    for (int i = 0; i < 4 && i < numbers.size(); ++i)
        parts[i] = numbers[i].toInt();
    return QStringLiteral("Version %1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

QPixmap Tabout::AboutPicture()
{
    QPixmap picture(DesignWidth, DesignHeight);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, DesignHeight);
    sky.setColorAt(0, QColor(0x1f, 0x3b, 0x5c));
    sky.setColorAt(0.45, QColor(0x2f, 0x5f, 0x8f));
    sky.setColorAt(1, QColor(0xe9, 0xee, 0xf3));
    // A new QPixmap has undefined content, so the gradient has to cover the whole area before
    // anything is drawn on it.
    painter.fillRect(picture.rect(), sky);
    // A quill across the upper right corner.
    QPainterPath quill;
    // Two curves form a closed leaf shape: out from the tip at (300, 150) to (430, 18) and back
    // again. The line drawn afterwards carries on from the same tip.
    quill.moveTo(300, 150);
    quill.cubicTo(330, 90, 390, 40, 430, 18);
    quill.cubicTo(410, 60, 370, 110, 300, 150);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 150));
    painter.drawPath(quill);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
    painter.drawLine(QPointF(300, 150), QPointF(285, 166));
    return picture;
}

void Tabout::SetAppName(const QString &text)
{
    lblAppName->setText(text);
}

void Tabout::SetTitle(const QString &text)
{
    setWindowTitle(text);
}

void Tabout::SetCompany(const QString &text)
{
    lblCompanyName->setText(text);
}

void Tabout::SetTagline(const QString &text)
{
    m_tagline = text;
    lblTagline->setText(text);
}

void Tabout::AddLine(const QString &text)
{
    QTextCursor cursor(stDescription->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already holds one block, so the first line goes into that one; a new block
    // here would leave a blank line at the top.
    if (!stDescription->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    // Room below the last line, so that the credits scroll on until the box is empty.
    QTextFrameFormat format = stDescription->document()->rootFrame()->frameFormat();
    // The margin is as high as the visible area, which lets the last line scroll out at the top.
    // It is set anew at each call from the height the viewport has then.
    format.setBottomMargin(stDescription->viewport()->height());
    stDescription->document()->rootFrame()->setFrameFormat(format);
}

int Tabout::ScrollPosition() const
{
    return stDescription->verticalScrollBar()->value();
}

void Tabout::ToggleScroll()
{
    if (tmrScroll->isActive())
        tmrScroll->stop();
    else
        tmrScroll->start();
}

void Tabout::tmrScrollTimer()
{
    QScrollBar *bar = stDescription->verticalScrollBar();
    // The scroll bar limits the value to its maximum, so at the end of the text further ticks
    // change nothing, though the timer keeps running.
    bar->setValue(bar->value() + 1);
}

bool Tabout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == stDescription->viewport() && event->type() == QEvent::MouseButtonPress)
        ToggleScroll();
    // The press is passed on rather than swallowed, so the text edit still handles it as usual.
    return QDialog::eventFilter(watched, event);
}
