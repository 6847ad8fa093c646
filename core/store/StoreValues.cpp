#include "core/store/StoreValues.h"

namespace storevalues {

QList<QStringList> DataRows(const TStringList &table)
{
    QList<QStringList> rows;
    rows.reserve(table.Count() > 0 ? table.Count() - 1 : 0);
    TStringList fields;
    for (int r = 1; r < table.Count(); ++r) {
        fields.SetCommaText(table[r]);
        rows.append(fields.ToQStringList());
    }
    return rows;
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

double SixDecimals(double value) { return QString::number(value, 'f', 6).toDouble(); }

QList<int32_t> IdsOf(const TStringList &texts)
{
    QList<int32_t> ids;
    for (const QString &text : texts)
        if (const auto id = ToInt(text))
            ids.append(*id);
    return ids;
}

} // namespace storevalues
