#pragma once

#include "BackgroundWork.h"
#include "BaseItem.h"
#include "RecordGroup.h"
#include "RecordSummary.h"
#include "Segment.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

class DravisoneSettings;
class FileItem;
class QElapsedTimer;
class FolderWalk;
class QTreeWidget;
class QTreeWidgetItem;
class RecordsTreeWidget;
class RootItem;

// The left panel of the records page: a title row with a refresh and an open
// button over the records tree (folders, records, segments, each with a
// check box). It builds the tree from the records folder, turns clicks into
// check states and reports the checked segments (filesSelected), and offers
// what the file actions, the zip transfer and the page use to find, add,
// move, check and relabel rows.
//
// A record is an ".edf" file in the records folder or below it, together with
// its side files (RecordGroup). Every file operation here acts on the whole
// group, reports a failure to the user with the file and the reason, and
// leaves the tree showing what is on disk. A record's row shows its patient
// fields and segments from its settings file (RecordSummary): a build or
// refresh that finds many records whose files it has not read before, or
// that changed since, shows their rows with their names at once and their
// summaries as a worker reads them, each checked against its file as it is
// then; a row that is checked, relabelled or given segments before that is
// shown from its file first. A folder reached through links
// more than once is shown once (FolderWalk), so links back into the records
// folder neither hang the tree nor show records twice. A record whose file
// name the program cannot open by name (not valid UTF-8) is not listed; the
// user is told its name, as the system gives it, in a warning.
//
// GUI thread only.
class RecordsTableWidget : public QWidget
{
    Q_OBJECT
public:
    // settings: the application settings, for the last export folder; may be
    // null (the zip transfer then remembers nothing).
    explicit RecordsTableWidget(DravisoneSettings *settings = nullptr, QWidget *parent = nullptr);
    ~RecordsTableWidget() override;

    DravisoneSettings *settings() const { return m_settings; }

    // --- Building and finding rows ------------------------------------------
    // Stores the folder (a trailing "/" is added when missing) and refreshes.
    void setRecordsFolder(const QString &folder);
    // Rebuilds the whole tree from the disk; the checked sets start empty.
    void refresh();
    // Whether record rows still wait for the summaries a worker reads.
    bool summariesPending() const;
    // Shows the summaries the record row, or the records below the folder
    // row, still wait for, read here at once.
    void showSummariesNow(QTreeWidgetItem *row);
    // The next refresh first mends the records of the records folder that a
    // killed writer left longer than their headers say (EdfRecordRepair).
    // The application asks for it once after a run that did not end cleanly.
    void repairRecordsOnNextRefresh();
    struct WantedWidths
    {
        // The width that shows every cell and caption whole beside the check
        // boxes, for a page that has the room to give it.
        int preferred = 0;
        // The narrowest width that still shows every column's whole caption
        // and the check boxes, the names from the minutes of a record's
        // start on.
        int captionsWhole = 0;
        bool operator==(const WantedWidths &) const = default;
    };
    // Both from one walk over the rows in view.
    WantedWidths wantedWidths() const;
    // Clears the tree and sets its four columns.
    static void resetTree(QTreeWidget *tree);
    QTreeWidgetItem *addFolderItem(QTreeWidgetItem *parent, const QString &name, bool recursive);
    QTreeWidgetItem *addFileItem(QTreeWidgetItem *parent, const QString &fileName);
    // Full path of a row: its column-0 data after each ancestor's and "/".
    // A folder's path, a record's ".edf" path, a segment's record path + "/"
    // + its start.
    static QString itemPath(QTreeWidgetItem *item);
    // The row of a full path inside the records folder: the deepest row the
    // path's parts lead to; the root for the records folder itself and for
    // any path outside it.
    QTreeWidgetItem *findItemByPath(const QString &path) const;
    // The row of exactly that path (a record or a folder); null when none.
    QTreeWidgetItem *rowOf(const QString &path) const;
    // The first folder row named `name` (one trailing "/" ignored), depth
    // first below start (the root when null); a relative path of several
    // parts is followed folder by folder. Null when there is none.
    QTreeWidgetItem *folderItemForPath(QString name, QTreeWidgetItem *start = nullptr) const;

