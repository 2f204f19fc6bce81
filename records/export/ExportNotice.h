#pragma once

#include <QObject>
#include <QString>

class Experiment;

// Tells the user where an export went (or why there is none to make), whether or not the desktop has a
// program for it: a console entry naming the file, the file handed to the
// desktop (opened, or shown in its folder), a second entry when nothing took
// it, and written(), on which the records page shows a short message.
//
// GUI thread only. The instance is created on first use and lives until the
// process ends.
class ExportNotice : public QObject
{
    Q_OBJECT
public:
    enum Opening { OpenFile, ShowInFolder };

    static ExportNotice *instance();
    // The export at path is written: announce it and hand it to the desktop.
    static void announce(const QString &path, Opening opening = OpenFile);
    // A record of annotations alone gives an export nothing to draw: true,
    // after a warning naming the record and why (`cannot` says what cannot
    // be made of it), when the analysis has no signal channel. Asked before
    // any file is.
    static bool refuseWithoutSignal(const Experiment *experiment, const QString &recordPath, const QString &cannot);

signals:
    // opened: the desktop took the file (or its folder).
    void written(const QString &path, bool opened);

private:
    ExportNotice() = default;
};
