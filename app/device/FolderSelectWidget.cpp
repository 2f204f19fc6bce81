/*
 * Lists the records folder and its sub-folders depth first in a combo box, with each path as item
 * data, and passes the user's choice to the model. One FolderWalk serves the whole recursion. The
 * change signal is connected last, so filling the list and choosing the first selection leave the
 * model untouched.
 */
#include "FolderSelectWidget.h"

#include "DravisoneModel.h"
#include "FileUtilities.h"
#include "FolderWalk.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

FolderSelectWidget::FolderSelectWidget(DravisoneModel *model, Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    m_caption = new QLabel(tr("Папка для записи:"), this);
    m_caption->setObjectName(QStringLiteral("subtext"));
    m_combo = new QComboBox(this);

    auto *layout = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom,
                                  this);
    layout->setSpacing(5);
    layout->addWidget(m_caption);
    layout->addWidget(m_combo);

    if (!m_model)
        return;

    QString root = m_model->recordsFolder();
    root.chop(1); // the trailing "/"
    m_combo->addItem(tr("Записи"), root);
    FolderWalk walk(root);
    addSubfolders(root, 0, walk);

    // A second device page opens on the folder the model already records
    // into, not silently on the records folder; nothing is written here.
    const QString current = FileUtilities::FolderSlash(m_model->currentRecordFolder);
    for (int i = 0; i < m_combo->count(); ++i) {
        // Both sides get the closing slash, so "rec/a" and "rec/a/" count as equal. Without a
        // match the first entry stays selected.
        if (FileUtilities::FolderSlash(m_combo->itemData(i).toString()) == current) {
            m_combo->setCurrentIndex(i);
            break;
        }
    }

    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] {
        m_model->currentRecordFolder = m_combo->currentData().toString();
    });
}

void FolderSelectWidget::addSubfolders(const QString &path, int depth, FolderWalk &walk)
{
    for (const QString &name : walk.subFolders(path, depth)) {
        const QString folder = path + QLatin1Char('/') + name;
        // The depth counts from 0, so direct sub-folders have no dash and a folder two levels
        // below them has two.
        m_combo->addItem(QString(depth, QChar(0x2014)) + name, folder);
        addSubfolders(folder, depth + 1, walk);
    }
}
