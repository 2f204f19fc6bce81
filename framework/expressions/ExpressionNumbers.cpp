#include "ExpressionNumbers.h"

#include <charconv>
#include <cmath>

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
    // Out of range: from_chars leaves the value alone; match the usual
    // overflow result of the C library instead.
    if (parsed.ec == std::errc::result_out_of_range) {
        const char *p = first;
        while (p != parsed.ptr && *p != 'e' && *p != 'E')
            ++p;
        const bool tinyExponent = p != parsed.ptr && p + 1 != parsed.ptr && p[1] == '-';
        value = tinyExponent ? 0.0 : HUGE_VAL;
    }
    return negate ? -value : value;
}

QByteArray shortText(double value)
{
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::general, 6);
    return QByteArray(buffer, int(written.ptr - buffer));
}

} // namespace ExpressionNumbers
