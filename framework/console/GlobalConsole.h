#pragma once

#include "AverageState.h"
#include "ConsoleEntry.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// The application's event console: time-stamped entries from every part of
// the system, named status texts and named running averages. Each entry is
// echoed to the debug output (without HTML markup) and, with logging on,
// appended to a log file. Every change is announced for the console window.
//
// A process-wide object created on first use, GUI thread only. Entries are
// kept until cleared; there is no limit.
class GlobalConsole : public QObject
{
    Q_OBJECT
public:
    // While true, entries, statuses and averages are ignored (countAverage gives 0).
    static bool FullOptimization;

    static GlobalConsole *Instance();
    // Deletes the console; the next use starts an empty one.
    static void freeData();
    // Deletes the entries; creates no console when there is none yet.
    static void ClearText();

    static void writeItem(const QString &message, const QString &type = QString(),
                          const QDateTime &time = QDateTime::currentDateTime());
    static void writeLine(const QString &text, const QDateTime &time = QDateTime::currentDateTime());
    static void setStatus(const QString &name, const QString &value);
    static QString getStatus(const QString &name);
    // An empty name clears every status.
    static void clearStatus(const QString &name);
    static QList<QString> getStatusNames();
    // Counts a value into the average `name` and returns the new average;
    // a window below 1 counts as 1.
    static double countAverage(const QString &name, double value, int window);
    static double getAverage(const QString &name);
    static QList<QString> getAverageNames();
    // Types are matched without regard to letter case when entries are
    // dropped, but enabling removes only the exact spelling that was disabled.
    static void disableType(const QString &type, bool disabled = true);
    // An empty path means the logger's standard log file.
    static void enableLogging(bool enable, const QString &path = QString());
    // Every entry, newest first, each followed by "\n".
    static QString currentText();

    QString _getStatus(const QString &name) const;
    void _setStatus(const QString &name, const QString &value);
    void _clearStatus(const QString &name);
    QList<QString> _getStatusNames() const;
    double _countAverage(const QString &name, double value, int window);
    double _getAverage(const QString &name) const;
    QList<QString> _getAverageNames() const;
    QString _currentText() const;
    void clearText();
    void _enableLogging(bool enable, const QString &path);

    bool isLogging() const { return m_logging; }
    QString logPath() const { return m_logPath; }

public slots:
    void _writeItem(const QString &message, const QString &type = QString(),
                    const QDateTime &date = QDateTime::currentDateTime());
    void _writeLine(const QString &text, const QDateTime &date = QDateTime::currentDateTime());
    void _disableType(const QString &type, bool disabled = true);

signals:
    void newEntry(const QString &entry);
    void newAverageName(const QString &name);
    void newStatusName(const QString &name);
    void updatedAverage(const QString &name, double value);
    void updatedStatus(const QString &name, const QString &value);
    void statusCleared(const QString &name);

private:
    GlobalConsole();
    ~GlobalConsole() override;

    static GlobalConsole *m_pInstance;

    QList<ConsoleEntry> m_entries;
    QMap<QString, AverageState> m_averages;
    QMap<QString, QString> m_statuses;
    QString m_logPath;
    bool m_logging = false;
    QList<QString> m_disabledTypes;
};
