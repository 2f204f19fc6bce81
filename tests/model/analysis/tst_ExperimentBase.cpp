/*
 * Checks how the patient fields and the ECG template of ExperimentBase behave: their names and
 * order, their values on a new object, and their way to disk and back. The round trip writes
 * through one object and reads through a second one built on the same path, with
 * SettingsSaves::settle() between them so that the file is there to read. The last test uses an
 * object without a path, whose reload() returns false.
 */
#include <QtTest>

#include "ExperimentBase.h"
#include "SettingsSaves.h"

#include <QTemporaryDir>

class tst_ExperimentBase : public QObject
{
    Q_OBJECT
private slots:
    void propertiesInOrderWithDefaults();
    void fileRoundTrip();
    void emptyValueWritesNothing();
};

void tst_ExperimentBase::propertiesInOrderWithDefaults()
{
    ExperimentBase base;
    QCOMPARE(base.getPropertiesNames(),
             QList<QString>({"PatientName", "PatientComment", "ECGTemplate"}));
    QCOMPARE(base.getPatientName(), QString());
    QCOMPARE(base.getPatientComment(), QString());
    QCOMPARE(base.getECGTemplate(), KavrolinthCommon::Human);
    // The editor offers no default for any of them.
    for (const QString &name : base.getPropertiesNames())
        QVERIFY2(base.metaObject()->indexOfClassInfo(qPrintable(name + "NoDefault")) >= 0,
                 qPrintable(name));
}

void tst_ExperimentBase::fileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.edf.settings");
    {
        // Destroyed at the end of this block, so the values compared below come from a second
        // object that had to load them.
        ExperimentBase base(path, true);
        QSignalSpy changed(&base, &ExperimentBase::changedECGTemplate);
        base.setPatientName("Иванов И. И.");
        // A comment typed over several lines, as a Windows edit gives it.
        base.setPatientComment("after <load> & rest\r\nsecond line\r\n\tindented");
        base.setECGTemplate(KavrolinthCommon::Rodent);
        QCOMPARE(changed.size(), 1);
    }
    SettingsSaves::settle(path);
    QVERIFY(QFileInfo::exists(path));
    ExperimentBase read(path, false);
    QVERIFY(read.reload());
    QCOMPARE(read.getPatientName(), QString("Иванов И. И."));
    QCOMPARE(read.getPatientComment(), QString("after <load> & rest\r\nsecond line\r\n\tindented"));
    QCOMPARE(read.getECGTemplate(), KavrolinthCommon::Rodent);
}

void tst_ExperimentBase::emptyValueWritesNothing()
{
    QTemporaryDir dir;
    // A file written under a relative name would land here and show up in the listing below.
    QDir::setCurrent(dir.path());
    ExperimentBase base;
    base.setPatientName("x");
    QVERIFY(!base.reload());
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

QTEST_GUILESS_MAIN(tst_ExperimentBase)
#include "tst_ExperimentBase.moc"
