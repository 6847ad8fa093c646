/*
 * Appends the subfolder directly, so GetSpecialFolder's result must already end in a separator.
 */
#include "feeds/DataFolder.h"

#include "core/Stringutils.h"
#include "platform/os/SpecialFolders.h"

namespace plat {

QString DataFolder()
{
    return TStringutils::GetSpecialFolder(CSIDL_APPDATA) + QStringLiteral("orlith/quillbox/");
}

} // namespace plat
