#pragma once

#include "ConnectionHelper.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class DravisoneModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordLabelsModel;
class VorbexCore;

// The ten annotation presets of the live view: a button that puts the
// preset's text into the running recording, its text and its hot key, which
// with Control held as it goes down or comes up does the same. Keys come from
// the application-wide key filter (GlobalKeyboard), so they work while the
// application has the focus.
//
// Every live widget holds its own key connection, cut when it goes; the first
// live widget alone acts on a key, so a second device window does not put
// each annotation in twice.
class RecordLabelsWidget : public QWidget
{
    Q_OBJECT
public:
    // Without a hub the widget stays empty.
    RecordLabelsWidget(RecordLabelsModel *labels, VorbexCore *hub, QWidget *parent = nullptr);
    // The presets of the application model (none without a model).
    RecordLabelsWidget(DravisoneModel *model, VorbexCore *hub, QWidget *parent = nullptr);
    ~RecordLabelsWidget() override;

    // "unknown", "0".."9", "F1".."F12" and the letters the combo offers, in
    // combo order; built once.
    static const QStringList &hotKeyChoices();
    // The Qt::Key of a choice ("Key_" + choice; Qt::Key_unknown for "unknown").
    static int keyOfChoice(const QString &choice);

    // True when Control + key, released now, puts a preset's text into a
    // running recording. The main window asks before acting on its own keys
    // (F11, F12, Ctrl+F1), so a preset on such a key acts once, as the preset.
    static bool claimsHotKey(int key, bool control);

    QPushButton *labelButton(int index) const { return m_buttons.value(index); }
    QLineEdit *textEdit(int index) const { return m_edits.value(index); }
    QComboBox *keyBox(int index) const { return m_keyBoxes.value(index); }
    QLabel *recordingNotice() const { return m_notice; }

private:
    void build();
    void addPreset(int index);
    void onKeyReleased(Qt::Key key);
    void setRecording(bool recording);
    QString presetText(int key) const;

    static QList<RecordLabelsWidget *> &liveWidgets();

    QPointer<RecordLabelsModel> m_labels;
    QPointer<VorbexCore> m_hub;
    ConnectionHelper m_connections;
    QLabel *m_notice = nullptr;
    QList<QPushButton *> m_buttons;
    QList<QLineEdit *> m_edits;
    QList<QComboBox *> m_keyBoxes;
};
