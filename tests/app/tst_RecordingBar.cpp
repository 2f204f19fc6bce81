// The recording bar and the recording folder selector over the application
// model and the signal generator: start paths, the record, pause, continue
// and stop states, the duration text and the folder list.
#include "DravisoneModel.h"
#include "EEGRecordingWidget.h"
#include "FakeClock.h"
#include "FileUtilities.h"
#include "FolderSelectWidget.h"
#include "GeneratorModelFixture.h"
#include "GeneratorVirtualDevice.h"
#include "LanguageContext.h"
#include "TestSupport.h"
#include "VorbexCore.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {

// The bar with its buttons and stacks in reach.
class BarUnderTest : public EEGRecordingWidget
{
public:
    using EEGRecordingWidget::EEGRecordingWidget;
    using EEGRecordingWidget::m_continueButton;
    using EEGRecordingWidget::m_mainStack;
    using EEGRecordingWidget::m_pauseButton;
    using EEGRecordingWidget::m_pauseStack;
    using EEGRecordingWidget::m_recordButton;
    using EEGRecordingWidget::m_stopButton;
};

// 1 March 2024, 14:03:09.045 local time.
qint64 march1st()
{
    return QDateTime(QDate(2024, 3, 1), QTime(14, 3, 9, 45)).toMSecsSinceEpoch();
}

QStringList entryTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

QString shownToolTip(QPushButton *button)
{
    // Sends the event that hovering brings, so a tip the bar fills in at that moment is up to date
    // when it is read. sendEvent() returns after the event has been handled.
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(button, &event);
    return button->toolTip();
}

} // namespace

class tst_RecordingBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void withoutModelOrHubTheBarIsEmpty();
    void startPathInTheChosenFolder_data();
    void startPathInTheChosenFolder();
    void recordPauseContinueStop();
    void durationText_data();
    void durationText();
    void everyUpdateIsReported();

    void folderEntries_data();
    void folderEntries();
    void anotherSelectorOpensOnTheFolderInUse();

private:
    // Made anew before each test and dropped after it. The models are locals of the tests, so they
    // are gone before the fixture they came from.
    std::unique_ptr<kavtest::GeneratorModelFixture> m_fixture;
};

void tst_RecordingBar::initTestCase()
{
    // The tests compare English texts. Comparing the returned name stops the run here if another
    // language was set instead.
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
}

void tst_RecordingBar::init()
{
    m_fixture = std::make_unique<kavtest::GeneratorModelFixture>();
    // A failed check in init() makes Qt Test skip the test function, so the tests can use the
    // fixture without checking it again.
    QVERIFY(m_fixture->isValid());
}

void tst_RecordingBar::cleanup()
{
    m_fixture.reset();
}

void tst_RecordingBar::withoutModelOrHubTheBarIsEmpty()
{
    EEGRecordingWidget bar(nullptr, nullptr);
    QVERIFY(bar.findChildren<QPushButton *>().isEmpty());
    auto model = m_fixture->makeModel();
    // Either pointer missing is enough to leave the bar without buttons: first both are null, here
    // just the hub.
    EEGRecordingWidget noHub(model.get(), nullptr);
    QVERIFY(noHub.findChildren<QPushButton *>().isEmpty());
    FolderSelectWidget selector(nullptr, Qt::Horizontal);
    QCOMPARE(selector.comboBox()->count(), 0);
}

void tst_RecordingBar::startPathInTheChosenFolder_data()
{
    QTest::addColumn<QStringList>("choices"); // entries chosen in the selector, in order
    QTest::addColumn<QString>("folder");      // below the data folder
    // The selector writes one em dash before a name for each level below the first, so "A/x" is
    // listed as a dash and "x", not as its path.
    const QString x = QString(QChar(0x2014)) + "x";
    QTest::newRow("records folder, untouched") << QStringList() << "Records";
    QTest::newRow("sub-folder") << QStringList{x} << "Records/A/x";
    QTest::newRow("sub-folder, then back") << QStringList{x, "Records"} << "Records";
}

