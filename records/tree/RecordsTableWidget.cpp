#include "RecordsTableWidget.h"

#include "AppHelper.h"
#include "EDFReaderDepo.h"
#include "EdfRecordRepair.h"
#include "FileItem.h"
#include "FileTransferJob.h"
#include "FilesInUse.h"
#include "FolderWalk.h"
#include "FolderItem.h"
#include "RecordGroup.h"
#include "RecordsDialogs.h"
#include "RecordsMenu.h"
#include "RecordSummary.h"
#include "RecordsTreeDelegate.h"
#include "RecordsTreeWidget.h"
#include "RootItem.h"
#include "SegmentItem.h"
#include "SettingsSaves.h"
#include "ShownText.h"
#include "StyleHelper.h"
#include "Trash.h"
#include "UndecodableFileNames.h"
#include "ZipLeftoverSweep.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

// The least a caption keeps of its section: a few letters and the ellipsis.
constexpr int kLeastCaption = 48;
// How many of a name's last characters the names' column keeps, step by
// step, while it gives up room: a program's record is named by its start
// time, so 15 show the day and the time ("16-04.05.33.123"), 12 the time from
// the hour on, 9 from the minutes on (records a minute apart stay apart), 3 a
// copy's or a segment's number.
constexpr int kNameEndings[] = {15, 12, 9, 3};
// The step of widthSteps() with every caption whole and the names from the
// minutes on.
constexpr int kCaptionsWholeStep = 4;

// Up to so many awaited summaries are read on the window's thread, which
// shows them with the rows, in a few milliseconds, when their files are
// quick to read; more are read on a worker, as are files long to read.
constexpr qsizetype kSummariesReadAtOnce = 32;
// Summaries a worker hands over together: a few milliseconds of the
// window's thread each, the first rows filled soon.
constexpr qsizetype kSummariesHandedTogether = 25;

// A record's base name as the program gives it: its start time, after the
// recording folder's name where it has one.
bool isProgramRecordName(const QString &name)
{
    static const QRegularExpression time(QStringLiteral("\\d{4}\\.\\d\\d\\.\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d{3}$"));
    return time.match(name).hasMatch();
}

QPushButton *titleButton(const QString &icon, int size, const QString &tooltip)
{
    auto *button = new QPushButton;
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(size, size));
    button->setToolTip(tooltip);
    StyleHelper::SetButtonIcon(button, icon, QStringLiteral("#FFF"));
    return button;
}

// What a folder holds of the tree's: its records, and the records and
// folders whose names are not valid UTF-8, which the program cannot open by
// name (UndecodableFileNames), as the system gives the names.
struct FolderListing
{
    QStringList records;
    QStringList undecodableRecords;
    QStringList undecodableFolders;
};

// Records are files named "*.edf" in any letter case, not hidden, as Qt's
// listing of files gives them: regular files and links to anything but a
// folder (a link to a FIFO is a record that its actions refuse); a folder
// whose name ends in ".edf" is only a folder. In no order: the tree puts
// each row in its place.
FolderListing listFolder(const QString &folder)
{
    FolderListing listing;
#ifdef Q_OS_UNIX
    // Read by bytes, once: Qt's listing makes a file record of every entry
    // and matches a pattern against it, which in a folder of thousands of
    // files takes longer than the rest of a refresh, and cannot give the
    // names it cannot decode.
    const QByteArray path = QFile::encodeName(folder);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return listing;
    QList<QByteArray> undecodableRecords;
    QList<QByteArray> undecodableFolders;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const bool edf = name.size() >= 4 && qstricmp(name.constData() + name.size() - 4, ".edf") == 0;
        if (!UndecodableFileNames::decodable(name)) {
            struct stat status {};
            if (::stat((path + '/' + name).constData(), &status) == 0 && S_ISDIR(status.st_mode))
                undecodableFolders.append(name);
            else if (edf)
                undecodableRecords.append(name);
            continue;
        }
        if (!edf || name.startsWith('.'))
            continue;
        bool file = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            const QByteArray full = path + '/' + name;
            struct stat status {};
            if (::lstat(full.constData(), &status) == 0) {
                if (S_ISLNK(status.st_mode))
                    file = ::stat(full.constData(), &status) == 0 && !S_ISDIR(status.st_mode);
                else
                    file = S_ISREG(status.st_mode);
            }
        }
        if (file)
            listing.records.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    std::sort(undecodableRecords.begin(), undecodableRecords.end());
    std::sort(undecodableFolders.begin(), undecodableFolders.end());
    for (const QByteArray &name : std::as_const(undecodableRecords))
        listing.undecodableRecords.append(UndecodableFileNames::shown(name));
    for (const QByteArray &name : std::as_const(undecodableFolders))
        listing.undecodableFolders.append(UndecodableFileNames::shown(name));
#else
    listing.records = QDir(folder).entryList({QStringLiteral("*.edf")}, QDir::Files, QDir::NoSort);
    listing.undecodableRecords = UndecodableFileNames::inFolder(folder, QByteArrayLiteral(".edf"));
    listing.undecodableFolders = UndecodableFileNames::foldersIn(folder);
#endif
    return listing;
}

bool isFolderRow(QTreeWidgetItem *item)
{
    return dynamic_cast<FolderItem *>(item) || dynamic_cast<RootItem *>(item);
}

// The paths of the rows, each once; rows below another row of the list go
// with it and are dropped. Segment rows and the root are never moved.
QList<QTreeWidgetItem *> topRows(const QList<QTreeWidgetItem *> &rows)
{
    QList<QTreeWidgetItem *> result;
    for (QTreeWidgetItem *row : rows) {
        if (!dynamic_cast<FileItem *>(row) && !dynamic_cast<FolderItem *>(row))
            continue;
        bool inside = false;
        for (QTreeWidgetItem *up = row->parent(); up && !inside; up = up->parent())
            inside = rows.contains(up);
        if (!inside && !result.contains(row))
            result.append(row);
    }
    return result;
}

