#include <QtTest>

#include "ShownText.h"
#include "WidgetTestSupport.h"

#include <QLabel>
#include <QScreen>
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
        // Cut after a word, the ellipsis follows the word.
        QCOMPARE(ShownText::tooltip(QStringLiteral("note ").repeated(1000)),
                 QStringLiteral("note ").repeated(200).trimmed() + kEllipsis);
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
        // Its lines are broken where spaces were.
        QVERIFY2(squeezed(text).startsWith(squeezed(part)), qPrintable(part.left(200)));
    }

    // A word longer than a line starts on the line it follows, which it
    // fills: the caption and the beginning of a subject of one word stand
    // together. Shorter words still go whole to the next line.
    void aLongWordStartsWhereItFollows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("together");
        QTest::newRow("a caption and one long word")
            << "Subject: " + QString(5000, QLatin1Char('S')) << "Subject: SSSSSSSSSS";
        QTest::newRow("words, then a long word")
            << "rest after a walk " + QString(300, QLatin1Char('x')) << "walk xxxxxxxxxx";
        QTest::newRow("two long words") << QString(150, QLatin1Char('x')) + " " + QString(150, QLatin1Char('y'))
                                        << "xxxxx yyyyy";
        QTest::newRow("words only") << QStringLiteral("word ").repeated(40) << "word word word";
    }
    void aLongWordStartsWhereItFollows()
    {
        QFETCH(QString, text);
        QFETCH(QString, together);
        const QFont font = QToolTip::font();
        const QString tip = ShownText::tooltipText(text, font, QSize(1280, 720));
        QTextDocument document;
        document.setHtml(tip);
        const QStringList lines =
            document.toPlainText().split(QRegularExpression(QStringLiteral("[\\n\\x{2028}]")));
        QVERIFY2(lines.size() > 1, qPrintable(lines.join('|')));
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                             [&](const QString &line) { return line.contains(together); }),
                 qPrintable(lines.join('|')));
        // Short words are never broken.
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (std::all_of(words.cbegin(), words.cend(), [](const QString &word) { return word.size() < 20; })) {
            for (const QString &line : lines) {
                for (const QString &part : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    QVERIFY2(words.contains(part), qPrintable(line));
            }
        }
        const QFontMetricsF metrics(font);
        // Each line but the last holds what the next one begins with where
        // there was room: no line is left short before a word that fills
        // lines of its own.
        qreal lineWidth = 0;
        for (const QString &line : lines)
            lineWidth = std::max(lineWidth, metrics.horizontalAdvance(line));
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QString next = lines.at(i + 1).section(QLatin1Char(' '), 0, 0);
            const bool nextFills = metrics.horizontalAdvance(next) >= lineWidth * 0.9;
            if (nextFills)
                QVERIFY2(metrics.horizontalAdvance(lines.at(i)) >= lineWidth * 0.9, qPrintable(lines.at(i)));
        }
    }

    // A tooltip of one or two texts of any length, shown by the toolkit at a
    // widget, the middle or the corner of the screen: the whole tooltip is on
    // the screen and never over the pointer, each text's beginning in it,
    // shortened ones ending in an ellipsis, and a word longer than a line is
    // broken, not let run off.
    void shownTooltipStaysOnTheScreen_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("cut");
        const QString words = QStringLiteral("word ").repeated(1000);
        QTest::newRow("a short note") << QStringList{"rest, then a walk"} << false;
        QTest::newRow("two texts of 5000 characters")
            << QStringList{"Subject: " + words, "Comment: " + QStringLiteral("note ").repeated(1000)} << true;
        QTest::newRow("a short subject, a long comment") << QStringList{"Subject: Ann", "Comment: " + words} << true;
        QTest::newRow("one long word") << QStringList{QString(5000, QLatin1Char('x'))} << true;
        QTest::newRow("a word of 200 characters") << QStringList{QString(200, QLatin1Char('y'))} << false;
        QTest::newRow("many short lines")
            << QStringList{"Subject: " + QStringLiteral("a line\n").repeated(300), "Comment: b\nc"} << true;
        QTest::newRow("markup is text") << QStringList{"<b>bold</b> & more"} << false;
    }
    void shownTooltipStaysOnTheScreen()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, cut);
        QWidget owner;
        owner.resize(200, 100);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const QRect screen = owner.screen()->availableGeometry();
        for (const QPoint &at : {owner.mapToGlobal(owner.rect().center()), screen.center(),
                                  screen.bottomRight() - QPoint(4, 4)}) {
            const QString tip = ShownText::tooltipText(texts, &owner, at);
            QToolTip::showText(at, tip, &owner);
            QWidget *label = nullptr;
            QTRY_VERIFY((label = kavtest::shownTooltipLabel()));
            QString where;
            QVERIFY2(kavtest::tooltipOnScreen(label, &where), qPrintable(where));
            // Never over the pointer, where it would be hidden at once.
            QVERIFY2(!QRect(label->pos(), label->size()).contains(at),
                     qPrintable(QStringLiteral("%1 x %2 at %3,%4 over %5,%6")
                                    .arg(label->width()).arg(label->height()).arg(label->x()).arg(label->y())
                                    .arg(at.x()).arg(at.y())));
            QTextDocument document;
            document.setHtml(tip);
            const QString shown = document.toPlainText();
            QCOMPARE(shown.contains(kEllipsis), cut);
            // Every text's beginning, as it runs (where its lines are broken aside).
            for (const QString &text : texts)
                QVERIFY2(squeezed(shown).contains(squeezed(text.left(40))), qPrintable(text.left(40)));
            QToolTip::hideText();
            QTRY_VERIFY(!kavtest::shownTooltipLabel());
        }
    }

private:
    static QString squeezed(QString text)
    {
        text.removeIf([](QChar c) { return c.isSpace(); });
        return text;
    }
};

QTEST_MAIN(tst_ShownText)
#include "tst_ShownText.moc"
