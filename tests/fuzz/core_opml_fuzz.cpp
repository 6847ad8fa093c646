// Reads any file as an OPML import (head title, nested category outlines, feeds), writes what was
// read back as a file and reads that again; also as the favorites store, which reads the same
// outlines as folders of favorites.
#include "FuzzFiles.h"
#include "core/qxFavorites.h"
#include "core/qxOPML.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = qbfuzz::WriteInput(QStringLiteral("import.opml"), data, size);
    {
        TqxOPML opml(path);
        TStringList &categories = opml.Open();
        for (int i = 0; i < categories.Count(); ++i) {
            const TOPMLCategory *category = categories.ObjectAs<TOPMLCategory>(i);
            for (int f = 0; category && f < category->feeds.Count(); ++f)
                (void)category->Feed(f);
        }
        if (opml.ErrorCode == 0) {
            const QString again = qbfuzz::Scratch() + QStringLiteral("/again.opml");
            try {
                opml.SaveToFile(again);
                TqxOPML reread(again);
                reread.Open();
            } catch (const std::exception &) {
            }
        }
    }
    TQuillboxFavorites favorites(path);
    favorites.Open();
    return 0;
}
