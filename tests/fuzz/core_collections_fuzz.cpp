// Reads any file as one of the collection files (chosen by the first byte): e-mail accounts,
// friends, read lists, e-mail filter rules; then saves what was read and reads it again.
#include "FuzzFiles.h"
#include "core/qxEmailAccounts.h"
#include "core/qxEmailFilters.h"
#include "core/qxFriends.h"
#include "core/qxSmartFeeds.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class Collection>
void roundTrip(const QString &path)
{
    Collection first;
    first.FileName = path;
    first.Load();
    for (int i = 0; i < first.Count(); ++i)
        (void)first.Items(i);
    try {
        first.FileName = path + QStringLiteral(".saved");
        first.Save();
        Collection second;
        second.FileName = first.FileName;
        second.Load();
    } catch (const std::exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString path = qbfuzz::WriteInput(QStringLiteral("collection.xml"), data + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        roundTrip<TqxEmailAccounts>(path);
        break;
    case 1:
        roundTrip<TqxFriends>(path);
        break;
    case 2:
        roundTrip<TqxSmartFeeds>(path);
        break;
    case 3: {
        TqxEmailFilters filters;
        try {
            filters.LoadFromText(QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
            for (int i = 0; i < filters.RuleCount(); ++i) {
                TqxEmailFilter rule = *filters.GetRule(i);
                filters.SaveFilter(rule);
            }
            TqxEmailFilters reread;
            reread.LoadFromText(filters.GetXml());
        } catch (const std::exception &) {
        }
        break;
    }
    }
    return 0;
}
