#include <QtTest>

#include <QPointer>

#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "EDFReaderOpening.h"
#include "EDFWriter.h"

// The depot is one per process: every test works on files of its own.
class tst_EDFReaderDepo : public QObject
{
    Q_OBJECT

    // seconds: a long record keeps an opening's worker reading its
    // annotations for a while.
    QString record(const QString &name, int seconds = 2)
    {
        const QString file = m_dir.filePath(name);
        EDFWriter writer(file, QList<QString>{"A"}, 10, {}, {});
        writer.writeData(QList<float>(10 * seconds, 1.0f));
        writer.close(false);
        return file;
    }

    static EDFReaderDepo *depo() { return EDFReaderDepo::Instance(); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readerSharedByTwoOwnersOfOneKey();
    void differentKeys();
    void unknownOwnersAndPaths();
    void closeAllKeepsPaths();
    void readerOpenedOnAWorker_data();
    void readerOpenedOnAWorker();
    void closeEveryEndsAnOpening_data();
    void closeEveryEndsAnOpening();

private:
    QTemporaryDir m_dir;
};

void tst_EDFReaderDepo::readerSharedByTwoOwnersOfOneKey()
{
    const QString file = record("shared.edf");
    // Two record data providers on one record, both under "prov".
    QPointer<EDFReader> first = depo()->reader(file, "prov");
    QVERIFY(first->open());
    QPointer<EDFReader> second = depo()->reader(file, "prov");
    QCOMPARE(second, first);
    QVERIFY(second->open());

    depo()->close(file, "prov"); // the first provider is done
    QVERIFY(second->isFileOpened());
    const QList<double> samples = second->getChannelData(0, 0, 2);
    QCOMPARE(samples.size(), 2);
    QVERIFY(qAbs(samples.at(0) - 1.0) < 0.1);
    QVERIFY(depo()->openedFiles().contains(file));

    // The last take goes: the reader is closed and destroyed.
    depo()->close(file, "prov");
    QVERIFY(!depo()->openedFiles().contains(file));
    QVERIFY(second.isNull());

    // The file is free again: a new reader opens it.
    EDFReader *again = depo()->reader(file, "prov");
    QVERIFY(!again->isFileOpened());
    QVERIFY(again->open());
    depo()->closeEvery(file);
}

void tst_EDFReaderDepo::differentKeys()
{
    const QString file = record("keys.edf");
    QPointer<EDFReader> reader = depo()->reader(file, "prov");
    QVERIFY(reader->open());
    QCOMPARE(depo()->reader(file, "tdf"), reader);
    depo()->reader(file, "prov");

    depo()->close(file, "tdf");
    QVERIFY(reader->isFileOpened());

    depo()->closeEvery(file); // both takes of "prov" go with it
    QVERIFY(reader.isNull());
    QVERIFY(!depo()->openedFiles().contains(file));

    EDFReader plain(file);
    QVERIFY(plain.open()); // no handle was left behind
}

void tst_EDFReaderDepo::unknownOwnersAndPaths()
{
    const QString file = record("unknown.edf");
    QPointer<EDFReader> reader = depo()->reader(file, "prov");
    QVERIFY(reader->open());
    depo()->reader(file, "tdf");
    depo()->close(file, "x");
    depo()->close(file + ".other", "prov");
    depo()->closeEvery(file + ".other");
    QVERIFY(reader->isFileOpened());
    QVERIFY(depo()->openedFiles().contains(file));
    QVERIFY(!depo()->openedFiles().contains(file + ".other"));

    // Case matters for owner keys.
    depo()->close(file, "PROV");
    depo()->close(file, "tdf");
    QVERIFY(reader->isFileOpened());
    depo()->close(file, "prov");
    QVERIFY(reader.isNull());
}

void tst_EDFReaderDepo::closeAllKeepsPaths()
{
    const QString a = record("all-a.edf");
    const QString b = record("all-b.edf");
    QPointer<EDFReader> readerA = depo()->reader(a, "prov");
    QPointer<EDFReader> readerB = depo()->reader(b, "tdf");
    QVERIFY(readerA->open());
    QVERIFY(readerB->open());

    depo()->closeAll();
    QVERIFY(!readerA->isFileOpened());
    QVERIFY(!readerB->isFileOpened());
    const QList<QString> paths = depo()->openedFiles();
    QVERIFY(paths.contains(a));
    QVERIFY(paths.contains(b));
    QVERIFY(std::is_sorted(paths.begin(), paths.end()));

    depo()->closeEvery(a);
    depo()->closeEvery(b);
    QVERIFY(depo()->openedFiles().isEmpty());
    QVERIFY(readerA.isNull() && readerB.isNull());
}

// A record opened on a worker: the first take of its path, by whoever,
// gets that very reader, already open (a reader the depot made would not
// be), on the GUI thread, and the file is never held by a reader nobody can
// reach.
void tst_EDFReaderDepo::readerOpenedOnAWorker_data()
{
    QTest::addColumn<bool>("waitForTheWorker");
    QTest::addColumn<QString>("ending");
    for (const bool wait : {true, false}) {
        const char *when = wait ? "taken once opened" : "taken while opening";
        QTest::addRow("%s, handed back", when) << wait << QStringLiteral("close");
        QTest::addRow("%s, the file moved", when) << wait << QStringLiteral("closeEvery");
    }
    // Nobody takes the reader: the opening lets the file go when it goes.
    QTest::addRow("never taken") << true << QString();
}

void tst_EDFReaderDepo::readerOpenedOnAWorker()
{
    QFETCH(bool, waitForTheWorker);
    QFETCH(QString, ending);
    const QString file = record(QStringLiteral("worker-%1.edf").arg(QTest::currentDataTag()));
    auto *opening = new EDFReaderOpening(file);
    QCOMPARE(EDFReaderOpening::pending(file), opening);
    // Listed, so that the records page lets it go before moving the file.
    QVERIFY(depo()->openedFiles().contains(file));
    QSignalSpy opened(opening, &EDFReaderOpening::opened);
    if (waitForTheWorker)
        QVERIFY(opened.wait(10000));

    if (ending.isEmpty()) {
        delete opening;
        QVERIFY(!EDFReaderOpening::pending(file));
        QVERIFY(!depo()->openedFiles().contains(file));
        EDFReader plain(file);
        QVERIFY(plain.open());
        return;
    }

    QPointer<EDFReader> reader = depo()->reader(file, "prov");
    QVERIFY(reader->isFileOpened());
    QCOMPARE(reader->thread(), QThread::currentThread());
    QVERIFY(!EDFReaderOpening::pending(file));
    QVERIFY(!opening->takeReader());
    // Another user of the path shares it.
    QCOMPARE(depo()->reader(file, "tdf"), reader.data());
    depo()->close(file, "tdf");
    const QList<double> samples = reader->getChannelData(0, 0, 2);
    QCOMPARE(samples.size(), 2);
    QVERIFY(qAbs(samples.at(0) - 1.0) < 0.1);
    // The reader is the depot's now.
    delete opening;
    QVERIFY(reader && reader->isFileOpened());

    if (ending == QLatin1String("close"))
        depo()->close(file, "prov");
    else
        depo()->closeEvery(file);
    QVERIFY(reader.isNull());
    EDFReader plain(file);
    QVERIFY(plain.open());
}

void tst_EDFReaderDepo::closeEveryEndsAnOpening_data()
{
    // How the path is opened again straight after: a record moved away and
    // back while its worker still reads it.
    QTest::addColumn<QString>("again");
    QTest::newRow("by the depot") << "depot";
    QTest::newRow("by a new opening") << "opening";
    QTest::newRow("once the first is done") << "done";
}

void tst_EDFReaderDepo::closeEveryEndsAnOpening()
{
    QFETCH(QString, again);
    const QString file = record(QStringLiteral("worker-moved-%1.edf").arg(again), 20000);
    EDFReaderOpening opening(file);
    QSignalSpy opened(&opening, &EDFReaderOpening::opened);
    depo()->closeEvery(file);
    QVERIFY(!EDFReaderOpening::pending(file));
    QVERIFY(!depo()->openedFiles().contains(file));

    if (again == QLatin1String("depot")) {
        QPointer<EDFReader> reader = depo()->reader(file, "prov");
        QVERIFY(!reader->isFileOpened());
        QVERIFY2(reader->open(), qPrintable(reader->errorText()));
        depo()->closeEvery(file);
    } else if (again == QLatin1String("opening")) {
        EDFReaderOpening second(file);
        QSignalSpy secondOpened(&second, &EDFReaderOpening::opened);
        QVERIFY(secondOpened.wait(10000));
        QVERIFY2(second.errorText().isEmpty(), qPrintable(second.errorText()));
        QPointer<EDFReader> reader = depo()->reader(file, "prov");
        QVERIFY(reader->isFileOpened());
        depo()->closeEvery(file);
    }

    // The opening's owner, told it is done, finds the record as it is now.
    QVERIFY(opened.count() == 1 || opened.wait(10000));
    QVERIFY(!opening.takeReader());
    EDFReader plain(file);
    QVERIFY(plain.open());
    plain.close();
}

QTEST_GUILESS_MAIN(tst_EDFReaderDepo)
#include "tst_EDFReaderDepo.moc"
