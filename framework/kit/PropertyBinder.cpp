/*
 * Binds properties that are known by name at run time, using Qt's meta-object system. Both bind()
 * overloads drop the old binding, resolve the names to indexes, connect notify signals to the
 * private slots, store the objects and then call the matching slot once for the first copy. From
 * then on the notify signals drive the same slots. destroyBinding() ends it, whether called by a
 * new bind(), by the destructor or by the destruction of a bound object.
 */
#include "PropertyBinder.h"

#include <QDebug>

PropertyBinder::PropertyBinder(QObject *parent)
    : QObject(parent)
    , m_connections(QStringLiteral("PropertyBinder"))
{
}

PropertyBinder::~PropertyBinder()
{
    destroyBinding();
}

// Connecting a signal found at run time takes a QMetaMethod for the receiving side too. The
// signature is looked up as text, so renaming a slot without changing the strings in bind() still
// compiles but finds no method.
QMetaMethod PropertyBinder::slot(const char *signature) const
{
    return staticMetaObject.method(staticMetaObject.indexOfSlot(signature));
}

void PropertyBinder::watchDestruction(QObject *object)
{
    // When one object dies, the slot also forgets the surviving one, so isBound() turns false and
    // no half binding is left.
    m_connections << connect(object, &QObject::destroyed, this, &PropertyBinder::destroyBinding);
}

bool PropertyBinder::bind(QObject *source, QObject *target, const QString &sourceProperty,
                          const QString &targetProperty, BindingMode mode)
{
    destroyBinding();
    if (!source || !target || sourceProperty.isEmpty() || targetProperty.isEmpty())
        return false;
    const QMetaObject *sourceMeta = source->metaObject();
    const QMetaObject *targetMeta = target->metaObject();
    const int sourceIndex = sourceMeta->indexOfProperty(sourceProperty.toUtf8().constData());
    const int targetIndex = targetMeta->indexOfProperty(targetProperty.toUtf8().constData());
    if (sourceIndex < 0 || targetIndex < 0)
        return false;
    const QMetaProperty sourceMetaProperty = sourceMeta->property(sourceIndex);
    const QMetaProperty targetMetaProperty = targetMeta->property(targetIndex);

    // A source property without a notify signal is copied at the bind and not followed afterwards,
    // whatever the mode.
    if (mode != OneTime && sourceMetaProperty.hasNotifySignal())
        m_connections << connect(source, sourceMetaProperty.notifySignal(), this, slot("onValueChanged1()"));
    watchDestruction(source);
    if (mode == TwoWay && targetMetaProperty.hasNotifySignal())
        m_connections << connect(target, targetMetaProperty.notifySignal(), this, slot("onValueChanged2()"));
    watchDestruction(target);

    // The members must be set before the first copy, because onValueChanged1() works from them. In
    // a two-way binding the source wins at the start: with source 5 and target 3, the target
    // becomes 5, and its notification finds 5 on both sides and stops.
    m_source = source;
    m_target = target;
    m_sourceProperty = sourceMetaProperty;
    m_targetProperty = targetMetaProperty;
    onValueChanged1();
    return true;
}

bool PropertyBinder::bind(QObject *source, QObject *target, const QList<QString> &sourceProperties,
                          const QString &method, const QString &targetProperty)
{
    destroyBinding();
    if (!source || !target || sourceProperties.isEmpty() || targetProperty.isEmpty())
        return false;
    const QMetaObject *sourceMeta = source->metaObject();
    const QMetaObject *targetMeta = target->metaObject();
    const int targetIndex = targetMeta->indexOfProperty(targetProperty.toUtf8().constData());
    if (targetIndex < 0)
        return false;
    // The lookup compares complete normalized signatures, so a bare name without parentheses is
    // not found.
    const int methodIndex = sourceMeta->indexOfMethod(method.toUtf8().constData());
    if (methodIndex < 0) {
        qDebug() << "Method" << method << "not found, available methods are:";
        for (int i = 0; i < sourceMeta->methodCount(); ++i)
            qDebug() << sourceMeta->method(i).name();
        return false;
    }

    for (const QString &name : sourceProperties) {
        const int index = sourceMeta->indexOfProperty(name.toUtf8().constData());
        if (index < 0)
            continue;
        const QMetaProperty property = sourceMeta->property(index);
        if (property.hasNotifySignal())
            m_connections << connect(source, property.notifySignal(), this, slot("onValueChangedForMethod()"));
    }
    // The method is called on the source and its result written to the
    // target: either dying must end the binding.
    watchDestruction(source);
    watchDestruction(target);

    m_source = source;
    m_target = target;
    m_method = sourceMeta->method(methodIndex);
    m_targetProperty = targetMeta->property(targetIndex);
    onValueChangedForMethod();
    return true;
}

void PropertyBinder::onValueChanged1()
{
    writeProperty(m_source, m_target, m_sourceProperty, m_targetProperty);
}

void PropertyBinder::onValueChanged2()
{
    writeProperty(m_target, m_source, m_targetProperty, m_sourceProperty);
}

// Serves both directions, with the roles swapped by onValueChanged2(). If a target setter turns a
// written 5 into 4 and notifies, a two-way binding carries the 4 back to the source, and the next
// comparison finds both sides equal.
void PropertyBinder::writeProperty(QObject *from, QObject *to, const QMetaProperty &fromProperty,
                                   const QMetaProperty &toProperty)
{
    if (!from || !to)
        return;
    const QVariant value = fromProperty.read(from);
    // Writing only a differing value keeps a two-way binding from bouncing.
    if (value != toProperty.read(to))
        toProperty.write(to, value);
}

void PropertyBinder::onValueChangedForMethod()
{
    QObject *source = m_source;
    QObject *target = m_target;
    if (!source || !target || !m_method.isValid())
        return;
    const QMetaType returnType = m_method.returnMetaType();
    // A method without a result is still called for its effects, but the target is left alone.
    if (!returnType.isValid() || returnType.id() == QMetaType::Void) {
        m_method.invoke(source, Qt::DirectConnection);
        return;
    }
    // The variant starts as a default value of the return type and serves as the buffer that
    // invoke() writes the result into. The direct connection makes the call run at once, so the
    // result is there when invoke() returns.
    QVariant result(returnType);
    if (!m_method.invoke(source, Qt::DirectConnection, QGenericReturnArgument(returnType.name(), result.data())))
        return;
    // The target's own notify signal is held back as well, so another binder that follows this
    // target property is not told of the write.
    target->blockSignals(true);
    m_targetProperty.write(target, result);
    target->blockSignals(false);
}

void PropertyBinder::destroyBinding()
{
    // May be called repeatedly or with nothing bound. The two property members keep their old
    // values, which does no harm because the slots check the object pointers first.
    m_connections.clear();
    m_source = nullptr;
    m_target = nullptr;
    m_method = QMetaMethod();
}
