#include "EcgAnnotation.h"
#include "NoiseStress.h"
#include "SyntheticEcg.h"
#include "WideComplexSearch.h"

#include <QTest>

#include <cmath>
#include <vector>

namespace {

const QString kWideFolder = QStringLiteral(":/ECG/filters");

enum class Added { Artefact, WideComplex };

// The artefacts a moving electrode makes and wide complexes at places where
// a beat can and cannot be, each put into the interval after beat 5 of a
// steady rhythm. A spike after a burst has a burst of band noise 1.3 s
// before it: the noise raises the fine scale's threshold over the spike
// too, so the fine scale leaves the spike to the search.
enum class Insert { Step, Swing, Burst, Spike, SpikeAfterBurst, WideBump };

void raisedCosineLobe(std::vector<double> &x, double rate, double from, double width, double height)
{
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double u = (double(i) / rate - from) / width;
        if (u > 0.0 && u < 1.0)
            x[i] += height * 0.5 * (1.0 - std::cos(2.0 * M_PI * u));
    }
}

// 0.6 s of band noise starting at from (s), under a raised cosine.
void addBurst(std::vector<double> &x, double rate, double from, double size)
{
    noisestress::Gaussian g(7);
    const std::vector<double> band = noisestress::bandNoise(x.size(), 1.0, 20.0, rate, g);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double u = (double(i) / rate - from) / 0.6;
        if (u > 0.0 && u < 1.0)
            x[i] += size * band[i] * 0.5 * (1.0 - std::cos(2.0 * M_PI * u));
    }
}

// What the search adds to the complexes the filtering found: each stretch of
// samples set after the search that was clear before, as (first, last).
std::vector<std::pair<int, int>> addedStretches(const std::vector<quint64> &before,
                                                const std::vector<quint64> &after, int n)
{
    auto bit = [](const std::vector<quint64> &m, int k) { return ((m[std::size_t(k) >> 6] >> (k & 63)) & 1) != 0; };
    std::vector<std::pair<int, int>> out;
    for (int k = 0; k < n; ++k) {
        if (!bit(after, k) || bit(before, k))
            continue;
        if (!out.empty() && out.back().second >= k - 1)
            out.back().second = k;
        else
            out.emplace_back(k, k);
    }
    return out;
}

} // namespace

class tst_WideComplexSearch : public QObject
{
    Q_OBJECT
private slots:
    void onlyWhereABeatCanBe_data();
    void onlyWhereABeatCanBe();
};

void tst_WideComplexSearch::onlyWhereABeatCanBe_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("insert");
    QTest::addColumn<double>("at");    // s after beat 5's R wave
    QTest::addColumn<double>("next");  // s from beat 5's R wave to the next beat
    QTest::addColumn<double>("size");  // mV
    QTest::addColumn<bool>("beat");    // a wide complex is to be marked there

    // The rhythm is 0.8 s, the normal complexes 1.5 mV from R to S. Each
    // artefact in an interval of the usual length was marked as a wide
    // complex, and so split the interval in two.
    QTest::newRow("burst of band noise") << 360.0 << int(Insert::Burst) << 0.3 << 0.8 << 0.4 << false;
    for (double rate : {360.0, 250.0}) {
        const QByteArray hz = QByteArray::number(int(rate)) + " Hz";
        QTest::addRow("baseline step, %s", hz.constData()) << rate << int(Insert::Step) << 0.45 << 0.8 << 0.8 << false;
        QTest::addRow("baseline swing, %s", hz.constData()) << rate << int(Insert::Swing) << 0.35 << 0.8 << 0.8 << false;
        QTest::addRow("spike, %s", hz.constData()) << rate << int(Insert::Spike) << 0.45 << 0.8 << 0.5 << false;
        // A spike is no complex, even where a premature beat could be and
        // its surroundings are quiet.
        QTest::addRow("spike after a burst, where a beat can be, %s", hz.constData())
            << rate << int(Insert::SpikeAfterBurst) << 0.7 << 1.6 << 0.6 << false;
        // Wide complexes where no beat can be: inside an interval of the
        // usual length, and too early after the beat before.
        QTest::addRow("wide, inside a usual interval, %s", hz.constData())
            << rate << int(Insert::WideBump) << 0.4 << 0.8 << 1.5 << false;
        QTest::addRow("wide, 0.3 RR after a beat, pause after, %s", hz.constData())
            << rate << int(Insert::WideBump) << 0.24 << 1.6 << 1.5 << false;
        // Where a beat can be: premature with a compensatory pause or with
        // the rhythm set anew, and escaping after a pause.
        QTest::addRow("premature, compensated, %s", hz.constData())
            << rate << int(Insert::WideBump) << 0.52 << 1.6 << 1.5 << true;
        QTest::addRow("premature, rhythm set anew, %s", hz.constData())
            << rate << int(Insert::WideBump) << 0.6 << 1.4 << -1.0 << true;
        QTest::addRow("escape, %s", hz.constData()) << rate << int(Insert::WideBump) << 1.3 << 2.1 << 0.8 << true;
    }
}

