/*
 * Filters a descriptor's properties, sorts them into categories and puts both the categories and
 * their contents in display order.
 */
#include "PropertyGroups.h"

#include "AbstractMetaDescription.h"
#include "AbstractMetaDescriptor.h"

#include <QCoreApplication>

#include <algorithm>

PropertyGroups groupPropertiesByCategory(AbstractMetaDescriptor *descriptor)
{
    PropertyGroups groups;
    if (!descriptor)
        return groups;
    for (int i = 0; i < descriptor->count(); ++i) {
        AbstractMetaDescription *description = descriptor->at(i);
        if (!description || !description->editable || !description->visible)
            continue;
        // A missing and an empty category are one group, keyed by the null text.
        const QString category = description->category.isEmpty() ? QString() : description->category;
        groups.categories[category].append(description);
        // When a name occurs twice the later description wins here, while both stay in the
        // category lists.
        groups.byName.insert(description->name, description);
    }
    groups.categoryNames = groups.categories.keys();
    std::sort(groups.categoryNames.begin(), groups.categoryNames.end(),
              [](const QString &a, const QString &b) {
                  // With one side null, a goes first only if b is the null one: "Audio" against
                  // null gives true, null against "Audio" false.
                  if (a.isNull() != b.isNull())
                      return b.isNull();
                  return QString::compare(a, b, Qt::CaseSensitive) < 0;
              });
    for (auto it = groups.categories.begin(); it != groups.categories.end(); ++it) {
        // Stable, so full ties keep the descriptor's order. Priority 1 "B", 1 "A" and 0 "C" come
        // out as C, A, B.
        std::stable_sort(it->begin(), it->end(),
                         [](const AbstractMetaDescription *a, const AbstractMetaDescription *b) {
                             if (a->priority != b->priority)
                                 return a->priority < b->priority;
                             return QString::compare(a->displayName, b->displayName, Qt::CaseSensitive) < 0;
                         });
    }
    return groups;
}

QString translatedCategoryTitle(const QString &category)
{
    // Tests for null, which the grouping makes the key; an empty but non-null text would not
    // become "Other".
    const QString raw = category.isNull() ? QStringLiteral("Other") : category;
    return QCoreApplication::translate("Generic", raw.toUtf8().constData());
}
