#include "RecordReportPdf.h"

#include "AppHelper.h"
#include "BaseDataSequenceWidget.h"
#include "Experiment.h"
#include "ExportNotice.h"
#include "FontableWidget.h"
#include "RecordExportNames.h"
#include "RecordsDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace {

constexpr int kMargin = BaseDataSequenceWidget::reportMargin;
constexpr int kHeaderHeight = 30;

void setUpPage(QPrinter &printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(QPageSize(QPageSize::A2));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setFullPage(true);
}

} // namespace

QSize RecordReportPdf::pageSize()
{
    QPrinter printer(QPrinter::PrinterResolution);
    setUpPage(printer);
    return QSize(printer.width(), printer.height());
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
    const QRect header = headerRect();
    // Two lines of the subject may stand taller than the header: they are
    // written out in full rather than cut.
    const auto drawOnWhite = [painter, &header](int flags, const QString &text, const QColor &colour) {
        flags |= Qt::TextDontClip;
        const QRect used = painter->boundingRect(header, flags, text);
        painter->fillRect(used.adjusted(-2, 0, 2, 0), Qt::white);
        painter->setPen(colour);
        painter->drawText(header, flags, text);
    };
    drawOnWhite(Qt::AlignLeft | Qt::AlignTop, QFileInfo(recordPath).fileName(), Qt::black);
    if (experiment && !experiment->getPatientComment().isEmpty()) {
        QString subject = experiment->getPatientName();
        if (!subject.isEmpty())
            subject += QStringLiteral("\r\n");
        subject += experiment->getPatientComment();
        drawOnWhite(Qt::AlignRight | Qt::AlignTop, subject, QColor(0x66, 0x66, 0x66));
    }
    painter->restore();
}

bool RecordReportPdf::write(const QString &pdfPath, const QString &recordPath, const Experiment *experiment,
                            const QList<BaseDataSequenceWidget *> &panels)
{
    QPrinter printer(QPrinter::PrinterResolution);
    setUpPage(printer);
    printer.setOutputFileName(pdfPath);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paint(&painter, recordPath, experiment, panels);
    return painter.end();
}

void RecordReportPdf::exportReportPdf(const QString &currentFile, const Experiment *experiment,
                                      const QList<BaseDataSequenceWidget *> &panels)
{
    if (currentFile.isEmpty())
        return;
    // A record of annotations alone gives every panel nothing to draw: its
    // report would be a page of empty frames.
    if (experiment && !experiment->hasSignal()) {
        AppHelper::warningMessage(tr("Cannot make a report of the record") + QStringLiteral(":\n\"")
                                  + QDir::toNativeSeparators(currentFile) + QStringLiteral("\"\n")
                                  + tr("Reason: %1").arg(tr("it has no signal channels, only annotations")));
        return;
    }
    const QString chosen = RecordsDialogs::current().saveFileName(tr("Export PDF"), proposedName(currentFile),
                                                                  QStringLiteral("*.pdf"));
    if (chosen.isEmpty())
        return;
    if (RecordExportNames::refuseRecordFile({currentFile}, chosen))
        return;
    if (!write(chosen, currentFile, experiment, panels)) {
        AppHelper::warningMessage(tr("Cannot save file") + QStringLiteral(" '") + QDir::toNativeSeparators(chosen)
                                  + QLatin1Char('\''));
        return;
    }
    ExportNotice::announce(chosen);
}