// Readers of the program itself hold files open; moved or trashed files
// must not keep one.
void closeReaders(const QStringList &paths)
{
    EDFReaderDepo *depo = EDFReaderDepo::Instance();
    for (const QString &open : depo->openedFiles()) {
        for (const QString &path : paths) {
            if (open == path || open.startsWith(path + QLatin1Char('/')))
                depo->closeEvery(open);
        }
    }
}

} // namespace

RecordsTableWidget::RecordsTableWidget(DravisoneSettings *settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    auto *title = new QLabel(tr("Records"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; margin-left: 4px"));
    QPushButton *refreshButton = titleButton(QStringLiteral(":/Images/reload.svg"), 20, tr("Refresh records list"));
    QPushButton *openButton = titleButton(QStringLiteral(":/Images/file-search-red.svg"), 24, tr("Open record file"));
    refreshButton->setObjectName(QStringLiteral("refreshRecordsButton"));
    openButton->setObjectName(QStringLiteral("openRecordButton"));

    tree = new RecordsTreeWidget(this);
    m_fitting = true;
    resetTree(tree);
    m_fitting = false;
    tree->viewport()->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(refreshButton);
    buttons->addWidget(openButton);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(title, 0, 0, Qt::AlignLeft);
    grid->addLayout(buttons, 0, 1, Qt::AlignRight);
    grid->addWidget(tree, 2, 0, 1, 2);
    grid->setRowStretch(2, 100);

    connect(openButton, &QPushButton::clicked, this, &RecordsTableWidget::openRecord);
    connect(refreshButton, &QPushButton::clicked, this, &RecordsTableWidget::refresh);
    connect(tree, &QTreeWidget::customContextMenuRequested, this, &RecordsTableWidget::showContextMenu);
    connect(tree, &QTreeWidget::itemClicked, this, &RecordsTableWidget::onItemClicked);
    connect(tree->header(), &QHeaderView::sortIndicatorChanged, tree,
            [this](int section, Qt::SortOrder order) { tree->sortItems(section, order); });
    connect(tree->header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // A width the user gives a column stays its own.
        if (!m_fitting && column < 3)
            m_userWidths[column] = width;
        elideCaptions();
    });
    // Expanding every folder at once fits the columns once.
    connect(tree, &QTreeWidget::itemExpanded, this, &RecordsTableWidget::scheduleFit);
    connect(tree, &QTreeWidget::itemCollapsed, this, &RecordsTableWidget::scheduleFit);
}

RecordsTableWidget::~RecordsTableWidget()
{
    // A read of a file of megabytes does not hold the window's close.
    m_summaryReads.abandon();
    m_awaited.clear();
    // Rows reach into the checked sets while they are destroyed.
    for (QSet<BaseItem *> *set : std::as_const(checkedSets))
        set->clear();
    freeLeftRows();
    tree->clear();
}

// --- Building and finding rows -------------------------------------------------

void RecordsTableWidget::setRecordsFolder(const QString &folder)
{
    recordsFolder = folder;
    if (!recordsFolder.endsWith(QLatin1Char('/')))
        recordsFolder += QLatin1Char('/');
    refresh();
    ZipLeftoverSweep::start(this, recordsFolder);
}

void RecordsTableWidget::freeLeftRows()
{
    qDeleteAll(std::exchange(m_leftRows, {}));
}

void RecordsTableWidget::repairRecordsOnNextRefresh()
{
    m_repairPending = true;
}

void RecordsTableWidget::refresh()
{
    emit cleared();
    if (m_repairPending && !recordsFolder.isEmpty()) {
        m_repairPending = false;
        EdfRecordRepair::repairRecordsInFolder(recordsFolder);
    }
    m_summaryReads.abandon();
    m_awaited.clear();
    // The old rows are freed in a turn of their own: a tree of thousands of
    // rows takes a while, which the new tree need not wait for. Closed first,
    // without a word, since the view looks through every open row as a row
    // is taken out.
    {
        const QSignalBlocker quiet(tree);
        tree->collapseAll();
    }
    const bool firstLeft = m_leftRows.isEmpty();
    while (tree->topLevelItemCount() > 0)
        m_leftRows.append(tree->takeTopLevelItem(0));
    if (firstLeft && !m_leftRows.isEmpty())
        QTimer::singleShot(0, this, &RecordsTableWidget::freeLeftRows);
    // No box to uncheck: the rows are gone.
    clearChecks();
    m_fitting = true;
    resetTree(tree);
    m_fitting = false;
    rootItem = new RootItem(tree, this);
    tree->addTopLevelItem(rootItem);
    FolderWalk walk(recordsFolder);
    ++m_walks;
    fillFolder(rootItem, QDir::cleanPath(recordsFolder), walk, 0);
    --m_walks;
    rootItem->setExpanded(true);
    readAwaitedSummaries();
    fitColumns();
    elideCaptions();
}

bool RecordsTableWidget::summariesPending() const
{
    return !m_awaited.isEmpty();
}

void RecordsTableWidget::showSummariesNow(QTreeWidgetItem *row)
{
    if (m_awaited.isEmpty() || !row)
        return;
    QList<FileItem *> records;
    const std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *item) {
        if (auto *record = dynamic_cast<FileItem *>(item)) {
            if (m_awaited.contains(record))
                records.append(record);
            return;
        }
        for (int i = 0; i < item->childCount(); ++i)
            collect(item->child(i));
    };
    collect(row);
    readAndShow(records);
}

void RecordsTableWidget::readAndShow(const QList<FileItem *> &records)
{
    QList<std::pair<FileItem *, RecordSummary::Shown>> shown;
    shown.reserve(records.size());
    for (FileItem *record : records)
        shown.append({record, RecordSummary(itemPath(record)).shown()});
    showSummaries(shown);
}

