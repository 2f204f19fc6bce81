#include "TDFConverter.h"

#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "EDFWriter.h"
#include "FileReplace.h"
#include "GeneralDataProvider.h"
#include "ReplacingFile.h"
#include "TextDataFile.h"
#include "TextDataReader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <functional>

namespace {

const QString kOwner = QStringLiteral("tdf");
// What one data record of an EDF+ (2 bytes a sample, 10 MB) or BDF+ file
// (3 bytes, 15 MB) can hold.
constexpr qint64 kMaxSamplesPerRecord = 5242880;

// The source's name with one suffix swapped for another in its file name
// (not in its folders); source + toSuffix when that gives the source again.
QString targetPath(const QString &source, const QString &given, const QString &fromSuffix,
                   const QString &toSuffix)
{
    QString target = given;
    if (target.isEmpty()) {
        const QString name = QFileInfo(source).fileName();
        target = source.left(source.size() - name.size())
                 + QString(name).replace(fromSuffix, toSuffix, Qt::CaseInsensitive);
    }
    if (FileReplace::samePath(target, source))
        target = source + toSuffix;
    return target;
}

bool refuse(const char *conversion, const QString &source, const QString &why)
{
    qDebug().noquote() << QStringLiteral("%1: cannot convert \"%2\": %3").arg(QLatin1String(conversion), source, why);
    return false;
}

// False, with the reason, when a file is at target that is not to be
// replaced; else true, the reason emptied.
bool mayWrite(const QString &target, bool overwrite, QString *why)
{
    why->clear();
    if (overwrite || !QFileInfo::exists(target))
        return true;
    *why = TDFConverter::tr("\"%1\" already exists").arg(target);
    return false;
}

// The samples a text data file is written from: channel-wise reads of
// `count` samples from `position`, each exactly as long as asked.
struct TextSource
{
    QList<QString> names;
    float rate = 0;
    qint64 length = 0;
    std::function<QList<float>(int channel, qint64 position, qint64 count)> read;
};

// Writes the source as a text data file beside target, second by second,
// and puts it in target's place once whole, when progress, told once more
// with all samples written, still lets it; false, with the reason (none when
// progress stopped it), and the old file as it was otherwise.
bool writeText(const TextSource &source, const QString &target, const TDFConverter::Progress &progress,
               QString *why)
{
    ReplacingFile output(target);
    if (!output.open(why)) {
        *why = QCoreApplication::translate("TDFConverter", "cannot write \"%1\"").arg(target) + QStringLiteral(": ")
               + *why;
        return false;
    }
    const int blockSize = int(source.rate);
    const int channels = int(source.names.size());
    bool written = false;
    bool stopped = false;
    {
        TextDataFile tdf(target);
        written = tdf.openForWrite(output.handle(), source.names, double(source.rate), {});
        QList<QList<float>> block(channels);
        for (qint64 position = 0; written && position < source.length; position += blockSize) {
            if (progress && !progress(position, source.length)) {
                stopped = true;
                break;
            }
            const qint64 count = std::min<qint64>(blockSize, source.length - position);
            for (int c = 0; c < channels && written; ++c) {
                block[c] = source.read(c, position, count);
                written = block.at(c).size() == count;
            }
            written = written && tdf.writeMultiSamples(block);
        }
        const QString failure = tdf.writeErrorText();
        written = tdf.close() && written && !stopped;
        if (!written && !stopped)
            *why = !failure.isEmpty() ? failure
                                      : QCoreApplication::translate("TDFConverter", "cannot write \"%1\"").arg(target);
    }
    // The last word, before the old file goes: what the samples' reader
    // met on the way is known now.
    if (written && progress && !progress(source.length, source.length))
        stopped = true;
    if (written && !stopped && output.commit(why))
        return true;
    if (stopped)
        why->clear();
    return false;
}

} // namespace

TDFConverter::TDFConverter(QObject *parent) : QObject(parent) {}

bool TDFConverter::EDFtoTDF(const QString &edfPath, const QString &tdfPath, bool overwrite)
{
    const char *conversion = "EDFtoTDF";
    if (!QFileInfo(edfPath).isFile())
        return false;
    const QString target = targetPath(edfPath, tdfPath, QStringLiteral(".edf"), QStringLiteral(".tdf"));
    if (!overwrite && QFileInfo::exists(target))
        return refuse(conversion, edfPath, QStringLiteral("\"%1\" already exists").arg(target));

    EDFReader *reader = EDFReaderDepo::Instance()->reader(edfPath, kOwner);
    const auto release = qScopeGuard([&] { EDFReaderDepo::Instance()->close(edfPath, kOwner); });
    if (!reader->open() || reader->channelAmount() <= 0)
        return refuse(conversion, edfPath, QStringLiteral("not a record with signals"));
    const float rate = reader->samplingRate();
    const int blockSize = int(rate);
    if (blockSize < 1)
        return refuse(conversion, edfPath, QStringLiteral("sampling rate below 1 Hz"));

    TextSource source;
    source.names = reader->getChannelNames();
    source.rate = rate;
    source.length = reader->lengthSamples();
    source.read = [reader](int channel, qint64 position, qint64 count) {
        return reader->getChannelDataFloat(uint(channel), position, count);
    };
    QString why;
    if (writeText(source, target, {}, &why))
        return true;
    return refuse(conversion, edfPath, why);
}

