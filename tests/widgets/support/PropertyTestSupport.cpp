/*
 * Steps the event loop by hand, so that a test decides when queued writes and value changes are
 * delivered.
 */
#include "PropertyTestSupport.h"

#include "AbstractMetaDescriptor.h"
#include "VXSettings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>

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

void typeQuickly(QWidget *target, const QString &keys)
{
    int turn = 0;
    int sinceTurn = 0;
    for (const QChar key : keys) {
        if (key == QChar(0x2193))
            QTest::keyClick(target, Qt::Key_Down);
        else if (key == QChar(0x2191))
            QTest::keyClick(target, Qt::Key_Up);
        else
            QTest::keyClick(target, key.toLatin1());
        // Turns come after 1, 2, 3, then again 1, 2, 3 keys. Five keys give a turn after the first
        // and the third; what the last two queued may still be pending on return.
        if (++sinceTurn > turn % 3) {
            QCoreApplication::processEvents();
            sinceTurn = 0;
            ++turn;
        }
    }
}

} // namespace kavtest
