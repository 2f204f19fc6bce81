#include <QtTest>

#include "ImportFromZipAction.h"
#include "PaintTestSupport.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "RootItem.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "StyleHelper.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>

namespace {

StyleHelper *manager()
{
    return StyleHelper::Instance();
}

} // namespace

// The import confirmation as the user sees it, with a record that would be
// replaced and one of a sub-folder, in the light and dark themes, to
// zip-import-<theme>.png beside the test executable.
class tst_ZipImportLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(recordstest::useApplicationLook());
    }

    void cleanupTestCase()
    {
        manager()->selectTheme(QStringLiteral("light"));
    }

    void look_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void look()
    {
        QFETCH(QString, theme);
        manager()->selectTheme(theme);
        QTemporaryDir dir;
        const QString root = dir.path() + "/Records";
        QVERIFY(recordstest::writeRecord(root, "2024.03.05-14.07.09.123"));
        const QString archive = dir.path() + "/records.zip";
        QVERIFY(recordstest::writeZip(archive, {{"2024.03.05-14.07.09.123.edf", "x"},
                                                {"2024.03.05-14.07.09.123.edf.settings", "x"},
                                                {"2024.03.05-14.07.09.123.log", "x"},
                                                {"Group A/2024.03.06-09.12.44.010.edf", "x"},
                                                {"Group A/2024.03.06-09.12.44.010.raw.bdf", "x"}}));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        ScriptedMessageBoxes boxes;
        ScriptedRecordsDialogs dialogs;
        dialogs.fileAnswer = archive;
        QImage image;
        QRect listArea;
        QRect codecArea;
        int lineHeight = 0;
        dialogs.onDialog = [&](QDialog *dialog) {
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog))
                return 0;
            QCoreApplication::processEvents();
            image = kavtest::grabImage(dialog);
            auto *list = dialog->findChild<QLabel *>("importList");
            auto *codec = dialog->findChild<QComboBox *>("importCodec");
            listArea = QRect(list->mapTo(dialog, QPoint()), list->size());
            lineHeight = list->fontMetrics().height();
            codecArea = QRect(codec->mapTo(dialog, QPoint()), codec->size());
            return 0;
        };
        ImportFromZipAction(table.rootItem, &table).trigger();
        QVERIFY(!image.isNull());
        QVERIFY(kavtest::saveLook(image, QStringLiteral("zip-import-%1").arg(theme)));

        // The whole list shows, its "Override" mark in its own colour.
        QVERIFY(image.rect().contains(listArea));
        QVERIFY(!kavtest::colourBounds(image, QColor("#CC3300"), 60, listArea).isEmpty());
        const QColor text = StyleHelper::ThemeColor(QStringLiteral("--n-text"));
        const QRect ink = kavtest::colourBounds(image, text, 70, listArea);
        QVERIFY(!ink.isEmpty());
        // Two lines of records: the ink spans more than one line.
        QVERIFY2(ink.height() > lineHeight, qPrintable(QString::number(ink.height())));
        // The list stands on the dialog's background, so the theme's text
        // colour reads on it (a light panel behind white text did not).
        QVERIFY(kavtest::sameColour(kavtest::pixelAt(image, listArea.right() - 2, listArea.bottom() - 2),
                                    kavtest::pixelAt(image, 2, image.height() / 2), 8));
        QVERIFY(image.rect().contains(codecArea));
        QVERIFY(kavtest::inkCount(image, codecArea, kavtest::pixelAt(image, codecArea.right() - 2, codecArea.top() + 2)) > 10);
    }
};

QTEST_MAIN(tst_ZipImportLook)
#include "tst_ZipImportLook.moc"