bool TDFConverter::writeTDF(GeneralDataProvider &samples, const QString &tdfPath, bool overwrite,
                            const Progress &progress, QString *why)
{
    QString reason;
    QString &told = why ? *why : reason;
    if (!mayWrite(tdfPath, overwrite, &told))
        return false;
    if (!samples.isValid() || samples.getChannelCount() <= 0) {
        told = tr("not a record with signals");
        return false;
    }
    TextSource source;
    source.names = samples.getChannelNames();
    source.rate = samples.getSamplingRate();
    source.length = samples.getDurationSamples();
    if (int(source.rate) < 1) {
        told = tr("sampling rate below 1 Hz");
        return false;
    }
    source.read = [&samples](int channel, qint64 position, qint64 count) {
        return samples.getSingleChannelDataSamples(uint(channel), uint(position), int(position + count));
    };
    return writeText(source, tdfPath, progress, &told);
}

bool TDFConverter::TDFtoEDF(const QString &tdfPath, const QString &edfPath, double scale, bool overwrite)
{
    const char *conversion = "TDFtoEDF";
    if (!QFileInfo(tdfPath).isFile())
        return false;
    const QString target = targetPath(tdfPath, edfPath, QStringLiteral(".tdf"), QStringLiteral(".edf"));
    QString why;
    if (writeEDF(tdfPath, target, scale, overwrite, {}, &why))
        return true;
    return refuse(conversion, tdfPath, why);
}

bool TDFConverter::writeEDF(const QString &tdfPath, const QString &edfPath, double scale, bool overwrite,
                            const Progress &progress, QString *why)
{
    QString reason;
    QString &told = why ? *why : reason;
    if (!mayWrite(edfPath, overwrite, &told))
        return false;
    TextDataReader text(tdfPath);
    if (!text.open()) {
        told = text.errorString();
        return false;
    }
    const double frequency = text.frequency();
    const qint64 announced = text.announcedRows();
    const QString tooShort = tr("less than one second of samples");
    if (!(frequency >= 1) || (announced > 0 && frequency > double(announced))) {
        told = tooShort;
        return false;
    }
    const QList<QString> channels = text.channels();
    if (channels.size() > EDF_MAX_SIGNALS || frequency * double(channels.size()) > double(kMaxSamplesPerRecord)) {
        told = tr("too many samples per second for a record");
        return false;
    }
    const int rate = int(frequency);

    const QString output = FileReplace::createSibling(edfPath);
    if (output.isEmpty()) {
        told = tr("cannot write beside \"%1\"").arg(edfPath);
        return false;
    }
    bool written = false;
    bool stopped = false;
    qint64 converted = 0;
    {
        EDFWriter writer(output, channels, rate, {}, {});
        written = writer.isFileOpen();
        QList<QList<float>> block;
        // A header that announces its rows ends the record there, one that
        // does not (or announces more than there are) at the file's last
        // whole second.
        while (written && (announced == 0 || converted + rate <= announced)) {
            if (progress && !progress(text.position(), text.size())) {
                stopped = true;
                break;
            }
            const qint64 rows = text.readRows(rate, scale, &block);
            if (rows < 0) {
                told = text.errorString();
                written = false;
            }
            if (rows < rate)
                break;
            written = writer.writeData(block);
            converted += rate;
        }
        if (written && !stopped && converted == 0) {
            told = tooShort;
            written = false;
        }
        const QString failure = writer.writeErrorText();
        written = writer.close(true) && written;
        if (!written && told.isEmpty() && !stopped)
            told = tr("cannot write \"%1\"").arg(edfPath)
                   + (failure.isEmpty() ? QString() : QStringLiteral(": ") + failure);
    }
    // The last word, before the record takes its place.
    if (written && !stopped && progress && !progress(text.size(), text.size()))
        stopped = true;
    if (stopped) {
        told.clear();
        FileReplace::removeSibling(output);
        return false;
    }
    if (written && FileReplace::moveOnto(output, edfPath, overwrite, &told))
        return true;
    FileReplace::removeSibling(output);
    return false;
}
