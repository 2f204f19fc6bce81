#include "RecordSegmentEdits.h"

#include "Experiment.h"
#include "FilesInUse.h"
#include "RecordFileOperations.h"
#include "RecordOpening.h"
#include "RecordSaveFailures.h"
#include "RecordsTableWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <memory>
#include <utility>

RecordSegmentEdits::RecordSegmentEdits(std::function<Experiment *()> openAnalysis, RecordOpening *opening,
                                       RecordsTableWidget *recordsTable, RecordSaveFailures *saveFailures,
                                       QObject *parent)
    : QObject(parent),
      m_openAnalysis(std::move(openAnalysis)),
      m_opening(opening),
      m_recordsTable(recordsTable),
      m_saveFailures(saveFailures)
{
}

// Segment edits on the rows of another record are not the open analysis'.
bool RecordSegmentEdits::isOpenRecord(const QString &recordPath) const
{
    const Experiment *analysis = m_openAnalysis();
    return analysis
           && QDir::cleanPath(QFileInfo(analysis->recordPath()).absoluteFilePath())
                  == QDir::cleanPath(QFileInfo(recordPath).absoluteFilePath());
}

// Why a segment edit of the record is refused now; empty when it is not.
QString RecordSegmentEdits::refusal(const QString &recordPath)
{
    FilesInUse::Use use = FilesInUse::Use::ZipExport;
    QString held = FilesInUse::heldByTransfer(recordPath, &use);
    if (held.isEmpty())
        held = FilesInUse::heldByTransfer(RecordFileOperations::settingsPathOf(recordPath), &use);
    if (held.isEmpty())
        return QString();
    const QString shown = QDir::toNativeSeparators(recordPath);
    switch (use) {
    case FilesInUse::Use::ZipImport:
        return tr("The segments of \"%1\" are not changed: it is being imported from a zip archive; wait until "
                  "the import ends or cancel it.")
            .arg(shown);
    case FilesInUse::Use::Copy:
        return tr("The segments of \"%1\" are not changed: it is being copied; wait until the copy ends or "
                  "cancel it.")
            .arg(shown);
    case FilesInUse::Use::ZipExport:
    case FilesInUse::Use::Recording:
        break;
    }
    return tr("The segments of \"%1\" are not changed: it is being exported to a zip archive; wait until "
              "the export ends or cancel it.")
        .arg(shown);
}

void RecordSegmentEdits::change(const QString &recordPath, const StoredSegments::Edit &edit)
{
    // An import replaces the record's settings file, and an export or a
    // copy is reading it: the edit would be lost with the old file, or be
    // missing from the archive or the copy. It is refused as a rename is, and the tree shows
    // the segments the file keeps once it has done with its row.
    if (const QString why = refusal(recordPath); !why.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this, recordPath, why] {
                m_recordsTable->showStoredSegments(recordPath);
                RecordsTableWidget::reportFailures({why});
            },
            Qt::QueuedConnection);
        return;
    }
    if (isOpenRecord(recordPath)) {
        Experiment *analysis = m_openAnalysis();
        edit(analysis->segments);
        store(analysis);
        return;
    }
    // What the analysis being read takes from the file may be from before
    // the edit, and it writes its segments back: the edit goes into it once
    // it is read, or into the file should it be left unread.
    Experiment *loading = m_opening->analysisBeingRead();
    if (loading && QDir::cleanPath(QFileInfo(loading->recordPath()).absoluteFilePath())
                       == QDir::cleanPath(QFileInfo(recordPath).absoluteFilePath())) {
        const auto taken = std::make_shared<bool>(false);
        connect(
            loading, &Experiment::loaded, this,
            [this, loading, recordPath, edit, taken] {
                *taken = true;
                if (m_openAnalysis() == loading)
                    change(recordPath, edit);
                else
                    changeStored(recordPath, edit);
            },
            Qt::SingleShotConnection);
        connect(loading, &QObject::destroyed, this, [this, recordPath, edit, taken] {
            if (!*taken)
                changeStored(recordPath, edit);
        });
        return;
    }
    changeStored(recordPath, edit);
}

void RecordSegmentEdits::changeStored(const QString &recordPath, const StoredSegments::Edit &edit)
{
    StoredSegments::change(recordPath, edit, this, [this, recordPath](const QString &failure) {
        if (failure.isEmpty())
            return;
        m_recordsTable->showStoredSegments(recordPath);
        const QString text = tr("The segments of this record are not changed: its analysis file cannot be written")
            + QStringLiteral(":\n\"")
            + QDir::toNativeSeparators(RecordFileOperations::settingsPathOf(recordPath)) + QLatin1Char('"')
            + QLatin1Char('\n') + tr("Reason: %1").arg(failure);
        m_saveFailures->warn(text);
    });
}

// Saved as every other edit is, so that a file that cannot take it is told
// at once, not when the record is left.
void RecordSegmentEdits::store(Experiment *analysis)
{
    analysis->setSegmentsData(Segment::listToText(analysis->segments));
}
