#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include "ExpressionFailure.h"


// Computes arithmetic formulas over doubles: numbers, named variables,
// + - * / and brackets. '*' and '/' bind tighter than '+' and '-'; both
// levels group from the left. A '-' where an operand is expected is the sign
// of that operand.
//
// Every intermediate result is kept as text with six significant digits, so
// results are exact only to that precision ("1234567+1" gives 1234570).
//
// Either calculate a formula at once, or analyse it first (which collects its
// variable names), give every variable a value and then calculate the stored
// formula. No call throws: failures come back as false / ok == false and the
// message is kept for getErrorString().
class Evaluate
{
public:
    // Carries a failure from deep inside a calculation to the public call.
    using EvaluateException = ExpressionException<Evaluate>;

    Evaluate();

    // Value of the formula; on failure ok is false, 0 is returned and the
    // message is kept. Variables are those of the last analysis.
    double makeCalculate(const QString &formula, bool &ok);
    // The same for the formula of the last successful analysis.
    double makeCalculate(bool &ok);

    // Stores the formula and collects its variables, each without a value,
    // and appends their names in ascending byte order. A second analysis of
    // the same formula appends nothing and keeps the values given meanwhile.
    bool makeAnalyzeFormula(const QString &formula, QList<QString> &variables);
    // False (and no change) when the name is not a variable of the analysed
    // formula.
    bool setVariablesValue(const QString &name, const QString &value);
    // True when every variable has a value (also when there are none).
    bool isReady() const;
    // The formula of the last analysis cut at every operator and bracket; false
    // when there is none.
    bool getAllElements(QList<QString> &list) const;
    QString getErrorString() const;

private:
    QByteArray operandValue(const QByteArray &operand) const;
    double calculate(const QByteArray &text) const;

    QString formula;
    QString errorString;
    QMap<QByteArray, QByteArray> variables;
    QList<QByteArray> elements;
    double result = 0.0;
    // Whether `formula` was analysed without failure; only then may a repeated
    // analysis of the same text be skipped.
    bool analysed = false;
};

// Calculates a fixed set of formulas and compares them with their known values.
bool testEvaluate();
