#include "SignalPrintout.h"

#include "AppHelper.h"
#include "EDFDataProvider.h"
#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "Experiment.h"
#include "ExportJob.h"
#include "ExportNotice.h"
#include "GeneralDataProvider.h"
#include "RecordExportNames.h"
#include "RecordFileSamples.h"
#include "RecordsDialogs.h"
#include "ReplacingFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr double kMmPerInch = 25.4;
constexpr int kMarginMm = 20;
// The header line and text sizes, and the line width.
constexpr double kHeaderMm = 10;
constexpr double kTextMm = 3.5;
constexpr double kLineMm = 0.25;
// What printers keep free at the sheet's edges unless told otherwise.
constexpr double kSheetMarginPoints = 10;

bool usable(double v)
{
    return std::isfinite(v) && v > 0;
}

// The printout's file, open on the temporary of a ReplacingFile, keeping
// the system's reason of its first failed write: where a write stops part
// way, QFile tells no reason ("Unknown error"), while the rest written again
// fails with it.
class PrintoutFile : public QFile
{
public:
    QString firstError() const { return m_firstError.isEmpty() ? errorString() : m_firstError; }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const qint64 wrote = QFile::writeData(data + done, size - done);
            if (wrote > 0) {
                done += wrote;
                continue;
            }
            if (m_firstError.isEmpty())
                m_firstError = wrote < 0 ? errorString() : QString::fromLocal8Bit(std::strerror(ENOSPC));
            return done > 0 ? done : -1;
        }
        return done;
    }

private:
    QString m_firstError;
};

} // namespace

SignalPrintout::SignalPrintout(GeneralDataGraphic::Scene scene, float mmPerSecond,
                               std::shared_ptr<GeneralDataProvider> samples, QString header)
    : m_scene(std::move(scene)), m_horizontalScale(mmPerSecond), m_samples(std::move(samples)),
      m_header(std::move(header))
{
    m_scene.m_provider = m_samples.get();
    // Paper is white whatever the theme, and every channel is read from it:
    // the channels beside the analysed one are printed in a dark grey, not
    // the pale one that keeps them behind it on the screen.
    m_scene.m_colours = GeneralDataGraphic::Colours();
    m_scene.m_colours.dimmedChannel = QColor(0x55, 0x55, 0x55);
    m_scene.m_colours.text = QColor(0x30, 0x30, 0x30);
}

QPageLayout SignalPrintout::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A2), QPageLayout::Landscape,
                       QMarginsF(kSheetMarginPoints, kSheetMarginPoints, kSheetMarginPoints, kSheetMarginPoints),
                       QPageLayout::Point);
}

SignalPrintout::Layout SignalPrintout::layout(const QRect &paintRect, double dotsPerMm) const
{
    Layout layout;
    layout.dotsPerMm = dotsPerMm;
    if (!m_samples || !usable(dotsPerMm))
        return layout;
    const int margin = int(dotsPerMm * kMarginMm);
    // The header line stands in the top margin, so the signal keeps its room.
    layout.headerHeight = int(dotsPerMm * kHeaderMm);
    layout.area = paintRect.adjusted(margin, margin, -margin, -margin);
    const double pixelsPerSecond = double(m_horizontalScale) * dotsPerMm;
    const double duration = std::max(0.0, m_samples->getDurationSeconds());
    const double rate = m_samples->getSamplingRate();
    if (!(std::isfinite(rate) && rate >= 1) || !usable(pixelsPerSecond) || layout.area.width() <= 0
        || layout.area.height() <= 0 || duration <= 0)
        return layout;
    // Whole seconds per page, so labels stay on whole seconds, yet never
    // wider than the page: each second is printed once and inside it.
    const double fits = layout.area.width() / pixelsPerSecond;
    layout.secondsPerPage = fits >= 1 ? std::floor(fits) : fits;
    layout.pages = std::max(1, int(std::ceil(duration / layout.secondsPerPage - 1e-9)));
    return layout;
}

