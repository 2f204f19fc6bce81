/*
 * Static calls are forwarded to one lazily created object that holds the entries, statuses and
 * averages in memory. An entry passes the type filter, is stored, goes to the log file if logging
 * is on, is announced by signal and is echoed to the debug output last. Statuses and averages
 * follow the same pattern: the map is changed first and the signals come after, so a slot that
 * reads back sees the new state. Nothing here takes a lock, so calls have to stay on one thread.
 */
#include "GlobalConsole.h"

#include "NLogger.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTime>

#include <cstdio>

namespace {

// "hh:mm:ss.zzz" without the locale machinery of QDateTime::toString, which
// was a tenth of the cost of an entry; a device writes thousands a second.
QString clockText(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    const QTime time = date.time();
    // The text takes 12 characters and a terminating zero, so 16 bytes hold it; 9:05:07 and 42 ms
    // gives "09:05:07.042".
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", time.hour(), time.minute(), time.second(), time.msec());
    return QString::fromLatin1(text);
}

} // namespace

bool GlobalConsole::FullOptimization = false;
GlobalConsole *GlobalConsole::m_pInstance = nullptr;

GlobalConsole::GlobalConsole() = default;

GlobalConsole::~GlobalConsole() = default;

GlobalConsole *GlobalConsole::Instance()
{
    if (!m_pInstance)
        m_pInstance = new GlobalConsole;
    return m_pInstance;
}

void GlobalConsole::freeData()
{
    delete m_pInstance;
    // Without this reset Instance() would return the deleted object. Pointers obtained from
    // Instance() earlier are invalid from here on.
    m_pInstance = nullptr;
}

void GlobalConsole::ClearText()
{
    if (m_pInstance)
        m_pInstance->clearText();
}

void GlobalConsole::writeItem(const QString &message, const QString &type, const QDateTime &time)
{
    Instance()->_writeItem(message, type, time);
}

void GlobalConsole::writeLine(const QString &text, const QDateTime &time)
{
    Instance()->_writeLine(text, time);
}

void GlobalConsole::setStatus(const QString &name, const QString &value)
{
    Instance()->_setStatus(name, value);
}

QString GlobalConsole::getStatus(const QString &name)
{
    return Instance()->_getStatus(name);
}

void GlobalConsole::clearStatus(const QString &name)
{
    Instance()->_clearStatus(name);
}

QList<QString> GlobalConsole::getStatusNames()
{
    return Instance()->_getStatusNames();
}

double GlobalConsole::countAverage(const QString &name, double value, int window)
{
    return Instance()->_countAverage(name, value, window);
}

double GlobalConsole::getAverage(const QString &name)
{
    return Instance()->_getAverage(name);
}

QList<QString> GlobalConsole::getAverageNames()
{
    return Instance()->_getAverageNames();
}

void GlobalConsole::disableType(const QString &type, bool disabled)
{
    Instance()->_disableType(type, disabled);
}

void GlobalConsole::enableLogging(bool enable, const QString &path)
{
    Instance()->_enableLogging(enable, path);
}

QString GlobalConsole::currentText()
{
    return Instance()->_currentText();
}

void GlobalConsole::_writeItem(const QString &message, const QString &type, const QDateTime &date)
{
    if (FullOptimization)
        return;
    // An entry without a type skips this test, so lines from _writeLine() cannot be muted.
    if (!type.isEmpty() && m_disabledTypes.contains(type, Qt::CaseInsensitive))
        return;

    const ConsoleEntry entry(message, clockText(date), type);
    m_entries.append(entry);
    const QString text = entry.toString();

    // The logger gets the bare message and stamps the line with its own clock, so the time in the
    // file can differ from `date`.
    if (m_logging)
        NLogger::LogToFile(type, message, m_logPath);

    emit newEntry(text);

    // Colour spans are for the console window, not for the debug output.
    if (text.contains(QLatin1Char('<')) && text.contains(QLatin1Char('>'))) {
        static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
        // Removal works in place, hence the copy: "<b>5</b> V" is echoed as "5 V", while the
        // stored entry and the signal keep the markup.
        qDebug() << QString(text).remove(markup);
    } else {
        qDebug() << text;
    }
}

void GlobalConsole::_writeLine(const QString &text, const QDateTime &date)
{
    _writeItem(text, QString(), date);
}

void GlobalConsole::_disableType(const QString &type, bool disabled)
{
    // The exact search keeps each spelling in the list once, so one enabling call undoes repeated
    // disabling. "LOG" and "log" are two items, and both must be enabled before either type gets
    // through.
    const qsizetype index = m_disabledTypes.indexOf(type);
    if (disabled && index < 0)
        m_disabledTypes.append(type);
    else if (!disabled && index >= 0)
        m_disabledTypes.removeAt(index);
}

QString GlobalConsole::_getStatus(const QString &name) const
{
    return m_statuses.value(name);
}

void GlobalConsole::_setStatus(const QString &name, const QString &value)
{
    if (FullOptimization)
        return;
    // Has to be read before the insert, after which every name is known.
    const bool known = m_statuses.contains(name);
    m_statuses.insert(name, value);
    emit updatedStatus(name, value);
    if (!known)
        emit newStatusName(name);
}

void GlobalConsole::_clearStatus(const QString &name)
{
    if (FullOptimization)
        return;
    if (name.isEmpty())
        m_statuses.clear();
    else
        m_statuses.remove(name);
    emit statusCleared(name);
}

QList<QString> GlobalConsole::_getStatusNames() const
{
    return m_statuses.keys();
}

double GlobalConsole::_countAverage(const QString &name, double value, int window)
{
    if (FullOptimization)
        return 0;
    // Keeps n at 1 or more below, so the division is always defined.
    window = qMax(1, window);
    const auto it = m_averages.constFind(name);
    const bool known = it != m_averages.constEnd();
    const AverageState old = known ? *it : AverageState();

    AverageState state;
    state.window = window;
    if (old.count <= 0) {
        state.count = 1;
        state.value = value;
    } else {
        // The count stops growing at the window; from then on the old average stands in for the
        // earlier values. With window 3, the values 10, 20, 30 give 10, 15, 20, and a following 60
        // gives (2 * 20 + 60) / 3 = 33.3. A smaller window takes effect at once, because it caps
        // the count here.
        const int n = qMin(old.count + 1, window);
        state.count = n;
        state.value = ((n - 1) * old.value + value) / n;
    }
    m_averages.insert(name, state);
    emit updatedAverage(name, state.value);
    if (!known)
        emit newAverageName(name);
    return state.value;
}

double GlobalConsole::_getAverage(const QString &name) const
{
    return m_averages.value(name).value;
}

QList<QString> GlobalConsole::_getAverageNames() const
{
    return m_averages.keys();
}

QString GlobalConsole::_currentText() const
{
    QString text;
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it)
        text += it->toString() + QLatin1Char('\n');
    return text;
}

void GlobalConsole::clearText()
{
    m_entries.clear();
}

void GlobalConsole::_enableLogging(bool enable, const QString &path)
{
    m_logging = enable;
    // Resolved once per call: the standard name contains the current time, so computing it for
    // each entry would scatter the entries over many files.
    m_logPath = path.isEmpty() ? NLogger::standardLogFilePath() : path;
}
