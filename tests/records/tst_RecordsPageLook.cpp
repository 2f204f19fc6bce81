#include <QtTest>

#include "AnalysedRecord.h"
#include "BasePropertyView.h"
#include "BaseDataSequenceWidget.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "EDFWriter.h"
#include "ECGGraphic.h"
#include "EDFDataProvider.h"
#include "ElidedLabel.h"
#include "ExportNotice.h"
#include "Experiment.h"
#include "FakeDiscoveryAgent.h"
#include "LanguageContext.h"
#include "OverallTable.h"
#include "PageKavrolinthViewRecord.h"
#include "GeneralDataGraphic.h"
#include "PaintTestSupport.h"
#include "PropertyListControl.h"
#include "RRStatTable.h"
#include "RhythmogrammWidget.h"
#include "RecordingDesktopServices.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeWidget.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "WidgetTestSupport.h"

#include <QDeadlineTimer>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QThread>
#include <QToolTip>

#include <memory>

namespace {

// The record file opens on a worker; the page makes its analysis at the first
// turn of the event loop after, before work the analysis starts can report.
bool untilOpened(const PageKavrolinthViewRecord *page)
{
    QDeadlineTimer deadline(20000);
    while (page->isOpening() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return !page->isOpening();
}

// The record view's window read on its worker: the pictures show its traces.
bool windowTraced(QWidget *page)
{
    auto *ecg = page->findChild<ECGGraphic *>();
    return !ecg || QTest::qWaitFor([ecg] { return ecg->graph()->hasWindowSamples(); }, 20000);
}

} // namespace

// The whole records page with MIT-BIH record 100 open, as the main window
// shows it: rendered light, dark after a live switch and dark built fresh, to
// records-page-<theme>.png beside the test program for a person to look at;
// the pixels that show the record, its facts and the bar are checked.
class tst_RecordsPageLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(recordstest::useApplicationLook());
        QVERIFY(m_dir.isValid());
        DravisoneModel::discoveryAgentFactory = [] { return new FakeDiscoveryAgent; };
        m_model = std::make_unique<DravisoneModel>(m_dir.path() + QStringLiteral("/"));
        m_record = m_model->recordsFolder() + QStringLiteral("mitdb-100.edf");
        QVERIFY(QFile::copy(kavtest::sharedDataPath(QStringLiteral("ecg/mitdb-100.edf")), m_record));
        m_second = m_model->recordsFolder() + QStringLiteral("mitdb-100-again.edf");
        QVERIFY(QFile::copy(m_record, m_second));
        m_model->settings()->setDimensionRR(KavrolinthCommon::MS);
    }

    void cleanup() { LanguageContext::setLanguage(QStringLiteral("en_US")); }

    void cleanupTestCase()
    {
        m_model.reset();
        DravisoneModel::discoveryAgentFactory = nullptr;
    }

    // The first opening finds the peaks in the background while the page
    // stays live and says how far it is; later ones read them back.
    void look_data()
    {
        roomyAnalysis_data();
        // The window's first-start and smallest sizes.
        QTest::newRow("light, first-start window") << "light" << "light" << QSize(1000, 700) << "en_US";
        QTest::newRow("dark, first-start window, Russian") << "dark" << "dark" << QSize(1000, 700) << "ru_RU";
        QTest::newRow("light, smallest window, Russian") << "light" << "light" << QSize(1000, 600) << "ru_RU";
    }

    // A six-channel record on a laptop's screen and on a large one: the
    // signal view gives each channel a row of its own, the indicator table
    // shows every indicator without scrolling.
    void roomyAnalysis_data()
    {
        lookColumns();
        QTest::newRow("light") << "light" << "light" << QSize(1920, 1080) << "en_US";
        QTest::newRow("dark") << "dark" << "light" << QSize(1920, 1080) << "en_US";
        QTest::newRow("dark, built fresh") << "dark" << "dark" << QSize(1920, 1080) << "en_US";
        QTest::newRow("light after dark") << "light" << "dark" << QSize(1920, 1080) << "en_US";
        // A laptop's window: the scale controls fold into their button.
        QTest::newRow("light, small window") << "light" << "light" << QSize(1280, 720) << "en_US";
        QTest::newRow("dark, small window") << "dark" << "light" << QSize(1280, 720) << "en_US";
        // Longer titles: the row still fits the page, every title whole.
        QTest::newRow("light, small window, Russian") << "light" << "light" << QSize(1280, 720) << "ru_RU";
        QTest::newRow("dark, built fresh, Russian") << "dark" << "dark" << QSize(1920, 1080) << "ru_RU";
    }

    void look()
    {
        QFETCH(QString, theme);
        QFETCH(QString, builtIn);
        QFETCH(QSize, size);
        QFETCH(QString, language);
        QCOMPARE(LanguageContext::setLanguage(language), language);
        const auto backToEnglish = qScopeGuard([] { LanguageContext::setLanguage(QStringLiteral("en_US")); });
        const bool english = language == QLatin1String("en_US");
        StyleHelper::Instance()->selectTheme(builtIn);
        QWidget window;
        auto *page = showPage(window, size);
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        RecordsTableWidget *table = page->recordsTable();
        table->tree->expandAll();
        QTreeWidgetItem *record = table->findItemByPath(m_record);
        QVERIFY(record && record->childCount() == 1);
        emit table->tree->itemClicked(record->child(0), 0);
        // While the file opens the page says so, with nothing of an analysis.
        QVERIFY(page->isOpening());
        QVERIFY(!page->experiment());
        {
            auto *label = page->findChild<QLabel *>(QStringLiteral("recordInfoLabel"));
            auto *busy = page->findChild<QProgressBar *>(QStringLiteral("detectionProgress"));
            QVERIFY(label->isVisibleTo(page) && busy->isVisibleTo(page));
            StyleHelper::Instance()->selectTheme(theme);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QImage opening = kavtest::grabImage(&window);
            QString name = QStringLiteral("records-page-opening-%1").arg(theme);
            if (builtIn != theme)
                name += QStringLiteral("-after-") + builtIn;
            if (size.width() < 1920)
                name += QStringLiteral("-%1").arg(size.width());
            if (!english)
                name += QStringLiteral("-") + language;
            QVERIFY(kavtest::saveLook(opening, name));
            const QRect text(label->mapTo(&window, QPoint()), label->size());
            const QColor around = kavtest::pixelAt(opening, text.right() + 2, text.center().y());
            QVERIFY(kavtest::inkCount(opening, text, around) > 100);
            const QRect bar(busy->mapTo(&window, QPoint()), busy->size());
            QVERIFY(bar.width() >= 40);
            StyleHelper::Instance()->selectTheme(builtIn);
        }
        QVERIFY(untilOpened(page));
        QVERIFY(page->experiment());
        auto *progress = page->findChild<QProgressBar *>(QStringLiteral("detectionProgress"));
        if (m_firstOpening) {
            m_firstOpening = false;
            QVERIFY(!page->experiment()->isReady());
            QVERIFY(progress->isVisibleTo(page));
            QVERIFY(progress->text().startsWith(QStringLiteral("R-peak detection: ")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(page->experiment()->isReady(), 120000);
        QVERIFY(windowTraced(page));
        QTRY_VERIFY(!progress->isVisibleTo(page));
        QVERIFY(page->experiment()->rrValid.size() > 2000);
        QCOMPARE(page->mode(), PageKavrolinthViewRecord::SingleRecord);

        StyleHelper::Instance()->selectTheme(theme);
        QTest::qWait(50);
        const QImage image = kavtest::grabImage(&window);
        QString name = QStringLiteral("records-page-%1%2").arg(
            theme, builtIn == theme ? (theme == QLatin1String("dark") ? QStringLiteral("-fresh") : QString())
                                    : (theme == QLatin1String("light") ? QStringLiteral("-after-dark") : QString()));
        if (size.width() < 1920)
            name += QStringLiteral("-%1").arg(size.width());
        if (!english)
            name += QStringLiteral("-") + language;
        // The analysis side decides which scale control shows.
        const bool wide = page->findChild<QSplitter *>(QStringLiteral("mainSplitter"))->sizes().at(1) >= 1000;
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("scaleSettingsWidget"))->isVisibleTo(page), wide);
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("scaleSettingsButton"))->isVisibleTo(page), !wide);
        QVERIFY(kavtest::saveLook(image, name));

        const QColor background = StyleHelper::ThemeColor(QStringLiteral("--n-bg"));
        const auto inkOf = [&](QWidget *widget) {
            const QRect area(widget->mapTo(&window, QPoint()), widget->size());
            const QColor under = kavtest::pixelAt(image, area.left() + 1, area.top() + 1);
            return kavtest::inkCount(image, area.adjusted(1, 1, -1, -1), under.isValid() ? under : background);
        };
        // The record's name and facts, fully inside the label.
        auto *label = page->findChild<QLabel *>(QStringLiteral("recordInfoLabel"));
        QVERIFY(label->text().startsWith(QStringLiteral("<b>mitdb-100.edf</b> (360 ")));
        QVERIFY(label->width() >= label->sizeHint().width());
        QVERIFY(inkOf(label) > 100);
        // The bar's controls are written and not cut.
        for (const char *name : {"exportButton", "recalcButton", "offsetRow", "unitControl"}) {
            auto *widget = page->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(widget && widget->isVisibleTo(page), name);
            QVERIFY2(widget->width() >= widget->minimumSizeHint().width(), name);
            QVERIFY2(inkOf(widget) > 30, name);
        }
        auto *exportButton = page->findChild<QPushButton *>(QStringLiteral("exportButton"));
        if (english)
            QCOMPARE(exportButton->text(), QStringLiteral("Export"));
        // The bar's icons stand out from the bar in this theme, whichever the page was built in.
        for (const char *name : {"exportButton", "recalcButton"}) {
            auto *button = page->findChild<QPushButton *>(QString::fromLatin1(name));
            const QPoint at = button->mapTo(&window, QPoint());
            const QRect icon(at.x() + 2, at.y() + 2, button->iconSize().width() + 6, button->height() - 4);
            const QColor bar = kavtest::pixelAt(image, at.x() + 1, at.y() + 1);
            QVERIFY2(kavtest::inkCount(image, icon, bar, 90) > 20, name);
        }
        // The ECG and the panels show the record.
        QVERIFY(inkOf(page->findChild<QWidget *>(QStringLiteral("ecgView"))) > 2000);
        QVERIFY(inkOf(page->findChild<QWidget *>(QStringLiteral("panelRow"))) > 2000);
        // Every panel of the bottom row wide enough for its header, its title
        // whole in every language; the row lies inside the page, scrolling
        // where the page is too narrow for all of them.
        auto *row = page->findChild<QSplitter *>(QStringLiteral("panelRow"));
        auto *rowScroll = page->findChild<QScrollArea *>(QStringLiteral("panelRowScroll"));
        QVERIFY(rowScroll);
        const QRect rowArea(rowScroll->mapTo(&window, QPoint()), rowScroll->size());
        QVERIFY(rowArea.left() >= 0 && rowArea.right() < window.width());
        // Titles side by side read apart: between the end of a header (its
        // title's last word, or its last control) and the next title's first
        // letter lie three blanks at least, or a rule runs down the header
        // that stands out from the page (3:1 at least), with a blank's room
        // clear on either side of it: a faint rule in a word's space reads
        // as none.
        int headerEnd = -1;
        const QColor pageColour = kavtest::themeColour("--n-bg");
        for (int i = 0; i < row->count(); ++i) {
            auto *base = static_cast<BaseDataSequenceWidget *>(row->widget(i));
            ElidedLabel *label = base->titleLabel();
            const QFontMetrics titleMetrics = label->fontMetrics();
            const int textLeft = label->mapTo(&window, label->contentsRect().topLeft()).x();
            const int headerTop = base->mapTo(&window, QPoint()).y();
            // Only where the row's scrolling leaves both in sight.
            const bool inSight = textLeft + titleMetrics.horizontalAdvance(label->text()) <= rowArea.right();
            if (headerEnd >= 0 && inSight && textLeft - headerEnd < titleMetrics.horizontalAdvance(QStringLiteral("   "))) {
                int ruleAt = -1;
                for (int x = headerEnd; x < textLeft && ruleAt < 0; ++x) {
                    const QRect column(x, headerTop + 2, 1, base->headerHeight() - 4);
                    const QColor first = kavtest::pixelAt(image, x, column.top());
                    bool even = true;
                    for (int y = column.top(); y <= column.bottom() && even; ++y)
                        even = kavtest::sameColour(kavtest::pixelAt(image, x, y), first, 8);
                    if (even && kavtest::strongestContrast(image, column, pageColour) >= 3.0)
                        ruleAt = x;
                }
                const int blank = titleMetrics.horizontalAdvance(QLatin1Char(' '));
                QVERIFY2(ruleAt >= 0 && ruleAt - headerEnd >= blank && textLeft - ruleAt - 1 >= blank,
                         qPrintable(QStringLiteral("%1 px, %2, before \"%3\"")
                                        .arg(textLeft - headerEnd)
                                        .arg(ruleAt < 0 ? QStringLiteral("no rule")
                                                        : QStringLiteral("the rule after %1 px").arg(ruleAt - headerEnd))
                                        .arg(label->text())));
            }
            headerEnd = textLeft + titleMetrics.horizontalAdvance(label->text());
            for (QWidget *control : base->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (control != label && control->isVisible() && control->geometry().bottom() < base->headerHeight())
                    headerEnd = std::max(headerEnd, control->mapTo(&window, QPoint(control->width(), 0)).x());
            }
        }
        for (int i = 0; i < row->count(); ++i) {
            QWidget *panel = row->widget(i);
            const QString which = QString::fromLatin1(panel->metaObject()->className());
            QVERIFY2(panel->width() >= panel->layout()->minimumSize().width(), qPrintable(which));
            auto *title = static_cast<BaseDataSequenceWidget *>(panel)->titleLabel();
            QVERIFY2(!title->fullText().isEmpty(), qPrintable(which));
            QVERIFY2(title->text() == title->fullText(), qPrintable(which + QStringLiteral(": ") + title->text()));
            QVERIFY2(title->fontMetrics().horizontalAdvance(title->text()) <= title->contentsRect().width(),
                     qPrintable(which + QStringLiteral(": ") + title->text()));
        }
        // The indicator table beside the views ends at the page's right edge.
        auto *stats = page->findChild<RRStatTable *>();
        QCOMPARE(stats->mapTo(&window, QPoint(stats->width(), 0)).x(), window.width());
        QVERIFY(rowArea.right() < stats->mapTo(&window, QPoint()).x());
        if (rowScroll->horizontalScrollBar()->isHidden())
            QVERIFY(inkOf(row->widget(row->count() - 1)) > 500); // the pulse ranges' bars
        // From a laptop's screen up the row is whole beside the tree, and
        // the tree's captions are whole beside the analysis.
        if (size.width() >= 1280) {
            QVERIFY2(row->width() <= rowScroll->viewport()->width(),
                     qPrintable(QStringLiteral("%1 px in %2").arg(row->width()).arg(rowScroll->viewport()->width())));
            verifyTreeColumns(window, image, table->tree, true);
            if (QTest::currentTestFailed())
                return;
        }

        // The recalculation menu: the analysis' settings and both buttons.
        auto *recalc = page->findChild<QPushButton *>(QStringLiteral("recalcButton"));
        QMenu *menu = recalc->menu();
        QVERIFY(menu);
        menu->popup(recalc->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QImage menuImage = kavtest::grabImage(menu);
        QVERIFY(kavtest::saveLook(menuImage, name + QStringLiteral("-recalculation")));
        for (const char *button : {"recalculateButton", "saveChangesButton"}) {
            auto *widget = menu->findChild<QPushButton *>(QString::fromLatin1(button));
            QVERIFY2(widget && widget->isVisible(), button);
            QVERIFY2(widget->width() >= widget->minimumSizeHint().width(), button);
        }
        menu->hide();

        // Two segments: the overall table takes the analysis' place.
        QTreeWidgetItem *second = table->findItemByPath(m_second);
        QVERIFY(second && second->childCount() == 1);
        emit table->tree->itemClicked(second->child(0), 3); // the check box column adds to the ticks
        QCOMPARE(page->mode(), PageKavrolinthViewRecord::MultipleRecords);
        auto *overall = page->findChild<OverallTable *>();
        QTRY_VERIFY_WITH_TIMEOUT(!overall->isFilling(), 120000);
        QVERIFY(overall->rowCount() >= 2 + 3); // a row per segment, then the statistics
        QTest::qWait(50);
        const QImage overallImage = kavtest::grabImage(&window);
        QVERIFY(kavtest::saveLook(overallImage, name + QStringLiteral("-overall")));
        QVERIFY(inkOf(overall) > 2000);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("exportButton"))->isVisibleTo(page));
    }

    void roomyAnalysis()
    {
        const LookRow row = lookRow();
        QCOMPARE(LanguageContext::setLanguage(row.language), row.language); // English again in cleanup()
        const QString record = sixChannelRecord();
        QVERIFY(!record.isEmpty());
        QWidget window;
        auto *page = showOpened(window, row, record);
        QVERIFY(page);
        QTest::qWait(50);
        const QImage image = kavtest::grabImage(&window);
        QVERIFY(kavtest::saveLook(image, lookName("six-channels", row)));

        // Two text lines of room per channel: the name and a trace's swing.
        auto *ecg = page->findChild<ECGGraphic *>();
        GeneralDataGraphic *graph = ecg->graph();
        const int line = graph->fontMetrics().height();
        const int rowHeight = (graph->height() - graph->scrollBar()->height()) / 6;
        QVERIFY2(rowHeight >= 2 * line, qPrintable(QStringLiteral("%1 px a channel").arg(rowHeight)));
        const QRect view(graph->mapTo(&window, QPoint()), graph->size());
        QVERIFY(kavtest::inkCount(image, view, kavtest::pixelAt(image, view.left() + 1, view.top() + 1)) > 2000);

        // Every indicator in sight, none cut at its foot.
        auto *stats = page->findChild<RRStatTable *>();
        QTableWidget *table = stats->table();
        QVERIFY(table->rowCount() >= 20);
        const int last = table->rowCount() - 1;
        QVERIFY2(table->visualItemRect(table->item(last, 1)).bottom() < table->viewport()->height(),
                 qPrintable(QString::number(table->viewport()->height())));
        const QRect lastRow = table->visualItemRect(table->item(last, 0))
                                  .translated(table->viewport()->mapTo(&window, QPoint()));
        QVERIFY(kavtest::inkCount(image, lastRow, kavtest::pixelAt(image, lastRow.right() - 1, lastRow.top() + 1))
                > 10);
        // The charts below keep the height of a readable plot.
        QVERIFY(page->findChild<QSplitter *>(QStringLiteral("panelRow"))->height() >= 150);
        QVERIFY(page->findChild<RhythmogrammWidget *>()->height() >= 100);
    }

    // Before a record is opened the tree has the page to itself: from a
    // laptop's screen up its columns show their whole captions in both
    // languages, beside record names as the program gives them in a folder;
    // in the smallest window the check boxes stay in view. With a record
    // open look() checks them beside the analysis.
    void treeColumns_data()
    {
        lookColumns();
        QTest::newRow("light") << "light" << "light" << QSize(1920, 1080) << "en_US";
        QTest::newRow("dark") << "dark" << "light" << QSize(1920, 1080) << "en_US";
        QTest::newRow("dark, built fresh") << "dark" << "dark" << QSize(1920, 1080) << "en_US";
        QTest::newRow("light, Russian") << "light" << "light" << QSize(1920, 1080) << "ru_RU";
        QTest::newRow("light, small window") << "light" << "light" << QSize(1280, 720) << "en_US";
        QTest::newRow("light, small window, Russian") << "light" << "light" << QSize(1280, 720) << "ru_RU";
        QTest::newRow("dark, small window, Russian") << "dark" << "light" << QSize(1280, 720) << "ru_RU";
        QTest::newRow("dark, built fresh, small window, Russian") << "dark" << "dark" << QSize(1280, 720) << "ru_RU";
        QTest::newRow("light, first-start window, Russian") << "light" << "light" << QSize(1000, 700) << "ru_RU";
    }

    void treeColumns()
    {
        const LookRow row = lookRow();
        QCOMPARE(LanguageContext::setLanguage(row.language), row.language); // English again in cleanup()
        // A record in a folder, named as the program names its records.
        const QString group = m_model->recordsFolder() + QStringLiteral("Group A");
        const auto removeGroup = qScopeGuard([group] { QDir(group).removeRecursively(); });
        QVERIFY(recordstest::writeRecord(group, QStringLiteral("2024.03.05-14.07.09.123"), {}, QStringLiteral("Ivanov I."),
                                         QStringLiteral("rest, sitting")));
        StyleHelper::Instance()->selectTheme(row.builtIn);
        QWidget window;
        auto *page = showPage(window, row.size);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        StyleHelper::Instance()->selectTheme(row.theme);
        QTest::qWait(50);
        const QImage image = kavtest::grabImage(&window);
        QVERIFY(kavtest::saveLook(image, lookName("tree", row)));

        verifyTreeColumns(window, image, page->recordsTable()->tree, row.size.width() >= 1280);
    }

    // Records the program made a minute apart, in a recording folder and at
    // the top, read apart without hovering at the window sizes the program
    // meets, in both languages, with and without a record open: each shows
    // its name whole or at least from the minutes of its start on, and the
    // two rows are painted differently. With no record open the tree has
    // the page; no column is cut while the tree has width to spare; a cut
    // name is whole in its tooltip.
    // A folder of many records with longer names expanded after a record
    // was opened: the scroll bar comes and the names go deeper, and the tree
    // takes the width they need from a page that has it, unless the user
    // chose the border.
    void expandingAFolderKeepsItsCellsWhole()
    {
        const QString folder = m_model->recordsFolder();
        const QString many = folder + QStringLiteral("Ivanov, week of 14 December/");
        const QString opened = folder + QStringLiteral("2026.12.16-04.09.33.123.edf");
        const auto remove = qScopeGuard([&] {
            QDir(many).removeRecursively();
            QFile::remove(opened);
            QFile::remove(opened + QStringLiteral(".settings"));
        });
        QVERIFY(QDir().mkpath(many));
        kavtest::AnalysedRecord analysed;
        analysed.peaks = kavtest::peaksOf(8, {800});
        analysed.segments = {{QStringLiteral("Segment 1"), 0}};
        QVERIFY(kavtest::writeAnalysedRecord(opened, analysed));
        for (int i = 0; i < 60; ++i) {
            QVERIFY(kavtest::writeAnalysedRecord(
                many + QStringLiteral("2026.12.16-10.%1.00.000 after the second dose.edf").arg(i, 2, 10, QLatin1Char('0')),
                analysed));
        }
        m_model->settings()->setRecordsPageTree(0);
        QWidget window;
        auto *page = showPage(window, QSize(1920, 1080));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        RecordsTableWidget *table = page->recordsTable();
        RecordsTreeWidget *tree = table->tree;
        // So many records not read before: their segments follow their rows.
        QTRY_VERIFY_WITH_TIMEOUT(!table->summariesPending(), 20000);
        QTreeWidgetItem *record = table->findItemByPath(opened);
        QVERIFY(record && record->childCount() == 1);
        emit tree->itemClicked(record->child(0), 0);
        QVERIFY(untilOpened(page));
        QTRY_VERIFY_WITH_TIMEOUT(page->experiment() && page->experiment()->isReady(), 20000);
        QVERIFY(windowTraced(page));
        // The analysis side settled: its views' layouts no longer share the page out anew.
        QTest::qWait(300);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(!tree->verticalScrollBar()->isVisible());
        const int before = table->width();

        tree->findItems(QStringLiteral("Ivanov, week of 14 December"), Qt::MatchExactly | Qt::MatchRecursive)
            .value(0)
            ->setExpanded(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(20);
        QVERIFY(tree->verticalScrollBar()->isVisible());
        QVERIFY(kavtest::saveLook(kavtest::grabImage(&window), QStringLiteral("records-page-expanded-folder")));
        QVERIFY2(table->width() > before, qPrintable(QString::number(table->width())));
        verifyCutOnlyWhenFull(tree);
    }

    void programRecordsToldApart_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("theme");
        for (const QSize size : {QSize(1000, 700), QSize(1000, 600), QSize(1280, 720), QSize(1920, 1080)}) {
            for (const char *language : {"en_US", "ru_RU"}) {
                for (bool open : {false, true}) {
                    for (const char *theme : {"light", "dark"}) {
                        QTest::addRow("%dx%d, %s, %s, %s", size.width(), size.height(), language,
                                      open ? "a record open" : "none open", theme)
                            << size << language << open << theme;
                    }
                }
            }
        }
    }

    void programRecordsToldApart()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        QFETCH(bool, open);
        QFETCH(QString, theme);
        QCOMPARE(LanguageContext::setLanguage(language), language); // English again in cleanup()
        const QString folder = m_model->recordsFolder();
        const QString recording = folder + QStringLiteral("Ivanov/");
        const auto remove = qScopeGuard([&] {
            QDir(recording).removeRecursively();
            for (const QString &name : QDir(folder).entryList({QStringLiteral("2026.*")}, QDir::Files))
                QFile::remove(folder + name);
        });
        QVERIFY(QDir().mkpath(recording));
        // Pairs a minute apart, alike to the seconds.
        const QStringList pairs{recording + QStringLiteral("2026.12.16-04.05.33.123.edf"),
                                recording + QStringLiteral("2026.12.16-04.06.33.123.edf"),
                                folder + QStringLiteral("2026.12.16-04.07.33.123.edf"),
                                folder + QStringLiteral("2026.12.16-04.08.33.123.edf")};
        const QString opened = folder + QStringLiteral("2026.12.16-04.09.33.123.edf");
        kavtest::AnalysedRecord analysed;
        analysed.peaks = kavtest::peaksOf(8, {800});
        analysed.segments = {{QStringLiteral("Segment 1"), 0}};
        for (const QString &path : pairs)
            QVERIFY(kavtest::writeAnalysedRecord(path, analysed));
        // A subject and a comment whose widths lie a fraction of a pixel
        // above whole numbers in the application's font.
        analysed.name = QStringLiteral("Rat 12");
        analysed.comment = QStringLiteral("two days, after surgery");
        QVERIFY(kavtest::writeAnalysedRecord(opened, analysed));

        StyleHelper::Instance()->selectTheme(theme);
        QWidget window;
        auto *page = showPage(window, size);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        RecordsTableWidget *table = page->recordsTable();
        RecordsTreeWidget *tree = table->tree;
        tree->findItems(QStringLiteral("Ivanov"), Qt::MatchExactly | Qt::MatchRecursive).value(0)->setExpanded(true);
        if (open) {
            QTreeWidgetItem *record = table->findItemByPath(opened);
            QVERIFY(record && record->childCount() == 1);
            emit tree->itemClicked(record->child(0), 0);
            QVERIFY(untilOpened(page));
            QVERIFY(page->experiment());
            QTRY_VERIFY_WITH_TIMEOUT(page->experiment()->isReady(), 20000);
            QVERIFY(windowTraced(page));
        } else {
            QCOMPARE(table->width(), page->width());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(20);
        const QImage image = kavtest::grabImage(tree->viewport());
        QVERIFY(kavtest::saveLook(kavtest::grabImage(&window),
                                  QStringLiteral("records-page-names-%1-%2x%3-%4%5")
                                      .arg(theme).arg(size.width()).arg(size.height()).arg(language,
                                           open ? QStringLiteral("-open") : QString())));

        QHeaderView *header = tree->header();
        for (int i = 0; i < pairs.size(); i += 2) {
            QTreeWidgetItem *first = table->findItemByPath(pairs.at(i));
            QTreeWidgetItem *second = table->findItemByPath(pairs.at(i + 1));
            QVERIFY(first && second && first != second);
            for (QTreeWidgetItem *row : {first, second}) {
                const QString shown = tree->shownText(row, 0);
                QVERIFY2(shown == row->text(0) || shown.endsWith(row->text(0).right(9)),
                         qPrintable(row->text(0) + QStringLiteral(" shows ") + shown));
            }
            QVERIFY(tree->shownText(first, 0) != tree->shownText(second, 0));
            // What the user sees: the two names' cells, icons left out, are
            // painted differently.
            QRect firstCell = tree->visualRect(tree->indexFromItem(first, 0));
            QRect secondCell = tree->visualRect(tree->indexFromItem(second, 0));
            firstCell.setLeft(firstCell.left() + tree->iconSize().width() + 8);
            secondCell.setLeft(firstCell.left());
            secondCell.setWidth(firstCell.width());
            int differing = 0;
            for (int y = 0; y < std::min(firstCell.height(), secondCell.height()); ++y) {
                for (int x = firstCell.left(); x <= firstCell.right() && x < image.width(); ++x)
                    differing += image.pixel(x, firstCell.top() + y) != image.pixel(x, secondCell.top() + y);
            }
            QVERIFY2(differing > 10, qPrintable(pairs.at(i)));
        }
        verifyCutOnlyWhenFull(tree);
        if (QTest::currentTestFailed())
            return;

        // Where a name is cut, hovering shows it whole; a whole one shows
        // no tooltip.
        QTreeWidgetItem *row = table->findItemByPath(pairs.first());
        header->resizeSection(0, 120);
        QVERIFY(tree->shownText(row, 0) != row->text(0));
        const QPoint at = tree->visualRect(tree->indexFromItem(row, 0)).center();
        QHelpEvent hover(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree->viewport(), &hover);
        QTRY_COMPARE(QToolTip::text(), row->text(0));
        QToolTip::hideText();
        header->resizeSection(0, 400);
        QCOMPARE(tree->shownText(row, 0), row->text(0));
        QHelpEvent again(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree->viewport(), &again);
        QTRY_VERIFY(QToolTip::text().isEmpty());
    }

    // The notice the page gives in place of an analysis: an annotation-only
    // record, and a record whose channel gives no R peaks. Written in the
    // page's text colour beside an accent bar, whole, in every theme.
    void noticeLook_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("builtIn");
        QTest::addColumn<QString>("record");
        for (const char *record : {"hypnogram", "flat"}) {
            QTest::addRow("%s, light", record) << "light" << "light" << record;
            QTest::addRow("%s, dark", record) << "dark" << "light" << record;
            QTest::addRow("%s, dark, built fresh", record) << "dark" << "dark" << record;
        }
    }

    void noticeLook()
    {
        QFETCH(QString, theme);
        QFETCH(QString, builtIn);
        QFETCH(QString, record);
        const QString path = m_model->recordsFolder() + record + QStringLiteral(".edf");
        if (!QFileInfo::exists(path)) {
            const bool hypnogram = record == QLatin1String("hypnogram");
            EDFWriter writer(path, hypnogram ? QList<QString>{} : QList<QString>{QStringLiteral("Flat")},
                             hypnogram ? 1 : 360, {}, {});
            QVERIFY(writer.isFileOpen());
            if (hypnogram) {
                for (int i = 0; i < 12; ++i)
                    writer.addAnnotation(QStringLiteral("Sleep stage 2"), i * 80, 80);
            } else {
                QVERIFY(writer.writeData(QList<QList<float>>{QList<float>(60 * 360, 0.0f)}));
            }
            QVERIFY(writer.close(true));
        }
        StyleHelper::Instance()->selectTheme(builtIn);
        QWidget window;
        window.setObjectName(QStringLiteral("winbg"));
        window.setAttribute(Qt::WA_StyledBackground);
        auto *layout = new QGridLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *page = new PageKavrolinthViewRecord(m_model.get());
        layout->addWidget(page);
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        page->openFile(path);
        QVERIFY(untilOpened(page));
        QVERIFY(page->experiment());
        QTRY_VERIFY_WITH_TIMEOUT(page->experiment()->isReady(), 20000);
        QVERIFY(windowTraced(page));
        auto *notice = page->findChild<QLabel *>(QStringLiteral("analysisNotice"));
        QTRY_VERIFY(notice->isVisibleTo(page));
        QVERIFY(notice->text().contains(QStringLiteral("\u201c") + record + QStringLiteral(".edf\u201d")));

        StyleHelper::Instance()->selectTheme(theme);
        QTest::qWait(50);
        const QImage image = kavtest::grabImage(&window);
        const QString name = QStringLiteral("records-page-notice-%1-%2%3")
                                 .arg(record, theme,
                                      builtIn == theme && theme == QLatin1String("dark") ? QStringLiteral("-fresh")
                                                                                          : QString());
        QVERIFY(kavtest::saveLook(image, name));

        // Every line of the text inside the label, none cut at its foot.
        QVERIFY(notice->height() >= notice->heightForWidth(notice->width()));
        const QRect area(notice->mapTo(&window, QPoint()), notice->size());
        const QColor background = kavtest::pixelAt(image, area.right() - 1, area.bottom() - 1);
        const QColor text = StyleHelper::ThemeColor(QStringLiteral("--n-text"));
        QVERIFY2(qAbs(qGray(text.rgb()) - qGray(background.rgb())) > 100,
                 qPrintable(text.name() + " on " + background.name()));
        QVERIFY(kavtest::inkCount(image, area.adjusted(1, 1, -1, -1), background) > 300);
        // The notice sits below the record's facts, not lost in the page's height.
        auto *facts = page->findChild<QLabel *>(QStringLiteral("recordInfoLabel"));
        const int factsBottom = facts->mapTo(&window, QPoint(0, facts->height())).y();
        QVERIFY2(area.top() - factsBottom < 30, qPrintable(QString::number(area.top() - factsBottom)));
        // The accent bar at its left.
        const QColor accent = StyleHelper::ThemeColor(QStringLiteral("--n-accent"));
        auto *barWidget = page->findChild<QWidget *>(QStringLiteral("analysisNoticeBar"));
        QVERIFY(barWidget && barWidget->isVisibleTo(page));
        const QPoint barAt = barWidget->mapTo(&window, QPoint(1, barWidget->height() / 2));
        const QColor bar = kavtest::pixelAt(image, barAt.x(), barAt.y());
        QVERIFY2(qAbs(bar.red() - accent.red()) + qAbs(bar.green() - accent.green())
                         + qAbs(bar.blue() - accent.blue()) < 60,
                 qPrintable(bar.name() + " against " + accent.name()));
        // A record without a signal draws no empty views; a flat one shows its signal.
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("analysisSplitter"))->isVisibleTo(page),
                 record != QLatin1String("hypnogram"));
    }

    // The notice of a written export beside the bar's controls or on a line
    // of its own, its whole text in view in the window's first-start and a
    // laptop's size, in both languages; never over the controls.
    // A subject of 5000 characters without a space and a comment of 5000:
    // every widget that shows them (the record's line at the head of the
    // analysis, the recalculation menu with their editors) keeps within
    // the screen, the menu's buttons whole and written, each text's
    // beginning shown ending in an ellipsis and whole in its tooltip.
    void longFreeTextsStayOnTheScreen_data()
    {
        lookColumns();
        QTest::newRow("light, small window") << "light" << "light" << QSize(1280, 720) << "en_US";
        QTest::newRow("dark, small window, Russian") << "dark" << "light" << QSize(1280, 720) << "ru_RU";
        QTest::newRow("dark, built fresh, first-start window") << "dark" << "dark" << QSize(1000, 700) << "en_US";
    }
    void longFreeTextsStayOnTheScreen()
    {
        const LookRow row = lookRow();
        QCOMPARE(LanguageContext::setLanguage(row.language), row.language); // English again in cleanup()
        const QString path = m_model->recordsFolder() + QStringLiteral("long-texts.edf");
        const auto remove = qScopeGuard([path] {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral(".settings"));
        });
        kavtest::AnalysedRecord analysed;
        analysed.peaks = kavtest::peaksOf(8, {800});
        analysed.segments = {{QStringLiteral("Segment 1"), 0}};
        analysed.name = QString(5000, QLatin1Char('S'));
        analysed.comment = QStringLiteral("comment ").repeated(625);
        QVERIFY(kavtest::writeAnalysedRecord(path, analysed));

        QWidget window;
        auto *page = showOpened(window, row, path);
        QVERIFY(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(20);
        QVERIFY(kavtest::saveLook(kavtest::grabImage(&window), lookName("long-texts", row)));
        const QRect screen = window.screen()->availableGeometry();
        const auto within = [&screen](QWidget *widget) {
            const QString which = widget->objectName().isEmpty()
                                      ? QString::fromLatin1(widget->metaObject()->className())
                                      : widget->objectName();
            return QStringLiteral("%1: %2 px asked, %3 px shown, on %4 px")
                .arg(which)
                .arg(widget->sizeHint().width())
                .arg(widget->width())
                .arg(screen.width())
                .toLocal8Bit();
        };
        auto *patient = page->findChild<QLabel *>(QStringLiteral("patientLabel"));
        QVERIFY(patient->isVisibleTo(page));
        QVERIFY2(patient->sizeHint().width() <= screen.width(), within(patient).constData());

        auto *recalc = page->findChild<QPushButton *>(QStringLiteral("recalcButton"));
        QMenu *menu = recalc->menu();
        menu->popup(recalc->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const auto hideMenu = qScopeGuard([menu] { menu->hide(); });
        const QImage menuImage = kavtest::grabImage(menu);
        QVERIFY(kavtest::saveLook(menuImage, lookName("long-texts-recalculation", row)));
        QVERIFY2(menu->width() <= screen.width(), within(menu).constData());
        QVERIFY(screen.contains(menu->geometry()));
        const QRect inMenu = menu->rect();
        for (const char *name : {"recalculateButton", "saveChangesButton"}) {
            auto *button = menu->findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY2(button && button->isVisible(), name);
            const QRect area(button->mapTo(menu, QPoint()), button->size());
            QVERIFY2(inMenu.contains(area), name);
            QVERIFY2(button->width() >= button->minimumSizeHint().width(), name);
            QVERIFY2(kavtest::inkCount(menuImage, area.adjusted(2, 2, -2, -2),
                                       kavtest::pixelAt(menuImage, area.left() + 2, area.top() + 2))
                         > 30,
                     name);
        }
        auto *properties = menu->findChild<PropertyListControl *>();
        QVERIFY(properties);
        for (const char *name : {"PatientName", "PatientComment"}) {
            auto *view = qobject_cast<BasePropertyView *>(properties->getWidgetInfo(QString::fromLatin1(name)).editor);
            QVERIFY2(view, name);
            QWidget *editor = view->getEditor();
            QVERIFY2(inMenu.contains(QRect(editor->mapTo(menu, QPoint()), editor->size())), within(editor).constData());
            QVERIFY2(editor->sizeHint().width() <= screen.width() / 2, within(editor).constData());
            // Its tooltip shows the text's beginning, wholly on the screen.
            QString problem;
            QString shown = kavtest::askedTooltip(editor, editor->rect().center(), &problem);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            shown.removeIf([](QChar c) { return c.isSpace(); });
            const QString expected = QString::fromLatin1(name) == QLatin1String("PatientName")
                                         ? QStringLiteral("SSSSSSSSSSSSSSSSSSSS")
                                         : QStringLiteral("commentcommentcomment");
            QVERIFY2(shown.startsWith(expected), qPrintable(shown.left(40)));
            QToolTip::hideText();
            QTRY_VERIFY(!kavtest::shownTooltipLabel());
        }
    }

    void exportNoticeWhole_data()
    {
        lookColumns();
        QTest::newRow("light, first-start window") << "light" << "light" << QSize(1000, 700) << "en_US";
        QTest::newRow("dark, first-start window, Russian") << "dark" << "light" << QSize(1000, 700) << "ru_RU";
        QTest::newRow("light, small window, Russian") << "light" << "light" << QSize(1280, 720) << "ru_RU";
        QTest::newRow("dark, built fresh, small window") << "dark" << "dark" << QSize(1280, 720) << "en_US";
        QTest::newRow("light, large window, Russian") << "light" << "light" << QSize(1920, 1080) << "ru_RU";
    }
    void exportNoticeWhole()
    {
        const LookRow row = lookRow();
        QCOMPARE(LanguageContext::setLanguage(row.language), row.language); // English again in cleanup()
        StyleHelper::Instance()->selectTheme(row.builtIn);
        QWidget window;
        auto *page = showPage(window, row.size);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Opened from its segment, as a user does: the offset row takes its
        // room in the bar too.
        RecordsTableWidget *table = page->recordsTable();
        table->tree->expandAll();
        QTreeWidgetItem *record = table->findItemByPath(m_record);
        QVERIFY(record && record->childCount() == 1);
        emit table->tree->itemClicked(record->child(0), 0);
        QVERIFY(untilOpened(page));
        QVERIFY(page->experiment());
        QTRY_VERIFY_WITH_TIMEOUT(page->experiment()->isReady(), 120000);
        QVERIFY(windowTraced(page));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("offsetSpinBox"))->isVisibleTo(page));
        StyleHelper::Instance()->selectTheme(row.theme);
        RecordingDesktopServices desktop;
        desktop.setOpenUrlSucceeds(false);
        ExportNotice::announce(m_model->recordsFolder() + QStringLiteral("mitdb-100 report.pdf"));
        QTest::qWait(50);
        const QImage image = kavtest::grabImage(&window);
        QVERIFY(kavtest::saveLook(image, lookName("export-notice", row)));

        auto *notice = page->findChild<QLabel *>(QStringLiteral("exportStatus"));
        QVERIFY(notice->isVisibleTo(page));
        QCOMPARE(notice->text(), QCoreApplication::translate("PageKavrolinthViewRecord",
                                                             "Exported to %1, which no program opened")
                                     .arg(QStringLiteral("mitdb-100 report.pdf")));
        const QRect box = notice->contentsRect();
        const int flags = int(notice->alignment()) | (notice->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect needed = notice->fontMetrics().boundingRect(box, flags, notice->text());
        QVERIFY2(box.contains(needed), qPrintable(QStringLiteral("%1 x %2 px needed, %3 x %4 px given")
                                                      .arg(needed.width()).arg(needed.height())
                                                      .arg(box.width()).arg(box.height())));
        const auto inWindow = [&window](QWidget *widget) {
            return QRect(widget->mapTo(&window, QPoint()), widget->size());
        };
        const QRect area = inWindow(notice);
        QVERIFY(inWindow(page->findChild<QWidget *>(QStringLiteral("bottomBar"))).contains(area));
        // Not by widening the page past its window (a maximised one cuts it).
        QCOMPARE(window.size(), row.size);
        QVERIFY(QRect(QPoint(), row.size).contains(area));
        for (const char *control : {"exportButton", "recalcButton", "offsetSpinBox"}) {
            auto *widget = page->findChild<QWidget *>(QString::fromLatin1(control));
            QVERIFY2(widget, control);
            QVERIFY2(!widget->isVisibleTo(page) || !inWindow(widget).intersects(area), control);
        }
        QVERIFY(kavtest::inkCount(image, area, kavtest::pixelAt(image, area.left(), area.top())) > 100);
    }

    void filteringLook_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("builtIn");
        QTest::newRow("light") << "light" << "light";
        QTest::newRow("dark") << "dark" << "light";
        QTest::newRow("dark, built fresh") << "dark" << "dark";
    }

    // A record with filters set: its filtered copy is written while the page
    // stays live, and the bar says so.
    void filteringLook()
    {
        QFETCH(QString, theme);
        QFETCH(QString, builtIn);
        const QString record = m_model->recordsFolder() + QStringLiteral("mitdb-100-filtered-%1%2.edf")
                                                              .arg(theme, builtIn);
        QVERIFY(QFile::copy(m_record, record));
        QVERIFY(kavtest::writeFileContent(record + QStringLiteral(".settings"),
                                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n"
                                          "<HPF>0.5</HPF>\n<LPF>40</LPF>\n</Experiment>\n"));
        StyleHelper::Instance()->selectTheme(builtIn);
        QWidget window;
        auto *page = showPage(window, QSize(1600, 900));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        StyleHelper::Instance()->selectTheme(theme);

        page->openFile(record);
        QVERIFY(untilOpened(page));
        QVERIFY(page->experiment());
        QVERIFY(page->experiment()->isFiltering());
        auto *progress = page->findChild<QProgressBar *>(QStringLiteral("detectionProgress"));
        QVERIFY(progress->isVisibleTo(page));
        QVERIFY(progress->text().startsWith(QStringLiteral("Filtering the record: ")));
        // Laid out, but the worker's news not yet taken: the bar as it shows
        // while the copy is written.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        progress->setValue(40);
        const QImage image = kavtest::grabImage(&window);
        QString name = QStringLiteral("records-page-filtering-%1").arg(theme);
        if (theme != builtIn)
            name += QStringLiteral("-after-light");
        QVERIFY(kavtest::saveLook(image, name));
        const QRect bar(progress->mapTo(&window, QPoint()), progress->size());
        QVERIFY(bar.width() >= progress->minimumSizeHint().width());
        const QColor under = kavtest::pixelAt(image, bar.left() - 2, bar.center().y());
        QVERIFY(kavtest::inkCount(image, bar.adjusted(2, 2, -2, -2), under) > 200);

        QTRY_VERIFY_WITH_TIMEOUT(page->experiment()->isReady(), 120000);
        QVERIFY(windowTraced(page));
        QTRY_VERIFY(!progress->isVisibleTo(page));
        QVERIFY(page->experiment()->rrValid.size() > 2000);
        auto *label = page->findChild<QLabel *>(QStringLiteral("recordInfoLabel"));
        QVERIFY2(label->text().contains(QStringLiteral("LP2=40 Hz")), qPrintable(label->text()));
    }

