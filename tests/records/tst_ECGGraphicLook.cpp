#include <QtTest>

#include "BackgroundWork.h"
#include "DravisoneSettings.h"
#include "ECGGraphic.h"
#include "ECGGraphicSettingsButton.h"
#include "EDFDataProvider.h"
#include "GeneralDataGraphic.h"
#include "GeneralDataProvider.h"
#include "GraphicScaleSettingsWidget.h"
#include "LanguageContext.h"
#include "Latch.h"
#include "ScriptedRecordsDialogs.h"
#include "Screenful.h"
#include "SlowRecordReads.h"
#include "SyntheticDataProvider.h"
#include "support/PanelTestSupport.h"

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidgetAction>

#include <optional>

// The ECG view showing MIT-BIH record 100 with its detected peaks, its context
// menus and its scale controls, in English, rendered in the light theme, in
// the dark one after a live switch and built fresh in the dark one, to
// ecg-<part>-<theme>.png beside the test program for a person to look at; the
// pixels that carry the trace, the peaks, the labels and the icons are checked.
class tst_ECGGraphicLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void view_data() { themes(); }
    void view();
    void viewWhileReading_data() { themes(); }
    void viewWhileReading();
    void rows_data() { themes(); }
    void rows();
    void lowRows_data() { themes(); }
    void lowRows();
    void menus_data() { themes(); }
    void menus();
    void scaleControls_data() { themes(); }
    void scaleControls();

private:
    static void themes();
    // Built in the light theme and switched live, or built in the theme.
    static void enterTheme(const QString &theme, bool fresh)
    {
        StyleHelper::Instance()->selectTheme(fresh ? theme : QStringLiteral("light"));
    }
    static void switchTo(const QString &theme)
    {
        StyleHelper::Instance()->selectTheme(theme);
        QCoreApplication::processEvents();
    }
    static QString fileName(const char *part, const QString &theme, bool fresh)
    {
        return QStringLiteral("ecg-%1-%2%3").arg(QLatin1String(part), theme, fresh ? QStringLiteral("-fresh") : QString());
    }
    // The view as the records page shows it (the page's default scales, the
    // ECG channel highlighted), shown in the theme it is built in; null when
    // it does not show.
    // Unless told not to, once the samples of its window are in.
    std::unique_ptr<ECGGraphic> shownView(const QString &theme, bool fresh, bool withSamples = true);

    QTemporaryDir m_dir;
    std::unique_ptr<Experiment> m_experiment;
    DravisoneSettings m_settings;
};

namespace {

// What a 96 dpi screen gives; the offscreen screen's own figure is arbitrary.
constexpr double kScreenDotsPerMm = 96 / 25.4;

bool inRussian(const QString &text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// Every text of the menu and its submenus, one per line.
QStringList menuEntryTexts(const QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts.append(action->text());
        if (action->menu())
            texts += menuEntryTexts(action->menu());
    }
    return texts;
}

// Shown at a fixed place, grabbed and saved; the menu stays open.
QImage showMenuAt(QMenu *menu, const QString &file)
{
    menu->popup(QPoint(40, 40));
    if (!QTest::qWaitForWindowExposed(menu))
        return {};
    QCoreApplication::processEvents();
    const QImage image = kavtest::grabImage(menu);
    kavtest::saveLook(image, file);
    return image;
}

// The colour of the icon's most opaque pixel.
QRgb inkOf(const QIcon &icon)
{
    const QImage image = icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > qAlpha(best))
                best = image.pixel(x, y);
    return best;
}

