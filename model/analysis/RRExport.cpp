#include "RRExport.h"

#include "Experiment.h"

#include <QCoreApplication>

void RRExport::appendDefinitionsCsv(QString &csv, const QList<SpectrumBand> &bands,
                                    const Experiment *openAnalysis)
{
    const QString s = separator();
    const QString e = lineEnd();
    const QString hz = QCoreApplication::translate("Generic", "Hz");
    csv += e;
    for (const SpectrumBand &band : bands) {
        csv += QLatin1Char('[') + band.name + QStringLiteral("min]") + s
             + QString::number(band.range.x(), 'g', 6) + s + hz + s
             + QLatin1Char('[') + band.name + QStringLiteral("max]") + s
             + QString::number(band.range.y(), 'g', 6) + s + hz + s
             + bandDescription(band.name) + e;
    }
    csv += e + e;
    if (openAnalysis) {
        for (const CalcResult &result : openAnalysis->calcResults)
            csv += result.name + s + result.description + e;
    }
    csv += e;
}

QString RRExport::bandDescription(const QString &bandName)
{
    const QByteArray key = QStringLiteral("Human%1Description").arg(bandName).toUtf8();
    return QCoreApplication::translate("Generic", key.constData());
}
