#include "RecordReportPdf.h"

#include "AppHelper.h"
#include "BaseDataSequenceWidget.h"
#include "Experiment.h"
#include "ExportJob.h"
#include "ExportNotice.h"
#include "FileUtilities.h"
#include "FontableWidget.h"
#include "RecordExportNames.h"
#include "RecordsDialogs.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr int kMargin = BaseDataSequenceWidget::reportMargin;
constexpr int kHeaderHeight = 30;

// The dots per inch of the printer-resolution mode for PDF output, in which
// the report is laid out: one device unit a point.
constexpr int kResolution = 72;

// A2 portrait, the whole sheet in device units.
QPageLayout pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A2), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

} // namespace

QSize RecordReportPdf::pageSize()
{
    return pageLayout().fullRectPixels(kResolution).size();
}

QRect RecordReportPdf::headerRect()
{
    const int pageWidthMm = qRound(QPageSize(QPageSize::A2).size(QPageSize::Millimeter).width());
    return QRect(kMargin, kMargin, pageWidthMm - 2 * kMargin, kHeaderHeight);
}

QString RecordReportPdf::proposedName(const QString &recordPath)
{
    return RecordExportNames::replaceRecordSuffix(recordPath, QStringLiteral(".pdf"));
}

void RecordReportPdf::paint(QPainter *painter, const QString &recordPath, const Experiment *experiment,
                            const QList<BaseDataSequenceWidget *> &panels)
{
    for (BaseDataSequenceWidget *panel : panels) {
        if (panel && panel->isVisibleTo(panel->window()))
            panel->renderForReport(painter);
    }

    // The header comes last, on its own white ground: the intervallogram's
    // region begins at the same height, and its grid would run through the
    // second line of the subject.
    painter->save();
    painter->resetTransform();
    QFont font = painter->font();
    font.setFamily(FontableWidget::defaultFontFamily);
    font.setPixelSize(qMax(1, int(FontableWidget::defaultFontSize)));
    painter->setFont(font);
    QString subject;
    if (experiment && !experiment->getPatientComment().isEmpty()) {
        subject = experiment->getPatientName();
        if (!subject.isEmpty())
            subject += QStringLiteral("\r\n");
        subject += experiment->getPatientComment();
    }
    for (const HeaderLine &line : headerLines(font, painter->device(), QFileInfo(recordPath).fileName(), subject)) {
        painter->fillRect(line.rect.adjusted(-2, 0, 2, 0), Qt::white);
        painter->setPen(line.subject ? QColor(0x66, 0x66, 0x66) : QColor(Qt::black));
        painter->drawText(line.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, line.text);
    }
    painter->restore();
}

QList<RecordReportPdf::HeaderLine> RecordReportPdf::headerLines(const QFont &font, QPaintDevice *device,
                                                                 const QString &fileName, const QString &subject)
{
    const QFontMetricsF metrics(font, device);
    const QRect header = headerRect();
    // The lines of a paragraph in `width`, at most `most` (0: all); the last
    // shown takes the rest of the text, cut at its end.
    const auto wrap = [&font, &metrics, device](const QString &text, qreal width, int most) {
        QStringList lines;
        QTextLayout layout(text, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (most > 0 && lines.size() == most - 1) {
                lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
                break;
            }
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    };
    const qreal lineHeight = metrics.height();
    const qreal spacing = metrics.lineSpacing();
    QList<HeaderLine> result;
    qreal y = header.top();
    qreal nameRight = header.left();
    for (const QString &text : wrap(fileName, header.width(), 0)) {
        const qreal width = metrics.horizontalAdvance(text);
        result.append({QRectF(header.left(), y, width, lineHeight), text, false});
        nameRight = std::max(nameRight, header.left() + width);
        y += spacing;
    }
    if (subject.isEmpty())
        return result;
    // Beside a name of one line where the room left holds a few words,
    // else below the name.
    const qreal gap = 3 * metrics.averageCharWidth();
    qreal left = nameRight + gap;
    qreal top = header.top();
    if (result.size() > 1 || header.right() + 1 - left < header.width() / 3.0) {
        left = header.left();
        top = y;
    }
    const qreal width = header.right() + 1 - left;
    QStringList lines;
    const QStringList paragraphs = subject.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const int room = kSubjectLines - int(lines.size());
        if (room > 0) {
            lines << wrap(paragraphs.at(i), width, room);
            continue;
        }
        // More lines than the room: the last one shown says it goes on.
        QString &last = lines.last();
        const QChar ellipsis(0x2026);
        if (!last.endsWith(ellipsis)) {
            while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width)
                last.chop(1);
            last += ellipsis;
        }
        break;
    }
    for (const QString &text : std::as_const(lines)) {
        const qreal textWidth = metrics.horizontalAdvance(text);
        result.append({QRectF(header.right() + 1 - textWidth, top, textWidth, lineHeight), text, true});
        top += spacing;
    }
    return result;
}

QByteArray RecordReportPdf::render(const QString &recordPath, const Experiment *experiment,
                                   const QList<BaseDataSequenceWidget *> &panels)
{
    // Into memory: the panels paint themselves on this thread, and only the
    // writing of the file waits for the disk.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(kResolution);
        writer.setPageLayout(pageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        paint(&painter, recordPath, experiment, panels);
        if (!painter.end())
            return {};
    }
    return pdf.data();
}

ExportJob *RecordReportPdf::exportReportPdf(const QString &currentFile, const Experiment *experiment,
                                            const QList<BaseDataSequenceWidget *> &panels, QWidget *parent)
{
    if (currentFile.isEmpty())
        return nullptr;
    // Its report would be a page of empty frames.
    if (ExportNotice::refuseWithoutSignal(experiment, currentFile, tr("Cannot make a report of the record")))
        return nullptr;
    const QPointer<const Experiment> guard(experiment);
    const QString chosen = RecordsDialogs::current().saveFileName(tr("Export PDF"), proposedName(currentFile),
                                                                  QStringLiteral("*.pdf"));
    // The record may have been closed while the dialog was up.
    if (chosen.isEmpty() || (experiment && !guard))
        return nullptr;
    QElapsedTimer sinceChosen;
    sinceChosen.start();
    if (RecordExportNames::refuseRecordFile({currentFile}, chosen))
        return nullptr;
    const QString cannot = tr("Cannot save file") + QStringLiteral(" '") + QDir::toNativeSeparators(chosen)
                           + QLatin1Char('\'');
    const QByteArray pdf = render(currentFile, experiment, panels);
    if (pdf.isEmpty()) {
        AppHelper::warningMessage(cannot);
        return nullptr;
    }
    auto *job = new ExportJob(parent, tr("Export PDF"), QFileInfo(chosen).fileName(), {}, sinceChosen);
    struct Written
    {
        bool ok = false;
        bool stopped = false;
        QString error;
    };
    job->start(
        [pdf, chosen](const ExportJob::Step &step) {
            Written written;
            written.stopped = !step(0, 1);
            if (!written.stopped)
                written.ok = FileUtilities::replaceFile(chosen, pdf, &written.error);
            return written;
        },
        // Told as the work ends, while the user may be at something else.
        [chosen, cannot](Written written) {
            if (written.ok)
                ExportNotice::announce(chosen);
            else if (!written.stopped)
                AppHelper::warningAside(cannot + (written.error.isEmpty()
                                                      ? QString()
                                                      : QLatin1Char('\n') + tr("Reason: %1").arg(written.error)));
        });
    return job;
}
