/*
 * Keeps built pages in a process-wide queue under rising numbers and finds them again by the
 * number in their address. One mutex guards the queue and the counter.
 */
#include "platform/web/BuiltPages.h"

#include "platform/web/LinkPolicy.h"

#include <QMutex>
#include <QUrl>

#include <deque>
#include <utility>

namespace plat {

namespace {
QMutex g_lock;
std::deque<std::pair<quint64, QByteArray>> g_pages;
quint64 g_next = 1;
} // namespace

QString BuiltPages::add(const QString &html)
{
    QMutexLocker lock(&g_lock);
    const quint64 number = g_next++;
    // The byte order mark tells the engine the text is UTF-8 whatever the page declares.
    g_pages.emplace_back(number, QByteArray("\xEF\xBB\xBF") + html.toUtf8());
    // The oldest page is at the front: with 64 kept, adding page 65 drops page 1.
    while (g_pages.size() > size_t(Kept))
        g_pages.pop_front();
    return QStringLiteral("%1://page/%2").arg(QLatin1String(BuiltPageScheme)).arg(number);
}

bool BuiltPages::find(const QString &address, QByteArray &html)
{
    const QUrl url(address);
    if (!IsBuiltPageAddress(address) || url.host() != QLatin1String("page"))
        return false;
    bool ok = false;
    // The path of page 12 is "/12", so the slash is skipped; an empty or non-numeric rest fails.
    const quint64 number = url.path().mid(1).toULongLong(&ok);
    if (!ok)
        return false;
    QMutexLocker lock(&g_lock);
    for (const auto &[n, bytes] : g_pages) {
        if (n == number) {
            html = bytes;
            return true;
        }
    }
    return false;
}

} // namespace plat