private:
    struct LookRow
    {
        QString theme;
        QString builtIn;
        QSize size;
        QString language;
    };
    // The row of lookColumns() the test function runs with.
    static LookRow lookRow()
    {
        const auto value = [](const char *name, auto type) {
            return *static_cast<decltype(type) *>(QTest::qData(name, qMetaTypeId<decltype(type)>()));
        };
        return {value("theme", QString()), value("builtIn", QString()), value("size", QSize()),
                value("language", QString())};
    }

    static void lookColumns()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("builtIn");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
    }

    // records-page-<what>-<theme>[-fresh|-after-dark]-<width>[-<language>]
    static QString lookName(const char *what, const LookRow &row)
    {
        const bool dark = row.theme == QLatin1String("dark");
        const QString built = row.builtIn == row.theme ? (dark ? QStringLiteral("-fresh") : QString())
                                                       : (dark ? QString() : QStringLiteral("-after-dark"));
        QString name = QStringLiteral("records-page-%1-%2%3-%4")
                           .arg(QLatin1String(what), row.theme, built)
                           .arg(row.size.width());
        if (row.language != QLatin1String("en_US"))
            name += QStringLiteral("-") + row.language;
        return name;
    }

    // A cell of the rows in view is cut only where the columns fill the
    // view, and the check boxes are in view.
    static void verifyCutOnlyWhenFull(RecordsTreeWidget *tree)
    {
        QHeaderView *header = tree->header();
        const int columns = header->sectionViewportPosition(3) + header->sectionSize(3);
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (tree->visualItemRect(*it).isEmpty())
                continue;
            for (int column : {0, 1, 2}) {
                if (tree->shownText(*it, column) != (*it)->text(column))
                    QVERIFY2(columns >= tree->viewport()->width() - 1,
                             qPrintable((*it)->text(column) + QStringLiteral(" cut with %1 px of %2 filled")
                                            .arg(columns).arg(tree->viewport()->width())));
            }
        }
        QVERIFY(columns <= tree->viewport()->width());
    }

    // The check boxes' column ends inside the tree's view; where the window
    // has the room, each column's caption is whole, and written so.
    static void verifyTreeColumns(QWidget &window, const QImage &image, QTreeWidget *tree, bool wholeCaptions)
    {
        QTreeWidgetItem *captions = tree->headerItem();
        QHeaderView *header = tree->header();
        QVERIFY(header->sectionViewportPosition(3) + header->sectionSize(3) <= tree->viewport()->width());
        if (!wholeCaptions)
            return;
        for (int column : {0, 1, 2}) {
            const QString full = captions->data(column, Qt::UserRole).toString();
            QCOMPARE(captions->text(column), full);
            const QRect section(header->mapTo(&window, QPoint(header->sectionViewportPosition(column), 0)),
                                QSize(header->sectionSize(column), header->height()));
            const QRect ink = kavtest::inkBounds(image, section.adjusted(2, 2, -2, -2),
                                                 kavtest::pixelAt(image, section.left() + 3, section.top() + 2), 60);
            QVERIFY2(ink.width() >= header->fontMetrics().horizontalAdvance(full) * 4 / 5,
                     qPrintable(QStringLiteral("%1: %2 px").arg(full).arg(ink.width())));
        }
    }

    // Six EEG-named channels of a few minutes of record 100, written once.
    QString sixChannelRecord()
    {
        const QString path = m_model->recordsFolder() + QStringLiteral("six-channels.edf");
        if (QFileInfo::exists(path))
            return path;
        EDFDataProvider source(m_record);
        if (!source.isValid())
            return QString();
        const QList<float> samples = source.getSingleChannelDataSamples(0, 0, 360 * 240);
        const QList<QString> names{QStringLiteral("O1"), QStringLiteral("O2"), QStringLiteral("P3"),
                                   QStringLiteral("P4"), QStringLiteral("C3"), QStringLiteral("C4")};
        EDFWriter writer(path, names, 360, {}, {});
        if (!writer.isFileOpen() || !writer.writeData(QList<QList<float>>(names.size(), samples)) || !writer.close(true))
            return QString();
        return path;
    }

    // The page alone in a window of the application's background, shown.
    PageKavrolinthViewRecord *showPage(QWidget &window, QSize size)
    {
        window.setObjectName(QStringLiteral("winbg"));
        window.setAttribute(Qt::WA_StyledBackground);
        auto *layout = new QGridLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *page = new PageKavrolinthViewRecord(m_model.get());
        layout->addWidget(page);
        window.resize(size);
        window.show();
        return page;
    }

    // The page in `window` as the row builds it, `record` opened on it with
    // its analysis ready, in the row's theme; null where that fails.
    PageKavrolinthViewRecord *showOpened(QWidget &window, const LookRow &row, const QString &record)
    {
        StyleHelper::Instance()->selectTheme(row.builtIn);
        auto *page = showPage(window, row.size);
        if (!QTest::qWaitForWindowExposed(&window))
            return nullptr;
        page->openFile(record);
        if (!untilOpened(page) || !page->experiment()
            || !QTest::qWaitFor([page] { return page->experiment()->isReady(); }, 120000) || !windowTraced(page))
            return nullptr;
        StyleHelper::Instance()->selectTheme(row.theme);
        return page;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<DravisoneModel> m_model;
    QString m_record;
    QString m_second;
    bool m_firstOpening = true;
};

QTEST_MAIN(tst_RecordsPageLook)
#include "tst_RecordsPageLook.moc"
