#pragma once
// Number <-> text conversions that never depend on the locale: "." is the decimal separator and no
// thousands separator is written or accepted, whatever setlocale() or QLocale::setDefault() say.
// Numbers written to files, SQL and the wire go through these (or QString::number / QLocale::c()).
#include "platform/rtl/Exception.h"

#include <QString>
#include <QtGlobal>

namespace plat {

// Shortest text of the value rounded to 15 significant digits: "0.1", "123.45", "-2", "1E20",
// "1.5E-5". Fixed notation while the value has at most 15 integer digits and is not below 0.0001;
// scientific otherwise. NaN and infinities give "NAN", "INF", "-INF".
QString FloatToStr(double value);

// Fixed-point text with exactly `decimals` digits after the point (none and no point for 0);
// halves round away from zero. FormatFloat(2.5, 0) == "3", FormatFloat(-0.125, 2) == "-0.13".
QString FormatFloat(double value, int decimals);

// Decimal text with optional sign, point and exponent ("-1.5e3"), blanks around it allowed.
// Anything else raises EConvertError "'text' is not a valid floating point value".
double StrToFloat(const QString &text);
double StrToFloatDef(const QString &text, double defaultValue);
bool TryStrToFloat(const QString &text, double &value);

// Optional leading blanks, sign, then decimal digits or hex digits after "$" or "0x". The value must
// fit a signed 32-bit integer; hex may use all 32 bits ("$FFFFFFFF" is -1). Anything else raises
// EConvertError "'text' is not a valid integer value".
int StrToInt(const QString &text);
int StrToIntDef(const QString &text, int defaultValue);
bool TryStrToInt(const QString &text, int &value);
// The same for 64-bit values.
qint64 StrToInt64(const QString &text);
qint64 StrToInt64Def(const QString &text, qint64 defaultValue);

QString IntToStr(qint64 value);

} // namespace plat
