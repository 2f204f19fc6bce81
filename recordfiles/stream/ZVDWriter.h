#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class NumericTableCSV;

// Streams the band-power table of a recording (".zvd"): per row a time
// stamp, the rhythm powers of every channel, the mental-state indexes,
// columns added by others and optionally the signal quality per channel.
// The recording drives it: start, then per spectrum update fill the row
// count() with setValue and call writeLastLine, stopWriting at the end.
class ZVDWriter : public QObject
{
    Q_OBJECT
public:
    explicit ZVDWriter(QObject *parent = nullptr);
    // Releases the table; stop the stream with stopWriting first.
    ~ZVDWriter() override;

    // Sets up the columns "timestamp"; per channel c "alpha_c", "beta_c",
    // "gamma_c", "delta_c", "theta_c", "spectrum_power_c"; the seven global
    // indexes; the extra columns; with quality "Q_c" per channel. With a
    // path, starts writing the file with the header line (a file that does
    // not open leaves the rows in memory only). Does nothing without
    // channels.
    void start(const QString &path, const QList<QString> &channels,
               const QList<QString> &extraColumns, bool withQuality);

    // Rows in the table; 0 before start.
    int count() const;
    // Sets a cell by column name; rows up to `row` are added, filled with 0.
    // An unknown column is ignored.
    void setValue(int row, const QString &column, const QVariant &value);
    // Appends the last row to the file; false before start or without a file.
    bool writeLastLine();
    // Closes the file; false when none is open.
    bool stopWriting();
    QString path() const { return m_path; }

private:
    NumericTableCSV *m_table = nullptr;
    QString m_path;
};
