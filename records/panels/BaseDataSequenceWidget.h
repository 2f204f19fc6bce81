#pragma once

#include "ConnectionHelper.h"
#include "FontableWidget.h"

#include <QBrush>
#include <QPen>

class Experiment;
class QGridLayout;
class QHBoxLayout;
class ElidedLabel;
class QPainter;

// The base of the HRV panels of the records page: a header row with the
// panel's bold title and its own controls, a body below it, the theme-bound
// pens and background brush the panels paint with, the record analysis shown
// and the RR unit, and painting into the panel's region of a report page in
// print colours.
//
// The panel never owns the analysis; the records page sets the new one (or
// null) on every panel before it deletes the old one. Every connection a
// panel makes to its analysis lives in `connections` and is cut by the next
// setExperiment, so repeated calls with the same analysis never stack
// handlers. GUI thread only.
class BaseDataSequenceWidget : public FontableWidget
{
    Q_OBJECT
public:
    // The margin unit of the report page; the panels' regions are given in it.
    static constexpr int reportMargin = 20;

    // The colours the panel paints with at the moment.
    struct Colours
    {
        QColor grid;
        QColor subGrid;
        QColor text;
        QColor subText;
        QColor background;
        QColor accent;
        bool operator==(const Colours &other) const = default;
    };

    explicit BaseDataSequenceWidget(QWidget *parent = nullptr);

    virtual QString getTitle() const = 0;

    // Cuts the panel's connections to the analysis it showed, keeps the new
    // one (null allowed) and lets the panel connect and refresh.
    void setExperiment(Experiment *experiment);
    Experiment *experiment() const { return m_experiment; }

    // A KavrolinthCommon::DimensionRR; an equal value changes nothing.
    void setDimension(int dimension);
    int dimension() const { return m_dimension; }
    // The translated name of the unit ("BPM", "MS").
    QString unitText() const { return m_unitText; }
    void updateUnitText();

    // The band above a panel's body: on screen its title and controls, on
    // the report the room above the chart (above the intervallogram the
    // report's header).
    static constexpr int kHeaderHeight = 32;
    int headerHeight() const { return m_headerHeight; }
    Colours colours() const;
    ElidedLabel *titleLabel() const { return m_titleLabel; }

    // To the right of the title, in the order added.
    void addHeaderWidget(QWidget *widget);
    // The panel body.
    void addBottomWidget(QWidget *widget, Qt::Alignment alignment = {});

    // Paints the panel into its region of the report page on the painter's
    // device, in print colours; the on-screen colours come back afterwards.
    void renderForReport(QPainter *painter);
    // The title in the report's title colour, in the band just above region.
    void drawReportTitle(QPainter *painter, QRect region, const QTextOption &option);

signals:
    void tableDataReady(QString key, double value, QString dimension);

protected:
    virtual void onResized() {}
    virtual void clearData() {}
    virtual void onDimensionChanged() {}
    virtual void onExperimentChanged() = 0;
    virtual void paintReport(QPainter *painter) = 0;

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    Experiment *m_experiment = nullptr;
    int m_headerHeight = kHeaderHeight;
    int m_dimension = 0;
    ElidedLabel *m_titleLabel = nullptr;
    QHBoxLayout *m_headerLayout = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QString m_unitText;

    QPen m_subTextPen;
    QPen m_gridPen;
    QPen m_subGridPen;
    QPen m_accentPen;
    QPen m_textPen;
    QBrush m_backgroundBrush;

    ConnectionHelper connections{QStringLiteral("BaseDataSequenceWidget")};

private:
    void applyThemeColours();
    void applyColours(const Colours &colours);
};
