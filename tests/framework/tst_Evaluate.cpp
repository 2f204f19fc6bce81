/*
 * Checks Evaluate, which calculates arithmetic formulas given as text, with or without variables.
 * Tables cover values and failures, each row on a fresh object. The variable tests follow the
 * longer path: makeAnalyzeFormula remembers a formula and lists its names, setVariablesValue fills
 * them in, isReady tells when none is missing, and makeCalculate without a text then works out the
 * remembered formula. State that must survive or vanish between calls is checked by reusing one
 * object.
 */
#include <QtTest>

#include "Evaluate.h"

class tst_Evaluate : public QObject
{
    Q_OBJECT
private slots:
    void selfTest()
    {
        QVERIFY(testEvaluate());
    }

    void values_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("value");
        QTest::newRow("precedence") << "2-3*4+5" << -5.0;
        QTest::newRow("product chain") << "2*3*4*5" << 120.0;
        // (8-2)-1 is 5; grouping from the right would give 7.
        QTest::newRow("minus groups left") << "8-2-1" << 5.0;
        QTest::newRow("division groups left") << "8/2/2" << 2.0;
        QTest::newRow("signed operands") << "-2/-2" << 1.0;
        // The bracket gives -6 and the product -12, so 66-(-12) is 78.
        QTest::newRow("sign after bracket") << "11*6-(-10+4)*2" << 78.0;
        QTest::newRow("spaces ignored") << " 1 + 2 " << 3.0;
        QTest::newRow("decimal point") << "0.5*3" << 1.5;
        // Intermediate results keep six significant digits; a lone number does not.
        QTest::newRow("rounded intermediate") << "1234567+1" << 1234570.0;
        QTest::newRow("lone number exact") << "1234567" << 1234567.0;
        // 1/3 is cut to 0.333333 before the multiplication, hence 0.999999 and not 1.
        QTest::newRow("third of one") << "1/3*3" << 0.999999;
        // Values that no operator joins stay below the top.
        QTest::newRow("juxtaposed bracket") << "2(3)" << 3.0;
        // Below the smallest double: 0, as the C library reads it.
        const QString tiny = QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QLatin1Char('1');
        // The value is 1e-401, while the smallest positive double is about 4.9e-324.
        QTest::newRow("decimal too small") << tiny << 0.0;
        QTest::newRow("decimal too small, in a product") << tiny + QStringLiteral("*5+1") << 1.0;
    }
    void values()
    {
        QFETCH(QString, formula);
        QFETCH(double, value);
        Evaluate evaluate;
        bool ok = false;
        const double result = evaluate.makeCalculate(formula, ok);
        QVERIFY2(ok, qPrintable(evaluate.getErrorString()));
        // QCOMPARE allows doubles a tiny relative difference, which shrinks to nothing when 0 is
        // expected.
        QCOMPARE(result, value);
        QVERIFY(evaluate.getErrorString().isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        QTest::newRow("division by zero") << "5/0" << "Evaluate::calc division by zero";
        // The divisor becomes zero only once the bracket has been worked out.
        QTest::newRow("division by zero result") << "5/(2-2)" << "Evaluate::calc division by zero";
        QTest::newRow("unclosed bracket") << "(2+3" << "Evaluate::isZnak unknown symbols";
        QTest::newRow("lone point") << "2+." << "Evaluate::isZnak unknown symbols";
        // A minus sign can belong to a number, as in "-2/-2" above, but not to a bracket.
        QTest::newRow("sign before bracket") << "-(2)" << "Evaluate::isZnak unknown symbols";
        QTest::newRow("unopened bracket") << "2+3)"
                                          << "Evaluate::processBackBrace front brace not found";
        QTest::newRow("trailing operator") << "2+" << "Evaluate::takeLastSymbols last symbols is empty";
        QTest::newRow("trailing bracket") << "2*(" << "Evaluate::takeLastSymbols last symbols is empty";
        QTest::newRow("leading plus") << "+2" << "Evaluate::parce incorrect data";
        QTest::newRow("plus after leading bracket") << "(+2)" << "Evaluate::parce incorrect data";
        QTest::newRow("unknown variable") << "2*x" << "Evaluate::addValue Unknown variable";
        // Unlike BooleanEvaluate, the exponent form is not read as a number here but taken for a
        // variable name.
        QTest::newRow("exponent form") << "1e5" << "Evaluate::addValue Unknown variable";
        QTest::newRow("empty") << "" << "Evaluate::takeLastValue stack is empty";
        QTest::newRow("empty brackets") << "()" << "Evaluate::takeLastValue stack is empty";
        QTest::newRow("two points") << "1.1.1" << "Evaluate::addValue malformed number";
        QTest::newRow("two points after an operator") << "2*1.2.3" << "Evaluate::addValue malformed number";
        // 400 nines are close to 1e400, beyond the largest double of about 1.8e308.
        const QString huge = QString(400, QLatin1Char('9'));
        QTest::newRow("number too large") << huge << "Evaluate::addValue number out of range";
        // 1e300 fits a double, so it is the product 1e600 that goes out of range.
        const QString large = QStringLiteral("1") + QString(300, QLatin1Char('0'));
        QTest::newRow("product too large") << large + QLatin1Char('*') + large
                                           << "Evaluate::calc result out of range";
    }
    void failures()
    {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        Evaluate evaluate;
        bool ok = true;
        // A failure returns 0, which is also a valid result, so callers have to look at ok to tell
        // them apart.
        QCOMPARE(evaluate.makeCalculate(formula, ok), 0.0);
        QVERIFY(!ok);
        QCOMPARE(evaluate.getErrorString(), message);

        // The object stays usable and keeps the message until the next failure.
        QCOMPARE(evaluate.makeCalculate(QStringLiteral("1+1"), ok), 2.0);
        QVERIFY(ok);
        QCOMPARE(evaluate.getErrorString(), message);
    }

    void variables()
    {
        Evaluate evaluate;
        QList<QString> names;
        QVERIFY(evaluate.makeAnalyzeFormula(QStringLiteral("a*b+a"), names));
        // The name a occurs twice in the formula but is listed once.
        QCOMPARE(names, (QList<QString>{"a", "b"}));
        QVERIFY(!evaluate.isReady());

        bool ok = true;
        // Works on the analysed formula; the message names a, the first variable without a value.
        evaluate.makeCalculate(ok);
        QVERIFY(!ok);
        QCOMPARE(evaluate.getErrorString(),
                 QStringLiteral("Evaluate::addValue uninitialized variable a"));

        QVERIFY(evaluate.setVariablesValue(QStringLiteral("a"), QStringLiteral("2")));
        QVERIFY(!evaluate.isReady());
        QVERIFY(evaluate.setVariablesValue(QStringLiteral("b"), QStringLiteral("3")));
        // A name outside the analysed formula is refused, and the readiness reached with a and b
        // is not affected.
        QVERIFY(!evaluate.setVariablesValue(QStringLiteral("c"), QStringLiteral("4")));
        QVERIFY(evaluate.isReady());
        // With a as 2 and b as 3, 2*3+2 is 8.
        QCOMPARE(evaluate.makeCalculate(ok), 8.0);
        QVERIFY(ok);
        // Another formula over the same variables.
        QCOMPARE(evaluate.makeCalculate(QStringLiteral("b-a"), ok), 1.0);
        QVERIFY(ok);

        // A copy carries the variables with it.
        Evaluate copy(evaluate);
        // Gives 8, not 1, so calculating "b-a" in between did not replace the remembered a*b+a.
        QCOMPARE(copy.makeCalculate(ok), 8.0);
        QVERIFY(ok);

        // The same text again: nothing is added and the values stay.
        names.clear();
        QVERIFY(evaluate.makeAnalyzeFormula(QStringLiteral("a*b+a"), names));
        // The list was emptied before the call, so it shows that repeating the same text adds no
        // names.
        QVERIFY(names.isEmpty());
        QCOMPARE(evaluate.makeCalculate(ok), 8.0);

        // Another text: the old variables are gone.
        QVERIFY(evaluate.makeAnalyzeFormula(QStringLiteral("a+c"), names));
        QCOMPARE(names, (QList<QString>{"a", "c"}));
        QVERIFY(!evaluate.isReady());
        // b had a value under the old formula, but is unknown since "a+c" was analysed.
        evaluate.makeCalculate(QStringLiteral("b"), ok);
        QVERIFY(!ok);
        QCOMPARE(evaluate.getErrorString(), QStringLiteral("Evaluate::addValue Unknown variable"));
    }

    void namesInByteOrder()
    {
        Evaluate evaluate;
        QList<QString> names{QStringLiteral("kept")};
        QVERIFY(evaluate.makeAnalyzeFormula(QStringLiteral("zeta+Beta*alpha-(-x)+2.5"), names));
        // Names are appended after what the list already holds. They sort by character code, so
        // '-' comes before capitals and capitals before small letters. The sign in "(-x)" is part
        // of the name, and the number 2.5 is left out.
        QCOMPARE(names, (QList<QString>{"kept", "-x", "Beta", "alpha", "zeta"}));
    }

    void noVariablesIsReady()
    {
        Evaluate evaluate;
        // With no formula analysed there is no variable missing a value, so a new object counts as
        // ready.
        QVERIFY(evaluate.isReady());
        QList<QString> names;
        QVERIFY(evaluate.makeAnalyzeFormula(QStringLiteral("1+2"), names));
        QVERIFY(names.isEmpty());
        QVERIFY(evaluate.isReady());
    }

    void elements()
    {
        Evaluate evaluate;
        QList<QString> list;
        // Before any analysis there are no elements to give, and the call reports that by
        // returning false.
        QVERIFY(!evaluate.getAllElements(list));

        QList<QString> names;
        QVERIFY(evaluate.makeAnalyzeFormula(QStringLiteral("2 * (a + 1)"), names));
        list = {QStringLiteral("before")};
        QVERIFY(evaluate.getAllElements(list));
        // Elements are appended in formula order without the blanks. Both brackets are followed by
        // an empty string, which code walking the list has to expect.
        QCOMPARE(list, (QList<QString>{"before", "2", "*", "(", "", "a", "+", "1", ")", ""}));
    }

    void failedAnalysisIsNotRemembered()
    {
        Evaluate evaluate;
        QList<QString> names;
        QVERIFY(!evaluate.makeAnalyzeFormula(QStringLiteral("a+"), names));
        QCOMPARE(evaluate.getErrorString(),
                 QStringLiteral("Evaluate::takeLastSymbols last symbols is empty"));
        // Asking again must not report the broken formula as analysed.
        QVERIFY(!evaluate.makeAnalyzeFormula(QStringLiteral("a+"), names));
        QVERIFY(!evaluate.makeAnalyzeFormula(QStringLiteral("+a"), names));
        // A different error replaces the message left by the earlier failure.
        QCOMPARE(evaluate.getErrorString(), QStringLiteral("Evaluate::parce incorrect data"));
    }
};

QTEST_APPLESS_MAIN(tst_Evaluate)
#include "tst_Evaluate.moc"
