/*
 * Offers a row per preset label with a button, a text field and a Ctrl hot key, and sends the
 * chosen text to the hub as an annotation. Texts and keys are edited directly in the shared
 * RecordLabelsModel, and clicks and key releases read them from there at that moment. The buttons
 * follow the hub's recording state. Since several widgets can exist at once, they register in a
 * static list, and its first entry alone answers hot keys.
 */
#include "RecordLabelsWidget.h"

#include "DravisoneModel.h"
#include "GlobalKeyboard.h"
#include "RecordLabel.h"
#include "RecordLabelsModel.h"
#include "StyleHelper.h"
#include "VorbexCore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>

RecordLabelsWidget::RecordLabelsWidget(RecordLabelsModel *labels, VorbexCore *hub, QWidget *parent)
    : QWidget(parent), m_labels(labels), m_hub(hub), m_connections(QStringLiteral("RecordLabelsWidget"))
{
    // Without a hub nothing is built and the widget is not registered, so it can never become the
    // one that answers hot keys.
    if (!m_hub)
        return;
    GlobalKeyboard::Install();
    // The direct connection runs the handler while the release is being signalled, so the
    // modifiers it reads from GlobalKeyboard belong to that moment and not to a later turn of the
    // event loop.
    m_connections << connect(GlobalKeyboard::Instance(), &GlobalKeyboard::keyReleased, this,
                             &RecordLabelsWidget::onKeyReleased, Qt::DirectConnection);
    liveWidgets().append(this);
    build();
}

// A null model leads to null labels; the rows then start empty, and edits are not stored.
RecordLabelsWidget::RecordLabelsWidget(DravisoneModel *model, VorbexCore *hub, QWidget *parent)
    : RecordLabelsWidget(model ? model->recordLabels() : nullptr, hub, parent)
{
}

RecordLabelsWidget::~RecordLabelsWidget()
{
    m_connections.clear();
    // If this was the first entry, the next oldest widget moves up and takes over the hot keys.
    liveWidgets().removeAll(this);
}

// In order of creation. The list lives in the function, so it exists from the first call on,
// whichever widget makes it.
QList<RecordLabelsWidget *> &RecordLabelsWidget::liveWidgets()
{
    static QList<RecordLabelsWidget *> widgets;
    return widgets;
}

// The order is the order in the key box. "unknown" must stay first, because build() falls back to
// index 0 when a preset has no matching key.
const QStringList &RecordLabelsWidget::hotKeyChoices()
{
    static const QStringList choices = [] {
        QStringList list{QStringLiteral("unknown")};
        for (int i = 0; i <= 9; ++i)
            list << QString::number(i);
        for (int i = 1; i <= 12; ++i)
            list << QStringLiteral("F%1").arg(i);
        // A, C, V, W, X and Z stay free for Control's editing keys.
        list << QStringLiteral("B D E F G H I J K L M N O P Q R S T U Y").split(QLatin1Char(' '));
        return list;
    }();
    return choices;
}

// Looks the name up in Qt's own key enum: "F5" becomes "Key_F5" and "7" becomes "Key_7". A name
// that Qt does not know gives Key_unknown, not an error.
int RecordLabelsWidget::keyOfChoice(const QString &choice)
{
    if (choice == QLatin1String("unknown"))
        return Qt::Key_unknown;
    const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    bool ok = false;
    const int key = keys.keyToValue(("Key_" + choice).toLatin1().constData(), &ok);
    return ok ? key : int(Qt::Key_unknown);
}

