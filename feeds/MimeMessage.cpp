// GMime's headers come first: glib's declarations use names that Qt defines as macros.
#include <gmime/gmime.h>

#include "feeds/MimeMessage.h"

#include "platform/rtl/TextDecode.h"

#include <memory>
#include <mutex>

namespace plat {

namespace {

// Has to run before any other GMime call; call_once makes repeated and concurrent calls to parse
// initialise the library a single time.
void initGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// For strings that GMime allocates and leaves to the caller, which must go back through g_free and
// not delete.
struct GFree {
    void operator()(void *p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFree>;

struct GUnref {
    void operator()(void *p) const
    {
        if (p)
            g_object_unref(p);
    }
};
// Holds one reference to a GMime object and gives it up at the end of the scope. Use it only for
// references the caller owns, not for objects borrowed from a message.
template <class T> using GRef = std::unique_ptr<T, GUnref>;

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QString addressText(InternetAddress *address)
{
    // FALSE asks for the readable form, so a name with accents is not turned into encoded header
    // words.
    GString_ text(internet_address_to_string(address, nullptr, FALSE));
    return fromUtf8(text.get()).trimmed();
}

// Every mailbox of a list, those inside groups included, in order.
void collectMailboxes(InternetAddressList *list, QList<InternetAddress *> &out)
{
    if (!list)
        return;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        // A group such as "Team: Ann, Bob;" adds Ann and Bob and not the group itself. The
        // pointers in the result are borrowed from the list.
        if (INTERNET_ADDRESS_IS_GROUP(address))
            collectMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
        else
            out.append(address);
    }
}

QString mimeTypeOf(GMimeObject *object)
{
    GMimeContentType *type = object ? g_mime_object_get_content_type(object) : nullptr;
    // MIME defines text/plain as the type of a body that declares none.
    if (!type)
        return QStringLiteral("text/plain");
    GString_ text(g_mime_content_type_get_mime_type(type));
    return fromUtf8(text.get()).toLower();
}

// The text of a text part; get_text converts a declared character set to UTF-8 and hands the
// bytes over unchanged otherwise.
QString textOf(GMimeTextPart *part)
{
    GString_ text(g_mime_text_part_get_text(part));
    if (!text)
        return QString();
    return DecodeFileText(QByteArray(text.get()));
}

bool isBodyText(GMimeObject *object)
{
    // The order matters: only after the first test is the cast to GMimePart valid.
    return GMIME_IS_TEXT_PART(object) && !g_mime_part_is_attachment(GMIME_PART(object));
}

void collectTextPart(GMimeObject *parent, GMimeObject *part, gpointer data)
{
    auto *parts = static_cast<QList<MimeMessage::TextPart> *>(data);
    // Parts that fail the test, multipart containers among them, are passed over without ending
    // the walk.
    if (isBodyText(part))
        parts->append({mimeTypeOf(part), textOf(GMIME_TEXT_PART(part))});
}

} // namespace

MimeMessage MimeMessage::parse(const QByteArray &raw)
{
    initGMime();
    MimeMessage result;

    // The three references are released in reverse order on every return. Whatever is read from
    // the message must be copied into the result before that.
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GRef<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message)
        return result;
    GMimeObject *object = GMIME_OBJECT(message.get());

    if (GMimeHeaderList *headers = g_mime_object_get_header_list(object)) {
        const int count = g_mime_header_list_get_count(headers);
        for (int i = 0; i < count; ++i) {
            GMimeHeader *h = g_mime_header_list_get_header_at(headers, i);
            // Repeated headers, such as Received, each keep their own entry in message order;
            // header() relies on that order to find the first.
            result.m_headers.append({fromUtf8(g_mime_header_get_name(h)), fromUtf8(g_mime_header_get_value(h)).trimmed()});
        }
    }

    result.subject = fromUtf8(g_mime_message_get_subject(message.get()));
    result.messageId = fromUtf8(g_mime_message_get_message_id(message.get()));

    QList<InternetAddress *> from;
    collectMailboxes(g_mime_message_get_from(message.get()), from);
    if (!from.isEmpty()) {
        result.fromText = addressText(from.first());
        // The test guards the cast, since only a mailbox has an address to read.
        if (INTERNET_ADDRESS_IS_MAILBOX(from.first()))
            result.fromAddress = fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(from.first())));
    }
    QList<InternetAddress *> to;
    collectMailboxes(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO), to);
    for (InternetAddress *address : to)
        result.to.append(addressText(address));

    // The seconds since the epoch already account for the sender's offset: 10:00 +0200 becomes
    // 08:00 UTC. The date belongs to the message and is not released here.
    if (GDateTime *date = g_mime_message_get_date(message.get()))
        result.date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date), Qt::UTC);

    GMimeObject *body = g_mime_message_get_mime_part(message.get());
    result.contentType = mimeTypeOf(body);
    // At most one of text and parts is filled. A multipart/alternative body with a plain and an
    // HTML version leaves text empty and gives two parts; a lone attachment leaves both empty.
    if (body && isBodyText(body))
        result.text = textOf(GMIME_TEXT_PART(body));
    else if (body && GMIME_IS_MULTIPART(body))
        g_mime_multipart_foreach(GMIME_MULTIPART(body), collectTextPart, &result.parts);
    return result;
}

QString MimeMessage::header(const QString &name) const
{
    // A linear search that stops at the first match. An absent header and one with an empty value
    // both come back empty.
    for (const auto &h : m_headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}

} // namespace plat
