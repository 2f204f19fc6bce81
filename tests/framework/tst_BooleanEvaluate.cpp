/*
 * Checks BooleanEvaluate, which turns a text formula into a truth value, through its built-in self
 * test and two data tables. The self test prints its findings as debug messages, so a temporary
 * message handler gathers them in a shared list for checking. The tables give each formula to a
 * fresh evaluator: one holds formulas with their expected truth value, the other formulas that
 * must fail with an exact message.
 */
#include <QtTest>

#include "BooleanEvaluate.h"

namespace {

// At namespace level because a Qt message handler is a plain function and cannot carry state of
// its own.
QStringList capturedLines;

// While installed, this replaces normal output, so messages of other types such as warnings are
// dropped.
void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        capturedLines.append(message);
}

} // namespace

class tst_BooleanEvaluate : public QObject
{
    Q_OBJECT
private slots:
    void selfTestReportsEveryConditionInOrder()
    {
        // The list outlives a single run of the test, so lines left from before must go first.
        capturedLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureDebug);
        const bool passed = testBooleanEvaluate();
        // Restored before the first check, because a failing QVERIFY returns from the function at
        // once and would leave the capturing handler installed.
        qInstallMessageHandler(previous);

        QVERIFY2(passed, qPrintable(capturedLines.join(QLatin1Char('\n'))));
        QVERIFY(!capturedLines.isEmpty());
        QStringList formulas;
        for (const QString &line : capturedLines) {
            QVERIFY2(line.startsWith(QLatin1String("CORRECT ")), qPrintable(line));
            QVERIFY2(line.endsWith(QLatin1String(" -> 1")), qPrintable(line));
            // Cuts the bare formula out of a line: "CORRECT (2 > 2)!=true = 1 -> 1" first loses
            // its leading word, then everything from the first " = " on, leaving "(2 > 2)!=true".
            // The "!=" does not split it, having no blanks around it.
            formulas.append(line.section(QLatin1Char(' '), 1).section(QLatin1String(" = "), 0, 0));
        }
        QStringList sorted = formulas;
        sorted.sort();
        // Compared with a sorted copy, so the self test has to report its formulas in ascending
        // string order.
        QCOMPARE(formulas, sorted);
        QVERIFY(capturedLines.contains(QStringLiteral("CORRECT (2 > 2)!=true = 1 -> 1")));
        QVERIFY(capturedLines.contains(QStringLiteral("CORRECT !true = 0 -> 1")));
    }

    void conditions_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("expected");
        QTest::newRow("signed operand") << "-1<0" << true;
        QTest::newRow("negated number") << "!1" << false;
        QTest::newRow("negated zero") << "!0" << true;
        // Differs from C++, where !-3 is false.
        QTest::newRow("negated negative") << "!-3" << true;
        QTest::newRow("second bang reads as zero") << "!!true" << true;
        // 2-12+5 is -5, which is below 0.
        QTest::newRow("arithmetic before comparison") << "2-3*4+5<0" << true;
        QTest::newRow("sum compared") << "1+1==3" << false;
        // Read as false&&(true||true), which is false. Grouping from the left, or giving &&
        // precedence, would yield true.
        QTest::newRow("lowest level groups right") << "false&&true||true" << false;
        // Read as 1<(2==1), so 1<0. From the left it would be 1==1 and true.
        QTest::newRow("comparisons group right") << "1<2==1" << false;
        QTest::newRow("brackets regroup") << "(false&&true)||true" << true;
        // (8-2)-1 is 5; grouping from the right would give 7.
        QTest::newRow("arithmetic groups left") << "8-2-1==5" << true;
        // (8/2)/2 is 2; grouping from the right would give 8.
        QTest::newRow("division groups left") << "8/2/2==2" << true;
        QTest::newRow("value as condition") << "2*3-6" << false;
        QTest::newRow("lone two-letter operand") << "ab" << false;
        QTest::newRow("lone long operand") << "abc" << false;
        // Accepted although abc is no known name, while the shorter "ab<1" is among the failures
        // below.
        QTest::newRow("long operand not checked") << "abc<1" << true;
        QTest::newRow("not-a-number differs") << "nan!=nan" << true;
        QTest::newRow("not-a-number is true") << "nan*2" << true;
        QTest::newRow("spaces ignored") << " 1 <= 2 && 3 >= 3 " << true;
        // Two groups with no operator between them are accepted, and the result follows the 1, not
        // the 0.
        QTest::newRow("juxtaposed bracket") << "(0)(1)" << true;
        QTest::newRow("infinity by name") << "inf>1e300" << true;
        QTest::newRow("exponent form") << "1e3==1000" << true;
        // Below the smallest double: 0.
        QTest::newRow("decimal too small")
            << QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1<0.5") << true;
    }
    void conditions()
    {
        QFETCH(QString, formula);
        QFETCH(bool, expected);
        BooleanEvaluate evaluate;
        // Starts false so that a successful calculation has to set it.
        bool ok = false;
        const bool value = evaluate.makeCalculate(formula, ok);
        QVERIFY2(ok, qPrintable(evaluate.getErrorString()));
        QCOMPARE(value, expected);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        // The missing closing bracket is reported as an unknown symbol, not as a bracket error; a
        // missing opening one has its own message.
        QTest::newRow("unclosed bracket") << "(1<2" << "BooleanEvaluate::isZnak unknown symbols";
        QTest::newRow("unopened bracket")
            << "1<2)" << "BooleanEvaluate::processBackBrace front brace not found";
        QTest::newRow("trailing logical")
            << "1&&" << "BooleanEvaluate::takeLastSymbols last symbols is empty";
        QTest::newRow("trailing comparison")
            << "1<" << "BooleanEvaluate::takeLastSymbols last symbols is empty";
        QTest::newRow("trailing sign")
            << "1<-" << "BooleanEvaluate::takeLastSymbols last symbols is empty";
        QTest::newRow("division by zero") << "1/0>0" << "BooleanEvaluate::calc division by zero";
        QTest::newRow("short unknown operand") << "ab<1" << "BooleanEvaluate::isZnak unknown symbols";
        QTest::newRow("leading plus") << "+1>0" << "BooleanEvaluate::parce incorrect data";
        QTest::newRow("missing operand") << "1<>2" << "BooleanEvaluate::takeLastValue stack is empty";
        QTest::newRow("empty") << "" << "BooleanEvaluate::takeLastValue stack is empty";
        QTest::newRow("two points") << "1.1.1>0" << "BooleanEvaluate::addValue malformed number";
        QTest::newRow("number then letters") << "!2x" << "BooleanEvaluate::addValue malformed number";
        // The largest double is about 1.8e308, so the literal itself does not fit.
        QTest::newRow("number too large") << "1e999>0" << "BooleanEvaluate::addValue number out of range";
        // Each factor fits a double, but the product 1e600 does not.
        QTest::newRow("product too large") << "1e300*1e300>0" << "BooleanEvaluate::calc result out of range";
    }
    void failures()
    {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        BooleanEvaluate evaluate;
        // Starts true so that the failure has to clear it.
        bool ok = true;
        QVERIFY(!evaluate.makeCalculate(formula, ok));
        QVERIFY(!ok);
        QCOMPARE(evaluate.getErrorString(), message);

        // Usable again afterwards, and a copy keeps the message.
        const BooleanEvaluate copy(evaluate);
        QVERIFY(evaluate.makeCalculate(QStringLiteral("1<2"), ok));
        QVERIFY(ok);
        // The copy was taken before the successful calculation, so it must still hold the
        // failure's message.
        QCOMPARE(copy.getErrorString(), message);
    }
};

QTEST_APPLESS_MAIN(tst_BooleanEvaluate)
#include "tst_BooleanEvaluate.moc"
