/*
 * Decides whether a record's samples are stored negated, from either of two signs: the shape of
 * the parsed header, or a log file lying beside the record. The header is tried first, so the disk
 * is touched only when the header does not settle the question.
 */
#include "RecordPolarity.h"

#include "EdfFileLayer.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int kProgramAnnotationSignals = 2;

bool blank(const char *text)
{
    return QByteArray(text).trimmed().isEmpty();
}

} // namespace

bool RecordPolarity::storesNegated(const edf_file_info_struct &info, const QString &path)
{
    return hasProgramHeader(info) || hasRecordLog(path);
}

bool RecordPolarity::hasProgramHeader(const edf_file_info_struct &info)
{
    const bool plus = info.file_type == EDF_TYPE_EDFPLUS || info.file_type == EDF_TYPE_BDFPLUS;
    if (!plus || info.annotation_signal_count != kProgramAnnotationSignals || !blank(info.technician))
        return false;
    // The second bound keeps the index inside signal_info even if the count were larger than the
    // array.
    for (int i = 0; i < info.signal_count && i < EDF_MAX_SIGNALS; ++i) {
        if (!blank(info.signal_info[i].transducer))
            return false;
    }
    return true;
}

bool RecordPolarity::hasRecordLog(const QString &path)
{
    static const QRegularExpression suffix(QStringLiteral("\\.(edf|bdf)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString base = path;
    base.remove(suffix);
    // Nothing was removed, so the path has neither suffix and no log name can be derived from it.
    if (base == path)
        return false;
    QFile log(base + QStringLiteral(".log"));
    if (!QFileInfo::exists(log.fileName()))
        return false;
    // Never a FIFO or a device: a record must open whatever lies beside it.
    if (!RegularFile::open(log, QIODevice::ReadOnly))
        return false;
    // Milliseconds since the epoch, a tab, the key, a tab.
    static const QRegularExpression line(QStringLiteral("^\\d{9,}\\t[^\\t\\r\\n]*\\t"));
    // The pattern is anchored to the start of the text, so just the first line counts and 512
    // bytes are read at most.
    return line.match(QString::fromUtf8(log.read(512))).hasMatch();
}
