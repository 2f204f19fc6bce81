#pragma once

#include <QString>
#include <QWidget>

class DravisoneModel;
class FolderWalk;
class QComboBox;
class QLabel;

// Chooses the folder of the next recording among the records folder and all
// its sub-folders (each indented by one "—" per level), and writes the choice
// to DravisoneModel::currentRecordFolder. The list is read once, when the
// widget is made; a folder reached through links more than once is listed
// once (FolderWalk), as in the records tree.
class FolderSelectWidget : public QWidget
{
    Q_OBJECT
public:
    FolderSelectWidget(DravisoneModel *model, Qt::Orientation orientation, QWidget *parent = nullptr);

    QComboBox *comboBox() const { return m_combo; }
    QLabel *caption() const { return m_caption; }

protected:
    // Appends the sub-folders of `path`, each followed by its own sub-folders
    // one level deeper.
    void addSubfolders(const QString &path, int depth, FolderWalk &walk);

    DravisoneModel *m_model = nullptr;
    QLabel *m_caption = nullptr;
    QComboBox *m_combo = nullptr;
};
