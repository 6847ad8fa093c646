/*
 * Passes the whole byte array to zlib's crc32 in one call.
 */
#include "htmldoc/zpCrc32.h"

#include <zlib.h>

uint32_t StringCrc32(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return 0;
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}
