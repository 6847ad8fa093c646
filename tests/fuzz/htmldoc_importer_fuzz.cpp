// Feeds arbitrary text to the importer, as a document load and as a paste, and the result to
// the parser as the editor does. The importer exists to write what the parser accepts, so a
// parser error on its output is a failure, and so is script left in the parsed content.
#include "htmldoc/zpHtmlImporter.h"
#include "htmldoc/zpHtmlParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &detail, const QString &imported)
{
    std::fprintf(stderr, "%s: %s\nimported:\n%s\n", what, detail.toUtf8().constData(),
                 imported.toUtf8().constData());
    std::abort();
}

// Attributes a browser follows as addresses.
bool isAddressAttribute(const QString &name)
{
    static const QStringList names = {
        "href",       "src",     "lowsrc",     "dynsrc", "action",   "formaction",
        "background", "cite",    "longdesc",   "usemap", "codebase", "data",
        "poster",     "profile", "xlink:href", "srcset", "archive",  "classid"};
    return names.contains(name);
}

void checkNoScript(const TzpDataChunk &chunk, const QString &imported)
{
    for (const TzpChunkElement *e = chunk.First; e; e = e->Next) {
        if (e->Kind != zpElementTag)
            continue;
        const TzpHtmlTag &tag = *e->Tag;
        if (tag.GetTagName() == QLatin1String("script"))
            fail("script tag kept", tag.GetTagText(), imported);
        for (int i = 0; i < tag.GetAttributeCount(); ++i) {
            QString value;
            for (const QChar c : tag.GetAttributeValueAt(i))
                if (c.unicode() > 0x20)
                    value += c.toLower();
            const QString name = tag.GetAttributeNameAt(i);
            if (name.startsWith(QLatin1String("on")) ||
                (isAddressAttribute(name) && (value.startsWith(QLatin1String("javascript:")) ||
                                              value.startsWith(QLatin1String("vbscript:")))))
                fail("script attribute kept", tag.GetTagText(), imported);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the decoding: UTF-8, or raw UTF-16 units (lone surrogates too).
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    const QString html = (data[0] & 1) ? QString(reinterpret_cast<const QChar *>(bytes), n / 2)
                                       : QString::fromUtf8(bytes, n);

    TzpHtmlImporter importer;
    for (const bool load : {true, false}) {
        const QString imported = importer.Import(html, load);
        TzpHtmlParser parser(QStringLiteral("<!-- EDITING POSITION -->"));
        std::unique_ptr<TzpDataChunk> content;
        try {
            content = parser.Parse(imported, load);
        } catch (const Exception &e) {
            fail(load ? "parser refused the import (load)" : "parser refused the import (paste)",
                 e.Message, imported);
        }
        if (content)
            checkNoScript(*content, imported);
    }
    return 0;
}
