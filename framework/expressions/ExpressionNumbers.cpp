#include "ExpressionNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The power of ten of the first significant digit of a decimal number
// (digits, an optional point, an optional exponent): "0.001" gives -3,
// "250" gives 2. Only its sign matters, for numbers beyond the double range;
// an exponent too large for a long long counts as that large.
long long decimalExponent(const char *first, const char *last)
{
    bool seenSignificant = false;
    bool afterPoint = false;
    long long integerDigits = 0;
    long long leadingFractionZeros = 0;
    const char *p = first;
    for (; p != last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        if (!afterPoint) {
            if (seenSignificant || *p != '0')
                ++integerDigits;
        } else if (!seenSignificant && *p == '0') {
            ++leadingFractionZeros;
        }
        if (*p != '0')
            seenSignificant = true;
    }
    // Of the first significant digit, counted from the point.
    const long long position = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
    if (p == last)
        return position;
    ++p; // 'e'
    bool negativeExponent = false;
    if (p != last && (*p == '+' || *p == '-'))
        negativeExponent = *p++ == '-';
    long long exponent = 0;
    for (; p != last && *p >= '0' && *p <= '9'; ++p)
        exponent = std::min<long long>(exponent * 10 + (*p - '0'), 1LL << 40);
    return position + (negativeExponent ? -exponent : exponent);
}

} // namespace

namespace ExpressionNumbers {

double leadingNumber(const QByteArray &text)
{
    const char *first = text.constData();
    const char *last = first + text.size();
    while (first != last && (*first == ' ' || *first == '\t' || *first == '\n' || *first == '\r'))
        ++first;
    // from_chars accepts '-' but not '+', and no hexadecimal form here.
    bool negate = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negate = *first == '-';
        ++first;
        if (first != last && (*first == '+' || *first == '-'))
            return 0.0;
    }
    double value = 0.0;
    const auto parsed = std::from_chars(first, last, value, std::chars_format::general);
    if (parsed.ec == std::errc::invalid_argument)
        return 0.0;
    // Out of range: from_chars leaves the value alone; give what the C
    // library gives, 0 for a number too small and infinity for one too large.
    if (parsed.ec == std::errc::result_out_of_range)
        value = decimalExponent(first, parsed.ptr) < 0 ? 0.0 : HUGE_VAL;
    return negate ? -value : value;
}

bool isWholeNumber(const QByteArray &text)
{
    const char *first = text.constData();
    const char *last = first + text.size();
    if (first != last && *first == '-')
        ++first;
    if (first == last || !((*first >= '0' && *first <= '9') || *first == '.'))
        return false;
    double value = 0.0;
    const auto parsed = std::from_chars(first, last, value, std::chars_format::general);
    return parsed.ec != std::errc::invalid_argument && parsed.ptr == last;
}

bool overflowed(double result, double left, double right)
{
    return std::isinf(result) && std::isfinite(left) && std::isfinite(right);
}

QByteArray shortText(double value)
{
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::general, 6);
    return QByteArray(buffer, int(written.ptr - buffer));
}

} // namespace ExpressionNumbers
