#include "ImportFromZipAction.h"

#include "AppHelper.h"
#include "ConfirmDialog.h"
#include "DravisoneSettings.h"
#include "FileUtilities.h"
#include "NScrollViewer.h"
#include "RecordsDialogs.h"
#include "RecordsTableWidget.h"
#include "StyleHelper.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStandardPaths>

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
    const QString html = listArchive(target);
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

    ConfirmDialog dialog(nullptr, QCoreApplication::translate("Generic", "Import"));
    dialog.setAcceptEnabled(true);
    auto *question = new QLabel(tr("Do you confirm import of files to the directory") + QStringLiteral("?<br><b>")
                                + target.toHtmlEscaped() + QStringLiteral("</b>:"));
    dialog.addWidget(question);
    auto *scroll = new NScrollViewer(Qt::Vertical);
    scroll->setTransparentBackground(); // the dialog's own colours, in both themes
    scroll->setMaximumHeight(400);
    auto *list = new QLabel(html);
    list->setObjectName(QStringLiteral("importList"));
    list->setTextFormat(Qt::RichText);
    scroll->add(list);
    dialog.addWidget(scroll, 100);
    auto *codecRow = new QWidget;
    auto *row = new QHBoxLayout(codecRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(tr("Codec")));
    auto *codecs = new QComboBox;
    codecs->setObjectName(QStringLiteral("importCodec"));
    codecs->addItems({QStringLiteral("UTF-8"), QStringLiteral("IBM866")});
    row->addWidget(codecs, 100, Qt::AlignLeft);
    dialog.addWidget(codecRow);
    // The list shows whole up to 400 pixels high and a screen's width,
    // refused entries and long record names included; beyond that it
    // scrolls.
    const auto fitList = [scroll, list] {
        const QSize wanted = list->sizeHint() + QSize(24, 8);
        scroll->setMinimumSize(qMin(wanted.width(), 900), qMin(wanted.height(), 400));
    };
    fitList();
    connect(codecs, &QComboBox::currentTextChanged, &dialog, [this, list, target, fitList](const QString &name) {
        import.setCodec(name.toLatin1());
        qDebug() << "SEL CODEC" << import.codecName();
        list->setText(listArchive(target));
        fitList();
    });
    StyleHelper::Link(list, [this, list, target] { list->setText(listArchive(target)); }, false);

    if (RecordsDialogs::current().exec(&dialog) == 1) {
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
