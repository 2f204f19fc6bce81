#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class MontageList;
class MontageTitleDialog;
class QComboBox;
class QPushButton;
class QTableWidget;

// Edits montage files, one "<title>.xml" per montage in the montages folder:
// a table of the selected montage's channels that can be saved, and buttons
// to create, clone and remove montage files. Every file it writes, moves or
// removes lies directly in the montages folder.
class MontageListEditor : public QWidget
{
    Q_OBJECT
public:
    enum Column { TitleColumn, G1Column, G2Column, LpfColumn, HpfColumn, BsfColumn, ScaleColumn };

    explicit MontageListEditor(QWidget *parent = nullptr);
    ~MontageListEditor() override;

    void setMontagesFolder(const QString &folder);
    QString montagesFolder() const { return m_montagesFolder; }
    // `montages` are not owned and hold at least one montage; the first one
    // is selected.
    void setDevice(const QString &deviceName, const QList<float> &frequencies, const QList<MontageList *> &montages);
    void selectMontage(const QString &title);

    // Titles of the montage files in the folder.
    QStringList montageTitles() const;
    // base, "base (2)", "base (3)", ...: the first not taken, ignoring case.
    QString uniqueTitle(const QString &base) const;
    // The file of a title in the montages folder; empty for a title that is
    // no plain file name.
    QString montagePath(const QString &title) const;

    QString currentTitle() const { return m_currentTitle; }
    QString currentPath() const { return m_currentPath; }
    QTableWidget *table() const { return m_table; }
    QComboBox *frequencyBox() const { return m_frequencyBox; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *newButton() const { return m_newButton; }
    QPushButton *cloneButton() const { return m_cloneButton; }
    QPushButton *removeButton() const { return m_removeButton; }

    // Asks for a title and writes the montage file (creating: `source`, or an
    // empty montage without one; otherwise renames the current title's file).
    // True when a file was written or moved.
    bool openTitleDialog(const QString &title, bool create, MontageList *source);
    // A montage file that could not be written, named with the reason.
    void tellFailure(const QString &path, const QString &reason);

    void newMontage();
    void cloneMontage();
    void removeMontage();
    void saveMontage();

signals:
    void montageSelected(QString deviceName, QString montageFile);

protected:
    // Runs the dialog modally; tests answer it instead.
    virtual int runTitleDialog(MontageTitleDialog *dialog);

private:
    MontageList *findMontage(const QString &title) const;
    void fillTable();
    // The table's channels as a montage without a path.
    MontageList *montageFromTable() const;

    QString m_montagesFolder;
    QString m_currentPath;
    QString m_currentTitle;
    MontageList *m_working = nullptr;
    QTableWidget *m_table = nullptr;
    QComboBox *m_montageBox = nullptr;
    QComboBox *m_frequencyBox = nullptr;
    QList<MontageList *> m_givenMontages;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_newButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_cloneButton = nullptr;
};
