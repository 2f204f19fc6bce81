#include "UncleanExitCheck.h"

#include "AppHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

UncleanExitCheck::UncleanExitCheck(const QString &dataFolder) : m_marker(markerPath(dataFolder))
{
    m_previousRunUnclean = QFile::exists(m_marker);
    QFile marker(m_marker);
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        marker.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
}

UncleanExitCheck::~UncleanExitCheck()
{
    QFile::remove(m_marker);
}

QString UncleanExitCheck::markerPath(const QString &dataFolder)
{
    QString folder = QDir::fromNativeSeparators(dataFolder);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral(".running");
}

QList<EdfRecordRepair::Result> UncleanExitCheck::repairRecords(const QString &recordsFolder) const
{
    if (!m_previousRunUnclean)
        return {};
    QList<EdfRecordRepair::Result> unrepaired;
    for (const EdfRecordRepair::Result &result : EdfRecordRepair::repairRecordsInFolder(recordsFolder)) {
        if (result.outcome == EdfRecordRepair::Outcome::Failed)
            unrepaired.append(result);
    }
    if (unrepaired.isEmpty())
        return unrepaired;
    QString text = QCoreApplication::translate("UncleanExitCheck",
                                               "The program did not close normally last time. These records "
                                               "could not be repaired and may not open:");
    for (const EdfRecordRepair::Result &result : std::as_const(unrepaired))
        text += QStringLiteral("\n\n") + QDir::toNativeSeparators(result.path) + QStringLiteral(": ") + result.reason;
    // Told once the window is up; the records stay listed as they are.
    QTimer::singleShot(0, QCoreApplication::instance(), [text] { AppHelper::warningMessage(text); });
    return unrepaired;
}