// Each entry with an icon shows ink in its icon's place, each entry's text
// fits the menu, and no text is in Russian.
void checkMenuLook(QMenu *menu, const QImage &image)
{
    const QColor background = kavtest::pixelAt(image, image.width() - 3, image.height() / 2);
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        QVERIFY2(!inRussian(action->text()), qPrintable(action->text()));
        const QRect row = menu->actionGeometry(action);
        // Right of the icon, left of a submenu's arrow.
        const int arrow = action->menu() ? row.height() : 4;
        const QRect text = kavtest::inkBounds(image, row.adjusted(row.height() + 4, 2, -arrow, -2), background, 60);
        QVERIFY2(!text.isEmpty(), qPrintable(action->text()));
        const int wanted = menu->fontMetrics().horizontalAdvance(action->text());
        QVERIFY2(text.width() <= wanted + 4 && row.width() > wanted, qPrintable(action->text()));
        if (!action->icon().isNull()) {
            // The icon sits at the left of the row, before the text.
            const QRect icon(row.left(), row.top() + 2, row.height(), row.height() - 4);
            QVERIFY2(kavtest::inkCount(image, icon, background, 60) > 10,
                     qPrintable(QStringLiteral("no icon: ") + action->text()));
            // Drawn in the ink of the theme now shown, whatever theme the
            // first menu of the process was opened in.
            const int ink = qGray(inkOf(action->icon()));
            QVERIFY2(StyleHelper::Instance()->isDark() ? ink > 200 : ink < 100,
                     qPrintable(action->text() + QStringLiteral(": ink ") + QString::number(ink)));
        }
    }
}

} // namespace

void tst_ECGGraphicLook::initTestCase()
{
    LanguageContext::UseFilesInRootDir = false;
    QVERIFY(kavtest::useApplicationLook());
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
    QVERIFY(m_dir.isValid());
    m_experiment = kavtest::openRecord100(m_dir.path(), KavrolinthCommon::MS);
    QVERIFY(m_experiment);
    QVERIFY(m_experiment->peaks.size() > 2000);
}

void tst_ECGGraphicLook::themes()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("fresh");
    QTest::newRow("light") << "light" << false;
    QTest::newRow("dark") << "dark" << false;
    QTest::newRow("dark, built fresh") << "dark" << true;
}

std::unique_ptr<ECGGraphic> tst_ECGGraphicLook::shownView(const QString &theme, bool fresh, bool withSamples)
{
    enterTheme(theme, fresh);
    auto view = std::make_unique<ECGGraphic>();
    view->resize(1200, 420);
    view->graph()->setDotsPerMillimetre(kScreenDotsPerMm);
    view->setExperiment(m_experiment.get());
    view->updateMarkers();
    view->setChannel(0);
    view->setHorizontalScale(float(m_settings.getVisualXOfflineMMPerSecond()));
    view->setVerticalScale(1.0f / std::max(0.0001f, float(m_settings.getVisualYOfflineScaleuVPerMM())));
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    // The window's samples, read on a worker.
    if (withSamples && !QTest::qWaitFor([&view] { return view->graph()->hasWindowSamples(); }, 20000))
        return nullptr;
    return view;
}

