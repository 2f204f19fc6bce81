#include "PropertyTestSupport.h"

#include "AbstractMetaDescriptor.h"
#include "VXSettings.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace kavtest {

void settle(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

AbstractMetaDescription *describe(VXSettings &settings, const QString &property)
{
    return settings.metaDescriptor()->propertyByName(property);
}

} // namespace kavtest
