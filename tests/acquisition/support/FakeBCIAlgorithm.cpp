/*
 * Logs in public fields what each processing call was given and answers with a number the test
 * sets, so a run can be checked without real signal processing.
 */
#include "FakeBCIAlgorithm.h"

#include <utility>

FakeBCIAlgorithm::FakeBCIAlgorithm(QString name, CustomBCIAlgorithm_DataType type, double answer, QObject *parent)
    : CustomBCIAlgorithm(parent), answer(answer), m_name(std::move(name)), m_type(type)
{
    // No override below serves this type, so its result is set here.
    if (type == DataType_None)
        setResult(answer);
}

void FakeBCIAlgorithm::updateChannelInfo(const QList<QString> &names)
{
    CustomBCIAlgorithm::updateChannelInfo(names);
    channelInfos.append(names);
}

double FakeBCIAlgorithm::internalProcessData(QList<QList<float>> &samples)
{
    ++runs;
    // The copy is taken before the scribble below overwrites the caller's lists, so data keeps the
    // samples as they came.
    data = samples;
    if (scribble != 0) {
        for (QList<float> &channel : samples)
            channel.fill(scribble);
    }
    return answer;
}

double FakeBCIAlgorithm::internalProcessSpectrum(QList<QList<float>> &spectra, float step, QList<int> good)
{
    ++runs;
    data = spectra;
    frequencyStep = step;
    goodChannels = good;
    return answer;
}

double FakeBCIAlgorithm::internalProcessRhythms(QList<StandardRhythmSample> &samples)
{
    ++runs;
    rhythms = samples;
    return answer;
}

double FakeBCIAlgorithm::internalProcessResults(QMap<QString, double> &values)
{
    ++runs;
    results = values;
    return answer;
}
