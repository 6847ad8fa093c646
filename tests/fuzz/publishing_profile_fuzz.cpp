// Reads any bytes as the service's answer to a profile request, as the profile dialog reads it,
// and sends the read profile back as the fields of a save.
#include "platform/rtl/Exception.h"
#include "publishing/QuillboxNet.h"
#include "publishing/UserProfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TUserProfile profile;
    try {
        profile.LoadFromXml(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const std::exception &) {
        // No XML, or an element or the id missing: what was read before stays.
    }
    (void)TQuillboxNet::ProfileFields(profile);
    return 0;
}
