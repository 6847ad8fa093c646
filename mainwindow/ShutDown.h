#pragma once
// The shut-down's texts and steps, without widgets.
#include <QString>
#include <QStringList>

namespace plat {

// The reminder shown before the window hides or the program ends, "" when nothing is unpublished:
// "You have: \r\r", "    %d items\r" when there are posts, "    %d comment[s]\r" when there are
// comments, then "\rthat you have not published. Do you want to publish now?".
QString UnpublishedText(int posts, int comments);

// The closing window's step texts in the order the destruction shows them.
QStringList ClosingSteps(const QString &serviceName);

// Whether the reading log is uploaded at exit.
bool UploadAtExit(bool shareData, bool shareOnExit, const QString &userName);

} // namespace plat
