#pragma once

#include <QByteArray>

// Number text used inside the expression evaluators. Both ends ignore the
// process locale: a formula means the same on every machine, and a value that
// is written out and read back between two operations must survive the trip.
namespace ExpressionNumbers {

// The longest leading decimal number of the text (an optional sign, digits,
// a point, an exponent, or "inf"/"nan"); 0 when the text does not start with
// one. Trailing characters are ignored. A number too small for a double
// gives 0 (with its sign), one too large infinity.
double leadingNumber(const QByteArray &text);

// Whether the whole text is one decimal number: an optional '-', digits with
// at most one point, an optional exponent ("1.1.1" and "2x" are not).
bool isWholeNumber(const QByteArray &text);

// Whether an operation on two finite values gave an infinite result.
bool overflowed(double result, double left, double right);

// The value with at most six significant digits, in the shorter of fixed and
// exponent notation ("1.23457e+06", "0.5", "-3").
QByteArray shortText(double value);

} // namespace ExpressionNumbers
