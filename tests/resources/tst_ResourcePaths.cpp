#include "KavrolinthVersion.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTranslator>
#include <QtTest>

namespace {

// The folders whose sources and style sheets address resources; tests are
// left out, as their fixtures bring resource trees of their own.
const char *const ProductFolders[] = {"framework", "settings", "dsp",     "recordfiles", "acquisition",
                                      "widgets",   "model",    "records", "app",         "resources"};

// Every quoted ":/..." or "qrc:/..." text of the product's sources and style
// sheets, with the places it was found. Texts that are only a prefix (":/"
// alone) or a pattern to be filled in ("%1") name no resource.
QMap<QString, QStringList> quotedResourcePaths()
{
    static const QRegularExpression quoted(QStringLiteral("\"((?:qrc)?:/[^\"\\s%]+)\""));
    QMap<QString, QStringList> found;
    const QDir root(QStringLiteral(KAV_SOURCE_ROOT));
    for (const char *folder : ProductFolders) {
        QDirIterator files(root.filePath(QString::fromLatin1(folder)),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.css"),
                            QStringLiteral("*.qss")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            auto matches = quoted.globalMatch(text);
            while (matches.hasNext()) {
                const QString literal = matches.next().captured(1);
                if (literal == QLatin1String("qrc:/") || literal.endsWith(QLatin1String("//")))
                    continue;
                found[literal].append(root.relativeFilePath(path));
            }
        }
    }
    return found;
}

QString resourcePath(QString literal)
{
    if (literal.startsWith(QLatin1String("qrc:/")))
        literal.remove(0, 3);
    return literal;
}

// The application's resource tree, without the toolkit's own entries.
QStringList applicationResources()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(QLatin1String(":/qt-project.org")) && !path.startsWith(QLatin1String(":/qpdf")))
            files.append(path);
    }
    files.sort();
    return files;
}

} // namespace

// Every resource the program names exists in the resources linked into the
// application, and every resource linked in is usable.
class tst_ResourcePaths : public QObject
{
    Q_OBJECT

private slots:
    void namedPathsResolve_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QStringList>("places");
        const QMap<QString, QStringList> paths = quotedResourcePaths();
        // Guards the scan itself: the kit's and the settings' icons are named
        // in the sources today.
        QVERIFY(paths.contains(QStringLiteral(":/icons/close.svg")));
        QVERIFY(paths.contains(QStringLiteral(":/icons/translate.svg")));
        for (auto it = paths.constBegin(); it != paths.constEnd(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
    }

    void namedPathsResolve()
    {
        QFETCH(QString, literal);
        QFETCH(QStringList, places);
        const QString path = resourcePath(literal);
        QVERIFY2(QFileInfo::exists(path),
                 qPrintable(QStringLiteral("%1 (named in %2) is not in the resources").arg(literal, places.join(", "))));
    }

    // The paths the shell and the records views are written against.
    void applicationPaths_data()
    {
        QTest::addColumn<QString>("path");
        const char *const paths[] = {
            ":/Images/kavrolinth-splash.png",
            ":/Images/PageIcons/heart.png",
            ":/Images/PageIcons/kavrolinth-records.png",
            ":/Images/PageIcons/kavrolinth-settings.png",
            ":/Images/PageIcons/kavrolinth-info.png",
            ":/Images/DravisoneDevices/Dravisone-4C.svg",
            ":/Images/DravisoneDevices/Dravisone-6C.svg",
            ":/Images/DravisoneDevices/Dravisone-6E.svg",
            ":/Images/DravisoneDevices/Dravisone-8Hood.svg",
            ":/Images/DravisoneDevices/ECG-VIRA.svg",
            ":/Images/DravisoneDevices/EMG-VIRA.svg",
            ":/Images/DravisoneDevices/EDFDevice.svg",
            ":/Images/DravisoneDevices/GeneratorDevice.svg",
            ":/Images/DravisoneDevices/HDQ.svg",
            ":/Images/DravisoneDevices/Kavrolinth.svg",
            ":/Images/DravisoneDevices/Quillotar.svg",
            ":/Images/DravisoneDevices/QuillotarMini.svg",
            ":/Images/heart.svg",
            ":/Images/heart-off.svg",
            ":/ECG/heart.svg",
            ":/ECG/heart-gray.svg",
            ":/resources/images/heart.svg",
            ":/resources/images/heart-off.svg",
            ":/translations/Kavrolinth_en_US.qm",
            ":/translations/Kavrolinth_ru_RU.qm",
            ":/translations/DravisonePro_en_US.qm",
            ":/translations/DravisonePro_ru_RU.qm",
            ":/Kavrolinth-CHANGELOG.txt",
            ":/ECG/filters",
        };
        for (const char *path : paths)
            QTest::newRow(path) << QString::fromLatin1(path);
    }

    void applicationPaths()
    {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }

    // Every file of the tree opens as what its name says it is.
    void everyResourceLoads_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList files = applicationResources();
        QVERIFY(files.contains(QStringLiteral(":/Images/kavrolinth-splash.png")));
        for (const QString &path : files)
            QTest::newRow(qPrintable(path)) << path;
    }

