#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class AbstractMetaDescriptor;

// What consumers of any settings object rely on: by-name access and the
// change signal. Property names match ignoring case.
class AbstractSettings : public QObject
{
    Q_OBJECT
public:
    explicit AbstractSettings(QObject *parent = nullptr);

    virtual AbstractMetaDescriptor *metaDescriptor() = 0;
    // The value of the named property, or defaultValue when there is none.
    virtual QVariant getValue(QString name, QVariant defaultValue);
    // Writes through the property's setter; false when there is no such
    // property or it does not take the value.
    virtual bool setValue(QString name, QVariant value) = 0;

signals:
    // After every effective change of a property, with its name.
    void propertyChanged(QString name);
};
