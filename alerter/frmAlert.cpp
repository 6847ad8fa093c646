#include "alerter/frmAlert.h"

#include "alerter/AlertPanel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace {
constexpr double kAlphaBlend = 210.0 / 255.0;
}

TfrmAlert::TfrmAlert()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus)
    , pnlAlert(new plat::AlertPanel(this))
{
    setObjectName(QStringLiteral("frmAlert"));
    setWindowTitle(QStringLiteral("Alert"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowOpacity(kAlphaBlend);
    // A one-pixel black frame around the panel.
    setAutoFillBackground(true);
    QPalette frame = palette();
    frame.setColor(QPalette::Window, Qt::black);
    setPalette(frame);

    pnlAlert->setObjectName(QStringLiteral("pnlAlert"));
    pnlAlert->SetCaption(QStringLiteral("<B>Quillbox</B>"));
    connect(pnlAlert, &plat::AlertPanel::CloseClicked, this, &TfrmAlert::pnlAlertClose);

    Place();
}

TfrmAlert::~TfrmAlert() = default;

void TfrmAlert::SetFullHeight(int height)
{
    FFullHeight = height;
    SetAlertHeight(height);
}

void TfrmAlert::SetAlertHeight(int height)
{
    FHeight = height;
    ApplyGeometry();
}

void TfrmAlert::SetText(const QString &text)
{
    FText = text;
    pnlAlert->SetText(text);
}

TAlertStep TfrmAlert::Step()
{
    TAlertStep result = TAlertStep::Going;
    if (FStep <= FHeight) {
        --FTop;
        if (FStep == FHeight)
            result = TAlertStep::Holding;
    } else {
        // Shrink from the top edge: the bottom edge stays where it is.
        ++FTop;
        --FHeight;
    }
    ApplyGeometry();
    ++FStep;
    if (FHeight >= MinHeight)
        return result;
    Finish();
    return TAlertStep::Finished;
}

void TfrmAlert::Finish()
{
    hide();
    if (OnFinish)
        OnFinish(this);
}

void TfrmAlert::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmAlert::closeEvent(QCloseEvent *event)
{
    // Closing only hides the popup; the running alert goes on.
    event->accept();
}

void TfrmAlert::resizeEvent(QResizeEvent *)
{
    pnlAlert->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void TfrmAlert::FormShow()
{
    Place();
    pnlAlert->show();
    raise();
}

// Full height, just below the bottom edge of the work area (so a taskbar at the bottom is
// respected), 20 pixels left of the screen's right edge.
void TfrmAlert::Place()
{
    FHeight = FFullHeight;
    FStep = 0;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        const QRect whole = screen->geometry();
        FWorkAreaBottom = work.y() + work.height();
        FLeft = whole.x() + whole.width() - FormWidth - RightGap;
    }
    FTop = FWorkAreaBottom;
    ApplyGeometry();
}

void TfrmAlert::ApplyGeometry()
{
    setGeometry(FLeft, FTop, FormWidth, FHeight);
}

void TfrmAlert::pnlAlertClose()
{
    hide();
}
