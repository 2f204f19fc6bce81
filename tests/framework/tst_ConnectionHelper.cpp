#include <QtTest>

#include "ConnectionHelper.h"

#include <memory>

namespace {

// A QObject that tells how many slots listen to its destroyed signal.
class Probe : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    int destroyedListeners() const { return receivers(SIGNAL(destroyed(QObject*))); }
    void ping() { emit pinged(); }
signals:
    void pinged();
};

// Connects sender's ping to a counter, with receiver as the context object.
QMetaObject::Connection countPings(Probe *sender, QObject *receiver, int &counter)
{
    return QObject::connect(sender, &Probe::pinged, receiver, [&counter] { ++counter; });
}

// An owner that keeps its connections in a member holder, as the widgets do.
class Owner : public QObject
{
    Q_OBJECT
public:
    ConnectionHelper helper{QStringLiteral("owner")};
};

} // namespace

class tst_ConnectionHelper : public QObject
{
    Q_OBJECT
private slots:
    void plainConnections();
    void destroyingAnObjectCutsItsConnections();
    void senderIsHookedOnce();
    void removeObjectConnections();
    void clearCutsObjectConnections();
    void copiesShareConnections();
    void holderDiesBeforeWatchedObjects();
    void holderAsMemberOfWatchedObject();
    void assignmentDropsOldHooks();
    void nullAndUnknownObjects();
    void global();
};

void tst_ConnectionHelper::plainConnections()
{
    ConnectionHelper empty;
    empty.clear();
    QVERIFY(empty.connections.isEmpty());

    Probe sender;
    int count = 0;
    ConnectionHelper helper(QStringLiteral("h"));
    helper << countPings(&sender, &sender, count) << countPings(&sender, &sender, count);
    QCOMPARE(helper.connections.size(), 2);
    sender.ping();
    QCOMPARE(count, 2);
    helper.clear();
    QVERIFY(helper.connections.isEmpty());
    sender.ping();
    QCOMPARE(count, 2);

    QList<QMetaObject::Connection> list{countPings(&sender, &sender, count)};
    ConnectionHelper::clear(list);
    QVERIFY(list.isEmpty());
    sender.ping();
    QCOMPARE(count, 2);

    {
        ConnectionHelper scoped;
        scoped << countPings(&sender, &sender, count);
    }
    sender.ping();
    QCOMPARE(count, 2); // the destructor cleared too
}

void tst_ConnectionHelper::destroyingAnObjectCutsItsConnections()
{
    Probe a;
    auto b = std::make_unique<Probe>();
    int count = 0;
    ConnectionHelper helper;
    const QMetaObject::Connection c = countPings(&a, b.get(), count);
    helper.append(c, &a, b.get());
    QCOMPARE(helper.watchedObjects, (QList<QObject *>{&a, b.get()}));

    b.reset();
    QVERIFY(helper.objectConnections.isEmpty());
    QCOMPARE(helper.watchedObjects, QList<QObject *>{&a});
    QVERIFY(!c);
    a.ping();
    QCOMPARE(count, 0);
}

void tst_ConnectionHelper::senderIsHookedOnce()
{
    Probe a, b, c;
    int count = 0;
    ConnectionHelper helper;
    helper.append(countPings(&a, &b, count), &a, &b);
    helper.append(countPings(&a, &c, count), &a, &c);
    QCOMPARE(a.destroyedListeners(), 1);
    QCOMPARE(helper.watchedObjects, (QList<QObject *>{&a, &b, &c}));
}

void tst_ConnectionHelper::removeObjectConnections()
{
    Probe a, b, c;
    int count = 0;
    ConnectionHelper helper;
    // a takes part in the first, third and last entries, as sender or receiver.
    helper.append(countPings(&a, &b, count), &a, &b);
    helper.append(countPings(&b, &c, count), &b, &c);
    helper.append(countPings(&c, &a, count), &c, &a);
    helper.append(countPings(&c, &b, count), &c, &b);
    helper.append(countPings(&b, &a, count), &b, &a);

    helper.removeObjectConnections(&a);
    QCOMPARE(helper.objectConnections.size(), 2);
    for (const auto &entry : helper.objectConnections)
        QVERIFY(entry.sender != &a && entry.receiver != &a);
    QVERIFY(!helper.watchedObjects.contains(&a));
    QCOMPARE(a.destroyedListeners(), 0);

    a.ping();
    c.ping();
    QCOMPARE(count, 1); // only c -> b is left
}

