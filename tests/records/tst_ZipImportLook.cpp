#include <QtTest>

#include "BaseItem.h"
#include "ExportToZipAction.h"
#include "ImportFromZipAction.h"
#include "PaintTestSupport.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "RootItem.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "StyleHelper.h"
#include "WidgetMessageBoxes.h"
#include "ZipImportList.h"
#include "FileTransferJob.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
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

// The record both looks show, written to <dir>/Records, in the look the row
// starts in: its theme, or light when the row switches to it live later.
// The folder, or empty when the record could not be written.
QString recordInTheStartingLook(const QTemporaryDir &dir, const QString &theme, bool fresh)
{
    manager()->selectTheme(fresh ? theme : QStringLiteral("light"));
    const QString root = dir.path() + "/Records";
    return recordstest::writeRecord(root, "2024.03.05-14.07.09.123") ? root : QString();
}

} // namespace

// The import confirmation as the user sees it, with a record that would be
// replaced (its pulse-range files on its line), one of a sub-folder and the
// entries it will not import with their reasons, then the report after the
// import; in the light theme, the dark one after a live switch while the
// confirmation is open and the dark one built fresh, to
// zip-import-<variant>.png and zip-import-report-<variant>.png beside the
// test executable. The progress window of a transfer has its own look test.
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
        QTemporaryDir dir;
        const QString root = recordInTheStartingLook(dir, theme, fresh);
        QVERIFY(!root.isEmpty());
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
        bool scrollBars = true;
        dialogs.onDialog = [&](QDialog *dialog) {
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog))
                return 0;
            if (!fresh)
                manager()->selectTheme(theme);
            QCoreApplication::processEvents();
            image = kavtest::grabImage(dialog);
            auto *list = dialog->findChild<ZipImportList *>("importList");
            auto *codec = dialog->findChild<QComboBox *>("importCodec");
            listArea = QRect(list->mapTo(dialog, QPoint()), list->size());
            lineHeight = list->fontMetrics().height();
            listShown = list->viewport()->size();
            listWanted = list->contentSize();
            scrollBars = list->verticalScrollBar()->isVisible() || list->horizontalScrollBar()->isVisible();
            codecArea = QRect(codec->mapTo(dialog, QPoint()), codec->size());
            return 1;
        };
        ImportFromZipAction(table.rootItem, &table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));
        QVERIFY(!image.isNull());
        QVERIFY(kavtest::saveLook(image, QStringLiteral("zip-import-%1").arg(variantName(theme, fresh))));

        // The whole list shows, without scrolling, "Override" and the
        // reasons in their colour.
        QVERIFY(image.rect().contains(listArea));
        QVERIFY(!scrollBars);
        QVERIFY2(listShown.width() >= listWanted.width() && listShown.height() >= listWanted.height(),
                 qPrintable(QString("%1x%2 of %3x%4").arg(listShown.width()).arg(listShown.height())
                                .arg(listWanted.width()).arg(listWanted.height())));
        const QColor warning = ZipImportList::warningColour();
        const QRect marks = kavtest::colourBounds(image, warning, 60, listArea);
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
        const QColor background = kavtest::pixelAt(image, 2, image.height() / 2);
        QVERIFY(kavtest::sameColour(kavtest::pixelAt(image, listArea.right() - 2, listArea.bottom() - 2), background, 8));
        // "Override" and the reasons read at 4.5:1 in either theme.
        const double warningContrast = StyleHelper::ContrastRatio(warning, background);
        QVERIFY2(warningContrast >= 4.5, qPrintable(QString::number(warningContrast)));
        // The suffixes after each record read at 4.5:1 at least: the end of
        // the first record's line is drawn in their colour.
        const QColor suffix = ZipImportList::suffixColour();
        const double wanted = StyleHelper::ContrastRatio(suffix, background);
        QVERIFY2(wanted >= 4.5, qPrintable(QString::number(wanted)));
        const QRect firstLine(listArea.left(), ink.top(), listArea.width(), lineHeight);
        const QRect suffixes = kavtest::colourBounds(image, suffix, 8, firstLine);
        QVERIFY(!suffixes.isEmpty());
        const QRect lineEnd(suffixes.right() - 2 * lineHeight, firstLine.top(), 2 * lineHeight + 1, lineHeight);
        const double drawn = kavtest::strongestContrast(image, lineEnd, background);
        QVERIFY2(drawn >= 4.5 && drawn <= wanted + 0.5, qPrintable(QString("%1 of %2").arg(drawn).arg(wanted)));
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

    void transferProgress_data() { look_data(); }

    // The progress window of an export held at its first step, in the three
    // looks, to zip-progress-<variant>.png: captioned as the file dialog, so
    // short enough for a window manager's title bar beside its buttons, the
    // archive named whole inside, its texts readable.
    void transferProgress()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        QTemporaryDir dir;
        const QString root = recordInTheStartingLook(dir, theme, fresh);
        QVERIFY(!root.isEmpty());
        // Before the table: the export's worker waits in them, and only the
        // table's end stops it.
        QSemaphore running;
        QSemaphore held;
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        ScriptedMessageBoxes boxes;
        ScriptedRecordsDialogs dialogs;
        const QString archive = dir.path() + "/records of the week.zip";
        dialogs.fileAnswer = archive;
        dynamic_cast<BaseItem *>(table.findItemByPath(root + "/2024.03.05-14.07.09.123.edf"))->setChecked(true);
        const auto release = qScopeGuard([&] { held.release(); });
        QPointer<FileTransferJob> job;
        auto action = std::make_unique<ExportToZipAction>(&table);
        connect(action.get(), &ExportToZipAction::started, this, [&](FileTransferJob *started) {
            job = started;
            job->whileRunning = [&] {
                running.release();
                held.tryAcquire(1, 20000);
            };
        });
        action->trigger();
        QVERIFY(job);
        QVERIFY(QTest::qWaitFor([&] { return job && job->progressWindow() && job->progressWindow()->isVisible(); }, 20000));
        QProgressDialog *window = job->progressWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (!fresh)
            manager()->selectTheme(theme);
        QCoreApplication::processEvents();
        const QImage image = kavtest::grabImage(window);
        QVERIFY(kavtest::saveLook(image, QStringLiteral("zip-progress-%1").arg(variantName(theme, fresh))));

        QCOMPARE(dialogs.fileRequests.size(), 1);
        QCOMPARE(window->windowTitle(), dialogs.fileRequests.last().caption);
        // A title bar gives the caption far less than the window's width.
        QVERIFY2(window->width() >= 2 * window->fontMetrics().horizontalAdvance(window->windowTitle()),
                 qPrintable(QString::number(window->width())));
        auto *label = window->findChild<QLabel *>();
        QVERIFY(label);
        QVERIFY2(label->text().contains(QFileInfo(archive).fileName()), qPrintable(label->text()));
        QVERIFY(label->sizeHint().width() <= label->width());
        const QColor background = kavtest::pixelAt(image, 2, image.height() / 2);
        const QRect textArea(label->mapTo(window, QPoint()), label->size());
        QVERIFY(image.rect().contains(textArea));
        const double text = kavtest::strongestContrast(image, textArea, background);
        QVERIFY2(text >= 4.5, qPrintable(QString::number(text)));
        auto *cancel = window->findChild<QPushButton *>();
        QVERIFY(cancel);
        const QRect cancelArea(cancel->mapTo(window, QPoint()), cancel->size());
        QVERIFY(image.rect().contains(cancelArea));
        const QColor face = kavtest::pixelAt(image, cancelArea.left() + 4, cancelArea.center().y());
        const double caption = kavtest::strongestContrast(image, cancelArea.adjusted(4, 4, -4, -4), face);
        QVERIFY2(caption >= 4.5, qPrintable(QString::number(caption)));

        QVERIFY(QTest::qWaitFor([&] { return running.tryAcquire(); }, 20000));
        cancel->click();
        held.release();
        QVERIFY(recordstest::waitForTransfers(table));
        QVERIFY(!QFileInfo::exists(archive));
    }

    // An archive of hundreds of records: the list keeps to 400 pixels and
    // scrolls, drawing the lines it scrolls to, the entries left out at its
    // end; to zip-import-long.png and zip-import-long-end.png.
    void longList()
    {
        manager()->selectTheme(QStringLiteral("light"));
        QTemporaryDir dir;
        const QString root = dir.path() + "/Records";
        QVERIFY(QDir().mkpath(root));
        QList<recordstest::ZipEntry> entries;
        for (int i = 0; i < 400; ++i)
            entries.append({QStringLiteral("2024.03.05-14.%1.09.123.edf").arg(i, 4, 10, QLatin1Char('0')), "x"});
        for (int i = 0; i < 20; ++i)
            entries.append({QStringLiteral("notes-%1.txt").arg(i), "x"});
        const QString archive = dir.path() + "/records.zip";
        QVERIFY(recordstest::writeZip(archive, entries));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        ScriptedRecordsDialogs dialogs;
        dialogs.fileAnswer = archive;
        QImage top;
        QImage end;
        QRect listArea;
        int listHeight = 0;
        bool scrolls = false;
        QStringList lastLines;
        dialogs.onDialog = [&](QDialog *dialog) {
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog))
                return 0;
            auto *list = dialog->findChild<ZipImportList *>("importList");
            listArea = QRect(list->viewport()->mapTo(dialog, QPoint()), list->viewport()->size());
            listHeight = list->height();
            scrolls = list->verticalScrollBar()->isVisible();
            top = kavtest::grabImage(dialog);
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
            end = kavtest::grabImage(dialog);
            lastLines = list->lines().mid(list->lineCount() - 2);
            return 0;
        };
        ImportFromZipAction(table.rootItem, &table).trigger();
        QVERIFY(!top.isNull() && !end.isNull());
        QVERIFY(kavtest::saveLook(top, QStringLiteral("zip-import-long")));
        QVERIFY(kavtest::saveLook(end, QStringLiteral("zip-import-long-end")));
        QVERIFY2(listHeight <= 400, qPrintable(QString::number(listHeight)));
        QVERIFY(scrolls);
        QCOMPARE(lastLines, (QStringList{"notes-18.txt: not a record file", "notes-19.txt: not a record file"}));
        const QColor background = kavtest::pixelAt(top, 2, top.height() / 2);
        const QColor warning = ZipImportList::warningColour();
        // At the top only records, every line drawn down to the list's end;
        // at the end the reasons in their colour.
        QVERIFY(kavtest::colourBounds(top, warning, 60, listArea).isEmpty());
        const QRect lowest(listArea.left(), listArea.bottom() - listArea.height() / 4, listArea.width(), listArea.height() / 4);
        QVERIFY(kavtest::inkCount(top, lowest, background) > 50);
        const QRect reasons = kavtest::colourBounds(end, warning, 60, listArea);
        QVERIFY(!reasons.isEmpty());
        QVERIFY2(reasons.bottom() > listArea.bottom() - listArea.height() / 4, qPrintable(QString::number(reasons.bottom())));
    }
};

QTEST_MAIN(tst_ZipImportLook)
#include "tst_ZipImportLook.moc"
