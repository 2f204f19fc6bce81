/*
 * Drives the filter panel through its own controls: a value is typed into the first editor, and
 * the apply and montage buttons are clicked. Typing must reach the settings and their file but not
 * the hub, and applying only emits a signal. The panels share one montage editor through a static
 * accessor, which is cleared on closing while the object itself waits for deferred deletion.
 */
#include <QtTest>

#include "DataFiltersWidget.h"
#include "DravisoneSettings.h"
#include "MontageEditor.h"
#include "PropertyListControl.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"

#include <QAbstractSpinBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

class tst_DataFiltersWidget : public QObject
{
    Q_OBJECT
private:
    // One folder for the whole class, so the file written by one test is still there for the next.
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        BaseDravisoneSettings::SettingsFilePath = m_dir.filePath(QStringLiteral("Settings.xml"));
    }
    void cleanup()
    {
        BaseDravisoneSettings::SettingsFilePath.clear();
    }

    // The setting is written at once; the hub hears of it only when the
    // live view answers "Apply".
    void editingSavesAndApplyOnlyAsks()
    {
        DravisoneSettings settings;
        TestVorbexCore hub;
        const float hubHpf = hub.getHPF();
        DataFiltersWidget panel(&settings, &hub);
        QSignalSpy applied(&panel, &DataFiltersWidget::apply);

        QWidget *field = panel.filterEditor(0)->getWidgetInfo(0).editor;
        QVERIFY(field);
        auto *spin = field->findChild<QAbstractSpinBox *>();
        // The editor may be the spin box itself or a widget around it; both are accepted.
        if (!spin)
            spin = qobject_cast<QAbstractSpinBox *>(field);
        QVERIFY(spin);
        // Selecting first makes the typed text replace the old value; Enter then commits it.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("2.5"));
        QTest::keyClick(spin, Qt::Key_Enter);
        QCOMPARE(settings.getHPF(), 2.5);
        QVERIFY(kavtest::fileContent(BaseDravisoneSettings::SettingsFilePath).contains("<HPF>2.5</HPF>"));
        QCOMPARE(hub.getHPF(), hubHpf);
        QCOMPARE(applied.size(), 0);

        panel.applyButton()->click();
        QCOMPARE(applied.size(), 1);
        QCOMPARE(hub.getHPF(), hubHpf);
    }

    // One editor at a time across all panels; a closed one is deleted and
    // the next click opens a fresh one.
    void oneMontageEditorAtATime()
    {
        DravisoneSettings settings;
        TestVorbexCore hub;
        DataFiltersWidget first(&settings, &hub);
        DataFiltersWidget second(&settings, &hub);
        QCOMPARE(DataFiltersWidget::openMontageEditor(), nullptr);

        first.montageButton()->click();
        QPointer<MontageEditor> editor = DataFiltersWidget::openMontageEditor();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QVERIFY(editor->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The type is compared under its mask because Qt::Tool shares bits with other window
        // types: testFlag() would also accept a splash screen.
        QCOMPARE(editor->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        second.montageButton()->click();
        first.montageButton()->click();
        QCOMPARE(DataFiltersWidget::openMontageEditor(), editor.data());
        const QWidgetList windows = QApplication::topLevelWidgets();
        // Counts across the whole application, so an extra editor unknown to the accessor would
        // show up.
        QCOMPARE(std::count_if(windows.cbegin(), windows.cend(),
                               [](QWidget *w) { return qobject_cast<MontageEditor *>(w) && w->isVisible(); }),
                 1);

        editor->close();
        QCOMPARE(DataFiltersWidget::openMontageEditor(), nullptr);
        // No event loop runs here, so objects given to deleteLater() go only when their events are
        // sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull());

        second.montageButton()->click();
        QPointer<MontageEditor> fresh = DataFiltersWidget::openMontageEditor();
        QVERIFY(fresh);
        fresh->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(fresh.isNull());
    }
};

QTEST_MAIN(tst_DataFiltersWidget)
#include "tst_DataFiltersWidget.moc"
