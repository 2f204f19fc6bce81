#pragma once

#include "EDFDataProvider.h"
#include "Experiment.h"
#include "PaintTestSupport.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"
#include "KavrolinthCommon.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>

// What the tests of the HRV panels share: analyses to show (a bare one whose
// series a test writes directly, and the real record 100) and the widget
// painted into an image.
namespace kavtest {

// The application's fonts and themes, the light theme selected; false when a
// font face does not load.
inline bool useApplicationLook()
{
    if (!useApplicationFont())
        return false;
    registerApplicationThemes(StyleHelper::Instance());
    StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
    return true;
}

// A colour of the current theme.
inline QColor themeColour(const char *name)
{
    return StyleHelper::ThemeColor(QString::fromLatin1(name));
}

// An analysis of no record: its lists are the test's to fill. One segment
// from 0, so the analysis window starts at the first accepted interval.
inline std::unique_ptr<Experiment> bareExperiment()
{
    auto experiment = std::make_unique<Experiment>(QString(), false);
    experiment->segments = {{QStringLiteral("S"), 0}};
    return experiment;
}

// The accepted intervals (ms) of a bare analysis, in the unit and as the
// marked list (a negative value rejected): what the analysis would derive.
inline void setIntervals(Experiment &experiment, const QList<int> &marked,
                         KavrolinthCommon::DimensionRR unit = KavrolinthCommon::MS)
{
    experiment.rrMarked = marked;
    experiment.rrMarkedInUnit.clear();
    experiment.rrValid.clear();
    experiment.rrValidInUnit.clear();
    for (int value : marked) {
        const int inUnit = int(KavrolinthCommon::toDimension(float(value), unit));
        experiment.rrMarkedInUnit.append(inUnit);
        if (value > 0) {
            experiment.rrValid.append(value);
            experiment.rrValidInUnit.append(inUnit);
        }
    }
}

// MIT-BIH record 100 copied into folder and analysed as the records page
// opens a record (auto-save off), in unit. Null when it cannot be opened.
inline std::unique_ptr<Experiment> openRecord100(const QString &folder, KavrolinthCommon::DimensionRR unit)
{
    const QString record = QDir(folder).filePath(QStringLiteral("mitdb-100.edf"));
    if (!QFile::exists(record) && !QFile::copy(sharedDataPath(QStringLiteral("ecg/mitdb-100.edf")), record))
        return nullptr;
    auto experiment = std::make_unique<Experiment>(record, false);
    if (!experiment->dataProvider()->isValid() || !experiment->reload())
        return nullptr;
    KavrolinthCommon::CurrentDimensionRR = unit;
    experiment->recalculate(unit);
    return experiment;
}

// The widget as it paints itself (its own paintEvent only, no children), on
// an opaque background so that colours compare directly.
inline QImage paintedImage(QWidget *widget, const QColor &under = Qt::white)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(under);
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The smallest rectangle inside area holding every pixel that differs from
// the background by more than the tolerance in a channel; empty for none.
inline QRect inkBounds(const QImage &image, const QRect &area, const QColor &background, int tolerance = 40)
{
    QRect bounds;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - background.red()) > tolerance || qAbs(c.green() - background.green()) > tolerance
                || qAbs(c.blue() - background.blue()) > tolerance)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace kavtest
