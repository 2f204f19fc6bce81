/*
 * Checks a store of string pairs kept in an XML file: the bytes it writes, how loosely it reads,
 * which signals it sends and what it returns when a write fails. A typical test fills a store in
 * memory, lets it write, and then looks at the disk through a second store or through the raw
 * bytes. The two constructor flags decide whether the file is read at once and whether a change is
 * written at once, so a test passes false for the step it wants to trigger itself. The files lie
 * in one temporary directory that outlives the single test, which is why the tests use different
 * file names.
 */
#include <QtTest>

#include "FileSizeLimit.h"
#include "GlobalConsole.h"
#include "KeyValueFile.h"
#include "TestSupport.h"

namespace {

// Serves both as the expected result of a save and as ready input. The order is that of the key's
// character codes, so "Alpha" comes before "beta" because capitals sort before small letters.
// Indentation, the escaped ampersand and the last newline all count, since the comparison is byte
// for byte.
const QByteArray TwoPairs = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<items>\n"
                            "    <item>\n"
                            "        <key>Alpha</key>\n"
                            "        <value>one &amp; two</value>\n"
                            "    </item>\n"
                            "    <item>\n"
                            "        <key>beta</key>\n"
                            "        <value>2</value>\n"
                            "    </item>\n"
                            "</items>\n";

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration, and a slot ending in
// _data supplies the rows for the slot of the same name. Helpers therefore belong in the plain
// private section, where they are not taken for tests.
class tst_KeyValueFile : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object and removes its content when destroyed, so files written by
    // one test are still there for the next.
    QTemporaryDir dir;
    // Builds the name only and creates nothing, which lets a test check that a file does not exist
    // yet.
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    // When this check fails, Qt Test runs none of the tests, so they need not check the directory
    // again.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void fileTextAndRoundTrip()
    {
        const QString file = path("pairs.xml");
        KeyValueFile pairs(file, false, false);
        // Set before "Alpha" and with blanks around it on purpose: the file must still come out
        // sorted and trimmed.
        pairs.setValue("beta", "  2\n");
        pairs.setValue("Alpha", "one & two");
        QVERIFY(!QFile::exists(file));   // auto-save off
        QVERIFY(pairs.save());
        QCOMPARE(kavtest::fileContent(file), TwoPairs);

        // With the flags left out the constructor reads the file, so the pairs are there without a
        // call to reload().
        KeyValueFile read(file);
        QCOMPARE(read.keys(), (QList<QString>{"Alpha", "beta"}));
        QCOMPARE(read.values(), (QList<QString>{"one & two", "2"}));   // trimmed on writing
        QCOMPARE(read.count(), 2);
        QCOMPARE(read.size(), 2);
        // The instance in memory keeps its untrimmed value.
        QCOMPARE(pairs.getValue("beta"), QStringLiteral("  2\n"));
    }