void tst_RecordingBar::startPathInTheChosenFolder()
{
    QFETCH(QStringList, choices);
    QFETCH(QString, folder);
    FakeClock clock(march1st());
    auto model = m_fixture->makeModel();
    // The folders are made before the selector, which fills its list when it is constructed.
    // recordsFolder() ends in a slash, so the sub-folder is appended directly.
    QVERIFY(QDir().mkpath(model->recordsFolder() + "A/x"));
    FolderSelectWidget selector(model.get(), Qt::Vertical);
    BarUnderTest bar(model.get(), model->core());
    for (const QString &choice : choices) {
        selector.comboBox()->setCurrentIndex(selector.comboBox()->findText(choice));
        QVERIFY(selector.comboBox()->currentIndex() >= 0);
    }
    const QString expectedFolder = m_fixture->dataFolder() + folder;
    // The model's folder ends in a slash while untouched but not once an entry was chosen, so
    // FolderSlash evens out the two before the comparison.
    QCOMPARE(FileUtilities::FolderSlash(model->currentRecordFolder), expectedFolder + "/");
    // The tip names the folder the next record goes to.
    QVERIFY2(shownToolTip(bar.m_recordButton).endsWith("<br/>" + model->currentRecordFolder),
             qPrintable(bar.m_recordButton->toolTip()));
    QVERIFY(bar.m_recordButton->toolTip().contains("Files are saved to a folder"));

    QVERIFY(kavtest::GeneratorModelFixture::startGenerator(*model));
    QSignalSpy started(model->core(), &VorbexCore::recordStarted);
    bar.m_recordButton->click();
    // Nothing is delivered between the click and this check, so the start has to be announced
    // within the click.
    QCOMPARE(started.count(), 1);
    const QString path = started.at(0).at(0).toString();
    QCOMPARE(path, expectedFolder + "/2024.03.01-14.03.09.045.edf");
    // A folder with its slash kept and another one added would give a double slash in the path;
    // the untouched row covers that case.
    QVERIFY2(!path.contains("//"), qPrintable(path));
    const QFileInfo file(path);
    QCOMPARE(file.absolutePath(), expectedFolder);
    QVERIFY(QRegularExpression(R"(^\d{4}\.\d\d\.\d\d-\d\d\.\d\d\.\d\d\.\d{3}\.edf$)").match(file.fileName()).hasMatch());
    QVERIFY(file.exists());

    // The stop button gets its tip through a queued signal, so the path is not in it until the
    // queue has been delivered.
    kavtest::deliverQueued();
    QVERIFY2(bar.m_stopButton->toolTip().endsWith("<br/>" + path), qPrintable(bar.m_stopButton->toolTip()));
    QVERIFY(bar.m_stopButton->toolTip().startsWith("Click to stop recording the file:"));
    bar.m_stopButton->click();
    QVERIFY(!model->core()->isRecording());
}