void RecordsTableWidget::showSummaries(const QList<std::pair<FileItem *, RecordSummary::Shown>> &shown)
{
    if (shown.isEmpty())
        return;
    // A summary never moves its row (rows sort by name): its segments come
    // in their place, and nothing is sorted again.
    for (const auto &[record, summary] : shown) {
        if (m_awaited.remove(record))
            record->showSummary(summary);
    }
    scheduleFit();
}

void RecordsTableWidget::forgetRecordRow(FileItem *record)
{
    m_awaited.remove(record);
}


void RecordsTableWidget::readAwaitedSummaries()
{
    // A read under way is taken up again with the rest: its rows are awaited
    // still. It is let go, not waited for: a file of megabytes takes seconds.
    m_summaryReads.abandon();
    if (m_awaited.size() <= kSummariesReadAtOnce) {
        // A file long to read (a whole document pasted into a comment) is
        // left to the worker all the same.
        QList<FileItem *> now;
        for (FileItem *record : std::as_const(m_awaited)) {
            if (RecordSummary::quickToRead(itemPath(record)))
                now.append(record);
        }
        readAndShow(now);
        if (m_awaited.isEmpty())
            return;
    }
    // The rows in the order they show, the top ones first.
    QList<SummaryRead> reads;
    reads.reserve(m_awaited.size());
    // A folder's path once for all its records.
    QHash<QTreeWidgetItem *, QString> folderPaths;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        auto *row = dynamic_cast<BaseItem *>(*it);
        if (!row || row->kind() != BaseItem::Kind::Record || !m_awaited.contains(static_cast<FileItem *>(row)))
            continue;
        auto *record = static_cast<FileItem *>(row);
        auto folder = folderPaths.find(record->parent());
        if (folder == folderPaths.end())
            folder = folderPaths.insert(record->parent(), itemPath(record->parent()));
        reads.append({record, *folder + QLatin1Char('/') + record->data(0, Qt::UserRole).toString(), std::nullopt});
    }
    m_summaryReads.start(
        this, QStringLiteral("Record summaries"),
        [this, reads = std::move(reads)](const BackgroundWork::Control &control) mutable {
            QList<SummaryRead> batch;
            // Files long to read (a comment of megabytes takes seconds) come
            // last, so that the other rows do not wait for them.
            QList<SummaryRead> longToRead;
            for (int pass = 0; pass < 2; ++pass) {
                for (SummaryRead &read : pass == 0 ? reads : longToRead) {
                    if (control.stopped())
                        return QList<SummaryRead>();
                    if (pass == 0 && !RecordSummary::quickToRead(read.path)) {
                        longToRead.append(std::move(read));
                        continue;
                    }
                    read.shown = RecordSummary::readWhole(read.path, [&control] { return control.stopped(); });
                    batch.append(std::move(read));
                    // A long read hands over what it read at once.
                    if (batch.size() == kSummariesHandedTogether || pass == 1)
                        control.post([this, ready = std::exchange(batch, {})] { showRead(ready); });
                }
                // The quick ones all shown before the long reads.
                if (pass == 0 && !longToRead.isEmpty() && !batch.isEmpty())
                    control.post([this, ready = std::exchange(batch, {})] { showRead(ready); });
            }
            return batch;
        },
        [this](const QList<SummaryRead> &rest) { showRead(rest); });
}

void RecordsTableWidget::showRead(const QList<SummaryRead> &reads)
{
    QList<std::pair<FileItem *, RecordSummary::Shown>> shown;
    shown.reserve(reads.size());
    bool readAgain = false;
    for (const SummaryRead &read : reads) {
        if (!m_awaited.contains(read.row))
            continue;
        // A row moved or renamed since, or a file changed since, is read
        // here, as it is now; one long to read, on the worker again.
        const QString path = itemPath(read.row);
        if (read.shown && path == read.path && RecordSummary::unchanged(path, *read.shown)) {
            RecordSummary::tellProblem(path, *read.shown);
            shown.append({read.row, *read.shown});
        } else if (!RecordSummary::quickToRead(path)) {
            readAgain = true;
        } else {
            shown.append({read.row, RecordSummary(path).shown()});
        }
    }
    showSummaries(shown);
    if (readAgain)
        readAwaitedSummaries();
}

void RecordsTableWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        m_captionWidths.clear();
    QWidget::changeEvent(event);
}

void RecordsTableWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitColumns();
}

bool RecordsTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The view's own width changes without the panel's as its scroll bar
    // comes and goes.
    if (watched == tree->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

QList<RecordsTableWidget::ColumnWidths> RecordsTableWidget::widthSteps() const
{
    // Over the rows in view: the names' widths as each keeps fewer of its
    // last characters (whole, then kNameEndings), never less than their
    // caption; the subject's and comment's for their texts whole, their
    // captions whole, a few letters of their captions.
    constexpr int endings = int(std::size(kNameEndings));
    std::array<int, 1 + endings> names;
    names.fill(captionWidth(0));
    ColumnWidths whole{0, captionWidth(1), captionWidth(2)};
    const ColumnWidths captions = whole;
    const auto ending = [](const QString &text, int characters) {
        return text.size() > characters ? QChar(0x2026) + text.right(characters) : text;
    };
    // The rows in view: those under expanded rows alone, each asked once.
    QList<QTreeWidgetItem *> rows;
    const std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *row) {
        if (row->isHidden())
            return;
        rows.append(row);
        if (row->childCount() > 0 && row->isExpanded()) {
            for (int i = 0; i < row->childCount(); ++i)
                collect(row->child(i));
        }
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collect(tree->topLevelItem(i));
    for (QTreeWidgetItem *row : std::as_const(rows)) {
        const QString name = row->text(0);
        names[0] = std::max(names[0], tree->widthFor(row, 0, name));
        // The steps between follow the names the program gives its records;
        // other names are shortened as the room allows.
        const bool programName = isProgramRecordName(name);
        for (int i = 0; i < endings; ++i) {
            if (programName || i == endings - 1)
                names[i + 1] = std::max(names[i + 1], tree->widthFor(row, 0, ending(name, kNameEndings[i])));
        }
        for (int column : {1, 2}) {
            if (!row->text(column).isEmpty())
                whole[column] = std::max(whole[column], std::min(ShownText::kMostCellWidth,
                                                                 tree->widthFor(row, column, row->text(column))));
        }
    }
    whole[0] = names[0];
    // A width the user gave a column stands for all it needs.
    for (int column = 0; column < 3; ++column) {
        if (m_userWidths[column] > 0)
            whole[column] = m_userWidths[column];
    }
    names[0] = whole[0];
    for (int i = 1; i <= endings; ++i)
        names[i] = std::min(names[i], names[i - 1]);
    const int subject = std::min(captions[1], whole[1]);
    const int comment = std::min(captions[2], whole[2]);
    const int leastSubject = std::min(kLeastCaption, subject);
    const int leastComment = std::min(kLeastCaption, comment);
    return {
        {names[0], whole[1], whole[2]},
        // A comment is the longest text and tells records apart the least.
        {names[0], whole[1], comment},
        {names[1], subject, comment},
        {names[2], subject, comment},
        // kCaptionsWholeStep: the names keep their minutes before the
        // captions their ends.
        {names[3], subject, comment},
        {names[3], leastSubject, leastComment},
        // Only the check boxes go before the rest of the names.
        {names[4], leastSubject, leastComment},
    };
}

void RecordsTableWidget::scheduleFit()
{
    // Rows come in numbers (a folder's records): the columns fit once after.
    if (m_fitScheduled)
        return;
    m_fitScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // A fit made meanwhile has seen every row.
        if (m_fitScheduled)
            fitColumns();
    });
}

