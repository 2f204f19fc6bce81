#include <QtTest>

#include "ImportFromZipAction.h"
#include "PaintTestSupport.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "RootItem.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "StyleHelper.h"
#include "WidgetMessageBoxes.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

StyleHelper *manager()
{
    return StyleHelper::Instance();
}

QString variantName(const QString &theme, bool fresh)
{
    return theme + (fresh ? QString() : QStringLiteral("-switched"));
}

} // namespace

// The import confirmation as the user sees it, with a record that would be
// replaced (its pulse-range files on its line), one of a sub-folder and the
// entries it will not import with their reasons, then the report after the
// import; in the light theme, the dark one after a live switch while the
// confirmation is open and the dark one built fresh, to
// zip-import-<variant>.png and zip-import-report-<variant>.png beside the
// test executable.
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
        QTest::addColumn<bool>("fresh");
        QTest::newRow("light") << "light" << true;
        QTest::newRow("dark after a live switch") << "dark" << false;
        QTest::newRow("dark, built fresh") << "dark" << true;
    }

    void look()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        manager()->selectTheme(fresh ? theme : QStringLiteral("light"));
        QTemporaryDir dir;
        const QString root = dir.path() + "/Records";
        QVERIFY(recordstest::writeRecord(root, "2024.03.05-14.07.09.123"));
        const QString archive = dir.path() + "/records.zip";
        QVERIFY(recordstest::writeZip(archive, {{"2024.03.05-14.07.09.123.edf", "x"},
                                                {"2024.03.05-14.07.09.123.edf.settings", "x"},
                                                {"2024.03.05-14.07.09.123-bp.csv", "x"},
                                                {"2024.03.05-14.07.09.123-bp.csv.settings", "x"},
                                                {"2024.03.05-14.07.09.123.log", "x"},
                                                {"Group A/2024.03.06-09.12.44.010.edf", "x"},
                                                {"Group A/2024.03.06-09.12.44.010.raw.bdf", "x"},
                                                {"../../.profile.edf", "x"},
                                                {"setup.exe", "MZ", false, true}}));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        ScriptedMessageBoxes boxes;
        ScriptedRecordsDialogs dialogs;
        dialogs.fileAnswer = archive;
        QImage image;
        QRect listArea;
        QRect codecArea;
        int lineHeight = 0;
        QSize listShown;
        QSize listWanted;
        QString listHtml;
        dialogs.onDialog = [&](QDialog *dialog) {
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog))
                return 0;
            if (!fresh)
                manager()->selectTheme(theme);
            QCoreApplication::processEvents();
            image = kavtest::grabImage(dialog);
            auto *list = dialog->findChild<QLabel *>("importList");
            auto *codec = dialog->findChild<QComboBox *>("importCodec");
            listArea = QRect(list->mapTo(dialog, QPoint()), list->size());
            lineHeight = list->fontMetrics().height();
            listShown = list->visibleRegion().boundingRect().size();
            listWanted = list->sizeHint();
            listHtml = list->text();
            codecArea = QRect(codec->mapTo(dialog, QPoint()), codec->size());
            return 1;
        };
        ImportFromZipAction(table.rootItem, &table).trigger();
        QVERIFY(!image.isNull());
        QVERIFY(kavtest::saveLook(image, QStringLiteral("zip-import-%1").arg(variantName(theme, fresh))));

        // The whole list shows, without scrolling, "Override" and the
        // reasons in their colour.
        QVERIFY(image.rect().contains(listArea));
        QVERIFY2(listShown.width() >= listWanted.width() && listShown.height() >= listWanted.height(),
                 qPrintable(QString("%1x%2 of %3x%4").arg(listShown.width()).arg(listShown.height())
                                .arg(listWanted.width()).arg(listWanted.height())));
        const QRect marks = kavtest::colourBounds(image, QColor("#CC3300"), 60, listArea);
        QVERIFY(!marks.isEmpty());
        // The reasons stand on their own lines below the records.
        QVERIFY2(marks.height() > 3 * lineHeight, qPrintable(QString::number(marks.height())));
        const QColor text = StyleHelper::ThemeColor(QStringLiteral("--n-text"));
        const QRect ink = kavtest::colourBounds(image, text, 70, listArea);
        QVERIFY(!ink.isEmpty());
        // Two lines of records, a heading and two refused entries.
        QVERIFY2(ink.height() > 4 * lineHeight, qPrintable(QString::number(ink.height())));
        // The list stands on the dialog's background, so the theme's text
        // colour reads on it (a light panel behind white text did not).
        QVERIFY(kavtest::sameColour(kavtest::pixelAt(image, listArea.right() - 2, listArea.bottom() - 2),
                                    kavtest::pixelAt(image, 2, image.height() / 2), 8));
        // The files' kinds, greyed, still read as text must (4.5:1).
        static const QRegularExpression kindsColour(QStringLiteral("color: (#[0-9a-fA-F]{3,6})\">\\["));
        const QRegularExpressionMatch kinds = kindsColour.match(listHtml);
        QVERIFY2(kinds.hasMatch(), qPrintable(listHtml));
        const QColor grey(kinds.captured(1));
        QVERIFY(!kavtest::colourBounds(image, grey, 6, listArea).isEmpty());
        const QColor under = kavtest::pixelAt(image, listArea.right() - 2, listArea.bottom() - 2);
        QVERIFY2(StyleHelper::ContrastRatio(grey, under) >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2: %3:1").arg(grey.name(), under.name())
                                .arg(StyleHelper::ContrastRatio(grey, under), 0, 'f', 2)));
        QVERIFY(image.rect().contains(codecArea));
        QVERIFY(kavtest::inkCount(image, codecArea, kavtest::pixelAt(image, codecArea.right() - 2, codecArea.top() + 2)) > 10);

        // The report after the import names both refused entries.
        QCOMPARE(boxes.shown().size(), 1);
        const MessageBoxRequest report = boxes.last();
        QVERIFY(report.text.contains("../../.profile.edf: leads out of the target folder"));
        QVERIFY(report.text.contains("setup.exe: a program, not a record file"));
        std::unique_ptr<QMessageBox> box = WidgetMessageBoxes::build(report);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QCoreApplication::processEvents();
        const QImage reportImage = kavtest::grabImage(box.get());
        QVERIFY(kavtest::saveLook(reportImage, QStringLiteral("zip-import-report-%1").arg(variantName(theme, fresh))));
        auto *label = box->findChild<QLabel *>("qt_msgbox_label");
        QVERIFY(label);
        const QRect textArea(label->mapTo(box.get(), QPoint()), label->size());
        QVERIFY(reportImage.rect().contains(textArea));
        // Every line of the report shows, none cut off at the right.
        QVERIFY(label->sizeHint().width() <= label->width());
        QVERIFY(kavtest::inkCount(reportImage, textArea, kavtest::pixelAt(reportImage, textArea.left() + 1, textArea.top() + 1))
                > 100);
    }
};

QTEST_MAIN(tst_ZipImportLook)
#include "tst_ZipImportLook.moc"
