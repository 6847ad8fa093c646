#include "core/store/StoreValues.h"

#include <cmath>
#include <limits>

namespace storevalues {

QStringList SplitCommaText(const QString &text)
{
    // The rows are written by the string list's comma text: a field is either plain (no blank,
    // comma or quote in it) or quoted with inner quotes doubled; fields are joined by ",".
    QStringList fields;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Each pass takes one field and leaves i on the comma after it or at n. An empty text never
    // enters the loop and gives no fields, while "a,,b" gives three.
    while (i < n) {
        if (text[i] == u'"') {
            QString field;
            qsizetype from = i + 1;
            // Copies the field piece by piece, from being the start of what is not copied yet. For
            // "b""c" in quotes, the first pass adds b and one quote, the second adds c and stops
            // at the closing quote.
            for (;;) {
                const qsizetype quote = text.indexOf(u'"', from);
                if (quote < 0) { // unterminated: the rest is the field
                    field += QStringView(text).mid(from);
                    i = n;
                    break;
                }
                field += QStringView(text).mid(from, quote - from);
                if (quote + 1 < n && text[quote + 1] == u'"') {
                    field += u'"';
                    from = quote + 2;
                    continue;
                }
                i = quote + 1;
                break;
            }
            fields.append(field);
        } else {
            qsizetype comma = text.indexOf(u',', i);
            if (comma < 0)
                comma = n;
            fields.append(text.mid(i, comma - i));
            i = comma;
        }
        if (i < n && text[i] != u',') {
            // Never written after a closing quote; skipped to the next field.
            i = text.indexOf(u',', i);
            if (i < 0)
                break;
        }
        if (i < n) {
            ++i; // the comma
            if (i == n)
                fields.append(QString()); // a trailing comma stands for one more, empty, field
        }
    }
    return fields;
}

QList<QStringList> DataRows(const TStringList &table)
{
    QList<QStringList> rows;
    // The check keeps a table without even a header from reserving -1 rows.
    rows.reserve(table.Count() > 0 ? table.Count() - 1 : 0);
    for (int r = 1; r < table.Count(); ++r)
        rows.append(SplitCommaText(table[r]));
    return rows;
}

const QVariant &Value(const QVariantList &row, int column)
{
    // Lives for the whole run, so the reference returned for a missing column stays valid;
    // otherwise the reference is only good as long as row is.
    static const QVariant none;
    return column >= 0 && column < row.size() ? row[column] : none;
}

QString TextOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double: {
        const double d = value.toDouble();
        QString text = QString::number(d, 'g', 15);
        if (std::isfinite(d) && !text.contains(u'.') && !text.contains(u'e'))
            text += QStringLiteral(".0");
        return text;
    }
    default:
        return value.toString();
    }
}

std::optional<int32_t> ToInt(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong: {
        const qint64 v = value.toLongLong();
        // Must come before the cast, which would keep just the low 32 bits: 4294967297 would turn
        // into 1.
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return int32_t(v);
    }
    case QMetaType::QString:
        return ToInt(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<double> ToDouble(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return double(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return ToDouble(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<int32_t> ToInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> ToDouble(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool IsPlainText(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'<' || c == u'>' || c == u'&')
            return false;
        // Reading i + 1 stays inside the text because the last character is known not to be a
        // blank. "a  b" fails at i = 1.
        if (c.isSpace() && (c != u' ' || text[i + 1] == u' '))
            return false;
    }
    return true;
}

// Going through text gives the same double as reading the stored decimals back: 0.1234567 becomes
// 0.123457.
double SixDecimals(double value) { return QString::number(value, 'f', 6).toDouble(); }

QList<int32_t> IdsOf(const TStringList &texts)
{
    // Order and duplicates are kept, but positions may shift against texts: "7", "x", "9" gives 7,
    // 9.
    QList<int32_t> ids;
    for (const QString &text : texts)
        if (const auto id = ToInt(text))
            ids.append(*id);
    return ids;
}

} // namespace storevalues
