/*
 * Converts numbers to text and back independently of the process locale. For output, toDecimal
 * supplies decimal digits and an exponent, which FloatToStr and FormatFloat lay out themselves.
 * For input, parseInteger yields a sign and magnitude that toInt64 and toInt32 fit into their
 * ranges, while TryStrToFloat checks the syntax before strtod_l computes the value. The Try
 * functions report bad text as false, the Def functions return the caller's default, and
 * StrToFloat, StrToInt and StrToInt64 raise EConvertError.
 */
#include "platform/rtl/Format.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace plat {
namespace {

// Significant digits and decimal exponent of |value| (value != 0, finite), rounded to `digits`
// significant digits: |value| ~= 0.d1d2d3... * 10^point.
struct Decimal {
    std::string digits;
    int point = 0;
};

Decimal toDecimal(double value, int digits)
{
    char buf[64];
    // Scientific form has one digit before the point, so digits - 1 decimals give the wanted
    // number of significant digits.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, digits - 1);
    const std::string text(buf, res.ptr);
    const size_t e = text.find('e');
    Decimal d;
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    // The exponent goes up by one because the point moves in front of the first digit: 1234.5 at
    // five digits is "1.2345e+03", giving digits "12345" and point 4.
    d.point = std::atoi(text.c_str() + e + 1) + 1;
    return d;
}

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Parses the integer syntax into a 64-bit magnitude with sign; hexValue tells whether it was hex.
bool parseInteger(const QString &text, bool &negative, quint64 &magnitude, bool &hexValue)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    hexValue = false;
    if (i < n && text[i] == u'$') {
        hexValue = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hexValue = true;
        i += 2;
    }
    // A sign or hex prefix alone, like empty text, is not a number.
    if (i >= n)
        return false;
    magnitude = 0;
    const quint64 base = hexValue ? 16 : 10;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hexValue && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hexValue && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently:
        // the next value fits in 64 bits exactly when magnitude is not above this quotient.
        if (magnitude > (~quint64(0) - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
    }
    return true;
}

bool toInt64(const QString &text, qint64 &value)
{
    bool negative, hexValue;
    quint64 magnitude;
    if (!parseInteger(text, negative, magnitude, hexValue))
        return false;
    if (hexValue && !negative) {
        value = static_cast<qint64>(magnitude); // all 64 bits may be used
        return true;
    }
    // The negative range reaches one further than the positive one. Hex text with a minus sign is
    // held to this limit too.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    if (magnitude > limit)
        return false;
    // Negating while still unsigned lets a magnitude of 2^63 become the smallest qint64 without
    // signed overflow.
    value = negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
    return true;
}

bool toInt32(const QString &text, int &value)
{
    bool negative, hexValue;
    quint64 magnitude;
    if (!parseInteger(text, negative, magnitude, hexValue))
        return false;
    if (hexValue) {
        if (magnitude > 0xFFFFFFFFull)
            return false;
        const auto bits = static_cast<quint32>(magnitude);
        // Hex text is taken as a 32-bit pattern: "$FFFFFFFF" gives -1, and so does "-$1".
        // StringToColor relies on this to read back the negative colours that ColorToString writes
        // as eight hex digits.
        value = static_cast<int>(negative ? 0u - bits : bits);
        return true;
    }
    const quint64 limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (magnitude > limit)
        return false;
    value = static_cast<int>(negative ? -static_cast<qint64>(magnitude) : static_cast<qint64>(magnitude));
    return true;
}

locale_t cLocale()
{
    // Made once and kept for the life of the process, as each float conversion uses it.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

QString FloatToStr(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen digits hide the binary rounding noise: 0.1 + 0.2 becomes 0.300000000000000 and, with
    // the zeros removed, "0.3".
    Decimal d = toDecimal(value, 15);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::string out = value < 0 ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    // Fixed notation covers points -3 to 15: 0.0001 has point -3 and stays "0.0001", 0.00001
    // becomes "1E-5", and 1e15 has point 16 and becomes "1E15".
    if (d.point > 15 || d.point < -3) {
        out += d.digits[0];
        if (n > 1)
            out += '.' + d.digits.substr(1);
        out += 'E' + std::to_string(d.point - 1);
    } else if (d.point <= 0) {
        out += "0." + std::string(-d.point, '0') + d.digits;
    } else if (n <= d.point) {
        out += d.digits + std::string(d.point - n, '0');
    } else {
        out += d.digits.substr(0, d.point) + '.' + d.digits.substr(d.point);
    }
    return QString::fromLatin1(out);
}

QString FormatFloat(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    decimals = qBound(0, decimals, 30);
    std::string intPart = "0";
    std::string frac;
    if (value != 0) {
        // 18 significant digits, then decimal rounding: the value as a person would write it.
        const Decimal d = toDecimal(value, 18);
        if (d.point > 0) {
            intPart = d.digits.substr(0, std::min<size_t>(d.point, d.digits.size()));
            if (static_cast<int>(intPart.size()) < d.point)
                intPart += std::string(d.point - intPart.size(), '0');
            if (static_cast<size_t>(d.point) < d.digits.size())
                frac = d.digits.substr(d.point);
        } else {
            frac = std::string(-d.point, '0') + d.digits;
        }
    }
    bool roundUp = false;
    if (static_cast<int>(frac.size()) > decimals) {
        // The first dropped digit alone decides, so halves go away from zero: 0.125 at two
        // decimals gives "0.13". The sign is added later and plays no part here.
        roundUp = frac[decimals] >= '5';
        frac.resize(decimals);
    }
    frac += std::string(decimals - frac.size(), '0');
    // Integer and fraction digits are joined so that a carry can cross the point; the split below
    // counts from the right and still fits when the number grows by a digit.
    std::string all = intPart + frac;
    if (roundUp) {
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                ++all[i];
                break;
            }
        }
        // The carry ran through all digits: 9.996 at two decimals is "999" plus a round-up, which
        // becomes "000" and then "1000", printed as "10.00".
        if (i < 0)
            all.insert(all.begin(), '1');
    }
    std::string whole = all.substr(0, all.size() - decimals);
    const std::string fraction = all.substr(all.size() - decimals);
    const size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    // Tested after rounding, so -0.001 at two decimals prints "0.00" without a minus sign.
    const bool isZero = all.find_first_not_of('0') == std::string::npos;
    std::string out = (value < 0 && !isZero) ? "-" : "";
    out += whole;
    if (decimals > 0)
        out += '.' + fraction;
    return QString::fromLatin1(out);
}

