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
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>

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
    // Its report would be a page of empty frames.
    if (ExportNotice::refuseWithoutSignal(experiment, currentFile, tr("Cannot make a report of the record")))
        return;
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
