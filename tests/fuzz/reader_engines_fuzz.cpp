// Reads any file as the search engines' "engines.xml", lists the tool bar's engines and builds
// a search address with each.
#include "FuzzFiles.h"
#include "platform/rtl/Exception.h"
#include "reader/clsSearchEngines.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qbfuzz::WriteInput(TSearchEngines::FileName(), data, size);
    TSearchEngines engines;
    engines.SetFolder(qbfuzz::Scratch() + u'/');
    try {
        engines.LoadEngines();
    } catch (const EConvertError &) {
        // A position that is no number: the engines before it stay.
    }
    for (TSearchEngine *engine : engines.MenuEngines())
        (void)TSearchEngines::QueryAddress(*engine, QStringLiteral("two words&more"));
    (void)engines.DefaultEngine();
    return 0;
}
