#include "ImportFromZipAction.h"

#include "AppHelper.h"
#include "BackgroundWork.h"
#include "ConfirmDialog.h"
#include "DravisoneSettings.h"
#include "FileUtilities.h"
#include "RecordsDialogs.h"
#include "RecordsTableWidget.h"
#include "StyleHelper.h"
#include "ZipImportList.h"
#include "FileTransferJob.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStandardPaths>
#include <QThread>

#include <limits>
#include <optional>

namespace {

constexpr int MaximumListHeight = 400;
constexpr int MaximumListWidth = 900;
// A listing shorter than this passes without a progress window.
constexpr int kQuietMs = 300;

// What a listing on the worker hands back: the import, its archive open and
// listed, or why it is not.
struct Listed
{
    std::unique_ptr<ZipImport> import;
    QString error;
};

} // namespace

ImportFromZipAction::ImportFromZipAction(QTreeWidgetItem *item, RecordsTableWidget *table)
    : QAction(table), m_item(item), m_table(table)
{
    setText(tr("Импорт из .zip"));
    setIcon(StyleHelper::ColoredIcon(QStringLiteral(":/Images/import.svg"), QStringLiteral("#FFF"), QStringLiteral("#303030")));
    connect(this, &QAction::triggered, this, &ImportFromZipAction::importFromZip);
}

QString ImportFromZipAction::listArchive(const QString &targetFolder)
{
    // The kinds greyed, yet readable on the theme's background.
    return import.list(targetFolder, StyleHelper::ReadableName(QColor(0x99, 0x99, 0x99), 4.5));
}

std::unique_ptr<ConfirmDialog> ImportFromZipAction::confirmation(const QString &target)
{
    auto dialog = std::make_unique<ConfirmDialog>(nullptr, QCoreApplication::translate("Generic", "Import"));
    dialog->setAcceptEnabled(true);
    auto *question = new QLabel(tr("Do you confirm import of files to the directory") + QStringLiteral("?<br><b>")
                                + target.toHtmlEscaped() + QStringLiteral("</b>:"));
    dialog->addWidget(question);
    // Drawn line by line as it scrolls: laid out whole as rich text, an
    // archive of tens of thousands of entries held the window for minutes.
    auto *list = new ZipImportList;
    list->setObjectName(QStringLiteral("importList"));
    list->setListing(import);
    dialog->addWidget(list, 100);
    auto *codecRow = new QWidget;
    auto *row = new QHBoxLayout(codecRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(tr("Codec")));
    auto *codecs = new QComboBox;
    codecs->setObjectName(QStringLiteral("importCodec"));
    codecs->addItems({QStringLiteral("UTF-8"), QStringLiteral("IBM866")});
    row->addWidget(codecs, 100, Qt::AlignLeft);
    dialog->addWidget(codecRow);
    // The list shows whole up to 400 pixels high and 900 wide, refused
    // entries and long record names included; beyond that it scrolls.
    const auto fitList = [list] {
        QSize wanted = list->sizeHint();
        if (wanted.height() > MaximumListHeight)
            wanted.rwidth() += list->verticalScrollBar()->sizeHint().width();
        if (wanted.width() > MaximumListWidth)
            wanted.rheight() += list->horizontalScrollBar()->sizeHint().height();
        list->setMinimumSize(qMin(wanted.width(), MaximumListWidth), qMin(wanted.height(), MaximumListHeight));
        list->setMaximumHeight(qMax(list->minimumHeight(), MaximumListHeight));
    };
    fitList();
    connect(codecs, &QComboBox::currentTextChanged, dialog.get(),
            [this, list, codecs, target, fitList, dialog = dialog.get()](const QString &name) {
                // The list is read again away from the window; meanwhile
                // there is nothing to confirm or switch.
                codecs->setEnabled(false);
                dialog->setAcceptEnabled(false);
                const QByteArray codec = name.toLatin1();
                QString error;
                const bool listed = listAway(target, &error, [codec](ZipImport &import) {
                    import.setCodec(codec);
                    qDebug() << "SEL CODEC" << import.codecName();
                });
                codecs->setEnabled(true);
                if (!listed) {
                    if (!error.isEmpty())
                        warnCannotRead(error);
                    dialog->reject();
                    return;
                }
                dialog->setAcceptEnabled(true);
                list->setListing(import);
                fitList();
            });
    return dialog;
}

