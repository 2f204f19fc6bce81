#pragma once

#include "Segment.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The segments kept in the settings file of a record that no analysis holds
// open: an edit of the records tree made while the records page shows other
// records. The file is read as its writes on their way leave it, the list is
// changed, and the file is written back whole with every other value as it
// was read, in order with the file's other writes (SettingsSaves). A file
// not read completely is set aside before it is written over, as every
// settings file is. GUI thread only.
class StoredSegments
{
public:
    // Changes the list the file holds: the record's one default segment when
    // it holds none, as the records tree and the analysis show it.
    using Edit = std::function<void(QList<Segment> &segments)>;
    // Empty once the file holds the change, else why it does not.
    using Outcome = std::function<void(const QString &failure)>;

    // outcome comes from the event loop, once the write has ended, unless
    // owner is gone by then.
    static void change(const QString &edfPath, const Edit &edit, QObject *owner, Outcome outcome);
};
