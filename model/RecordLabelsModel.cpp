#include "RecordLabelsModel.h"

#include "RecordLabel.h"
#include "VXSettings.h"

#include <QMetaEnum>

#include <utility>

namespace {

// Presets 1 to 9 answer to the digit keys 1 to 9, preset 10 to 0.
int defaultKey(int index)
{
    return index < 9 ? Qt::Key_1 + index : Qt::Key_0;
}

QMetaEnum keyEnum()
{
    return QMetaEnum::fromType<Qt::Key>();
}

} // namespace

RecordLabelsModel::RecordLabelsModel(VXSettings *settings, QString key, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_key(std::move(key))
{
    // The presets exist even when there is nowhere to keep them, so that
    // every index from 0 to 9 can always be set and read.
    for (int i = 0; i < Count; ++i)
        m_labels.append(new RecordLabel(defaultKey(i)));
    load();
}

RecordLabelsModel::~RecordLabelsModel()
{
    qDeleteAll(m_labels);
}

QList<RecordLabel *> RecordLabelsModel::labels() const
{
    return m_labels;
}

QString RecordLabelsModel::textForKey(int key) const
{
    for (const RecordLabel *label : m_labels) {
        if (label->key == key)
            return label->text;
    }
    return QString();
}

void RecordLabelsModel::setKey(int index, int key)
{
    if (index < 0 || index >= Count)
        return;
    m_labels[index]->key = key;
    save();
}

void RecordLabelsModel::setText(int index, QString text)
{
    if (index < 0 || index >= Count)
        return;
    // A line break would end the preset's line in the stored value and push
    // every later preset one place down at the next start.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_labels[index]->text = text;
    save();
}

void RecordLabelsModel::load()
{
    if (!m_settings || m_key.isEmpty())
        return;
    const QString value = m_settings->getValue(m_key, QVariant()).toString().trimmed();
    if (value.isEmpty())
        return;
    const QStringList lines = value.split(QLatin1Char('\n'));
    for (int i = 0; i < Count && i < lines.size(); ++i) {
        // The key's name follows the last ";" (key names hold none), so a
        // text may hold ";" itself; a line without one is a text alone.
        const QString line = lines.at(i).trimmed();
        const qsizetype separator = line.lastIndexOf(QLatin1Char(';'));
        bool known = false;
        const int key = separator < 0
            ? 0
            : keyEnum().keyToValue(line.mid(separator + 1).toLatin1().constData(), &known);
        m_labels[i]->text = separator < 0 ? line : line.left(separator);
        m_labels[i]->key = known ? key : int(Qt::Key_unknown);
    }
}

void RecordLabelsModel::save()
{
    if (!m_settings || m_key.isEmpty())
        return;
    QStringList lines;
    for (const RecordLabel *label : std::as_const(m_labels))
        lines.append(label->text + QLatin1Char(';') + QLatin1String(keyEnum().valueToKey(label->key)));
    m_settings->setValue(m_key, lines.join(QLatin1Char('\n')));
}
