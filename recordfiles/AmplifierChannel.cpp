/*
 * Holds the settings of one amplifier channel (type, name, scale, groups and filter cutoffs) and
 * converts them to and from JSON, a semicolon-separated text line and single table cells. Each
 * constructor first makes sure the shared list of group texts is filled. The filter objects are
 * built from the cutoffs on request by buildFilterChain() and belong to the channel that built
 * them: copies take over the settings, never the filters. The cutoff menus grow as setLPF(),
 * setHPF() and setBSF() bring in new values.
 */
#include "AmplifierChannel.h"

#include "ButterworthFilter.h"
#include "NotchFilter.h"

#include <QJsonValue>

#include <algorithm>
#include <mutex>

namespace {

// The group texts run from "0" to "136", so the position of a text in st_GroupRange is also its
// group number.
constexpr int kGroupCount = 137;
// The offline copy of a record uses the same notch width.
constexpr float kNotchBandwidthHz = 1.0f;

// Six significant digits hide the rounding of a float widened to double: 0.1f prints as "0.1".
// Large values switch to an exponent, 1234567 to "1.23457e+06".
QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

QList<QString> menuTexts(const QList<float> &menu)
{
    QList<QString> texts;
    texts.reserve(menu.size());
    for (float value : menu)
        texts.append(numberText(value));
    return texts;
}

// JSON numbers are doubles: a negative, huge or missing group must not wrap.
uint groupNumber(const QJsonValue &value)
{
    // The upper limit is 2^32: converting a double outside the range of uint is undefined in C++.
    // So -1 gives 0, 3.7 gives 3, and a value that is not a number reads as 0.
    const double number = value.toDouble();
    return number > 0 && number < 4294967296.0 ? uint(number) : 0u;
}

uint menuPosition(const QList<float> &menu, float value)
{
    // Matches the exact float. A value that is not in the menu gives 0, the same result as the
    // first entry.
    const qsizetype at = menu.indexOf(value);
    return at < 0 ? 0 : uint(at);
}

void addToMenu(QList<float> &menu, float value)
{
    // The menu stays ascending and free of duplicates: 35 added to {20, 50} gives {20, 35, 50}.
    // Positions after the new value move up by one, so an index read earlier may no longer fit.
    if (menu.contains(value))
        return;
    menu.append(value);
    std::sort(menu.begin(), menu.end());
}

} // namespace

// A text's position here is its ChannelType number: getTextType() and setTextChannelType() convert
// by position, and toJson() stores the number. Reordering the list would rename the types of
// stored channels.
const QList<QString> AmplifierChannel::st_TypeRange = {"EEG", "ECG", "EMG", "EOG",
                                                        "Resp", "GSR", "PPG", "Temp"};
const QList<QString> AmplifierChannel::st_LPFRange = {"0 ", "20", "30", "40", "50", "60", "70"};
const QList<QString> AmplifierChannel::st_HPFRange = {"0 ", "0.5", "10", "20", "50"};
const QList<QString> AmplifierChannel::st_BSFRange = {"0 ", "50", "60"};
QList<QString> AmplifierChannel::st_GroupRange;

void AmplifierChannel::fillGroupRange()
{
    // Records are opened on workers, two at once as well: the first channel
    // made fills the list, any other waits until it is whole.
    static std::once_flag filled;
    // Later calls do not touch the list, so a thread that has made a channel can read it without a
    // lock.
    std::call_once(filled, [] {
        st_GroupRange.reserve(kGroupCount);
        for (int i = 0; i < kGroupCount; ++i)
            st_GroupRange.append(QString::number(i));
    });
}

AmplifierChannel::AmplifierChannel()
{
    fillGroupRange();
}

AmplifierChannel::AmplifierChannel(uint index, float scale, ChannelType type)
    : m_index(int(index)), m_type(type), m_scale(scale)
{
    fillGroupRange();
}

AmplifierChannel::AmplifierChannel(const QString &line)
{
    fillGroupRange();
    // A line that parseStringData() turns down leaves the channel with its default settings.
    parseStringData(line);
}

AmplifierChannel::AmplifierChannel(const QJsonObject &object)
{
    fillGroupRange();
    m_index = object.value(QStringLiteral("index")).toInt();
    m_name = object.value(QStringLiteral("name")).toString();
    // The number is cast without a range check; getTextType() copes with one that has no text.
    // Keys missing from the object read as 0 or an empty name.
    m_type = ChannelType(object.value(QStringLiteral("type")).toInt());
    m_scale = float(object.value(QStringLiteral("scale")).toDouble());
    m_groups.group1 = groupNumber(object.value(QStringLiteral("G1")));
    m_groups.group2 = groupNumber(object.value(QStringLiteral("G2")));
    const QJsonObject filters = object.value(QStringLiteral("filters")).toObject();
    m_filters.LPF = float(filters.value(QStringLiteral("LPF")).toDouble());
    m_filters.HPF = float(filters.value(QStringLiteral("HPF")).toDouble());
    m_filters.BSF = float(filters.value(QStringLiteral("BSF")).toDouble());
}

