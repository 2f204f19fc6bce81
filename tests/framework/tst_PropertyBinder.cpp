/*
 * Checks an object that ties a property of one QObject to a property of another, or to the result
 * of a method that is called again when listed properties change. NotifyString serves as the plain
 * end of a binding and Terms as the source with a method. A successful bind writes the target at
 * once, and later writes follow the notify signals. The tests also cover refused binds, replaced
 * bindings and the three orders of destruction: source first, target first and binder first.
 */
#include <QtTest>

#include "NotifyString.h"
#include "PropertyBinder.h"

// A source with two notifying numbers, one silent number and a method that
// combines them.
class Terms : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int a MEMBER m_a NOTIFY aChanged)
    Q_PROPERTY(int b MEMBER m_b NOTIFY bChanged)
    Q_PROPERTY(int silent MEMBER m_silent)
public:
    Q_INVOKABLE QString total() const { return QString::number(m_a + m_b + m_silent); }
    // Counts the calls of countedTotal(), so that a test can tell a call that still happens after
    // a binding ended from one that does not.
    int calls = 0;
    Q_INVOKABLE QString countedTotal()
    {
        ++calls;
        return total();
    }
signals:
    // The code that moc generates for MEMBER properties emits these when a write through
    // setProperty changes the value. The property named silent has no such signal, so nothing can
    // follow it.
    void aChanged();
    void bChanged();

private:
    int m_a = 1;
    int m_b = 2;
    int m_silent = 0;
};

