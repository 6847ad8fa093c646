// Quillbox, the main program: one instance per user and program file; a second one hands its
// address to the first and ends.
#include "core/Stringutils.h"
#include "mainwindow/StartUp.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/WidgetPrompter.h"
#include "mainwindow/ui/IconTheme.h"
#include "mainwindow/ui/formSplashScreen.h"

#ifdef QB_HAS_WEBENGINE
#include "platform/web/engine/WebEngineView.h"
#endif

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void WarnOneInstance()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                    QStringLiteral("You can only run one instance of Quillbox at a time."), QMessageBox::Ok);
    // For the process tests: QB_AUTOCLOSE_MESSAGES=1 closes the box at once and reports its text.
    if (qEnvironmentVariableIsSet("QB_AUTOCLOSE_MESSAGES"))
        QTimer::singleShot(0, &box, [&box] {
            std::fprintf(stderr, "message box: %s\n", qUtf8Printable(box.text()));
            box.accept();
        });
    box.exec();
}

} // namespace

int main(int argc, char **argv)
{
#ifdef QB_HAS_WEBENGINE
    {
        const plat::WebEngineStart web = plat::DecideWebEngineStart(
            geteuid() == 0, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), qgetenv("QT_QPA_PLATFORM"),
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
        if (web.disableSandbox) {
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
            std::fprintf(stderr, "Quillbox runs as root: the browser runs without its sandbox.\n");
        }
        if (!web.chromiumFlags.isEmpty())
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", web.chromiumFlags);
    }
    plat::RegisterWebSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    QApplication app(argc, argv);
#ifdef QB_HAS_WEBENGINE
    plat::InitWebEngine(QStringLiteral("Quillbox 0.9"));
    plat::WebEngineViewFactory webViews;
    TForm1::SetWebViewFactory(&webViews);
#endif

    const plat::StartAddress start = plat::ParseStartAddress(QApplication::arguments().mid(1));

    // The lock carries the program file's name: a copy under another name runs on its own.
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (TStringutils::IsAlreadyRunning(programName)) {
        if (!start.address.isEmpty()) {
            // No window yet (the first instance still loading): the address is lost.
            if (TStringutils::FindWindowByClass(plat::MainWindowTitle(), QString()))
                plat::HandOverAddress(QString(), start.kind, start.address);
        } else {
            WarnOneInstance();
        }
        return 0;
    }

    TfrmSplashScreen *splash = TfrmSplashScreen::CreateApplicationSplash();
    splash->show();
    splash->FadeIn();
    splash->repaint();

    plat::SetPrompter(std::make_unique<WidgetPrompter>());
    QApplication::setWindowIcon(plat::TableIcon(QStringLiteral("form"), 5));
    // The window hides to the tray when closed; only "Exit" ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillbox"));
    // Where the help commands find the help file.
    app.setProperty("HelpFile", QDir::currentPath() + QStringLiteral("/help/MarloHelp.chm"));

    int exitCode = 0;
    {
        TForm1 form;
        if (form.LoadFailed())
            return 1;
        form.show();
        if (!start.address.isEmpty())
            form.OpenStartAddress(start.address, start.kind);
        exitCode = QApplication::exec();
    }
    TfrmSplashScreen::FreeApplicationSplash();
    return exitCode;
}
