#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// What an evaluator's formulas are made of: which characters form operators
// and brackets, how tightly the operators bind, and how a failure is raised.
struct ExpressionGrammar
{
    // Prefix of every message, the evaluator's name ("Evaluate").
    const char *name = "";
    // Length of the operator or bracket that starts at `pos` in `text`; 0 for
    // an operand character.
    int (*symbolLength)(const QByteArray &text, int pos) = nullptr;
    // Binding level of an operator, higher binds tighter. Every level groups
    // from the left except level 1 when `lowestGroupsRight` is set.
    int (*level)(const QByteArray &op) = nullptr;
    bool lowestGroupsRight = false;
    // Throws the evaluator's own exception type; never returns.
    void (*raise)(const QString &message) = nullptr;

    // Raises "<name>::<what>".
    void fail(const char *what) const;
};

// One item of a formula in postfix order: an operand text, or an operator.
// An unclosed '(' ends up as an operand "(" for the evaluation to refuse.
struct PostfixElement
{
    bool isOperator = false;
    QByteArray text;
};

// Reads a formula (spaces already removed) from left to right: tokens one by
// one, or the whole formula converted to postfix order. A '-' where an operand
// is due (at the start, after '(' or an operator) is the sign of the operand
// that follows; a '+' there before the first operand is refused.
class ExpressionParser
{
public:
    struct Token
    {
        bool isOperand = false;
        QByteArray text;
    };

    ExpressionParser(const QByteArray &text, const ExpressionGrammar &grammar);

    // The next token; false at the end of the text.
    bool next(Token &token);
    // Refuses a formula that ends with an operator or '('.
    void checkEnd() const;

    // Converts the whole formula; `operandText` gives the text that stands for
    // an operand in the output (it may raise).
    QList<PostfixElement> toPostfix(
        const std::function<QByteArray(const QByteArray &)> &operandText);

private:
    bool popsBefore(const QByteArray &top, const QByteArray &incoming) const;

    const QByteArray &m_text;
    const ExpressionGrammar &m_grammar;
    int m_pos = 0;
    int m_lastSymbolLength = 0;
    bool m_expectOperand = true;
    bool m_seenOperand = false;
};

// Pops the top of an evaluation stack, raising "<name>::takeLastValue stack is
// empty" when there is none.
QByteArray takeLastValue(QList<QByteArray> &stack, const ExpressionGrammar &grammar);