void tst_ECGGraphicLook::view()
{
    QFETCH(QString, theme);
    QFETCH(bool, fresh);
    std::unique_ptr<ECGGraphic> view = shownView(theme, fresh);
    QVERIFY(view);
    // A peak a few seconds into the record, selected as a click on the
    // intervallogram would.
    view->selectPeak(12);
    switchTo(theme);
    QVERIFY(QTest::qWaitFor([&view] { return view->graph()->hasWindowSamples(); }, 20000));
    const QImage image = kavtest::grabImage(view.get());
    kavtest::saveLook(image, fileName("view", theme, fresh));

    GeneralDataGraphic *graph = view->graph();
    const QColor background = kavtest::themeColour("--n-bg");
    const QColor text = kavtest::themeColour("--n-text");
    const int height = graph->height() - graph->scrollBar()->height();
    GeneralDataProvider *provider = graph->dataProvider();
    const int rows = provider->getChannelCount();
    QVERIFY(rows >= 1);
    const int rowHeight = height / rows;
    QCOMPARE(kavtest::pixelAt(image, 3, 3), background);

    // The ECG in the signal colour across the whole width.
    const QRect ecg = kavtest::colourBounds(image, QColor("#CC4444"), 24, QRect(0, 0, image.width(), height));
    QVERIFY2(ecg.width() > image.width() * 9 / 10, qPrintable(QDebug::toString(ecg)));
    QVERIFY(ecg.top() < rowHeight);

    // Every peak in view: a line through the whole height and an "R" beside
    // its top, the selected one in its own colour, both standing out from
    // the background as drawn.
    const double rate = provider->getSamplingRate();
    const QColor markerPen = graph->colours().marker;
    const QColor selectedPen = graph->colours().selectedMarker;
    if (theme == QLatin1String("light")) {
        QCOMPARE(markerPen, QColor("#115599"));
        QCOMPARE(selectedPen, QColor("#821EB0"));
    }
    int shown = 0;
    for (qsizetype i = 0; i < m_experiment->peaks.size(); ++i) {
        const qint64 sample = std::lround(rate * int(m_experiment->peaks.at(i)) / 1000.0);
        const int x = graph->sampleToX(sample);
        if (x < 0 || x >= image.width() - 12)
            continue;
        ++shown;
        const QColor pen = i == 12 ? selectedPen : markerPen;
        const QRect line = kavtest::colourBounds(image, pen, 0, QRect(x, 0, 1, height));
        const QColor drawn = kavtest::pixelAt(image, x, line.center().y());
        QVERIFY2(StyleHelper::ContrastRatio(drawn, background) >= 3.0,
                 qPrintable(drawn.name() + QStringLiteral(" on ") + background.name()));
        QVERIFY2(line.height() > height * 3 / 4, qPrintable(QStringLiteral("peak %1 at x %2").arg(i).arg(x)));
        QVERIFY2(!kavtest::colourBounds(image, pen, 60, QRect(x + 2, 0, 10, 16)).isEmpty(),
                 qPrintable(QStringLiteral("no label at peak %1").arg(i)));
    }
    QVERIFY2(shown >= 5, qPrintable(QString::number(shown)));

    // Channel names above each row's baseline and the time under every
    // second line, in the theme's text colour.
    const QFontMetrics metrics(graph->font());
    for (int row = 0; row < rows; ++row) {
        const int baseline = rowHeight / 2 + row * rowHeight - 2;
        const QRect name(2, baseline - metrics.ascent(), metrics.horizontalAdvance(provider->getChannelNames().at(row)),
                         metrics.ascent());
        QVERIFY2(kavtest::inkCount(image, name, background, 60) > 10, qPrintable(provider->getChannelNames().at(row)));
    }
    const QRect times = kavtest::colourBounds(image, text, 90, QRect(0, height - metrics.height(), image.width(), metrics.height()));
    QVERIFY2(times.width() > image.width() * 3 / 4, qPrintable(QDebug::toString(times)));

    // The grid and the scroll bar under the graph.
    QVERIFY(!kavtest::colourBounds(image, kavtest::themeColour("--n-grid-line"), 0).isEmpty());
    QVERIFY(graph->scrollBar()->isVisible());
    QCOMPARE(graph->scrollBar()->geometry().bottom(), graph->height() - 1);
    QVERIFY(graph->scrollBar()->maximum() > 1000 * 1000);
}

