#pragma once

#include <QObject>
#include <QString>

// Appends time-stamped lines to log files. The static functions may be called
// from any thread: every write runs under one process-wide lock, and the file
// is opened and closed for each line.
//
// A line reads "hh:mm:ss.zzz", a tab, the type and a tab when a type is
// given, the message, CR LF; UTF-8. Each line goes to the file its call names.
// A file that cannot be written loses the line; the first such failure per
// file is reported on the application console (and as a warning).
// The trailing bool arguments have no effect; they exist for the callers.
class NLogger : public QObject
{
    Q_OBJECT
public:
    // An empty path means standardLogFilePath(), computed now.
    explicit NLogger(const QString &path = QString(), QObject *parent = nullptr);

    QString path() const { return m_path; }

    static void LogToFile(const QString &text, const QString &filePath, bool = false);
    static void LogToFile(const QString &type, const QString &message, const QString &filePath, bool = false);
    // To the daily file basePath + "yyyy.MM.dd" + ".log".
    static void LogTo(const QString &text, const QString &basePath, bool = false);
    static void LogTo(const QString &type, const QString &message, const QString &basePath, bool = false);
    // To the daily file of setLoggerPath()'s base path (empty at start: the
    // daily file in the working folder).
    static void Log(const QString &text, bool = false);
    static void Log(const QString &type, const QString &message, bool = false);
    static void setLoggerPath(const QString &path);

    // Documents folder + "/" + application name + "_" + the current date and
    // time (file-name stamp with milliseconds) + ".log".
    static QString standardLogFilePath();

public slots:
    void log(const QString &message, const QString &type = QString());

private:
    static QString dailyFilePath(const QString &basePath);
    static void reportUnwritable(const QString &filePath, const QString &reason);

    QString m_path;
};
