// What goes wrong with a record or a device reaches the device page at once,
// in a bar nobody has to answer: a record folder that cannot take files, a
// record file that stops being written (the record stops when it is the
// signal file, goes on without a side file), a device that cannot stream.
// Pictures of the bar on the page in the light and dark themes.
#include "DevicePageLook.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "EEGRecordingWidget.h"
#include "FakeClock.h"
#include "FileSizeLimit.h"
#include "GeneratorModelFixture.h"
#include "GeneratorVirtualDevice.h"
#include "LanguageContext.h"
#include "NoticeBar.h"
#include "NoticeBarLook.h"
#include "PageDevice.h"
#include "PaintTestSupport.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "TextHelper.h"
#include "ThemeTestSupport.h"
#include "UnprivilegedUser.h"
#include "VorbexCore.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

namespace {

class PageUnderTest : public PageDevice
{
public:
    explicit PageUnderTest(DravisoneModel *model) : PageDevice(model, nullptr) {}
    using PageDevice::m_notice;
    using PageDevice::m_recordingBar;

    // The bar's button showing `text`, visible or not.
    QPushButton *barButton(const QString &text) const
    {
        for (QPushButton *button : m_recordingBar->findChildren<QPushButton *>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    QString notice() const { return m_notice->messages().join(QLatin1Char('\n')); }
};

} // namespace

class tst_RecordingProblems : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordRefused_data();
    void recordRefused();
    void writerFailsWhileRecording_data();
    void writerFailsWhileRecording();
    void subjectFileFailure();
    void analysisFileFailure_data();
    void analysisFileFailure();
    void deviceStartFailure();
    void look_data();
    void look();

private:
    std::unique_ptr<kavtest::GeneratorModelFixture> m_fixture;
};

void tst_RecordingProblems::initTestCase()
{
    // Before the theme manager is made: it takes its font from the
    // application's, as at the program's start.
    QVERIFY(kavtest::useApplicationFont());
    kavtest::registerApplicationThemes(StyleHelper::Instance());
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
}

void tst_RecordingProblems::init()
{
    m_fixture = std::make_unique<kavtest::GeneratorModelFixture>();
    QVERIFY(m_fixture->isValid());
}

void tst_RecordingProblems::cleanup()
{
    m_fixture.reset();
}

void tst_RecordingProblems::recordRefused_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file where the folder would be") << "Records/Mice" << "Records/Mice" << "Not a directory";
    QTest::newRow("a file on the way to a missing folder") << "Records/Mice" << "Records/Mice/Group A"
                                                           << "Not a directory";
    QTest::newRow("a read-only folder") << "" << "Records/Locked" << "Permission denied";
}

