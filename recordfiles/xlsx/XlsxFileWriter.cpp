/*
 * Turns in-memory worksheets into an .xlsx file through libxlsxwriter. The library assembles the
 * workbook in a temporary folder; save() then reads the finished file back and hands its bytes to
 * FileUtilities::replaceFile for the target path. In between, WorkbookBuilder copies cells and
 * column widths sheet by sheet and adds the charts in a second pass, once its map from source
 * sheet to library sheet is complete. The builder also owns texts the library may still point to,
 * so it has to outlive workbook_close().
 */
#include "XlsxFileWriter.h"

#include "FileUtilities.h"
#include "RegularFile.h"
#include "TextHelper.h"
#include "XlsxChart.h"
#include "XlsxWorksheet.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>
#include <list>
#include <map>

namespace {

// The size libxlsxwriter gives a chart at scale 1, in pixels.
constexpr double DefaultChartWidth = 480.0;
constexpr double DefaultChartHeight = 288.0;

// Translates between two ways of counting: worksheet cells, widths and chart ranges count from 1,
// the library from 0, hence the "- 1" on those positions. The workbook is only borrowed; save()
// closes it.
class WorkbookBuilder
{
public:
    explicit WorkbookBuilder(lxw_workbook *workbook) : m_workbook(workbook)
    {
        // Made once and shared by the date cells, since a format belongs to the workbook and is
        // freed with it.
        m_dateFormat = numberFormat("yyyy-mm-dd");
        m_timeFormat = numberFormat("hh:mm:ss");
        m_dateTimeFormat = numberFormat("yyyy-mm-dd hh:mm:ss");
    }

    // Stops at the first error and returns it, leaving the sheet partly filled; save() then adds
    // nothing more.
    lxw_error addSheet(const XlsxWorksheet *sheet, bool active)
    {
        lxw_worksheet *target = workbook_add_worksheet(m_workbook, keep(sheet->name()));
        if (!target)
            return LXW_ERROR_SHEETNAME_ALREADY_USED;
        // Recorded under the source sheet's address, which is how addCharts() and the series of a
        // chart find the library's sheet again.
        m_targets[sheet] = target;
        if (active)
            worksheet_activate(target);
        for (const auto &[position, value] : sheet->cells()) {
            const lxw_error error = writeCell(target, position.first - 1, position.second - 1, value);
            if (error != LXW_NO_ERROR)
                return error;
        }
        const QMap<int, double> widths = sheet->columnWidths();
        for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
            // First and last column are the same, so each call sizes one column; the null format
            // leaves the cells' look alone.
            const lxw_error error = worksheet_set_column(target, lxw_col_t(it.key() - 1),
                                                         lxw_col_t(it.key() - 1), it.value(), nullptr);
            if (error != LXW_NO_ERROR)
                return error;
        }
        return LXW_NO_ERROR;
    }

    // After every sheet exists, since a series may read another sheet.
    lxw_error addCharts(const XlsxWorksheet *sheet)
    {
        // Needs addSheet() to have run for this sheet, because at() throws for one that is not in
        // the map.
        for (const XlsxChart *chart : sheet->charts()) {
            lxw_error error = addChart(m_targets.at(sheet), chart);
            if (error != LXW_NO_ERROR)
                return error;
        }
        return LXW_NO_ERROR;
    }

private:
    lxw_format *numberFormat(const char *pattern)
    {
        lxw_format *format = workbook_add_format(m_workbook);
        format_set_num_format(format, pattern);
        return format;
    }

    // libxlsxwriter may hold on to the texts until the workbook is closed.
    const char *keep(const QString &text)
    {
        // Each text gets a UTF-8 buffer of its own, and list nodes stay put when more are added,
        // so a returned pointer is good for as long as the builder lives.
        m_texts.push_back(text.toUtf8());
        return m_texts.back().constData();
    }