void tst_RecordingBar::recordPauseContinueStop()
{
    FakeClock clock;
    auto model = m_fixture->makeModel();
    VorbexCore *hub = model->core();
    GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
    QVERIFY(generator);
    // Without this first tick, the one-second advances below would not be measured from the moment
    // the test begins its steps.
    generator->onDataTimer(); // its clock starts here
    BarUnderTest bar(model.get(), hub);
    QSignalSpy changes(&bar, &EEGRecordingWidget::recordingChanged);
    QSignalSpy annotations(hub, &VorbexCore::newAnnotation);

    struct Step
    {
        const char *name;
        // Pointers to members let the table name buttons without a bar at hand. They work because
        // BarUnderTest makes the members public, and are applied to the bar with .* in the loop.
        QPushButton *BarUnderTest::*click;
        QPushButton *BarUnderTest::*mainShown;
        QPushButton *BarUnderTest::*pauseShown; // null: pause stack hidden
        bool recording;
    };
    // The rows build on each other and have to stay in this order. A paused record still counts as
    // recording, so the flag turns false at the stop and not before.
    const QList<Step> steps = {
        {"record", &BarUnderTest::m_recordButton, &BarUnderTest::m_stopButton, &BarUnderTest::m_pauseButton, true},
        {"pause", &BarUnderTest::m_pauseButton, &BarUnderTest::m_stopButton, &BarUnderTest::m_continueButton, true},
        {"continue", &BarUnderTest::m_continueButton, &BarUnderTest::m_stopButton, &BarUnderTest::m_pauseButton, true},
        {"stop", &BarUnderTest::m_stopButton, &BarUnderTest::m_recordButton, nullptr, false},
    };
    // Before anything: the record button alone.
    QCOMPARE(bar.m_mainStack->currentWidget(), bar.m_recordButton);
    // The bar is not shown in this test, so isVisible() would be false in any state. isHidden()
    // tells whether the stack itself was hidden.
    QVERIFY(bar.m_pauseStack->isHidden());
    for (const Step &step : steps) {
        // A step may bring more than one report, so the test asks for at least one new one and
        // then checks the last.
        const int before = changes.count();
        (bar.*step.click)->click();
        // The hub says what happened through queued signals; feed a second of
        // samples so a running record counts its duration as well.
        clock.advance(1000);
        // The fake clock has moved on by a second, so this tick brings a second of samples. The
        // queue is delivered after it, so both the state and the duration reach the bar.
        generator->onDataTimer();
        kavtest::deliverQueued();
        QVERIFY2(changes.count() > before, step.name);
        QCOMPARE(changes.last().at(0).toBool(), step.recording);
        QCOMPARE(hub->isRecording(), step.recording);
        QCOMPARE(bar.m_mainStack->currentWidget(), bar.*step.mainShown);
        QCOMPARE(bar.m_pauseStack->isHidden(), step.pauseShown == nullptr);
        if (step.pauseShown)
            QCOMPARE(bar.m_pauseStack->currentWidget(), bar.*step.pauseShown);
        // The digits are left open and just the form mm:ss is checked, such as "00:01". After the
        // stop the text has to be empty again.
        if (step.recording)
            QVERIFY2(QRegularExpression(R"(^\d\d:\d\d$)").match(bar.m_stopButton->text()).hasMatch(),
                     qPrintable(bar.m_stopButton->text()));
        else
            QCOMPARE(bar.m_stopButton->text(), QString());
    }
    // The continuation is marked with its label and the pause length.
    QStringList texts;
    for (const QList<QVariant> &annotation : annotations)
        texts << annotation.at(0).toString();
    // The pattern takes a length with or without one decimal, such as "PAUSED 1s" or "PAUSED
    // 1.5s". Exactly one annotation may match, since the record was paused once.
    QVERIFY2(texts.filter(QRegularExpression(R"(^PAUSED \d+(\.\d)?s$)")).size() == 1, qPrintable(texts.join('|')));
}

void tst_RecordingBar::durationText_data()
{
    QTest::addColumn<float>("seconds");
    QTest::addColumn<QString>("text");
    // 3725.4 s is 1 x 3600 + 2 x 60 + 5.4, and the fraction is dropped. The hours appear from 3600
    // s on, as the last row shows.
    QTest::newRow("hour in front") << 3725.4f << "01:02:05";
    QTest::newRow("minutes only") << 65.0f << "01:05";
    // 59.9 is cut, not rounded: rounding would show 01:00 before the minute is over.
    QTest::newRow("just under a minute") << 59.9f << "00:59";
    QTest::newRow("exactly an hour") << 3600.0f << "01:00:00";
}

void tst_RecordingBar::durationText()
{
    QFETCH(float, seconds);
    QFETCH(QString, text);
    auto model = m_fixture->makeModel();
    BarUnderTest bar(model.get(), model->core());
    // Emitting the hub's signal directly tests the text for any length without a record of that
    // length.
    emit model->core()->recordDurationChanged(seconds);
    QCOMPARE(bar.m_stopButton->text(), QString()); // queued
    kavtest::deliverQueued();
    QCOMPARE(bar.m_stopButton->text(), text);
}

void tst_RecordingBar::everyUpdateIsReported()
{
    auto model = m_fixture->makeModel();
    VorbexCore *hub = model->core();
    BarUnderTest bar(model.get(), hub);
    QSignalSpy changes(&bar, &EEGRecordingWidget::recordingChanged);
    // No record runs here. The three signals are reported one by one, and each report carries the
    // hub's real state, so "paused" and "continued" must not turn the bar into a recording one.
    emit hub->recordPaused();
    emit hub->recordContinued();
    emit hub->isRecordingChanged(false);
    kavtest::deliverQueued();
    QCOMPARE(changes.count(), 3);
    for (const QList<QVariant> &change : changes)
        QCOMPARE(change.at(0).toBool(), false);
    QCOMPARE(bar.m_mainStack->currentWidget(), bar.m_recordButton);
    QVERIFY(bar.m_pauseStack->isHidden());
}

