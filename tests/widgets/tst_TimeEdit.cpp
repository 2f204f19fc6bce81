/*
 * Checks how TimeEdit derives its display format and maximum from a length of time, how stepping
 * stops at both ends of that range, and that the line and text edit adapters signal focus and size
 * changes. In the stepping tests the maximum is set first, since it decides which sections can be
 * stepped, then the time, then the section.
 */
#include <QtTest>

#include "LineEditAdapter.h"
#include "TextEditAdapter.h"
#include "TimeEdit.h"

#include <QFocusEvent>

class tst_TimeEdit : public QObject
{
    Q_OBJECT
private slots:
    void format_data();
    void format();
    void invalidMaximumTimeCountsAsZero();
    void stepping_data();
    void stepping();
    void stepAtMaximumEmitsNothing();
    void adaptersReportAfterTheBase();
};

void tst_TimeEdit::format_data()
{
    QTest::addColumn<int>("maxMs");
    QTest::addColumn<bool>("withMs");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("maximum");

    QTest::newRow("zero") << 0 << false << "ss" << 0;
    QTest::newRow("under a minute shows minutes") << 45000 << true << "mm:ss.zzz" << 45000;
    // One millisecond decides: 3600000 stays with minutes, 3600001 brings in hours.
    QTest::newRow("exactly an hour") << 3600000 << true << "mm:ss.zzz" << 3600000;
    QTest::newRow("over an hour") << 3600001 << false << "hh:mm:ss" << 3600001;
    QTest::newRow("negative") << -5 << true << "ss.zzz" << 0;
    // A record longer than a day: held at the last time the editor can show
    // instead of an invalid maximum that would leave the old one in place.
    QTest::newRow("30 hours") << 30 * 3600000 << true << "hh:mm:ss.zzz" << TimeEdit::maximumMs();
}

void tst_TimeEdit::format()
{
    QFETCH(int, maxMs);
    QFETCH(bool, withMs);
    QFETCH(QString, format);
    QFETCH(int, maximum);

    TimeEdit edit;
    // A maximum of one second is set first, so a call that failed to set a new one would show as
    // 1000.
    edit.setMaximumTime(QTime(0, 0, 1));
    edit.setMaxMsAndAutoFormat(maxMs, withMs);
    QCOMPARE(edit.displayFormat(), format);
    QCOMPARE(edit.maximumTime().msecsSinceStartOfDay(), maximum);
    QVERIFY(edit.wrapping());
}

void tst_TimeEdit::invalidMaximumTimeCountsAsZero()
{
    TimeEdit edit;
    // Starts from a valid 1:30, so the later ss and 0:00 cannot be left over from a new editor;
    // QTime() is an invalid time.
    edit.setMaxTimeAndAutoFormat(QTime(0, 1, 30), true);
    QCOMPARE(edit.displayFormat(), QString("mm:ss.zzz"));
    edit.setMaxTimeAndAutoFormat(QTime(), false);
    QCOMPARE(edit.displayFormat(), QString("ss"));
    QCOMPARE(edit.maximumTime(), QTime(0, 0));
}

void tst_TimeEdit::stepping_data()
{
    QTest::addColumn<int>("maxMs");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QTime>("expected");

    // 90000 ms is 1:30. One second on from 1:29.500 would be 1:30.500 and is held at 1:30.000; in
    // the next row 300 ms less five steps of 100 would be -200 and is held at 0.
    QTest::newRow("second up stops at the maximum") << 90000 << QTime(0, 1, 29, 500)
                                                    << int(QDateTimeEdit::SecondSection) << 1 << QTime(0, 1, 30);
    QTest::newRow("milliseconds down stop at zero") << 90000 << QTime(0, 0, 0, 300)
                                                    << int(QDateTimeEdit::MSecSection) << -5 << QTime(0, 0);
    QTest::newRow("milliseconds move by 100") << 90000 << QTime(0, 0, 1, 0) << int(QDateTimeEdit::MSecSection)
                                              << 1 << QTime(0, 0, 1, 100);
    QTest::newRow("minutes") << 600000 << QTime(0, 1, 0) << int(QDateTimeEdit::MinuteSection) << 2
                             << QTime(0, 3, 0);
    // 7200001 ms is just over two hours, so the hour section exists.
    QTest::newRow("hours down to zero") << 7200001 << QTime(0, 30, 0) << int(QDateTimeEdit::HourSection) << -1
                                        << QTime(0, 0);
    QTest::newRow("hours up") << 7200001 << QTime(0, 30, 0) << int(QDateTimeEdit::HourSection) << 1
                              << QTime(1, 30, 0);
}

void tst_TimeEdit::stepping()
{
    QFETCH(int, maxMs);
    QFETCH(QTime, start);
    QFETCH(int, section);
    QFETCH(int, steps);
    QFETCH(QTime, expected);

    TimeEdit edit;
    edit.setMaxMsAndAutoFormat(maxMs, true);
    edit.setTime(start);
    edit.setCurrentSection(QDateTimeEdit::Section(section));
    // Makes sure the section is in the display format; otherwise the step would not act on the one
    // the row names.
    QCOMPARE(edit.currentSection(), QDateTimeEdit::Section(section));
    edit.stepBy(steps);
    QCOMPARE(edit.time(), expected);
}

void tst_TimeEdit::stepAtMaximumEmitsNothing()
{
    TimeEdit edit;
    edit.setMaxMsAndAutoFormat(90000, true);
    edit.setTime(QTime(0, 1, 30));
    edit.setCurrentSection(QDateTimeEdit::SecondSection);
    // Made after the setup, so that only the step itself is watched.
    QSignalSpy changed(&edit, &QTimeEdit::timeChanged);
    edit.stepBy(1);
    QCOMPARE(edit.time(), QTime(0, 1, 30));
    QCOMPARE(changed.count(), 0);
}

void tst_TimeEdit::adaptersReportAfterTheBase()
{
    LineEditAdapter line;
    TextEditAdapter text(QStringLiteral("start"));
    QCOMPARE(text.toPlainText(), QString("start"));

    QSignalSpy lineGained(&line, &LineEditAdapter::focusGained);
    QSignalSpy lineLost(&line, &LineEditAdapter::focusLost);
    QSignalSpy textGained(&text, &TextEditAdapter::focusGained);
    QSignalSpy textLost(&text, &TextEditAdapter::focusLost);
    QSignalSpy resized(&text, &TextEditAdapter::resized);

    // Sent straight to the widgets, so neither has to be in an active window.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&line, &in);
    QApplication::sendEvent(&line, &out);
    QApplication::sendEvent(&text, &in);
    QApplication::sendEvent(&text, &out);
    text.resize(200, 100);
    text.show();
    QTRY_VERIFY(resized.count() >= 1);
    // The number of resize events that showing the widget brings is not fixed, so the second
    // resize is checked against the count so far.
    const int before = resized.count();
    text.resize(300, 150);
    QTRY_VERIFY(resized.count() > before);

    QCOMPARE(lineGained.count(), 1);
    QCOMPARE(lineLost.count(), 1);
    QCOMPARE(textGained.count(), 1);
    QCOMPARE(textLost.count(), 1);
}

QTEST_MAIN(tst_TimeEdit)
#include "tst_TimeEdit.moc"