void SignalPrintout::printPage(QPainter &p, const Layout &layout, int index) const
{
    if (!m_samples || index < 0 || index >= layout.pages)
        return;
    const double pixelsPerSecond = double(m_horizontalScale) * layout.dotsPerMm;
    const double duration = std::max(0.0, m_samples->getDurationSeconds());
    const double from = index * layout.secondsPerPage;
    const double shown = std::min(layout.secondsPerPage, duration - from);
    p.save();
    QFont font = p.font();
    font.setPixelSize(std::max(1, int(layout.dotsPerMm * kTextMm)));
    p.setFont(font);
    p.translate(layout.area.topLeft());
    p.save();
    p.setClipRect(QRect(0, 0, layout.area.width(), layout.area.height()));
    // Traces a quarter of a millimetre wide: a pixel of the screen, not of the printer.
    m_scene.drawContent(p, layout.area.width(), layout.area.height(), from, shown, layout.dotsPerMm,
                        pixelsPerSecond, std::max(1, int(std::lround(layout.dotsPerMm * kLineMm))));
    p.restore();

    const QRect headerBox(0, -layout.headerHeight, layout.area.width(), layout.headerHeight);
    const QString scaleLabel = QString::number(1 / m_scene.m_verticalScale, 'f', 2) + QLatin1Char(' ')
                               + tr("мкВ/мм") + QStringLiteral(", ")
                               + QString::number(double(m_horizontalScale), 'g', 4) + QLatin1Char(' ')
                               + QCoreApplication::translate("Generic", "mm/s") + QStringLiteral("   ")
                               + QString::number(index + 1) + QLatin1Char('/') + QString::number(layout.pages);
    p.setPen(QPen(m_scene.m_colours.text, 1));
    const int scaleWidth = p.fontMetrics().horizontalAdvance(scaleLabel);
    p.drawText(headerBox, Qt::AlignRight | Qt::AlignBottom, scaleLabel);
    const int headerWidth = std::max(0, headerBox.width() - scaleWidth - int(layout.dotsPerMm * 10));
    p.drawText(QRect(headerBox.topLeft(), QSize(headerWidth, headerBox.height())), Qt::AlignLeft | Qt::AlignBottom,
               p.fontMetrics().elidedText(m_header, Qt::ElideRight, headerWidth));
    p.restore();
}

