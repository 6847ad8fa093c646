// Reads any bytes as an XML document and everything a reader of outside documents reads from it:
// the text of the root and of the first elements, their attribute values, a selection's string.
// Whatever entities the document declares, what comes out stays within the input plus the
// expansion budget (a document beyond it is refused at load), so no read can run away.
#include "platform/xml/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void within(qint64 produced, qint64 limit)
{
    if (produced > limit)
        std::abort(); // an expansion the budget should have refused
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    plat::XmlDocument doc;
    if (!doc.loadBytes(bytes))
        return 0;
    // Characters out never exceed bytes in plus what the references may add.
    const qint64 limit = qint64(size) + plat::XmlDocument::MaxEntityExpansion;
    const qint64 all = doc.text().size();
    within(all, limit);
    plat::XmlNode root = doc.documentElement();
    within(root.text().size(), limit);
    // Each element's text repeats its part of the whole: with a large whole, reading it again for
    // every element would spend the run on copies of the same text.
    if (all > 256 * 1024)
        return 0;
    int visited = 0;
    const plat::XmlNodeList elements = doc.getElementsByTagName(QStringLiteral("*"));
    for (int i = 0; i < elements.length() && visited < 64; ++i, ++visited) {
        const plat::XmlNode element = elements.item(i);
        within(element.text().size(), limit);
        const plat::XmlNodeList attributes = element.attributes();
        for (int a = 0; a < attributes.length(); ++a) {
            within(attributes.item(a).nodeValue().size(), limit);
            within(element.getAttribute(attributes.item(a).nodeName()).size(), limit);
        }
        for (plat::XmlNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
            within(child.nodeValue().size(), limit);
    }
    try {
        within(root.selectSingleNode(QStringLiteral("/*")).text().size(), limit);
    } catch (const plat::EXmlError &) {
    }
    return 0;
}
