#pragma once

#include "AbstractMetaDescriptor.h"

#include <QMetaProperty>

// The descriptor of a QObject: one MetaDescription per writable property
// except objectName, in the order of the object's meta-object.
class MetaDescriptor : public AbstractMetaDescriptor
{
    Q_OBJECT
    Q_PROPERTY(QMetaProperty *item READ getItem WRITE setItem NOTIFY itemChanged)
public:
    explicit MetaDescriptor(QObject *parent = nullptr);

    QMetaProperty *item = nullptr;
    QObject *owner = nullptr; // not owned

    QMetaProperty *getItem() const;
    void setItem(QMetaProperty *value);

    // The owner's most derived class name.
    QString getClassName() override;

public slots:
    // Call once per descriptor.
    void set(QObject *object) override;

signals:
    void itemChanged(QMetaProperty *value);

private:
    void parse(QObject *object);
};