void tst_RecordingBar::folderEntries_data()
{
    const QString dash(QChar(0x2014));
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("links"); // "name=target" below the records folder
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("paths"); // below the records folder
    QTest::newRow("none") << QStringList() << QStringList() << QStringList{"Records"} << QStringList{""};
    QTest::newRow("case ignored, children after their parent")
        << QStringList{"b", "A", "A/x"} << QStringList() << QStringList{"Records", "A", dash + "x", "b"}
        << QStringList{"", "/A", "/A/x", "/b"};
    // Here ignoring case matters: by character code "D2" would come before "d". The child "e"
    // follows its parent "d" before the next sibling, with two dashes for its depth.
    QTest::newRow("three levels")
        << QStringList{"c/d/e", "c/D2"} << QStringList() << QStringList{"Records", "c", dash + "d", dash + dash + "e", dash + "D2"}
        << QStringList{"", "/c", "/c/d", "/c/d/e", "/c/D2"};
    // A folder reached again through a link is listed once, where it is.
    QTest::newRow("a link back up the tree")
        << QStringList{"A"} << QStringList{"A/up=."} << QStringList{"Records", "A"} << QStringList{"", "/A"};
    // Followed blindly, each link would list the folder again with both links in it, doubling the
    // entries at every level without an end.
    QTest::newRow("two links to the records folder in it")
        << QStringList{"A"} << QStringList{"loop1=.", "loop2=."} << QStringList{"Records", "A"} << QStringList{"", "/A"};
}

void tst_RecordingBar::folderEntries()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, links);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, paths);
    auto model = m_fixture->makeModel();
    const QString records = model->recordsFolder();
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(records + folder));
    for (const QString &link : links) {
        // "A/up=." becomes a link at Records/A/up that leads to the records folder. QFile::link()
        // takes the target first and the name of the link second.
        const QStringList parts = link.split('=');
        QVERIFY(QFile::link(QDir(records).absoluteFilePath(parts.at(1)), records + parts.at(0)));
    }
    // Read before the selector is made, so that the comparison below shows whether filling the
    // list wrote to the settings.
    const QByteArray settingsBefore = kavtest::fileContent(m_fixture->dataFolder() + "Settings.xml");

    FolderSelectWidget selector(model.get(), Qt::Horizontal);
    QCOMPARE(selector.caption()->text(), QStringLiteral("Record folder"));
    QCOMPARE(selector.caption()->objectName(), QStringLiteral("subtext"));
    QCOMPARE(entryTexts(selector.comboBox()), texts);
    // The entries hold their paths without a closing slash, so it is cut off here, and the
    // expected paths bring their own in front: the first is the root plus nothing.
    const QString root = records.chopped(1);
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(selector.comboBox()->itemData(i).toString(), root + paths.at(i));
    // Filling the list chose nothing for the model and wrote nothing.
    QCOMPARE(selector.comboBox()->currentIndex(), 0);
    // Still the form with the slash: the first entry is current, yet it has not been handed to the
    // model as a choice.
    QCOMPARE(model->currentRecordFolder, records);
    QCOMPARE(kavtest::fileContent(m_fixture->dataFolder() + "Settings.xml"), settingsBefore);

    const int last = selector.comboBox()->count() - 1;
    // With the records folder as the one entry there is nothing to change to: choosing the current
    // index again would bring no signal.
    if (last > 0) {
        selector.comboBox()->setCurrentIndex(last);
        QCOMPARE(model->currentRecordFolder, root + paths.last());
    }
}

void tst_RecordingBar::anotherSelectorOpensOnTheFolderInUse()
{
    auto model = m_fixture->makeModel();
    QVERIFY(QDir().mkpath(model->recordsFolder() + "A/x"));
    FolderSelectWidget first(model.get(), Qt::Vertical);
    // The list is "Records", "A" and the dashed "x", so index 2 is the folder A/x.
    first.comboBox()->setCurrentIndex(2);
    const QString chosen = model->currentRecordFolder;
    QVERIFY(chosen.endsWith("/A/x"));

    FolderSelectWidget second(model.get(), Qt::Vertical);
    // The second selector has to find the folder among its own entries. If it opened on the first
    // entry, or passed that on to the model, the next record would go to another folder than the
    // one chosen.
    QCOMPARE(second.comboBox()->currentIndex(), 2);
    QCOMPARE(model->currentRecordFolder, chosen);
}

QTEST_MAIN(tst_RecordingBar)
#include "tst_RecordingBar.moc"