    // --- Checks and labels ----------------------------------------------------
    // Unchecks every row of the checked sets, empties them and clears the
    // selection. Emits nothing.
    void clearChecks();
    // Checks the row's box and selects it without entering any set; it
    // becomes the current row (makeCurrent), as a row clicked does.
    void checkItem(QTreeWidgetItem *item, bool exclusive);
    // The row becomes the tree's current one, scrolled into view, its check
    // and selection as they are: the keys go on from it.
    void makeCurrent(QTreeWidgetItem *item);
    void checkPath(const QString &path, bool exclusive);
    void setPatientName(const QString &path, const QString &text);
    void setPatientComment(const QString &path, const QString &text);
    // Relabels a row after its files were renamed: column 0 the complete base
    // name of newName, the data newName. Emits filesSelected with no rows,
    // then renamed.
    void renameItem(QTreeWidgetItem *item, const QString &newName);
    // Gives the row an unchecked check box in column 3, painted by the tree's
    // delegate (RecordsTreeDelegate::CheckBoxRole); a click on it is a click
    // on the row.
    static void addCheckBox(QTreeWidgetItem *item);
    // Unchecked boxes for every row below the item.
    static void addCheckBoxes(QTreeWidgetItem *item);
    static bool hasCheckBox(const QTreeWidgetItem *item);
    static bool isBoxChecked(const QTreeWidgetItem *item);
    // Checks or unchecks the row's box; nothing for a row without one.
    static void setBoxChecked(QTreeWidgetItem *item, bool checked);
    // The checked segment rows in tree order.
    QList<BaseItem *> selectedSegments() const;

    // --- Segments ---------------------------------------------------------------
    // Adds "Segment n" (n = the record's segment count + 1, start 0), not
    // checked, and emits segmentAdded.
    void addSegment(QTreeWidgetItem *record);
    // Emits segmentRemovedAt, then deletes the row; filesSelected follows
    // when the row was checked, so that no one keeps it.
    void removeSegment(QTreeWidgetItem *segment);
    // The segment rows of the record at recordPath made again from its
    // settings file, after a change of them was refused; a row checked
    // before is checked again (filesSelected follows).
    void showStoredSegments(const QString &recordPath);
    // After a new R-peak detection: the checked record gets one fresh segment.
    void resetSegments();

    // --- Moving and removing ------------------------------------------------------
    // Re-parents the row under the row of folderPath (tree only) and gives it
    // and the rows below new check boxes. Emits filesSelected with no rows.
    void moveItem(QTreeWidgetItem *item, const QString &folderPath);
    // Moves records (their groups) and folders on disk into the folder of the
    // target row (a record or segment row stands for its folder), then their
    // rows. Rows already there and rows inside a moved folder are left alone.
    // Every failure is reported in one warning; failed rows stay where their
    // files are. False when anything failed.
    // `errors` come first in the report (a paste adds the cut paths that no
    // longer exist).
    // Records whose target folder lies on another file system are copied
    // there and then removed, on a worker with a progress window and
    // Cancel (FileTransferJob, a child of this table): their rows move once
    // they are whole at the target, and a failure of theirs is told then.
    bool moveRows(const QList<QTreeWidgetItem *> &rows, QTreeWidgetItem *target, QStringList errors = {});
    // Emits releaseFiles and closes the program's own readers of the files,
    // before they are moved, renamed or trashed.
    void release(const QStringList &paths);
    // The action the paths were released for failed and left them where
    // they were: emits filesKept.
    void keep(const QStringList &paths);
    // Asks, then moves the records and folders of the rows to the system
    // trash; removes the rows of what went and reports what did not.
    void removeSelected(QList<QTreeWidgetItem *> items);
    // The row of the record at path goes when no file is there any more
    // (its analysis found it gone), as the row of a record removed here
    // does. Nothing while a file is there, or when no row shows it.
    void forgetMissingRecord(const QString &path);
    // Shows the failures of one action in a single warning; nothing for none.
    static void reportFailures(const QStringList &errors);

