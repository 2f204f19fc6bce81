#include <QtTest>

#include "Deadline.h"
#include "EDFWriter.h"
#include "FakeClock.h"
#include "FileItem.h"
#include "FolderItem.h"
#include "HeldSettingsRead.h"
#include "DamagedSettingsFiles.h"
#include "RecordSummary.h"
#include "SettingsTextScan.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeDelegate.h"
#include "RecordsTreeWidget.h"
#include "RootItem.h"
#include "ScriptedMessageBoxes.h"
#include "SegmentItem.h"
#include "ShownText.h"
#include "TestSupport.h"
#include "WidgetTestSupport.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QToolTip>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using recordstest::numberedSegments;
using recordstest::writeRecord;

namespace {

QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts.append(item->child(i)->text(0));
    return texts;
}

bool boxChecked(QTreeWidget *, QTreeWidgetItem *item)
{
    return RecordsTableWidget::isBoxChecked(item);
}

QStringList segmentPaths(const QList<BaseItem *> &segments)
{
    QStringList paths;
    for (BaseItem *item : segments)
        paths.append(QFileInfo(RecordsTableWidget::itemPath(item->parent())).completeBaseName() + QLatin1Char('/')
                     + item->text(0));
    return paths;
}

// Clicks a row as a person would: in column 0, or in the check-box column.
void click(RecordsTableWidget &table, QTreeWidgetItem *item, Qt::KeyboardModifiers modifiers, int column)
{
    // Inside the cell, past a row's expanding arrow.
    const QRect cell = table.tree->visualRect(table.tree->indexFromItem(item, column));
    QTest::mouseClick(table.tree->viewport(), Qt::LeftButton, modifiers, QPoint(cell.left() + 8, cell.center().y()));
}

// Many records, more than a refresh reads on the window's thread: "r00" ...
// in the folder, every fifth in "sub", each with a subject, a comment and
// one to three segments of its own. Their ".edf" paths, in that order.
QStringList writeManyRecords(const QString &root, int count = 40)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString folder = i % 5 == 4 ? root + "/sub" : root;
        const QString base = QString("r%1").arg(i, 2, 10, QLatin1Char('0'));
        if (!writeRecord(folder, base, {}, QString("Subject %1").arg(i), QString("comment %1").arg(i),
                         numberedSegments(base + " S", i % 3 + 1)))
            return {};
        paths.append(folder + "/" + base + ".edf");
    }
    return paths;
}

// What the row shows of its record: subject, comment, the segments' names.
QStringList shownOf(QTreeWidgetItem *row)
{
    return QStringList{row->text(1), row->text(2)} + childTexts(row);
}

// Counts the size hints the tree asks of its cells: the view asks for them
// as it lays its rows out, so they count its layouts.
class CountingDelegate : public RecordsTreeDelegate
{
public:
    explicit CountingDelegate(QTreeWidget *tree) : RecordsTreeDelegate(tree) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++hints;
        return RecordsTreeDelegate::sizeHint(option, index);
    }
    mutable int hints = 0;
};

// A text of lines, a whole document pasted as a comment: "line 1 ...",
// "line 2 ...", up to about `bytes`.
QString documentText(int bytes)
{
    QString text;
    for (int line = 1; text.size() < bytes; ++line)
        text += QString("line %1 of a document pasted into the comment, long enough to need room\n").arg(line);
    return text;
}

// What a row shows that reads the record's settings file as it is now.
QStringList fileShows(const QString &edfPath)
{
    const RecordSummary summary(edfPath);
    QStringList shown{summary.getPatientName(), summary.getPatientComment()};
    for (const Segment &segment : summary.segments())
        shown.append(segment.name);
    return shown;
}

} // namespace

