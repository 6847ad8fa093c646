#pragma once
// CRC-32 as defined for IEEE 802.3 (reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF,
// result complemented), the value zlib's crc32 gives.
#include <QByteArray>
#include <cstdint>

// The CRC-32 of the bytes; 0 for none.
uint32_t StringCrc32(const QByteArray &bytes);
