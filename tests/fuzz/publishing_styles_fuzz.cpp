// Reads any file as a reading style family ("styles/style_*.xml"), as the style chooser lists
// them, and finds the family of one of its style sheets.
#include "FuzzFiles.h"
#include "publishing/ChooseStyle.h"

#include <QDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = [] {
        const QString f = qbfuzz::Scratch() + QStringLiteral("/reading/");
        QDir().mkpath(f + QStringLiteral("styles"));
        return f;
    }();
    qbfuzz::WriteInput(QStringLiteral("reading/styles/style_fuzz.xml"), data, size);
    const std::unique_ptr<TqxFamilyStyles> families = TChooseStyle::LoadFamilies(folder);
    for (int i = 0; i < families->Count(); ++i) {
        const TqxFamilyStyle *family = families->Item(i);
        for (int kind : {svSingleView, svOverview, svMultiView}) {
            int found = -1;
            (void)families->FindByStyleFile(family->Style(kind).FilePath, &found);
        }
    }
    return 0;
}
