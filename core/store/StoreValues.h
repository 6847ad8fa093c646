#pragma once
// Reading the store's result tables: rows by position, numbers converted without regard to the
// locale, with the default the store uses for a value that is not a number.
#include "platform/rtl/StringList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace storevalues {

// The fields of one row of a result table (the comma text of its column values).
QStringList SplitCommaText(const QString &text);

// The data rows of a result table (row 0 is the header), each split into its column texts.
QList<QStringList> DataRows(const TStringList &table);

// The column's text; empty when the row has no such column.
inline QString Column(const QStringList &row, int column)
{
    return column >= 0 && column < row.size() ? row[column] : QString();
}

// --- Rows handed over as values (TSqlRow: qint64, double, QString or null per column) ---

// The column's value; null when the row has no such column.
const QVariant &Value(const QVariantList &row, int column);
// The column as the library writes it as text (a NULL as the empty text, a floating value as
// "%!.15g" does, so 5.0 is "5.0").
QString TextOf(const QVariant &value);
inline QString Column(const QVariantList &row, int column) { return TextOf(Value(row, column)); }
// An integer value that fits 32 bits, or a text that holds one; nothing otherwise (a floating
// value is not an integer, as its text "5.0" is not).
std::optional<int32_t> ToInt(const QVariant &value);
std::optional<double> ToDouble(const QVariant &value);
inline int32_t IntOr(const QVariant &value, int32_t fallback) { return ToInt(value).value_or(fallback); }
template <class T> void SetInt(T &target, const QVariant &value)
{
    if (const auto v = ToInt(value))
        target = static_cast<T>(*v);
}

// A decimal integer that fits 32 bits (blanks around it allowed); nothing otherwise.
std::optional<int32_t> ToInt(const QString &text);
inline int32_t IntOr(const QString &text, int32_t fallback) { return ToInt(text).value_or(fallback); }
// A decimal number with optional fraction and exponent; nothing otherwise.
std::optional<double> ToDouble(const QString &text);

// Sets target when the text holds a number; a text that is not one leaves it alone.
template <class T> void SetInt(T &target, const QString &text)
{
    if (const auto v = ToInt(text))
        target = static_cast<T>(*v);
}
inline void SetDouble(double &target, const QString &text)
{
    if (const auto v = ToDouble(text))
        target = *v;
}

// A text that holds no markup ("<", ">"), no entity ("&"), no blank at either end, no line break
// or tab and no run of blanks: stripping tags from it would give it back unchanged.
bool IsPlainText(const QString &text);

// The value as six decimals keep it (floating values are stored that way).
double SixDecimals(double value);

// Integers of a list of decimal texts; texts that are not integers are left out.
QList<int32_t> IdsOf(const TStringList &texts);

} // namespace storevalues
