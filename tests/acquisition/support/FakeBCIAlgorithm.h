#pragma once

#include "CustomBCIAlgorithm.h"

#include <QList>
#include <QMap>
#include <QString>

// A custom algorithm of a chosen name and data type that notes what the hub
// hands it and answers with `answer` (a DataType_None algorithm holds it as
// its result from the start).
//
//     FakeBCIAlgorithm spectra("peak", CustomBCIAlgorithm::DataType_Spectrum);
//     spectra.select({0, 1});     // only channels above quality 50 reach it
//     hub.addCustomBCIAlgorithm(&spectra);
class FakeBCIAlgorithm : public CustomBCIAlgorithm
{
    Q_OBJECT
public:
    FakeBCIAlgorithm(QString name, CustomBCIAlgorithm_DataType type, double answer = 0, QObject *parent = nullptr);

    QString name() override { return m_name; }
    CustomBCIAlgorithm_DataType dataType() override { return m_type; }
    void updateChannelInfo(const QList<QString> &names) override;

    void select(const QList<int> &channels) { selectedChannels = channels; }

    double answer;
    int runs = 0;                       // internal calls of its data type
    QList<QList<QString>> channelInfos; // every updateChannelInfo(), in order
    QList<QList<float>> data;           // last samples or spectra given
    float frequencyStep = -1;
    QList<int> goodChannels;
    QList<StandardRhythmSample> rhythms;
    QMap<QString, double> results;
    // A Data algorithm overwrites the samples it gets with this, when set.
    float scribble = 0;

protected:
    double internalProcessData(QList<QList<float>> &samples) override;
    double internalProcessSpectrum(QList<QList<float>> &spectra, float step, QList<int> good) override;
    double internalProcessRhythms(QList<StandardRhythmSample> &samples) override;
    double internalProcessResults(QMap<QString, double> &values) override;

private:
    QString m_name;
    CustomBCIAlgorithm_DataType m_type;
};