AmplifierChannel::AmplifierChannel(const AmplifierChannel *other)
{
    fillGroupRange();
    // A null pointer gives a channel with default settings. The filter settings are copied one by
    // one, which leaves out filterChain and so keeps the other channel's filters with their owner.
    if (!other)
        return;
    m_index = other->m_index;
    m_scale = other->m_scale;
    m_groups = other->m_groups;
    m_filters.LPF = other->m_filters.LPF;
    m_filters.HPF = other->m_filters.HPF;
    m_filters.BSF = other->m_filters.BSF;
    m_filters.sampleRate = other->m_filters.sampleRate;
    m_filters.LPFValues = other->m_filters.LPFValues;
    m_filters.HPFValues = other->m_filters.HPFValues;
    m_filters.BSFValues = other->m_filters.BSFValues;
    m_type = other->m_type;
    m_name = other->m_name;
}

AmplifierChannel::AmplifierChannel(const AmplifierChannel &other)
{
    fillGroupRange();
    copySettings(other);
}

AmplifierChannel &AmplifierChannel::operator=(const AmplifierChannel &other)
{
    // Assigning a channel to itself must not delete its filters. For any other source the old
    // filters go first, because copySettings() empties the list of pointers without deleting what
    // they point to.
    if (this != &other) {
        clearFilterChain();
        copySettings(other);
    }
    return *this;
}

AmplifierChannel::~AmplifierChannel()
{
    clearFilterChain();
}

void AmplifierChannel::copySettings(const AmplifierChannel &other)
{
    m_textLists = other.m_textLists;
    m_index = other.m_index;
    m_filterView = other.m_filterView;
    m_name = other.m_name;
    m_type = other.m_type;
    m_scale = other.m_scale;
    m_groups = other.m_groups;
    // For a moment this copies the pointers to the other channel's filters as well. They must be
    // dropped, not deleted, or both destructors would delete the same objects.
    m_filters = other.m_filters;
    m_filters.filterChain.clear(); // the filters stay with `other`
}

void AmplifierChannel::getGroupValue(uint &group1, uint &group2) const
{
    group1 = m_groups.group1;
    group2 = m_groups.group2;
}

void AmplifierChannel::setLPF(float value)
{
    // The cached text names the cutoffs, so it is dropped and getTextFilterView() makes it again.
    // Adding the value to the menu lets getCurrentIndexLPF() find it.
    m_filterView.clear();
    m_filters.LPF = value;
    addToMenu(m_filters.LPFValues, value);
}

void AmplifierChannel::setHPF(float value)
{
    m_filterView.clear();
    m_filters.HPF = value;
    addToMenu(m_filters.HPFValues, value);
}

void AmplifierChannel::setBSF(float value)
{
    m_filterView.clear();
    m_filters.BSF = value;
    addToMenu(m_filters.BSFValues, value);
}

void AmplifierChannel::setFilterData(const Filters &filters)
{
    m_filters.LPF = filters.LPF;
    m_filters.HPF = filters.HPF;
    m_filters.BSF = filters.BSF;
}

QList<QString> AmplifierChannel::getLPFValues() const
{
    return menuTexts(m_filters.LPFValues);
}

QList<QString> AmplifierChannel::getHPFValues() const
{
    return menuTexts(m_filters.HPFValues);
}

QList<QString> AmplifierChannel::getBSFValues() const
{
    return menuTexts(m_filters.BSFValues);
}

uint AmplifierChannel::getCurrentIndexLPF() const
{
    return menuPosition(m_filters.LPFValues, m_filters.LPF);
}

uint AmplifierChannel::getCurrentIndexHPF() const
{
    return menuPosition(m_filters.HPFValues, m_filters.HPF);
}

uint AmplifierChannel::getCurrentIndexBSF() const
{
    return menuPosition(m_filters.BSFValues, m_filters.BSF);
}

QString AmplifierChannel::getTextType() const
{
    const int type = int(m_type);
    // The type may come from a JSON number, so it can lie outside the list; such a type has an
    // empty text.
    if (type < 0 || type >= st_TypeRange.size())
        return QString();
    return st_TypeRange.at(type);
}

void AmplifierChannel::setTextChannelType(const QString &text)
{
    const qsizetype at = st_TypeRange.indexOf(text);
    // An unknown text falls back to EEG.
    m_type = at < 0 ? ChannelEEG : ChannelType(at);
}

QString AmplifierChannel::getTextValue(int column) const
{
    // The columns have an order of their own: type comes before name here, and HPF before LPF,
    // unlike the fields of makeTextView().
    switch (column) {
    case 0:
        return QString::number(m_index);
    case 1:
        return getTextType();
    case 2:
        return m_name;
    case 3:
        return QString::number(m_groups.group1);
    case 4:
        return QString::number(m_groups.group2);
    case 5:
        return numberText(m_scale);
    case 6:
        return numberText(m_filters.HPF);
    case 7:
        return numberText(m_filters.LPF);
    case 8:
        return numberText(m_filters.BSF);
    default:
        return QString();
    }
}

