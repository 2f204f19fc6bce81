#include <QtTest>

#include "EDFReaderDepo.h"
#include "EDFReaderOpening.h"
#include "Experiment.h"
#include "OverallTable.h"
#include "RecordAnalysisOpening.h"
#include "TestSupport.h"
#include "support/AnalysedRecord.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

using Ticked = OverallStatistics::Segment;

QString cell(const QTableWidget &table, int row, int column)
{
    const QTableWidgetItem *item = table.item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

int columnOf(const QTableWidget &table, const QString &name)
{
    for (int c = 0; c < table.columnCount(); ++c) {
        if (table.horizontalHeaderItem(c)->text() == name)
            return c;
    }
    return -1;
}

QStringList rowLabels(const QTableWidget &table)
{
    QStringList labels;
    for (int r = 0; r < table.rowCount(); ++r)
        labels << table.verticalHeaderItem(r)->text();
    return labels;
}

CalcResult result(const QString &name, float value)
{
    return {name, name + QStringLiteral(" described"), QString(), value, false};
}

} // namespace

// The overall table: rows of the ticked segments in order, columns in the
// order the indicators first occur, the mean, variance and deviation of each
// column over its finite values, filled from records with stored analyses.
class tst_OverallTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(kavtest::writeAnalysedRecord(path("X"), {kavtest::peaksOf(40, {800}),
                                                         {{"A", 0}, {"B", 20}},
                                                         KavrolinthCommon::Human, "Ann", "rest"}));
        QVERIFY(kavtest::writeAnalysedRecord(path("Y"), {kavtest::peaksOf(40, {750, 760}),
                                                         {{"S", 0}},
                                                         KavrolinthCommon::Rodent, "Rat 7", ""}));
        KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::MS;
    }

    void sortingAndRowLabels()
    {
        QList<Ticked> segments{{"Y", "S", "y", 0}, {"X", "B", "x", 1}, {"X", "A", "x", 0}};
        OverallStatistics::sort(segments);
        QCOMPARE(OverallStatistics::rowLabels(segments), (QStringList{"X : A", "X : B", "Y"}));
    }

    // A value the indicator table shows as "-" (not a number, infinite,
    // negative, or beyond 2^31 as IC is with a VLF of 0) is "-" here too,
    // and the column's statistics leave it out.
    void statisticsLeaveOutWhatIsNotDefined()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float icWithoutVlf = 343738679296.0f;
        OverallStatistics statistics;
        statistics.add(0, {result("HR", 60), result("LF/HF", nan), result("IC", icWithoutVlf)});
        statistics.add(1, {result("HR", 80), result("LF/HF", 2), result("TIrod", 5), result("IC", 1.5f)});
        statistics.add(2, {result("HR", 70), result("LF/HF", 4), result("IC", -1)});
        statistics.add(3, {result("HR", 90), result("LF/HF", std::numeric_limits<float>::infinity()),
                           result("IC", 2.5f)});
        const auto &columns = statistics.columns();
        QCOMPARE(columns.size(), 4);
        QCOMPARE(columns.at(3).name, QStringLiteral("TIrod"));
        QCOMPARE(columns.at(3).values.keys(), QList<int>{1});

        for (const auto &[column, row] : {std::pair{1, 0}, {1, 3}, {2, 0}, {2, 2}}) {
            const float value = columns.at(column).values.value(row);
            QVERIFY(!CalcResult::isDefined(value));
            QCOMPARE(OverallStatistics::valueText(value), QStringLiteral("-"));
        }
        QCOMPARE(OverallStatistics::valueText(columns.at(2).values.value(1)), QStringLiteral("1.50"));
        const OverallStatistics::Summary ratio = OverallStatistics::summary(columns.at(1));
        QCOMPARE(OverallStatistics::statisticText(ratio.mean), QStringLiteral("3.00"));
        QCOMPARE(OverallStatistics::statisticText(ratio.variance), QStringLiteral("2.00"));
        const OverallStatistics::Summary ic = OverallStatistics::summary(columns.at(2));
        QCOMPARE(OverallStatistics::statisticText(ic.mean), QStringLiteral("2.00"));
        QCOMPARE(OverallStatistics::statisticText(ic.variance), QStringLiteral("0.50"));
        const OverallStatistics::Summary rate = OverallStatistics::summary(columns.at(0));
        QCOMPARE(OverallStatistics::statisticText(rate.mean), QStringLiteral("75.00"));
        // A spread may pass 2^31 where no value does.
        QCOMPARE(OverallStatistics::statisticText(3e9f), QStringLiteral("3000000000.00"));
        // One value: no spread to speak of; nothing defined: nothing at all.
        const OverallStatistics::Summary single = OverallStatistics::summary(columns.at(3));
        QCOMPARE(OverallStatistics::statisticText(single.mean), QStringLiteral("5.00"));
        QCOMPARE(OverallStatistics::statisticText(single.variance), QStringLiteral("-"));
        OverallStatistics::Column empty{"E", "", {{0, nan}, {1, std::numeric_limits<float>::infinity()}, {2, 3e9f}}};
        QCOMPARE(OverallStatistics::statisticText(OverallStatistics::summary(empty).mean), QStringLiteral("-"));
    }

    void filledFromTheTickedSegments()
    {
        QTreeWidget tree;
        auto *x = new QTreeWidgetItem(&tree, {"X"});
        auto *a = new QTreeWidgetItem(x, {"A"});
        auto *b = new QTreeWidgetItem(x, {"B"});
        auto *y = new QTreeWidgetItem(&tree, {"Y"});
        auto *s = new QTreeWidgetItem(y, {"S"});
        OverallTable table([this](QTreeWidgetItem *record) { return path(record->text(0)); });
        QSignalSpy filled(&table, &OverallTable::filled);
        table.fill({s, b, a});
        QVERIFY(table.isFilling());
        QVERIFY(filled.wait(10000));
        QVERIFY(!table.isFilling());

        QCOMPARE(rowLabels(table), (QStringList{"X : A", "X : B", "Y", " ", "M", "D", "σ"}));
        QCOMPARE(table.verticalHeaderItem(4)->toolTip(), QCoreApplication::translate("OverallTable", "Mean (average)"));
        const int columns = table.columnCount();
        QCOMPARE(table.horizontalHeaderItem(columns - 2)->text(), QCoreApplication::translate("Generic", "PatientName"));
        QCOMPARE(table.horizontalHeaderItem(columns - 1)->text(), QCoreApplication::translate("Generic", "PatientComment"));
        QCOMPARE(cell(table, 0, columns - 2), QStringLiteral("Ann"));
        QCOMPARE(cell(table, 2, columns - 2), QStringLiteral("Rat 7"));
        QCOMPARE(cell(table, 1, columns - 1), QStringLiteral("rest"));

        // The human record's tension index and the rodent's in columns of
        // their own, the rodent's added after the others.
        const QString ti = HrvIndicators::calcTypeText(HrvIndicators::TensionIndex, false, {});
        const QString tiRod = HrvIndicators::calcTypeText(HrvIndicators::TensionIndexRodent, false, {});
        const int tiColumn = columnOf(table, ti);
        const int rodColumn = columnOf(table, tiRod);
        QVERIFY(tiColumn >= 0 && rodColumn >= 0);
        QCOMPARE(rodColumn, columns - 3);
        QVERIFY(cell(table, 0, tiColumn) != QString() && cell(table, 2, tiColumn).isEmpty());
        QVERIFY(cell(table, 2, rodColumn) != QString() && cell(table, 0, rodColumn).isEmpty());

        // Constant 800 ms: 75 beats per minute; the mean runs over all three.
        const int rate = 0;
        QCOMPARE(cell(table, 0, rate), QStringLiteral("75.00"));
        QCOMPARE(cell(table, 1, rate), QStringLiteral("75.00"));
        QVERIFY(cell(table, 4, rate).toDouble() > 75.0);
        QVERIFY(cell(table, 3, rate).isEmpty());
        QCOMPARE(table.item(0, rate)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(!(table.item(0, rate)->flags() & Qt::ItemIsEditable));
        QVERIFY(!table.horizontalHeaderItem(rate)->toolTip().isEmpty());
        QCOMPARE(table.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QVERIFY(!table.progressBar()->isVisible());
    }

    void aRefillDropsTheOneUnderWay()
    {
        OverallTable table(nullptr);
        QSignalSpy filled(&table, &OverallTable::filled);
        table.fill(QList<Ticked>{{"X", "A", path("X"), 0}, {"Y", "S", path("Y"), 0}});
        table.fill(QList<Ticked>{{"Y", "S", path("Y"), 0}});
        QVERIFY(filled.wait(10000));
        kavtest::deliverQueued();
        QCOMPARE(filled.count(), 1);
        QCOMPARE(table.rowCount(), 1 + 4);
        QCOMPARE(cell(table, 2, 0), cell(table, 0, 0)); // the mean of one value
        QCOMPARE(cell(table, 3, 0), QStringLiteral("-")); // and no spread
        QCOMPARE(cell(table, 4, 0), QStringLiteral("-"));
    }

    // A comment (or subject) of many long lines: the cell keeps the whole
    // text, which the RR export writes, but is drawn and measured by its
    // first line, so its column stays within reach and a text of megabytes
    // does not hold the window while it is laid out.
    void longFreeTextIsShownByItsFirstLine()
    {
        QString comment;
        for (int line = 0; line < 200; ++line)
            comment += QStringLiteral("line %1 ").arg(line).repeated(12) + QLatin1Char('\n');
        const QString subject = QStringLiteral("Zed ").repeated(400);
        QVERIFY(kavtest::writeAnalysedRecord(path("Z"), {kavtest::peaksOf(40, {800}), {{"A", 0}},
                                                         KavrolinthCommon::Human, subject, comment}));
        OverallTable table(nullptr);
        QSignalSpy filled(&table, &OverallTable::filled);
        table.fill(QList<Ticked>{{"X", "A", path("X"), 0}, {"Z", "A", path("Z"), 0}});
        QVERIFY(filled.wait(10000));
        const int columns = table.columnCount();
        const int subjectColumn = columns - 2;
        const int commentColumn = columns - 1;
        QCOMPARE(cell(table, 1, commentColumn), comment);
        QCOMPARE(cell(table, 1, subjectColumn), subject);

        for (const int column : {subjectColumn, commentColumn}) {
            QVERIFY2(table.columnWidth(column) <= 400, qPrintable(QString::number(table.columnWidth(column))));
            const QString tip = table.item(1, column)->toolTip();
            QVERIFY(!tip.isEmpty());
            QVERIFY2(tip.size() < 4000, qPrintable(QString::number(tip.size())));
            QVERIFY(table.item(0, column)->toolTip().isEmpty()); // "Ann", "rest" are shown whole
        }

        // Drawn by one line: the cell asks for the height of a one-line one.
        QStyleOptionViewItem option;
        option.initFrom(&table);
        QAbstractItemDelegate *delegate = table.itemDelegateForIndex(table.model()->index(1, commentColumn));
        const int tall = delegate->sizeHint(option, table.model()->index(1, commentColumn)).height();
        const int one = delegate->sizeHint(option, table.model()->index(0, commentColumn)).height();
        QCOMPARE(tall, one);
    }

    // The column of a free text is as wide as its cells' first lines need,
    // whatever follows them.
    void freeTextColumnFollowsTheFirstLine()
    {
        QString comment = QStringLiteral("Short note\n");
        for (int line = 0; line < 50; ++line)
            comment += QStringLiteral("a much longer line %1 of the note, ").arg(line).repeated(6) + QLatin1Char('\n');
        const std::unique_ptr<OverallTable> table = filledBesideX("Note", comment);
        QVERIFY(table);
        const int commentColumn = table->columnCount() - 1;
        QCOMPARE(cell(*table, 0, commentColumn), comment);
        const QFontMetrics metrics(table->font());
        int wanted = 50;
        for (const QString &text : {table->horizontalHeaderItem(commentColumn)->text(), QStringLiteral("rest"),
                                    QStringLiteral("Short note") + QChar(0x2026)})
            wanted = std::max(wanted, metrics.horizontalAdvance(text) + 8);
        QCOMPARE(table->columnWidth(commentColumn), wanted);
    }

    // A comment of megabytes is read as far as a workbook's cell holds it:
    // the cell, which the RR export writes, keeps that beginning.
    void aCommentOfMegabytesIsReadAsFarAsACellHolds()
    {
        QString comment;
        for (int line = 1; comment.size() < 1024 * 1024; ++line)
            comment += QStringLiteral("line %1 of a document pasted into the comment\n").arg(line);
        const std::unique_ptr<OverallTable> table = filledBesideX("Long", comment);
        QVERIFY(table);
        QCOMPARE(cell(*table, 0, table->columnCount() - 1),
                 comment.left(RecordAnalysisOpening::kFreeTextCharacters) + QChar(0x2026));
        QCOMPARE(cell(*table, 0, table->columnCount() - 2), QStringLiteral("Ann"));
        QVERIFY(!table->item(0, 0)->text().isEmpty());
    }

    // A comment holding a form feed, which the program stores in its base64
    // form, reaches the cell (and the RR export) as it was written, a long
    // one cut as far as a cell holds it.
    void aCommentWithAControlCharacterIsReadAsWritten()
    {
        const QString page = QStringLiteral("page one\fpage two\n");
        for (const QString &comment : {page, page.repeated(RecordAnalysisOpening::kFreeTextCharacters / page.size() + 2)}) {
            const std::unique_ptr<OverallTable> table = filledBesideX("Paged", comment);
            QVERIFY(table);
            const QString expected = comment.size() > RecordAnalysisOpening::kFreeTextCharacters
                ? comment.left(RecordAnalysisOpening::kFreeTextCharacters) + QChar(0x2026)
                : comment;
            QCOMPARE(cell(*table, 0, table->columnCount() - 1), expected);
        }
    }

    // A day's RR series is made on a worker: every segment's row holds what
    // the analysis itself gives, and a refill at any moment of the making
    // leaves nothing of the record before.
    void aDayOfPeaksGivesTheAnalysisValues()
    {
        const QString day = path("Day");
        kavtest::AnalysedRecord record{kavtest::peaksOf(20000, {800, 760, 2300, 820, 790, 350}),
                                       {{"A", 0}, {"B", 7000}},
                                       KavrolinthCommon::Human,
                                       "Day",
                                       ""};
        record.rate = 50;
        record.seconds = int(record.peaks.last() / 1000) + 2;
        QVERIFY(kavtest::writeAnalysedRecord(day, record));
        const QList<Ticked> ticked{{"Day", "A", day, 0}, {"Day", "B", day, 1}};
        OverallTable table(nullptr);
        QSignalSpy filled(&table, &OverallTable::filled);
        table.fill(ticked);
        QVERIFY(filled.wait(10000));
        Experiment made(day, false);
        made.reload();
        for (int row = 0; row < 2; ++row) {
            made.currentSegment = row;
            made.recalculate(KavrolinthCommon::CurrentDimensionRR);
            QVERIFY(made.calcResults.size() > 20);
            for (qsizetype i = 0; i < made.calcResults.size(); ++i) {
                const int column = columnOf(table, made.calcResults.at(i).name);
                QVERIFY(column >= 0);
                QCOMPARE(cell(table, row, column), OverallStatistics::valueText(made.calcResults.at(i).value));
            }
        }
        const QString rateOfY = [&] {
            table.fill(QList<Ticked>{{"Y", "S", path("Y"), 0}});
            return filled.wait(10000) ? cell(table, 0, 0) : QString();
        }();

        for (int ms : {0, 2, 5, 10, 20, 40}) {
            table.fill(ticked);
            QTest::qWait(ms);
            filled.clear();
            table.fill(QList<Ticked>{{"Y", "S", path("Y"), 0}});
            QVERIFY(filled.wait(10000));
            QTest::qWait(20);
            QCOMPARE(filled.count(), 1);
            QCOMPARE(rowLabels(table), (QStringList{"Y", " ", "M", "D", "σ"}));
            QCOMPARE(cell(table, 0, 0), rateOfY);
        }
    }

    // A record that cannot be opened keeps an empty row and is named with
    // the reason the file layer gives; its settings file still names the
    // subject, and nothing is written beside it.
    void recordThatCannotBeOpened_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << "no such file";
        QTest::newRow("not an EDF file") << QByteArray("just text, no header\n") << "";
        QTest::newRow("header cut short") << QByteArray("0       patient") << "";
    }

    void recordThatCannotBeOpened()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString broken = m_dir.filePath(QStringLiteral("broken-%1.edf").arg(QTest::currentDataTag()));
        if (!content.isNull()) {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        OverallTable table(nullptr);
        QSignalSpy filled(&table, &OverallTable::filled);
        table.fill(QList<Ticked>{{"Z", "S", broken, 0}, {"Y", "S", path("Y"), 0}});
        QVERIFY(filled.wait(10000));
        QCOMPARE(rowLabels(table).mid(0, 2), (QStringList{"Y", "Z"}));
        QCOMPARE(cell(table, 1, 0), QString());
        QCOMPARE(cell(table, 3, 0), cell(table, 0, 0));
        QCOMPARE(table.problems().size(), 1);
        QCOMPARE(table.problems().first().recordPath, broken);
        QVERIFY(!table.problems().first().reason.isEmpty());
        QVERIFY2(table.problems().first().reason.contains(reason), qPrintable(table.problems().first().reason));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);

        // The next fill starts with no problem of its own.
        table.fill(QList<Ticked>{{"Y", "S", path("Y"), 0}});
        QVERIFY(filled.wait(10000));
        QVERIFY(table.problems().isEmpty());
    }

    // A record moved away by the records tree while the table opens it (the
    // tree lets go of every reader of the file first), and a table closed
    // while it opens a record: the fill ends or goes quietly, no file stays
    // held, and nothing is written at the record's old place.
    void recordMovedOrTableClosedWhileOpening_data()
    {
        QTest::addColumn<bool>("closeTable");
        QTest::newRow("record moved") << false;
        QTest::newRow("table closed") << true;
    }

    void recordMovedOrTableClosedWhileOpening()
    {
        QFETCH(bool, closeTable);
        const QString moving = path(QStringLiteral("M-%1").arg(int(closeTable)));
        QVERIFY(kavtest::writeAnalysedRecord(moving, {kavtest::peaksOf(40, {800}), {{"S", 0}}, KavrolinthCommon::Human,
                                                      "Moved", ""}));
        auto table = std::make_unique<OverallTable>(nullptr);
        QSignalSpy filled(table.get(), &OverallTable::filled);
        table->fill(QList<Ticked>{{"M", "S", moving, 0}, {"Y", "S", path("Y"), 0}});
        // The first record's opening starts with the table's first queued step.
        QCoreApplication::sendPostedEvents(table.get(), QEvent::MetaCall);
        QVERIFY(EDFReaderOpening::pending(moving));
        const QString moved = moving + QStringLiteral(".moved");
        if (closeTable) {
            table.reset();
        } else {
            EDFReaderDepo::Instance()->closeEvery(moving);
            QVERIFY(QFile::rename(moving, moved));
            QVERIFY(QFile::rename(moving + ".settings", moved + ".settings"));
            QVERIFY(filled.wait(10000));
            QCOMPARE(cell(*table, 0, 0), QString()); // the moved record
            QCOMPARE(table->problems().size(), 1);
            QCOMPARE(table->problems().first().recordPath, moving);
            QVERIFY(!cell(*table, 1, 0).isEmpty());
        }
        QTRY_VERIFY(EDFReaderOpening::pendingPaths().isEmpty());
        QTRY_VERIFY(EDFReaderDepo::Instance()->openedFiles().isEmpty());
        QVERIFY(!QFile::exists(moving + ".settings") || closeTable);
        table.reset();
        QFile::remove(moved);
        QFile::remove(moved + ".settings");
    }

    void recordWithoutStoredPeaksIsDetectedInTheBackground()
    {
        // A minute of the real ECG with no settings file: its peaks are found
        // off the window's thread before its row is filled.
        QFile raw(kavtest::sharedDataPath("ecg/mitdb-100.i16"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.read(2 * 360 * 60);
        QList<float> samples;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            samples.append(-float(qint16(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
        {
            EDFWriter writer(path("W"), {QStringLiteral("ECG")}, 360, {}, {5000.0});
            QVERIFY(writer.isFileOpen());
            QVERIFY(writer.writeData(QList<QList<float>>{samples}));
            QVERIFY(writer.close());
        }
        OverallTable table(nullptr);
        QSignalSpy filled(&table, &OverallTable::filled);
        table.fill(QList<Ticked>{{"W", "S", path("W"), 0}, {"Y", "S", path("Y"), 0}});
        QVERIFY(filled.wait(30000));
        QCOMPARE(rowLabels(table).mid(0, 2), (QStringList{"W", "Y"}));
        const double rate = cell(table, 0, 0).toDouble();
        QVERIFY2(rate > 60 && rate < 90, qPrintable(cell(table, 0, 0)));
        QVERIFY(!QFile::exists(path("W") + ".settings")); // nothing written
    }

private:
    // The table filled with the segment of record X and that of a record
    // `name` (sorted before X) of the subject "Ann" with the comment; null
    // when it could not be.
    std::unique_ptr<OverallTable> filledBesideX(const QString &name, const QString &comment)
    {
        if (!kavtest::writeAnalysedRecord(path(name), {kavtest::peaksOf(40, {800}), {{"A", 0}},
                                                       KavrolinthCommon::Human, "Ann", comment}))
            return nullptr;
        auto table = std::make_unique<OverallTable>(nullptr);
        QSignalSpy filled(table.get(), &OverallTable::filled);
        table->fill(QList<Ticked>{{"X", "A", path("X"), 0}, {name, "A", path(name), 0}});
        return filled.wait(10000) ? std::move(table) : nullptr;
    }

    QString path(const QString &name) const { return m_dir.filePath(name + ".edf"); }

    QTemporaryDir m_dir;
};

QTEST_MAIN(tst_OverallTable)
#include "tst_OverallTable.moc"
