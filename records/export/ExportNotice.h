#pragma once

#include <QObject>
#include <QString>

// Tells the user where an export went, whether or not the desktop has a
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

signals:
    // opened: the desktop took the file (or its folder).
    void written(const QString &path, bool opened);

private:
    ExportNotice() = default;
};
