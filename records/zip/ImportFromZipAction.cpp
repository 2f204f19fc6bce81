#include "ImportFromZipAction.h"

#include "AppHelper.h"
#include "ConfirmDialog.h"
#include "DravisoneSettings.h"
#include "FileUtilities.h"
#include "RecordsDialogs.h"
#include "RecordsTableWidget.h"
#include "StyleHelper.h"
#include "ZipImportList.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStandardPaths>

namespace {

constexpr int MaximumListHeight = 400;
constexpr int MaximumListWidth = 900;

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
    connect(codecs, &QComboBox::currentTextChanged, dialog.get(), [this, list, target, fitList](const QString &name) {
        import.setCodec(name.toLatin1());
        qDebug() << "SEL CODEC" << import.codecName();
        import.listEntries(target);
        list->setListing(import);
        fitList();
    });
    return dialog;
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
    QString error;
    if (!import.open(archive, &error)) {
        AppHelper::warningMessage(tr("Cannot open") + QStringLiteral(":\r\n") + archive + QStringLiteral("\r\n") + error,
                                  QCoreApplication::translate("Generic", "File error"), QMessageBox::Warning);
        return;
    }
    qDebug() << "Current codec" << import.codecName();
    import.listEntries(target);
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
    if (RecordsDialogs::current().exec(dialog.get()) == 1) {
        // An open analysis of a replaced record is saved and closed before:
        // written back later, it would pair the new signal with the old
        // analysis.
        const QStringList replaced = import.replacedRecords();
        if (!replaced.isEmpty())
            m_table->release(replaced);
        ZipImport::Report report;
        import.extract(&report);
        m_table->refresh();
        const QString text = report.text();
        if (!text.isEmpty())
            AppHelper::warningMessage(text);
    }
    import.close();
}
