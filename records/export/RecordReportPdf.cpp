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
#include "ShownText.h"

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
// The intervallogram's plot begins this far below the margin: two lines of
// the header's font fit above it.
constexpr int kHeaderHeight = BaseDataSequenceWidget::kHeaderHeight;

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

    // The header keeps to its band above the intervallogram's plot: it
    // covers nothing of the panels.
    painter->save();
    painter->resetTransform();
    QFont font = painter->font();
    font.setFamily(FontableWidget::defaultFontFamily);
    font.setPixelSize(qMax(1, int(FontableWidget::defaultFontSize)));
    painter->setFont(font);
    // The beginnings of the texts: the header holds a few lines of them,
    // and a comment may be a document of megabytes.
    QString subject;
    if (experiment) {
        subject = ShownText::kept(experiment->getPatientName());
        const QString comment = ShownText::kept(experiment->getPatientComment());
        if (!subject.isEmpty() && !comment.isEmpty())
            subject += QStringLiteral("\r\n");
        subject += comment;
    }
    for (const HeaderLine &line : headerLines(font, painter->device(), QFileInfo(recordPath).fileName(), subject)) {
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
    const qreal lineHeight = metrics.height();
    const qreal spacing = metrics.lineSpacing();
    const qreal right = header.right() + 1;
    // The band holds as many lines as its height; below it the
    // intervallogram's plot begins.
    const int bandLines = std::max(1, 1 + int((header.height() - lineHeight) / spacing));

    QStringList paragraphs;
    for (const QString &paragraph : subject.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")))) {
        if (!paragraph.simplified().isEmpty())
            paragraphs << paragraph.simplified();
    }

    // The file name whole where `lines` hold it, wrapped at its words or,
    // within a word, anywhere.
    const auto nameIn = [&](int lines) {
        QStringList nameLines;
        QTextLayout layout(fileName, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(header.width());
            if (nameLines.size() == lines - 1) {
                // Its beginning and its end, which tells its kind, stay.
                nameLines << metrics.elidedText(fileName.mid(line.textStart()), Qt::ElideMiddle, header.width());
                break;
            }
            nameLines << fileName.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return nameLines;
    };
    // The subject's room: each line of the band beside the name, or whole
    // below it, where it holds a few words.
    const qreal gap = 3 * metrics.averageCharWidth();
    QList<qreal> widths;
    QList<qreal> tops;
    const auto roomBeside = [&](const QStringList &nameLines) {
        widths.clear();
        tops.clear();
        for (int i = 0; i < bandLines; ++i) {
            const qreal left =
                i < nameLines.size() ? header.left() + metrics.horizontalAdvance(nameLines.at(i)) + gap : header.left();
            if (right - left >= header.width() / 3.0) {
                widths << right - left;
                tops << header.top() + i * spacing;
            }
        }
    };
    QStringList nameLines = nameIn(bandLines);
    roomBeside(nameLines);
    // A name that leaves the subject no room takes a line less, and the
    // subject has the last line to itself: the record is named by both.
    if (widths.isEmpty() && !paragraphs.isEmpty() && bandLines > 1) {
        nameLines = nameIn(bandLines - 1);
        roomBeside(nameLines);
    }
    QList<HeaderLine> result;
    for (qsizetype i = 0; i < nameLines.size(); ++i) {
        const qreal width = metrics.horizontalAdvance(nameLines.at(i));
        result.append({QRectF(header.left(), header.top() + i * spacing, width, lineHeight), nameLines.at(i), false});
    }
    if (widths.isEmpty() || paragraphs.isEmpty())
        return result;
    // More paragraphs than lines: the last line takes the rest, each of
    // them with a share of it, so a long name leaves the comment its room.
    QStringList shared;
    if (paragraphs.size() > widths.size()) {
        shared = paragraphs.mid(widths.size() - 1);
        paragraphs = paragraphs.mid(0, widths.size() - 1);
    }
    QStringList lines;
    for (qsizetype k = 0; k < paragraphs.size(); ++k) {
        // Each paragraph after this one keeps a line of its own.
        const qsizetype room =
            widths.size() - lines.size() - (paragraphs.size() - 1 - k) - (shared.isEmpty() ? 0 : 1);
        lines << fitWords(paragraphs.at(k), widths.mid(lines.size(), room), metrics);
    }
    if (!shared.isEmpty())
        lines << shareLine(shared, widths.at(lines.size()), metrics);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qreal width = metrics.horizontalAdvance(lines.at(i));
        result.append({QRectF(right - width, tops.at(i), width, lineHeight), lines.at(i), true});
    }
    return result;
}

QString RecordReportPdf::shareLine(const QStringList &texts, qreal width, const QFontMetricsF &metrics)
{
    const QString separator = QStringLiteral(", ");
    const qreal room = width - metrics.horizontalAdvance(separator) * qreal(texts.size() - 1);
    QList<qreal> natural;
    qreal total = 0;
    for (const QString &text : texts) {
        natural << metrics.horizontalAdvance(text);
        total += natural.last();
    }
    if (total <= room)
        return texts.join(separator);
    // Equal shares, a text narrower than its share giving the rest to the
    // others.
    QList<qreal> shares(texts.size(), -1);
    qreal left = room;
    for (bool settled = false; !settled;) {
        settled = true;
        const qsizetype open = shares.count(-1);
        for (qsizetype i = 0; open > 0 && i < texts.size(); ++i) {
            if (shares.at(i) < 0 && natural.at(i) <= left / qreal(open)) {
                shares[i] = natural.at(i);
                left -= natural.at(i);
                settled = false;
                break;
            }
        }
    }
    const qsizetype open = shares.count(-1);
    QStringList parts;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const qreal share = shares.at(i) < 0 ? left / qreal(open) : shares.at(i);
        const QString part = shares.at(i) < 0 ? fitWords(texts.at(i), {share}, metrics).value(0) : texts.at(i);
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(separator);
}

QStringList RecordReportPdf::fitWords(const QString &text, const QList<qreal> &widths, const QFontMetricsF &metrics)
{
    const QChar ellipsis(0x2026);
    QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    qsizetype next = 0;
    for (qsizetype i = 0; i < widths.size() && next < words.size(); ++i) {
        const qreal width = widths.at(i);
        const bool last = i == widths.size() - 1;
        QString line;
        while (next < words.size()) {
            const QString longer = line.isEmpty() ? words.at(next) : line + QLatin1Char(' ') + words.at(next);
            if (metrics.horizontalAdvance(longer) > width)
                break;
            line = longer;
            ++next;
        }
        if (line.isEmpty()) {
            // One word wider than the line has no end to cut at: it is
            // broken, or cut, where the line ends.
            const QString word = words.at(next);
            if (last) {
                lines << metrics.elidedText(word, Qt::ElideRight, width);
                return lines;
            }
            qsizetype fit = 1;
            while (fit < word.size() && metrics.horizontalAdvance(word.left(fit + 1)) <= width)
                ++fit;
            line = word.left(fit);
            words[next] = word.mid(fit);
        }
        if (last && next < words.size()) {
            // The rest does not fit: the line ends after a whole word that
            // leaves room for the ellipsis.
            while (metrics.horizontalAdvance(line + ellipsis) > width && line.contains(QLatin1Char(' ')))
                line.truncate(line.lastIndexOf(QLatin1Char(' ')));
            while (!line.isEmpty() && QStringLiteral(",;:-").contains(line.back()))
                line.chop(1);
            line = metrics.elidedText(line + ellipsis, Qt::ElideRight, width);
            if (!line.endsWith(ellipsis))
                line += ellipsis;
        }
        lines << line;
    }
    return lines;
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