// The view before the samples of its window are in (its reads held): the
// background, the grid, the seconds, the names and the peaks' markers, and
// no trace at all, not even of another window; then the trace as it comes.
void tst_ECGGraphicLook::viewWhileReading()
{
    QFETCH(QString, theme);
    QFETCH(bool, fresh);
    kavtest::Latch disk;
    std::optional<recordstest::SlowRecordReads> held;
    held.emplace([&disk] { disk.hold(); });
    auto unheld = qScopeGuard([&disk, &held] {
        disk.open();
        BackgroundWork::settleAbandoned();
        held.reset();
    });
    std::unique_ptr<ECGGraphic> view = shownView(theme, fresh, false);
    QVERIFY(view);
    // With the event loop running: a read of a window the view left while
    // it was laid out makes way for the next.
    QVERIFY(QTest::qWaitFor([&disk] { return disk.holding(); }, 20000));
    switchTo(theme);
    GeneralDataGraphic *graph = view->graph();
    QVERIFY(!graph->hasWindowSamples());
    const QImage reading = kavtest::grabImage(view.get());
    kavtest::saveLook(reading, fileName("view-reading", theme, fresh));
    const int height = graph->height() - graph->scrollBar()->height();
    const QRect traces(0, 0, reading.width(), height);
    const QColor background = kavtest::themeColour("--n-bg");
    QCOMPARE(kavtest::pixelAt(reading, 3, 3), background);
    QVERIFY(kavtest::colourBounds(reading, QColor("#CC4444"), 24, traces).isEmpty());
    QVERIFY(!kavtest::colourBounds(reading, graph->colours().marker, 0, traces).isEmpty());
    QVERIFY(!kavtest::colourBounds(reading, kavtest::themeColour("--n-grid-line"), 0).isEmpty());
    const QFontMetrics metrics(graph->font());
    const QString name = graph->dataProvider()->getChannelNames().at(0);
    const int rowHeight = height / graph->dataProvider()->getChannelCount();
    QVERIFY(kavtest::inkCount(reading, QRect(2, rowHeight / 2 - 2 - metrics.ascent(), metrics.horizontalAdvance(name),
                                             metrics.ascent()),
                              background, 60)
            > 10);

    disk.open();
    QVERIFY(QTest::qWaitFor([graph] { return graph->hasWindowSamples(); }, 20000));
    const QImage read = kavtest::grabImage(view.get());
    kavtest::saveLook(read, fileName("view-read", theme, fresh));
    const QRect ecg = kavtest::colourBounds(read, QColor("#CC4444"), 24, traces);
    QVERIFY2(ecg.width() > read.width() * 9 / 10, qPrintable(QDebug::toString(ecg)));
    // The window's thread drew all along and never stood in a held read
    // beyond one screen of the record.
    const auto *record = qobject_cast<const EDFDataProvider *>(graph->dataProvider());
    QVERIFY(record);
    const qint64 screenful = recordstest::screenfulBytes(*graph, *record);
    const recordstest::SlowRecordReads::Tally reads = recordstest::SlowRecordReads::tally();
    QVERIFY2(reads.windowBytes <= screenful, qPrintable(reads.text() + QStringLiteral(", a screen %1").arg(screenful)));
    QVERIFY(reads.workerReads > 0);
}

// Three rows of one record, the middle one highlighted as the records page
// highlights the ECG channel: each row's name is readable above its trace,
// the others are dimmed.
// Six channels in a low view: every name whole inside its own row, the
// first one not cut by the view's top.
void tst_ECGGraphicLook::lowRows()
{
    QFETCH(QString, theme);
    QFETCH(bool, fresh);
    recordstest::SyntheticDataProvider record(360, 6, 60);
    std::unique_ptr<ECGGraphic> view = shownView(theme, fresh);
    QVERIFY(view);
    view->setExperiment(nullptr);
    view->resize(900, 170);
    GeneralDataGraphic *graph = view->graph();
    graph->setDataProvider(&record);
    switchTo(theme);
    QCoreApplication::processEvents();
    const QImage image = kavtest::grabImage(view.get());
    kavtest::saveLook(image, fileName("low-rows", theme, fresh));
    const int rowHeight = (graph->height() - graph->scrollBar()->height()) / 6;
    const QFontMetrics metrics(graph->font());
    const QPoint origin = graph->mapTo(view.get(), QPoint());
    for (int row = 0; row < 6; ++row) {
        const QString name = record.getChannelNames().at(row);
        const QRect band(origin.x(), origin.y() + row * rowHeight, metrics.horizontalAdvance(name) + 4, rowHeight);
        const QRect ink = kavtest::colourBounds(image, kavtest::themeColour("--n-text"), 60, band);
        QVERIFY2(ink.top() > band.top() && ink.height() >= metrics.capHeight() - 1,
                 qPrintable(QStringLiteral("%1: %2").arg(name, QDebug::toString(ink))));
    }
}

