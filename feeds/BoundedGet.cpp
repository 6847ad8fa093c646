#include "feeds/BoundedGet.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QScopeGuard>

#include <utility>

namespace plat {

namespace {

// Collects the body and refuses a write that passes the size or time ceiling; the client then
// stops the transfer.
class BoundedBuffer : public QIODevice {
public:
    explicit BoundedBuffer(const DownloadLimits &limits) : m_limits(limits) { m_clock.start(); }

    QByteArray data;
    bool tooLarge = false;
    bool tooSlow = false;

    bool overTime() const { return m_limits.totalTimeoutMs > 0 && m_clock.elapsed() > m_limits.totalTimeoutMs; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *bytes, qint64 size) override
    {
        if (overTime()) {
            tooSlow = true;
            return -1;
        }
        if (m_limits.maxBytes >= 0 && data.size() + size > m_limits.maxBytes) {
            tooLarge = true;
            return -1;
        }
        data.append(bytes, qsizetype(size));
        return size;
    }

private:
    DownloadLimits m_limits;
    QElapsedTimer m_clock;
};

} // namespace

QByteArray BoundedGet(HttpClient &http, const QString &url, const DownloadLimits &limits)
{
    if (limits.totalTimeoutMs > 0
        && (http.connectTimeout() <= 0 || http.connectTimeout() > limits.totalTimeoutMs))
        http.setConnectTimeout(limits.totalTimeoutMs);
    if (limits.totalTimeoutMs > 0 && http.readTimeout() <= 0)
        http.setReadTimeout(limits.totalTimeoutMs); // a stall after the last byte ends too
    BoundedBuffer buffer(limits);
    buffer.open(QIODevice::WriteOnly);
    // Room for the announced body at once (never more than the ceiling: the length is the
    // server's word).
    const auto previous = std::exchange(http.OnBodyLength, [&buffer, &limits](qint64 length) {
        const qint64 ceiling = limits.maxBytes >= 0 ? qMin(limits.maxBytes, HttpClient::MaxMemoryBody)
                                                    : HttpClient::MaxMemoryBody;
        if (length > 0)
            buffer.data.reserve(qsizetype(qMin(length, ceiling)));
    });
    const auto restore = qScopeGuard([&http, &previous] { http.OnBodyLength = previous; });
    try {
        http.Get(url, &buffer);
    } catch (const EHttpProtocolError &) {
        throw;
    } catch (const EHttpError &) {
        if (buffer.tooLarge)
            throw EHttpTooLarge(QStringLiteral("The answer is larger than %1 bytes").arg(limits.maxBytes));
        if (buffer.tooSlow)
            throw EHttpTimeout(QStringLiteral("The transfer took longer than %1 ms").arg(limits.totalTimeoutMs), 28);
        throw;
    }
    return std::move(buffer.data);
}

} // namespace plat
