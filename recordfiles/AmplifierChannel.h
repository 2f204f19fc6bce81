#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>

class AbstractFilter;

// Kind of signal a channel carries; the text of each value is in
// AmplifierChannel::st_TypeRange.
enum ChannelType : int {
    ChannelEEG = 0,
    ChannelECG = 1,
    ChannelEMG = 2,
    ChannelEOG = 3,
    ChannelResp = 4,
    ChannelGSR = 5,
    ChannelPPG = 6,
    ChannelTemp = 7,
};

// One channel of an amplifier montage: position, name, type, scale, its two
// electrode groups and its filter settings with the menus a user picks from,
// plus an optional chain of sample filters built from those settings (owned
// by the channel). Plain value, owned by its Montage.
//
// Text form, one line: index=3;name=Cz;type=EEG;g1=1;g2=2;scale=1;LPF=30;HPF=0.5;BSO=50
// When read back, the position of a field decides what it sets, not its key.
class AmplifierChannel
{
public:
    struct GroupUnion
    {
        uint group1 = 0;
        uint group2 = 0;
    };

    // Frequencies in Hz; 0 switches a filter off. The menus are ascending.
    struct Filters
    {
        float LPF = 0;
        float HPF = 0;
        float BSF = 0;
        float sampleRate = 100;
        QList<float> LPFValues{0, 20, 30, 40, 50, 60, 70};
        QList<float> HPFValues{0, 0.5f, 1, 2, 5, 10, 20, 50};
        QList<float> BSFValues{0, 50, 60};
        // Owned: deleted by AmplifierChannel::clearFilterChain and the channel's destructor.
        QList<AbstractFilter *> filterChain;
    };

    // Texts for choosers. st_GroupRange ("0" .. "136") is filled by the first
    // constructor call, once, on whichever thread makes it; every constructor
    // returns with the list whole.
    static const QList<QString> st_TypeRange;
    static const QList<QString> st_LPFRange;
    static const QList<QString> st_HPFRange;
    static const QList<QString> st_BSFRange;
    static QList<QString> st_GroupRange;
    static void fillGroupRange();

    AmplifierChannel();
    AmplifierChannel(uint index, float scale, ChannelType type);
    explicit AmplifierChannel(const QString &line);
    // A missing key reads as 0 (an empty name), "scale" included.
    explicit AmplifierChannel(const QJsonObject &object);
    // Settings of other (index, scale, groups, filter values, rate, menus,
    // type, name); text lists and filter view text start empty, no chain.
    explicit AmplifierChannel(const AmplifierChannel *other);
    // Copies carry every setting but never the filter chain: a copy starts
    // without one, since each chain deletes its own filters.
    AmplifierChannel(const AmplifierChannel &other);
    AmplifierChannel &operator=(const AmplifierChannel &other);
    ~AmplifierChannel();

    bool operator==(const QString &name) const { return m_name == name; }

    QString getName() const { return m_name; }
    void setChannelName(const QString &name) { m_name = name; }
    ChannelType getChannelType() const { return m_type; }
    void setChannelType(ChannelType type) { m_type = type; }
    int getIndex() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    float getScale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }
    uint getGroup1() const { return m_groups.group1; }
    void setGroup1(uint group) { m_groups.group1 = group; }
    uint getGroup2() const { return m_groups.group2; }
    void setGroup2(uint group) { m_groups.group2 = group; }
    void getGroupValue(uint &group1, uint &group2) const;
    const GroupUnion &getGroupRef() const { return m_groups; }
    void setGroupData(const GroupUnion &groups) { m_groups = groups; }

    Filters &getFilterRef() { return m_filters; }
    float getLPF() const { return m_filters.LPF; }
    float getHPF() const { return m_filters.HPF; }
    float getBSF() const { return m_filters.BSF; }
    // Store the value and add it to that filter's menu when it is not there yet.
    void setLPF(float value);
    void setHPF(float value);
    void setBSF(float value);
    // Copies the three filter values only (no rate, menus or chain).
    void setFilterData(const Filters &filters);

    QList<QString> getLPFValues() const;
    QList<QString> getHPFValues() const;
    QList<QString> getBSFValues() const;
    // Position of the current value in its menu; 0 when it is not in the menu.
    uint getCurrentIndexLPF() const;
    uint getCurrentIndexHPF() const;
    uint getCurrentIndexBSF() const;

    // Empty for a type outside the table.
    QString getTextType() const;
    // Exact, case-sensitive match; any other text gives ChannelEEG.
    void setTextChannelType(const QString &text);

    // Columns of a table view: 0 index, 1 type, 2 name, 3 group 1, 4 group 2,
    // 5 scale, 6 HPF, 7 LPF, 8 BSF; empty for any other column.
    QString getTextValue(int column) const;

    QByteArray makeTextView() const;
    // Fewer than 7 ";"-separated fields set nothing.
    void parseStringData(const QString &line);
    QJsonObject toJson() const;
    // "HP:%f;LP:%f;BS:%f;", cached until a filter value changes through a setter.
    QString getTextFilterView();

    // Builds the chain from the current settings when there is none:
    // low-pass, high-pass (Butterworth, order 4) and notch, each when its value is > 0.
    void buildFilterChain();
    void clearFilterChain();

protected:
    // Positions of the text form: 0 index, 1 name, 2 type, 3 group 1,
    // 4 group 2, 5 scale, 6 LPF, 7 HPF, 8 BSF. Filter values are stored
    // without touching the menus.
    void setCurrentValue(int position, const QString &value);

private:
    void copySettings(const AmplifierChannel &other);

    // Carried with the channel for its owners; nothing here reads them.
    std::array<QList<QString>, 3> m_textLists;
    int m_index = 0;
    QString m_filterView;
    QString m_name;
    ChannelType m_type = ChannelEEG;
    float m_scale = 1;
    Filters m_filters;
    GroupUnion m_groups;
};
