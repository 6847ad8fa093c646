#include "mainwindow/ui/Form1.h"

#include "mainwindow/StartUp.h"
#include "mainwindow/ui/formSplashScreen.h"
#include "platform/os/Instance.h"

#include <QListWidget>
#include <QtDebug>

#include <exception>

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(plat::MainWindowTitle());
    resize(879, 699);

    lstStartAddresses = new QListWidget(this);
    lstStartAddresses->setObjectName(QStringLiteral("lstStartAddresses"));
    setCentralWidget(lstStartAddresses);

    FEndpoint = std::make_unique<plat::WindowEndpoint>();
    FEndpoint->OnCopyData = [this](quint32 kind, const QString &text) { return WMCopyData(kind, text); };
    if (!FEndpoint->Listen(plat::MainWindowClass(), plat::MainWindowTitle()))
        qWarning("Quillbox: the main window cannot take addresses from other programs");

    TfrmSplashScreen::FreeApplicationSplash();
}

TForm1::~TForm1() = default;

qintptr TForm1::WMCopyData(quint32 kind, const QString &text)
{
    // The answer is 1 whatever opening the address does.
    const qintptr result = 1;
    const qsizetype zero = text.indexOf(QChar(0));
    try {
        OpenStartAddress(zero < 0 ? text : text.left(zero), static_cast<quint8>(kind & 0xFF));
    } catch (const std::exception &e) {
        qWarning("Quillbox: opening a handed-over address failed: %s", e.what());
    }
    return result;
}

void TForm1::OpenStartAddress(const QString &text, quint8 kind)
{
    QString address;
    QString shown;
    switch (kind) {
    case plat::StartKindPage:
        address = text;
        shown = QStringLiteral("Page: ");
        break;
    case plat::StartKindFeed:
        // A feed link that still carries its scheme ("feed://host/x") names an http(s) address.
        address = plat::FeedLinkToAddress(text);
        shown = QStringLiteral("Feed: ");
        break;
    default:
        return;
    }
    qInfo("Quillbox: start address (kind %d): %s", int(kind), qUtf8Printable(address));
    auto *item = new QListWidgetItem(shown + address, lstStartAddresses);
    item->setData(Qt::UserRole, int(kind));
    lstStartAddresses->setCurrentItem(item);
}
