#pragma once

#include <QByteArray>
#include <QString>

#include "ExpressionFailure.h"


// Decides whether a condition written as text holds: numbers, the words true
// and false, + - * /, the comparisons == != < > <= >=, && and ||, a '!' in
// front of an operand, and brackets.
//
// '*' '/' bind tightest, then '+' '-' (both group from the left); comparisons
// and logical operators share the lowest level and group from the right:
// "false&&true||true" is false&&(true||true). Brackets give other groupings.
// As in Evaluate, intermediate results keep six significant digits.
class BooleanEvaluate
{
public:
    // Carries a failure from deep inside a calculation to the public call.
    using EvaluateException = ExpressionException<BooleanEvaluate>;

    BooleanEvaluate();

    // Whether the value of the formula differs from 0 (a value that is not a
    // number counts as true). On failure ok is false, the result is false and
    // the message is kept for getErrorString().
    bool makeCalculate(const QString &formula, bool &ok);
    QString getErrorString() const;

private:
    QString errorString;
    double result = 0.0;
};

// Evaluates a fixed set of conditions in ascending order of their text,
// writes one debug line per condition and returns whether all came out right.
bool testBooleanEvaluate();