    RootItem *rootItem = nullptr;
    QSet<BaseItem *> checkedRecords;
    QSet<BaseItem *> checkedFolders;
    QSet<BaseItem *> checkedSegments;
    QList<QSet<BaseItem *> *> checkedSets{&checkedRecords, &checkedFolders, &checkedSegments};
    // Paths of the records and folders cut and not yet pasted. Paths, not
    // rows, so a refresh between cut and paste loses nothing.
    QStringList clipboard;
    QString recordsFolder;
    RecordsTreeWidget *tree = nullptr;

signals:
    void filesSelected(QList<BaseItem *> segments);
    // A segment row added to or removed from the record at recordPath (its
    // ".edf" path); the index counts in the record's segment list.
    void segmentAdded(Segment segment, QString recordPath);
    void segmentRemovedAt(int segmentIndex, QString recordPath);
    void openRecord();
    void onAddRecord(QString folder);
    void cleared();
    // Records (".edf" paths) and folders whose files are about to be moved,
    // renamed or trashed. Whoever holds one of them open, or a record below
    // one of the folders, lets it go before returning, so nothing is written
    // back at the old place afterwards.
    void releaseFiles(QStringList paths);
    // Released files stayed where they were: whoever let one go may take it
    // up again.
    void filesKept(QStringList paths);
    // A record (its ".edf" path) or a folder was renamed on disk and its row
    // relabelled: whoever let it, or a record in it, go may take it up
    // again under its new path.
    void renamed(QString from, QString to);
    // wantedWidths() changed: rows came, went, were expanded or renamed, or
    // the scroll bar came or went.
    void wantedWidthChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class FileItem;
    // One record row waiting for its summary, and what the worker read.
    struct SummaryRead
    {
        FileItem *row = nullptr;
        QString path;
        std::optional<RecordSummary::Shown> shown;
    };
    // A record row goes: nothing is shown in it any more.
    void forgetRecordRow(FileItem *record);
    // The records, one copy each, moved into targetFolder on another file
    // system by a worker.
    void moveAcross(const QStringList &records, const QList<RecordGroup::Transfer> &copies,
                    const QString &targetFolder, const QElapsedTimer &sinceAction);
    // Frees the rows a refresh took out of the tree.
    void freeLeftRows();
    void readAndShow(const QList<FileItem *> &records);
    void showSummaries(const QList<std::pair<FileItem *, RecordSummary::Shown>> &shown);
    // After a walk: the rows still waiting are read here when they are few,
    // otherwise on the worker, in the tree's order.
    void readAwaitedSummaries();
    void showRead(const QList<SummaryRead> &reads);
    void onItemClicked(QTreeWidgetItem *item, int column);
    void showContextMenu(const QPoint &position);
    void fillFolder(QTreeWidgetItem *folderRow, const QString &folderPath, FolderWalk &walk, int depth);
    // Names the records and folders of the folder whose names cannot be
    // opened (UndecodableFileNames) in a warning, each once while the tree
    // lives.
    void tellUnlisted(const QString &folderPath, const QStringList &records, const QStringList &folders);
    // addFileItem with the parent row's path (itemPath), known to a walk.
    QTreeWidgetItem *addRecordRow(QTreeWidgetItem *parent, const QString &parentPath, const QString &fileName);
    void warnUnlisted();
    // Widths of the name, subject and comment columns.
    using ColumnWidths = std::array<int, 3>;
    // The columns' widths as they give up room, from every text whole to the
    // least each keeps.
    QList<ColumnWidths> widthSteps() const;
    void fitColumns();
    void scheduleFit();
    // The captions shortened with an ellipsis to their sections' widths.
    void elideCaptions();
    // The width a caption gets in a header section of that width, as the
    // style paints it.
    int captionRoom(int column, int width) const;
    // The section width that shows the column's whole caption.
    int captionWidth(int column) const;
    int measureCaptionWidth(int column) const;
    // The panel's width around columns of that total width.
    int widthAround(int columns) const;
    WantedWidths wantedWidthsOf(const QList<ColumnWidths> &steps) const;

    DravisoneSettings *m_settings = nullptr;
    bool m_repairPending = false;
    QStringList m_unlisted;       // to be named in the next warning
    QStringList m_unlistedFolders; // the same for folders
    QSet<QString> m_toldUnlisted; // named already
    ColumnWidths m_userWidths{}; // widths the user gave the columns; 0 where none
    bool m_fitting = false;       // the columns are being resized here, not by the user
    bool m_fitScheduled = false;
    // captionWidth() by column and caption, for the present style and font.
    mutable QHash<QString, int> m_captionWidths;
    // wantedWidths() at the last fit.
    WantedWidths m_wantedWidths;
    // Folder walks under way, whose record rows wait for their summaries.
    int m_walks = 0;
    // Record rows waiting for their summaries.
    QSet<FileItem *> m_awaited;
    // The rows of the tree before a refresh, freed in the next turn.
    QList<QTreeWidgetItem *> m_leftRows;
    // Reads the awaited summaries; let go, not waited for, by a refresh and
    // when the table goes, since one file may take seconds.
    BackgroundWork m_summaryReads;
};
