#include "htmldoc/zpDataChunk.h"

bool IsFloatSide(int alignment)
{
    return alignment == 0 || alignment == 1;
}

bool SameFloatSide(int a, int b)
{
    return (a == 0 && b == 0) || (a == 1 && b == 1);
}

int GetTagFloat(TzpHtmlTag &tag, const TzpStyleSheet &sheet)
{
    int f = sheet.GetFloat(tag.GetInlineStyleId());
    if (IsFloatSide(f))
        return f;
    f = sheet.GetFloat(tag.GetClassStyleId());
    if (IsFloatSide(f))
        return f;
    return tag.GetAlignKind();
}

void ApplyTagFloat(TzpHtmlTag &tag, int alignment, const TzpStyleSheet &sheet,
                   const TzpResolveInlineStyleEvent &resolver)
{
    const bool inlineSide = IsFloatSide(sheet.GetFloat(tag.GetInlineStyleId()));
    if (IsFloatSide(alignment)) {
        const int classFloat = sheet.GetFloat(tag.GetClassStyleId());
        if (IsFloatSide(classFloat)) {
            if (SameFloatSide(classFloat, alignment)) {
                SetTagStyleFloat(tag, 3, sheet, resolver);
                tag.SetAlign(5);
            } else {
                SetTagStyleFloat(tag, alignment, sheet, resolver);
            }
        } else if (inlineSide) {
            SetTagStyleFloat(tag, alignment, sheet, resolver);
            tag.SetAlign(5);
        } else {
            tag.SetAlign(uint8_t(alignment));
        }
        return;
    }
    if (inlineSide)
        SetTagStyleFloat(tag, 3, sheet, resolver);
    tag.SetAlign(uint8_t(alignment));
}

void SetTagStyleFloat(TzpHtmlTag &tag, int floatValue, const TzpStyleSheet &sheet,
                      const TzpResolveInlineStyleEvent &resolver)
{
    if (floatValue < 0 || floatValue > 3 || !resolver)
        return;
    const auto resolve = [&](const QString &declarations) {
        int32_t id = zpNoStyle;
        resolver(nullptr, declarations, id);
        tag.SetInlineStyleId(id);
    };
    const TzpStyle *inlineStyle = sheet.GetStyle(tag.GetInlineStyleId());
    if (!inlineStyle) {
        static const char *const declarations[3] = {"float:left", "float:right", "float:none"};
        if (floatValue < 3)
            resolve(QString::fromLatin1(declarations[floatValue]));
        return;
    }
    const auto copy = inlineStyle->Clone();
    if (floatValue == 3) {
        if (!copy->Attributes.HasAttribute(zpCss::Float))
            return;
        copy->Attributes.DeleteAttribute(zpCss::Float);
    } else {
        if (!copy->Attributes.HasAttribute(zpCss::Float))
            copy->SetAttributeAsString(QStringLiteral("float"), QStringLiteral("none"));
        copy->SetAttributeValue(zpCss::Float, floatValue + 1);
    }
    resolve(copy->GetCssText());
}
