/*
 * Drives a MontageEditor on a hub fed by a generator and checks that the two stay in step. A value
 * set in a cell reaches the hub at once, while the editor keeps the channels it started from;
 * cancel writes those back, and the defaults button replaces them. The tests edit, compare the
 * hub, then cancel and count its dataRecreated signals. A cancelled editor goes by deferred
 * deletion, so flushDeletes() has to run before its QPointer is checked.
 */
#include <QtTest>

#include "GeneratorHub.h"
#include "MontageEditor.h"
#include "TestSupport.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Null when the cell holds no spin box. Callers use the result unchecked, so the editor must have
// a table with that row.
QDoubleSpinBox *cell(MontageEditor *editor, int row, int column)
{
    return qobject_cast<QDoubleSpinBox *>(editor->table()->cellWidget(row, column));
}

void flushDeletes()
{
    // Deferred deletions wait for control to return to an event loop, which does not happen inside
    // a test function; naming the event type delivers them now, for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_MontageEditor : public QObject
{
    Q_OBJECT
private slots:
    void tableShowsTheRunningMontage()
    {
        GeneratorHub generator;
        QVERIFY(generator.start(QStringLiteral("O1,O2,T3,T4")));
        // Set before the editor is built, which has to read them from the hub. The table shows the
        // scale as its inverse: 0.5 appears as divisor 2.
        generator.hub.setChannelScale(2, 0.5, false);
        generator.hub.setChannelOffset(3, -12, false);
        QPointer<MontageEditor> editor = new MontageEditor(&generator.hub);

        QCOMPARE(editor->minimumHeight(), 220);
        QTableWidget *table = editor->table();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->columnCount(), 6);
        for (int c = 0; c < 6; ++c)
            QVERIFY2(table->columnWidth(c) >= 60, qPrintable(QString::number(table->columnWidth(c))));
        QCOMPARE(table->verticalHeaderItem(0)->text(), QStringLiteral("O1"));
        QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("Divisor"));
        QCOMPARE(cell(editor, 2, MontageEditor::DivisorColumn)->value(), 2.0);
        QCOMPARE(cell(editor, 3, MontageEditor::OffsetColumn)->value(), -12.0);
        QCOMPARE(editor->savedChannels().size(), 4);
        QCOMPARE(editor->savedChannels().at(0), generator.hub.montageChannel(0));
        delete editor;
    }

    // Cancel puts the hub back; only a changed cut-off or scale makes it
    // rebuild the filter chains, and then once.
    void cancelRestoresTheStartingValues_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rebuilds");
        // Each value must differ from the one the generator starts with, or the check that the
        // edit changed the montage fails.
        QTest::newRow("divisor 4 on channel 0") << 0 << int(MontageEditor::DivisorColumn) << 4.0 << 1;
        QTest::newRow("HPF on channel 3") << 3 << int(MontageEditor::HpfColumn) << 1.5 << 1;
        QTest::newRow("BSF on channel 1") << 1 << int(MontageEditor::BsfColumn) << 60.0 << 1;
        QTest::newRow("offset only") << 2 << int(MontageEditor::OffsetColumn) << 300.0 << 0;
        QTest::newRow("display divisor only") << 1 << int(MontageEditor::DisplayDivisorColumn) << 2.0 << 0;
    }
    void cancelRestoresTheStartingValues()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(double, value);
        QFETCH(int, rebuilds);
        GeneratorHub generator;
        QVERIFY(generator.start(QStringLiteral("O1,O2,T3,T4")));
        VorbexCore &hub = generator.hub;
        const QList<MontageChannel> before = hub.getCurrentMontage();
        QPointer<MontageEditor> editor = new MontageEditor(&hub);
        editor->show();
        // Both spies start after the device and the editor are up, so they count signals of this
        // edit and its cancel alone.
        QSignalSpy closing(editor.data(), &MontageEditor::closing);
        QSignalSpy rebuilt(&hub, &VorbexCore::dataRecreated);

        cell(editor, row, column)->setValue(value);
        QVERIFY(hub.getCurrentMontage() != before);
        // Divisor 4 has to arrive as a scale of 0.25.
        if (column == MontageEditor::DivisorColumn)
            QCOMPARE(hub.getChannelScale(row), 1.0 / value);
        // Editing by itself rebuilds nothing; the rebuild counted in the row comes with the
        // cancel.
        QCOMPARE(rebuilt.size(), 0);

        editor->cancelButton()->click();
        QCOMPARE(hub.getCurrentMontage(), before);
        QCOMPARE(rebuilt.size(), rebuilds);
        QCOMPARE(closing.size(), 1);
        flushDeletes();
        QVERIFY(editor.isNull());
    }

    void divisorOfZeroIsRefused()
    {
        GeneratorHub generator;
        QVERIFY(generator.start(QStringLiteral("O1,O2")));
        MontageEditor *editor = new MontageEditor(&generator.hub);
        // The 5 gives the zero something to fall back on: the scale stays at 1 / 5 = 0.2. The
        // display divisor was never changed, so it stays at 1.
        cell(editor, 1, MontageEditor::DivisorColumn)->setValue(5);
        cell(editor, 1, MontageEditor::DivisorColumn)->setValue(0);
        cell(editor, 1, MontageEditor::DisplayDivisorColumn)->setValue(0);
        QCOMPARE(generator.hub.getChannelScale(1), 0.2);
        QCOMPARE(generator.hub.getChannelVisualScale(1), 1.0);
        QVERIFY(std::isfinite(generator.hub.montageChannel(1).scale));
        delete editor;
    }

    void defaultsBecomeWhatCancelRestores()
    {
        GeneratorHub generator;
        QVERIFY(generator.start(QStringLiteral("O1,O2")));
        VorbexCore &hub = generator.hub;
        MontageEditor *editor = new MontageEditor(&hub);
        cell(editor, 0, MontageEditor::HpfColumn)->setValue(7);
        // Changes the hub behind the editor's back. After the click hub, cell and saved channel
        // must agree on 3, with the 7 typed above gone.
        hub.setHPF(3, false);

        editor->defaultsButton()->click();
        QCOMPARE(hub.getFilter(VorbexCore::HPF, 0), 3.0f);
        QCOMPARE(cell(editor, 0, MontageEditor::HpfColumn)->value(), 3.0);
        QCOMPARE(editor->savedChannels().at(0).hp, 3.0);

        // Created after the click, so a rebuild caused by the defaults is not counted. Cancel then
        // finds the hub at the saved values and has nothing to rebuild.
        QSignalSpy rebuilt(&hub, &VorbexCore::dataRecreated);
        editor->cancel();
        QCOMPARE(rebuilt.size(), 0);
        QCOMPARE(hub.getFilter(VorbexCore::HPF, 0), 3.0f);
        flushDeletes();
    }

    // An editor left open across a device change never writes the old
    // device's channels into the new montage.
    void followsADeviceChange()
    {
        GeneratorHub generator;
        QVERIFY(generator.start(QStringLiteral("O1,O2,T3,T4")));
        VorbexCore &hub = generator.hub;
        QPointer<MontageEditor> editor = new MontageEditor(&hub);
        // Leaves an edit open on row 3, a row the two-channel device started below does not have.
        cell(editor, 3, MontageEditor::DivisorColumn)->setValue(4);

        hub.stopDevice();
        // The editor may learn of the stop through queued calls, so these are delivered before its
        // state is read.
        kavtest::deliverQueued();
        QVERIFY(editor->savedChannels().isEmpty());
        QVERIFY(!editor->table() || editor->table()->rowCount() == 0);

        QVERIFY(generator.start(QStringLiteral("C3,C4")));
        // The table is asked for again after each change of device, since a pointer kept from
        // before may no longer be the one in use.
        QCOMPARE(editor->table()->rowCount(), 2);
        QCOMPARE(editor->table()->verticalHeaderItem(1)->text(), QStringLiteral("C4"));
        // Taken from the new device: cancel must leave exactly this in place, without a rebuild.
        const QList<MontageChannel> fresh = hub.getCurrentMontage();
        QSignalSpy rebuilt(&hub, &VorbexCore::dataRecreated);
        editor->cancel();
        QCOMPARE(hub.getCurrentMontage(), fresh);
        QCOMPARE(rebuilt.size(), 0);
        flushDeletes();
        QVERIFY(editor.isNull());
    }

    void withoutADeviceOnlyTheButtons()
    {
        // A hub with no device started gives the buttons but no table; a null hub, further down,
        // gives no apply button either.
        TestVorbexCore hub;
        MontageEditor *editor = new MontageEditor(&hub);
        QCOMPARE(editor->table(), nullptr);
        QVERIFY(editor->applyButton());
        QCOMPARE(editor->minimumWidth(), 440);
        delete editor;

        MontageEditor *bare = new MontageEditor(nullptr);
        QCOMPARE(bare->applyButton(), nullptr);
        delete bare;
    }
};

QTEST_MAIN(tst_MontageEditor)
#include "tst_MontageEditor.moc"
