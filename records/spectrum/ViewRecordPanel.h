#pragma once

#include <QString>
#include <QWidget>

class GeneralDataProvider;

// Base of the record panels that work on a time range of an open record. The
// host sets the data provider, then calls onDataProviderChanged().
class ViewRecordPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ViewRecordPanel(QWidget *parent = nullptr);

    void setDataProvider(GeneralDataProvider *provider) { m_provider = provider; }
    GeneralDataProvider *dataProvider() const { return m_provider; }
    int startMs() const { return m_startMs; }
    int endMs() const { return m_endMs; }

    virtual QString panelTitle() const = 0;
    virtual QString panelIconPath() const = 0;

public slots:
    void setStartMs(int ms);
    void setEndMs(int ms);
    virtual void calculate() = 0;
    virtual void onDataProviderChanged() = 0;
    virtual void onRangeChanged() = 0;

signals:
    void dataRangeSelected(int startMs, int endMs);

protected:
    int m_startMs = 0;
    int m_endMs = 0;
    GeneralDataProvider *m_provider = nullptr;
};
