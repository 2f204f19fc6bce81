#include "EcgDenoise.h"

#include <QTest>

#include <cmath>
#include <vector>

namespace {

const QString kFolder = QStringLiteral(":/ECG/filters");

// A 10 Hz component to keep on top of an offset and a slow wave to remove.
double fast(int i, double rate)
{
    return 0.5 * std::sin(2 * M_PI * 10.0 * i / rate);
}

double slow(int i, double rate)
{
    return 5.0 + 1.0 * std::sin(2 * M_PI * 0.1 * i / rate);
}

} // namespace

class tst_EcgDenoise : public QObject
{
    Q_OBJECT

private slots:
    void removesBaseline_data();
    void removesBaseline();
    void oneSecondSignal_data();
    void oneSecondSignal();
    void missingFilterLeavesSignal();
    void readOnlyMatchesInPlace_data() { removesBaseline_data(); }
    void readOnlyMatchesInPlace();
};

void tst_EcgDenoise::removesBaseline_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("levels");

    // The lengths are chosen so that the padded copy is not a multiple of
    // 2^levels and the transform would rebuild fewer samples than the signal
    // reaches: the last samples must still be rebuilt.
    QTest::newRow("250 Hz") << 250.0 << 256 * 10 - 247 << 8;
    QTest::newRow("360 Hz") << 360.0 << 3600 << 8;
    QTest::newRow("1000 Hz") << 1000.0 << 1024 * 10 - 990 << 10;
}

void tst_EcgDenoise::removesBaseline()
{
    QFETCH(double, rate);
    QFETCH(int, n);
    QFETCH(int, levels);

    QCOMPARE(EcgDenoise::levels(rate), levels);
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = slow(i, rate) + fast(i, rate);

    EcgDenoise denoise;
    denoise.init(kFolder, x.data(), n, rate, true);
    QVERIFY(denoise.removeBaseline());

    // The offset and the slow wave are gone everywhere, the 10 Hz wave stays.
    double worst = 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        worst = std::max(worst, std::fabs(x[i] - fast(i, rate)));
        sum += x[i];
    }
    QVERIFY2(worst < 0.35, qPrintable(QString::number(worst)));
    QVERIFY2(std::fabs(sum / n) < 0.05, qPrintable(QString::number(sum / n)));
    for (int i = n - 20; i < n; ++i)
        QVERIFY2(std::fabs(x[i] - fast(i, rate)) < 0.35, qPrintable(QString::number(i)));
}

void tst_EcgDenoise::oneSecondSignal_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("mirror");

    QTest::newRow("exactly one second") << 250.0 << 250 << true;
    QTest::newRow("one second and a sample") << 250.0 << 251 << true;
    QTest::newRow("shorter than a second") << 360.0 << 100 << true;
    QTest::newRow("one second, held ends") << 360.0 << 360 << false;
}

void tst_EcgDenoise::oneSecondSignal()
{
    QFETCH(double, rate);
    QFETCH(int, n);
    QFETCH(bool, mirror);

    // The padding never reads outside the signal (the sanitizer build checks
    // this), and a constant comes out as a small remainder.
    std::vector<double> x(n, 3.0);
    EcgDenoise denoise;
    denoise.init(kFolder, x.data(), n, rate, mirror);
    QVERIFY(denoise.removeBaseline());
    for (int i = 0; i < n; ++i)
        QVERIFY2(std::fabs(x[i]) < 0.05, qPrintable(QStringLiteral("%1: %2").arg(i).arg(x[i])));
}

void tst_EcgDenoise::missingFilterLeavesSignal()
{
    std::vector<double> x(500, 2.0);
    EcgDenoise denoise;
    denoise.init(QStringLiteral("/no/such/folder"), x.data(), 500, 250.0, true);
    QVERIFY(!denoise.removeBaseline());
    QCOMPARE(x, std::vector<double>(500, 2.0));
}

void tst_EcgDenoise::readOnlyMatchesInPlace()
{
    QFETCH(double, rate);
    QFETCH(int, n);
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = slow(i, rate) + fast(i, rate) + 0.01 * (i % 7);
    const std::vector<double> input = x;

    EcgDenoise readOnly;
    readOnly.initReadOnly(kFolder, x.data(), n, rate, true);
    QVERIFY(readOnly.removeBaseline());
    QCOMPARE(x, input);
    const std::vector<double> result = readOnly.takeResult();
    QVERIFY(readOnly.takeResult().empty());

    EcgDenoise inPlace;
    inPlace.init(kFolder, x.data(), n, rate, true);
    QVERIFY(inPlace.removeBaseline());
    QCOMPARE(result, x);
    QVERIFY(inPlace.takeResult().empty());

    EcgDenoise missing;
    missing.initReadOnly(QStringLiteral("/no/such/folder"), input.data(), n, rate, true);
    QVERIFY(!missing.removeBaseline());
    QVERIFY(missing.takeResult().empty());
}

QTEST_GUILESS_MAIN(tst_EcgDenoise)
#include "tst_EcgDenoise.moc"