    // The type stored in the QVariant decides the kind of cell. A date or time that cannot be a
    // date cell breaks out of the switch and ends up as text at the bottom.
    lxw_error writeCell(lxw_worksheet *target, lxw_row_t row, lxw_col_t column, const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::Bool:
            return worksheet_write_boolean(target, row, column, value.toBool(), nullptr);
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar: {
            // A cell holds its number as a double, so integers beyond 2^53 are rounded:
            // 9007199254740993 becomes 9007199254740992.
            const double number = value.toDouble();
            if (!std::isfinite(number))
                return writeText(target, row, column, QString::number(number));
            return worksheet_write_number(target, row, column, number, nullptr);
        }
        case QMetaType::QDate: {
            const QDate date = value.toDate();
            // The workbook's day count starts in 1900, so 1899-12-31 goes on to the text fallback.
            if (date.isValid() && date.year() >= 1900) {
                lxw_datetime when{date.year(), date.month(), date.day(), 0, 0, 0.0};
                return worksheet_write_datetime(target, row, column, &when, m_dateFormat);
            }
            break;
        }
        case QMetaType::QTime: {
            const QTime time = value.toTime();
            if (time.isValid()) {
                // With year 0 the library stores the time alone, as a fraction of a day: 12:00:00
                // becomes 0.5. Milliseconds go into the seconds, so 7 s and 250 ms are passed as
                // 7.25.
                lxw_datetime when{0, 0, 0, time.hour(), time.minute(),
                                  time.second() + time.msec() / 1000.0};
                return worksheet_write_datetime(target, row, column, &when, m_timeFormat);
            }
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime moment = value.toDateTime();
            const QDate date = moment.date();
            const QTime time = moment.time();
            if (moment.isValid() && date.year() >= 1900) {
                // Takes the date and clock time as the QDateTime itself states them, with no
                // conversion to another time zone. 2024-03-01 06:00 is stored as 45352.25, whole
                // days plus a quarter.
                lxw_datetime when{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                  time.second() + time.msec() / 1000.0};
                return worksheet_write_datetime(target, row, column, &when, m_dateTimeFormat);
            }
            break;
        }
        default:
            break;
        }
        return writeText(target, row, column, XlsxWorksheet::displayText(value));
    }

    lxw_error writeText(lxw_worksheet *target, lxw_row_t row, lxw_col_t column, QString text)
    {
        // An empty text leaves no cell in the file.
        if (text.isEmpty())
            return LXW_NO_ERROR;
        // The library refuses a longer string with an error, which would fail the whole save. The
        // limit applies to the QString and not to its UTF-8 bytes: 20000 Cyrillic letters take
        // 40000 bytes and are still within it.
        text = TextHelper::cutToLength(text, XlsxFileWriter::MaxCellTextLength);
        return worksheet_write_string(target, row, column, text.toUtf8().constData(), nullptr);
    }

    lxw_error addChart(lxw_worksheet *target, const XlsxChart *chart)
    {
        lxw_chart *made = workbook_add_chart(m_workbook, LXW_CHART_COLUMN);
        if (!made)
            return LXW_ERROR_MEMORY_MALLOC_FAILED;
        bool named = false;
        for (const XlsxChart::Series &series : chart->series()) {
            const auto source = m_targets.find(series.sheet);
            if (source == m_targets.end())
                continue; // a sheet of another workbook
            const char *sheetName = keep(source->first->name());
            // Added without ranges, which the calls below set from row and column numbers; that
            // way no range formula with a quoted sheet name has to be put together here.
            lxw_chart_series *added = chart_add_series(made, nullptr, nullptr);
            if (!added)
                return LXW_ERROR_MEMORY_MALLOC_FAILED;
            const XlsxCellRange &v = series.values;
            // Rows 2 to 10 of column 3 are passed as rows 1 to 9 of column 2, which is C2:C10.
            chart_series_set_values(added, sheetName, v.firstRow() - 1, v.firstColumn() - 1,
                                    v.lastRow() - 1, v.lastColumn() - 1);
            if (const XlsxCellRange &c = series.categories; c.isValid()) {
                chart_series_set_categories(added, sheetName, c.firstRow() - 1, c.firstColumn() - 1,
                                            c.lastRow() - 1, c.lastColumn() - 1);
            }
            // Only the first cell of the range serves as the name.
            if (const XlsxCellRange &n = series.name; n.isValid()) {
                chart_series_set_name_range(added, sheetName, n.firstRow() - 1, n.firstColumn() - 1);
                named = true;
            }
        }
        if (!chart->chartTitle().isEmpty())
            chart_title_set_name(made, keep(chart->chartTitle()));
        // A legend only helps to tell named series apart.
        if (!named)
            chart_legend_set_position(made, LXW_CHART_LEGEND_NONE);

        lxw_chart_options options{};
        // The library takes a scale, not a size: a chart of 960 x 288 pixels gets 2.0 across and
        // 1.0 down.
        options.x_scale = chart->size().width() / DefaultChartWidth;
        options.y_scale = chart->size().height() / DefaultChartHeight;
        // The anchor already counts from 0, unlike cell positions, so nothing is subtracted.
        return worksheet_insert_chart_opt(target, lxw_row_t(chart->anchorRow()),
                                          lxw_col_t(chart->anchorColumn()), made, &options);
    }

    lxw_workbook *m_workbook;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_timeFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
    std::map<const XlsxWorksheet *, lxw_worksheet *> m_targets;
    std::list<QByteArray> m_texts;
};

} // namespace

