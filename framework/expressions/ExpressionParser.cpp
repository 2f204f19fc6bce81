#include "ExpressionParser.h"

void ExpressionGrammar::fail(const char *what) const
{
    raise(QString::fromLatin1(name) + QStringLiteral("::") + QString::fromLatin1(what));
}

ExpressionParser::ExpressionParser(const QByteArray &text, const ExpressionGrammar &grammar)
    : m_text(text), m_grammar(grammar)
{
}

bool ExpressionParser::next(Token &token)
{
    QByteArray operand;
    while (m_pos < m_text.size()) {
        const int length = m_grammar.symbolLength(m_text, m_pos);
        if (length == 0) {
            operand.append(m_text.at(m_pos++));
            continue;
        }
        if (!operand.isEmpty())
            break;
        const char c = m_text.at(m_pos);
        if (length == 1 && c == '-' && m_expectOperand) {
            operand.append(c);
            ++m_pos;
            continue;
        }
        if (length == 1 && c == '+' && m_expectOperand && !m_seenOperand)
            m_grammar.fail("parce incorrect data");
        token = Token{false, m_text.mid(m_pos, length)};
        m_pos += length;
        m_lastSymbolLength = length;
        m_expectOperand = token.text != ")";
        return true;
    }
    if (operand.isEmpty())
        return false;
    token = Token{true, operand};
    m_lastSymbolLength = 0;
    m_seenOperand = true;
    m_expectOperand = false;
    return true;
}

void ExpressionParser::checkEnd() const
{
    if (m_text.isEmpty())
        return;
    // A trailing '-' was taken as a sign and sits in an operand of its own.
    const bool endsInSymbol = m_lastSymbolLength > 0
        || m_grammar.symbolLength(m_text, int(m_text.size()) - 1) > 0;
    if (endsInSymbol && m_text.back() != ')')
        m_grammar.fail("takeLastSymbols last symbols is empty");
}

bool ExpressionParser::popsBefore(const QByteArray &top, const QByteArray &incoming) const
{
    const int topLevel = m_grammar.level(top);
    const int incomingLevel = m_grammar.level(incoming);
    if (topLevel != incomingLevel)
        return topLevel > incomingLevel;
    return !(m_grammar.lowestGroupsRight && incomingLevel == 1);
}

QList<PostfixElement> ExpressionParser::toPostfix(
    const std::function<QByteArray(const QByteArray &)> &operandText)
{
    QList<PostfixElement> output;
    QList<QByteArray> operators;
    int depth = 0;
    Token token;
    while (next(token)) {
        if (token.isOperand) {
            output.append(PostfixElement{false, operandText(token.text)});
        } else if (token.text == "(") {
            operators.append(token.text);
            ++depth;
        } else if (token.text == ")") {
            if (depth == 0)
                m_grammar.fail("processBackBrace front brace not found");
            while (operators.last() != "(")
                output.append(PostfixElement{true, operators.takeLast()});
            operators.removeLast();
            --depth;
        } else {
            while (!operators.isEmpty() && operators.last() != "("
                   && popsBefore(operators.last(), token.text))
                output.append(PostfixElement{true, operators.takeLast()});
            operators.append(token.text);
        }
    }
    checkEnd();
    while (!operators.isEmpty()) {
        const QByteArray op = operators.takeLast();
        output.append(PostfixElement{op != "(", op});
    }
    return output;
}

QByteArray takeLastValue(QList<QByteArray> &stack, const ExpressionGrammar &grammar)
{
    if (stack.isEmpty())
        grammar.fail("takeLastValue stack is empty");
    return stack.takeLast();
}
