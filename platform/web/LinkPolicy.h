#pragma once
// What a page may open. A click (also a middle-click or a new window) may lead only to http,
// https, the program's own scheme and about:blank; javascript:, file:, data: and anything else a
// page names is refused, since content of feeds, mail and peers decides those addresses.
#include <QString>

namespace plat {

// The program's own scheme for pages built in memory.
inline constexpr const char *BuiltPageScheme = "quillbox";

// True when a page may open the address.
bool IsAllowedFromContent(const QString &address);
// True for an address of the program's own scheme.
bool IsBuiltPageAddress(const QString &address);

} // namespace plat
