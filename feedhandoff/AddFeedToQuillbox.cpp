// AddFeedToQuillbox: hands a feed link to the running main program, or starts the main program
// with it. Prints nothing and asks nothing; ends with 0 whatever happens.
#include "core/Stringutils.h"
#include "mainwindow/StartUp.h"

#include <QCoreApplication>
#include <QProcess>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return 0;

    // The link as the address it stands for: "feed://host/x" is fetched as "http://host/x".
    const QString address = plat::FeedLinkToAddress(arguments.first());
    if (TStringutils::FindWindowByClass(plat::MainWindowTitle(), plat::MainWindowClass())) {
        plat::HandOverAddress(plat::MainWindowClass(), plat::StartKindFeed, address);
    } else {
        // One argument, no shell: the marker makes the address a feed for the starting program.
        QProcess::startDetached(QCoreApplication::applicationDirPath() + QStringLiteral("/desktop client/Quillbox"),
                                {plat::FeedMarker() + address});
    }
    return 0;
}
