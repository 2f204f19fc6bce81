#pragma once

#include "AbstractMetaDescription.h"

#include <QMetaProperty>

// The metadata record bound to one Qt property of one object. It reads the
// class info once, in set(), and never caches the property's value: every
// getValue() reads the owner.
class MetaDescription : public AbstractMetaDescription
{
    Q_OBJECT
public:
    explicit MetaDescription(QObject *parent = nullptr);

    int propertyIndex = 0;
    QObject *owner = nullptr; // not owned

    QMetaEnum enumerator() override;
    bool isEnumType() override;

    // Value of the class info entry named by the property name + key, or a
    // null string when the owner's class (or a base class) declares none.
    QString getClassInfo(const QString &key);
    // The entry name: property name + key.
    QString clinfo(const QString &key);
    // Index of that entry in the owner's meta-object, or -1.
    int clindex(const QString &key);

    // Reads two numbers from texts such as "QPointF(0.003,0.04)" or "(10, 20)".
    // Returns false, leaving a and b untouched, unless there are exactly two.
    static bool parsePointOrSize(QString text, double &a, double &b);

public slots:
    // Binds the record to a property of the object and reads its class info.
    void set(int metapropertyindex, QObject *object);
    bool setValue(const QVariant &value) override;
    // An invalid variant when the property cannot be read.
    QVariant getValue() override;
    void setDefault() override;
    void valueChangedSlot() override;
    bool setTextValue(QString value) override;

private:
    QMetaProperty metaprop();
    QString stringForAlias(const QString &key);
    static bool assignDouble(double &out, QString &text);
    void cleanDefault();
    void parseVisibleBound(const QString &text);
};
