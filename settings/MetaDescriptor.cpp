/*
 * Builds the list of property records for one object. set() hands over to parse(), which binds
 * each record and files it both in order and by name.
 */
#include "MetaDescriptor.h"

#include "MetaDescription.h"

MetaDescriptor::MetaDescriptor(QObject *parent)
    : AbstractMetaDescriptor(parent)
{
}

QMetaProperty *MetaDescriptor::getItem() const
{
    return item;
}

void MetaDescriptor::setItem(QMetaProperty *value)
{
    item = value;
    emit itemChanged(value);
}

QString MetaDescriptor::getClassName()
{
    return owner ? QString::fromLatin1(owner->metaObject()->className()) : QString();
}

void MetaDescriptor::set(QObject *object)
{
    parse(object);
}

void MetaDescriptor::parse(QObject *object)
{
    owner = object;
    if (!object)
        return;
    const QMetaObject *meta = object->metaObject();
    // Inherited properties are counted too, those of base classes first.
    for (int index = 0; index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        if (QLatin1String(property.name()).compare(QLatin1String("objectName"), Qt::CaseInsensitive) == 0
            || !property.isWritable())
            continue;
        // The descriptor is the parent and deletes the record. Binding must precede the map
        // insert, since set() fills in the name used as key.
        auto *record = new MetaDescription(this);
        record->set(index, object);
        properties.append(record);
        propertyMap.insert(record->name, record);
    }
}
