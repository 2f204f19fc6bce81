#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class Experiment;

// What the records page tells of the writes of its analyses' settings files.
// A write that fails is told once per file, not at every keystroke, until a
// write of the file succeeds; also after the analysis was let go, as its last
// writes go on in the background. GUI thread only.
class RecordSaveFailures : public QObject
{
    Q_OBJECT
public:
    explicit RecordSaveFailures(QObject *parent = nullptr);

    // Hears of every write of the analysis while it lives: the write in its
    // destructor too (told from the queue, so no box opens while it is
    // deleted).
    void watch(Experiment *analysis);
    // The analysis of this settings file is let go: writes of it still to
    // come are told.
    void leave(const QString &settingsPath);
    // A failure of this file was told already, in another message.
    void markTold(const QString &settingsPath);
    // The settings file of a record just saved under a new name, being
    // written: a failure of it is told as the save's.
    void noteSavedAs(const QString &settingsPath);
    // Tells the user that the file at path cannot be written, for reason,
    // unless told since its last successful write.
    void tell(const QString &path, const QString &reason);
    // Tells of a write on a worker that failed: while the user is at
    // something else, in a box that takes no keys and holds no close; once
    // the program ends (setProgramEnding), in one that waits to be read.
    void warn(const QString &text);
    void setProgramEnding() { m_programEnding = true; }

private:
    QSet<QString> m_told;
    // The settings files of the analyses let go, whose writes may still fail.
    QSet<QString> m_left;
    QSet<QString> m_savedAs;
    bool m_programEnding = false;
};
