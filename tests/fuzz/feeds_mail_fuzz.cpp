// Reads any bytes as an e-mail message as a mailbox source gets it from the server: headers,
// addresses, date, transfer encodings, character sets and multipart bodies.
#include "feeds/MimeMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const plat::MimeMessage message = plat::MimeMessage::parse(raw);
    (void)message.header(QStringLiteral("Subject"));
    (void)message.header(QStringLiteral("X-Mailer"));
    return 0;
}
