/*
 * Loads a montage into a table of cell widgets and writes the table back out as an XML file.
 * setDevice() stores the device's montages, selectMontage() copies the chosen one into m_working,
 * and fillTable() turns its channels into widgets. From then on the edits live in those widgets
 * alone, and montageFromTable() collects them for saving and cloning. Titles for creating and
 * renaming pass through openTitleDialog(), and montagePath() turns a title into a file path or
 * refuses it. The selectable montages come from the device, while the titles already taken come
 * from the folder.
 */
#include "MontageListEditor.h"

#include "AppHelper.h"
#include "EditorTables.h"
#include "FileUtilities.h"
#include "MontageList.h"
#include "MontageTitleDialog.h"
#include "StyleHelper.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPushButton *listToolButton(QWidget *parent, const QString &toolTip, const QString &icon)
{
    auto *button = new QPushButton(parent);
    // The line icons are drawn in the ink colour, which the dark theme swallows.
    StyleHelper::SetButtonIcon(button, icon, QStringLiteral("#FFF"));
    button->setToolTip(toolTip);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The order must match the Column enum, which fillTable() and montageFromTable() use to address
// cells. The titles are translated on the first call and then kept.
const QStringList &listColumnTitles()
{
    static const QStringList titles{QCoreApplication::translate("Generic", "Title"),
                                    QStringLiteral("G1"),
                                    QStringLiteral("G2"),
                                    QCoreApplication::translate("Generic", "LPF"),
                                    QCoreApplication::translate("Generic", "HPF"),
                                    QCoreApplication::translate("Generic", "BSF"),
                                    QCoreApplication::translate("Generic", "Scale")};
    return titles;
}

// The range is set before the value because a new QDoubleSpinBox ends at 99.99: a cut-off of 250
// set first would be cut down to 99.99.
QDoubleSpinBox *listDoubleBox(double minimum, double maximum, double value)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(minimum, maximum);
    box->setSingleStep(0.1);
    box->setValue(value);
    return box;
}

// Used for the G1 and G2 cells, which hold the stored number plus one, so 0 in the box stands for
// a stored -1.
QSpinBox *listIntBox(int value)
{
    auto *box = new QSpinBox;
    box->setRange(0, 100);
    box->setValue(value);
    return box;
}

// Reads either kind of spin box. qobject_cast gives null for an empty cell or another widget type,
// and such a cell counts as 0.
double listCellValue(const QTableWidget *table, int row, int column)
{
    if (const auto *box = qobject_cast<const QDoubleSpinBox *>(table->cellWidget(row, column)))
        return box->value();
    if (const auto *box = qobject_cast<const QSpinBox *>(table->cellWidget(row, column)))
        return box->value();
    return 0;
}

} // namespace

MontageListEditor::MontageListEditor(QWidget *parent) : QWidget(parent)
{
    m_montageBox = new QComboBox(this);
    m_frequencyBox = new QComboBox(this);
    m_table = new QTableWidget(0, 7, this);
    // A row's position is the channel's position in the montage, and montageFromTable() reads the
    // rows from top to bottom, so they must keep their order.
    m_table->setSortingEnabled(false);
    m_table->setHorizontalHeaderLabels(listColumnTitles());

    m_newButton = listToolButton(this, tr("New empty montage"), QStringLiteral(":/Images/eeg-quality.svg"));
    m_cloneButton = listToolButton(this, tr("Clone current montage"), QStringLiteral(":/Images/star.svg"));
    m_removeButton = listToolButton(this, tr("Remove current montage"), QStringLiteral(":/icons/delete.svg"));
    m_saveButton = listToolButton(this, tr("Save montage"), QStringLiteral(":/Images/check-bold.svg"));

    auto *box = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(m_montageBox);
    top->addWidget(m_newButton);
    top->addWidget(m_cloneButton);
    top->addWidget(m_removeButton);
    top->addStretch(100);
    top->addWidget(m_frequencyBox);
    box->addLayout(top);
    box->addWidget(m_table);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_saveButton);
    bottom->addStretch(100);
    box->addLayout(bottom);

    connect(m_newButton, &QPushButton::clicked, this, &MontageListEditor::newMontage);
    connect(m_cloneButton, &QPushButton::clicked, this, &MontageListEditor::cloneMontage);
    connect(m_removeButton, &QPushButton::clicked, this, &MontageListEditor::removeMontage);
    connect(m_saveButton, &QPushButton::clicked, this, &MontageListEditor::saveMontage);
}

MontageListEditor::~MontageListEditor()
{
    // Only the working copy is owned here; the montages in m_givenMontages belong to the caller of
    // setDevice().
    delete m_working;
}

// Stores the folder with a trailing slash so that montagePath() can simply append a file name:
// "data/m" becomes "data/m/". An empty folder stays empty, since a lone slash would mean the file
// system root; montagePath() then gives no path.
void MontageListEditor::setMontagesFolder(const QString &folder)
{
    m_montagesFolder = folder;
    if (!m_montagesFolder.isEmpty() && !m_montagesFolder.endsWith(QLatin1Char('/')))
        m_montagesFolder += QLatin1Char('/');
}