class tst_RecordsTree : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    // Rows sort folders first, then by column 0 from A to Z in code-unit
    // order, segments by name as text.
    void sortOrder_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("upper case first") << QStringList() << QStringList{"a", "B"} << QStringList{"B", "a"};
        QTest::newRow("folder before record of the same name")
            << QStringList{"x"} << QStringList{"x"} << QStringList{"x", "x"};
        QTest::newRow("folders before records")
            << QStringList{"z", "b"} << QStringList{"a", "c"} << QStringList{"b", "z", "a", "c"};
        QTest::newRow("dotted base name") << QStringList() << QStringList{"a.b", "a"} << QStringList{"a", "a.b"};
    }

    void sortOrder()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, records);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        for (const QString &name : folders)
            QVERIFY(QDir(dir.path()).mkdir(name));
        for (const QString &name : records)
            QVERIFY(writeRecord(dir.path(), name));
        RecordsTableWidget table;
        table.setRecordsFolder(dir.path());
        QCOMPARE(childTexts(table.rootItem), expected);
        QTreeWidgetItem *first = table.rootItem->child(0);
        QCOMPARE(bool(dynamic_cast<FolderItem *>(first)), !folders.isEmpty());
    }

    // From the tenth segment on, rows sorted by name would no longer be the
    // analysis' segments of the same index: a removal would take out another.
    void segmentsKeepTheRecordsOrder()
    {
        QTemporaryDir dir;
        QVERIFY(writeRecord(dir.path(), "r", {}, {}, {}, numberedSegments("Segment", 12)));
        RecordsTableWidget table;
        table.setRecordsFolder(dir.path());
        QTreeWidgetItem *record = table.rootItem->child(0);
        QCOMPARE(childTexts(record).mid(0, 3), (QStringList{"Segment 1", "Segment 2", "Segment 3"}));
        QCOMPARE(childTexts(record).last(), QString("Segment 12"));

        QSignalSpy removed(&table, &RecordsTableWidget::segmentRemovedAt);
        table.tree->sortItems(0, Qt::AscendingOrder); // shown the other way round
        QCOMPARE(record->child(0)->text(0), QString("Segment 12"));
        table.removeSegment(record->child(2)); // "Segment 10"
        QCOMPARE(removed.at(0).at(0).toInt(), 9);
        table.tree->sortItems(0, Qt::DescendingOrder);
        QCOMPARE(childTexts(record).at(9), QString("Segment 11"));
    }

    // A click on the names' caption turns the order; rows added afterwards,
    // a record and a segment, come where that order puts them.
    void headerClickTurnsTheOrder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("f"));
        for (const char *base : {"b", "d"})
            QVERIFY(writeRecord(dir.path(), base, {}, {}, {}, numberedSegments("S", 2)));
        RecordsTableWidget table;
        QVERIFY(recordstest::showExpanded(table, dir.path()));
        QCOMPARE(childTexts(table.rootItem), (QStringList{"f", "b", "d"}));
        QHeaderView *header = table.tree->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(childTexts(table.rootItem), (QStringList{"d", "b", "f"}));
        QTreeWidgetItem *b = table.findItemByPath(dir.path() + "/b.edf");
        QCOMPARE(childTexts(b), (QStringList{"S 2", "S 1"}));

        QVERIFY(writeRecord(dir.path(), "c"));
        table.addFileItem(table.rootItem, "c.edf");
        table.addSegment(b);
        QCOMPARE(childTexts(table.rootItem), (QStringList{"d", "c", "b", "f"}));
        QCOMPARE(childTexts(b), (QStringList{"Отрезок 3", "S 2", "S 1"}));
        table.renameItem(table.findItemByPath(dir.path() + "/d.edf"), "a.edf");
        QCOMPARE(childTexts(table.rootItem), (QStringList{"c", "b", "a", "f"}));
    }

    // The tree lists what the disk holds, reading only the settings files.
    void buildsFromDisk()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(writeRecord(root, "named", {".raw.bdf", ".log"}, "Ann", "rest", numberedSegments("S", 2)));
        QVERIFY(writeRecord(root + "/sub/deeper", "deep"));
        QVERIFY(recordstest::touch(root + "/upper.EDF"));
        QVERIFY(recordstest::touch(root + "/notes.txt"));
        QVERIFY(QDir(root).mkdir("folder.edf"));
        // Stored segments, but a signal file with no channels: building the
        // tree must neither detect peaks nor ask anything.
        QVERIFY(writeRecord(root, "peaks", {}, {}, {}, numberedSegments("P", 3)));

        ScriptedMessageBoxes boxes;
        RecordsTableWidget table;
        QSignalSpy cleared(&table, &RecordsTableWidget::cleared);
        table.setRecordsFolder(root);
        QCOMPARE(cleared.count(), 1);
        QVERIFY(boxes.shown().isEmpty());

        QCOMPARE(table.rootItem->text(0), QString("Записи"));
        QVERIFY(table.rootItem->isExpanded());
        QVERIFY(!RecordsTableWidget::hasCheckBox(table.rootItem));
        QCOMPARE(childTexts(table.rootItem), (QStringList{"folder.edf", "sub", "named", "peaks", "upper"}));

        QTreeWidgetItem *named = table.findItemByPath(root + "/named.edf");
        QVERIFY(dynamic_cast<FileItem *>(named));
        QCOMPARE(named->text(1), QString("Ann"));
        QCOMPARE(named->text(2), QString("rest"));
        QCOMPARE(named->data(0, Qt::UserRole).toString(), QString("named.edf"));
        QCOMPARE(childTexts(named), (QStringList{"S 1", "S 2"}));
        QVERIFY(RecordsTableWidget::hasCheckBox(named));
        QVERIFY(RecordsTableWidget::hasCheckBox(named->child(0)));
        QCOMPARE(childTexts(table.findItemByPath(root + "/peaks.edf")).size(), 3);

        // No settings file: the analysis's default segment.
        QTreeWidgetItem *upper = table.findItemByPath(root + "/upper.EDF");
        QCOMPARE(childTexts(upper), QStringList{"Отрезок 1"});
        QVERIFY(upper->text(1).isEmpty());

        QTreeWidgetItem *deep = table.findItemByPath(root + "/sub/deeper/deep.edf");
        QVERIFY(dynamic_cast<FileItem *>(deep));
        QCOMPARE(deep->text(0), QString("deep"));
        QCOMPARE(RecordsTableWidget::itemPath(deep), root + "/sub/deeper/deep.edf");
        QCOMPARE(RecordsTableWidget::itemPath(deep->child(0)), root + "/sub/deeper/deep.edf/0");
    }

    // A refresh reads a settings file again only when it changed, and only
    // once it has not changed for a while: here the clock says the files
    // are an hour old. A change leaves no row as it was, not even one that
    // keeps the file's size and modification time.
    void refreshShowsWhatTheFilesHoldNow()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        for (const char *base : {"inPlace", "replaced", "removed", "kept"})
            QVERIFY(writeRecord(root, base, {}, "Ann", "rest", numberedSegments("S", 2)));
        // A time the file system keeps to the nanosecond, to be set again.
        const QDateTime modified = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60);
        const auto setModified = [&modified](QFile &file) {
            return file.setFileTime(modified, QFileDevice::FileModificationTime);
        };
        {
            QFile file(root + "/inPlace.edf.settings");
            QVERIFY(file.open(QIODevice::ReadWrite) && setModified(file));
        }
        FakeClock clock(QDateTime::currentMSecsSinceEpoch() + 3600 * 1000);
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QCOMPARE(table.findItemByPath(root + "/inPlace.edf")->text(1), QString("Ann"));

        {
            // Three letters for three, the modification time set back: only
            // the change time tells.
            QFile file(root + "/inPlace.edf.settings");
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray text = file.readAll();
            const qsizetype at = text.indexOf("Ann");
            QVERIFY(at > 0);
            text.replace(at, 3, "Bob");
            QVERIFY(file.seek(0) && file.write(text) == text.size());
            file.flush();
            QVERIFY(setModified(file));
        }
        QVERIFY(writeRecord(root, "replaced", {}, "Ann", "rest", numberedSegments("T", 3)));
        QVERIFY(QFile::remove(root + "/removed.edf.settings"));
        table.refresh();

        QCOMPARE(table.findItemByPath(root + "/inPlace.edf")->text(1), QString("Bob"));
        QCOMPARE(childTexts(table.findItemByPath(root + "/replaced.edf")), (QStringList{"T 1", "T 2", "T 3"}));
        QTreeWidgetItem *removed = table.findItemByPath(root + "/removed.edf");
        QVERIFY(removed->text(1).isEmpty());
        QCOMPARE(childTexts(removed), QStringList{"Отрезок 1"});
        QTreeWidgetItem *kept = table.findItemByPath(root + "/kept.edf");
        QCOMPARE(kept->text(1), QString("Ann"));
        QCOMPARE(kept->text(2), QString("rest"));
        QCOMPARE(childTexts(kept), (QStringList{"S 1", "S 2"}));

        // A summary of a file read before holds all that reading gave.
        {
            RecordSummary rodent(root + "/kept.edf");
            rodent.setECGTemplate(KavrolinthCommon::Rodent);
            QVERIFY(rodent.save());
        }
        RecordSummary read(root + "/kept.edf");
        QCOMPARE(read.getECGTemplate(), KavrolinthCommon::Rodent);
        RecordSummary known(root + "/kept.edf");
        QCOMPARE(known.getQVariantMap(), read.getQVariantMap());
    }

    // Links back into the records folder (or to one folder twice) neither
    // hang the build nor show a record twice: each real folder shows once,
    // where it is, and a folder elsewhere once under its first link.
    void linksIntoTheRecordsFolder()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + "/Records";
        QVERIFY(writeRecord(root, "r"));
        QVERIFY(writeRecord(root + "/sub", "s"));
        QVERIFY(writeRecord(dir.path() + "/elsewhere", "e"));
        QVERIFY(QFile::link(".", root + "/loop1"));
        QVERIFY(QFile::link(".", root + "/loop2"));
        QVERIFY(QFile::link("..", root + "/sub/up"));
        QVERIFY(QFile::link(dir.path() + "/elsewhere", root + "/away"));
        QVERIFY(QFile::link(dir.path() + "/elsewhere", root + "/away2"));

        RecordsTableWidget table;
        {
            kavtest::Deadline deadline(10000, "building the records tree over link loops");
            table.setRecordsFolder(root);
        }
        QCOMPARE(childTexts(table.rootItem), (QStringList{"away", "sub", "r"}));
        QCOMPARE(childTexts(table.findItemByPath(root + "/sub")), QStringList{"s"});
        QCOMPARE(childTexts(table.findItemByPath(root + "/away")), QStringList{"e"});
        int records = 0;
        for (QTreeWidgetItemIterator it(table.tree); *it; ++it)
            records += dynamic_cast<FileItem *>(*it) ? 1 : 0;
        QCOMPARE(records, 3);
    }

    void findsRows_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected"); // relative path of the row found; "" = root
        QTest::newRow("record two folders deep") << "sub/deeper/deep.edf" << "sub/deeper/deep.edf";
        QTest::newRow("folder") << "sub/deeper" << "sub/deeper";
        QTest::newRow("folder with slash") << "sub/deeper/" << "sub/deeper";
        QTest::newRow("missing record: its folder") << "sub/none.edf" << "sub";
        QTest::newRow("records folder") << "" << "";
        QTest::newRow("outside the records folder") << "../sub" << "";
    }

    void findsRows()
    {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(writeRecord(dir.path() + "/sub/deeper", "deep"));
        RecordsTableWidget table;
        table.setRecordsFolder(dir.path() + "/");
        QTreeWidgetItem *row = table.findItemByPath(dir.path() + "/" + relative);
        const QString rootPath = RecordsTableWidget::itemPath(table.rootItem);
        QCOMPARE(RecordsTableWidget::itemPath(row), expected.isEmpty() ? rootPath : rootPath + "/" + expected);
    }

    void findsFolderRowsByName()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("a/b/c"));
        QVERIFY(QDir(dir.path()).mkpath("x/c"));
        RecordsTableWidget table;
        table.setRecordsFolder(dir.path());
        QCOMPARE(RecordsTableWidget::itemPath(table.folderItemForPath("b/")), dir.path() + "/a/b");
        QCOMPARE(RecordsTableWidget::itemPath(table.folderItemForPath("x/c")), dir.path() + "/x/c");
        QVERIFY(!table.folderItemForPath("none"));
        QVERIFY(!table.folderItemForPath("a/c"));
    }

    // Checking a folder checks everything below it, once; unchecking undoes
    // it; propagation runs only downward.
    void checkPropagation()
    {
        QTemporaryDir dir;
        QVERIFY(writeRecord(dir.path() + "/f", "r1", {}, {}, {}, numberedSegments("S", 3)));
        QVERIFY(writeRecord(dir.path() + "/f", "r2", {}, {}, {}, numberedSegments("S", 3)));
        RecordsTableWidget table;
        table.setRecordsFolder(dir.path());
        auto *folder = dynamic_cast<FolderItem *>(table.findItemByPath(dir.path() + "/f"));
        QVERIFY(folder);

        folder->setChecked(true);
        folder->setChecked(true);
        QCOMPARE(table.checkedFolders.size(), 1);
        QCOMPARE(table.checkedRecords.size(), 2);
        QCOMPARE(table.checkedSegments.size(), 6);
        QTreeWidgetItem *segment = folder->child(0)->child(2);
        QVERIFY(boxChecked(table.tree, segment));
        QVERIFY(segment->isSelected());

        dynamic_cast<BaseItem *>(segment)->setChecked(false);
        QCOMPARE(table.checkedRecords.size(), 2);
        QCOMPARE(table.checkedSegments.size(), 5);

        folder->setChecked(false);
        QCOMPARE(table.checkedFolders.size() + table.checkedRecords.size() + table.checkedSegments.size(), 0);
        QVERIFY(!boxChecked(table.tree, folder));
        QVERIFY(table.tree->selectedItems().isEmpty());
    }

    // Clicks as a person makes them, and the segments each one reports.
    void clickRules_data()
    {
        QTest::addColumn<QStringList>("clicks"); // "[mod]row[:3]" (mod: c Ctrl, s Shift; :3 the box column)
        QTest::addColumn<QStringList>("emitted");
        QTest::newRow("plain") << QStringList{"a"} << QStringList{"a/S 1", "a/S 2"};
        QTest::newRow("plain twice keeps it checked") << QStringList{"a", "a"} << QStringList{"a/S 1", "a/S 2"};
        QTest::newRow("plain replaces") << QStringList{"a", "b"} << QStringList{"b/T 1"};
        QTest::newRow("ctrl adds") << QStringList{"a", "cb"} << QStringList{"a/S 1", "a/S 2", "b/T 1"};
        QTest::newRow("shift adds") << QStringList{"b", "sa"} << QStringList{"a/S 1", "a/S 2", "b/T 1"};
        QTest::newRow("ctrl on a checked record unchecks it") << QStringList{"a", "cb", "ca"} << QStringList{"b/T 1"};
        QTest::newRow("box column toggles") << QStringList{"a", "b:3"} << QStringList{"a/S 1", "a/S 2", "b/T 1"};
        QTest::newRow("segment") << QStringList{"a/S 2"} << QStringList{"a/S 2"};
        QTest::newRow("ctrl segment of another record")
            << QStringList{"a/S 1", "cb/T 1"} << QStringList{"a/S 1", "b/T 1"};
    }

    void clickRules()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, emitted);
        QTemporaryDir dir;
        QVERIFY(writeRecord(dir.path(), "a", {}, {}, {}, numberedSegments("S", 2)));
        QVERIFY(writeRecord(dir.path(), "b", {}, {}, {}, numberedSegments("T", 1)));
        RecordsTableWidget table;
        QVERIFY(recordstest::showExpanded(table, dir.path()));
        QSignalSpy selected(&table, &RecordsTableWidget::filesSelected);

        for (QString step : clicks) {
            Qt::KeyboardModifiers modifiers;
            if (step.startsWith('c'))
                modifiers = Qt::ControlModifier;
            if (step.startsWith('s'))
                modifiers = Qt::ShiftModifier;
            if (modifiers)
                step.remove(0, 1);
            int column = 0;
            if (step.endsWith(":3")) {
                column = 3;
                step.chop(2);
            }
            const QStringList parts = step.split('/');
            QTreeWidgetItem *row = table.findItemByPath(dir.path() + "/" + parts.at(0) + ".edf");
            if (parts.size() > 1) {
                for (int i = 0; i < row->childCount(); ++i) {
                    if (row->child(i)->text(0) == parts.at(1))
                        row = row->child(i);
                }
            }
            click(table, row, modifiers, column);
        }
        QCOMPARE(selected.count(), clicks.size());
        QStringList got = segmentPaths(selected.last().at(0).value<QList<BaseItem *>>());
        got.sort();
        QCOMPARE(got, emitted);
        QCOMPARE(table.checkedSegments.size(), emitted.size());
    }

    // The ticks a click in the box column and Return on the current row
    // give are painted in the rows' boxes, and an unticked box stays empty.
    void ticksOfClicksAndKeysArePainted()
    {
        QTemporaryDir dir;
        for (const char *base : {"a", "b", "c"})
            QVERIFY(writeRecord(dir.path(), base, {}, {}, {}, numberedSegments("S", 1)));
        RecordsTableWidget table;
        QVERIFY(recordstest::showExpanded(table, dir.path()));
        RecordsTreeWidget *tree = table.tree;
        QTreeWidgetItem *a = table.findItemByPath(dir.path() + "/a.edf");
        QTreeWidgetItem *b = table.findItemByPath(dir.path() + "/b.edf");
        QTreeWidgetItem *c = table.findItemByPath(dir.path() + "/c.edf");
        const auto boxImage = [tree](QTreeWidgetItem *row) {
            const QRect cell = tree->visualItemRect(row).intersected(
                QRect(tree->header()->sectionViewportPosition(3), 0, tree->header()->sectionSize(3), 100000));
            return tree->viewport()->grab(cell).toImage();
        };
        const QImage unticked = boxImage(c);

        click(table, a, Qt::NoModifier, 3);
        tree->setCurrentItem(b, 0, QItemSelectionModel::NoUpdate);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(boxChecked(tree, a) && boxChecked(tree, b) && !boxChecked(tree, c));
        QCOMPARE(table.checkedRecords.size(), 2);

        const QImage tickedA = boxImage(a);
        const QImage tickedB = boxImage(b);
        QVERIFY(!unticked.isNull() && tickedA.size() == unticked.size());
        QVERIFY(tickedA != unticked && tickedB != unticked);
        QCOMPARE(boxImage(c), unticked);
        // Both ticked alike: the same box on the same selected row.
        QCOMPARE(tickedA, tickedB);
    }

    void rootClickEmitsNothing()
    {
        QTemporaryDir dir;
        QVERIFY(writeRecord(dir.path(), "a"));
        RecordsTableWidget table;
        table.setRecordsFolder(dir.path());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QSignalSpy selected(&table, &RecordsTableWidget::filesSelected);
        click(table, table.rootItem, Qt::NoModifier, 0);
        QCOMPARE(selected.count(), 0);
    }

    // Segment rows are numbered after the record's row count, as they stand.
    void segments()
    {
        QTemporaryDir dir;
        QVERIFY(writeRecord(dir.path(), "a", {}, {}, {}, numberedSegments("Отрезок", 3)));
        RecordsTableWidget table;
        table.setRecordsFolder(dir.path());
        QTreeWidgetItem *record = table.rootItem->child(0);
        QSignalSpy added(&table, &RecordsTableWidget::segmentAdded);
        QSignalSpy removed(&table, &RecordsTableWidget::segmentRemovedAt);

        table.addSegment(record);
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).value<Segment>(), (Segment{"Отрезок 4", 0}));
        QCOMPARE(added.at(0).at(1).toString(), RecordsTableWidget::itemPath(record));
        QVERIFY(RecordsTableWidget::hasCheckBox(record->child(3)));
        QVERIFY(!boxChecked(table.tree, record->child(3)));

        QTreeWidgetItem *second = record->child(1);
        dynamic_cast<BaseItem *>(second)->setChecked(true);
        table.removeSegment(second);
        QCOMPARE(removed.at(0).at(0).toInt(), 1);
        QCOMPARE(removed.at(0).at(1).toString(), RecordsTableWidget::itemPath(record));
        QVERIFY(table.checkedSegments.isEmpty());
        table.addSegment(record);
        QCOMPARE(added.at(1).at(0).value<Segment>().name, QString("Отрезок 4"));
        QCOMPARE(record->childCount(), 4);

        // After a new detection the checked record has one fresh segment,
        // and its row stays current, highlighted and ticked with it.
        dynamic_cast<BaseItem *>(record)->setChecked(true);
        QSignalSpy selected(&table, &RecordsTableWidget::filesSelected);
        table.resetSegments();
        QCOMPARE(childTexts(record), QStringList{"Отрезок 1"});
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<QList<BaseItem *>>().size(), 1);
        QCOMPARE(table.checkedSegments.size(), 1);
        QVERIFY(boxChecked(table.tree, record));
        QVERIFY(boxChecked(table.tree, record->child(0)));
        QVERIFY(record->isSelected());
        QCOMPARE(table.tree->currentItem(), record);
    }

    void labelsAndChecksByPath()
    {
        QTemporaryDir dir;
        QVERIFY(writeRecord(dir.path() + "/f", "a"));
        QVERIFY(writeRecord(dir.path() + "/f", "b"));
        RecordsTableWidget table;
        table.setRecordsFolder(dir.path());
        const QString a = dir.path() + "/f/a.edf";
        table.setPatientName(a, "Ivan");
        table.setPatientComment(a, "after run");
        QTreeWidgetItem *row = table.findItemByPath(a);
        QCOMPARE(row->text(1), QString("Ivan"));
        QCOMPARE(row->text(2), QString("after run"));
        // No such record: the root keeps its texts.
        table.setPatientName(dir.path() + "/none.edf", "x");
        QVERIFY(table.rootItem->text(1).isEmpty());

        table.checkPath(a, false);
        table.checkPath(dir.path() + "/f/b.edf", true);
        QVERIFY(!boxChecked(table.tree, row));
        QVERIFY(boxChecked(table.tree, table.findItemByPath(dir.path() + "/f/b.edf")));
        QVERIFY(table.checkedRecords.isEmpty());
    }

    // A record whose file name is not valid UTF-8 cannot be opened through
    // the name Qt gives it: it has no row, and the user is told its name, as
    // the system gives it, once, not at every refresh.
    void recordsWithUndecodableNamesAreNamed()
    {
        QTemporaryDir dir;
        QVERIFY(writeRecord(dir.path() + "/sub", "ok"));
        const QList<QByteArray> names{QByteArray("/sub/\xFF\xFE.edf"), QByteArray("/caf\xE9.edf")};
        for (const QByteArray &name : names) {
            const int fd = ::open((QFile::encodeName(dir.path()) + name).constData(), O_WRONLY | O_CREAT, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        // Removed by their bytes at the end: QTemporaryDir cannot name them.
        const auto removeThem = qScopeGuard([&] {
            for (const QByteArray &name : names)
                ::unlink((QFile::encodeName(dir.path()) + name).constData());
        });
        ScriptedMessageBoxes boxes;
        RecordsTableWidget table;
        table.setRecordsFolder(dir.path());
        QCOMPARE(childTexts(table.rootItem), QStringList{"sub"});
        QCOMPARE(childTexts(table.findItemByPath(dir.path() + "/sub")), QStringList{"ok"});
        QVERIFY(boxes.shown().isEmpty());
        kavtest::deliverQueued();
        QCOMPARE(boxes.shown().size(), 1);
        const QString text = boxes.last().text;
        QVERIFY2(text.startsWith("These records are not listed: their file names are not valid UTF-8"), qPrintable(text));
        QVERIFY2(text.endsWith("\n" + dir.path() + "/sub/\\xFF\\xFE.edf\n" + dir.path() + "/caf\\xE9.edf"),
                 qPrintable(text));
        table.refresh();
        kavtest::deliverQueued();
        QCOMPARE(boxes.shown().size(), 1);
    }

    // A folder whose name is not valid UTF-8 hides every record in it, and a
    // record named in upper case (".EDF", which the tree takes) hides as
    // well: both are named, each in its own words.
    void foldersAndUpperCaseNamesThatCannotBeDecodedAreNamed()
    {
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        const QByteArray folder = root + "/\xFEold";
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        QVERIFY(::mkdir((root + "/\xFDnotes.edf").constData(), 0700) == 0); // a folder, not a record
        const QList<QByteArray> files{folder + "/in.edf", root + "/UP\xFF.EDF"};
        for (const QByteArray &file : files) {
            const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        const auto removeThem = qScopeGuard([&] {
            for (const QByteArray &file : files)
                ::unlink(file.constData());
            ::rmdir(folder.constData());
            ::rmdir((root + "/\xFDnotes.edf").constData());
        });
        ScriptedMessageBoxes boxes;
        RecordsTableWidget table;
        table.setRecordsFolder(dir.path());
        QCOMPARE(childTexts(table.rootItem), QStringList());
        kavtest::deliverQueued();
        QCOMPARE(boxes.shown().size(), 1);
        const QString text = boxes.last().text;
        QVERIFY2(text.startsWith("These records are not listed: their file names are not valid UTF-8")
                     && text.contains("\n" + dir.path() + "/UP\\xFF.EDF\n\n")
                     && text.contains("These folders are not listed, nor any record in them")
                     && text.endsWith("\n" + dir.path() + "/\\xFDnotes.edf\n" + dir.path() + "/\\xFEold"),
                 qPrintable(text));
    }

    // After an unclean exit the first refresh mends a record a killed writer
    // left with a partial record at its end; later refreshes leave files be.
    void repairsRecordsAfterUncleanExit()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/sub/cut.edf";
        QVERIFY(QDir().mkpath(dir.path() + "/sub"));
        {
            EDFWriter writer(path, QList<QString>{"ECG"}, 250, {}, {5000.0});
            QVERIFY(writer.isFileOpen());
            QVERIFY(writer.writeData(QList<QList<float>>{QList<float>(250 * 3, 100.0f)}));
            QVERIFY(writer.close());
        }
        const qint64 whole = QFileInfo(path).size();
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write(QByteArray(17, '\x01')), 17);
        file.close();

        RecordsTableWidget table;
        table.setRecordsFolder(dir.path());
        QCOMPARE(QFileInfo(path).size(), whole + 17);
        table.repairRecordsOnNextRefresh();
        table.refresh();
        QCOMPARE(QFileInfo(path).size(), whole);
        QVERIFY(table.findItemByPath(path) != table.rootItem);
    }

    // A folder of many records not read before shows every record's row at
    // once with its name; the summaries follow, read on a worker, each
    // showing what its file holds, one missing or damaged as when it is read
    // at once, even through a refresh made while they were being read.
    void summariesFollowTheRows()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        const QStringList paths = writeManyRecords(root);
        QVERIFY(!paths.isEmpty());
        QVERIFY(QFile::remove(paths.at(3) + ".settings"));
        {
            QFile damaged(paths.at(6) + ".settings");
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(damaged.write("<?xml version=\"1.0\"?>\n<Experiment>\n<PatientName>Half</PatientName>\n"
                                  "<PatientComment>cut off") > 0);
        }

        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QVERIFY(table.summariesPending());
        for (const QString &path : paths)
            QCOMPARE(table.findItemByPath(path)->text(0), QFileInfo(path).completeBaseName());
        table.refresh();

        QTRY_VERIFY_WITH_TIMEOUT(!table.summariesPending(), 30000);
        for (const QString &path : paths)
            QCOMPARE(shownOf(table.findItemByPath(path)), fileShows(path));
        QCOMPARE(shownOf(table.findItemByPath(paths.at(3))), (QStringList{"", "", "Отрезок 1"}));
        QCOMPARE(table.findItemByPath(paths.at(6))->text(1), QString("Half"));
        QCOMPARE(shownOf(table.findItemByPath(paths.at(7))), (QStringList{"Subject 7", "comment 7", "r07 S 1", "r07 S 2"}));
    }

    // A file that changes after the worker read it is shown as it is then,
    // not as it was read. The clock says the files are an hour old, so a
    // file read is known from then on, which tells that the worker read it.
    void aFileChangedAfterItsReadIsNotShownStale()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        const QStringList paths = writeManyRecords(root);
        QVERIFY(!paths.isEmpty());
        FakeClock clock(QDateTime::currentMSecsSinceEpoch() + 3600 * 1000);
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QVERIFY(table.summariesPending());
        // The window's thread takes nothing the worker hands over meanwhile.
        {
            kavtest::Deadline deadline(30000, "the worker reading the summaries");
            const auto allRead = [&paths] {
                return std::all_of(paths.cbegin(), paths.cend(),
                                   [](const QString &path) { return RecordSummary::known(path).has_value(); });
            };
            while (!allRead())
                QThread::msleep(1);
        }
        QVERIFY(writeRecord(root, "r10", {}, "Changed", "after the read", numberedSegments("New", 2)));

        QTRY_VERIFY_WITH_TIMEOUT(!table.summariesPending(), 30000);
        QCOMPARE(shownOf(table.findItemByPath(paths.at(10))), (QStringList{"Changed", "after the read", "New 1", "New 2"}));
        QCOMPARE(shownOf(table.findItemByPath(paths.at(11))), fileShows(paths.at(11)));
    }

    // A row checked, relabelled or given a segment before its summary came
    // shows the summary from its file first: the check reaches the file's
    // segments, a new segment is numbered after them, and the label stays
    // when the summaries come. A row removed meanwhile is left alone.
    void rowsUsedBeforeTheirSummariesShowThemFirst()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        const QStringList paths = writeManyRecords(root);
        QVERIFY(!paths.isEmpty());
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QVERIFY(table.summariesPending());

        dynamic_cast<BaseItem *>(table.findItemByPath(paths.at(2)))->setChecked(true);
        QCOMPARE(segmentPaths(table.selectedSegments()), (QStringList{"r02/r02 S 1", "r02/r02 S 2", "r02/r02 S 3"}));
        table.clearChecks();
        dynamic_cast<BaseItem *>(table.findItemByPath(root + "/sub"))->setChecked(true);
        QCOMPARE(table.checkedRecords.size(), 8);
        QCOMPARE(table.checkedSegments.size(), 15);
        table.clearChecks();

        table.setPatientName(paths.at(5), "Relabelled");
        table.setPatientComment(paths.at(8), "Noted");
        table.addSegment(table.findItemByPath(paths.at(1)));
        QCOMPARE(childTexts(table.findItemByPath(paths.at(1))), (QStringList{"r01 S 1", "r01 S 2", "Отрезок 3"}));
        delete table.findItemByPath(paths.at(0));

        QTRY_VERIFY_WITH_TIMEOUT(!table.summariesPending(), 30000);
        QCOMPARE(shownOf(table.findItemByPath(paths.at(5))), (QStringList{"Relabelled", "comment 5", "r05 S 1", "r05 S 2", "r05 S 3"}));
        QCOMPARE(table.findItemByPath(paths.at(8))->text(2), QString("Noted"));
        QCOMPARE(childTexts(table.findItemByPath(paths.at(1))).size(), 3);
        QCOMPARE(table.findItemByPath(paths.at(0)), table.rootItem);
    }

    // A shown tree takes rows without laying itself out for each: the
    // layouts of a refresh do not grow with the rows (each segment row
    // with a widget of its own laid every row out again), and the tree
    // holds no widget per row.
    void shownTreeTakesRowsWithoutALayoutEach()
    {
        const auto layoutsOfRefresh = [](int records, int *widgets) {
            QTemporaryDir dir;
            for (int i = 0; i < records; ++i) {
                if (!writeRecord(dir.path() + QString("/f%1").arg(i % 2), QString("r%1").arg(i, 3, 10, QChar('0')),
                                 {}, "Subject", "comment", numberedSegments("S", 3)))
                    return -1;
            }
            RecordsTableWidget table;
            if (!recordstest::showExpanded(table, dir.path()))
                return -1;
            auto *counting = new CountingDelegate(table.tree);
            table.tree->setItemDelegate(counting);
            const auto summariesShown = [&table] { return !table.summariesPending(); };
            if (!QTest::qWaitFor(summariesShown, 30000))
                return -1;
            table.tree->expandAll();
            kavtest::deliverQueued();
            counting->hints = 0;
            table.refresh();
            table.tree->expandAll();
            if (!QTest::qWaitFor(summariesShown, 30000))
                return -1;
            kavtest::deliverQueued();
            QTest::qWait(50);
            *widgets = table.tree->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size();
            return counting->hints;
        };
        int fewWidgets = 0;
        int manyWidgets = 0;
        const int few = layoutsOfRefresh(20, &fewWidgets);
        const int many = layoutsOfRefresh(160, &manyWidgets);
        QVERIFY(few > 0 && many > 0);
        QVERIFY2(many <= few + 100, qPrintable(QString("%1 size hints for 20 records, %2 for 160").arg(few).arg(many)));
        QVERIFY2(manyWidgets <= fewWidgets && manyWidgets < 10, qPrintable(QString::number(manyWidgets)));
    }

    // A comment of any length and lines: its cell shows its first line,
    // elided, the row is as high as any other, the cell asks for no more
    // room than its first line needs, the row keeps a bounded part of it
    // and its tooltip a few lines.
    void longCommentShowsItsFirstLine()
    {
        QTemporaryDir dir;
        const QString comment = documentText(200 * 1024);
        QVERIFY(writeRecord(dir.path(), "long", {}, "Subject", comment));
        QVERIFY(writeRecord(dir.path(), "short", {}, "Subject", "rest"));
        RecordsTableWidget table;
        QVERIFY(recordstest::showExpanded(table, dir.path()));
        QTreeWidget *tree = table.tree;
        QTreeWidgetItem *record = table.findItemByPath(dir.path() + "/long.edf");
        QTreeWidgetItem *other = table.findItemByPath(dir.path() + "/short.edf");
        QVERIFY(record && other);
        QCOMPARE(tree->visualItemRect(record).height(), tree->visualItemRect(other).height());
        QStyleOptionViewItem option;
        option.initFrom(tree->viewport());
        option.font = tree->font();
        option.fontMetrics = tree->fontMetrics();
        const QModelIndex commentIndex =
            tree->model()->index(table.rootItem->indexOfChild(record), 2, tree->model()->index(0, 0));
        QCOMPARE(commentIndex.data().toString(), record->text(2));
        const QSize hint = tree->itemDelegate()->sizeHint(option, commentIndex);
        const int firstLine = tree->fontMetrics().horizontalAdvance(comment.section('\n', 0, 0));
        QVERIFY2(hint.height() <= 2 * tree->fontMetrics().height() && hint.width() <= firstLine + 200,
                 qPrintable(QString("%1 x %2 px").arg(hint.width()).arg(hint.height())));

        QVERIFY2(record->text(2).size() < 10000, qPrintable(QString::number(record->text(2).size())));
        QVERIFY(comment.startsWith(record->text(2).left(100)));
        const QString shown = table.tree->shownText(record, 2);
        QVERIFY2(shown.startsWith("line 1 of") && !shown.contains("line 2") && shown.endsWith(QChar(0x2026)),
                 qPrintable(shown));

        // The tooltip holds the beginning, a few lines of it.
        const QRect cellRect = tree->visualRect(commentIndex);
        QHelpEvent help(QEvent::ToolTip, cellRect.center(), tree->viewport()->mapToGlobal(cellRect.center()));
        QCoreApplication::sendEvent(tree->viewport(), &help);
        const QString tip = QToolTip::text();
        QVERIFY2(tip.contains("line 1 of") && tip.contains("line 2 of") && tip.size() < 4000,
                 qPrintable(QString::number(tip.size())));
        QToolTip::hideText();
    }

    // A subject of 5000 characters without a space: its tooltip breaks the
    // word into lines and stops where the screen ends, with an ellipsis; it
    // lies wholly on the screen.
    void longWordTooltipStaysOnTheScreen()
    {
        QTemporaryDir dir;
        const QString subject(5000, QLatin1Char('S'));
        QVERIFY(writeRecord(dir.path(), "word", {}, subject, "rest"));
        RecordsTableWidget table;
        QVERIFY(recordstest::showExpanded(table, dir.path()));
        QTreeWidget *tree = table.tree;
        QTreeWidgetItem *record = table.findItemByPath(dir.path() + "/word.edf");
        QVERIFY(record);
        const QModelIndex subjectIndex =
            tree->model()->index(table.rootItem->indexOfChild(record), 1, tree->model()->index(0, 0));
        QString problem;
        QString shown = kavtest::askedTooltip(tree->viewport(), tree->visualRect(subjectIndex).center(), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown.right(20)));
        shown.removeIf([](QChar c) { return c.isSpace(); });
        QVERIFY(shown.size() > 100 && subject.startsWith(shown.chopped(1)));
        QToolTip::hideText();
    }

    // A subject and a comment of 5000 characters each: their columns take
    // as much as the overall table gives them, no more, and the records'
    // names beside them stay whole where the tree has that room.
    void longTextsLeaveTheNamesWhole()
    {
        QTemporaryDir dir;
        QVERIFY(writeRecord(dir.path(), "long", {}, QString(5000, QLatin1Char('S')),
                            QStringLiteral("comment ").repeated(625)));
        for (const char *name : {"rec-a (1)", "rest after the walk", "short11"})
            QVERIFY(writeRecord(dir.path(), name, {}, "Ann", "rest"));
        RecordsTableWidget table;
        QVERIFY(recordstest::showExpanded(table, dir.path()));
        table.resize(1100, 400);
        QTRY_COMPARE(table.tree->viewport()->width() > 1000, true);
        kavtest::deliverQueued();
        for (QTreeWidgetItemIterator it(table.tree); *it; ++it) {
            if (!(*it)->text(0).isEmpty() && (*it)->parent() == table.rootItem)
                QCOMPARE(table.tree->shownText(*it, 0), (*it)->text(0));
        }
        QHeaderView *header = table.tree->header();
        for (int column : {1, 2})
            QVERIFY2(header->sectionSize(column) <= ShownText::kMostCellWidth,
                     qPrintable(QString("%1 px").arg(header->sectionSize(column))));
        QTreeWidgetItem *record = table.findItemByPath(dir.path() + "/long.edf");
        QVERIFY(record);
        const QString shown = table.tree->shownText(record, 1);
        QVERIFY2(shown.startsWith("SSSSSSSSSS") && shown.endsWith(QChar(0x2026)), qPrintable(shown));
    }

    // A settings file long to read (a comment of megabytes) is read on a
    // worker: the rows of the folder show at once, the others with their
    // summaries, the long one when the worker has read it, with the
    // beginning of its comment.
    void settingsLongToReadAreReadOnAWorker()
    {
        QTemporaryDir dir;
        const QString comment = documentText(3 * 1024 * 1024);
        QVERIFY(writeRecord(dir.path(), "long", {}, "Subject", comment, numberedSegments("L", 2)));
        QVERIFY(writeRecord(dir.path(), "short", {}, "Ann", "rest", numberedSegments("S", 2)));
        RecordsTableWidget table;
        table.setRecordsFolder(dir.path());
        QCOMPARE(shownOf(table.findItemByPath(dir.path() + "/short.edf")), (QStringList{"Ann", "rest", "S 1", "S 2"}));
        QVERIFY(table.summariesPending());
        QTRY_VERIFY_WITH_TIMEOUT(!table.summariesPending(), 60000);
        QTreeWidgetItem *record = table.findItemByPath(dir.path() + "/long.edf");
        QCOMPARE(childTexts(record), (QStringList{"L 1", "L 2"}));
        QCOMPARE(record->text(1), QString("Subject"));
        QVERIFY(record->text(2).size() < 10000);
        QVERIFY(comment.startsWith(record->text(2).left(1000)));
    }

    // A settings file with a document type, as another program may write
    // it with an entity referenced 200 000 times, short enough to be read
    // on the window's thread or long enough for the worker: nothing of it
    // is shown and nothing is expanded, and the tree says why, naming the
    // file, once for every reading of it.
    void aDocumentTypeIsToldNotExpanded_data()
    {
        QTest::addColumn<int>("references");
        QTest::newRow("read on the window's thread") << 200000;
        QTest::newRow("read on the worker") << int(RecordSummary::kQuickToReadBytes / 3 + 1000);
    }
    void aDocumentTypeIsToldNotExpanded()
    {
        QFETCH(int, references);
        QTemporaryDir dir;
        const QString edf = dir.path() + "/typed.edf";
        QVERIFY(kavtest::writeFileContent(edf, "0       "));
        QVERIFY(kavtest::writeFileContent(
            edf + ".settings", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Experiment [ <!ENTITY e \""
                                   + QByteArray(4000, 'x') + "\"> ]>\n<Experiment>\n<PatientName>Rat 5</PatientName>\n"
                                   "<PatientComment>" + QByteArray("&e;").repeated(references)
                                   + "</PatientComment>\n<SegmentsData>T 1:0</SegmentsData>\n</Experiment>\n"));
        QVERIFY(writeRecord(dir.path(), "plain", {}, "Ann", "rest", numberedSegments("S", 1)));
        const bool onWorker = !RecordSummary::quickToRead(edf);
        QCOMPARE(onWorker, references > 200000);
        QSignalSpy unread(DamagedSettingsFiles::instance(), &DamagedSettingsFiles::unread);
        RecordsTableWidget table;
        table.setRecordsFolder(dir.path());
        QTRY_VERIFY_WITH_TIMEOUT(!table.summariesPending(), 60000);
        QCOMPARE(shownOf(table.findItemByPath(edf)), (QStringList{"", "", "Отрезок 1"}));
        QCOMPARE(shownOf(table.findItemByPath(dir.path() + "/plain.edf")), (QStringList{"Ann", "rest", "S 1"}));
        QCOMPARE(unread.size(), 1);
        QCOMPARE(unread.first(), (QList<QVariant>{edf + ".settings", SettingsTextScan::documentTypeRefusal()}));
        table.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!table.summariesPending(), 60000);
        QCOMPARE(unread.size(), 2);
    }

    // A comment of 200 MB, a document pasted whole, as it stands or inside
    // markup a hand-made file may hold: the tree reads its beginning and the
    // records after it with a few blocks of memory, and a reading told to
    // stop (the program's close) ends at once, at any point of the file.
    void aCommentOfHundredsOfMegabytesIsReadInBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<QByteArray>("closing");
        QTest::addColumn<QString>("shown"); // the beginning of the comment, "…" where it is cut
        const QString cut = documentText(ShownText::kKeptCharacters + 100).left(ShownText::kKeptCharacters) + QChar(0x2026);
        QTest::newRow("plain") << QByteArray() << QByteArray() << cut;
        QTest::newRow("in a section of character data") << QByteArray("<![CDATA[") << QByteArray("]]>") << cut;
        QTest::newRow("in a comment") << QByteArray("note<!-- ") << QByteArray(" -->") << "note";
        QTest::newRow("in a child element") << QByteArray("note<page>") << QByteArray("</page>") << "note";
    }
    void aCommentOfHundredsOfMegabytesIsReadInBoundedMemory()
    {
        QFETCH(QByteArray, opening);
        QFETCH(QByteArray, closing);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString edf = dir.path() + "/huge.edf";
        QVERIFY(kavtest::writeFileContent(edf, "0       "));
        {
            QFile settings(edf + ".settings");
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n"
                           "<PatientName>Subject</PatientName>\n<PatientComment>" + opening);
            const QByteArray lines = documentText(1024 * 1024).toUtf8();
            for (int i = 0; i < 200; ++i)
                QCOMPARE(settings.write(lines), lines.size());
            settings.write(closing + "</PatientComment>\n<ECGTemplate>Rodent</ECGTemplate>\n"
                           "<SegmentsData>H 1:0\nH 2:10</SegmentsData>\n</Experiment>\n");
            QVERIFY(settings.flush());
        }

        // Asked before every block: a stop before the second ends it there
        // (a reading that skips the middle of the file, as it may where the
        // text inside a child element runs to the file's last bytes, has no
        // block to stop before).
        int asked = 0;
        const bool complete = RecordSummary::readWhole(edf, [&asked] { return ++asked > 1; }).has_value();
        QVERIFY(asked <= 2);
        QCOMPARE(complete, asked < 2);
        // Stopped while it waits for its last piece (the file's end), the
        // reading returns stopped once the piece comes: no long work is left
        // after it that a close would wait for. A file changed since it was
        // read is read anew, not known from before.
        const QString settings = edf + ".settings";
        const auto touch = [&settings] {
            return ::utimensat(AT_FDCWD, QFile::encodeName(settings).constData(), nullptr, 0) == 0;
        };
        QVERIFY(touch());
        int pieces = 0;
        {
            kavtest::HeldSettingsRead counted(settings);
            QVERIFY(RecordSummary::readWhole(edf));
            pieces = counted.pieces();
        }
        QVERIFY(touch());
        {
            kavtest::HeldSettingsRead input(settings, pieces - 1);
            std::optional<RecordSummary::Shown> shown;
            QVERIFY(input.stopThere(
                [&](const VXSettings::StopCheck &stopped) { shown = RecordSummary::readWhole(edf, stopped); }));
            QVERIFY(!shown);
            QCOMPARE(input.piecesAfterRelease(), 0);
        }

        // Changed since, the file is read anew by the tree: what the readings
        // above kept of it is not of the file as it is now.
        QVERIFY(touch());
        QVERIFY(!RecordSummary::known(edf));
        const long before = kavtest::residentKiB();
        QVERIFY(before > 0);
        QVERIFY(kavtest::resetResidentPeak());
        {
            RecordsTableWidget table;
            table.setRecordsFolder(dir.path());
            QVERIFY(table.summariesPending());
            QTRY_VERIFY_WITH_TIMEOUT(!table.summariesPending(), 120000);
            QTreeWidgetItem *record = table.findItemByPath(edf);
            QVERIFY(record);
            QCOMPARE(childTexts(record), (QStringList{"H 1", "H 2"}));
            QCOMPARE(record->text(1), QString("Subject"));
            QCOMPARE(record->text(2), shown);
        }
        const long grown = kavtest::residentPeakKiB() - before;
        if (kavtest::residentSizesAreTheProgramsOwn())
            QVERIFY2(grown < 50 * 1024, qPrintable(QString("%1 KiB").arg(grown)));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(tst_RecordsTree)
#include "tst_RecordsTree.moc"
