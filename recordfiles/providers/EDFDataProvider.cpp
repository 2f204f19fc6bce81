#include "EDFDataProvider.h"

#include "ButterworthFilter.h"
#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "EDFWriter.h"
#include "FileReplace.h"
#include "GlobalConsole.h"
#include "NotchFilter.h"
#include "PhysicalUnit.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

const QString kOwner = QStringLiteral("prov");
constexpr int kFilterOrder = 4;
constexpr float kNotchBandwidthHz = 1.0f;

EDFReaderDepo *depot()
{
    return EDFReaderDepo::Instance();
}

// Takes the path's reader under "prov" and opens it; null (and the take
// handed back) when it does not open.
EDFReader *takeOpenReader(const QString &path)
{
    EDFReader *reader = depot()->reader(path, kOwner);
    if (reader->open())
        return reader;
    depot()->close(path, kOwner);
    return nullptr;
}

using FilterChain = std::vector<std::unique_ptr<AbstractFilter>>;

FilterChain buildChain(float rate, double highPass, double lowPass, double notch)
{
    FilterChain chain;
    if (highPass > 0)
        chain.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::HighPass, kFilterOrder,
                                                            rate, float(highPass), float(highPass)));
    if (lowPass > 0)
        chain.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::LowPass, kFilterOrder,
                                                            rate, float(lowPass), float(lowPass)));
    if (notch > 0)
        chain.push_back(std::make_unique<NotchFilter>(rate, float(notch), kNotchBandwidthHz));
    return chain;
}

} // namespace

EDFDataProvider::EDFDataProvider(const QString &path, QObject *parent) : GeneralDataProvider(parent)
{
    m_reader = takeOpenReader(path);
    if (!m_reader) {
        qDebug() << "INVALID FILE" << path;
        return;
    }
    m_valid = true;
    m_path = path;
}

EDFDataProvider::~EDFDataProvider()
{
    if (m_reader)
        depot()->close(m_path, kOwner);
    if (m_filteredReader)
        depot()->close(m_tempPath, kOwner);
    // With the record file gone the copy may be all that is left of it.
    if (!m_tempPath.isEmpty() && !FileReplace::samePath(m_tempPath, m_path) && QFileInfo::exists(m_path))
        QFile::remove(m_tempPath);
}

float EDFDataProvider::getSamplingRate() const
{
    return m_reader ? m_reader->samplingRate() : 0.0f;
}

float EDFDataProvider::getDurationSeconds() const
{
    return m_reader ? float(m_reader->getSeconds()) : 0.0f;
}

int EDFDataProvider::getDurationSamples() const
{
    return m_reader ? int(std::min<qint64>(m_reader->lengthSamples(), std::numeric_limits<int>::max()))
                    : 0;
}

int EDFDataProvider::getChannelCount() const
{
    return m_reader ? m_reader->channelAmount() : 0;
}

QList<QString> EDFDataProvider::getChannelNames() const
{
    QList<QString> names;
    if (!m_valid || !m_reader)
        return names;
    for (int i = 0; i < m_reader->channelAmount(); ++i)
        names.append(m_reader->getChannelName(i));
    return names;
}

QList<QString> EDFDataProvider::getChannelTypes() const
{
    if (!m_valid || !m_reader)
        return {};
    qDebug() << "EDFDataReader: getChannelTypes() NOT IMPLEMENTED";
    return QList<QString>(m_reader->channelAmount(), QStringLiteral("EEG"));
}

QString EDFDataProvider::getChannelUnit(int channel) const
{
    return m_reader ? m_reader->dimension(channel) : QString();
}

double EDFDataProvider::microvoltFactor(int channel) const
{
    return PhysicalUnit::microvoltFactor(getChannelUnit(channel));
}

int EDFDataProvider::annotationCount() const
{
    return m_reader ? int(m_reader->annotationCount()) : 0;
}

EDFReader *EDFDataProvider::source() const
{
    return isFiltered() && m_filteredReader ? m_filteredReader : m_reader;
}

