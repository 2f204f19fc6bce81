/*
 * Derives the display format and the upper limit from one maximum, and steps the time as a single
 * millisecond count instead of section by section. A step can therefore carry: one second up from
 * 00:59 gives 01:00.
 */
#include "TimeEdit.h"

TimeEdit::TimeEdit(QWidget *parent)
    : QTimeEdit(parent)
{
    setWrapping(true);
}

void TimeEdit::setMaxMsAndAutoFormat(int maxMs, bool withMs)
{
    // Clamping comes first because the format is chosen from the clamped value: 90000 with
    // milliseconds gives "mm:ss.zzz", a negative maximum plain seconds.
    maxMs = qBound(0, maxMs, maximumMs());
    QString format = QStringLiteral("ss");
    if (withMs)
        format += QStringLiteral(".zzz");
    if (maxMs > 0)
        format.prepend(QStringLiteral("mm:"));
    if (maxMs > 3600 * 1000)
        format.prepend(QStringLiteral("hh:"));
    // A time-only format resets a range whose maximum is not above its
    // minimum to the whole day, so the format goes first.
    setDisplayFormat(format);
    setMaximumTime(QTime::fromMSecsSinceStartOfDay(maxMs));
}

void TimeEdit::setMaxTimeAndAutoFormat(QTime time, bool withMs)
{
    setMaxMsAndAutoFormat(time.isValid() ? time.msecsSinceStartOfDay() : 0, withMs);
}

void TimeEdit::stepBy(int steps)
{
    // 64 bits, since 1000 hour steps already exceed an int. A section not listed below keeps the
    // step at 0.
    qint64 stepMs = 0;
    switch (currentSection()) {
    case MSecSection:
        stepMs = 100;
        break;
    case SecondSection:
        stepMs = 1000;
        break;
    case MinuteSection:
        stepMs = 60 * 1000;
        break;
    case HourSection:
        stepMs = 3600 * 1000;
        break;
    default:
        break;
    }
    const qint64 current = time().msecsSinceStartOfDay();
    const qint64 wanted = current + stepMs * steps;
    if (wanted <= 0) {
        setTime(QTime(0, 0));
        return;
    }
    const qint64 next = qMin<qint64>(wanted, maximumTime().msecsSinceStartOfDay());
    if (next == current)
        return;
    setTime(QTime::fromMSecsSinceStartOfDay(int(next)));
}