void RecordsTableWidget::fitColumns()
{
    // The columns get what their texts need while the view has the room;
    // where it has not, they give it up step by step (widthSteps), each step
    // shared in proportion to what it takes from each column, so the check
    // boxes in the last column stay in view. Room beyond what they need
    // stays empty at the right: no column is cut while there is room. Before
    // the panel is shown its width means nothing yet.
    if (!tree->isVisible())
        return;
    m_fitScheduled = false;
    QHeaderView *header = tree->header();
    const int room = tree->viewport()->width() - header->sectionSize(3);
    const QList<ColumnWidths> steps = widthSteps();
    const auto total = [](const ColumnWidths &widths) { return widths[0] + widths[1] + widths[2]; };
    const WantedWidths wanted = wantedWidthsOf(steps);
    ColumnWidths widths = steps.last();
    for (int i = 0; i < steps.size(); ++i) {
        if (total(steps.at(i)) > room)
            continue;
        widths = steps.at(i);
        if (i > 0) {
            // Between the step before and this one.
            const ColumnWidths &before = steps.at(i - 1);
            const int taken = total(before) - total(widths);
            const int over = total(before) - room;
            for (int column = 0; column < 3; ++column) {
                const int drop = before[column] - widths[column];
                // Rounded up: the columns never end past the room.
                const int share = (drop * over + taken - 1) / std::max(1, taken);
                widths[column] = before[column] - std::min(drop, share);
            }
        }
        break;
    }
    m_fitting = true;
    for (int column = 0; column < 3; ++column) {
        if (header->sectionSize(column) != widths[column])
            header->resizeSection(column, widths[column]);
    }
    m_fitting = false;
    if (wanted != m_wantedWidths) {
        m_wantedWidths = wanted;
        emit wantedWidthChanged();
    }
}

void RecordsTableWidget::elideCaptions()
{
    // Under the style sheet a caption is painted without eliding, clipped to
    // its label's room: the caption is elided here to that room, measured by
    // the style that paints it.
    QTreeWidgetItem *captions = tree->headerItem();
    // The section's rule may make the caption lighter than the header's own
    // font, never heavier: measured in the header's font it never overruns.
    const QFontMetrics metrics(tree->header()->font());
    for (int column = 0; column < captions->columnCount(); ++column) {
        const QString full = captions->data(column, Qt::UserRole).toString();
        if (full.isEmpty())
            continue;
        const QString shown = metrics.elidedText(full, Qt::ElideRight,
                                                 std::max(0, captionRoom(column, tree->header()->sectionSize(column))));
        if (captions->text(column) != shown)
            captions->setText(column, shown);
        captions->setToolTip(column, shown == full ? QString() : full);
    }
}

int RecordsTableWidget::captionRoom(int column, int width) const
{
    QHeaderView *header = tree->header();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = Qt::Horizontal;
    option.section = column;
    option.rect = QRect(0, 0, width, std::max(header->height(), header->sizeHint().height()));
    QStyle *style = header->style();
    const QRect label = style->subElementRect(QStyle::SE_HeaderLabel, &option, header);
    const QRect arrow = style->subElementRect(QStyle::SE_HeaderArrow, &option, header);
    int room = label.width();
    // Where the style gives the sort arrow a place inside the section, the
    // style sheet takes its width from every caption, sorted or not (a
    // style without that place may give a rectangle outside the section).
    if (option.rect.contains(arrow) && arrow.left() > label.left() && arrow.width() < label.width())
        room -= arrow.width();
    // A pixel each side for the glyphs' overhang.
    return room - 2;
}

int RecordsTableWidget::captionWidth(int column) const
{
    // Asked at every fit of the columns, and found step by step: kept until
    // another caption, theme or font.
    const QString key = QString::number(column) + QLatin1Char(':') + tree->headerItem()->data(column, Qt::UserRole).toString();
    if (const auto known = m_captionWidths.constFind(key); known != m_captionWidths.cend())
        return *known;
    const int width = measureCaptionWidth(column);
    m_captionWidths.insert(key, width);
    return width;
}

int RecordsTableWidget::measureCaptionWidth(int column) const
{
    // The narrowest section the style gives room for the whole caption.
    const QString full = tree->headerItem()->data(column, Qt::UserRole).toString();
    const QFontMetrics metrics(tree->header()->font());
    const int advance = metrics.horizontalAdvance(full);
    int width = advance;
    while (metrics.elidedText(full, Qt::ElideRight, std::max(0, captionRoom(column, width))) != full
           && width < advance + 200)
        ++width;
    return width;
}