bool TryStrToFloat(const QString &text, double &value)
{
    int i = 0, n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    while (n > i && isBlank(text[n - 1]))
        --n;
    // Only characters that pass the checks below are copied, which keeps out forms strtod_l would
    // accept itself, such as "inf", "nan" and hex floats.
    std::string ascii;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ascii += static_cast<char>(text[i++].unicode());
    int mantissaDigits = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++mantissaDigits)
        ascii += static_cast<char>(text[i].unicode());
    if (i < n && text[i] == u'.') {
        ascii += '.';
        for (++i; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++mantissaDigits)
            ascii += static_cast<char>(text[i].unicode());
    }
    // Digits may stand on either side of the point, so ".5" and "5." are accepted, but "." is not.
    if (mantissaDigits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ascii += static_cast<char>(text[i++].unicode());
        int expDigits = 0;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++expDigits)
            ascii += static_cast<char>(text[i].unicode());
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    char *end = nullptr;
    const double parsed = strtod_l(ascii.c_str(), &end, cLocale());
    if (end != ascii.c_str() + ascii.size() || !std::isfinite(parsed))
        return false; // overflow; an underflow gives 0 or a tiny value, which is fine
    // Assigned only after the last check, so a failed call leaves the caller's variable unchanged.
    value = parsed;
    return true;
}

double StrToFloat(const QString &text)
{
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

double StrToFloatDef(const QString &text, double defaultValue)
{
    double value = 0;
    return TryStrToFloat(text, value) ? value : defaultValue;
}

bool TryStrToInt(const QString &text, int &value) { return toInt32(text, value); }

int StrToInt(const QString &text)
{
    int value = 0;
    if (!toInt32(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

int StrToIntDef(const QString &text, int defaultValue)
{
    int value = 0;
    return toInt32(text, value) ? value : defaultValue;
}

qint64 StrToInt64(const QString &text)
{
    qint64 value = 0;
    if (!toInt64(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

qint64 StrToInt64Def(const QString &text, qint64 defaultValue)
{
    qint64 value = 0;
    return toInt64(text, value) ? value : defaultValue;
}

QString IntToStr(qint64 value) { return QString::number(value); }

} // namespace plat
