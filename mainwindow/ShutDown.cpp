/*
 * Builds the shut-down's texts and decides on the upload from the arguments alone, keeping nothing
 * between calls.
 */
#include "mainwindow/ShutDown.h"

namespace plat {

QString UnpublishedText(int posts, int comments)
{
    // A negative count is treated like zero, here and in the two tests below.
    if (posts <= 0 && comments <= 0)
        return QString();
    QString text = QStringLiteral("You have: \r\r");
    if (posts > 0)
        text += (posts == 1 ? QStringLiteral("    1 item\r") : QStringLiteral("    %1 items\r").arg(posts));
    // Both lines can appear together: 1 post and 2 comments give "    1 item\r    2 comment[s]\r"
    // between the opening and the question.
    if (comments > 0)
        text += QStringLiteral("    %1 comment[s]\r").arg(comments);
    text += QStringLiteral("\rthat you have not published. Do you want to publish now?");
    return text;
}

QStringList ClosingSteps(const QString &serviceName)
{
    return {QStringLiteral("Checking for any un-published items..."),
            QStringLiteral("Uploading data to ") + serviceName + QStringLiteral("..."),
            QStringLiteral("Saving friends..."),
            QStringLiteral("Saving favorites..."),
            QStringLiteral("Saving vocabase..."),
            QStringLiteral("Saving preferences..."),
            QStringLiteral("Closing friends...")};
}

bool UploadAtExit(bool shareData, bool shareOnExit, const QString &userName)
{
    // An empty user name prevents the upload even when both settings are on.
    return shareData && shareOnExit && !userName.isEmpty();
}

} // namespace plat