RecordsTableWidget::WantedWidths RecordsTableWidget::wantedWidths() const
{
    return wantedWidthsOf(widthSteps());
}

RecordsTableWidget::WantedWidths RecordsTableWidget::wantedWidthsOf(const QList<ColumnWidths> &steps) const
{
    const auto around = [this](const ColumnWidths &widths) {
        return widthAround(widths[0] + widths[1] + widths[2] + tree->header()->sectionSize(3));
    };
    return {around(steps.first()), around(steps.at(kCaptionsWholeStep))};
}

int RecordsTableWidget::widthAround(int columns) const
{
    const QMargins margins = contentsMargins();
    QScrollBar *bar = tree->verticalScrollBar();
    const int barWidth = bar->isVisibleTo(tree) ? bar->sizeHint().width() : 0;
    return columns + 2 * tree->frameWidth() + barWidth + margins.left() + margins.right();
}

// Links in the records folder may point back into it: each real folder is
// shown once (FolderWalk).
void RecordsTableWidget::fillFolder(QTreeWidgetItem *folderRow, const QString &folderPath, FolderWalk &walk,
                                    int depth)
{
    for (const QString &name : walk.subFolders(folderPath, depth)) {
        QTreeWidgetItem *row = addFolderItem(folderRow, name, false);
        if (row)
            fillFolder(row, folderPath + QLatin1Char('/') + name, walk, depth + 1);
    }
    const FolderListing listing = listFolder(folderPath);
    const QString rowPath = itemPath(folderRow);
    for (const QString &name : listing.records)
        addRecordRow(folderRow, rowPath, name);
    // Names that cannot be decoded are not left out without a word.
    tellUnlisted(folderPath, listing.undecodableRecords, listing.undecodableFolders);
}

void RecordsTableWidget::tellUnlisted(const QString &folderPath, const QStringList &records,
                                      const QStringList &folders)
{
    const auto note = [this, &folderPath](const QString &name, QStringList &list) {
        const QString path = QDir::toNativeSeparators(folderPath + QLatin1Char('/') + name);
        if (m_toldUnlisted.contains(path))
            return;
        m_toldUnlisted.insert(path);
        // One warning for the whole tree, once it is built and shown.
        if (m_unlisted.isEmpty() && m_unlistedFolders.isEmpty())
            QTimer::singleShot(0, this, &RecordsTableWidget::warnUnlisted);
        list.append(path);
    };
    for (const QString &name : records)
        note(name, m_unlisted);
    for (const QString &name : folders)
        note(name, m_unlistedFolders);
}

void RecordsTableWidget::warnUnlisted()
{
    QStringList parts;
    if (!m_unlisted.isEmpty())
        parts << tr("These records are not listed: their file names are not valid UTF-8, "
                    "so the program cannot open them. Rename them to see them here.")
                     + QLatin1Char('\n') + m_unlisted.join(QLatin1Char('\n'));
    if (!m_unlistedFolders.isEmpty())
        parts << tr("These folders are not listed, nor any record in them: their names are not valid UTF-8. "
                    "Rename them to see their records here.")
                     + QLatin1Char('\n') + m_unlistedFolders.join(QLatin1Char('\n'));
    m_unlisted.clear();
    m_unlistedFolders.clear();
    // Told at start as the tree is first built: the box holds no close of the
    // window and takes no keys.
    if (!parts.isEmpty())
        AppHelper::warningAside(parts.join(QStringLiteral("\n\n")));
}

void RecordsTableWidget::resetTree(QTreeWidget *tree)
{
    tree->clear();
    tree->setColumnCount(4);
    tree->setHeaderLabels({QCoreApplication::translate("Generic", "Filename"),
                           QCoreApplication::translate("Generic", "PatientName"),
                           QCoreApplication::translate("Generic", "PatientComment"), QString()});
    // The whole captions, for eliding them to their sections.
    for (int column = 0; column < 3; ++column)
        tree->headerItem()->setData(column, Qt::UserRole, tree->headerItem()->text(column));
    QHeaderView *header = tree->header();
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    header->setStretchLastSection(false);
    // The check boxes' column is narrower than the style's least section.
    header->setMinimumSectionSize(20);
    header->resizeSection(0, 160);
    header->resizeSection(3, 20);
}

QTreeWidgetItem *RecordsTableWidget::addFolderItem(QTreeWidgetItem *parent, const QString &name, bool recursive)
{
    auto *parentItem = dynamic_cast<BaseItem *>(parent);
    if (!parentItem)
        return nullptr;
    QTreeWidgetItem *row = parentItem->addChildWithCheckBox(new FolderItem(tree, this, {name}));
    scheduleFit();
    if (recursive) {
        const QString path = QDir::cleanPath(itemPath(parent) + QLatin1Char('/') + name);
        FolderWalk walk(path);
        ++m_walks;
        fillFolder(row, path, walk, 0);
        --m_walks;
        readAwaitedSummaries();
    }
    return row;
}

QTreeWidgetItem *RecordsTableWidget::rowOf(const QString &path) const
{
    QTreeWidgetItem *row = findItemByPath(path);
    return row && itemPath(row) == path ? row : nullptr;
}

QTreeWidgetItem *RecordsTableWidget::addFileItem(QTreeWidgetItem *parent, const QString &fileName)
{
    return addRecordRow(parent, itemPath(parent), fileName);
}

