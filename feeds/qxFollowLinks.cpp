/*
 * Fetches a web page within the limits given at construction and returns it as text. GetPage
 * downloads the body, checks its content type, decodes the bytes and, if asked, removes elements.
 * A failed fetch and a type that is no text both give an empty string, so a caller cannot tell
 * them from an empty page.
 */
#include "feeds/qxFollowLinks.h"

#include "core/Stringutils.h"
#include "platform/rtl/TextDecode.h"

#include <QStringDecoder>

namespace {

bool isTextType(const QString &contentType)
{
    // Parameters are cut off first, so "Text/HTML; charset=utf-8" is compared as "text/html". A
    // missing type passes as text.
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return type.isEmpty() || type.startsWith(QLatin1String("text/")) || type.endsWith(QLatin1String("+xml"))
           || type == QLatin1String("application/xml") || type == QLatin1String("application/xhtml+xml");
}

// The page as text: the charset the server names when it is one we know, else UTF-8 with
// Windows-1252 for bytes that are no UTF-8.
QString decodePage(const QByteArray &body, const QString &contentType)
{
    const int at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString charset = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        charset.remove(QLatin1Char('"'));
        QStringDecoder decoder(charset.toLatin1().constData());
        // An unknown charset name leaves the decoder invalid and falls through to the decoding
        // below.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return plat::DecodeFileText(body);
}

} // namespace

const QString TqxFollowLinks::UserAgent = QStringLiteral("Quillbox 0.9");

TqxFollowLinks::TqxFollowLinks(const plat::DownloadLimits &limits)
    : m_http(std::make_unique<plat::HttpClient>()), m_strings(std::make_unique<TStringutils>()), m_limits(limits)
{
    m_http->setUserAgent(UserAgent);
    m_http->setConnectTimeout(ConnectTimeoutMs);
    m_http->setReadTimeout(ReadTimeoutMs);
    m_http->setHandleRedirects(true);
}

// Defined here because deleting TStringutils needs its full type, which the header only declares.
TqxFollowLinks::~TqxFollowLinks() = default;

QString TqxFollowLinks::GetPage(const QString &address, bool strip)
{
    QString page;
    try {
        const QByteArray body = plat::BoundedGet(*m_http, address, m_limits);
        // The type belongs to the client's latest answer, so it must be read before another fetch.
        const QString type = m_http->contentType();
        if (!isTextType(type))
            return QString();
        page = decodePage(body, type);
    } catch (...) {
        return QString();
    }
    if (strip && !page.isEmpty())
        page = m_strings->RemoveElements({QStringLiteral("!doctype"), QStringLiteral("head"), QStringLiteral("script"),
                                          QStringLiteral("style"), QStringLiteral("--")},
                                         page);
    return page;
}
