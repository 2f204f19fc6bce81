#include <QtTest>

#include "ShownText.h"

#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace {

const QChar kEllipsis(0x2026);

} // namespace

// What the records tree shows of a subject or a comment of any length.
class tst_ShownText : public QObject
{
    Q_OBJECT
private slots:
    void firstLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one line") << "rest, sitting" << "rest, sitting";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("lines") << "rest\nthen a walk" << QString("rest") + kEllipsis;
        QTest::newRow("lines ended by CR LF") << "rest\r\nthen a walk" << QString("rest") + kEllipsis;
        QTest::newRow("blank lines before") << "\n  \r\nrest\nwalk" << QString("rest") + kEllipsis;
        QTest::newRow("blank lines after") << "rest\n\n  \n" << "rest";
        QTest::newRow("blank only") << "\n \n" << "";
        QTest::newRow("paragraph separator") << QString("rest") + QChar(0x2029) + "walk" << QString("rest") + kEllipsis;
        const QString line(ShownText::kKeptCharacters + 10, QLatin1Char('x'));
        QTest::newRow("a line longer than kept")
            << line << QString(ShownText::kKeptCharacters, QLatin1Char('x')) + kEllipsis;
        // A character of two code units is never cut in half: after "a" the
        // cut at kKeptCharacters would fall between the two halves of one.
        QString pairs;
        while (pairs.size() < ShownText::kKeptCharacters + 4)
            pairs += QString::fromUcs4(U"\U0001F600");
        QTest::newRow("characters of two code units")
            << QString("a") + pairs << QString("a") + pairs.left(ShownText::kKeptCharacters - 2) + kEllipsis;
    }

    void firstLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ShownText::firstLine(text), shown);
    }

    // The beginning of a text of any length; a tooltip of a few lines of it.
    void keptAndTooltip()
    {
        QString document;
        for (int line = 1; document.size() < 5 * 1024 * 1024; ++line)
            document += QString("line %1 of a document pasted into the comment\n").arg(line);
        const QString kept = ShownText::kept(document);
        QCOMPARE(kept.size(), ShownText::kKeptCharacters + 1);
        QVERIFY(kept.endsWith(kEllipsis) && document.startsWith(kept.chopped(1)));
        QCOMPARE(ShownText::kept("rest"), QString("rest"));

        const QString tip = ShownText::tooltip(kept);
        QCOMPARE(tip.count('\n'), ShownText::kTooltipLines - 1);
        QVERIFY(tip.startsWith("line 1 of") && tip.endsWith(kEllipsis));
        QVERIFY(tip.size() <= ShownText::kTooltipCharacters + 1);
        const QString longLine(5000, QLatin1Char('y'));
        QCOMPARE(ShownText::tooltip(longLine).size(), ShownText::kTooltipCharacters + 1);
        QCOMPARE(ShownText::tooltip("rest\nwalk\n"), QString("rest\nwalk\n"));
    }

    // A tooltip of a long subject or comment shows the part of it that fits
    // the screen, ending in an ellipsis where it was cut.
    void tooltipFitsTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("a short note") << QStringLiteral("rest, then a walk") << false;
        QTest::newRow("one long line") << QStringLiteral("word ").repeated(1000) << true;
        QTest::newRow("many short lines") << QStringLiteral("a line of notes\n").repeated(300) << true;
        QTest::newRow("long lines") << (QStringLiteral("word ").repeated(40) + QStringLiteral("\n")).repeated(25)
                                    << true;
    }
    void tooltipFitsTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        // A small screen for the font: twelve of its lines high.
        const QSize room(1280, QFontMetrics(QToolTip::font()).lineSpacing() * 12);
        const QString tip = ShownText::tooltipText(text, QToolTip::font(), room);
        // Laid out as a tooltip lays out its text.
        QLabel label;
        label.setFont(QToolTip::font());
        label.setWordWrap(Qt::mightBeRichText(tip));
        label.setText(tip);
        const QSize size = label.sizeHint();
        QVERIFY2(size.height() <= room.height() && size.width() <= room.width(),
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        QTextDocument document;
        document.setHtml(tip);
        const QString shown = document.toPlainText();
        QCOMPARE(shown.endsWith(kEllipsis), cut);
        const QString part = cut ? shown.chopped(1) : shown;
        QVERIFY(part.size() > 10);
        QCOMPARE(part.simplified(), text.left(part.size()).simplified());
    }
};

QTEST_MAIN(tst_ShownText)
#include "tst_ShownText.moc"
