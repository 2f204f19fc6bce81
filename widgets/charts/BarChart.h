#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

// A fixed number of vertical bars over one value range, each with its own
// colour, fill pattern, name and value; the values and the names are written
// in rows under the bars.
//
// Per-bar setters take effect at the next repaint (a caller setting up many
// bars calls update() once); the others repaint, except the range, precision
// and auto-height setters.
class BarChart : public QWidget
{
    Q_OBJECT
public:
    explicit BarChart(unsigned char barAmount = 1, QWidget *parent = nullptr);

    // Makes every bar anew: red, solid, unnamed, value 0.
    void setBarAmount(unsigned char amount);
    // Indices not below the bar amount are ignored.
    void setBar(unsigned char index, QString name, QColor colour, Qt::BrushStyle style);
    void setBarName(unsigned char index, QString name);
    void setBarColor(unsigned char index, QColor colour);
    void setBarStyle(unsigned char index, Qt::BrushStyle style);
    void setBarColorToAll(QColor colour);

    // The first values, as many as there are bars and values.
    void setValues(QList<double> values);
    // As many values as there are bars; a null pointer is ignored.
    void setValues(const double *values);

    void setMin(double minimum);
    void setMax(double maximum);
    void setMinMax(double minimum, double maximum);
    // Decimals of the value texts.
    void setPrecision(unsigned char precision);
    // Kept for callers that store it; the painting does not use it.
    void setAutoHeight(bool autoHeight);
    // Bar width as a share of its slot, limited to 0.001 ... 1.
    void setBarWidthRatio(double ratio);
    // In pixels: bars at the range's bottom still show this much.
    void setMinBarHeight(unsigned short pixels);
    void setShowNames(bool show);
    void setShowValues(bool show);
    void setBackgroundColor(QColor colour);
    void setTextColor(QColor colour);

    unsigned char getBarAmount() const { return barAmount; }
    QString getBarName(unsigned char index) const;     // empty out of range
    double getBarValue(unsigned char index) const;     // 0 out of range
    double getBarWidthRatio() const { return barWidthRatio; }
    double getMin() const { return minimum; }
    double getMax() const { return maximum; }
    unsigned char getPrecision() const { return precision; }
    bool getShowNames() const { return namesShown; }
    bool getShowValues() const { return valuesShown; }
    bool getAutoHeight() const { return autoHeight; }
    QColor getBackgroundColor() const { return backgroundColor; }
    QColor getTextColor() const { return textColor; }

protected:
    bool goodIndex(unsigned char index) const { return index < barAmount; }
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QColor> barColors;
    QList<QString> barNames;
    QList<Qt::BrushStyle> barStyles;
    QList<double> barValues;
    bool namesShown = true;
    bool valuesShown = true;
    unsigned char barAmount = 0;
    double barWidthRatio = 0.8;
    double minimum = 0;
    double maximum = 1;
    bool autoHeight = false;
    unsigned char precision = 2;
    unsigned short minBarHeight = 0;
    QColor backgroundColor{Qt::transparent};
    QColor textColor{Qt::black};
    bool themedText = true;
};
