/*
 * Converts between values and element text, with a second try for decimals written with a comma.
 */
#include "publishing/BlogValues.h"

#include "platform/rtl/Format.h"

namespace plat {

QString BlogDateTimeText(TDateTime value) { return FloatToStr(value); }

bool TryBlogTextToFloat(const QString &text, double &value)
{
    if (TryStrToFloat(text, value))
        return true;
    // A file written where "," separates the decimals: one comma and no point.
    if (text.count(u',') == 1 && !text.contains(u'.')) {
        // "45,5" is tried again as "45.5"; a text with both signs, such as "1,234.5", gets no
        // second try.
        QString swapped = text;
        swapped.replace(u',', u'.');
        return TryStrToFloat(swapped, value);
    }
    return false;
}

double BlogTextToFloat(const QString &text)
{
    double value = 0;
    if (!TryBlogTextToFloat(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

// Blanks are trimmed first, as whitespace is preserved when the accounts file is loaded.
int BlogTextToInt(const QString &text, int defaultValue) { return StrToIntDef(text.trimmed(), defaultValue); }

} // namespace plat