SignalPrintout::Result SignalPrintout::write(const QString &pdfPath, const Progress &progress) const
{
    Result result;
    ReplacingFile output(pdfPath);
    PrintoutFile file;
    // Unbuffered: a buffered write that stops part way loses the reason.
    if (!output.open(&result.error)
        || !file.open(output.handle(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        if (result.error.isEmpty())
            result.error = file.errorString();
        return result;
    }
    QPdfWriter writer(&file);
    writer.setResolution(kResolution);
    writer.setPageLayout(pageLayout());
    // The painter's origin is the paintable area's corner.
    const QSize paintable = writer.pageLayout().paintRectPixels(kResolution).size();
    const Layout layout = this->layout(QRect(QPoint(0, 0), paintable), kResolution / kMmPerInch);
    // A record without a signal to print gives no file.
    if (layout.pages <= 0) {
        result.error = tr("the record holds no signal to print");
        return result;
    }
    const auto *fromFile = qobject_cast<const RecordFileSamples *>(m_samples.get());
    const auto failed = [&] {
        if (file.error() != QFileDevice::NoError)
            result.error = file.firstError();
        else if (fromFile && !fromFile->errorString().isEmpty())
            result.error = tr("the record could not be read: %1").arg(fromFile->errorString());
        return !result.error.isEmpty();
    };
    QPainter p;
    if (!p.begin(&writer)) {
        result.error = file.error() != QFileDevice::NoError ? file.firstError() : tr("the PDF could not be started");
        return result;
    }
    bool stopped = false;
    for (int i = 0; i < layout.pages; ++i) {
        if (progress && !progress(i, layout.pages)) {
            stopped = true;
            break;
        }
        printPage(p, layout, i);
        if (failed())
            break;
        // A page goes to the file as the next begins: a write that failed
        // there is told with the system's reason.
        if (i + 1 < layout.pages && !writer.newPage()) {
            if (!failed())
                result.error = tr("the PDF could not take another page");
            break;
        }
    }
    if (!stopped && result.error.isEmpty() && progress)
        stopped = !progress(layout.pages, layout.pages);
    // The rest the painter writes as it ends goes to the temporary, which
    // goes unless committed.
    p.end();
    file.close();
    if (stopped || !result.error.isEmpty() || failed())
        return result;
    result.written = output.commit(&result.error);
    return result;
}

QString SignalPrintout::proposedName(const QString &recordPath)
{
    const QFileInfo info(recordPath);
    const QString base = info.suffix().isEmpty()
                             ? recordPath
                             : recordPath.left(recordPath.size() - info.suffix().size() - 1);
    return base + QStringLiteral("-signal.pdf");
}

QString SignalPrintout::header(const QString &recordPath, const Experiment *experiment)
{
    QStringList parts{QFileInfo(recordPath).fileName()};
    if (experiment && !experiment->getPatientName().isEmpty())
        parts << experiment->getPatientName();
    // Through the depot: the record is open already and the file layer
    // admits one handle per file.
    EDFReaderDepo *depot = EDFReaderDepo::Instance();
    EDFReader *reader = depot->reader(recordPath, QStringLiteral("print"));
    const QDateTime start = reader && reader->open() ? reader->startDate() : QDateTime();
    depot->close(recordPath, QStringLiteral("print"));
    if (start.isValid())
        parts << start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return parts.join(QStringLiteral("   "));
}

ExportJob *SignalPrintout::exportSignalPdf(QWidget *parent, const QString &recordPath, const Experiment *experiment,
                                           const GeneralDataGraphic &graph)
{
    if (!experiment || !experiment->dataProvider())
        return nullptr;
    if (ExportNotice::refuseWithoutSignal(experiment, recordPath, tr("Cannot print the signal of the record")))
        return nullptr;
    const QPointer<const Experiment> guard(experiment);
    const QString file = RecordsDialogs::current().saveFileName(tr("Export PDF"), proposedName(recordPath),
                                                                QStringLiteral("*.pdf"));
    // The record may have been closed while the dialog was up.
    if (file.isEmpty() || !guard)
        return nullptr;
    QElapsedTimer sinceChosen;
    sinceChosen.start();
    // Printing over the record or a file of it would destroy it.
    if (RecordExportNames::refuseRecordFile({recordPath}, file))
        return nullptr;
    const QString cannot = tr("Cannot save file") + QStringLiteral(" '") + QDir::toNativeSeparators(file)
                           + QLatin1Char('\'');
    auto samples = std::make_shared<RecordFileSamples>(*experiment->dataProvider());
    if (!samples->isValid()) {
        AppHelper::warningMessage(cannot + QLatin1Char('\n') + tr("Reason: %1").arg(samples->errorString()));
        return nullptr;
    }
    const SignalPrintout printout(graph.scene(), graph.horizontalScale(), std::move(samples),
                                  header(recordPath, experiment));
    auto *job = new ExportJob(
        parent, tr("Signal to PDF"), tr("Printing to \"%1\"").arg(QFileInfo(file).fileName()),
        [](qint64 done, qint64 total) {
            return tr("Page %1 of %2").arg(std::min(done + 1, total)).arg(total);
        },
        sinceChosen);
    job->start(
        [printout, file](const ExportJob::Step &step) {
            return printout.write(file, [&step](int page, int pages) { return step(page, pages); });
        },
        // Told as the work ends, while the user may be at something else.
        [file, cannot](Result result) {
            if (result.written)
                ExportNotice::announce(file);
            else if (!result.error.isEmpty())
                AppHelper::warningAside(cannot + QLatin1Char('\n') + tr("Reason: %1").arg(result.error));
        });
    return job;
}