// The Record button stays as it was and works once the folder does.
void tst_RecordingProblems::recordRefused()
{
    QFETCH(QString, blocker);
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    FakeClock clock;
    auto model = m_fixture->makeModel();
    GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
    QVERIFY(generator);
    const QString data = m_fixture->dataFolder();
    const QString target = data + folder;
    if (!blocker.isEmpty()) {
        QVERIFY(kavtest::writeFileContent(data + blocker, "not a folder"));
    } else {
        QVERIFY(QDir().mkpath(target));
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    model->currentRecordFolder = target;
    PageUnderTest page(model.get());
    QPushButton *record = page.barButton(QStringLiteral("Record"));
    QVERIFY(record);
    QSignalSpy started(model->core(), &VorbexCore::recordStarted);

    {
        std::optional<kavtest::UnprivilegedUser> user;
        if (blocker.isEmpty()) {
            user.emplace(QStringList{target});
            QVERIFY2(user->isActive(), qPrintable(user->errorString()));
        }
        record->click();
        kavtest::deliverQueued();
    }
    QCOMPARE(started.size(), 0);
    QVERIFY(!model->core()->isRecording());
    QVERIFY(page.m_notice->isVisibleTo(&page));
    QCOMPARE(page.m_notice->messages().size(), 1);
    const QString text = page.notice();
    QVERIFY2(text.startsWith(QStringLiteral("The recording could not start in the folder %1: ")
                                 .arg(QDir::toNativeSeparators(target)))
                 && text.contains(reason),
             qPrintable(text));
    QVERIFY(record->isVisibleTo(page.m_recordingBar) && record->isEnabled());

    if (blocker.isEmpty())
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    else
        QVERIFY(QFile::remove(data + blocker));
    record->click();
    kavtest::deliverQueued();
    QCOMPARE(started.size(), 1);
    QVERIFY(started.at(0).at(0).toString().startsWith(target + QLatin1Char('/')));
    // Nothing more to tell.
    QCOMPARE(page.m_notice->messages().size(), 1);
    kavtest::GeneratorModelFixture::feed(clock, generator, 2);
    model->core()->stopRecord();
    kavtest::deliverQueued();
}

void tst_RecordingProblems::writerFailsWhileRecording_data()
{
    QTest::addColumn<bool>("rawAlongside");
    QTest::addColumn<QString>("failedSuffix");
    QTest::addColumn<bool>("goesOn");
    // The unfiltered copy takes three bytes a sample and fills the limit first.
    QTest::newRow("the unfiltered copy") << true << ".raw.bdf" << true;
    QTest::newRow("the signal file") << false << ".edf" << false;
}

// A full disk as the size limit of this process: the page says which file
// and why, and the bar never counts on while nothing is kept.
void tst_RecordingProblems::writerFailsWhileRecording()
{
    QFETCH(bool, rawAlongside);
    QFETCH(QString, failedSuffix);
    QFETCH(bool, goesOn);
    FakeClock clock;
    auto model = m_fixture->makeModel([rawAlongside](DravisoneSettings &s) { s.setRecordRawEDFAlongside(rawAlongside); });
    GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
    QVERIFY(generator);
    PageUnderTest page(model.get());
    QSignalSpy started(model->core(), &VorbexCore::recordStarted);
    page.barButton(QStringLiteral("Record"))->click();
    QCOMPARE(started.size(), 1);
    const QString signalFile = started.at(0).at(0).toString();
    const QString failed = signalFile.chopped(4) + failedSuffix;

    int seconds = 0;
    {
        kavtest::FileSizeLimit limit(16 * 1024);
        if (!limit.active())
            QSKIP("no file size limit here");
        while (page.m_notice->messages().isEmpty() && seconds < 60) {
            kavtest::GeneratorModelFixture::feed(clock, generator, 1);
            ++seconds;
        }
    }
    kavtest::deliverQueued();
    const QString text = page.notice();
    QVERIFY2(!text.isEmpty(), "no notice after a minute");
    QCOMPARE(page.m_notice->messages().size(), 1);
    QVERIFY(page.m_notice->isVisibleTo(&page));
    QVERIFY2(text.contains(QDir::toNativeSeparators(failed)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("File too large")), qPrintable(text));
    QCOMPARE(model->core()->isRecording(), goesOn);
    QVERIFY2(text.contains(goesOn ? QStringLiteral("goes on") : QStringLiteral("stopped")), qPrintable(text));
    QPushButton *record = page.barButton(QStringLiteral("Record"));
    if (goesOn) {
        // The duration keeps counting on the stop button.
        const float before = model->core()->currentRecordDuration();
        kavtest::GeneratorModelFixture::feed(clock, generator, 2);
        QVERIFY(model->core()->isRecording());
        const float now = model->core()->currentRecordDuration();
        QVERIFY(now >= before + 2);
        QVERIFY(page.barButton(TextHelper::TimeToText(now, false)));
        model->core()->stopRecord();
        kavtest::deliverQueued();
    } else {
        QVERIFY(record->isVisibleTo(page.m_recordingBar));
    }
    // What was written before the failure reads (through the readers' depot:
    // the record's completion reads it too).
    EDFReader *reader = EDFReaderDepo::Instance()->reader(signalFile, QStringLiteral("test"));
    QVERIFY2(reader->open(), qPrintable(reader->errorText()));
    QVERIFY(reader->getSeconds() >= 1.0);
    QCOMPARE(reader->getChannelDataFloat(0, 0, 250).size(), 250);
    EDFReaderDepo::Instance()->close(signalFile, QStringLiteral("test"));
}

// The subject's file written at the start is one of the record's files: when
// it cannot be written the page says so, and the record goes on.
void tst_RecordingProblems::subjectFileFailure()
{
    FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(14, 3, 9, 45)).toMSecsSinceEpoch());
    auto model = m_fixture->makeModel();
    GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
    QVERIFY(generator);
    const QString settingsFile = model->recordsFolder() + QStringLiteral("2024.03.01-14.03.09.045.edf.settings");
    QVERIFY(QDir().mkpath(settingsFile));
    PageUnderTest page(model.get());
    page.barButton(QStringLiteral("Record"))->click();
    kavtest::deliverQueued();
    QVERIFY(model->core()->isRecording());
    QCOMPARE(page.m_notice->messages().size(), 1);
    const QString text = page.notice();
    QVERIFY2(text.startsWith(QStringLiteral("The record file %1 could not be written: ")
                                 .arg(QDir::toNativeSeparators(settingsFile)))
                 && text.endsWith(QStringLiteral("The recording goes on without it.")),
             qPrintable(text));
    kavtest::GeneratorModelFixture::feed(clock, generator, 2);
    QVERIFY(model->core()->isRecording());
    model->core()->stopRecord();
    kavtest::deliverQueued();
}

void tst_RecordingProblems::analysisFileFailure_data()
{
    QTest::addColumn<bool>("nextRecordRuns");
    QTest::newRow("after the stop") << false;
    QTest::newRow("while the next record runs") << true;
}

