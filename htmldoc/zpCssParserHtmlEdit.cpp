/*
 * Links the CSS scanner to the editor: the object given to ParseCss as owner returns in the
 * callback's context and is cast there to the style interface for each declaration.
 */
#include "htmldoc/zpCssParserHtmlEdit.h"

#include <typeinfo>

namespace {

void applyDeclaration(const QString &selector, const QString &propertyName, const QString &value,
                      TzpCssParserContext &context)
{
    auto *editor = dynamic_cast<IzpStyleAttributeTarget *>(context.Owner);
    if (!editor)
        throw std::bad_cast();
    editor->SetStyleAttribute(selector, propertyName, value);
}

} // namespace

void ApplyCssTextToEditor(const QString &cssText, QObject *editor, uint8_t toleranceLevel)
{
    ParseCss(cssText, &applyDeclaration, editor, toleranceLevel);
}
