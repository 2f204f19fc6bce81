/*
 * Checks a picture cache that keeps one base per name and hands out scaled copies as image and
 * pixmap. The tests build their own caches, store a base with setOriginalImage or
 * setOriginalPixmap, then request sizes and compare the size, pixels or pixmap key of the result.
 * A base has to be stored before a request can give a picture, and storing another one makes the
 * earlier scaled copies obsolete.
 */
#include <QtTest>

#include "NamedImageCache.h"

namespace {

QImage filledImage(int width, int height, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

class tst_NamedImageCache : public QObject
{
    Q_OBJECT
private slots:
    void unknownOrEmptyNamesGiveEmptyRecords()
    {
        NamedImageCache cache;
        QImageQPixmap none = cache.getImageAndPixmap(QStringLiteral("missing"), QSize(10, 10));
        QVERIFY(none.image.isNull());
        QVERIFY(none.pixmap.isNull());
        // A default QSize is -1 x -1, so an unknown name reports an invalid size rather than 0x0.
        QCOMPARE(none.size, QSize(-1, -1));

        cache.setOriginalImage(QStringLiteral("logo"), filledImage(20, 10));
        // Storing a null image over a valid base leaves the name without a picture, both for the
        // base request and for a scaled one.
        cache.setOriginalImage(QStringLiteral("logo"), QImage());
        QVERIFY(cache.getPixmap(QStringLiteral("logo"), QSize()).isNull());
        QVERIFY(cache.getImage(QStringLiteral("logo"), QSize(5, 5)).isNull());
    }

    void recordsHoldBothForms()
    {
        const QImageQPixmap fromImage(filledImage(8, 4));
        QCOMPARE(fromImage.pixmap.size(), QSize(8, 4));
        QCOMPARE(fromImage.size, QSize(8, 4));
        QCOMPARE(fromImage.pixmap.toImage().pixelColor(1, 1), QColor(Qt::red));

        QPixmap pixmap(6, 3);
        pixmap.fill(Qt::blue);
        const QImageQPixmap fromPixmap(pixmap);
        QCOMPARE(fromPixmap.image.size(), QSize(6, 3));
        QCOMPARE(fromPixmap.image.pixelColor(2, 2), QColor(Qt::blue));
    }

    void baseIsGivenForEmptyOrOwnSize_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::newRow("0x0") << QSize(0, 0);
        // QSize() is -1 x -1. Like 0x0 it counts as empty, so it asks for the base.
        QTest::newRow("invalid") << QSize();
        QTest::newRow("own size") << QSize(100, 50);
    }
    void baseIsGivenForEmptyOrOwnSize()
    {
        QFETCH(QSize, requested);
        NamedImageCache cache;
        const QImage base = filledImage(100, 50);
        cache.setOriginalImage(QStringLiteral("logo"), base);
        const QImageQPixmap record = cache.getImageAndPixmap(QStringLiteral("logo"), requested);
        QCOMPARE(record.size, QSize(100, 50));
        QCOMPARE(record.image, base);
    }

    void scaledCopiesAreMadeOncePerRequestedSize_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("scaled");
        QTest::newRow("same proportions") << QSize(50, 25) << QSize(50, 25);
        // Keeping the aspect ratio gives another size than the one asked for;
        // the copy must still be found again by the request.
        QTest::newRow("other proportions") << QSize(40, 40) << QSize(40, 20);
    }
    void scaledCopiesAreMadeOncePerRequestedSize()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, scaled);
        NamedImageCache cache;
        cache.setOriginalImage(QStringLiteral("logo"), filledImage(100, 50));
        // For 40x40 the 100x50 base is limited by its width: the factor is min(40/100, 40/50) =
        // 0.4, which gives 40x20.
        const QPixmap first = cache.getPixmap(QStringLiteral("logo"), requested);
        QCOMPARE(first.size(), scaled);
        for (int i = 0; i < 3; ++i) {
            // Copies of a QPixmap share their cacheKey, while a fresh scaling would get a new one.
            // Equal keys therefore prove that the stored copy came back.
            const QPixmap again = cache.getPixmap(QStringLiteral("logo"), requested);
            // The stored copy, not a new scaling.
            QCOMPARE(again.cacheKey(), first.cacheKey());
        }
        QCOMPARE(cache.getImage(QStringLiteral("logo"), requested).size(), scaled);
    }

    void newBaseDropsScaledCopies()
    {
        NamedImageCache cache;
        cache.setOriginalImage(QStringLiteral("logo"), filledImage(100, 50, Qt::red));
        const QPixmap red = cache.getPixmap(QStringLiteral("logo"), QSize(40, 40));
        // The new base is square, so a 40x40 request now gives 40x40. A stale copy would still be
        // red and 40x20.
        QPixmap bluePixmap(80, 80);
        bluePixmap.fill(Qt::blue);
        cache.setOriginalPixmap(QStringLiteral("logo"), bluePixmap);
        const QImageQPixmap blue = cache.getImageAndPixmap(QStringLiteral("logo"), QSize(40, 40));
        QVERIFY(blue.pixmap.cacheKey() != red.cacheKey());
        QCOMPARE(blue.size, QSize(40, 40));
        QCOMPARE(blue.image.pixelColor(5, 5), QColor(Qt::blue));
    }

    void copiesAreIndependentAfterAChange()
    {
        NamedImageCache cache;
        cache.setOriginalImage(QStringLiteral("logo"), filledImage(10, 10));
        // The copy starts with the same base, so a later change that leaked through shared data
        // would show as 30x30 in the first cache.
        NamedImageCache copy = cache;
        copy.setOriginalImage(QStringLiteral("logo"), filledImage(30, 30));
        QCOMPARE(cache.getImageAndPixmap(QStringLiteral("logo"), QSize()).size, QSize(10, 10));
        QCOMPARE(copy.getImageAndPixmap(QStringLiteral("logo"), QSize()).size, QSize(30, 30));
    }
};

// QPixmap needs a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(tst_NamedImageCache)
#include "tst_NamedImageCache.moc"