bool XlsxFileWriter::save(const std::vector<const XlsxWorksheet *> &sheets, const QString &path,
                          int activeSheet)
{
    // Otherwise a successful save would still report the failure of an earlier one.
    m_errorString.clear();
    const QFileInfo target(path);
    // mkpath() also succeeds when the folder is already there. A folder it creates stays even if
    // the save fails later.
    if (path.isEmpty() || !QDir().mkpath(target.absolutePath())) {
        m_errorString = QStringLiteral("Cannot create the folder of \"%1\"").arg(path);
        return false;
    }
    // Removed with its contents when the function returns, on every path.
    QTemporaryDir work;
    if (!work.isValid()) {
        m_errorString = QStringLiteral("Cannot create a temporary folder: %1").arg(work.errorString());
        return false;
    }
    const QString built = work.filePath(QStringLiteral("workbook.xlsx"));
    const QByteArray builtName = QFile::encodeName(built);
    QByteArray workFolder = QFile::encodeName(work.path());

    lxw_workbook_options options{};
    // Sends the library's own scratch files to the same folder, so they go with it.
    options.tmpdir = workFolder.data();
    lxw_workbook *workbook = workbook_new_opt(builtName.constData(), &options);
    if (!workbook) {
        m_errorString = QStringLiteral("Cannot start the workbook");
        return false;
    }

    lxw_error error = LXW_NO_ERROR;
    {
        // The block ends after workbook_close(), which keeps the builder's texts and the stand-by
        // empty sheet alive while the library writes the file.
        WorkbookBuilder builder(workbook);
        XlsxWorksheet emptySheet(QStringLiteral("Sheet1"));
        std::vector<const XlsxWorksheet *> all = sheets;
        if (all.empty())
            all.push_back(&emptySheet);
        // After an error the remaining rounds do nothing instead of returning, so control still
        // reaches workbook_close(). An activeSheet outside the list activates no sheet, and the
        // library then shows the first.
        for (size_t i = 0; i < all.size(); ++i) {
            if (error == LXW_NO_ERROR)
                error = builder.addSheet(all[i], int(i) == activeSheet);
        }
        for (const XlsxWorksheet *sheet : all) {
            if (error == LXW_NO_ERROR)
                error = builder.addCharts(sheet);
        }
        // Closing also frees the workbook, so it runs after a failure too.
        const lxw_error closed = workbook_close(workbook);
        // The first failure is the one reported; an error from closing counts only if all went
        // well before.
        if (error == LXW_NO_ERROR)
            error = closed;
    }
    if (error != LXW_NO_ERROR) {
        m_errorString = QStringLiteral("Cannot build the workbook: %1")
                            .arg(QString::fromUtf8(lxw_strerror(error)));
        return false;
    }

    QFile builtFile(built);
    QString openProblem;
    if (!RegularFile::open(builtFile, QIODevice::ReadOnly, &openProblem)) {
        m_errorString = openProblem;
        return false;
    }
    const QByteArray bytes = builtFile.readAll();
    QString reason = builtFile.errorString();
    // readAll() does not report failure itself, so a short read is recognised by its byte count,
    // and the target is then not touched. The reason already holds the read's error text and is
    // passed on for replaceFile to fill in.
    if (bytes.size() != builtFile.size() || !FileUtilities::replaceFile(path, bytes, &reason)) {
        m_errorString = QStringLiteral("Cannot write \"%1\": %2").arg(path, reason);
        return false;
    }
    return true;
}
