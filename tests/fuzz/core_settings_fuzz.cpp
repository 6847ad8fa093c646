// Reads any file as the settings file ("setting.xml": typed keys, protected passwords), saves the
// settings and reads them back.
#include "FuzzFiles.h"
#include "core/qxPreferences.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = qbfuzz::Scratch() + QStringLiteral("/settings");
    static const bool made = QDir().mkpath(folder);
    (void)made;
    qbfuzz::WriteInput(QStringLiteral("settings/setting.xml"), data, size);
    TqxPreferences settings;
    settings.Folder = folder;
    if (!settings.Load())
        return 0;
    try {
        settings.Save();
        TqxPreferences reread;
        reread.Folder = folder;
        reread.Load();
    } catch (const std::exception &) {
    }
    return 0;
}