QList<float> EDFDataProvider::getSingleChannelDataSamples(uint channel, uint startSample, int endSample)
{
    if (!m_reader)
        return {};
    EDFReader *from = source();
    // The copy is written in whole records and may run past the record's
    // last sample; callers are told the record's own length.
    qint64 end = std::min(from->lengthSamples(), m_reader->lengthSamples());
    if (endSample >= 0 && endSample <= end)
        end = endSample;
    if (qint64(startSample) >= end)
        return {};
    return from->getChannelDataFloat(channel, startSample, end - qint64(startSample));
}

QMap<double, QString> EDFDataProvider::getMarkers()
{
    QMap<double, QString> markers;
    if (!m_reader)
        return markers;
    QList<edf_annotation_struct> annotations;
    m_reader->getAnnotationList(annotations);
    for (const edf_annotation_struct &a : std::as_const(annotations)) {
        const qsizetype length = qsizetype(qstrnlen(a.annotation, sizeof(a.annotation)));
        markers.insert(double(a.onset) / double(EDF_TIME_UNITS_PER_SECOND),
                       QString::fromUtf8(a.annotation, length).trimmed());
    }
    return markers;
}

QMap<QString, float> EDFDataProvider::getPrefilters() const
{
    return m_reader ? m_reader->getFilters() : QMap<QString, float>();
}

bool EDFDataProvider::isFiltered() const
{
    return m_lowPass > 0 || m_notch > 0 || m_highPass > 0 || !(m_gain == 1.0);
}

bool EDFDataProvider::reportFailure(const QString &text)
{
    m_error = text;
    qDebug().noquote() << "EDFDataProvider:" << text;
    GlobalConsole::writeItem(text);
    return false;
}

void EDFDataProvider::dropCopy()
{
    if (m_filteredReader) {
        depot()->close(m_tempPath, kOwner);
        m_filteredReader = nullptr;
    }
    if (!m_tempPath.isEmpty() && !FileReplace::samePath(m_tempPath, m_path))
        QFile::remove(m_tempPath);
    // Forgotten too: once deleted, the name may go to another provider's copy.
    m_tempPath.clear();
}

QString EDFDataProvider::copyPathFor(const QString &recordPath) const
{
    const QString suffix = QFileInfo(recordPath).suffix();
    QString path = recordPath + QStringLiteral(".temp.") + suffix;
    // Another provider on the same record reads its copy from there.
    const QList<QString> inUse = depot()->openedFiles();
    for (int n = 2; inUse.contains(path); ++n)
        path = recordPath + QStringLiteral(".temp%1.").arg(n) + suffix;
    return path;
}

bool EDFDataProvider::applyFilters(double highPass, double lowPass, double notch, double gain)
{
    if (!m_reader)
        return false;
    m_error.clear();
    m_lowPass = lowPass;
    m_highPass = highPass;
    m_notch = notch;
    m_gain = gain;
    dropCopy();
    if (!isFiltered())
        return true;
    return writeCopy();
}

