// QuillboxAlerter: a hidden program that shows each text it receives on 127.0.0.1 port 9945 in a
// popup at the bottom right of the screen, until "__CLOSE__" arrives.

#include "alerter/QuillboxAlert.h"
#include "alerter/ShowAlert.h"
#include "alerter/frmAlert.h"
#include "platform/os/Instance.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>

#include <cstdio>

namespace {

// For the tests only: with QB_ALERTER_SHOT=<file.png> set, the screen under the popup is saved to
// that file each time the popup has risen fully.
void InstallShotHook(TShowAlert &alert)
{
    const QString path = qEnvironmentVariable("QB_ALERTER_SHOT");
    if (path.isEmpty())
        return;
    alert.OnHold = [path](TShowAlert *sender) {
        const TfrmAlert *popup = sender->Popup();
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QImage shot = screen->grabWindow(0, popup->AlertLeft(), popup->AlertTop(),
                                               TfrmAlert::FormWidth, popup->AlertHeight()).toImage();
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && shot.save(&file, "PNG"))
            file.commit();
    };
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuillboxAlerter"));
    QApplication::setApplicationDisplayName(QStringLiteral("QuillboxAlerter"));
    // Only "__CLOSE__" ends the program, never the popup's hiding.
    app.setQuitOnLastWindowClosed(false);

    TQuillboxAlert form;
    if (!form.Listening()) {
        std::fprintf(stderr, "QuillboxAlerter: cannot listen on 127.0.0.1 port %d: %s\n",
                     int(TQuillboxAlert::DefaultPort), qPrintable(form.ListenError()));
        return 1;
    }
    QObject::connect(&form, &TQuillboxAlert::TerminateRequested, &app, [] { QCoreApplication::exit(0); });

    // The main program starts the alerter only when no window titled "quillboxalerter" exists.
    // A failed Listen is no reason to stop: the port is ours, so no other alerter runs.
    plat::WindowEndpoint endpoint;
    endpoint.Listen(QStringLiteral("TQuillboxAlert"), QStringLiteral("quillboxalerter"));

    InstallShotHook(*form.ShowAlert());
    return app.exec();
}
