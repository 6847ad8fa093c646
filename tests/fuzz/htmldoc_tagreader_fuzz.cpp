// Feeds arbitrary text to the tag reader in each of its modes, renders the tag and reads the
// rendering again, and asks the HTML tag for its sizes and alignment.
#include "htmldoc/zpHtmlTag.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));

    TzpMarkupTag tag(text, mode & 1, mode & 2, mode & 4);
    const QString rendered = tag.GetTagText();
    TzpMarkupTag again(rendered, mode & 1, mode & 2, mode & 4);
    (void)again.GetTagText();
    for (int i = 0; i < tag.GetAttributeCount(); ++i) {
        int32_t v;
        tag.GetIntegerAttribute(tag.GetAttributeNameAt(i), v);
        tag.SetAttributeValueAt(i, tag.GetAttributeValueAt(i) + QLatin1String("\"'"));
    }
    (void)tag.GetTagText();

    auto html = TzpHtmlTag::CreateFromText({}, text);
    html->GetTagId();
    html->GetWidth();
    html->GetHeight();
    html->GetCellPadding();
    html->GetAlignKind();
    html->SetWidth(html->GetWidth() - 1);
    auto copy = html->CreateCopy();
    copy->SetAlign(uint8_t(mode % 7));
    (void)copy->GetTagText();
    return 0;
}
