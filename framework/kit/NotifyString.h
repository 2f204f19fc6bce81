#pragma once

#include <QObject>
#include <QString>

// An observable text: every write is announced, also one that changes nothing.
class NotifyString : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("ValueEditable", "true")
    Q_PROPERTY(QString Value READ getValue WRITE setValue NOTIFY changedValue)
public:
    explicit NotifyString(const QString &value = QString(), QObject *parent = nullptr);

    Q_INVOKABLE void setValue(const QString &value);
    Q_INVOKABLE QString getValue() const { return m_value; }

signals:
    void changedValue(const QString &value);

private:
    QString m_value;
};
