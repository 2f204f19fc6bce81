// The boxes that tell the user why the EDF player cannot play its file: once
// per file and reason however many searches meet it, again once the path
// changes or the file opened, none for the paths a typed path passes
// through; the search of the start-up told as well.
#include "DravisoneMainWindow.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "EDFVirtualDevice.h"
#include "GeneratorModelFixture.h"
#include "LanguageContext.h"
#include "PlayerFileWarnings.h"
#include "ScriptedMessageBoxes.h"
#include "TestSupport.h"
#include "VirtualDevicesSettings.h"
#include "VorbexCore.h"

#include <QDir>
#include <QPair>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Short for a test, long beside the few milliseconds between a test's
// keystrokes.
constexpr int kSettleMs = 400;

const QString kNotEdf = QStringLiteral("not EDF(+) or BDF(+) compliant");

// Every box shown names its file and a reason that holds the words of the
// one expected with it (the reader's reasons go on with details), in order.
QByteArray tellsEach(const ScriptedMessageBoxes &boxes, const QList<QPair<QString, QString>> &expected)
{
    QByteArray mismatch;
    if (boxes.shown().size() != expected.size())
        mismatch = QByteArray::number(boxes.shown().size()) + " boxes, not " + QByteArray::number(expected.size());
    for (qsizetype i = 0; i < std::min(boxes.shown().size(), expected.size()); ++i) {
        const QString text = boxes.shown().at(i).text;
        const QString lead = PlayerFileWarnings::text(expected.at(i).first, QString());
        if (!text.startsWith(lead) || !text.mid(lead.size()).contains(expected.at(i).second))
            mismatch += "; box " + QByteArray::number(i) + ": " + text.toUtf8();
    }
    return mismatch;
}

#define TELLS_EACH(boxes, ...)                                          \
    do {                                                                \
        const QByteArray mismatch = tellsEach((boxes), {__VA_ARGS__});  \
        QVERIFY2(mismatch.isEmpty(), mismatch.constData());             \
    } while (false)

// One search of the hub, to its end and the boxes it brings.
void search(VorbexCore *hub)
{
    QVERIFY(hub->startDeviceSearch());
    QTRY_VERIFY(!hub->isSearchingDevices());
    kavtest::deliverQueued();
}

} // namespace

