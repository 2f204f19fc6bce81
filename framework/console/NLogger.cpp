/*
 * Formats log lines and appends them to files, one open and close per line. The Log and LogTo
 * functions only work out a path; all of them end in the LogToFile overload that takes a type,
 * where the writing and the failure check take place. A failure is noted under the lock but
 * reported after its release.
 */
#include "NLogger.h"

#include "GlobalConsole.h"
#include "TextHelper.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTime>

namespace {

// Not recursive: code that holds it must not call LogToFile(), loggerPath() or setLoggerPath(), or
// the thread blocks itself.
QMutex s_mutex;
QString s_loggerPath;
// Files whose failure was reported already; guarded by s_mutex.
QSet<QString> s_reportedFiles;

QString loggerPath()
{
    // The path is copied and the lock released on return, so the write that follows can take the
    // same lock again.
    QMutexLocker locker(&s_mutex);
    return s_loggerPath;
}

} // namespace

NLogger::NLogger(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path.isEmpty() ? standardLogFilePath() : path)
{
}

void NLogger::log(const QString &message, const QString &type)
{
    LogToFile(type, message, m_path);
}

void NLogger::LogToFile(const QString &text, const QString &filePath, bool)
{
    LogToFile(QString(), text, filePath);
}

void NLogger::LogToFile(const QString &type, const QString &message, const QString &filePath, bool)
{
    QString failure;
    {
        QMutexLocker locker(&s_mutex);
        // The clock is read under the lock, so the stamps follow the order in which the lines are
        // written.
        QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char('\t');
        if (!type.isEmpty())
            line += type + QLatin1Char('\t');
        line += message + QLatin1String("\r\n");

        QFile file(filePath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const QByteArray bytes = line.toUtf8();
            // The write goes to a buffer first, so a full disk may show only in flush(); both
            // results are needed to know that the line went out.
            if (file.write(bytes) == bytes.size() && file.flush())
                return;
        }
        if (s_reportedFiles.contains(filePath))
            return;
        // Recorded before the report is made: if the console logs to this same file, its entry
        // fails too, but returns above instead of causing another report. Paths are never taken
        // out again.
        s_reportedFiles.insert(filePath);
        failure = file.errorString();
    }
    // Outside the lock: the console may log to a file itself.
    reportUnwritable(filePath, failure);
}

void NLogger::reportUnwritable(const QString &filePath, const QString &reason)
{
    const QString text = QStringLiteral("Cannot write the log file \"%1\": %2").arg(filePath, reason);
    qWarning().noquote() << text;
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application object there is nothing to post to, so the entry is written directly.
    if (!application) {
        GlobalConsole::writeItem(text, QStringLiteral("LOG"));
        return;
    }
    // The console lives on the GUI thread, and the failing write may come from
    // inside a console write: the report is posted to arrive afterwards.
    const QDateTime now = QDateTime::currentDateTime();
    QMetaObject::invokeMethod(
        application, [text, now] { GlobalConsole::writeItem(text, QStringLiteral("LOG"), now); },
        Qt::QueuedConnection);
}

QString NLogger::dailyFilePath(const QString &basePath)
{
    // The date is read at each call, so the first line after midnight starts a new file.
    return basePath + QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")) + QLatin1String(".log");
}

void NLogger::LogTo(const QString &text, const QString &basePath, bool)
{
    LogToFile(text, dailyFilePath(basePath));
}

void NLogger::LogTo(const QString &type, const QString &message, const QString &basePath, bool)
{
    LogToFile(type, message, dailyFilePath(basePath));
}

void NLogger::Log(const QString &text, bool)
{
    LogTo(text, loggerPath());
}

void NLogger::Log(const QString &type, const QString &message, bool)
{
    LogTo(type, message, loggerPath());
}

void NLogger::setLoggerPath(const QString &path)
{
    QMutexLocker locker(&s_mutex);
    s_loggerPath = path;
}

QString NLogger::standardLogFilePath()
{
    // Two calls give different names once the clock has moved on, so a caller that wants one file
    // must keep the result, as the constructor does.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
        + QCoreApplication::applicationName() + QLatin1Char('_')
        + TextHelper::DateTimeFileString(QDateTime::currentDateTime(), true) + QLatin1String(".log");
}
