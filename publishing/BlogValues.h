#pragma once
// The value forms of the blog files (accounts file, post store): date-time numbers, decimal numbers,
// whole numbers and booleans as element text.
#include "platform/rtl/DateTime.h"

#include <QString>

namespace plat {

// Day count since 1899-12-30 with the time as fraction, up to 15 significant digits, "." as the
// decimal separator whatever the locale (files move between machines and users).
QString BlogDateTimeText(TDateTime value);

// A decimal number as the files hold it: "." or, in files written under a locale that uses it, ","
// as the decimal separator. False when the text is no number.
bool TryBlogTextToFloat(const QString &text, double &value);
// The same, raising EConvertError for a text that is no number.
double BlogTextToFloat(const QString &text);

// A whole number; the default when the text is no number.
int BlogTextToInt(const QString &text, int defaultValue);

inline QString BlogBoolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Lowest and highest day numbers of a date-time (years 1 to 9999).
constexpr double MinDateTimeNumber = -693593.0;
constexpr double MaxDateTimeNumber = 2958466.0;

} // namespace plat