class tst_PlayerFileWarnings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<kavtest::GeneratorModelFixture> m_fixture;
    std::unique_ptr<DravisoneModel> m_model;
    std::unique_ptr<PlayerFileWarnings> m_warnings;

    QString notEdf(const QString &name)
    {
        const QString file = m_files.filePath(name);
        return kavtest::writeFileContent(file, QByteArray(2000, 'x')) ? file : QString();
    }
    VirtualDevicesSettings *playerSettings() const { return m_model->settings()->virtualDevicesSettings(); }
    // The model with the player on `path` (its start-up search done and
    // untold), and the warnings over its hub.
    void makeModel(const QString &path)
    {
        m_model = m_fixture->makeModel(
            [path](DravisoneSettings &s) { s.virtualDevicesSettings()->setEDFPath(path); });
        m_warnings = std::make_unique<PlayerFileWarnings>(m_model->core(), playerSettings(), nullptr, kSettleMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
    }
    void init()
    {
        m_fixture = std::make_unique<kavtest::GeneratorModelFixture>();
        QVERIFY(m_fixture->isValid());
    }
    void cleanup()
    {
        m_warnings.reset();
        m_model.reset();
        kavtest::deliverQueued();
        m_fixture.reset();
    }

    // A reconnect searches every few seconds: the same file refused for the
    // same reason is told once, in a box that waits for nothing.
    void toldOncePerFileAndReason()
    {
        const QString file = notEdf(QStringLiteral("text.edf"));
        makeModel(file);
        ScriptedMessageBoxes boxes;
        for (int turn = 0; turn < 4; ++turn)
            search(m_model->core());
        TELLS_EACH(boxes, {file, kNotEdf});
        QVERIFY(!boxes.lastWaited());
        QVERIFY(boxes.last().text.contains(QDir::toNativeSeparators(file)));
    }

    // A file cut short after its header counted its records (a copy that
    // stopped halfway) would loop over its first seconds: it is told as the
    // other files the player refuses, and not listed.
    void aFileCutShortIsTold()
    {
        const QString file = m_files.filePath(QStringLiteral("cut.edf"));
        QVERIFY(QFile::copy(kavtest::sharedDataPath(QStringLiteral("edf/test_generator_2.edf")), file));
        QFile cut(file);
        QVERIFY(cut.resize(cut.size() - 1));
        makeModel(file);
        ScriptedMessageBoxes boxes;
        search(m_model->core());
        TELLS_EACH(boxes, {file, QStringLiteral("it was cut short")});
        const QList<DeviceInfo> found = m_model->core()->getFoundDevices();
        QVERIFY(std::none_of(found.cbegin(), found.cend(),
                             [](const DeviceInfo &info) { return info.name == EDFVirtualDevice::deviceName; }));
    }

    // Another path is news, and so is the first path chosen again.
    void toldAgainAfterThePathChanges()
    {
        const QString first = notEdf(QStringLiteral("first.edf"));
        const QString folder = m_files.filePath(QStringLiteral("folder.edf"));
        QVERIFY(QDir().mkpath(folder));
        makeModel(first);
        ScriptedMessageBoxes boxes;
        search(m_model->core());
        QCOMPARE(boxes.shown().size(), 1);

        // The hub searches again on its own when the path changes.
        playerSettings()->setEDFPath(folder);
        QTRY_COMPARE(boxes.shown().size(), 2);
        TELLS_EACH(boxes, {first, kNotEdf}, {folder, QStringLiteral("not a file: a folder")});
        search(m_model->core());

        playerSettings()->setEDFPath(first);
        QTRY_COMPARE(boxes.shown().size(), 3);
        TELLS_EACH(boxes, {first, kNotEdf}, {folder, QStringLiteral("not a file: a folder")}, {first, kNotEdf});
        search(m_model->core());
        QTest::qWait(kSettleMs);
        kavtest::deliverQueued();
        QCOMPARE(boxes.shown().size(), 3);
    }

    // A file the player opened and listed that fails again later is told
    // again.
    void toldAgainAfterTheFileOpened()
    {
        const QString file = notEdf(QStringLiteral("mended.edf"));
        makeModel(file);
        ScriptedMessageBoxes boxes;
        search(m_model->core());
        QCOMPARE(boxes.shown().size(), 1);

        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::copy(kavtest::sharedDataPath(QStringLiteral("edf/test_generator_2.edf")), file));
        search(m_model->core());
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(!m_model->core()->getFoundDevices().isEmpty());

        QVERIFY(QFile::remove(file));
        QCOMPARE(notEdf(QStringLiteral("mended.edf")), file);
        search(m_model->core());
        TELLS_EACH(boxes, {file, kNotEdf}, {file, kNotEdf});
    }

    // A path typed key by key is a new path, and a new search, at every key:
    // only the path the typing ends with is told.
    void halfTypedPathsAreNotTold()
    {
        const QString typed = notEdf(QStringLiteral("typed.edf"));
        makeModel(QString());
        ScriptedMessageBoxes boxes;
        const QString start = m_files.path() + QLatin1Char('/');
        for (qsizetype length = start.size() - 1; length <= typed.size(); ++length) {
            playerSettings()->setEDFPath(typed.left(length));
            kavtest::deliverQueued();
        }
        QTRY_COMPARE(boxes.shown().size(), 1);
        QTest::qWait(kSettleMs);
        kavtest::deliverQueued();
        TELLS_EACH(boxes, {typed, kNotEdf});
    }

    // The model searches as it is made, before the window exists; the
    // window tells what that search met, once.
    void theStartUpSearchIsTold()
    {
        const QString missing = m_files.filePath(QStringLiteral("gone.edf"));
        kavtest::GeneratorModelFixture::seedSettings(
            [missing](DravisoneSettings &s) { s.virtualDevicesSettings()->setEDFPath(missing); });
        ScriptedMessageBoxes boxes;
        // As main() makes them: nothing of the queue is delivered between.
        QPointer<DravisoneMainWindow> window =
            new DravisoneMainWindow(new DravisoneModel(m_fixture->dataFolder()), nullptr);
        kavtest::deliverQueued();
        TELLS_EACH(boxes, {missing, QStringLiteral("no such file")});
        search(window->model()->core());
        QCOMPARE(boxes.shown().size(), 1);
        delete window.data();
        kavtest::deliverQueued();
    }
};

QTEST_MAIN(tst_PlayerFileWarnings)
#include "tst_PlayerFileWarnings.moc"
