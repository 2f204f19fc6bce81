#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

class DravisoneModel;
class QComboBox;
class QLabel;

// Chooses the folder of the next recording among the records folder and all
// its sub-folders (each indented by one "—" per level), and writes the choice
// to DravisoneModel::currentRecordFolder. The list is read once, when the
// widget is made.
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
    void addSubfolders(const QString &path, int depth);

    DravisoneModel *m_model = nullptr;
    QLabel *m_caption = nullptr;
    QComboBox *m_combo = nullptr;
    // Canonical paths already listed: a link back up the tree is listed once
    // and not followed round forever.
    QSet<QString> m_visited;
};