QTreeWidgetItem *RecordsTableWidget::addRecordRow(QTreeWidgetItem *parent, const QString &parentPath,
                                                  const QString &fileName)
{
    auto *parentItem = dynamic_cast<BaseItem *>(parent);
    if (!parentItem)
        return nullptr;
    auto *row = new FileItem(tree, this, fileName);
    const QString path = parentPath + QLatin1Char('/') + fileName;
    // A row added alone (a copy, an import) shows its summary as it comes,
    // unless its file is long to read. The rows of a walk wait for the end
    // of the walk: a refresh of many records shows their rows at once and
    // their summaries after, as the worker finds them (readAwaitedSummaries).
    bool awaited = m_walks > 0;
    if (!awaited) {
        if (const std::optional<RecordSummary::Shown> known = RecordSummary::known(path))
            row->showSummary(*known);
        else if (RecordSummary::quickToRead(path))
            row->showSummary(RecordSummary(path).shown());
        else
            awaited = true;
    }
    parentItem->addChildWithCheckBox(row);
    if (awaited)
        m_awaited.insert(row);
    if (awaited && m_walks == 0)
        readAwaitedSummaries();
    scheduleFit();
    return row;
}

QString RecordsTableWidget::itemPath(QTreeWidgetItem *item)
{
    if (!item)
        return QString();
    QString path = item->data(0, Qt::UserRole).toString();
    for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
        path = up->data(0, Qt::UserRole).toString() + QLatin1Char('/') + path;
    return path;
}

QTreeWidgetItem *RecordsTableWidget::findItemByPath(const QString &path) const
{
    if (!rootItem)
        return nullptr;
    // Only the part below the records folder is walked, so a folder of the
    // records folder that shares its name with a folder above it is never
    // taken for it.
    const QString root = itemPath(rootItem);
    QString normal = QDir::fromNativeSeparators(path);
    if (!normal.startsWith(root + QLatin1Char('/')))
        return rootItem;
    QTreeWidgetItem *current = rootItem;
    const QStringList parts = normal.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < current->childCount() && !next; ++i) {
            if (current->child(i)->data(0, Qt::UserRole).toString() == part)
                next = current->child(i);
        }
        if (!next)
            break;
        current = next;
    }
    return current;
}

QTreeWidgetItem *RecordsTableWidget::folderItemForPath(QString name, QTreeWidgetItem *start) const
{
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    if (!start)
        start = rootItem;
    if (!start)
        return nullptr;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() > 1) {
        QTreeWidgetItem *current = start;
        for (const QString &part : parts) {
            QTreeWidgetItem *next = nullptr;
            for (int i = 0; i < current->childCount() && !next; ++i) {
                auto *folder = dynamic_cast<FolderItem *>(current->child(i));
                if (folder && folder->name() == part)
                    next = folder;
            }
            if (!next)
                return nullptr;
            current = next;
        }
        return current;
    }
    for (int i = 0; i < start->childCount(); ++i) {
        auto *folder = dynamic_cast<FolderItem *>(start->child(i));
        if (!folder)
            continue;
        if (folder->name() == name)
            return folder;
        if (QTreeWidgetItem *found = folderItemForPath(name, folder))
            return found;
    }
    return nullptr;
}

// --- Checks and labels ---------------------------------------------------------------

void RecordsTableWidget::clearChecks()
{
    // Every box, not only those of the sets: checkItem checks boxes outside
    // them, and an exclusive check must not leave those on.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        setBoxChecked(*it, false);
    for (QSet<BaseItem *> *set : std::as_const(checkedSets))
        set->clear();
    tree->clearSelection();
}

void RecordsTableWidget::checkItem(QTreeWidgetItem *item, bool exclusive)
{
    if (!item)
        return;
    if (exclusive)
        clearChecks();
    setBoxChecked(item, true);
    item->setSelected(true);
    makeCurrent(item);
}

void RecordsTableWidget::makeCurrent(QTreeWidgetItem *item)
{
    if (!item)
        return;
    tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    tree->scrollToItem(item);
}

void RecordsTableWidget::checkPath(const QString &path, bool exclusive)
{
    checkItem(findItemByPath(path), exclusive);
}

void RecordsTableWidget::setPatientName(const QString &path, const QString &text)
{
    if (QTreeWidgetItem *item = findItemByPath(path); item && item != rootItem) {
        // Shown first, so the file's older name never comes after.
        showSummariesNow(item);
        item->setText(1, ShownText::kept(text));
        fitColumns();
    }
}

void RecordsTableWidget::setPatientComment(const QString &path, const QString &text)
{
    if (QTreeWidgetItem *item = findItemByPath(path); item && item != rootItem) {
        showSummariesNow(item);
        item->setText(2, ShownText::kept(text));
        fitColumns();
    }
}

void RecordsTableWidget::renameItem(QTreeWidgetItem *item, const QString &newName)
{
    emit filesSelected({});
    const QString from = itemPath(item);
    const bool record = dynamic_cast<FileItem *>(item) != nullptr;
    item->setText(0, record ? QFileInfo(newName).completeBaseName() : newName);
    item->setData(0, Qt::UserRole, newName);
    // The tree sorts its rows itself: the row goes where its new name puts it.
    if (QTreeWidgetItem *parent = item->parent())
        parent->sortChildren(tree->header()->sortIndicatorSection(), tree->header()->sortIndicatorOrder());
    fitColumns();
    emit renamed(from, itemPath(item));
}

void RecordsTableWidget::addCheckBox(QTreeWidgetItem *item)
{
    if (item)
        item->setData(RecordsTreeDelegate::kCheckBoxColumn, RecordsTreeDelegate::CheckBoxRole, false);
}

bool RecordsTableWidget::hasCheckBox(const QTreeWidgetItem *item)
{
    return item && item->data(RecordsTreeDelegate::kCheckBoxColumn, RecordsTreeDelegate::CheckBoxRole).isValid();
}

bool RecordsTableWidget::isBoxChecked(const QTreeWidgetItem *item)
{
    return item && item->data(RecordsTreeDelegate::kCheckBoxColumn, RecordsTreeDelegate::CheckBoxRole).toBool();
}

void RecordsTableWidget::setBoxChecked(QTreeWidgetItem *item, bool checked)
{
    if (hasCheckBox(item))
        item->setData(RecordsTreeDelegate::kCheckBoxColumn, RecordsTreeDelegate::CheckBoxRole, checked);
}