void RecordLabelsWidget::build()
{
    auto *grid = new QGridLayout(this);
    auto *title = new QLabel(QCoreApplication::translate("Generic", "Annotations"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 400"));
    grid->addWidget(title, 0, 0, 1, 3);
    m_notice = new QLabel(tr("Available during record only"), this);
    // A hint, in grey, but as large as the labels round it and dark (or, in
    // the dark theme, light) enough to be read.
    QLabel *notice = m_notice;
    StyleHelper::Link(notice, [notice] {
        notice->setStyleSheet(QStringLiteral("color: ") + StyleHelper::ReadableName(QColor(0x99, 0x99, 0x99), 4.5));
    });
    grid->addWidget(m_notice, 1, 0, 1, 3);

    const QList<RecordLabel *> presets = m_labels ? m_labels->labels() : QList<RecordLabel *>();
    for (int i = 0; i < RecordLabelsModel::Count; ++i) {
        // value() gives null past the end of the list, so a missing model or a short list still
        // yields all the rows, with empty fields.
        const RecordLabel *preset = presets.value(i);
        auto *button = new QPushButton(QString::number(i + 1), this);
        StyleHelper::SetButtonIcon(button, QStringLiteral(":/Images/label.svg"), QStringLiteral("#FFF"));
        button->setIconSize(QSize(24, 24));
        button->setContentsMargins(2, 0, 2, 0);
        button->setMinimumSize(32, 24);
        button->setStyleSheet(QStringLiteral("padding: 1px"));
        connect(button, &QPushButton::clicked, this, [this, i] {
            // Fetched at the click, not taken from `preset`, so the text typed last is used. The
            // index is checked again because the list may be shorter than the number of rows; an
            // empty text adds no annotation.
            const QList<RecordLabel *> labels = m_labels ? m_labels->labels() : QList<RecordLabel *>();
            if (i < labels.size() && m_hub && !labels[i]->text.isEmpty())
                m_hub->addAnnotation(labels[i]->text, -1, -1);
        });
        grid->addWidget(button, i + 2, 0);
        m_buttons << button;

        auto *edit = new QLineEdit(preset ? preset->text : QString(), this);
        // The initial text goes in through the constructor, before this connection, so building
        // the row does not write back to the model.
        connect(edit, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            if (m_labels)
                m_labels->setText(i, text);
        });
        grid->addWidget(edit, i + 2, 1);
        m_edits << edit;

        grid->addWidget(new QLabel(QStringLiteral("Ctrl+"), this), i + 2, 2);

        auto *keys = new QComboBox(this);
        // The key code travels as item data, so the shown text, such as "?", can differ from the
        // choice's name.
        for (const QString &choice : hotKeyChoices())
            keys->addItem(choice == QLatin1String("unknown") ? QStringLiteral("?") : choice, keyOfChoice(choice));
        // A key that is not among the choices gives -1, shown as "?" at index 0. The signal is
        // connected afterwards, so the model keeps its key until the user picks another.
        const int current = preset ? keys->findData(preset->key) : -1;
        keys->setCurrentIndex(std::max(0, current));
        connect(keys, &QComboBox::currentIndexChanged, this, [this, i, keys] {
            if (m_labels)
                m_labels->setKey(i, keys->currentData().toInt());
        });
        grid->addWidget(keys, i + 2, 3);
        m_keyBoxes << keys;
    }
    grid->setColumnStretch(1, 100);
    grid->setColumnMinimumWidth(1, 60);

    // Sets the starting state, as the signal reports only later changes. It needs m_notice and all
    // the buttons to exist, so it comes after the loop.
    setRecording(m_hub->isRecording());
    m_connections << connect(m_hub, &VorbexCore::isRecordingChanged, this, &RecordLabelsWidget::setRecording,
                             Qt::QueuedConnection);
}

void RecordLabelsWidget::setRecording(bool recording)
{
    m_notice->setVisible(!recording);
    // Only the buttons are locked; texts and keys can be prepared before a recording starts.
    for (QPushButton *button : std::as_const(m_buttons))
        button->setEnabled(recording);
}

QString RecordLabelsWidget::presetText(int key) const
{
    return m_labels ? m_labels->textForKey(key) : QString();
}

void RecordLabelsWidget::onKeyReleased(Qt::Key key)
{
    // Every live widget hears the key; they share the presets and the hub,
    // so only the first one answers.
    if (liveWidgets().value(0) != this || !m_hub
        || !GlobalKeyboard::Instance()->combinationModifiers().testFlag(Qt::ControlModifier))
        return;
    // The text is empty when no preset answers to this key, and the release is then ignored.
    const QString text = presetText(key);
    if (!text.isEmpty())
        m_hub->addAnnotation(text, -1, -1);
}

// Tells whether Ctrl with this key currently belongs to a preset. It asks the same first widget
// that onKeyReleased() lets answer, and says no when there is no widget, no recording or no text
// for the key.
bool RecordLabelsWidget::claimsHotKey(int key, bool control)
{
    if (!control)
        return false;
    const RecordLabelsWidget *widget = liveWidgets().value(0);
    return widget && widget->m_hub && widget->m_hub->isRecording() && !widget->presetText(key).isEmpty();
}
