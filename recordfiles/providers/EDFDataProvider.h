#pragma once

#include "GeneralDataProvider.h"

#include <QMap>
#include <QPointer>
#include <QString>

class EDFReader;

// A record data provider over one EDF+ or BDF+ record file, with an offline
// filter stage: applyFilters writes a filtered copy of the record beside it
// (record path + ".temp." + its suffix: rec.edf -> rec.edf.temp.edf), reads
// come from that copy while any filter is set, and saveChanges puts the copy
// in the place of the record (or at another path).
//
// Rate, duration, channels and markers always describe the record file
// itself; the copy keeps its annotations, patient and recording fields and
// start time, so a saved copy is the same record, filtered.
//
// Readers come from EDFReaderDepo under the owner key "prov". A reader that
// the depot drops meanwhile (closeEvery before the record is moved) ends the
// provider's take: it reads nothing more and hands nothing back, so a newer
// provider of the same record keeps its reader. The record file is never
// deleted: saving replaces it in one step, and only once the copy is
// complete. GUI thread only.
class EDFDataProvider : public GeneralDataProvider
{
    Q_OBJECT
public:
    // Opens the record; on failure the provider is invalid ("INVALID FILE"
    // debug line) and every getter gives 0 or nothing.
    explicit EDFDataProvider(const QString &path, QObject *parent = nullptr);
    // Hands the readers back and deletes an unsaved copy (never while the
    // record file is gone, when the copy may be all that is left).
    ~EDFDataProvider() override;

    bool isValid() const override { return m_valid; }
    float getSamplingRate() const override;
    float getDurationSeconds() const override;
    int getDurationSamples() const override;
    int getChannelCount() const override;
    QList<QString> getChannelNames() const override;
    QList<QString> getChannelTypes() const override;

    // From the filtered copy while filtered, else from the record; never
    // longer than getDurationSamples().
    QList<float> getSingleChannelDataSamples(uint channel, uint startSample, int endSample) override;
    // From the record file's annotations; of two at the same onset the later one wins.
    QMap<double, QString> getMarkers() override;

    // The physical dimension of a channel of the record file ("uV", "mV",
    // ...), whichever copy the samples come from; empty when the channel does
    // not exist or names none.
    QString getChannelUnit(int channel) const;
    // The factor that takes the channel's samples to microvolts
    // (PhysicalUnit::microvoltFactor of its unit).
    double microvoltFactor(int channel) const;
    // The record's annotations, every one counted (two at one onset are two).
    int annotationCount() const;

    // Filter name -> Hz from the record's first signal.
    QMap<QString, float> getPrefilters() const;
    QString path() const { return m_path; }

    // Hz, 0 = off; gain multiplies every sample, 1 = off. Note the order:
    // high-pass first. Replaces any earlier copy; with no filter set, reads go
    // to the record again. Runs through the whole record (one data record at
    // a time, HP -> LP -> 1 Hz notch, 4th-order Butterworth); the copy keeps
    // the record's rate and record duration. False when the
    // copy could not be written or opened: no copy is kept, reads stay on the
    // unfiltered record and errorString() says why.
    bool applyFilters(double highPass, double lowPass, double notch, double gain);
    bool isFiltered() const;

    // Puts the filtered copy in place: with an empty target (or the record's
    // own path) it replaces the record file in one step, otherwise it is moved
    // to target, which must not exist yet, and the record stays as it is.
    // On success the provider is spent (its readers are handed back; make a new
    // one for the saved file). On failure the record, the copy and the provider
    // stay as they were, and errorString() says why.
    bool saveChanges(const QString &target = QString());

    // Why the last applyFilters or saveChanges failed; empty after success.
    QString errorString() const { return m_error; }

protected:
    // Moves source onto target in one step (replacing target only when
    // replaceExisting); a test can make it fail.
    virtual bool replaceFile(const QString &source, const QString &target, bool replaceExisting,
                             QString *error);

private:
    void dropCopy();
    bool writeCopy();
    bool reportFailure(const QString &text);
    QString copyPathFor(const QString &recordPath) const;
    EDFReader *source() const;

    // Null once handed back or dropped by the depot.
    QPointer<EDFReader> m_reader;
    QPointer<EDFReader> m_filteredReader;
    bool m_valid = false;
    QString m_path;
    QString m_tempPath;
    double m_lowPass = 0;
    double m_highPass = 0;
    double m_notch = 0;
    double m_gain = 1.0;
    QString m_error;
};
