// Reads any bytes as the clipboard's "HTML Format" text: the fragment offsets, the fragment cut
// out by them and cleaned by the importer as a paste does; and as plain text cut into the lines
// of a plain-text paste.
#include "htmldoc/zpClipboard.h"
#include "htmldoc/zpHtmlImporter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray fragment = ExtractHtmlFragment(raw);
    TzpHtmlImporter importer;
    (void)importer.Import(QString::fromUtf8(fragment), false);
    (void)SplitPlainTextIntoParagraphs(QString::fromUtf8(raw));
    return 0;
}