bool EDFDataProvider::writeCopy()
{
    if (!std::isfinite(m_lowPass) || !std::isfinite(m_highPass) || !std::isfinite(m_notch)
        || !std::isfinite(m_gain))
        return reportFailure(QStringLiteral("filter values of \"%1\" are not numbers").arg(m_path));
    const float rate = m_reader->samplingRate();
    // The copy is written in records of the record's own shape, so that a
    // rate such as 333.33 Hz (100 samples in 0.3 s) or 62.5 Hz stays exact.
    const qint64 blockSize = m_reader->samplesPerRecord();
    if (blockSize < 1 || !(rate > 0) || blockSize > std::numeric_limits<int>::max())
        return reportFailure(QStringLiteral("cannot filter \"%1\": sampling rate %2 Hz")
                                 .arg(m_path)
                                 .arg(double(rate)));

    QMap<QString, float> prefilters = m_reader->getFilters();
    if (m_lowPass > 0)
        prefilters.insert(QStringLiteral("LP2"), float(m_lowPass));
    if (m_highPass > 0)
        prefilters.insert(QStringLiteral("HP2"), float(m_highPass));
    if (m_notch > 0)
        prefilters.insert(QStringLiteral("BS2"), float(m_notch));

    const QString copyPath = copyPathFor(m_path);
    const QList<QString> names = m_reader->getChannelNames();
    const qint64 length = m_reader->lengthSamples();
    bool written = false;
    {
        EDFWriter writer(copyPath, names, int(blockSize), prefilters, {});
        if (writer.isFileOpen() && writer.setRecordDuration(m_reader->recordDuration())) {
            writer.setPatientInfo(m_reader->patientInfo());
            QList<edf_annotation_struct> annotations;
            m_reader->getAnnotationList(annotations);
            for (const edf_annotation_struct &a : std::as_const(annotations))
                writer.copyAnnotation(a);

            std::vector<FilterChain> chains;
            for (qsizetype c = 0; c < names.size(); ++c)
                chains.push_back(buildChain(rate, m_highPass, m_lowPass, m_notch));

            written = true;
            QList<QList<float>> block(names.size());
            for (qint64 position = 0; written && position < length; position += blockSize) {
                const qint64 count = std::min<qint64>(blockSize, length - position);
                for (qsizetype c = 0; c < names.size(); ++c) {
                    const QList<double> samples = m_reader->getChannelData(uint(c), position, count);
                    if (samples.size() != count) {
                        written = false;
                        break;
                    }
                    QList<float> &out = block[c];
                    out.resize(count);
                    for (qint64 i = 0; i < count; ++i)
                        out[i] = float(samples.at(i) * m_gain);
                    for (const auto &filter : chains[size_t(c)])
                        filter->Process(out.data(), int(count));
                }
                written = written && writer.writeData(block);
            }
            // A last partial record is filled up with zeros, which reads never reach.
            written = writer.close(true) && written;
        }

    }
    if (written) {
        m_tempPath = copyPath;
        m_filteredReader = takeOpenReader(copyPath);
        if (m_filteredReader)
            return true;
        m_tempPath.clear();
    }
    QFile::remove(copyPath);
    return reportFailure(QStringLiteral("cannot write the filtered copy \"%1\"; "
                                        "the record is shown unfiltered")
                             .arg(copyPath));
}

bool EDFDataProvider::replaceFile(const QString &source, const QString &target, bool replaceExisting,
                                  QString *error)
{
    return FileReplace::moveOnto(source, target, replaceExisting, error);
}

bool EDFDataProvider::saveChanges(const QString &target)
{
    if (!m_reader)
        return false;
    m_error.clear();
    if (m_tempPath.isEmpty() || !m_filteredReader || !QFileInfo::exists(m_tempPath))
        return reportFailure(QStringLiteral("no filtered copy of \"%1\" to save").arg(m_path));
    const bool inPlace = target.isEmpty() || FileReplace::samePath(target, m_path);
    const QString destination = inPlace ? m_path : target;
    if (!inPlace && QFileInfo::exists(destination))
        return reportFailure(QStringLiteral("cannot save the filtered copy of \"%1\": \"%2\" already "
                                            "exists")
                                 .arg(m_path, destination));

    // The file layer admits one handle per path: both files are let go first.
    depot()->close(m_path, kOwner);
    depot()->close(m_tempPath, kOwner);
    m_reader = nullptr;
    m_filteredReader = nullptr;

    QString why;
    if (!replaceFile(m_tempPath, destination, inPlace, &why)) {
        m_reader = takeOpenReader(m_path);
        m_filteredReader = takeOpenReader(m_tempPath);
        return reportFailure(QStringLiteral("cannot save the filtered copy of \"%1\" (%2); the record "
                                            "is left as it was")
                                 .arg(m_path, why));
    }
    m_tempPath.clear();
    m_path = destination;
    m_lowPass = m_highPass = m_notch = 0;
    m_gain = 1.0;
    return true;
}