    void everyResourceLoads()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("svg")) {
            QSvgRenderer renderer(data);
            QVERIFY2(renderer.isValid(), qPrintable(path));
            QVERIFY(!renderer.defaultSize().isEmpty());
        } else if (suffix == QLatin1String("png")) {
            QVERIFY2(!QImage::fromData(data).isNull(), qPrintable(path));
        } else if (suffix == QLatin1String("qm")) {
            QTranslator translator;
            QVERIFY2(translator.load(path), qPrintable(path));
        } else {
            QVERIFY2(!data.isEmpty(), qPrintable(path));
        }
    }

    // The splash and the page icons are pictures, shown as they are.
    void applicationPictures()
    {
        const QImage splash(QStringLiteral(":/Images/kavrolinth-splash.png"));
        QVERIFY(!splash.isNull());
        QVERIFY(splash.width() >= 400 && splash.height() >= 200);
        // The version is painted in #CCCCCC in a 20 px band whose top is 84 px
        // above the bottom edge, ending 52 px short of the right edge: that
        // band must be dark enough to read it.
        const QRect versionBand(0, splash.height() - 84, splash.width() - 52, 20);
        for (int y = versionBand.top(); y <= versionBand.bottom(); y += 4) {
            for (int x = versionBand.left(); x <= versionBand.right(); x += 8) {
                const QColor colour = splash.pixelColor(x, y);
                QVERIFY2(colour.alpha() == 255 && colour.lightness() < 80,
                         qPrintable(QStringLiteral("splash pixel %1,%2 is %3").arg(x).arg(y).arg(colour.name())));
            }
        }
        for (const char *icon : {"heart", "kavrolinth-records", "kavrolinth-settings", "kavrolinth-info"}) {
            const QImage image(QStringLiteral(":/Images/PageIcons/%1.png").arg(QLatin1String(icon)));
            QVERIFY2(image.width() >= 32 && image.height() >= 32, icon);
            QVERIFY2(image.hasAlphaChannel(), icon);
        }
    }

    // The version the project is built as is the newest entry of the change
    // log the about page shows.
    void versionMatchesChangeLog()
    {
        QCOMPARE(QStringLiteral(KAVROLINTH_VERSION),
                 QStringLiteral("%1.%2.%3")
                     .arg(KAVROLINTH_VERSION_MAJOR)
                     .arg(KAVROLINTH_VERSION_MINOR)
                     .arg(KAVROLINTH_VERSION_PATCH));
        QFile log(QStringLiteral(":/Kavrolinth-CHANGELOG.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.startsWith("\xEF\xBB\xBF"));
        const QByteArray firstLine = text.mid(3, text.indexOf("\r\n") - 3);
        QVERIFY2(firstLine.startsWith(KAVROLINTH_VERSION " ("), firstLine.constData());
    }
};

QTEST_MAIN(tst_ResourcePaths)
#include "tst_ResourcePaths.moc"