// The analysis completed after the stop goes into the record's settings
// file: when that cannot be written the page says so, naming the file, and
// a record started since is not said to go on without it.
void tst_RecordingProblems::analysisFileFailure()
{
    QFETCH(bool, nextRecordRuns);
    FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(14, 3, 9, 45)).toMSecsSinceEpoch());
    auto model = m_fixture->makeModel();
    GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
    QVERIFY(generator);
    PageUnderTest page(model.get());
    // The subject goes into the settings file at the start and again with
    // the analysis.
    model->setLastPatientName(QStringLiteral("Mouse 1"));
    page.barButton(QStringLiteral("Record"))->click();
    kavtest::deliverQueued();
    QVERIFY(model->core()->isRecording());
    kavtest::GeneratorModelFixture::feed(clock, generator, 2);
    const QString settingsFile = model->core()->lastRecordFileName() + QStringLiteral(".edf.settings");
    QVERIFY(page.m_notice->messages().isEmpty());
    // Something takes the file's place while the record runs.
    QVERIFY(QFile::remove(settingsFile));
    QVERIFY(QDir().mkdir(settingsFile));

    QSignalSpy finished(model.get(), &DravisoneModel::newRecordFinished);
    model->core()->stopRecord();
    if (nextRecordRuns) {
        clock.advance(2000);
        page.barButton(QStringLiteral("Record"))->click();
        QVERIFY(model->core()->isRecording());
    }
    kavtest::deliverQueued();
    QVERIFY(finished.count() == 1 || finished.wait(10000));
    kavtest::deliverQueued();
    QCOMPARE(page.m_notice->messages().size(), 1);
    const QString text = page.notice();
    QVERIFY2(text.startsWith(QStringLiteral("The record file %1 could not be written: ")
                                 .arg(QDir::toNativeSeparators(settingsFile)))
                 && text.contains(QStringLiteral("a folder")) && !text.contains(QStringLiteral("goes on")),
             qPrintable(text));
    QCOMPARE(model->core()->isRecording(), nextRecordRuns);
    if (nextRecordRuns) {
        model->core()->stopRecord();
        kavtest::deliverQueued();
    }
}

void tst_RecordingProblems::deviceStartFailure()
{
    auto model = m_fixture->makeModel();
    PageUnderTest page(model.get());
    QVERIFY(!page.m_notice->isVisibleTo(&page));
    emit model->core()->deviceStartFailed(QStringLiteral("TW2-0042"), QStringLiteral("its signing keys are missing"));
    QVERIFY(!page.m_notice->isVisibleTo(&page));
    kavtest::deliverQueued();
    QVERIFY(page.m_notice->isVisibleTo(&page));
    QCOMPARE(page.notice(), QStringLiteral("The device TW2-0042 could not start: its signing keys are missing."));
    // The newest lines stay.
    for (int i = 0; i < NoticeBar::MaxMessages; ++i)
        emit model->core()->deviceStartFailed(QStringLiteral("Belt %1").arg(i), QStringLiteral("no reason"));
    kavtest::deliverQueued();
    QCOMPARE(page.m_notice->messages().size(), NoticeBar::MaxMessages);
    QVERIFY(page.m_notice->messages().first().contains(QStringLiteral("Belt 0")));
    page.m_notice->closeButton()->click();
    QVERIFY(!page.m_notice->isVisibleTo(&page));
    QVERIFY(page.m_notice->messages().isEmpty());
}

void tst_RecordingProblems::look_data()
{
    kavtest::addDevicePageLookRows();
}

void tst_RecordingProblems::look()
{
    QFETCH(QString, theme);
    QFETCH(bool, liveSwitch);
    FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(14, 3, 9, 45)).toMSecsSinceEpoch());
    auto model = m_fixture->makeModel();
    kavtest::selectThemeForBuild(theme, liveSwitch);
    GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
    QVERIFY(generator);
    PageUnderTest page(model.get());
    QVERIFY(kavtest::showDevicePage(&page, *model));
    page.barButton(QStringLiteral("Record"))->click();
    kavtest::GeneratorModelFixture::feed(clock, generator, 4);
    const QString base = model->core()->lastRecordFileName();
    emit model->core()->recordWriterFailed(base + QStringLiteral(".raw.bdf"), QStringLiteral("No space left on device"));
    kavtest::deliverQueued();
    kavtest::switchThemeLive(theme, liveSwitch);
    QTest::qWait(50);
    const QImage pixels = kavtest::grabImage(&page);
    QVERIFY(kavtest::saveLook(pixels, QStringLiteral("look-recordingproblems-%1%2").arg(theme, liveSwitch ? "-live" : "")));

    // The whole message shows, in white on the accent colour.
    const QString problem = kavtest::noticeBarLookProblem(pixels, page.m_notice, &page);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    auto *text = page.m_notice->findChild<QLabel *>();
    const QRect area(text->mapTo(&page, QPoint(0, 0)), text->size());
    QVERIFY(kavtest::colourBounds(pixels, Qt::white, 40, area).width() > area.width() / 2);
    // The bottom bar is still all there below it.
    QVERIFY(page.barButton(QStringLiteral("00:04"))->isVisible());

    model->core()->stopRecord();
    kavtest::deliverQueued();
    StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
}

QTEST_MAIN(tst_RecordingProblems)
#include "tst_RecordingProblems.moc"