void RecordsTableWidget::addCheckBoxes(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        addCheckBox(child);
        addCheckBoxes(child);
    }
}

QList<BaseItem *> RecordsTableWidget::selectedSegments() const
{
    QList<BaseItem *> list;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        auto *item = dynamic_cast<BaseItem *>(*it);
        if (item && checkedSegments.contains(item))
            list.append(item);
    }
    return list;
}

void RecordsTableWidget::onItemClicked(QTreeWidgetItem *item, int column)
{
    auto *row = dynamic_cast<BaseItem *>(item);
    if (!row || row == rootItem)
        return;
    const Qt::KeyboardModifiers modifiers = tree->clickModifiers();
    if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) && column != 3)
        clearChecks();
    const bool checked = hasCheckBox(item) ? !isBoxChecked(item) : true;
    row->setChecked(checked);
    emit filesSelected(selectedSegments());
}

void RecordsTableWidget::showContextMenu(const QPoint &position)
{
    QTreeWidgetItem *row = tree->itemAt(position);
    if (row && !row->isSelected())
        emit tree->itemClicked(row, 0);
    RecordsMenu menu(row, this);
    connect(&menu, &RecordsMenu::onAddRecord, this, &RecordsTableWidget::onAddRecord);
    RecordsDialogs::current().exec(&menu, tree->viewport()->mapToGlobal(position));
}

// --- Segments -----------------------------------------------------------------------------

void RecordsTableWidget::addSegment(QTreeWidgetItem *record)
{
    auto *recordRow = dynamic_cast<FileItem *>(record);
    if (!recordRow)
        return;
    // Numbered after the segments the file holds.
    showSummariesNow(recordRow);
    const Segment segment{tr("Отрезок") + QLatin1Char(' ') + QString::number(recordRow->childCount() + 1), 0};
    recordRow->addChildWithCheckBox(new SegmentItem(tree, this, segment));
    emit segmentAdded(segment, itemPath(recordRow));
    fitColumns();
}

void RecordsTableWidget::removeSegment(QTreeWidgetItem *segment)
{
    auto *row = dynamic_cast<SegmentItem *>(segment);
    if (!row || !row->parent())
        return;
    emit segmentRemovedAt(row->indexInRecord(), itemPath(row->parent()));
    const bool checked = checkedSegments.remove(row);
    delete row;
    fitColumns();
    if (checked)
        emit filesSelected(selectedSegments());
}

void RecordsTableWidget::showStoredSegments(const QString &recordPath)
{
    auto *record = dynamic_cast<FileItem *>(findItemByPath(recordPath));
    if (!record)
        return;
    showSummariesNow(record);
    // By name and start, which tell a record's segments apart: the rows
    // that went or came changed the positions.
    QList<Segment> checked;
    for (int i = 0; i < record->childCount(); ++i) {
        auto *row = dynamic_cast<SegmentItem *>(record->child(i));
        if (row && checkedSegments.remove(row))
            checked.append(row->segment());
    }
    qDeleteAll(record->takeChildren());
    for (const Segment &segment : RecordSummary(recordPath).segments()) {
        auto *row = new SegmentItem(tree, this, segment);
        record->addChildWithCheckBox(row);
        if (checked.contains(segment))
            row->setChecked(true);
    }
    fitColumns();
    if (!checked.isEmpty())
        emit filesSelected(selectedSegments());
}

void RecordsTableWidget::resetSegments()
{
    const QList<BaseItem *> segments = selectedSegments();
    if (!segments.isEmpty()) {
        QTreeWidgetItem *record = segments.first()->parent();
        const QList<QTreeWidgetItem *> children = record->takeChildren();
        for (QTreeWidgetItem *child : children) {
            checkedSegments.remove(dynamic_cast<BaseItem *>(child));
            delete child;
        }
        addSegment(record);
        // The record stays the one open: its row current, highlighted and
        // ticked with its new segment, as a click on it leaves it, whatever
        // keys a click before held.
        clearChecks();
        if (auto *row = dynamic_cast<BaseItem *>(record))
            row->setChecked(true);
        record->setSelected(true);
        makeCurrent(record);
        emit filesSelected(selectedSegments());
        return;
    }
    clearChecks();
}

// --- Moving and removing ------------------------------------------------------------------

void RecordsTableWidget::moveItem(QTreeWidgetItem *item, const QString &folderPath)
{
    emit filesSelected({});
    QTreeWidgetItem *target = findItemByPath(folderPath);
    if (!item || !target || !item->parent())
        return;
    item->parent()->removeChild(item);
    addCheckBox(item);
    addCheckBoxes(item);
    if (auto *folder = dynamic_cast<BaseItem *>(target))
        folder->insertSorted(item);
    else
        target->addChild(item);
    // Rows are moved in numbers (a drop of many records).
    scheduleFit();
}

void RecordsTableWidget::release(const QStringList &paths)
{
    emit releaseFiles(paths);
    closeReaders(paths);
    // The analysis let go is written in the background: it lands before its
    // files move, not after them in the old place.
    SettingsSaves::settleUnder(paths);
}

void RecordsTableWidget::keep(const QStringList &paths)
{
    emit filesKept(paths);
}