void tst_WideComplexSearch::onlyWhereABeatCanBe()
{
    QFETCH(double, rate);
    QFETCH(int, insert);
    QFETCH(double, at);
    QFETCH(double, next);
    QFETCH(double, size);
    QFETCH(bool, beat);

    const int before = 6; // beats before the insert
    std::vector<double> intervals(12, 0.8);
    intervals[before - 1] = next;
    syntheticecg::SyntheticEcg ecg = syntheticecg::syntheticEcg(rate, intervals);
    std::vector<double> &x = ecg.samples;
    const int n = int(x.size());
    const double t = ecg.rPeaks[before - 1] / rate + at;
    switch (Insert(insert)) {
    case Insert::Step:
        for (int i = 0; i < n; ++i) {
            const double s = i / rate - t;
            x[i] += s < 0.0 ? 0.0 : s < 0.01 ? size * s / 0.01 : size * std::exp(-(s - 0.01) / 2.0);
        }
        break;
    case Insert::Swing:
        for (int i = 0; i < n; ++i) {
            const double s = i / rate - t;
            if (s > 0.0 && s < 0.4)
                x[i] += size * std::sin(2.0 * M_PI * 2.5 * s) * 0.5 * (1.0 - std::cos(2.0 * M_PI * s / 0.4));
        }
        break;
    case Insert::Burst:
        addBurst(x, rate, t, size);
        break;
    case Insert::SpikeAfterBurst:
        addBurst(x, rate, t - 1.3, 0.5);
        raisedCosineLobe(x, rate, t, 0.008, size);
        raisedCosineLobe(x, rate, t + 0.008, 0.008, -size);
        break;
    case Insert::Spike:
        raisedCosineLobe(x, rate, t, 0.012, size);
        raisedCosineLobe(x, rate, t + 0.012, 0.012, -size);
        break;
    case Insert::WideBump:
        raisedCosineLobe(x, rate, t - 0.08, 0.16, size);
        raisedCosineLobe(x, rate, t + 0.2, 0.25, -size / 4.0);
        break;
    }

    // What the filtering finds, then what the search adds to it.
    EcgAnnotation annotation;
    annotation.setWideComplexSearch(false);
    std::vector<double> filtered = x;
    QVERIFY(annotation.filterSignal(filtered.data(), n, rate, kWideFolder));
    std::vector<quint64> mask((std::size_t(n) + 63) / 64, 0);
    for (int k = 0; k < n; ++k) {
        if (filtered[std::size_t(k)] != 0.0)
            mask[std::size_t(k) >> 6] |= quint64(1) << (k & 63);
    }
    const std::vector<quint64> found = mask;
    const EcgAnnotationParams &p = annotation.params();
    WideComplexSearch search({rate, rate * p.minQrsDuration, p.maxQrsDuration, int(0.1 * rate + 1e-9),
                              std::max(1, int(0.04 * rate)), p.maxQtInterval});
    search.mark(x.data(), n, mask);

    const std::vector<std::pair<int, int>> added = addedStretches(found, mask, n);
    QString text;
    for (const auto &[first, last] : added)
        text += QStringLiteral(" %1..%2").arg(first / rate, 0, 'f', 3).arg(last / rate, 0, 'f', 3);
    const QByteArray summary = QStringLiteral("insert at %1 s; added:%2").arg(t, 0, 'f', 3).arg(text).toLatin1();
    if (!beat) {
        QVERIFY2(added.empty(), summary.constData());
        return;
    }
    QVERIFY2(added.size() == 1, summary.constData());
    const int apex = int(std::lround(t * rate));
    QVERIFY2(added.front().first <= apex + int(0.05 * rate) && added.front().second >= apex - int(0.05 * rate),
             summary.constData());
}

QTEST_GUILESS_MAIN(tst_WideComplexSearch)
#include "tst_WideComplexSearch.moc"