void MontageListEditor::setDevice(const QString &, const QList<float> &frequencies,
                                  const QList<MontageList *> &montages)
{
    qDebug() << "FREQS" << frequencies;
    m_frequencyBox->clear();
    // The label is rounded to whole hertz, such as "250 Hz", while the exact float goes along as
    // the item's data.
    for (float f : frequencies)
        m_frequencyBox->addItem(QString::number(f, 'f', 0) + QLatin1Char(' ')
                                    + QCoreApplication::translate("Generic", "Hz"),
                                f);
    // Stored before selecting, because selectMontage() searches this list. The pointers are kept,
    // so the montages must stay alive until the next setDevice() or until the editor is gone.
    m_givenMontages = montages;
    selectMontage(montages.isEmpty() || !montages.first() ? QString() : montages.first()->title());
}

// Matches the title exactly, including case, and skips null entries. Of several montages with the
// same title the first one wins.
MontageList *MontageListEditor::findMontage(const QString &title) const
{
    for (MontageList *montage : m_givenMontages)
        if (montage && montage->title() == title)
            return montage;
    return nullptr;
}

void MontageListEditor::selectMontage(const QString &title)
{
    MontageList *found = findMontage(title);
    // Removing the rows also deletes their cell widgets, so unsaved edits of the previous montage
    // end here.
    m_table->setRowCount(0);
    delete m_working;
    // Created even when the title is unknown, so after any selection m_working is a valid,
    // possibly empty montage. Before the first selection it is null, which cloneMontage() and
    // saveMontage() check.
    m_working = new MontageList(QString(), false);
    if (found) {
        m_working->setChannels(found->channels());
        m_working->setFrequency(found->frequency());
        m_working->setTitle(found->title());
        m_currentTitle = found->title();
        // May be empty, in which case saveMontage() works out the path from the title.
        m_currentPath = m_working->path();
        fillTable();
    } else {
        m_currentTitle.clear();
        m_currentPath.clear();
    }
}

void MontageListEditor::fillTable()
{
    const QList<MontageChannel> channels = m_working->channels();
    m_table->setRowCount(int(channels.size()));
    QStringList rowNames;
    for (int row = 0; row < channels.size(); ++row) {
        const MontageChannel &channel = channels[row];
        rowNames << QString::number(row + 1);
        // The table takes ownership of each cell widget, so the boxes are created without a parent
        // and deleted with their row.
        m_table->setCellWidget(row, TitleColumn, new QLineEdit(channel.name));
        // Shown one higher than stored: 0 appears as 1 and -1 as 0. montageFromTable() subtracts
        // the one again, and both places must change together.
        m_table->setCellWidget(row, G1Column, listIntBox(channel.g1 + 1));
        m_table->setCellWidget(row, G2Column, listIntBox(channel.g2 + 1));
        m_table->setCellWidget(row, LpfColumn, listDoubleBox(0, 1000, channel.lp));
        m_table->setCellWidget(row, HpfColumn, listDoubleBox(0, 1000, channel.hp));
        m_table->setCellWidget(row, BsfColumn, listDoubleBox(0, 1000, channel.bs));
        m_table->setCellWidget(row, ScaleColumn, listDoubleBox(-100000, 100000, channel.scale));
    }
    m_table->setVerticalHeaderLabels(rowNames);
    EditorTables::fitColumns(m_table, 40);
}

// Asks for the folder's files on each call and keeps no list here, so openTitleDialog() can check
// again after the dialog has been open. Names are taken by value because remove() edits them in
// place.
QStringList MontageListEditor::montageTitles() const
{
    QStringList titles;
    const QList<QString> names = FileUtilities::getFilesOfType(m_montagesFolder, QStringLiteral("xml"), false, false);
    for (QString name : names)
        titles << name.remove(QStringLiteral(".xml"), Qt::CaseInsensitive);
    return titles;
}

// Tries the plain base first, then counts up from 2. With "montage" and "Montage (2)" taken,
// "Montage" gives "Montage (3)". The number is filled into the suffix before it is joined, so a
// "%1" inside the base is left alone.
QString MontageListEditor::uniqueTitle(const QString &base) const
{
    const QStringList titles = montageTitles();
    QString title = base;
    for (int n = 2; titles.contains(title, Qt::CaseInsensitive); ++n)
        title = base + QStringLiteral(" (%1)").arg(n);
    return title;
}

// With the folder "data/m/" the title " Rest " gives "data/m/Rest.xml". Callers must treat an
// empty result as a refusal, since it also stands for a folder that has not been set.
QString MontageListEditor::montagePath(const QString &title) const
{
    if (m_montagesFolder.isEmpty() || !MontageTitleDialog::isFileNameTitle(title))
        return QString();
    const QString path = m_montagesFolder + title.trimmed() + QStringLiteral(".xml");
    // A last guard: whatever the title, the file sits directly in the folder.
    if (QFileInfo(path).absoluteDir() != QDir(m_montagesFolder))
        return QString();
    return path;
}

int MontageListEditor::runTitleDialog(MontageTitleDialog *dialog)
{
    return dialog->exec();
}