bool RecordsTableWidget::moveRows(const QList<QTreeWidgetItem *> &rows, QTreeWidgetItem *target, QStringList errors)
{
    QElapsedTimer sinceAction;
    sinceAction.start();
    while (target && !isFolderRow(target))
        target = target->parent();
    if (!target) {
        reportFailures(errors);
        return false;
    }
    const QString targetFolder = itemPath(target);
    QList<QTreeWidgetItem *> moving;
    QStringList paths;
    for (QTreeWidgetItem *row : topRows(rows)) {
        // A drop onto the row's own folder has nothing to do.
        if (row->parent() == target)
            continue;
        moving.append(row);
        paths.append(itemPath(row));
    }
    if (!paths.isEmpty())
        release(paths);
    QStringList across;
    QList<RecordGroup::Transfer> copies;
    for (int i = 0; i < moving.size(); ++i) {
        QString error;
        bool otherFileSystem = false;
        const bool ok = dynamic_cast<FolderItem *>(moving.at(i))
                            ? RecordGroup::moveFolder(paths.at(i), targetFolder, &error)
                            : RecordGroup(paths.at(i)).moveTo(targetFolder, &error, &otherFileSystem);
        if (ok) {
            moveItem(moving.at(i), targetFolder);
            continue;
        }
        RecordGroup::Transfer copy;
        if (otherFileSystem && RecordGroup(paths.at(i)).planMove(targetFolder, &copy, &error)) {
            across.append(paths.at(i));
            copies.append(copy);
            continue;
        }
        errors.append(error);
    }
    reportFailures(errors);
    if (!across.isEmpty())
        moveAcross(across, copies, targetFolder, sinceAction);
    return errors.isEmpty();
}

void RecordsTableWidget::moveAcross(const QStringList &records, const QList<RecordGroup::Transfer> &copies,
                                    const QString &targetFolder, const QElapsedTimer &sinceAction)
{
    const QString label = records.size() == 1
                              ? tr("Moving \"%1\"").arg(QFileInfo(records.first()).fileName())
                              : tr("Moving %1 records").arg(records.size());
    auto *job = new FileTransferJob(this, tr("Move"), label, sinceAction);
    QStringList held;
    qint64 total = 0;
    for (const RecordGroup::Transfer &copy : copies) {
        held += copy.sources + copy.targets;
        for (const QString &source : copy.sources)
            total += QFileInfo(source).size();
    }
    job->hold(held, FilesInUse::Use::Copy);
    struct Moved
    {
        QList<bool> done; // per record, in order; those not tried are missing
        QStringList errors;
    };
    job->start(
        [copies, total](const FileTransferJob::Step &step) {
            Moved moved;
            qint64 before = 0;
            for (const RecordGroup::Transfer &copy : copies) {
                qint64 bytes = 0;
                const auto told = [&step, &bytes, before, total](qint64 done, qint64) {
                    bytes = done;
                    return step(before + done, total);
                };
                QString error;
                const bool ok = RecordGroup::moveFiles(copy, told, &error);
                moved.done.append(ok);
                // Cancelled: what was not moved stays as it was, unsaid.
                if (!error.isEmpty())
                    moved.errors.append(error);
                if (!ok && error.isEmpty())
                    break;
                before += bytes;
            }
            return moved;
        },
        [this, records, targetFolder](Moved moved) {
            bool rebuilt = false;
            for (int i = 0; i < moved.done.size(); ++i) {
                if (!moved.done.at(i))
                    continue;
                // The tree may have been built again meanwhile, before the
                // files moved or after.
                QTreeWidgetItem *row = rowOf(records.at(i));
                const QString name = QFileInfo(records.at(i)).fileName();
                if (rowOf(targetFolder + QLatin1Char('/') + name))
                    rebuilt = true;
                else if (row)
                    moveItem(row, targetFolder);
                else if (QTreeWidgetItem *folder = rowOf(targetFolder))
                    addFileItem(folder, name);
            }
            // Built after the move, with the old rows still there: as on disk.
            if (rebuilt)
                refresh();
            if (!moved.errors.isEmpty())
                AppHelper::warningAside(moved.errors.join(QLatin1Char('\n')));
        });
}

void RecordsTableWidget::removeSelected(QList<QTreeWidgetItem *> items)
{
    const QList<QTreeWidgetItem *> rows = topRows(items);
    if (rows.isEmpty())
        return;
    QStringList names;
    QStringList paths;
    int folders = 0;
    int records = 0;
    for (QTreeWidgetItem *row : rows) {
        paths.append(itemPath(row));
        if (dynamic_cast<FolderItem *>(row)) {
            names.append(row->text(0));
            ++folders;
        } else {
            names.append(row->text(0));
            ++records;
        }
    }
    QString question;
    if (records == 0 && folders == 1)
        question = tr("Move this folder to trash?");
    else if (records == 0)
        question = tr("Move these folders to trash?");
    else if (folders == 0 && records == 1)
        question = tr("Move this record to trash?");
    else if (folders == 0)
        question = tr("Move these records to trash?");
    else
        question = tr("Move these files and folders to trash?");
    if (!AppHelper::confirmDialog(tr("Remove records"),
                                  question + QStringLiteral("\r\n\r\n") + names.join(QStringLiteral("\r\n")),
                                  QMessageBox::Information))
        return;

    emit filesSelected({});
    clearChecks();
    release(paths);
    QStringList errors;
    for (int i = 0; i < rows.size(); ++i) {
        QString error;
        bool ok = false;
        if (dynamic_cast<FolderItem *>(rows.at(i))) {
            QString place;
            ok = RecordGroup::notInUse(paths.at(i), &error)
                 && Trash::moveToTrash(paths.at(i), &place, &error);
        } else {
            ok = RecordGroup(paths.at(i)).moveToTrash(&error);
        }
        if (ok)
            delete rows.at(i);
        else
            errors.append(error);
    }
    fitColumns();
    reportFailures(errors);
}

void RecordsTableWidget::forgetMissingRecord(const QString &path)
{
    auto *record = dynamic_cast<FileItem *>(rowOf(path));
    if (!record || QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return;
    for (QSet<BaseItem *> *checked : checkedSets) {
        checked->remove(record);
        for (int i = 0; i < record->childCount(); ++i)
            checked->remove(dynamic_cast<BaseItem *>(record->child(i)));
    }
    delete record;
    fitColumns();
}

void RecordsTableWidget::reportFailures(const QStringList &errors)
{
    if (!errors.isEmpty())
        AppHelper::warningMessage(errors.join(QStringLiteral("\n")));
}
