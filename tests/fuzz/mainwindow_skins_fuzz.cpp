// Reads any file as a skin's "main.skn" and "dialogs.skn" in a skin folder, as the main window
// finds and loads them.
#include "FuzzFiles.h"
#include "mainwindow/Skins.h"

#include <QDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = [] {
        const QString f = plat::SkinFolder(qbfuzz::Scratch() + u'/', QStringLiteral("fuzz"));
        QDir().mkpath(f);
        return f;
    }();
    qbfuzz::WriteInput(folder.mid(qbfuzz::Scratch().size() + 1) + QStringLiteral("main.skn"), data, size);
    qbfuzz::WriteInput(folder.mid(qbfuzz::Scratch().size() + 1) + QStringLiteral("dialogs.skn"), data, size);
    const plat::SkinFiles files = plat::ReadSkins(folder);
    for (const QString &file : files.mainSkins + QStringList{files.dialogSkin}) {
        const plat::SkinColours colours = plat::LoadSkinColours(file);
        if (colours.loaded)
            for (int number = 1; number <= 10; ++number)
                (void)colours.Colour(number);
    }
    return 0;
}
