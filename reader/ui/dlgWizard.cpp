/*
 * Builds the common frame for wizard forms: a drawn picture beside an empty page area, a row of
 * three buttons below, and a settings store loaded from the user's wizard folder. The constructor
 * works out the folder, loads the store from it and then lays out the widgets. Forms built on this
 * one fill the page layout and connect Back and Next themselves, since only Cancel is connected
 * here.
 */
#include "reader/ui/dlgWizard.h"

#include "core/Stringutils.h"
#include "core/qxPreferences.h"
#include "platform/os/SpecialFolders.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The picture on the left: an open book on a blue ground, drawn here.
QPixmap WizardPicture(QSize size)
{
    // All shapes are placed from the given size, so at 130 by 280 the spine stands at x = 65 and
    // the pages start near y = 90.
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(0x2f, 0x5d, 0x8a));
    ground.setColorAt(1, QColor(0x8c, 0xb4, 0xd8));
    painter.fillRect(picture.rect(), ground);
    const double w = size.width(), cx = w / 2, top = size.height() * 0.32;
    painter.setPen(QPen(QColor(0x1d, 0x3b, 0x58), 2));
    // Side is -1 for the left page and 1 for the right. It mirrors every x offset about the spine,
    // so at width 130 the outer edges fall at 13 and 117.
    for (int side = -1; side <= 1; side += 2) {
        QPainterPath page;
        page.moveTo(cx, top + 8);
        page.cubicTo(cx + side * w * 0.15, top - 6, cx + side * w * 0.3, top - 2, cx + side * w * 0.4, top + 4);
        page.lineTo(cx + side * w * 0.4, top + 70);
        page.cubicTo(cx + side * w * 0.3, top + 64, cx + side * w * 0.15, top + 62, cx, top + 74);
        page.closeSubpath();
        painter.setBrush(QColor(0xfb, 0xf8, 0xef));
        painter.drawPath(page);
        painter.setPen(QPen(QColor(0xa0, 0xa8, 0xb0), 1));
        for (int line = 0; line < 5; ++line) {
            const double y = top + 18 + line * 10;
            painter.drawLine(QPointF(cx + side * 8, y), QPointF(cx + side * w * 0.34, y - 3));
        }
        // The text lines used a thin grey pen, so the dark one is put back for the outline of the
        // second page.
        painter.setPen(QPen(QColor(0x1d, 0x3b, 0x58), 2));
    }
    return picture;
}

} // namespace

QString TfrmWizard::WizardFolderPath()
{
    // The two parts are joined without a separator, so the application-data path must already end
    // in one.
    QString folder = TStringutils::GetSpecialFolder(plat::CSIDL_APPDATA) + QStringLiteral("orlith/quillbox/wizard");
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

TfrmWizard::TfrmWizard(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmWizard"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    FWizardFolder = WizardFolderPath();
    // The store is given the folder path, so FWizardFolder has to be set first.
    FSettings = std::make_unique<TqxPreferences>(FWizardFolder);
    FSettings->Load();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    imgWizard = new QLabel(this);
    imgWizard->setObjectName(QStringLiteral("imgWizard"));
    imgWizard->setPixmap(WizardPicture(QSize(130, 280)));
    imgWizard->setFixedWidth(130);
    imgWizard->setAlignment(Qt::AlignTop);
    body->addWidget(imgWizard);
    pnlPage = new QWidget(this);
    pnlPage->setObjectName(QStringLiteral("pnlPage"));
    lytPage = new QVBoxLayout(pnlPage);
    lytPage->setContentsMargins(12, 10, 12, 6);
    body->addWidget(pnlPage, 1);
    outer->addLayout(body, 1);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto *buttons = new QHBoxLayout(pnlBottom);
    buttons->setContentsMargins(8, 6, 8, 8);
    buttons->addStretch(1);
    btnBack = new QPushButton(QStringLiteral("< Back"), pnlBottom);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(QStringLiteral("Next >"), pnlBottom);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *button : {btnBack, btnNext, btnCancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    outer->addWidget(pnlBottom);
    // The lambda makes a virtual call at click time, so an override of btnCancelClick in a derived
    // form is the one that runs.
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    resize(494, 325);
}

TfrmWizard::~TfrmWizard() = default;

void TfrmWizard::btnCancelClick()
{
    QApplication::quit();
}
