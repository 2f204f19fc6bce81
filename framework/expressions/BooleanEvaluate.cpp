/*
 * Evaluates a formula of numbers, truth words, arithmetic, comparisons and logical operators to a
 * yes or no, where a result other than zero counts as true. makeCalculate drops the spaces and
 * passes the text to calculate, whose parser, steered by the functions in Grammar, checks the
 * operands and puts the elements in postfix order. evaluatePostfix then reduces that list on a
 * stack of texts. Failures are reported through Grammar.fail and reach the caller as ok being
 * false.
 */
#include "BooleanEvaluate.h"

#include "ExpressionNumbers.h"
#include "ExpressionParser.h"

#include <QDebug>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

const char *const TwoCharOperators[] = {"&&", "||", "==", "!=", ">=", "<="};

bool isSingleOperatorOrBracket(char c)
{
    return c == '(' || c == ')' || c == '*' || c == '/' || c == '+' || c == '-' || c == '<'
        || c == '>';
}

bool isDigit(char c)
{
    // Plain comparison also suits negative char values, such as UTF-8 bytes where char is signed,
    // which std::isdigit does not accept.
    return c >= '0' && c <= '9';
}

// Two-character operators are recognised first, so '!' and a single '=' are
// operand characters ("!true" is one operand).
int symbolLength(const QByteArray &text, int pos)
{
    // The last character cannot begin a pair. A lone '&', '|', '=' or '!' ends up with length 0
    // and so belongs to an operand.
    if (pos + 1 < text.size()) {
        for (const char *op : TwoCharOperators) {
            if (text.at(pos) == op[0] && text.at(pos + 1) == op[1])
                return 2;
        }
    }
    return isSingleOperatorOrBracket(text.at(pos)) ? 1 : 0;
}

int level(const QByteArray &op)
{
    if (op == "*" || op == "/")
        return 3;
    if (op == "+" || op == "-")
        return 2;
    // Comparisons and logical operators share this lowest level, so "&&" does not bind looser than
    // ">". Comparisons joined by it need brackets, as in "(4>2)&&(3<5)".
    return 1;
}

[[noreturn]] void raise(const QString &message)
{
    throw BooleanEvaluate::EvaluateException(message);
}

const ExpressionGrammar Grammar{"BooleanEvaluate", symbolLength, level, true, raise};

double plainValue(const QByteArray &text)
{
    // The match is exact and case-sensitive; "True" goes on to be read as a number.
    if (text == "true")
        return 1.0;
    if (text == "false")
        return 0.0;
    return ExpressionNumbers::leadingNumber(text);
}

// "!x" is 1 when x reads as 0 or less; only one '!' counts ("!!1" reads "!1" as 0).
double operandValue(const QByteArray &text)
{
    if (text.startsWith('!'))
        return plainValue(text.mid(1)) > 0.0 ? 0.0 : 1.0;
    return plainValue(text);
}

// A formula's operand that begins like a number ("2", "-1.5", "!3") must be
// one number as a whole, within the double range; words ("true", "abc",
// "nan") are read as they are.
QByteArray checkedOperand(const QByteArray &operand)
{
    QByteArray number = operand.startsWith('!') ? operand.mid(1) : operand;
    if (number.startsWith('-'))
        number.remove(0, 1);
    if (number.isEmpty() || !isDigit(number.at(0)))
        return operand;
    if (!ExpressionNumbers::isWholeNumber(number))
        Grammar.fail("addValue malformed number");
    if (std::isinf(ExpressionNumbers::leadingNumber(number)))
        Grammar.fail("addValue number out of range");
    // The sign and '!' were stripped only for the check; the operand goes on with both, for
    // operandValue to apply.
    return operand;
}

double applyOperator(const QByteArray &op, double l, double r)
{
    if (op == "+") return l + r;
    if (op == "-") return l - r;
    if (op == "*") return l * r;
    if (op == "/") {
        if (r == 0.0)
            Grammar.fail("calc division by zero");
        return l / r;
    }
    if (op == "<") return l < r;
    if (op == ">") return l > r;
    if (op == "<=") return l <= r;
    if (op == ">=") return l >= r;
    if (op == "==") return l == r;
    if (op == "!=") return l != r;
    // Both sides are already computed here, so nothing is short-circuited: "true||(1/0)" still
    // fails on the division.
    if (op == "&&") return l == 0.0 ? 0.0 : (r != 0.0 ? 1.0 : 0.0);
    if (op == "||") return l != 0.0 ? 1.0 : (r != 0.0 ? 1.0 : 0.0);
    if (op == "^") return std::pow(l, r);
    Grammar.fail("isZnak unknown symbols");
    return 0.0;
}