void ImportFromZipAction::warnCannotRead(const QString &reason)
{
    AppHelper::warningMessage(tr("Cannot open") + QStringLiteral(":\r\n") + m_archive + QStringLiteral("\r\n") + reason,
                              QCoreApplication::translate("Generic", "File error"), QMessageBox::Warning);
}

bool ImportFromZipAction::listAway(const QString &target, QString *error, const std::function<void(ZipImport &)> &prepare)
{
    // The import travels to the worker and back whole; an archive not yet
    // open is opened there, since even that reads the end of the file.
    auto travelling = std::make_unique<ZipImport>(std::move(import));
    QThread *home = QThread::currentThread();
    QProgressDialog progress(tr("Reading %1").arg(QFileInfo(m_archive).fileName()), QString(), 0, 0);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(kQuietMs);
    std::optional<Listed> result;
    QEventLoop loop;
    BackgroundWork worker;
    worker.start(
        this, QStringLiteral("zip listing"),
        [travelling = std::move(travelling), archive = m_archive, target, prepare, home,
         shown = &progress](const BackgroundWork::Control &control) mutable {
            Listed listed;
            listed.import = std::move(travelling);
            ZipImport &import = *listed.import;
            if (!import.isOpen() && !import.open(archive, &listed.error))
                return listed;
            if (prepare)
                prepare(import);
            import.listEntries(target, &listed.error, [&control, shown](qint64 read, qint64 total) {
                control.post([shown, read, total] {
                    if (total > 0 && total <= std::numeric_limits<int>::max()) {
                        shown->setMaximum(int(total));
                        shown->setValue(int(qMin(read, total - 1)));
                    }
                });
                return !control.stopped();
            });
            // Let go of, or used from now on, by the thread that asked.
            import.moveToThread(home);
            return listed;
        },
        [&result, &loop](Listed listed) {
            result = std::move(listed);
            loop.quit();
        });
    loop.exec();
    if (!result) {
        // The application is ending: the listing goes with it.
        worker.stop();
        return false;
    }
    if (!result->error.isEmpty()) {
        *error = result->error;
        return false;
    }
    import = std::move(*result->import);
    return true;
}

void ImportFromZipAction::importFromZip()
{
    DravisoneSettings *settings = m_table->settings();
    QString start = settings ? settings->getLastExportFolder() : QString();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString archive = RecordsDialogs::current().openFileName(
        tr("Импорт из .ZIP"), start, tr("Архив") + QStringLiteral(" (*.zip)"));
    if (archive.isEmpty())
        return;
    if (settings)
        settings->setLastExportFolder(QFileInfo(archive).absolutePath());
    const QString target = FileUtilities::FolderSlash(RecordsTableWidget::itemPath(m_item));
    m_archive = archive;
    import.close();
    QString error;
    if (!listAway(target, &error)) {
        if (!error.isEmpty())
            warnCannotRead(error);
        return;
    }
    qDebug() << "Current codec" << import.codecName();
    if (import.importSuffixes.isEmpty()) {
        ZipImport::Report report;
        report.refused = import.refusals();
        QString text = tr("There are no files to import in this archive");
        if (!report.refused.isEmpty())
            text += QStringLiteral("\n\n") + report.text();
        AppHelper::warningMessage(text, QString(), QMessageBox::Warning);
        import.close();
        return;
    }

    const std::unique_ptr<ConfirmDialog> dialog = confirmation(target);
    if (RecordsDialogs::current().exec(dialog.get()) != 1) {
        import.close();
        return;
    }
    QElapsedTimer sinceConfirmed;
    sinceConfirmed.start();
    // An open analysis of a replaced record is saved and closed before:
    // written back later, it would pair the new signal with the old
    // analysis.
    const QStringList replaced = import.replacedRecords();
    if (!replaced.isEmpty())
        m_table->release(replaced);
    // The job outlives this action, which goes with the menu; the import
    // travels to its worker whole.
    auto *job = new FileTransferJob(m_table, tr("Импорт из .ZIP"),
                                   tr("Importing from \"%1\"").arg(QFileInfo(m_archive).fileName()), sinceConfirmed);
    emit started(job);
    RecordsTableWidget *table = m_table;
    job->start(
        [travelling = std::make_unique<ZipImport>(std::move(import))](const FileTransferJob::Step &step) {
            ZipImport::Report report;
            travelling->extract(&report, step);
            return report;
        },
        [table](const ZipImport::Report &report) {
            if (report.stopped)
                return;
            table->refresh();
            // Told as the work ends, while the user may be at something else.
            const QString text = report.text();
            if (!text.isEmpty())
                AppHelper::warningAside(text);
        });
}