// Shared by creating, cloning and renaming. A cancelled dialog or a refused title returns false
// silently; a failed write, copy or move is reported through tellFailure() first. `source` is only
// used during the call and stays with the caller.
bool MontageListEditor::openTitleDialog(const QString &title, bool create, MontageList *source)
{
    MontageTitleDialog dialog(title, create, montageTitles(), this);
    if (runTitleDialog(&dialog) != QDialog::Accepted)
        return false;
    // The dialog refuses such titles; checked again, since the file name is
    // built from it.
    const QString newPath = montagePath(dialog.title());
    // The folder is listed again because a file with this title may have appeared while the dialog
    // was open.
    if (newPath.isEmpty() || !MontageTitleDialog::titleError(dialog.title(), montageTitles()).isEmpty())
        return false;
    QString error;
    bool ok = false;
    if (create) {
        MontageList empty(QString(), false);
        ok = source ? source->saveAs(newPath, &error) : empty.save(newPath, &error);
    } else {
        const QString oldPath = montagePath(title);
        if (oldPath.isEmpty())
            return false;
        QFile file(oldPath);
        // QFile::rename() does not overwrite: if the target exists it returns false and the old
        // file stays in place.
        ok = file.rename(newPath);
        error = file.errorString();
    }
    // `error` matters only on failure; after a successful rename it still holds QFile's general
    // text.
    if (!ok)
        tellFailure(newPath, error);
    return ok;
}

void MontageListEditor::tellFailure(const QString &path, const QString &reason)
{
    AppHelper::warningMessage(tr("The montage could not be saved") + QStringLiteral(":\n\"")
                              + QDir::toNativeSeparators(path) + QStringLiteral("\"\n") + reason);
}

void MontageListEditor::newMontage()
{
    // The suggested title is already free in the folder, and the null source makes
    // openTitleDialog() write an empty montage.
    openTitleDialog(uniqueTitle(QCoreApplication::translate("Generic", "Montage")), true, nullptr);
}

// Suggests the current title with a number if it is taken, or the general word for a montage when
// nothing is selected.
void MontageListEditor::cloneMontage()
{
    const QString base = m_currentTitle.isEmpty() ? QCoreApplication::translate("Generic", "Montage")
                                                  : m_currentTitle;
    // The clone is what the table shows, not an empty file.
    MontageList *copy = m_working ? montageFromTable() : nullptr;
    // The copy is made before the dialog opens and must live until the call returns, because
    // saveAs() runs inside it. It is null before the first selection, which creates an empty
    // montage.
    openTitleDialog(uniqueTitle(base), true, copy);
    delete copy;
}

void MontageListEditor::removeMontage()
{
    // The file is checked before asking, so a device montage that has never been saved raises no
    // question about a file that does not exist.
    if (m_currentTitle.isEmpty() || m_currentPath.isEmpty() || !QFileInfo(m_currentPath).isFile())
        return;
    const QString text = tr("Remove montage") + QLatin1Char('"') + m_currentTitle + QStringLiteral("\"?");
    if (!AppHelper::confirmDialog(tr("Montage removal"), text, QMessageBox::Information))
        return;
    QFile file(m_currentPath);
    if (!file.remove())
        AppHelper::warningMessage(tr("The montage could not be removed") + QStringLiteral(":\n\"")
                                  + QDir::toNativeSeparators(m_currentPath) + QStringLiteral("\"\n")
                                  + file.errorString());
}

// Builds a new montage on each call, and the caller has to delete it. Rows become channels in
// table order, including edits that have not been saved.
MontageList *MontageListEditor::montageFromTable() const
{
    auto *montage = new MontageList(QString(), false);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        MontageChannel channel;
        if (const auto *edit = qobject_cast<const QLineEdit *>(m_table->cellWidget(row, TitleColumn)))
            channel.name = edit->text();
        // Undoes the shift made in fillTable(): 1 in the box is stored as 0, and 0 as -1.
        channel.g1 = int(listCellValue(m_table, row, G1Column)) - 1;
        channel.g2 = int(listCellValue(m_table, row, G2Column)) - 1;
        channel.lp = listCellValue(m_table, row, LpfColumn);
        channel.hp = listCellValue(m_table, row, HpfColumn);
        channel.bs = listCellValue(m_table, row, BsfColumn);
        channel.scale = listCellValue(m_table, row, ScaleColumn);
        montage->addChannel(channel);
    }
    return montage;
}

void MontageListEditor::saveMontage()
{
    if (!m_working || m_currentTitle.isEmpty())
        return;
    // First save of a montage that has no file yet. The path is kept in the member, so later saves
    // and removeMontage() work on the same file.
    if (m_currentPath.isEmpty())
        m_currentPath = montagePath(m_currentTitle);
    // A device's montage whose title is no plain file name is not written
    // anywhere rather than outside the folder.
    if (m_currentPath.isEmpty())
        return;
    // Collected only after the early returns, so each path that allocates the montage also reaches
    // the delete below.
    MontageList *montage = montageFromTable();
    QString error;
    if (!montage->save(m_currentPath, &error))
        tellFailure(m_currentPath, error);
    delete montage;
}
