#include <QtTest>

#include "AmplifierChannel.h"
#include "EDFReader.h"
#include "EDFWriter.h"
#include "Montage.h"

#include <QTemporaryDir>

#include <latch>
#include <thread>

// Two records opened at once, each on a worker of its own, as the records
// page and the overall table open them: the channels of both file montages
// are made at the same moment, the very first channels of the process. A
// program of its own, so that no channel was made before; a run under
// ThreadSanitizer tells a shared list filled by both without a lock.
class tst_RecordOpeningsAtOnce : public QObject
{
    Q_OBJECT
private slots:
    void twoRecordsOpenedAtOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList paths{dir.filePath("a.edf"), dir.filePath("b.edf")};
        const QList<QList<QString>> labels{{"ECG", "Resp"}, {"Fp1", "Fp2", "Cz"}};
        for (int i = 0; i < paths.size(); ++i) {
            const QList<double> ranges(labels.at(i).size(), 5000.0);
            EDFWriter writer(paths.at(i), labels.at(i), 250, {}, ranges);
            QVERIFY(writer.isFileOpen());
            QVERIFY(writer.writeData(QList<QList<float>>(labels.at(i).size(), QList<float>(250, 1.0f))));
            QVERIFY(writer.close());
        }

        std::latch start(2);
        QList<QStringList> names(paths.size());
        QList<bool> opened(paths.size(), false);
        QStringList errors(paths.size());
        std::vector<std::thread> workers;
        for (int i = 0; i < paths.size(); ++i) {
            workers.emplace_back([&, i] {
                start.arrive_and_wait();
                EDFReader reader(paths.at(i));
                opened[i] = reader.open();
                errors[i] = reader.errorText();
                const QSharedPointer<Montage> montage = reader.getFileMontage();
                for (int c = 0; montage && c < montage->size(); ++c)
                    names[i].append((*montage)[c]->getName().trimmed());
            });
        }
        for (std::thread &worker : workers)
            worker.join();

        for (int i = 0; i < paths.size(); ++i) {
            QVERIFY2(opened.at(i), qPrintable(errors.at(i)));
            QCOMPARE(names.at(i), QStringList(labels.at(i)));
        }
        QStringList groups;
        for (int g = 0; g < 137; ++g)
            groups.append(QString::number(g));
        QCOMPARE(AmplifierChannel::st_GroupRange, groups);
    }
};

QTEST_MAIN(tst_RecordOpeningsAtOnce)
#include "tst_RecordOpeningsAtOnce.moc"