// Multiplying 1e308 by 10 gives infinity from two finite values, and is therefore refused.
double apply(const QByteArray &op, double l, double r)
{
    const double result = applyOperator(op, l, r);
    // Words such as "inf" may stand for infinity; finite numbers may not
    // become it.
    if (ExpressionNumbers::overflowed(result, l, r))
        Grammar.fail("calc result out of range");
    return result;
}

double evaluatePostfix(const QList<PostfixElement> &output)
{
    // A lone operand skips the check on short operands below.
    if (output.size() == 1 && !output.first().isOperator)
        return operandValue(output.first().text);
    QList<QByteArray> stack;
    for (const PostfixElement &element : output) {
        if (element.isOperator) {
            // The right operand was pushed last, so it comes off first; swapping these lines would
            // turn "5-2" into 2-5. For "(5+5)>7.9" the sum goes back on the stack as text, is read
            // again as 10, and the comparison leaves 1.
            const double r = operandValue(takeLastValue(stack, Grammar));
            const double l = operandValue(takeLastValue(stack, Grammar));
            stack.append(ExpressionNumbers::shortText(apply(element.text, l, r)));
            continue;
        }
        // Short operands must look like numbers; longer ones are taken as they are.
        const QByteArray &text = element.text;
        if (text.size() <= 2) {
            const char first = text.isEmpty() ? '\0' : text.at(0);
            if (!(isDigit(first) || first == '-' || first == '!'))
                Grammar.fail("isZnak unknown symbols");
        }
        stack.append(text);
    }
    return ExpressionNumbers::leadingNumber(takeLastValue(stack, Grammar));
}

double calculate(const QByteArray &text)
{
    ExpressionParser parser(text, Grammar);
    return evaluatePostfix(parser.toPostfix(checkedOperand));
}

} // namespace

BooleanEvaluate::BooleanEvaluate() = default;

bool BooleanEvaluate::makeCalculate(const QString &formula, bool &ok)
{
    ok = false;
    QString text = formula;
    // Spaces go everywhere, even between digits, so "1 2" is read as 12.
    text.remove(QLatin1Char(' '));
    double value = 0.0;
    ok = runCatchingFailure(errorString, [&] { value = calculate(text.toUtf8()); });
    if (!ok)
        return false;
    // Reached only on success, so a failed formula leaves the earlier result in place. As failure
    // also returns false, callers must look at ok.
    result = value;
    return result != 0.0;
}

QString BooleanEvaluate::getErrorString() const
{
    return errorString;
}

bool testBooleanEvaluate()
{
    static const char *const holding[] = {
        "2>1", "2<5", "3>=3", "(4>2)&&(3<5)", "(7>1)&&true", "true||(8==8)",
        "(7>=6) != false", "(4==4)!=false", "(2 > 2)!=true", "true", "1", "!false",
        "true||0", "1||true", "1&&1", "1&&true", "false||true||false", "true&&(true||false)",
        "(true)", "(true)||(false)", "true != false", "(5+5)>7.9", "(5*2)!=2",
        "((false)||(5>2))&&(((7+3)==10)!=0)",
    };
    // These formulas are valid and evaluate to false; none is meant to raise an error.
    static const char *const failing[] = {
        "2==3.22", "4<2", "5>10", "4<=2", "5>=10", "(5>2)&&false", "(2 <= 2)!=1",
        "false != (5 < 2)", "false", "0", "!true", "false||false", "false&&true",
        "false||true&&false", "((true)&&(false))",
    };
    QList<QPair<QString, bool>> cases;
    for (const char *formula : holding)
        cases.append({QString::fromLatin1(formula), true});
    for (const char *formula : failing)
        cases.append({QString::fromLatin1(formula), false});
    std::sort(cases.begin(), cases.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });

    BooleanEvaluate evaluate;
    bool allRight = true;
    for (const auto &[formula, expected] : cases) {
        bool ok = false;
        const bool value = evaluate.makeCalculate(formula, ok);
        // Requiring ok keeps a formula that could not be evaluated from passing as an expected
        // false.
        const bool right = ok && value == expected;
        allRight = allRight && right;
        qDebug().noquote() << (right ? "CORRECT" : "BAD") << formula << "=" << int(expected)
                           << "->" << int(ok);
    }
    return allRight;
}