void tst_ECGGraphicLook::rows()
{
    QFETCH(QString, theme);
    QFETCH(bool, fresh);
    const QList<float> ecg = m_experiment->dataProvider()->getSingleChannelDataSamples(0, 0, -1);
    recordstest::SyntheticDataProvider record(360, 3, ecg.size() / 360.0);
    record.value = [&ecg](int channel, qint64 sample) { return ecg.value(sample) * (channel == 1 ? 1.0f : 0.6f); };
    std::unique_ptr<ECGGraphic> view = shownView(theme, fresh);
    QVERIFY(view);
    view->setExperiment(nullptr);
    GeneralDataGraphic *graph = view->graph();
    graph->setDataProvider(&record);
    graph->setHighlightedChannel(1);
    graph->setVerticalScale(1.0f / 100);
    switchTo(theme);
    const QImage image = kavtest::grabImage(view.get());
    kavtest::saveLook(image, fileName("rows", theme, fresh));

    const QColor background = kavtest::themeColour("--n-bg");
    const int rowHeight = (graph->height() - graph->scrollBar()->height()) / 3;
    const QFontMetrics metrics(graph->font());
    const QColor dimmed = graph->colours().dimmedChannel;
    // The dimmed traces stand out less from the background than the ECG.
    auto distance = [&background](const QColor &c) {
        return qAbs(qGray(c.rgb()) - qGray(background.rgb()));
    };
    QVERIFY2(distance(dimmed) < distance(QColor("#CC4444")), qPrintable(dimmed.name()));
    for (int row = 0; row < 3; ++row) {
        const QRect band(0, row * rowHeight, image.width(), rowHeight);
        const QRect trace = kavtest::colourBounds(image, row == 1 ? QColor("#CC4444") : dimmed, 12, band);
        QVERIFY2(trace.width() > image.width() * 8 / 10 && band.contains(trace),
                 qPrintable(QStringLiteral("row %1: %2").arg(row).arg(QDebug::toString(trace))));
        const int baseline = rowHeight / 2 + row * rowHeight - 2;
        const QRect name(2, baseline - metrics.ascent(), metrics.horizontalAdvance(record.getChannelNames().at(row)), metrics.ascent());
        // Written in the text colour, not crossed out by the trace (grey
        // traces cannot be told from the text's own edges).
        QVERIFY2(kavtest::colourBounds(image, kavtest::themeColour("--n-text"), 60, name).width() > 12,
                 qPrintable(QString::number(row)));
        if (row == 1)
            QVERIFY(kavtest::colourBounds(image, QColor("#CC4444"), 12, name).isEmpty());
    }
}

void tst_ECGGraphicLook::menus()
{
    QFETCH(QString, theme);
    QFETCH(bool, fresh);
    std::unique_ptr<ECGGraphic> view = shownView(theme, fresh);
    QVERIFY(view);
    switchTo(theme);
    GeneralDataGraphic *graph = view->graph();
    const double rate = graph->dataProvider()->getSamplingRate();
    const qint64 peak = std::lround(rate * int(m_experiment->peaks.at(3)) / 1000.0);
    const int onPeak = graph->sampleToX(peak);
    QVERIFY(onPeak > 0);

    ScriptedRecordsDialogs dialogs;
    int opened = 0;
    dialogs.onMenu = [&](QMenu *menu) {
        ++opened;
        const QImage image = showMenuAt(menu, fileName(opened == 1 ? "menu-peak" : "menu-add", theme, fresh));
        QVERIFY(!image.isNull());
        checkMenuLook(menu, image);
        for (const QString &entry : menuEntryTexts(menu))
            QVERIFY2(!inRussian(entry), qPrintable(entry));
        QAction *move = menu->actions().value(menu->actions().size() - 2);
        if (opened == 1 && move && move->menu()) {
            const QImage sub = showMenuAt(move->menu(), fileName("menu-move", theme, fresh));
            QVERIFY(!sub.isNull());
            checkMenuLook(move->menu(), sub);
            move->menu()->close();
        }
        menu->close();
    };
    emit graph->customContextMenuRequested(QPoint(onPeak + 1, 60));
    emit graph->customContextMenuRequested(QPoint(onPeak + 60, 60));
    QCOMPARE(opened, 2);
}

