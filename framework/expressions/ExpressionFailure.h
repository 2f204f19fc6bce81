#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

// A failure inside an expression evaluator, carrying the message that the
// evaluator keeps for its caller. Each evaluator throws its own type
// (ExpressionException<Evaluator>), so a failure of one is never taken for the other's.
class ExpressionFailure : public std::exception
{
public:
    explicit ExpressionFailure(const QString &message)
        : m_message(message), m_what(message.toUtf8())
    {
    }
    const char *what() const noexcept override { return m_what.constData(); }
    QString message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_what;
};

template <typename Evaluator>
class ExpressionException : public ExpressionFailure
{
public:
    using ExpressionFailure::ExpressionFailure;
};

// Runs `work`; false when it throws, with the failure's message (or
// "unknown error" for anything else) stored in `errorString`.
template <typename Work>
bool runCatchingFailure(QString &errorString, Work &&work)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const ExpressionFailure &failure) {
        errorString = failure.message();
    } catch (...) {
        errorString = QStringLiteral("unknown error");
    }
    return false;
}
