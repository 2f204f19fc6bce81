/*
 * Keeps handles of plain and object-bound connections and disconnects them on clear() or
 * destruction. For an object-bound one, watch() hooks the destroyed signal of both ends, and the
 * hook calls removeObjectConnections() to drop that object's entries. The hooks capture this
 * holder's address, so a copy starts without them. Nothing here locks, so calls on one holder must
 * not overlap between threads.
 */
#include "ConnectionHelper.h"

ConnectionHelper::ConnectionHelper(const QString &name)
    : name(name)
{
}

ConnectionHelper::ConnectionHelper(const ConnectionHelper &other)
    : name(other.name),
      connections(other.connections),
      objectConnections(other.objectConnections),
      watchedObjects(other.watchedObjects)
{
}

ConnectionHelper &ConnectionHelper::operator=(const ConnectionHelper &other)
{
    // Without this check, self-assignment would cut the hooks and keep the lists they serve.
    if (this == &other)
        return *this;
    // Our hooks watch the objects of the lists being replaced.
    cutDestroyedHooks();
    name = other.name;
    connections = other.connections;
    objectConnections = other.objectConnections;
    watchedObjects = other.watchedObjects;
    return *this;
}

ConnectionHelper::~ConnectionHelper()
{
    clear();
}

void ConnectionHelper::setName(const QString &name)
{
    this->name = name;
}

ConnectionHelper &ConnectionHelper::operator<<(const QMetaObject::Connection &connection)
{
    connections.append(connection);
    return *this;
}

void ConnectionHelper::watch(QObject *object)
{
    // List and hooks are checked apart: a copied holder already lists its objects but has no hooks
    // yet. A null object is listed but not hooked.
    if (!watchedObjects.contains(object))
        watchedObjects.append(object);
    if (!object || destroyedHooks.contains(object))
        return;
    // The direct connection runs the hook during the object's destruction, while its address still
    // identifies its entries.
    destroyedHooks.insert(object, QObject::connect(object, &QObject::destroyed, object,
                                                   [this, object] { removeObjectConnections(object); },
                                                   Qt::DirectConnection));
}

void ConnectionHelper::append(const QMetaObject::Connection &connection, QObject *sender,
                              QObject *receiver)
{
    watch(sender);
    watch(receiver);
    objectConnections.append({sender, receiver, connection});
}

void ConnectionHelper::clear()
{
    // Loops over a copy, so a change to the member during a disconnect cannot upset the iteration.
    const QList<QMetaObject::Connection> plain = connections;
    for (const QMetaObject::Connection &connection : plain)
        QObject::disconnect(connection);
    connections.clear();

    for (const ObjectConnection &entry : std::as_const(objectConnections))
        QObject::disconnect(entry.connection);
    objectConnections.clear();

    watchedObjects.clear();
    cutDestroyedHooks();
}

void ConnectionHelper::clear(QList<QMetaObject::Connection> &list)
{
    for (const QMetaObject::Connection &connection : std::as_const(list))
        QObject::disconnect(connection);
    list.clear();
}

void ConnectionHelper::removeObjectConnections(QObject *object)
{
    // Goes backwards, so removing entry i shifts only entries already checked. The disconnect
    // comes first because entry refers into the list.
    for (qsizetype i = objectConnections.size() - 1; i >= 0; --i) {
        const ObjectConnection &entry = objectConnections.at(i);
        if (entry.sender == object || entry.receiver == object) {
            QObject::disconnect(entry.connection);
            objectConnections.removeAt(i);
        }
    }
    watchedObjects.removeOne(object);
    const auto hook = destroyedHooks.constFind(object);
    if (hook != destroyedHooks.constEnd()) {
        QObject::disconnect(hook.value());
        destroyedHooks.erase(hook);
    }
}

void ConnectionHelper::cutDestroyedHooks()
{
    for (const QMetaObject::Connection &hook : std::as_const(destroyedHooks))
        QObject::disconnect(hook);
    destroyedHooks.clear();
}

ConnectionHelper *ConnectionHelper::Global()
{
    static ConnectionHelper *const global = new ConnectionHelper(QStringLiteral("Global"));
    return global;
}
