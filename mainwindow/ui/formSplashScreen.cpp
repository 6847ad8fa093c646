/*
 * Paints the splash picture in code, cuts the window to its shape with a colour mask and keeps one
 * application-wide instance. CreateApplicationSplash() builds it translucent but does not show it;
 * once shown, FadeIn() makes it opaque, SetStep() reports loading steps and
 * FreeApplicationSplash() removes it. FadeIn() blocks its caller while it fades, and SetStep()
 * repaints the panel itself instead of waiting for the event loop.
 */
#include "mainwindow/ui/formSplashScreen.h"

#include <QApplication>
#include <QBitmap>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QThread>

namespace {

constexpr int kPanelLeft = 180;
constexpr int kPanelTop = 156;
constexpr int kPanelWidth = 343;
constexpr int kPanelHeight = 22;
constexpr int kBarWidth = 110;

std::unique_ptr<TfrmSplashScreen> &applicationSplash()
{
    // Created on first use and handed out by reference so the functions below can replace or reset
    // it. A splash still held when main() returns would be destroyed during static teardown, hence
    // the need for FreeApplicationSplash().
    static std::unique_ptr<TfrmSplashScreen> splash;
    return splash;
}

} // namespace

TfrmSplashScreen::TfrmSplashScreen(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplashScreen"));
    setFixedSize(FormWidth, FormHeight);

    const QPixmap picture = SplashPicture();
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, FormWidth, FormHeight);
    Image1->setPixmap(picture);
    // Fuchsia is the transparent colour of the picture.
    setMask(picture.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));

    pnlText = new QLabel(QStringLiteral("Reading in feeds..."), this);
    pnlText->setObjectName(QStringLiteral("pnlText"));
    pnlText->setGeometry(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
    pnlText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pnlText->setAutoFillBackground(true);
    QPalette palette = pnlText->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    pnlText->setPalette(palette);

    progressBar = new QProgressBar(pnlText);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setTextVisible(false);
    progressBar->setGeometry(kPanelWidth - kBarWidth - 4, 4, kBarWidth, kPanelHeight - 8);

    SetAlphaBlendValue(StartAlpha);

    // Without a screen the window keeps its default position. The screen's origin is added for one
    // that does not start at 0,0; 1920 x 1080 at the origin gives 687,435.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - FormWidth) / 2, area.y() + (area.height() - FormHeight) / 2);
    }
}

TfrmSplashScreen::~TfrmSplashScreen() = default;

// 246 + 10 would overshoot to 256, while 245 lands exactly on 255, so FadeIn() is sure to reach
// its end value.
int TfrmSplashScreen::NextFadeValue(int alpha) { return alpha >= 246 ? 255 : alpha + 10; }

void TfrmSplashScreen::SetAlphaBlendValue(int alpha)
{
    FAlphaBlendValue = alpha;
    setWindowOpacity(alpha / 255.0);
}

void TfrmSplashScreen::FadeIn()
{
    // The drop shadow is the window manager's business here.
    while (FAlphaBlendValue < 255) {
        SetAlphaBlendValue(NextFadeValue(FAlphaBlendValue));
        QThread::msleep(10);
        // The caller's event loop is not running meanwhile; this lets the new opacity take effect,
        // but other handlers may run here too.
        QCoreApplication::processEvents();
    }
}

void TfrmSplashScreen::SetStep(int max, int pos, const QString &text)
{
    // Position before maximum, as the loading steps expect: a position above the old maximum is
    // held at it.
    progressBar->setValue(qBound(progressBar->minimum(), pos, progressBar->maximum()));
    // With an old maximum of 100, SetStep(200, 150) holds the value at 100 and then shows a
    // half-full bar. A new maximum below the value makes QProgressBar reset itself.
    progressBar->setMaximum(max);
    pnlText->setText(u' ' + text);
    pnlText->repaint();
}

QPixmap TfrmSplashScreen::SplashPicture()
{
    QPixmap pixmap(FormWidth, FormHeight);
    pixmap.fill(QColor(255, 0, 255));
    QPainter p(&pixmap);
    // Antialiasing would blend the edge into fuchsia-tinted pixels that the mask leaves visible.
    p.setRenderHint(QPainter::Antialiasing, false);

    QLinearGradient sky(0, 0, 0, FormHeight);
    sky.setColorAt(0, QColor(24, 52, 96));
    sky.setColorAt(1, QColor(18, 110, 130));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRect(0, 0, FormWidth, FormHeight), 22, 22);

    // Smooth edges are fine from here on, as these shapes blend with the opaque gradient and not
    // with fuchsia.
    p.setRenderHint(QPainter::Antialiasing, true);
    // A quill: the vane as two curves around a slanted shaft.
    QPainterPath vane;
    vane.moveTo(62, 176);
    vane.cubicTo(40, 120, 90, 50, 150, 26);
    vane.cubicTo(142, 84, 116, 140, 62, 176);
    p.setBrush(QColor(245, 240, 225));
    p.drawPath(vane);
    p.setPen(QPen(QColor(200, 170, 110), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(48, 192), QPointF(146, 32));
    p.setPen(QPen(QColor(24, 52, 96, 90), 1));
    // Nine pairs of barbs at t = 0.15 to 0.79 along the shaft; the left ones turn from -22,-6 to
    // -14,-14 towards the tip.
    for (int i = 0; i < 9; ++i) {
        const qreal t = 0.15 + i * 0.08;
        const QPointF onShaft(48 + (146 - 48) * t, 192 + (32 - 192) * t);
        p.drawLine(onShaft, onShaft + QPointF(-22 + i, -6 - i));
        p.drawLine(onShaft, onShaft + QPointF(18 - i, 4 + i));
    }

    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(64);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(kPanelLeft - 4, 40, FormWidth - kPanelLeft, 90), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Quillbox"));
    return pixmap;
}

TfrmSplashScreen *TfrmSplashScreen::ApplicationSplash() { return applicationSplash().get(); }

TfrmSplashScreen *TfrmSplashScreen::CreateApplicationSplash()
{
    // A second call destroys the earlier splash, so pointers obtained before it become invalid.
    applicationSplash() = std::make_unique<TfrmSplashScreen>();
    return applicationSplash().get();
}

void TfrmSplashScreen::FreeApplicationSplash()
{
    if (auto &splash = applicationSplash()) {
        splash->hide();
        splash.reset();
    }
}