void tst_ECGGraphicLook::scaleControls()
{
    QFETCH(QString, theme);
    QFETCH(bool, fresh);
    enterTheme(theme, fresh);
    // The records page's strip: the gear button beside the row of editors.
    QWidget strip;
    strip.setObjectName(QStringLiteral("winbg"));
    strip.setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(&strip);
    auto *button = new ECGGraphicSettingsButton(&m_settings, nullptr);
    auto *editors = new GraphicScaleSettingsWidget(&m_settings, QStringLiteral("VisualXOfflineMMPerSecond"),
                                                   QStringLiteral("VisualYOfflineScaleuVPerMM"),
                                                   QBoxLayout::LeftToRight, nullptr);
    layout->addWidget(button);
    layout->addWidget(editors);
    layout->addStretch();
    strip.resize(460, 48);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    switchTo(theme);
    const QImage image = kavtest::grabImage(&strip);
    kavtest::saveLook(image, fileName("scale", theme, fresh));

    const QColor background = kavtest::pixelAt(image, strip.width() - 2, 2);
    const QRect gear = button->geometry();
    QVERIFY2(kavtest::inkCount(image, gear, background, 60) > 20, "the gear icon is missing");
    for (QAbstractSpinBox *box : editors->findChildren<QAbstractSpinBox *>()) {
        QVERIFY2(!inRussian(box->text()), qPrintable(box->text()));
        // The value and its unit are readable in full.
        QVERIFY2(box->width() >= box->fontMetrics().horizontalAdvance(box->text()) + 8, qPrintable(box->text()));
        const QRect field(box->mapTo(&strip, QPoint(0, 0)), box->size());
        QVERIFY2(kavtest::inkCount(image, field.adjusted(3, 3, -3, -3), kavtest::pixelAt(image, field.left() + 4, field.center().y()), 60) > 20,
                 qPrintable(box->text()));
    }
    const QList<QLabel *> icons = editors->findChildren<QLabel *>();
    int drawn = 0;
    for (QLabel *label : icons) {
        if (label->size() != QSize(24, 24))
            continue;
        const QRect place(label->mapTo(&strip, QPoint(0, 0)), label->size());
        QVERIFY2(kavtest::inkCount(image, place, background, 60) > 10, "an arrow icon is missing");
        ++drawn;
    }
    QCOMPARE(drawn, 2);

    // The gear's menu: its title and the two editors in a column.
    QMenu *menu = button->menu();
    const QImage opened = showMenuAt(menu, fileName("scale-menu", theme, fresh));
    QVERIFY(!opened.isNull());
    auto *content = qobject_cast<QWidgetAction *>(menu->actions().value(0))->defaultWidget();
    auto *title = content->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Settings"));
    const QRect titleInk = kavtest::inkBounds(opened, QRect(title->mapTo(menu, QPoint(0, 0)), title->size()),
                                              kavtest::pixelAt(opened, opened.width() - 3, opened.height() - 3), 60);
    QVERIFY2(titleInk.width() > 30, qPrintable(QDebug::toString(titleInk)));
    for (QAbstractSpinBox *box : content->findChildren<QAbstractSpinBox *>())
        QVERIFY2(box->width() >= box->fontMetrics().horizontalAdvance(box->text()) + 8, qPrintable(box->text()));
    menu->close();
}

QTEST_MAIN(tst_ECGGraphicLook)
#include "tst_ECGGraphicLook.moc"
