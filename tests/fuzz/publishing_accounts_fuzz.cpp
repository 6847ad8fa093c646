// Reads any file as the blog accounts file "blogs_setting.xml" of the data folder, as the program
// reads it at start, then writes every account read back into a fresh document.
#include "FuzzFiles.h"
#include "publishing/BlogSettings.h"

#include <QDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = [] {
        const QString f = qbfuzz::Scratch() + QStringLiteral("/accounts/");
        QDir().mkpath(f);
        return f;
    }();
    qbfuzz::WriteInput(QStringLiteral("accounts/blogs_setting.xml"), data, size);
    TBlogSettings settings(folder);
    try {
        settings.Load();
    } catch (const std::exception &) {
        // A file that cannot be read at all: the accounts read before stay.
    }
    TBlogSettings copy(folder);
    for (int i = 0; i < settings.Blogs.Count(); ++i) {
        try {
            copy.AddBlog(*settings.Blogs.GetItem(i));
        } catch (const std::exception &) {
            // A kind the file keeps no accounts of.
        }
        copy.SetQuillboxBlogPassword(settings.Blogs.GetItem(i)->UserName, QStringLiteral("secret"));
    }
    // A damaged file is moved aside; the next input starts afresh.
    if (!settings.DamagedFileKeptAs.isEmpty())
        QFile::remove(settings.DamagedFileKeptAs);
    return 0;
}
