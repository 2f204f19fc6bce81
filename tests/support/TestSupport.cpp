#include "TestSupport.h"

#include <QDir>

namespace kavtest {

QString sharedDataPath(const QString &relativePath)
{
    return QDir::cleanPath(QStringLiteral(KAV_SHARED_DATA_DIR) + QLatin1Char('/') + relativePath);
}

QByteArray msgCannotOpen(const QString &path, const QString &reason)
{
    return QStringLiteral("cannot open %1: %2").arg(path, reason).toLocal8Bit();
}

} // namespace kavtest
