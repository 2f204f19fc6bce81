#include "Evaluate.h"

#include "ExpressionNumbers.h"
#include "ExpressionParser.h"

#include <cmath>

namespace {

// A variable that was found by the analysis but has not been given a value.
const QByteArray NoValue = QByteArrayLiteral("####");

bool isOperatorOrBracket(char c)
{
    return c == '(' || c == ')' || c == '*' || c == '/' || c == '+' || c == '-';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int symbolLength(const QByteArray &text, int pos)
{
    return isOperatorOrBracket(text.at(pos)) ? 1 : 0;
}

int level(const QByteArray &op)
{
    return (op == "*" || op == "/") ? 2 : 1;
}

[[noreturn]] void raise(const QString &message)
{
    throw Evaluate::EvaluateException(message);
}

const ExpressionGrammar Grammar{"Evaluate", symbolLength, level, false, raise};

// An optional leading '-' followed by digits and points only: a number, or
// a malformed one, but never a variable.
bool isNumberText(const QByteArray &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (!(isDigit(c) || c == '.' || (c == '-' && i == 0)))
            return false;
    }
    return true;
}

// Every value of a calculation must stay a number: an infinite or undefined
// one would be reported as a result.
double checkedValue(double value)
{
    if (!std::isfinite(value))
        Grammar.fail("calc result out of range");
    return value;
}

QByteArray prepare(const QString &formula)
{
    QString text = formula;
    text.remove(QLatin1Char(' '));
    return text.toUtf8();
}

double apply(char op, double left, double right)
{
    switch (op) {
    case '+': return left + right;
    case '-': return left - right;
    case '*': return left * right;
    case '/':
        if (right == 0.0)
            Grammar.fail("calc division by zero");
        return left / right;
    case '^': return std::pow(left, right);
    }
    Grammar.fail("isZnak unknown symbols");
    return 0.0;
}

// Operands are value texts; each result goes back on the stack as text.
double evaluatePostfix(const QList<PostfixElement> &output)
{
    QList<QByteArray> stack;
    for (const PostfixElement &element : output) {
        if (element.isOperator) {
            const double right = ExpressionNumbers::leadingNumber(takeLastValue(stack, Grammar));
            const double left = ExpressionNumbers::leadingNumber(takeLastValue(stack, Grammar));
            const double value = checkedValue(apply(element.text.at(0), left, right));
            stack.append(ExpressionNumbers::shortText(value));
            continue;
        }
        if (element.text.size() == 1 && !isDigit(element.text.at(0)))
            Grammar.fail("isZnak unknown symbols");
        stack.append(element.text);
    }
    return checkedValue(ExpressionNumbers::leadingNumber(takeLastValue(stack, Grammar)));
}

} // namespace

Evaluate::Evaluate() = default;

QByteArray Evaluate::operandValue(const QByteArray &operand) const
{
    const auto variable = variables.constFind(operand);
    if (variable != variables.cend()) {
        if (*variable == NoValue)
            raise(QStringLiteral("Evaluate::addValue uninitialized variable ")
                  + QString::fromUtf8(operand));
        return *variable;
    }
    if (!isNumberText(operand))
        Grammar.fail("addValue Unknown variable");
    // A lone '.' or '-' is left to the evaluation, which refuses it.
    if (operand.count('.') > 1)
        Grammar.fail("addValue malformed number");
    if (std::isinf(ExpressionNumbers::leadingNumber(operand)))
        Grammar.fail("addValue number out of range");
    return operand;
}

double Evaluate::calculate(const QByteArray &text) const
{
    ExpressionParser parser(text, Grammar);
    return evaluatePostfix(
        parser.toPostfix([this](const QByteArray &operand) { return operandValue(operand); }));
}

double Evaluate::makeCalculate(const QString &formula, bool &ok)
{
    double value = 0.0;
    ok = runCatchingFailure(errorString, [&] { value = calculate(prepare(formula)); });
    if (!ok)
        return 0.0;
    result = value;
    return result;
}

double Evaluate::makeCalculate(bool &ok)
{
    return makeCalculate(formula, ok);
}

bool Evaluate::makeAnalyzeFormula(const QString &formula, QList<QString> &names)
{
    if (analysed && formula == this->formula)
        return true;
    this->formula = formula;
    analysed = false;
    variables.clear();
    elements.clear();
    const QByteArray text = prepare(formula);
    const bool walked = runCatchingFailure(errorString, [&] {
        ExpressionParser parser(text, Grammar);
        ExpressionParser::Token token;
        while (parser.next(token)) {
            if (token.isOperand && !isNumberText(token.text))
                variables.insert(token.text, NoValue);
        }
        parser.checkEnd();
    });
    if (!walked)
        return false;

    QByteArray pending;
    for (const char c : text) {
        if (!isOperatorOrBracket(c)) {
            pending.append(c);
            continue;
        }
        if (c == '(') {
            elements.append(QByteArray(1, c));
            elements.append(pending);
        } else {
            elements.append(pending);
            elements.append(QByteArray(1, c));
        }
        pending.clear();
    }
    elements.append(pending);

    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        names.append(QString::fromUtf8(it.key()));
    analysed = true;
    return true;
}

bool Evaluate::setVariablesValue(const QString &name, const QString &value)
{
    const auto variable = variables.find(name.toUtf8());
    if (variable == variables.end())
        return false;
    *variable = value.toUtf8();
    return true;
}

bool Evaluate::isReady() const
{
    for (const QByteArray &value : variables) {
        if (value == NoValue)
            return false;
    }
    return true;
}

bool Evaluate::getAllElements(QList<QString> &list) const
{
    if (elements.isEmpty())
        return false;
    for (const QByteArray &element : elements)
        list.append(QString::fromUtf8(element));
    return true;
}

QString Evaluate::getErrorString() const
{
    return errorString;
}

bool testEvaluate()
{
    struct Case { const char *formula; double value; };
    static const Case cases[] = {
        {"4", 4},
        {"(8+2*5)/(1+3*2-4)", 6},
        {"11*6-(-10+4)*2", 78},
        {"(3+7)*9-(3+7)*8", 10},
        {"3+7*9-3+7*8", 119},
        {"((1+2)*4)+3", 15},
        {"-2/-2", 1},
        {"0*100/2", 0},
    };
    Evaluate evaluate;
    bool allRight = true;
    for (const Case &c : cases) {
        bool ok = false;
        const double value = evaluate.makeCalculate(QString::fromLatin1(c.formula), ok);
        allRight = allRight && ok && value == c.value;
    }
    return allRight;
}
