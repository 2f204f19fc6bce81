#pragma once

#include "BaseDataSequenceWidget.h"
#include "CalcResult.h"

#include <QPointer>

class QTableWidget;

// The indicator table: name, value and unit of every HRV indicator of the
// analysis. It refreshes itself a moment after the analysis has rebuilt its
// statistics or moved its window, never in the middle of that work.
class RRStatTable : public BaseDataSequenceWidget
{
    Q_OBJECT
public:
    explicit RRStatTable(QWidget *parent = nullptr);

    QString getTitle() const override;
    QTableWidget *table() const { return m_table; }

protected:
    void onExperimentChanged() override;
    void paintReport(QPainter *painter) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The rows' height and font for the table's present height.
    void fitRows();
    // The panel's width for the longest texts of the rows.
    void fitWidth();
    // The values of the rows the table shows already, for the same names
    // and units; false when the rows differ.
    bool showValuesInPlace(const QList<CalcResult> &results);

    QTableWidget *m_table = nullptr;
    // The analysis whose rows the table holds.
    QPointer<Experiment> m_shown;
};
