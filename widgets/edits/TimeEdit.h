#pragma once

#include <QTime>
#include <QTimeEdit>

// A position inside a record as a time editor. The display format follows the
// largest time it may show, and the arrows move the section under the cursor
// by a fixed amount (100 ms, 1 s, 1 min, 1 h) without running below zero or
// past the maximum.
//
// The editor works on a time of day, so it can show at most 23:59:59.999
// (maximumMs()); a longer maximum is held at that limit, which callers can
// read back and state to the user.
class TimeEdit : public QTimeEdit
{
    Q_OBJECT
public:
    // The largest time the editor can hold, in milliseconds.
    static constexpr int maximumMs() { return 24 * 3600 * 1000 - 1; }

    explicit TimeEdit(QWidget *parent = nullptr);

    // Format "ss", ".zzz" appended with withMs, "mm:" in front for any maximum
    // above 0, "hh:" in front of that above one hour; the maximum time is maxMs
    // (negative counts as 0, beyond maximumMs() as maximumMs()).
    void setMaxMsAndAutoFormat(int maxMs, bool withMs);
    // The same for a time of day; an invalid time counts as 0 ms.
    void setMaxTimeAndAutoFormat(QTime time, bool withMs);

    void stepBy(int steps) override;
};
