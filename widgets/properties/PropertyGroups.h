#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class AbstractMetaDescription;
class AbstractMetaDescriptor;

// The shown properties (editable and not NotVisible) of one settings object,
// grouped by category, as both property editors lay them out.
struct PropertyGroups
{
    QHash<QString, QList<AbstractMetaDescription *>> categories;
    QHash<QString, AbstractMetaDescription *> byName;
    // Sorted by text; the group of properties without a category comes last.
    QStringList categoryNames;
};

// Each category's list is ordered by priority, then by display name.
PropertyGroups groupPropertiesByCategory(AbstractMetaDescriptor *descriptor);

// The shown title of a category: its text translated in the context
// "Generic", "Other" for the group without a category.
QString translatedCategoryTitle(const QString &category);
