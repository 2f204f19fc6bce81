#pragma once

#include <QObject>
#include <QString>

// The signal interface of a converter that reports its progress; converters
// built on it emit these while they work.
class EDFConverter : public QObject
{
    Q_OBJECT
public:
    explicit EDFConverter(QObject *parent = nullptr);

signals:
    void started(const QString &operationCode, const QString &operationDescription);
    void progressMessage(const QString &message);
    void progress(double percent);
    void finishedFile(const QString &filename);
    void finished();

protected:
    QString m_folder = QStringLiteral("C:/Temp/");
    QString m_text;
};
