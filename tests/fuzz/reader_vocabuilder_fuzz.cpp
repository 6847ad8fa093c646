// Reads any file as the vocabulary builder reads the user's texts: as a Thunderbird "Sent" mailbox
// (cut into messages, each message's subject and text), as one message of a Maildir sent folder,
// and as a saved web page of the pages folder.
#include "FuzzFiles.h"
#include "core/Stringutils.h"
#include "feeds/ImportText.h"
#include "reader/VocaBuilder.h"

#include <QDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        const QString s = qbfuzz::Scratch();
        for (const char *folder : {"/vocab/Maildir/cur", "/vocab/Maildir/new", "/vocab/Maildir/tmp", "/vocab/pages"})
            QDir().mkpath(s + QLatin1String(folder));
        return true;
    }();
    (void)ready;

    const QString mailbox = qbfuzz::WriteInput(QStringLiteral("vocab/Sent"), data, size);
    try {
        const TStringList messages = TStringutils::SplitMailbox(mailbox);
        for (int i = 0; i < messages.Count(); ++i)
            (void)TEmailThread::MessageText(messages.Strings(i));
    } catch (const std::exception &) {
        // A mailbox that cannot be read is passed over.
    }

    // The import writes its text files into the current folder: the scratch folder while it runs
    // (libFuzzer's own paths are relative to the folder it started in).
    struct InScratch {
        const QString started = QDir::currentPath();
        InScratch() { QDir::setCurrent(qbfuzz::Scratch() + QStringLiteral("/vocab")); }
        ~InScratch() { QDir::setCurrent(started); }
    } inScratch;
    qbfuzz::WriteInput(QStringLiteral("vocab/Maildir/cur/1.eml"), data, size);
    TImportText import;
    import.mailFolder = qbfuzz::Scratch() + QStringLiteral("/vocab/Maildir");
    import.ImportOutlookFolder();

    qbfuzz::WriteInput(QStringLiteral("vocab/pages/page.html"), data, size);
    TSearchIECache pages;
    pages.cacheFolder = qbfuzz::Scratch() + QStringLiteral("/vocab/pages");
    TStringList masks;
    masks.Add(QStringLiteral("*.htm*"));
    (void)pages.SearchAll(masks);
    return 0;
}
