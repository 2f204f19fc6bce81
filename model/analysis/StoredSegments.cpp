#include "StoredSegments.h"

#include "Experiment.h"
#include "SettingsSaves.h"

#include <QMetaObject>
#include <QPointer>

void StoredSegments::change(const QString &edfPath, const Edit &edit, QObject *owner, Outcome outcome)
{
    // The settings alone: neither the record nor its peaks are read, and
    // nothing is written until the change below.
    Experiment stored(edfPath, false, Experiment::SettingsOnly);
    stored.reload();
    QList<Segment> segments = Segment::listFromText(stored.getSegmentsData());
    if (segments.isEmpty())
        segments.append(Segment::defaultSegment());
    edit(segments);
    stored.setSegmentsData(Segment::listToText(segments));

    QString refused;
    QObject::connect(&stored, &VXSettings::saveFailed,
                     [&refused](const QString &, const QString &reason) { refused = reason; });
    VXSettings::FileWriter writer = stored.fileWriter();
    if (!writer) {
        if (refused.isEmpty())
            refused = stored.errorString();
        // As a failed write comes: from the event loop.
        QMetaObject::invokeMethod(
            owner, [outcome, refused] { outcome(refused); }, Qt::QueuedConnection);
        return;
    }
    SettingsSaves::write(stored.getFilepath(), owner, std::move(writer), std::move(outcome));
}