    // Follows two signals with different rules: valueChanged comes with a successful setValue()
    // even when nothing differs, itemsChanged only when the stored pairs really change.
    void signalsAndAutoSave()
    {
        const QString file = path("auto.xml");
        KeyValueFile pairs(file, true, true);
        // The spies count from here on, after the constructor has finished, so a read done during
        // construction would not show in them.
        QSignalSpy changed(&pairs, &KeyValueFile::valueChanged);
        QSignalSpy items(&pairs, &KeyValueFile::itemsChanged);
        QSignalSpy loaded(&pairs, &KeyValueFile::loaded);

        QVERIFY(pairs.setValue("k", "v"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("k"));
        QCOMPARE(items.size(), 1);
        QVERIFY(kavtest::fileContent(file).contains("<key>k</key>"));

        // Same key and value: a value change is still told, the items are not.
        QVERIFY(pairs.setValue("k", "v"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(items.size(), 1);

        // Replaces the whole content instead of adding to it: "k" is gone afterwards. The two new
        // pairs give one itemsChanged together and no valueChanged.
        QVERIFY(pairs.setMap({{"x", "1"}, {"y", "2"}}));
        QCOMPARE(items.size(), 2);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(KeyValueFile(file).keys(), (QList<QString>{"x", "y"}));

        QVERIFY(pairs.removeKey("x"));
        QCOMPARE(items.size(), 3);
        QCOMPARE(KeyValueFile(file).keys(), QList<QString>{"y"});
        // Writing the file four times has not sent loaded, so a listener may take that signal as
        // news of a read.
        QCOMPARE(loaded.size(), 0);
    }

    void removeKey()
    {
        const QString file = path("remove.xml");
        KeyValueFile pairs(file, false, false);
        pairs.setValue("a", "1");
        pairs.setValue("b", "2");
        QSignalSpy items(&pairs, &KeyValueFile::itemsChanged);

        // Removing an unknown key counts as success but has no effect: no signal, and no file
        // written, although a real removal writes one.
        QVERIFY(pairs.removeKey("missing"));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(items.size(), 0);

        // Written even with auto-save off.
        QVERIFY(pairs.removeKey("a"));
        QCOMPARE(items.size(), 1);
        QCOMPARE(KeyValueFile(file).keys(), QList<QString>{"b"});
    }

    // A reload lays the file over the memory: a key in both takes the file's value, a key only in
    // memory stays. Here "beta" goes from "memory" to "2", "gamma" stays "3" and "Alpha" is added,
    // which makes three.
    void reloadMerges()
    {
        const QString file = path("merge.xml");
        QVERIFY(kavtest::writeFileContent(file, TwoPairs));
        KeyValueFile pairs(file, false, false);
        QCOMPARE(pairs.count(), 0);
        pairs.setValue("beta", "memory");
        pairs.setValue("gamma", "3");
        QSignalSpy items(&pairs, &KeyValueFile::itemsChanged);
        pairs.reload();
        QCOMPARE(pairs.getValue("beta"), QStringLiteral("2"));
        QCOMPARE(pairs.getValue("gamma"), QStringLiteral("3"));
        QCOMPARE(pairs.count(), 3);
        // The pairs did change, yet itemsChanged stays silent, so code that shows them cannot rely
        // on this signal after a reload.
        QCOMPARE(items.size(), 0);
    }

    void readsLooseStructure_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");
        // A value is stored under the current key when it is met, so the second one overwrites "1"
        // with "2".
        QTest::newRow("two values: the second wins")
            << QByteArray("<items><item><key>k</key><value>1</value><value>2</value></item></items>")
            << QStringList{"k"} << QStringList{"2"};
        // At the moment the value is met no key has been read, so it goes under the empty key, and
        // the key that follows comes too late.
        QTest::newRow("value before key: empty key")
            << QByteArray("<items><item><value>v</value><key>k</key></item></items>")
            << QStringList{""} << QStringList{"v"};
        // Neither the name of the root nor an unknown element beside the items keeps the pair from
        // being read.
        QTest::newRow("other root")
            << QByteArray("<root><meta/><item><key>a</key><value>1</value></item></root>")
            << QStringList{"a"} << QStringList{"1"};
        // The stray element closes the item early, so the value after it belongs to no item and
        // the pair is lost.
        QTest::newRow("other element ends the item")
            << QByteArray("<items><item><key>a</key><x></x><value>1</value></item></items>")
            << QStringList{} << QStringList{};
        // Pairs that were complete before the error are kept, so a damaged file still gives its
        // readable beginning.
        QTest::newRow("broken after first item")
            << QByteArray("<items><item><key>a</key><value>1</value></item><item><key>")
            << QStringList{"a"} << QStringList{"1"};
        QTest::newRow("not xml") << QByteArray("plain text") << QStringList{} << QStringList{};
    }
    void readsLooseStructure()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        const QString file = path("loose.xml");
        QVERIFY(kavtest::writeFileContent(file, content));
        // The file is rewritten for the row just before, and the store reads it while it is
        // constructed.
        KeyValueFile pairs(file, true, false);
        QCOMPARE(pairs.keys(), keys);
        QCOMPARE(pairs.values(), values);
    }

    void missingFileAndEmptyName()
    {
        KeyValueFile missing(path("absent.xml"));
        QCOMPARE(missing.count(), 0);
        // Reading is asked for, but without a name there is no file to read, and the store simply
        // starts empty.
        KeyValueFile unnamed(QString(), true, false);
        QCOMPARE(unnamed.count(), 0);
    }

    void getValue()
    {
        KeyValueFile pairs(QString(), false, false);
        pairs.setValue("Key", "v");
        // Starts as true so that the lookup of the missing key has to clear it; starting with
        // false would prove nothing.
        bool found = true;
        QCOMPARE(pairs.getValue("missing", &found), QString());
        QVERIFY(!found);
        QCOMPARE(pairs.getValue("Key", &found), QStringLiteral("v"));
        QVERIFY(found);
        // Exact lookups tell capitals from small letters. The flag is optional, and a missing key
        // then looks the same as an empty value.
        QCOMPARE(pairs.getValue("key"), QString());
        QVERIFY(pairs.containsKey("Key"));
        QVERIFY(!pairs.containsKey("key"));
        QCOMPARE(pairs.indexOfKey("Key"), 0);
        QCOMPARE(pairs.indexOfKey("key"), -1);
    }

    void caseInsensitiveLookups()
    {
        KeyValueFile pairs(QString(), false, false);
        pairs.setValue("Alpha", "1");
        pairs.setValue("beta", "2");
        // The index is the position in sorted key order, "Alpha" 0 and "beta" 1, not the order of
        // insertion.
        QCOMPARE(pairs.indexOfKeyCaseInsensitive("BETA"), 1);
        QCOMPARE(pairs.indexOfKeyCaseInsensitive("gamma"), -1);
        QVERIFY(pairs.containsKeyCaseInsensitive("alpha"));
        bool found = false;
        QCOMPARE(pairs.getValueCaseInsensitive("ALPHA", &found), QStringLiteral("1"));
        QVERIFY(found);
        QCOMPARE(pairs.getValueCaseInsensitive("gamma", &found), QString());
        QVERIFY(!found);

        // A match in another case changes the value but keeps the stored spelling "Alpha". "Gamma"
        // matches nothing, so it is added as written, and it sorts before "beta" because capitals
        // come first.
        pairs.setValueCaseInsensitive("ALPHA", "one");
        pairs.setValueCaseInsensitive("Gamma", "3");
        QCOMPARE(pairs.keys(), (QList<QString>{"Alpha", "Gamma", "beta"}));
        QCOMPARE(pairs.getValue("Alpha"), QStringLiteral("one"));
    }

    void setFilename()
    {
        const QString first = path("first.xml");
        const QString second = path("second.xml");
        QVERIFY(kavtest::writeFileContent(second, TwoPairs));
        KeyValueFile pairs(first, false, false);
        pairs.setValue("a", "1");

        // Success here means only that the name is already the current one, not that the pairs are
        // on disk.
        QVERIFY(pairs.setFilename(first, true));   // current name: nothing written
        QVERIFY(!QFile::exists(first));

        // The second file held two other pairs. They are overwritten and not merged, so after a
        // change of name with saving the file has exactly what was in memory.
        QVERIFY(pairs.setFilename(second, true));   // written, not reloaded
        QCOMPARE(pairs.filename(), second);
        QCOMPARE(pairs.keys(), QList<QString>{"a"});
        QCOMPARE(KeyValueFile(second).keys(), QList<QString>{"a"});

        // With false only the name changes, and the file appears with the next save.
        QVERIFY(pairs.setFilename(first, false));
        QVERIFY(!QFile::exists(first));
        QVERIFY(pairs.save());
        QVERIFY(QFile::exists(first));
    }

    // A change that cannot be stored says so, and the old file stays whole.
    void failedSaveIsReported()
    {
        // An ordinary file stands where a folder is needed, so nothing can be created below it,
        // not even by a user whom permission bits would not stop.
        const QString blocker = path("blocker");
        QVERIFY(kavtest::writeFileContent(blocker, "x"));
        const QString unwritable = blocker + "/pairs.xml";
        KeyValueFile pairs(unwritable, false, true);
        QSignalSpy changed(&pairs, &KeyValueFile::valueChanged);

        GlobalConsole::ClearText();
        // False speaks of the file only. The value is already in the store and valueChanged has
        // been sent, so a caller must not take the result as an undone change.
        QVERIFY(!pairs.setValue("k", "v"));
        QCOMPARE(pairs.getValue("k"), QStringLiteral("v"));   // kept in memory
        QCOMPARE(changed.size(), 1);
        QVERIFY2(GlobalConsole::currentText().contains(unwritable),
                 qPrintable(GlobalConsole::currentText()));
        QVERIFY(!pairs.setMap({{"a", "b"}}));
        // Removing an unknown key would return true, so this false also shows that the failed
        // setMap() left "a" in memory.
        QVERIFY(!pairs.removeKey("a"));
        QVERIFY(!pairs.save());
        QVERIFY(!pairs.saveAs(unwritable));

        const QString good = path("good.xml");
        QVERIFY(kavtest::writeFileContent(good, TwoPairs));
        KeyValueFile other(good, true, true);
        // Keeping the current name succeeds without a write; moving to the unwritable name fails,
        // and neither step touches the good file.
        QVERIFY(other.setFilename(good, true));
        QVERIFY(!other.setFilename(unwritable, true));
        QCOMPARE(kavtest::fileContent(good), TwoPairs);
    }

    // A disk that fills up during the save: reported, and the old file stays
    // whole instead of being replaced by a cut-off one.
    void fullDiskKeepsTheOldFile()
    {
        const QString file = path("full.xml");
        QVERIFY(kavtest::writeFileContent(file, TwoPairs));
        KeyValueFile pairs(file, true, false);
        // Makes the save far too long for the limit below: the first content has 213 bytes, so the
        // limit is 313, while this value alone needs 2000.
        pairs.setValue("long", QString(2000, 'x'));
        kavtest::FileSizeLimit limit(rlim_t(TwoPairs.size() + 100));
        QVERIFY(limit.active());
        QVERIFY(!pairs.save());
        // A removal writes even with auto-save off, so it meets the same limit, as the long value
        // is still in the store.
        QVERIFY(!pairs.removeKey("Alpha"));
        QCOMPARE(kavtest::fileContent(file), TwoPairs);
        // The pattern also matches names that go on after "full.xml", so a temporary file left
        // beside the old one would show up here.
        QCOMPARE(QDir(dir.path()).entryList({"full.xml*"}, QDir::Files), QStringList{"full.xml"});
    }
};

// Supplies a main() with a QCoreApplication and no GUI, so the tests also run where there is no
// display.
QTEST_GUILESS_MAIN(tst_KeyValueFile)
#include "tst_KeyValueFile.moc"
