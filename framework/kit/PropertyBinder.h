#pragma once

#include "ConnectionHelper.h"

#include <QList>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QString>

// Keeps a property of a target object equal to a property of a source object
// (one way, both ways or once), or equal to the result of a source method
// that is called again whenever one of a list of source properties notifies.
// Holds at most one binding: each bind() replaces the previous one, also when
// it fails. The binding ends when either bound object is destroyed.
class PropertyBinder : public QObject
{
    Q_OBJECT
public:
    enum BindingMode { TwoWay = 0, OneWay = 1, OneTime = 2 };
    Q_ENUM(BindingMode)

    explicit PropertyBinder(QObject *parent = nullptr);
    ~PropertyBinder() override;

    // Copies the source property to the target at once. OneWay and TwoWay
    // follow the source's notify signal; TwoWay also copies target changes
    // back. A value is written only when it differs, so TwoWay never bounces.
    // False when an object is null or lacks the named property.
    bool bind(QObject *source, QObject *target, const QString &sourceProperty, const QString &targetProperty,
              BindingMode mode);

    // Writes the result of the source method `method` (a full signature such
    // as "total()", called without arguments) to the target property now and
    // whenever a listed source property notifies; the target's signals are
    // blocked during the write. Names that are no notifying source property
    // are skipped. An unknown method is explained in the debug output.
    bool bind(QObject *source, QObject *target, const QList<QString> &sourceProperties, const QString &method,
              const QString &targetProperty);

    bool isBound() const { return m_source && m_target; }

private slots:
    void onValueChanged1();
    void onValueChanged2();
    void onValueChangedForMethod();
    void destroyBinding();

private:
    void writeProperty(QObject *from, QObject *to, const QMetaProperty &fromProperty, const QMetaProperty &toProperty);
    QMetaMethod slot(const char *signature) const;
    void watchDestruction(QObject *object);

    ConnectionHelper m_connections;
    // Guarded, so that nothing is read or written through a stale pointer
    // even before the destroyed notice has been handled.
    QPointer<QObject> m_source;
    QPointer<QObject> m_target;
    QMetaProperty m_sourceProperty;
    QMetaProperty m_targetProperty;
    QMetaMethod m_method;
};
