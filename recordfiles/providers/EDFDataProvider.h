#pragma once

#include "BackgroundWork.h"
#include "GeneralDataProvider.h"

#include <QMap>
#include <QPointer>
#include <QString>


class EDFReader;
class FilteredCopy;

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
// complete. GUI thread only; a background copy is written on a worker of its
// own, which reads the record file by itself.
class EDFDataProvider : public GeneralDataProvider
{
    Q_OBJECT
public:
    // Opens the record; on failure the provider is invalid ("INVALID FILE"
    // debug line) and every getter gives 0 or nothing.
    explicit EDFDataProvider(const QString &path, QObject *parent = nullptr);
    // Hands the readers back and deletes an unsaved copy (never while the
    // record file is gone, when the copy may be all that is left): its name
    // at once, its data off this thread (FileDisposal).
    ~EDFDataProvider() override;

    bool isValid() const override { return m_valid; }
    // The provider reads its record no more: the depot ended its take
    // (closeEvery, before the file is moved or deleted; what was read last
    // may have been cut short), or saveChanges spent it.
    bool isDropped() const;
    double getSamplingRate() const override;
    double getDurationSeconds() const override;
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
    // (PhysicalUnit::microvoltFactor of its unit): the one conversion the
    // analysis and the record views share.
    double microvoltFactor(int channel) const override;
    // The record's annotations, every one counted (two at one onset are two).
    int annotationCount() const;

    // Filter name -> Hz from the record's first signal.
    QMap<QString, float> getPrefilters() const;
    // The filters this provider's reads apply, named as the copy's header
    // names them ("HP2", "LP2", "BS2"); empty while reads serve the record.
    QMap<QString, float> appliedFilters() const;
    QString path() const { return m_path; }
    // The reader the samples come from now: the filtered copy's while it is
    // in place, else the record's; null once the provider reads no more.
    const EDFReader *sampleSource() const;
    // EDFReader::shortfallText() of the record itself (not of its filtered
    // copy): what the record lacks of the data records its header counts.
    QString recordShortfall() const;

    // Hz, 0 = off; gain multiplies every sample, 1 = off. Note the order:
    // high-pass first. A filter that cannot act at the record's rate (a
    // cut-off or centre at or above half of it) is not applied and not
    // named in the copy. Replaces any earlier copy; with no filter set, reads
    // go to the record again. Runs through the whole record (HP -> LP -> 1 Hz
    // notch, 4th-order Butterworth; FilteredCopy); the copy keeps the record's
    // rate, record duration, units and resolution. False when the copy could
    // not be written or opened: no copy is kept, reads stay on the unfiltered
    // record and errorString() says why.
    bool applyFilters(double highPass, double lowPass, double notch, double gain);
    // The same without blocking: the copy is written on a worker thread, and
    // reads serve the unfiltered record until it is in place. True when the
    // worker started: filteringProgress follows, then filtersApplied on this
    // thread. False when it ended at once (nothing to filter, or no copy can
    // be made: errorString() says why). A later applyFilters, or deleting the
    // provider, tells a worker still running to end and returns without
    // waiting for it: the worker removes its copy itself, and the copy's name
    // stays taken (a new copy of the record is named apart) until it has.
    // keepChannel (counted from 0; -1 none) is filtered first, on its own,
    // and announced by channelFiltered while the copy is written.
    bool applyFiltersInBackground(double highPass, double lowPass, double notch, double gain,
                                  int keepChannel = -1);
    // Once channelFiltered: the channel filtered ahead of the copy, as
    // getSingleChannelDataSamples(channel, 0, -1) will read it from the copy
    // once it is in place, without reading it. Empty when that channel was
    // not kept. Hands the samples over once and lets go of them whichever
    // channel is asked for, and at the next filter change.
    QList<float> takeKeptChannel(int channel);
    bool isApplyingFilters() const { return !m_workerTarget.isEmpty(); }
    // Filters in effect (those that act at the record's rate) or being applied.
    bool isFiltered() const;

    // Puts the filtered copy in place: with an empty target (or the record's
    // own path) it replaces the record file in one step, otherwise it is moved
    // to target, which must not exist yet, and the record stays as it is.
    // On success the provider is spent (its readers are handed back; make a new
    // one for the saved file). On failure the record, the copy and the provider
    // stay as they were, and errorString() says why. A target on another file
    // system than the copy is not written here, since copying a day-long
    // record takes seconds to minutes: false, with otherFileSystem(), for a
    // caller that copies filteredCopyPath() beside the target on a worker
    // and hands that copy in (saveCopied).
    bool saveChanges(const QString &target = QString());
    // The last saveChanges() found its target on another file system.
    bool otherFileSystem() const { return m_otherFileSystem; }
    // The filtered copy reads come from; empty when there is none.
    QString filteredCopyPath() const { return m_tempPath; }
    // saveChanges(target) for a target on another file system, once the
    // filtered copy at `copiedFrom` (filteredCopyPath() then) has been
    // copied to `copied`, beside target: `copied` takes target's name, the
    // filtered copy goes, and the provider is spent as after saveChanges.
    // False, with errorString(), when target exists or the provider's copy
    // is no longer the one copied (its filters changed meanwhile); `copied`
    // is the caller's to remove then, and the provider goes on as before.
    bool saveCopied(const QString &copied, const QString &copiedFrom, const QString &target);

    // Why the last applyFilters or saveChanges failed; empty after success.
    QString errorString() const { return m_error; }

signals:
    // 0 to 100 while a background copy is written; the second pass of a copy
    // whose signal needs a wider range counts from 0 again.
    void filteringProgress(int percent);
    // A background copy is in place (ok) or could not be made (errorString()).
    void filtersApplied(bool ok);
    // The channel asked to be kept is filtered (takeKeptChannel) while the
    // copy is still written; filtersApplied follows.
    void channelFiltered(int channel);

protected:
    // Moves source onto target in one step (replacing target only when
    // replaceExisting), never by a copy: false with *otherFileSystem when
    // the two lie on different file systems. A test can make it fail.
    virtual bool replaceFile(const QString &source, const QString &target, bool replaceExisting,
                             bool *otherFileSystem, QString *error);

private:
    void dropCopy();
    // Stores the filters that act, drops the earlier copy and plans the new
    // one; false when there is nothing to write (errorString() when it failed).
    bool prepareCopy(double highPass, double lowPass, double notch, double gain, FilteredCopy *copy);
    // opened: the copy's reader, opened by the worker (null: open it here).
    bool adoptCopy(const QString &copyPath, bool written, const QString &why, EDFReader *opened = nullptr);
    void stopWorker();
    bool reportFailure(const QString &text);
    bool refuseOtherFileSystem(const QString &target);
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
    bool m_otherFileSystem = false;
    BackgroundWork m_worker;
    // The copy the worker writes, from its start until its outcome is taken
    // or it is stopped.
    QString m_workerTarget;
    // The channel the copy in place kept (takeKeptChannel).
    int m_keptChannel = -1;
    QList<float> m_keptSamples;
};
