#include <QtTest>

#include "Deadline.h"
#include "FolderWalk.h"

#include <sys/stat.h>

namespace {

// Every folder the walk lists below root, depth first, as paths relative to
// root.
void walkBelow(FolderWalk &walk, const QString &root, const QString &relative, int depth, QStringList *out)
{
    const QString folder = relative.isEmpty() ? root : root + "/" + relative;
    for (const QString &name : walk.subFolders(folder, depth)) {
        const QString child = relative.isEmpty() ? name : relative + "/" + name;
        out->append(child);
        walkBelow(walk, root, child, depth + 1, out);
    }
}

} // namespace

class tst_FolderWalk : public QObject
{
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
    void depthLimit();
    void specialFilesAreNoFolders();
};

void tst_FolderWalk::walk_data()
{
    // Links are "name=target", the name below root, the target relative to
    // the link's folder ("@" stands for a folder outside root).
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("plain folders, children after their parent")
        << QStringList{"b", "A/x"} << QStringList() << QStringList{"A", "A/x", "b"};
    QTest::newRow("two links to the root itself")
        << QStringList{"a"} << QStringList{"loop1=.", "loop2=."} << QStringList{"a"};
    QTest::newRow("a link back up the tree")
        << QStringList{"a/b"} << QStringList{"a/b/up=.."} << QStringList{"a", "a/b"};
    // The folder shows where it is, not where the link that sorts first is.
    QTest::newRow("a link to a deeper folder of the tree")
        << QStringList{"z/deep"} << QStringList{"a=z/deep"} << QStringList{"z", "z/deep"};
    QTest::newRow("two links to one folder outside")
        << QStringList() << QStringList{"one=@", "two=@"} << QStringList{"one", "one/inner"};
    QTest::newRow("a link out and back in")
        << QStringList{"a"} << QStringList{"out=@", "@/inner/back=ROOT"} << QStringList{"a", "out", "out/inner"};
    QTest::newRow("a link to the folder above the root")
        << QStringList{"a"} << QStringList{"parent=.."} << QStringList{"a"};
    QTest::newRow("a link to nothing") << QStringList{"a"} << QStringList{"gone=missing"} << QStringList{"a"};
}

void tst_FolderWalk::walk()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, links);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + "/Records";
    const QString outside = dir.path() + "/elsewhere";
    QVERIFY(QDir().mkpath(root));
    QVERIFY(QDir().mkpath(outside + "/inner"));
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(root + "/" + folder));
    for (const QString &link : links) {
        const QStringList parts = link.split('=');
        QString name = parts.at(0);
        name.replace("@", outside);
        if (!name.startsWith('/'))
            name = root + "/" + name;
        QString target = parts.at(1);
        target.replace("ROOT", root).replace("@", outside);
        QVERIFY2(QFile::link(target, name), qPrintable(link));
    }

    QStringList out;
    {
        kavtest::Deadline deadline(10000, "walking a folder tree with links");
        FolderWalk walk(root);
        walkBelow(walk, root, QString(), 0, &out);
    }
    QCOMPARE(out, listed);
}

// Below the depth limit nothing more is listed, whatever the disk holds.
void tst_FolderWalk::depthLimit()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + "/1/2/3/4"));
    FolderWalk walk(dir.path(), 2);
    QStringList out;
    walkBelow(walk, dir.path(), QString(), 0, &out);
    QCOMPARE(out, (QStringList{"1", "1/2"}));
}

// The folder filter of a listing also passes links to FIFOs and devices:
// they are neither listed nor entered as folders (a records tree would show
// a record linked to a FIFO twice, once as a folder).
void tst_FolderWalk::specialFilesAreNoFolders()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/Records";
    QVERIFY(QDir().mkpath(root + "/sub"));
    QCOMPARE(::mkfifo(QFile::encodeName(root + "/pipe").constData(), 0600), 0);
    QVERIFY(QFile::link(root + "/pipe", root + "/pipe-link.edf"));
    QVERIFY(QFile::link(root + "/pipe", root + "/sub/deep-link"));
    QVERIFY(QFile::link("/dev/zero", root + "/zero.edf"));
    QStringList out;
    {
        kavtest::Deadline deadline(10000, "walking a folder tree with FIFOs");
        FolderWalk walk(root);
        walkBelow(walk, root, QString(), 0, &out);
    }
    QCOMPARE(out, QStringList{"sub"});
}

QTEST_MAIN(tst_FolderWalk)
#include "tst_FolderWalk.moc"
