/*
 * Keeps the bars in parallel lists, one entry per bar, and paints them from left to right in slots
 * of equal width. setBarAmount() sizes and resets those lists, so it has to come before the
 * per-bar setters and the values. paintEvent() works out the whole layout again at each repaint:
 * first the text rows, then the plot height left above them, then slots and bars.
 */
#include "BarChart.h"

#include "StatisticsHelper.h"
#include "StyleHelper.h"

#include <QFontInfo>
#include <QPainter>

#include <algorithm>

BarChart::BarChart(unsigned char amount, QWidget *parent) : QWidget(parent)
{
    setBackgroundRole(QPalette::Base);
    setMinimumHeight(50);
    setBarAmount(amount);
    // The chart's background is transparent, so the default black names and
    // values stand on the page: in a dark theme they take its text colour,
    // until a caller chooses a text colour of its own.
    StyleHelper::Link(this, [this] {
        if (!themedText)
            return;
        textColor = StyleHelper::Instance()->isDark() ? StyleHelper::ThemeColor(QStringLiteral("--n-text"), Qt::black)
                                                      : QColor(Qt::black);
        update();
    });
}

// Keeps the four lists exactly barAmount long, which goodIndex() and the painting loop rely on.
// The minimum width allows 10 pixels a bar, so 12 bars ask for 120.
void BarChart::setBarAmount(unsigned char amount)
{
    barAmount = amount;
    barColors = QList<QColor>(amount, QColor(Qt::red));
    barNames = QList<QString>(amount);
    barStyles = QList<Qt::BrushStyle>(amount, Qt::SolidPattern);
    barValues = QList<double>(amount, 0.0);
    setMinimumWidth(int(amount) * 10);
    update();
}

void BarChart::setBar(unsigned char index, QString name, QColor colour, Qt::BrushStyle style)
{
    if (!goodIndex(index))
        return;
    barNames[index] = std::move(name);
    barColors[index] = colour;
    barStyles[index] = style;
}

void BarChart::setBarName(unsigned char index, QString name)
{
    if (goodIndex(index))
        barNames[index] = std::move(name);
}

void BarChart::setBarColor(unsigned char index, QColor colour)
{
    if (goodIndex(index))
        barColors[index] = colour;
}

void BarChart::setBarStyle(unsigned char index, Qt::BrushStyle style)
{
    if (goodIndex(index))
        barStyles[index] = style;
}

void BarChart::setBarColorToAll(QColor colour)
{
    barColors.fill(colour);
    update();
}

void BarChart::setValues(QList<double> values)
{
    // The shorter side decides: 5 values for 3 bars copy 3, while 2 values leave the third bar at
    // its earlier value.
    const qsizetype n = std::min<qsizetype>(values.size(), barAmount);
    std::copy_n(values.cbegin(), n, barValues.begin());
    update();
}

void BarChart::setValues(const double *values)
{
    if (!values)
        return;
    // There is no length to check, so the array must hold at least barAmount doubles.
    std::copy_n(values, barAmount, barValues.begin());
    update();
}

void BarChart::setMin(double value) { minimum = value; }
void BarChart::setMax(double value) { maximum = value; }

void BarChart::setMinMax(double lowest, double highest)
{
    minimum = lowest;
    maximum = highest;
}

void BarChart::setPrecision(unsigned char decimals) { precision = decimals; }
void BarChart::setAutoHeight(bool on) { autoHeight = on; }

void BarChart::setBarWidthRatio(double ratio)
{
    barWidthRatio = std::clamp(ratio, 0.001, 1.0);
    update();
}

void BarChart::setMinBarHeight(unsigned short pixels)
{
    minBarHeight = pixels;
    update();
}

void BarChart::setShowNames(bool show)
{
    namesShown = show;
    update();
}

void BarChart::setShowValues(bool show)
{
    valuesShown = show;
    update();
}

void BarChart::setBackgroundColor(QColor colour)
{
    backgroundColor = colour;
    update();
}

void BarChart::setTextColor(QColor colour)
{
    // Nothing sets this back to true, so later theme changes leave the chosen colour alone.
    themedText = false;
    textColor = colour;
    update();
}

QString BarChart::getBarName(unsigned char index) const
{
    return goodIndex(index) ? barNames.at(index) : QString();
}

double BarChart::getBarValue(unsigned char index) const
{
    return goodIndex(index) ? barValues.at(index) : 0.0;
}

void BarChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = painter.viewport();
    painter.fillRect(area, Qt::transparent);
    // Also keeps the slot width below from being divided by zero.
    if (barAmount == 0)
        return;
    const int W = area.width();
    const int H = area.height();

    // The application font is set in pixels, where QFont::pointSize() is -1:
    // the point size the font resolves to gives the row its height.
    painter.setFont(font());
    // A 9 point font gives rows of 20 pixels; with names and values both shown, the plot loses 40.
    const int row = 2 * QFontInfo(font()).pointSize() + 2;
    int plotH = H;
    if (namesShown)
        plotH -= row;
    if (valuesShown)
        plotH -= row;

    // Whole pixels: 100 wide with 3 bars gives slots of 33, and at a ratio of 0.8 bars of 26. The
    // lower limit of 1 keeps something to draw when there are more bars than pixels.
    const int slot = std::max(1, W / int(barAmount));
    const int barWidth = std::max(1, int(slot * barWidthRatio));
    const bool withText = valuesShown || namesShown;
    // A range without width gives every bar the height of the range's bottom.
    const double span = maximum - minimum;

    // Only the plot gets the background colour; the text rows stay transparent.
    painter.fillRect(0, 0, W, plotH, backgroundColor);
    if (withText)
        painter.setBrush(QBrush(textColor, Qt::SolidPattern));

    // Half of the unused slot width goes to the left of the bar: (33 - 26) / 2 = 3.
    int x = (slot - barWidth) / 2;
    for (int i = 0; i < barAmount; ++i, x += slot) {
        const double value = cropToMinMax(barValues.at(i), minimum, maximum);
        painter.setPen(barColors.at(i));
        // For a value of 0.25 in 0 ... 1 and a plot 160 high this is 40, so the bar's top is at
        // 120.
        const int share = span != 0 ? int((value - minimum) / span * plotH) : 0;
        const int h = std::max(share, int(minBarHeight));
        const QRect bar(x, plotH - h, barWidth, h);
        // The outline in the bar's colour keeps its edge visible when the fill pattern has gaps.
        painter.drawRect(bar);
        painter.fillRect(bar, QBrush(barColors.at(i), barStyles.at(i)));
        if (withText)
            painter.setPen(textColor);
        if (valuesShown) {
            // Prints the stored value, not the one limited to the range for the height.
            painter.drawText(QRect(slot * i, plotH + 1, slot, row), Qt::AlignCenter,
                             QString::number(barValues.at(i), 'f', precision));
        }
        if (namesShown) {
            // The names move up into the first row when no values are shown.
            const int y = valuesShown ? plotH + 1 + row : plotH + 1;
            const QString &name = barNames.at(i);
            // A name that does not fit starts at the left, so clipping takes its end and not both
            // sides. In a slot of 33 a name 30 wide counts as too wide, since 30 + 4 > 33.
            const bool tooWide = painter.fontMetrics().horizontalAdvance(name) + 4 > slot;
            painter.drawText(QRect(slot * i, y, slot - 5, row),
                             tooWide ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter, name);
        }
    }
}
