/*
 * Lays out the columns of a band-power table and hands its rows to a NumericTableCSV, which holds
 * the cells and writes the file. The table exists from the first start that has channels; until
 * then the other calls find a null pointer and return 0 or false, or do nothing. A later start
 * with channels replaces the table, and the rows held in it are gone.
 */
#include "ZVDWriter.h"

#include "NumericTableCSV.h"

#include <QDebug>

ZVDWriter::ZVDWriter(QObject *parent) : QObject(parent)
{
}

ZVDWriter::~ZVDWriter()
{
    delete m_table;
}

void ZVDWriter::start(const QString &path, const QList<QString> &channels,
                      const QList<QString> &extraColumns, bool withQuality)
{
    // Returns before anything changes: the table and path of an earlier start stay in use.
    if (channels.isEmpty()) {
        qDebug() << "No channels provided";
        return;
    }
    m_path = path;

    static const QList<QString> channelColumns{"alpha", "beta", "gamma", "delta", "theta",
                                               "spectrum_power"};
    static const QList<QString> globalColumns{
        "meditation",    "meditation_thr_min",    "meditation_thr_max", "concentration",
        "concentration_thr_min", "concentration_thr_max", "spectrum_power"};

    QList<QString> headers{QStringLiteral("timestamp")};
    QList<NumericTableCSV::CellNumberFormat> formats{NumericTableCSV::CellNumberFormat_Int64};
    // Appends to both lists together, so that a header's index is also the index of its format.
    const auto add = [&](const QString &name, NumericTableCSV::CellNumberFormat format) {
        headers.append(name);
        formats.append(format);
    };
    for (const QString &channel : channels) {
        for (const QString &column : channelColumns)
            add(column + QLatin1Char('_') + channel, NumericTableCSV::CellNumberFormat_Double_2precision);
    }
    for (const QString &column : globalColumns)
        add(column, NumericTableCSV::CellNumberFormat_Double_2precision);
    for (const QString &column : extraColumns)
        add(column, NumericTableCSV::CellNumberFormat_Double_2precision);
    // Two channels with quality and no extra columns make 1 + 2 * 6 + 7 + 2 = 22 columns.
    if (withQuality) {
        for (const QString &channel : channels)
            add(QStringLiteral("Q_") + channel, NumericTableCSV::CellNumberFormat_Int8);
    }

    delete m_table;
    m_table = new NumericTableCSV();
    for (int column = 0; column < formats.size(); ++column)
        m_table->setCellFormat(column, formats[column]);
    m_table->setHeaders(headers);
    // Comes after setHeaders because the file begins with the header line.
    if (!path.isEmpty())
        m_table->startContinuousRecord(path, true);
}

int ZVDWriter::count() const
{
    return m_table ? m_table->count() : 0;
}

void ZVDWriter::setValue(int row, const QString &column, const QVariant &value)
{
    if (m_table)
        m_table->setValue(row, column, value);
}

bool ZVDWriter::writeLastLine()
{
    return m_table && m_table->writeLastLine();
}

bool ZVDWriter::stopWriting()
{
    return m_table && m_table->stopWriting();
}
