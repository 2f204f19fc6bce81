#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>

// A tiny HTTP/1.1 server on 127.0.0.1 for the network tests: it records every
// request and answers each with the same canned reply, or not at all while
// silent. It runs on the test's own thread, so the blocking requests under
// test (which spin a nested event loop) are served meanwhile.
class LoopbackHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr);

    // Listens on 127.0.0.1 on a free port; false when that fails.
    bool start();
    // "http://127.0.0.1:<port>" followed by path.
    QString url(const QString &path = QStringLiteral("/")) const;

    void setReply(int status, const QByteArray &body,
                  const QByteArray &contentType = QByteArrayLiteral("application/json"));
    // While silent, requests are recorded but never answered.
    void setSilent(bool silent) { m_silent = silent; }

    const QList<Request> &requests() const { return m_requests; }

signals:
    void requestReceived();

private:
    void readFrom(class QTcpSocket *socket);

    QList<Request> m_requests;
    QByteArray m_reply;
    bool m_silent = false;
};
