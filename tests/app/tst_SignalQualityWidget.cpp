/*
 * Checks a row of quality circles through one widget in a fixed order, each step building on the
 * state the last one left: names set the size, values the colours, a device stop empties it.
 */
#include <QtTest>

#include "SignalQualityWidget.h"

class tst_SignalQualityWidget : public QObject
{
    Q_OBJECT
private slots:
    void circlesAreColouredByQuality()
    {
        SignalQualityWidget row(nullptr, nullptr);
        QCOMPARE(row.size(), QSize(0, 0)); // no device: no space taken
        row.setChannelNames({"O1", "O2", "T3", "T4", "C3", "C4"});
        QCOMPARE(row.size(), QSize(6 * 22 + 5, 22));
        // Values sit on both sides of the limits: 19 is red, 20 and 89 yellow, 90 green; -1 and a
        // missing value are grey.
        row.setQuality({-1, 19, 20, 89, 90}); // the sixth has no value
        const QImage image = row.grab().toImage();
        const QList<QColor> expected{QColor("#999999"), QColor("#FD533D"), QColor("#FBC125"),
                                     QColor("#FBC125"), QColor("#8BCB25"), QColor("#999999")};
        for (int i = 0; i < expected.size(); ++i) {
            // Inside the circle, clear of the centred label.
            const QPoint probe(i * 23 + 11, 3);
            QCOMPARE(image.pixelColor(probe), expected.at(i));
        }
        row.onDeviceStopped();
        QCOMPARE(row.size(), QSize(0, 0));
        QVERIFY(row.quality().isEmpty());
        row.setChannelNames({});
        QCOMPARE(row.size(), QSize(0, 22));
    }
};

QTEST_MAIN(tst_SignalQualityWidget)
#include "tst_SignalQualityWidget.moc"
