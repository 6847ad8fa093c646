// Reads any file as a month file of the post store ("publish/<year>/<month>/blogs.xml") over a
// fixed accounts file, as the post list loads a month, then counts its days.
#include "FuzzFiles.h"
#include "publishing/LocalXML.h"

#include <QDir>
#include <cstddef>
#include <cstdint>

namespace {
const char kAccounts[] = "<blogs><blog type=\"ftp\"><name>My Blog</name><username>me</username></blog>"
                         "<blog type=\"quillbox\"><name>Hosted</name><username>me</username></blog></blogs>";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = [] {
        const QString f = qbfuzz::Scratch() + QStringLiteral("/posts/");
        QDir().mkpath(f + QStringLiteral("publish/2008/03"));
        qbfuzz::WriteInput(QStringLiteral("posts/blogs_setting.xml"), reinterpret_cast<const uint8_t *>(kAccounts),
                           sizeof kAccounts - 1);
        return f;
    }();
    const QString path = qbfuzz::WriteInput(QStringLiteral("posts/publish/2008/03/blogs.xml"), data, size);
    TLocalXML store(folder);
    try {
        store.Load(path, false, 0, 1e6);
        for (int i = 0; i < store.DayCounts.Count(); ++i)
            (void)store.DayCount(i);
    } catch (const std::exception &) {
        // A post field that is no number: the posts read before stay.
    }
    return 0;
}
