#include <QtTest>

#include "BaseItem.h"
#include "PaintTestSupport.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeWidget.h"
#include "RootItem.h"
#include "ScriptedMessageBoxes.h"
#include "StyleHelper.h"
#include "WidgetMessageBoxes.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

StyleHelper *manager()
{
    return StyleHelper::Instance();
}

QRect rectIn(QWidget *window, QWidget *widget, const QRect &local)
{
    return local.translated(widget->mapTo(window, QPoint(0, 0)));
}

// Pixels inside area within tolerance of the colour.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour, int tolerance)
{
    const QRect inside = area & image.rect();
    return inside.width() * inside.height() - kavtest::inkCount(image, inside, colour, tolerance);
}

} // namespace

// The records panel with folders, records, patient fields and segments,
// checked and unchecked rows, rendered with the application's style sheets
// in the light theme, the dark theme after a live switch and the dark theme
// built fresh, to records-tree-<variant>.png beside the test executable.
class tst_RecordsTreeLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(recordstest::useApplicationLook());
        QVERIFY(m_dir.isValid());
        const QString root = m_dir.path();
        QVERIFY(recordstest::writeRecord(root + "/Group A", "2024.03.05-14.07.09.123", {".log"}, "Ivanov I.",
                                         "rest, sitting", recordstest::numberedSegments("Segment", 3)));
        QVERIFY(recordstest::writeRecord(root + "/Group A", "2024.03.06-09.12.44.010", {}, "Petrova A.", "after run"));
        QVERIFY(recordstest::writeRecord(root + "/Rodents", "rat-07"));
        QVERIFY(recordstest::writeRecord(root, "calibration", {}, "", "device check"));
    }

    void cleanupTestCase()
    {
        manager()->selectTheme(QStringLiteral("light"));
    }

    // The warning after a removal that found no trash (a fresh account whose
    // data folder cannot be made), as the user sees it.
    void trashFailureLook_data() { themeRows(); }

    void trashFailureLook()
    {
        QFETCH(QString, variant);
        QFETCH(QString, theme);
        QFETCH(bool, switchLive);
        manager()->selectTheme(switchLive ? QStringLiteral("light") : theme);
        QTemporaryDir dir;
        const QString home = dir.path() + "/home";
        const QString records = dir.path() + "/Records";
        QVERIFY(QDir().mkpath(home));
        QVERIFY(recordstest::touch(home + "/.local"));
        QVERIFY(recordstest::writeRecord(records, "2024.03.05-14.07.09.123"));
        ScriptedMessageBoxes boxes;
        {
            const recordstest::FreshAccount account(home, dir.path());
            RecordsTableWidget table;
            table.setRecordsFolder(records);
            boxes.pressButton(0);
            table.removeSelected({table.findItemByPath(records + "/2024.03.05-14.07.09.123.edf")});
        }
        QCOMPARE(boxes.shown().size(), 2);
        std::unique_ptr<QMessageBox> box = WidgetMessageBoxes::build(boxes.last());
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        if (switchLive)
            manager()->selectTheme(theme);
        QCoreApplication::processEvents();
        const QImage image = kavtest::grabImage(box.get());
        QVERIFY(kavtest::saveLook(image, QStringLiteral("records-trash-failure-%1").arg(variant)));
        auto *label = box->findChild<QLabel *>("qt_msgbox_label");
        QVERIFY(label);
        QVERIFY(label->text().contains(home + "/.local/share/Trash"));
        // The whole text shows, in a colour that stands out from the box.
        const QRect textArea = rectIn(box.get(), label, label->rect());
        QVERIFY(image.rect().contains(textArea));
        // The box wraps long paths: every wrapped line fits the label.
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        const QColor background = kavtest::pixelAt(image, textArea.left() + 1, textArea.top() + 1);
        QVERIFY(kavtest::inkCount(image, textArea, background) > 100);
    }

    void look_data() { themeRows(); }

    void look()
    {
        QFETCH(QString, variant);
        QFETCH(QString, theme);
        QFETCH(bool, switchLive);
        manager()->selectTheme(switchLive ? QStringLiteral("light") : theme);

        QWidget window;
        window.setObjectName(QStringLiteral("winbg"));
        auto *column = new QVBoxLayout(&window);
        auto *table = new RecordsTableWidget;
        QCOMPARE(table->tree->headerItem()->text(1), QString("Subject"));
        column->addWidget(table);
        table->setRecordsFolder(m_dir.path());
        table->tree->expandAll();
        window.resize(560, 420);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeWidgetItem *checked = table->findItemByPath(m_dir.path() + "/Group A/2024.03.05-14.07.09.123.edf");
        QVERIFY(checked);
        dynamic_cast<BaseItem *>(checked)->setChecked(true);
        if (switchLive)
            manager()->selectTheme(theme);
        QCoreApplication::processEvents();

        const QImage image = kavtest::grabImage(&window);
        QVERIFY(kavtest::saveLook(image, QStringLiteral("records-tree-%1").arg(variant)));

        const QColor text = StyleHelper::ThemeColor(QStringLiteral("--n-text"));
        const QColor ink = manager()->isDark() ? QColor("#FFFFFF") : QColor("#303030");
        QTreeWidget *tree = table->tree;
        QWidget *viewport = tree->viewport();

        // Every row shows its name in a readable colour: the row's text area
        // holds ink of the theme's text colour.
        QTreeWidgetItem *unchecked = table->findItemByPath(m_dir.path() + "/calibration.edf");
        for (QTreeWidgetItem *row : {static_cast<QTreeWidgetItem *>(table->rootItem), unchecked,
                                     table->findItemByPath(m_dir.path() + "/Rodents")}) {
            QRect cell = tree->visualItemRect(row);
            cell.setLeft(tree->header()->sectionViewportPosition(0) + tree->iconSize().width() + 30);
            cell.setRight(tree->header()->sectionViewportPosition(1) - 2);
            QVERIFY2(pixelsNear(image, rectIn(&window, viewport, cell), text, 70) > 8, qPrintable(row->text(0)));
        }

        // Icons are drawn for the theme: a folder icon carries the theme's
        // icon ink, also after a live switch.
        QTreeWidgetItem *folder = table->findItemByPath(m_dir.path() + "/Rodents");
        QRect iconArea = tree->visualItemRect(folder);
        iconArea.setRight(iconArea.left() + tree->header()->sectionSize(0) / 3);
        QVERIFY2(pixelsNear(image, rectIn(&window, viewport, iconArea), ink, 40) > 10, qPrintable(variant));

        // The patient column is wide enough to show a name.
        QRect patient = tree->visualItemRect(
            table->findItemByPath(m_dir.path() + "/Group A/2024.03.06-09.12.44.010.edf"));
        patient.setLeft(tree->header()->sectionViewportPosition(1));
        patient.setRight(tree->header()->sectionViewportPosition(2) - 1);
        QVERIFY(pixelsNear(image, rectIn(&window, viewport, patient), text, 70) > 8);

        // A checked box looks different from an unchecked one.
        QVERIFY(RecordsTableWidget::isBoxChecked(checked) && RecordsTableWidget::hasCheckBox(unchecked)
                && !RecordsTableWidget::isBoxChecked(unchecked));
        const QRect onCell = tree->visualRect(tree->indexFromItem(checked, 3));
        const QRect offCell = tree->visualRect(tree->indexFromItem(unchecked, 3));
        QVERIFY(viewport->rect().contains(onCell) && viewport->rect().contains(offCell));
        const QImage onImage = image.copy(rectIn(&window, viewport, onCell));
        const QImage offImage = image.copy(rectIn(&window, viewport, offCell));
        QVERIFY(!onImage.isNull());
        int differing = 0;
        for (int y = 0; y < qMin(onImage.height(), offImage.height()); ++y) {
            for (int x = 0; x < qMin(onImage.width(), offImage.width()); ++x)
                differing += onImage.pixel(x, y) != offImage.pixel(x, y);
        }
        QVERIFY(differing > 10);
    }

    // In the records page's 380 px panel the check boxes stay in view next to
    // long record names.
    void checkBoxesInNarrowPanel()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *table = new RecordsTableWidget;
        column->addWidget(table);
        table->setRecordsFolder(m_dir.path());
        table->tree->expandAll();
        window.resize(560, 420);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int subjectWidth = table->tree->header()->sectionSize(1);
        for (int width : {560, 380}) {
            window.resize(width, 420);
            QCoreApplication::processEvents();
            QTreeWidgetItem *record = table->findItemByPath(m_dir.path() + "/Group A/2024.03.05-14.07.09.123.edf");
            QVERIFY(record);
            QVERIFY(RecordsTableWidget::hasCheckBox(record));
            const QRect inView = table->tree->viewport()->rect();
            const QRect boxRect = table->tree->visualRect(table->tree->indexFromItem(record, 3));
            QVERIFY2(inView.contains(boxRect.center()), qPrintable(QString::number(width)));
            QVERIFY(table->tree->header()->sectionSize(1) >= 48);
            // A caption fits its section whole or ends in an ellipsis.
            QHeaderView *header = table->tree->header();
            for (int section : {1, 2}) {
                const QString caption = table->tree->headerItem()->text(section);
                QVERIFY2(header->fontMetrics().horizontalAdvance(caption) <= header->sectionSize(section) - 6,
                         qPrintable(caption));
                const QString full =
                    QCoreApplication::translate("Generic", section == 1 ? "PatientName" : "PatientComment");
                QVERIFY2(caption == full || caption.endsWith(QChar(0x2026)), qPrintable(caption));
            }
            // Where everything fits, the columns keep their widths: their
            // captions' whole.
            if (width == 560) {
                QCOMPARE(table->tree->header()->sectionSize(1), subjectWidth);
                QCOMPARE(table->tree->headerItem()->text(1), QCoreApplication::translate("Generic", "PatientName"));
            }
        }
    }

    // What the header paints, not only the caption's text: at every width of
    // the subject and comment sections, sorted by another column or by the
    // section itself, the caption shows whole or elided, never clipped, and
    // the sorted section shows its arrow. The caption's ink in the section is
    // held against the same text drawn with room to spare.
    void captionsPaintedWhole()
    {
        manager()->selectTheme(QStringLiteral("light"));
        QWidget window;
        window.setObjectName(QStringLiteral("winbg"));
        auto *column = new QVBoxLayout(&window);
        auto *table = new RecordsTableWidget;
        column->addWidget(table);
        table->setRecordsFolder(m_dir.path());
        window.resize(900, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QHeaderView *header = table->tree->header();
        for (int sorted : {0, 1, 2}) {
            header->setSortIndicator(sorted, Qt::AscendingOrder);
            for (int section : {1, 2}) {
                for (int width = 40; width <= 140; width += 5) {
                    header->resizeSection(section, width);
                    QCoreApplication::processEvents();
                    const QString caption = table->tree->headerItem()->text(section);
                    const QString where = QStringLiteral("section %1 at %2 px sorted by %3: \"%4\"")
                                              .arg(section)
                                              .arg(width)
                                              .arg(sorted)
                                              .arg(caption);
                    const QImage image = kavtest::grabImage(header);
                    // The section without its right border line, and
                    // without the sort arrow's place where it has one.
                    const int arrow = sorted == section ? 18 : 0;
                    const QRect area(header->sectionViewportPosition(section), 0, width - 2 - arrow, header->height());
                    const QColor background = kavtest::pixelAt(image, area.left() + 1, 1);
                    const int painted = kavtest::inkCount(image, area, background);

                    QImage reference(400, header->height(), QImage::Format_ARGB32);
                    reference.fill(background);
                    {
                        QPainter painter(&reference);
                        painter.setFont(header->font());
                        painter.setPen(StyleHelper::ThemeColor(QStringLiteral("--n-text")));
                        painter.drawText(reference.rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                         caption);
                    }
                    const int whole = kavtest::inkCount(reference, reference.rect(), background);
                    QVERIFY2(whole > 0, qPrintable(where));
                    QVERIFY2(painted >= whole * 85 / 100,
                             qPrintable(where + QStringLiteral(": %1 of %2 ink pixels").arg(painted).arg(whole)));
                    // The sorted column shows its arrow.
                    if (arrow) {
                        const QRect arrowArea(area.right() + 1, 0, arrow, header->height());
                        QVERIFY2(kavtest::inkCount(image, arrowArea, background) > 10, qPrintable(where));
                    }
                }
            }
        }
        const QImage image = kavtest::grabImage(&window);
        QVERIFY(kavtest::saveLook(image, QStringLiteral("records-tree-captions")));
    }

    // A tree with room to spare shows a record's subject and comment whole,
    // also where the text is the column's widest and its width lies a
    // fraction of a pixel above a whole number, which rounding measured
    // short of it. Each text alone in its column, so it sets the width.
    void subjectAndCommentWholeWithRoom()
    {
        manager()->selectTheme(QStringLiteral("dark"));
        const QStringList texts{"two days, after surgery", "Rat 12", "rest, sitting", "after run", "device check",
                                "baseline, awake", "Petrova A.", "second week, 2 mg/kg", "night, asleep",
                                "control group", "Ivanov I. I.", "before the load"};
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *table = new RecordsTableWidget;
        column->addWidget(table);
        window.resize(1000, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        RecordsTreeWidget *tree = table->tree;
        int fractionOver = 0;
        for (int i = 0; i < texts.size(); ++i) {
            const QString &text = texts.at(i);
            const QString folder = m_dir.path() + QStringLiteral("/whole-%1").arg(i);
            const auto remove = qScopeGuard([folder] { QDir(folder).removeRecursively(); });
            QVERIFY(recordstest::writeRecord(folder, "2026.12.15-08.00.00.000", {}, text, text));
            table->setRecordsFolder(folder);
            QCoreApplication::processEvents();
            fractionOver += QFontMetricsF(tree->font()).horizontalAdvance(text)
                            > tree->fontMetrics().horizontalAdvance(text);
            QTreeWidgetItem *record = table->findItemByPath(folder + "/2026.12.15-08.00.00.000.edf");
            QVERIFY(record && record != table->rootItem);
            QHeaderView *header = tree->header();
            QVERIFY(header->sectionViewportPosition(3) + header->sectionSize(3) < tree->viewport()->width() - 100);
            for (int cell : {1, 2})
                QVERIFY2(tree->shownText(record, cell) == text,
                         qPrintable(QStringLiteral("\"%1\" shows \"%2\" in %3 px")
                                        .arg(text, tree->shownText(record, cell))
                                        .arg(header->sectionSize(cell))));
        }
        // The texts hold the case rounding got wrong in this font.
        QVERIFY(fractionOver > 0);
    }

private:
    // Light, dark after a live switch, dark built fresh.
    static void themeRows()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("switchLive");
        QTest::newRow("light") << "light" << "light" << false;
        QTest::newRow("dark after a switch") << "dark-switched" << "dark" << true;
        QTest::newRow("dark built fresh") << "dark" << "dark" << false;
    }

    QTemporaryDir m_dir;
};

QTEST_MAIN(tst_RecordsTreeLook)
#include "tst_RecordsTreeLook.moc"
