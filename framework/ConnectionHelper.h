#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

// Holds the signal-slot connections an object makes, so that it can cut them
// all when it resets or dies and no connection outlives the state it was made
// for. A plain value (not a QObject); copies hold handles to the same
// connections, so clearing either copy disconnects them for both.
//
// Object-bound connections (append()) are forgotten and cut by themselves when
// either joined object is destroyed.
class ConnectionHelper
{
public:
    struct ObjectConnection
    {
        QObject *sender = nullptr;
        QObject *receiver = nullptr;
        QMetaObject::Connection connection;
    };

    explicit ConnectionHelper(const QString &name = QString());
    ConnectionHelper(const ConnectionHelper &other);
    ConnectionHelper &operator=(const ConnectionHelper &other);
    // Clears: every held connection is disconnected.
    ~ConnectionHelper();

    void setName(const QString &name);

    // Keeps a plain connection: helper << connect(...);
    ConnectionHelper &operator<<(const QMetaObject::Connection &connection);

    // Keeps a connection between sender and receiver; it is disconnected and
    // forgotten as soon as either of them is destroyed.
    void append(const QMetaObject::Connection &connection, QObject *sender, QObject *receiver);

    // Disconnects and forgets everything held.
    void clear();
    // Disconnects every connection of the list, then empties it.
    static void clear(QList<QMetaObject::Connection> &list);

    // Disconnects and forgets every object-bound connection that names object.
    void removeObjectConnections(QObject *object);

    // The process-wide holder named "Global"; never destroyed.
    static ConnectionHelper *Global();

    QString name;                                // for the reader of a debugger
    QList<QMetaObject::Connection> connections;  // plain, in the order added
    QList<ObjectConnection> objectConnections;   // object-bound, in the order added
    QList<QObject *> watchedObjects;             // every sender and receiver of the above, once each

private:
    void watch(QObject *object);
    void cutDestroyedHooks();

    // The `destroyed` hooks of this holder, by watched object. They refer to
    // this holder by address, so they belong to it alone: copies do not take
    // them, and clear() and the destructor cut them, so that an object that
    // outlives the holder never calls into freed memory.
    QHash<QObject *, QMetaObject::Connection> destroyedHooks;
};
