/*
 * Keeps a list of channels with its title and frequency, and converts it to and from XML. Loading
 * reads the whole file into memory and passes it to parse, which appends to the channels already
 * held, so a fresh load has to clear them first. Saving builds the complete text before handing it
 * on as UTF-8 for the file to be replaced. Edits by index ignore positions outside the list.
 */
#include "MontageList.h"

#include "FileUtilities.h"
#include "RegularFile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Attributes that are absent keep the MontageChannel defaults, so a missing G2 stays -1, meaning
// no reference. Unknown attributes are skipped.
MontageChannel channelFrom(const QXmlStreamAttributes &attributes)
{
    MontageChannel channel;
    for (const QXmlStreamAttribute &attribute : attributes) {
        // The literals below must be lower case: LPOrder, as saveAsString writes it, is matched as
        // lporder. Text that is no number converts to 0, which for a cut-off means off.
        const QString key = attribute.name().toString().toLower();
        const QString text = attribute.value().toString();
        if (key == u"name")
            channel.name = text;
        else if (key == u"g1")
            channel.g1 = text.toInt();
        else if (key == u"g2")
            channel.g2 = text.toInt();
        else if (key == u"lp" || key == u"lpf")
            channel.lp = text.toDouble();
        else if (key == u"lporder")
            channel.lpOrder = text.toInt();
        else if (key == u"hp" || key == u"hpf")
            channel.hp = text.toDouble();
        else if (key == u"hporder")
            channel.hpOrder = text.toInt();
        else if (key == u"bs" || key == u"bsf")
            channel.bs = text.toDouble();
        else if (key == u"bs2")
            channel.bs2 = text.toDouble();
        else if (key == u"offset")
            channel.offset = text.toDouble();
        else if (key == u"visualscale")
            channel.visualScale = text.toDouble();
        else if (key == u"scale")
            channel.scale = text.toDouble();
        else if (key == u"ft" || key == u"filtertype")
            channel.filterType = text.toInt();
        else if (key == u"color")
            channel.color = text;
    }
    return channel;
}

} // namespace

MontageList::MontageList(const QString &path, bool load)
    : m_path(path)
{
    // The path is remembered even when nothing is loaded, so that reload and save can use it
    // later.
    if (!path.isEmpty() && load)
        read(path, this);
}

// Returns null only when the file cannot be opened; a malformed document still yields a list.
// Without a target the caller owns the new list, otherwise the channels are added to the one
// given.
MontageList *MontageList::read(const QString &path, MontageList *into)
{
    QFile file(path);
    if (!RegularFile::open(file, QIODevice::ReadOnly))
        return nullptr;
    const QByteArray xml = file.readAll();
    file.close();

    MontageList *list = into ? into : new MontageList();
    list->parse(xml);
    return list;
}

void MontageList::reload()
{
    QFile file(m_path);
    if (!RegularFile::open(file, QIODevice::ReadOnly))
        return;
    const QByteArray xml = file.readAll();
    file.close();
    // Cleared only once the file has been opened, so a failed open keeps the current channels.
    // Without this step parse would append every channel a second time.
    m_channels.clear();
    parse(xml);
}

void MontageList::parse(const QByteArray &xml)
{
    // A malformed document ends the walk; what was read before it stays.
    QXmlStreamReader reader(QString::fromUtf8(xml));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Elements are matched by name at any depth; nesting is not checked. A channel without a
        // name is dropped.
        if (reader.name().compare(u"Channel", Qt::CaseInsensitive) == 0) {
            MontageChannel channel = channelFrom(reader.attributes());
            if (!channel.name.isEmpty())
                m_channels.append(channel);
        } else if (reader.name().compare(u"Montage", Qt::CaseInsensitive) == 0) {
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                const QString key = attribute.name().toString().toLower();
                if (key == u"frequency")
                    m_frequency = attribute.value().toFloat();
                else if (key == u"title")
                    m_title = attribute.value().toString();
            }
        }
    }
}

QString MontageList::saveAsString() const
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Montage"));
    if (m_frequency > 0)
        writer.writeAttribute(QStringLiteral("frequency"), number(m_frequency));
    for (const MontageChannel &channel : m_channels) {
        // The attributes written next attach to this element until another one starts, so they
        // must all come before the next channel.
        writer.writeEmptyElement(QStringLiteral("Channel"));
        writer.writeAttribute(QStringLiteral("name"), channel.name);
        writer.writeAttribute(QStringLiteral("G1"), QString::number(channel.g1));
        // A negative g2 is left out, and reading restores it as -1 from the default.
        if (channel.g2 >= 0)
            writer.writeAttribute(QStringLiteral("G2"), QString::number(channel.g2));
        writer.writeAttribute(QStringLiteral("LP"), number(channel.lp));
        writer.writeAttribute(QStringLiteral("HP"), number(channel.hp));
        writer.writeAttribute(QStringLiteral("BS"), number(channel.bs));
        if (!channel.color.isEmpty())
            writer.writeAttribute(QStringLiteral("color"), channel.color);
        // These tests mirror the defaults in MontageChannel, because channelFrom fills an omitted
        // value from there: a scale of 1 is skipped and comes back as 1. Changing a default means
        // changing its test here too, and alters what existing files load as.
        if (channel.offset != 0)
            writer.writeAttribute(QStringLiteral("offset"), number(channel.offset));
        if (channel.scale != 1)
            writer.writeAttribute(QStringLiteral("scale"), number(channel.scale));
        if (channel.visualScale != 1)
            writer.writeAttribute(QStringLiteral("visualScale"), number(channel.visualScale));
        if (channel.filterType != 1)
            writer.writeAttribute(QStringLiteral("FT"), QString::number(channel.filterType));
        // Written only when they differ from the defaults, so files stay as
        // they were for channels that never changed them.
        if (channel.lpOrder != 4)
            writer.writeAttribute(QStringLiteral("LPOrder"), QString::number(channel.lpOrder));
        if (channel.hpOrder != 4)
            writer.writeAttribute(QStringLiteral("HPOrder"), QString::number(channel.hpOrder));
        if (channel.bs2 != 0)
            writer.writeAttribute(QStringLiteral("BS2"), number(channel.bs2));
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

// Leaves the remembered path alone, so a copy can be written elsewhere without redirecting later
// saves.
bool MontageList::saveAs(const QString &path, QString *error) const
{
    return FileUtilities::replaceFile(path, saveAsString().toUtf8(), error);
}

bool MontageList::save(const QString &path, QString *error)
{
    // An empty path means the remembered one. A new path is taken over before writing, so it stays
    // in place even if the write fails.
    if (!path.isEmpty())
        m_path = path;
    return saveAs(m_path, error);
}

void MontageList::addChannel(const MontageChannel &channel)
{
    m_channels.append(channel);
}

void MontageList::removeChannel(int index)
{
    if (index >= 0 && index < m_channels.size())
        m_channels.removeAt(index);
}

void MontageList::moveChannel(int index, int direction)
{
    // Only the sign of direction counts: index 2 with direction 5 swaps items 2 and 3, while 0
    // counts as up. Moving the first item up gives -1, which the check below turns into no change.
    const int other = direction <= 0 ? index - 1 : index + 1;
    const auto inside = [this](int i) { return i >= 0 && i < m_channels.size(); };
    if (inside(index) && inside(other))
        m_channels.swapItemsAt(index, other);
}
