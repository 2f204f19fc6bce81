#pragma once

#include <QAction>

class RecordsTableWidget;

// "Export selected files to .zip": packs the files of every checked record
// into one archive the user names, each under its folder relative to the
// records folder, then shows the archive in the file manager. A failure is
// reported with the file and the reason and leaves no archive.
class ExportToZipAction : public QAction
{
    Q_OBJECT
public:
    explicit ExportToZipAction(RecordsTableWidget *table);

    void exportToZip();

private:
    RecordsTableWidget *m_table = nullptr;
};