void AmplifierChannel::setCurrentValue(int position, const QString &value)
{
    // Positions follow the fields written by makeTextView(). Numbers are read from the trimmed
    // text, so a line end after the last field does no harm, and text that is not a number gives
    // 0. The name is kept with its spaces.
    const QString number = value.trimmed();
    switch (position) {
    case 0:
        m_index = number.toInt();
        break;
    case 1:
        m_name = value;
        break;
    case 2:
        setTextChannelType(value);
        break;
    case 3:
        m_groups.group1 = number.toUInt();
        break;
    case 4:
        m_groups.group2 = number.toUInt();
        break;
    case 5:
        m_scale = number.toFloat();
        break;
    case 6:
        m_filters.LPF = number.toFloat();
        break;
    case 7:
        m_filters.HPF = number.toFloat();
        break;
    case 8:
        m_filters.BSF = number.toFloat();
        break;
    default:
        break;
    }
}

QByteArray AmplifierChannel::makeTextView() const
{
    // parseStringData() reads the fields back by position and ignores the labels, so a field moved
    // or inserted here needs the same change in setCurrentValue().
    const QString line = QStringLiteral("index=") + QString::number(m_index)
                         + QStringLiteral(";name=") + m_name
                         + QStringLiteral(";type=") + getTextType()
                         + QStringLiteral(";g1=") + QString::number(m_groups.group1)
                         + QStringLiteral(";g2=") + QString::number(m_groups.group2)
                         + QStringLiteral(";scale=") + numberText(m_scale)
                         + QStringLiteral(";LPF=") + numberText(m_filters.LPF)
                         + QStringLiteral(";HPF=") + numberText(m_filters.HPF)
                         + QStringLiteral(";BSO=") + numberText(m_filters.BSF)
                         + QLatin1Char('\n');
    return line.toUtf8();
}

void AmplifierChannel::parseStringData(const QString &line)
{
    const QList<QString> parts = line.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    // Seven parts reach as far as LPF. A shorter line changes nothing at all, while one with seven
    // or eight parts leaves the cutoffs it lacks as they were.
    if (parts.size() < 7)
        return;
    for (int i = 0; i < parts.size(); ++i) {
        const QList<QString> pieces = parts.at(i).split(QLatin1Char('='), Qt::KeepEmptyParts);
        // A part without "=" is skipped and its setting keeps its value; parts past the ninth end
        // in the default case of setCurrentValue().
        if (pieces.size() >= 2)
            setCurrentValue(i, pieces.at(1));
    }
}

QJsonObject AmplifierChannel::toJson() const
{
    QJsonObject filters;
    filters.insert(QStringLiteral("LPF"), double(m_filters.LPF));
    filters.insert(QStringLiteral("HPF"), double(m_filters.HPF));
    filters.insert(QStringLiteral("BSF"), double(m_filters.BSF));

    QJsonObject object;
    object.insert(QStringLiteral("index"), m_index);
    object.insert(QStringLiteral("name"), m_name);
    object.insert(QStringLiteral("type"), int(m_type));
    object.insert(QStringLiteral("scale"), double(m_scale));
    // A double holds each uint exactly, where a JSON int would turn groups above 2147483647
    // negative. groupNumber() reads them back.
    object.insert(QStringLiteral("G1"), double(m_groups.group1));
    object.insert(QStringLiteral("G2"), double(m_groups.group2));
    object.insert(QStringLiteral("filters"), filters);
    return object;
}

QString AmplifierChannel::getTextFilterView()
{
    // Made once and kept until a cutoff setter clears it. HPF 0.5, LPF 30 and BSF 50 give
    // "HP:0.500000;LP:30.000000;BS:50.000000;".
    if (m_filterView.isEmpty())
        m_filterView = QString::asprintf("HP:%f;LP:%f;BS:%f;", double(m_filters.HPF),
                                         double(m_filters.LPF), double(m_filters.BSF));
    return m_filterView;
}

void AmplifierChannel::buildFilterChain()
{
    // An existing chain is kept, so other cutoffs or another sample rate take effect only after
    // clearFilterChain(). A cutoff of 0 adds no filter; with all three at 0 the chain stays empty.
    // The order is low-pass, high-pass, notch.
    if (!m_filters.filterChain.isEmpty())
        return;
    const float rate = m_filters.sampleRate;
    if (m_filters.LPF > 0)
        m_filters.filterChain.append(new ButterworthFilter(AbstractFilter::LowPass, 4, rate,
                                                           m_filters.LPF, m_filters.LPF));
    if (m_filters.HPF > 0)
        m_filters.filterChain.append(new ButterworthFilter(AbstractFilter::HighPass, 4, rate,
                                                           m_filters.HPF, m_filters.HPF));
    if (m_filters.BSF > 0)
        m_filters.filterChain.append(new NotchFilter(rate, m_filters.BSF, kNotchBandwidthHz));
}

void AmplifierChannel::clearFilterChain()
{
    // qDeleteAll() leaves the deleted pointers in the list; without clear() the next call, at the
    // latest from the destructor, would delete them again.
    qDeleteAll(m_filters.filterChain);
    m_filters.filterChain.clear();
}
