// QuillboxAlerter: a hidden program that shows each text its user's programs send it in a popup at
// the bottom right of the screen, until "__CLOSE__" arrives or the programs it works for are gone.
//   QuillboxAlerter [--owner-pid <pid>]
// The main program names itself with --owner-pid; see platform/os/AlerterChannel.h for how it and
// the alerter find each other.

#include "alerter/OwnerWatch.h"
#include "alerter/QuillboxAlert.h"
#include "alerter/ShowAlert.h"
#include "alerter/frmAlert.h"
#include "platform/os/AlerterChannel.h"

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

    const QStringList arguments = QCoreApplication::arguments();
    qint64 owner = 0;
    if (const qsizetype at = arguments.indexOf(plat::AlerterOwnerOption()); at > 0 && at + 1 < arguments.size())
        owner = arguments[at + 1].toLongLong();

    const quint16 publicPort = plat::ConfiguredAlerterPort();
    TQuillboxAlert form(publicPort ? std::optional<quint16>(publicPort) : std::nullopt);
    if (!form.Listening()) {
        std::fprintf(stderr, "QuillboxAlerter: cannot listen on 127.0.0.1 port %d: %s\n", int(publicPort),
                     qPrintable(form.ListenError()));
        return 1;
    }
    QObject::connect(&form, &TQuillboxAlert::TerminateRequested, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&form, &TQuillboxAlert::OwnersGone, &app, [] { QCoreApplication::exit(0); });
    // The program that started us may be gone already: then there is nobody to show alerts for.
    if (owner != 0 && !form.WatchOwner(owner))
        return 0;

    // The main program starts the alerter only when no window titled "quillboxalerter" exists, and
    // finds the alerter's channel through that window. Without it nobody can reach this alerter
    // (another one has the window, or the runtime folder cannot be used), except on a public port.
    if (!form.ListenAsWindow() && !publicPort) {
        std::fprintf(stderr, "QuillboxAlerter: another alerter runs, or the runtime folder cannot be used\n");
        return 1;
    }

    InstallShotHook(*form.ShowAlert());
    return app.exec();
}
