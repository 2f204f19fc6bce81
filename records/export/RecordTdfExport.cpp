#include "RecordTdfExport.h"

#include "AppHelper.h"
#include "EDFDataProvider.h"
#include "ExportJob.h"
#include "ExportNotice.h"
#include "RecordExportNames.h"
#include "RecordFileSamples.h"
#include "RecordsDialogs.h"
#include "TDFConverter.h"
#include "TextHelper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

ExportJob *RecordTdfExport::exportToTdf(QWidget *parent, const QString &recordPath)
{
    QString proposed = recordPath;
    proposed.replace(QRegularExpression(QStringLiteral("\\.edf$")), QStringLiteral(".tdf"));
    const QString chosen = RecordsDialogs::current().saveFileName(
        tr("Export to TDF"), proposed, tr("Text Data Format (TDF)") + QStringLiteral(" (*.tdf)"));
    if (chosen.isEmpty() || RecordExportNames::refuseRecordFile({recordPath}, chosen, QStringLiteral(".tdf")))
        return nullptr;
    // Written on a worker: a day's text is minutes of work.
    return start(parent, recordPath, chosen);
}

ExportJob *RecordTdfExport::start(QWidget *parent, const QString &recordPath, const QString &tdfPath)
{
    QElapsedTimer sinceChosen;
    sinceChosen.start();
    const QString failed = tr("Error converting EDF to TDF") + QStringLiteral(":\r\n") + recordPath;
    std::shared_ptr<RecordFileSamples> samples;
    {
        // The record as stored, whatever filters the page reads it with: a
        // provider of its own shares the page's open reader.
        EDFDataProvider record(recordPath);
        samples = std::make_shared<RecordFileSamples>(record);
    }
    if (!samples->isValid()) {
        AppHelper::warningMessage(failed + QLatin1Char('\n') + tr("Reason: %1").arg(samples->errorString()),
                                  tr("Error"), QMessageBox::Warning);
        return nullptr;
    }
    const double rate = samples->getSamplingRate();
    auto *job = new ExportJob(
        parent, tr("Export to TDF"), tr("Exporting to \"%1\"").arg(QFileInfo(tdfPath).fileName()),
        [rate](qint64 done, qint64 total) {
            return tr("%1 of %2 written")
                .arg(TextHelper::TimeToText(double(std::min(done, total)) / rate),
                     TextHelper::TimeToText(double(total) / rate));
        },
        sinceChosen);
    struct Result
    {
        bool written = false;
        QString why;
    };
    job->start(
        [samples, tdfPath](const ExportJob::Step &step) {
            // A record that could not be read gives zeros in place of its
            // samples: the text is not written then.
            const auto unread = [&samples] { return !samples->errorString().isEmpty(); };
            // Asked again once the text is whole, before it takes the place
            // of a file there: a failed read of the last second keeps that.
            Result result;
            result.written = TDFConverter::writeTDF(
                *samples, tdfPath, true, [&](qint64 done, qint64 total) { return !unread() && step(done, total); },
                &result.why);
            if (!result.written && unread())
                result.why = tr("the record could not be read: %1").arg(samples->errorString());
            return result;
        },
        [tdfPath, failed](Result result) {
            if (result.written) {
                ExportNotice::announce(tdfPath, ExportNotice::ShowInFolder);
                return;
            }
            // Cancelled: nothing was written, nothing to say.
            if (!result.why.isEmpty())
                AppHelper::warningAside(failed + QLatin1Char('\n') + tr("Reason: %1").arg(result.why), tr("Error"));
        });
    return job;
}
