// Feeds arbitrary style-sheet text through the scanner into a style sheet, as the editor does,
// then writes the sheet back in both layouts and resolves a few style paths.
#include "htmldoc/zpCssParser.h"
#include "htmldoc/zpStyleSheets.h"

#include <cstddef>
#include <cstdint>

namespace {

// Derives from QObject so that its address can travel through the parser as the context's Owner.
struct Target : QObject {
    TzpStyleSheet sheet;
};

void store(const QString &selector, const QString &name, const QString &value,
           TzpCssParserContext &context)
{
    // The cast holds only because the one ParseCss call here passes a Target as owner.
    auto *target = static_cast<Target *>(context.Owner);
    // A selector ".note" is stored as the class "note"; one without a leading dot keeps its whole
    // text.
    const bool isClass = selector.startsWith(u'.');
    target->sheet.SetStyleAttribute(isClass ? selector.mid(1) : selector, name, value, isClass, {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte gives a level from 0 to 2 (7 gives 1) and is not part of the CSS text.
    const uint8_t level = data[0] % 3;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));
    Target target;
    try {
        ParseCss(text, store, &target, level);
    } catch (const EzpHtmlEditCssParserException &) {
    }
    (void)target.sheet.GetCssText();
    target.sheet.Beautify = true;
    (void)target.sheet.GetCssText();

    TzpStyleContextTree tree(&target.sheet);
    const int count = target.sheet.GetCount();
    for (int i = 0; i < count && i < 16; ++i) {
        // With count 5 and i 3 the path is {3, 1, 1}: ids may repeat but stay below count.
        TzpStyleIDArray path{i, (i * 7) % count, count - 1 - i};
        if (TzpCSSAttributeList *list = tree.GetAttributesFor(path))
            (void)list->GetCssText();
        if (TzpStyle *style = target.sheet.GetStyle(i)) {
            auto copy = style->Clone();
            (void)StyleDeclarationsDifference(style->GetCssText(), copy->GetCssText());
        }
    }
    // The tree has already resolved paths when the sheet grows; the next path starts with count,
    // until now one past the last index.
    target.sheet.AddStyle(QStringLiteral("late"), true, true, QStringLiteral("color:red"));
    (void)tree.GetAttributesFor({count, 0});
    return 0;
}
