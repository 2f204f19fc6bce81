#include <QtTest>

#include "RRStatTable.h"
#include "support/PanelTestSupport.h"

#include <QFontInfo>
#include <QTableWidget>

namespace {

QList<CalcResult> rows(int count, float value = 12.345f)
{
    QList<CalcResult> results;
    for (int i = 0; i < count; ++i)
        results.append({QStringLiteral("I%1").arg(i), i % 2 ? QStringLiteral("about I%1").arg(i) : QString(),
                        QStringLiteral("ms"), value, false});
    return results;
}

// Rows of gray rule between x0 and x1 in the image's column x.
int grayRules(const QImage &image, int x)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += image.pixelColor(x, y) == QColor(Qt::gray) ? 1 : 0;
    return count;
}

} // namespace

// The indicator table: rows from the analysis, refreshed by the analysis
// itself a moment after it changed, and the ruled table of the report.
class tst_RRStatTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationLook());
    }

    void rowsFromTheAnalysis()
    {
        auto experiment = kavtest::bareExperiment();
        experiment->calcResults = rows(3);
        experiment->calcResults[2].value = std::numeric_limits<float>::quiet_NaN();
        RRStatTable table;
        table.setExperiment(experiment.get());
        QTableWidget *t = table.table();
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(t->columnCount(), 3);
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("I0"));
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("12.3"));
        QCOMPARE(t->item(2, 1)->text(), QStringLiteral("-"));
        QCOMPARE(t->item(0, 2)->text(), QStringLiteral("ms"));
        QCOMPARE(t->item(1, 1)->toolTip(), QStringLiteral("about I1"));
        QCOMPARE(t->verticalHeaderItem(1)->toolTip(), QStringLiteral("about I1"));
        QVERIFY(t->item(0, 0)->toolTip().isEmpty());
        QVERIFY(!(t->item(0, 1)->flags() & Qt::ItemIsEditable));
        QCOMPARE(t->item(0, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(table.width(), 200);

        table.setExperiment(nullptr);
        QCOMPARE(t->rowCount(), 0);
    }

    void refreshesItselfAfterTheAnalysisChanged()
    {
        auto experiment = kavtest::bareExperiment();
        experiment->calcResults = rows(2, 1.0f);
        RRStatTable table;
        table.setExperiment(experiment.get());
        table.setExperiment(experiment.get());

        experiment->calcResults = rows(4, 2.0f);
        experiment->setSpectrumOffset(7);
        QCOMPARE(table.table()->rowCount(), 2); // not in the middle of the change
        kavtest::deliverQueued();
        QCOMPARE(table.table()->rowCount(), 4);
        QCOMPARE(table.table()->item(3, 1)->text(), QStringLiteral("2.0"));

        experiment->calcResults = rows(1, 3.0f);
        emit experiment->statsUpdated();
        kavtest::deliverQueued();
        QCOMPARE(table.table()->rowCount(), 1);

        // Rows as they were with other values (an edit of a peak inside the
        // analysis window), then other rows under the same count.
        experiment->calcResults = rows(1, 1.0e30f);
        emit experiment->statsUpdated();
        kavtest::deliverQueued();
        RRStatTable fresh;
        fresh.setExperiment(experiment.get());
        QCOMPARE(table.table()->item(0, 1)->text(), fresh.table()->item(0, 1)->text());
        QCOMPARE(table.table()->item(0, 0)->text(), QStringLiteral("I0"));
        QCOMPARE(table.width(), fresh.width());
        experiment->calcResults = rows(1, 4.0f);
        experiment->calcResults[0].name = QStringLiteral("J0");
        experiment->calcResults[0].description = QStringLiteral("about J0");
        emit experiment->statsUpdated();
        kavtest::deliverQueued();
        QCOMPARE(table.table()->item(0, 0)->text(), QStringLiteral("J0"));
        QCOMPARE(table.table()->item(0, 1)->text(), QStringLiteral("4.0"));
        QCOMPARE(table.table()->verticalHeaderItem(0)->toolTip(), QStringLiteral("about J0"));
    }

    void refreshQueuedForAnAnalysisThatWentAway()
    {
        auto experiment = kavtest::bareExperiment();
        experiment->calcResults = rows(2);
        RRStatTable table;
        table.setExperiment(experiment.get());
        emit experiment->statsUpdated();
        table.setExperiment(nullptr);
        experiment.reset();
        kavtest::deliverQueued();
        QCOMPARE(table.table()->rowCount(), 0);
    }

    // The rows take a smaller font to fit the table's height; a switch of
    // theme, whose style sheet sets every widget's font again, leaves them
    // in it, every indicator still in view.
    void fittedFontOutlivesAThemeSwitch_data()
    {
        QTest::addColumn<QString>("builtIn");
        QTest::addColumn<QString>("switchedTo");
        QTest::newRow("light to dark") << "light" << "dark";
        QTest::newRow("dark to light") << "dark" << "light";
    }
    void fittedFontOutlivesAThemeSwitch()
    {
        QFETCH(QString, builtIn);
        QFETCH(QString, switchedTo);
        const auto light = qScopeGuard([] { StyleHelper::Instance()->selectTheme(QStringLiteral("light")); });
        StyleHelper::Instance()->selectTheme(builtIn);
        auto experiment = kavtest::bareExperiment();
        experiment->calcResults = rows(24);
        RRStatTable table;
        table.setExperiment(experiment.get());
        table.resize(200, 520);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QTableWidget *t = table.table();
        const int fitted = QFontInfo(t->font()).pixelSize();
        QVERIFY2(fitted < QFontInfo(table.font()).pixelSize(), qPrintable(QString::number(fitted)));
        const auto lastRowInView = [t] {
            return t->visualItemRect(t->item(t->rowCount() - 1, 1)).bottom() < t->viewport()->height();
        };
        QVERIFY(lastRowInView());

        StyleHelper::Instance()->selectTheme(switchedTo);
        QCoreApplication::processEvents();
        QVERIFY(kavtest::saveLook(table.grab().toImage(), QStringLiteral("stat-table-%1-to-%2").arg(builtIn, switchedTo)));
        QCOMPARE(QFontInfo(t->font()).pixelSize(), fitted);
        QVERIFY(lastRowInView());
    }

    void reportRulesEveryRow()
    {
        auto experiment = kavtest::bareExperiment();
        experiment->calcResults = rows(24);
        RRStatTable table;
        table.setExperiment(experiment.get());
        QImage page(900, 1200, QImage::Format_ARGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        table.renderForReport(&painter);
        painter.end();
        // Column 0 of the table region: the frame's top and bottom, and one
        // rule above each row (the first on the frame's top).
        const int x = 2 * 20 + 5;
        QCOMPARE(grayRules(page, x), 24 + 1);
        // Names, values and units are written in black in their columns.
        const int column = (900 / 3 - 40) / 3;
        const int top = 1200 / 4 + 20;
        const int rowHeight = int((0.75 * 1200 - 60) / 24);
        for (int c = 0; c < 3; ++c) {
            const QRect cell(40 + c * column + 1, top + 1, column - 2, rowHeight - 2);
            QVERIFY2(!kavtest::inkBounds(page, cell, Qt::white, 100).isEmpty(), qPrintable(QString::number(c)));
        }
    }
};

QTEST_MAIN(tst_RRStatTable)
#include "tst_RRStatTable.moc"