void tst_ConnectionHelper::clearCutsObjectConnections()
{
    auto a = std::make_unique<Probe>();
    Probe b;
    int count = 0;
    ConnectionHelper helper;
    const QMetaObject::Connection c = countPings(a.get(), &b, count);
    helper.append(c, a.get(), &b);
    helper.clear();
    QVERIFY(!c);
    QVERIFY(helper.objectConnections.isEmpty() && helper.watchedObjects.isEmpty());
    QCOMPARE(a->destroyedListeners(), 0);
    a.reset();
    QVERIFY(helper.objectConnections.isEmpty() && helper.watchedObjects.isEmpty());

    // A holder can be filled again after clearing.
    Probe d;
    helper.append(countPings(&d, &b, count), &d, &b);
    QCOMPARE(d.destroyedListeners(), 1);
}

void tst_ConnectionHelper::copiesShareConnections()
{
    Probe a, b;
    int count = 0;
    ConnectionHelper original(QStringLiteral("orig"));
    original << countPings(&a, &a, count);
    original.append(countPings(&a, &b, count), &a, &b);

    ConnectionHelper copy(original);
    QCOMPARE(copy.name, QStringLiteral("orig"));
    copy.clear();
    a.ping();
    QCOMPARE(count, 0);
    QCOMPARE(original.connections.size(), 1); // still listed, no longer connected
    QVERIFY(!original.connections.first());
}

void tst_ConnectionHelper::holderDiesBeforeWatchedObjects()
{
    // The watched objects outlive the holder: their destroyed signals must
    // not reach it any more (the sanitizer build reports any use after free).
    auto a = std::make_unique<Probe>();
    auto b = std::make_unique<Probe>();
    int count = 0;
    auto helper = std::make_unique<ConnectionHelper>();
    helper->append(countPings(a.get(), b.get(), count), a.get(), b.get());
    auto copy = std::make_unique<ConnectionHelper>(*helper);
    helper.reset();
    QCOMPARE(a->destroyedListeners(), 0);
    QCOMPARE(b->destroyedListeners(), 0);
    a->ping();
    QCOMPARE(count, 0);
    copy.reset();
    a.reset();
    b.reset();
}

void tst_ConnectionHelper::holderAsMemberOfWatchedObject()
{
    // An owner keeps a connection from a long-lived object to itself; the
    // owner (and with it the holder) dies first, then the other object.
    auto source = std::make_unique<Probe>();
    int count = 0;
    auto owner = std::make_unique<Owner>();
    owner->helper.append(countPings(source.get(), owner.get(), count), source.get(), owner.get());
    owner.reset();
    source->ping();
    QCOMPARE(count, 0);
    source.reset();

    // The other order: the watched object dies first, the holder tidies up.
    auto source2 = std::make_unique<Probe>();
    auto owner2 = std::make_unique<Owner>();
    owner2->helper.append(countPings(source2.get(), owner2.get(), count), source2.get(), owner2.get());
    source2.reset();
    QCOMPARE(owner2->helper.watchedObjects, QList<QObject *>{owner2.get()});
    owner2.reset();
}

void tst_ConnectionHelper::assignmentDropsOldHooks()
{
    auto a = std::make_unique<Probe>();
    Probe b;
    int count = 0;
    auto target = std::make_unique<ConnectionHelper>();
    target->append(countPings(a.get(), &b, count), a.get(), &b);
    ConnectionHelper source(QStringLiteral("src"));
    *target = source;
    QCOMPARE(target->name, QStringLiteral("src"));
    QVERIFY(target->objectConnections.isEmpty());
    target.reset();
    a.reset(); // must not reach the freed holder
    QCOMPARE(b.destroyedListeners(), 0);
}

void tst_ConnectionHelper::nullAndUnknownObjects()
{
    Probe a;
    ConnectionHelper helper;
    helper.append(QMetaObject::Connection(), nullptr, nullptr);
    helper << QMetaObject::Connection();
    helper.removeObjectConnections(&a);
    helper.removeObjectConnections(nullptr);
    QVERIFY(helper.objectConnections.isEmpty());
    QVERIFY(helper.watchedObjects.isEmpty());
    helper.clear();
}

void tst_ConnectionHelper::global()
{
    ConnectionHelper *global = ConnectionHelper::Global();
    QVERIFY(global);
    QCOMPARE(global, ConnectionHelper::Global());
    QCOMPARE(global->name, QStringLiteral("Global"));
}

QTEST_GUILESS_MAIN(tst_ConnectionHelper)
#include "tst_ConnectionHelper.moc"
