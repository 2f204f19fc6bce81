/*
 * Turns failed writes of settings files into messages. Failures arrive from a watched analysis
 * through its own signal, or from SettingsSaves for paths given to leave(); both end in tell(),
 * which decides by sets of paths whether to speak and in which words. The sets compare plain
 * strings, so callers must spell a path as the signals do.
 */
#include "RecordSaveFailures.h"

#include "AppHelper.h"
#include "Experiment.h"
#include "RecordFileOperations.h"
#include "SettingsSaves.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

RecordSaveFailures::RecordSaveFailures(QObject *parent) : QObject(parent)
{
    // An analysis left is written after it has gone.
    connect(SettingsSaves::instance(), &SettingsSaves::saveFailed, this,
            [this](const QString &path, const QString &reason) {
                // A path stays in m_left for good; should a failure of it arrive both ways, m_told
                // keeps it to one message.
                if (m_left.contains(path))
                    tell(path, reason);
            });
}

void RecordSaveFailures::watch(Experiment *analysis)
{
    connect(analysis, &VXSettings::saveFailed, this, &RecordSaveFailures::tell, Qt::QueuedConnection);
    connect(analysis, &VXSettings::saved, this, [this, analysis] {
        // A success ends the silence: of fail, fail, success, fail, the first and the last are
        // told.
        m_told.remove(analysis->getFilepath());
        m_savedAs.remove(analysis->getFilepath());
    });
}

void RecordSaveFailures::leave(const QString &settingsPath)
{
    m_left.insert(settingsPath);
}

void RecordSaveFailures::markTold(const QString &settingsPath)
{
    m_told.insert(settingsPath);
}

void RecordSaveFailures::noteSavedAs(const QString &settingsPath)
{
    m_savedAs.insert(settingsPath);
}

void RecordSaveFailures::tell(const QString &path, const QString &reason)
{
    // Removed even when the failure is then kept silent, so the mark serves one failure and later
    // ones get the ordinary text.
    const bool savedAs = m_savedAs.remove(path);
    if (m_told.contains(path))
        return;
    // Noted before the box opens, as another failure of the file may arrive while it waits to be
    // read.
    m_told.insert(path);
    if (savedAs) {
        // The record is saved; the window went on as its analysis was written.
        warn(QCoreApplication::translate("PageKavrolinthViewRecord", "Ошибка сохранения") + QLatin1Char('\n')
             + RecordFileOperations::analysisNotWrittenText(path, reason));
        return;
    }
    const QString text = tr("The changes to this record are not saved: its analysis file cannot be written")
                         + QStringLiteral(":\n\"") + QDir::toNativeSeparators(path) + QLatin1Char('"')
                         + QLatin1Char('\n') + tr("Reason: %1").arg(reason) + QLatin1Char('\n')
                         + tr("What is shown now is lost when the record is closed.");
    // A write fails while the user goes on typing.
    warn(text);
}

void RecordSaveFailures::warn(const QString &text)
{
    // Found as the program ends, it is read before the program goes.
    if (m_programEnding)
        AppHelper::warningMessage(text, QString(), QMessageBox::Warning);
    else
        AppHelper::warningAside(text);
}