class tst_PropertyBinder : public QObject
{
    Q_OBJECT
private slots:
    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("followsSource");
        QTest::addColumn<bool>("followsTarget");
        QTest::newRow("two way") << int(PropertyBinder::TwoWay) << true << true;
        QTest::newRow("one way") << int(PropertyBinder::OneWay) << true << false;
        QTest::newRow("one time") << int(PropertyBinder::OneTime) << false << false;
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, followsSource);
        QFETCH(bool, followsTarget);
        NotifyString source(QStringLiteral("initial"));
        NotifyString target;
        PropertyBinder binder;
        QVERIFY(binder.bind(&source, &target, QStringLiteral("Value"), QStringLiteral("Value"),
                            PropertyBinder::BindingMode(mode)));
        // Each mode copies the source value during bind. The modes differ just in what happens to
        // later changes.
        QCOMPARE(target.getValue(), QStringLiteral("initial"));

        source.setValue(QStringLiteral("from source"));
        QCOMPARE(target.getValue(), followsSource ? QStringLiteral("from source") : QStringLiteral("initial"));
        target.setValue(QStringLiteral("from target"));
        // Without a link back, the source keeps the text that was written to it directly a few
        // lines above, not the initial one.
        QCOMPARE(source.getValue(), followsTarget ? QStringLiteral("from target") : QStringLiteral("from source"));
    }

    // Each side is written once per change; the echo finds equal values.
    // (NotifyString announces every write, so a bounce would never end.)
    void twoWayDoesNotBounce()
    {
        NotifyString source(QStringLiteral("a"));
        NotifyString target;
        PropertyBinder binder;
        QVERIFY(binder.bind(&source, &target, QStringLiteral("Value"), QStringLiteral("Value"), PropertyBinder::TwoWay));
        // The spies are attached after bind, so the initial copy to the target is not counted.
        QSignalSpy sourceSpy(&source, &NotifyString::changedValue);
        QSignalSpy targetSpy(&target, &NotifyString::changedValue);
        // The source announces "b" and the binder writes it to the target, which announces it in
        // turn. The source already holds "b", so the binder stops there: one signal on each side.
        source.setValue(QStringLiteral("b"));
        QCOMPARE(sourceSpy.count(), 1);
        QCOMPARE(targetSpy.count(), 1);
        target.setValue(QStringLiteral("c"));
        QCOMPARE(sourceSpy.count(), 2);
        QCOMPARE(targetSpy.count(), 2);
        QCOMPARE(source.getValue(), QStringLiteral("c"));
    }

    void failedBindLeavesNoBinding_data()
    {
        QTest::addColumn<bool>("nullSource");
        QTest::addColumn<bool>("nullTarget");
        QTest::addColumn<QString>("sourceProperty");
        QTest::addColumn<QString>("targetProperty");
        QTest::newRow("null source") << true << false << "Value" << "Value";
        QTest::newRow("null target") << false << true << "Value" << "Value";
        QTest::newRow("empty source name") << false << false << "" << "Value";
        QTest::newRow("empty target name") << false << false << "Value" << "";
        // Property names are case-sensitive, so "value" does not match "Value".
        QTest::newRow("source lacks it") << false << false << "value" << "Value";
        QTest::newRow("target lacks it") << false << false << "Value" << "Valeu";
    }
    void failedBindLeavesNoBinding()
    {
        QFETCH(bool, nullSource);
        QFETCH(bool, nullTarget);
        QFETCH(QString, sourceProperty);
        QFETCH(QString, targetProperty);
        NotifyString source(QStringLiteral("a"));
        NotifyString target;
        PropertyBinder binder;
        // A working binding comes first, so the test shows that a refused bind also ends the one
        // before it. The target keeps the "a" it received here.
        QVERIFY(binder.bind(&source, &target, QStringLiteral("Value"), QStringLiteral("Value"), PropertyBinder::OneWay));
        QVERIFY(!binder.bind(nullSource ? nullptr : &source, nullTarget ? nullptr : &target, sourceProperty,
                             targetProperty, PropertyBinder::TwoWay));
        QVERIFY(!binder.isBound());
        source.setValue(QStringLiteral("changed"));
        QCOMPARE(target.getValue(), QStringLiteral("a"));
    }

    void rebindReplacesTheBinding()
    {
        NotifyString first(QStringLiteral("1"));
        NotifyString second(QStringLiteral("2"));
        NotifyString target;
        PropertyBinder binder;
        QVERIFY(binder.bind(&first, &target, QStringLiteral("Value"), QStringLiteral("Value"), PropertyBinder::OneWay));
        // The second bind ends the first one and copies "2" at once. The later write to the first
        // source must not reach the target.
        QVERIFY(binder.bind(&second, &target, QStringLiteral("Value"), QStringLiteral("Value"), PropertyBinder::OneWay));
        first.setValue(QStringLiteral("ignored"));
        QCOMPARE(target.getValue(), QStringLiteral("2"));
    }

    // Either bound object may die first; the binder must not reach it afterwards
    // (the sanitizer run checks the memory side).
    void destroyingAnObjectEndsThePropertyBinding()
    {
        PropertyBinder binder;
        // The object lives on the heap so that it can be deleted while the binder and the other
        // side still exist.
        auto *source = new NotifyString(QStringLiteral("a"));
        NotifyString target;
        QVERIFY(binder.bind(source, &target, QStringLiteral("Value"), QStringLiteral("Value"), PropertyBinder::TwoWay));
        delete source;
        QVERIFY(!binder.isBound());
        // In a two-way binding this write would be carried to the deleted source if the connection
        // had remained.
        target.setValue(QStringLiteral("after"));

        NotifyString otherSource;
        auto *otherTarget = new NotifyString;
        QVERIFY(binder.bind(&otherSource, otherTarget, QStringLiteral("Value"), QStringLiteral("Value"),
                            PropertyBinder::TwoWay));
        delete otherTarget;
        QVERIFY(!binder.isBound());
        otherSource.setValue(QStringLiteral("after"));
    }

    void methodBindingFollowsListedProperties()
    {
        Terms terms;
        NotifyString target;
        QSignalSpy targetSpy(&target, &NotifyString::changedValue);
        PropertyBinder binder;
        // A listed property without a notify signal, or one that Terms does not have, does not
        // make the bind fail as long as "a" can be followed. The first call gives 1 + 2 + 0 = 3.
        QVERIFY(binder.bind(&terms, &target, {QStringLiteral("a"), QStringLiteral("silent"), QStringLiteral("nothing")},
                            QStringLiteral("total()"), QStringLiteral("Value")));
        QCOMPARE(target.getValue(), QStringLiteral("3"));
        terms.setProperty("a", 10);
        QCOMPARE(target.getValue(), QStringLiteral("12"));
        // b is not listed, silent does not notify: neither triggers a call.
        terms.setProperty("b", 20);
        terms.setProperty("silent", 100);
        QCOMPARE(target.getValue(), QStringLiteral("12"));
        // The method reads the values as they are at the time of the call: 0 + 20 + 100 = 120. The
        // earlier changes to b and silent therefore appear now, although they triggered nothing
        // themselves.
        terms.setProperty("a", 0);
        QCOMPARE(target.getValue(), QStringLiteral("120"));
        // The writes are silent, and the target's signals work again afterwards.
        QCOMPARE(targetSpy.count(), 0);
        QVERIFY(!target.signalsBlocked());
    }

    void methodBindingRefusals()
    {
        Terms terms;
        NotifyString target(QStringLiteral("kept"));
        PropertyBinder binder;
        // ignoreMessage also makes the test fail if the message never appears, so these two lines
        // check the hint given for an unknown method. They must stand before the bind that prints
        // it.
        QTest::ignoreMessage(QtDebugMsg, "Method \"totl()\" not found, available methods are:");
        QTest::ignoreMessage(QtDebugMsg, "\"countedTotal\"");
        QVERIFY(!binder.bind(&terms, &target, {QStringLiteral("a")}, QStringLiteral("totl()"), QStringLiteral("Value")));
        // With an empty property list nothing could trigger the method again, and the bind is
        // refused. The calls that follow fail on an unknown target property and on a null target,
        // and none of them may write to the target.
        QVERIFY(!binder.bind(&terms, &target, {}, QStringLiteral("total()"), QStringLiteral("Value")));
        QVERIFY(!binder.bind(&terms, &target, {QStringLiteral("a")}, QStringLiteral("total()"), QStringLiteral("nope")));
        QVERIFY(!binder.bind(&terms, nullptr, {QStringLiteral("a")}, QStringLiteral("total()"), QStringLiteral("Value")));
        QCOMPARE(target.getValue(), QStringLiteral("kept"));
    }

    void destroyingAnObjectEndsTheMethodBinding()
    {
        PropertyBinder binder;
        Terms terms;
        auto *target = new NotifyString;
        QVERIFY(binder.bind(&terms, target, {QStringLiteral("a")}, QStringLiteral("countedTotal()"),
                            QStringLiteral("Value")));
        // The one call comes from bind itself. After the target is deleted, a change of "a" must
        // not call the method again, so the count stays at 1.
        QCOMPARE(terms.calls, 1);
        delete target;
        terms.setProperty("a", 5);
        QCOMPARE(terms.calls, 1);
        QVERIFY(!binder.isBound());

        auto *source = new Terms;
        NotifyString survivor;
        QVERIFY(binder.bind(source, &survivor, {QStringLiteral("a")}, QStringLiteral("total()"),
                            QStringLiteral("Value")));
        delete source;
        QVERIFY(!binder.isBound());
        survivor.setValue(QStringLiteral("still usable"));
    }

    void binderMayDieBeforeTheObjects()
    {
        NotifyString source(QStringLiteral("a"));
        NotifyString target;
        {
            // The inner block destroys the binder while both objects live on. The write that
            // follows must find no connection, so the target keeps the "a" from the bind.
            PropertyBinder binder;
            QVERIFY(binder.bind(&source, &target, QStringLiteral("Value"), QStringLiteral("Value"),
                                PropertyBinder::TwoWay));
        }
        source.setValue(QStringLiteral("b"));
        QCOMPARE(target.getValue(), QStringLiteral("a"));
    }

    void notifyStringAnnouncesEveryWrite()
    {
        NotifyString text(QStringLiteral("a"));
        QSignalSpy spy(&text, &NotifyString::changedValue);
        // Writing the value it already holds still emits the signal, so this write and the next
        // make two. The binding tests rely on that to expose an endless echo.
        text.setValue(QStringLiteral("a"));
        QVERIFY(text.setProperty("Value", QStringLiteral("b")));
        QCOMPARE(spy.count(), 2);
        // Index 1 is the second emission and index 0 its first argument: the signal carries the
        // new text.
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("b"));
        const QMetaObject *meta = text.metaObject();
        QCOMPARE(meta->classInfo(meta->indexOfClassInfo("ValueEditable")).value(), "true");
    }
};

QTEST_GUILESS_MAIN(tst_PropertyBinder)
#include "tst_PropertyBinder.moc"
