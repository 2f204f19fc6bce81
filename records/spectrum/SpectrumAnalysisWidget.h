#pragma once

#include "SpectrumAnalisysSettings.h"
#include "ViewRecordPanel.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

class QDialog;
class QTableWidget;
class SpectrumAnalyzer;
class TimeEdit;

// The EEG rhythm content of every channel of a record over a chosen time
// range: one row per channel, one column per rhythm (the value chosen by the
// calculation type) and one for the amplitude.
class SpectrumAnalysisWidget : public ViewRecordPanel
{
    Q_OBJECT
public:
    struct RhythmColumn
    {
        const char *name;
        float from;
        float to;
        const char *colour;
    };
    static const QList<RhythmColumn> &rhythmColumns();

    explicit SpectrumAnalysisWidget(QWidget *parent = nullptr);

    QString panelTitle() const override;
    QString panelIconPath() const override;

    SpectrumAnalisysSettings *settings() const { return m_settings; }
    QTableWidget *table() const { return m_table; }
    TimeEdit *fromEdit() const { return m_fromEdit; }
    TimeEdit *toEdit() const { return m_toEdit; }
    const QList<SpectrumAnalyzer *> &analyzers() const { return m_analyzers; }

    // The value a rhythm cell shows, from the analyzer's last spectrum.
    static double rhythmValue(SpectrumAnalyzer *analyzer, const QString &rhythm,
                              SpectrumAnalisysSettings::SpectrumCalcVar type);
    // The rich text of the explanation dialog for the current numbers.
    QString explanationText() const;
    // Opens the explanation dialog (non-blocking); returns it.
    QDialog *showExplanation();

public slots:
    void calculate() override;
    void onDataProviderChanged() override;
    void onRangeChanged() override;

private:
    void fillRow(int row, SpectrumAnalyzer *analyzer);
    void setAllCells(const QString &text);

    SpectrumAnalisysSettings *m_settings = nullptr;
    TimeEdit *m_fromEdit = nullptr;
    TimeEdit *m_toEdit = nullptr;
    QTableWidget *m_table = nullptr;
    float m_rate = 0;
    QStringList m_channelNames;
    QList<SpectrumAnalyzer *> m_analyzers;
    QPointer<QDialog> m_explanation;
};
