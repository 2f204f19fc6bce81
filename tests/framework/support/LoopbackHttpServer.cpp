/*
 * Answers HTTP requests on the loopback interface, driven by socket signals on the event loop.
 * Incoming bytes collect per socket until the header block and the announced body are complete;
 * then the request is stored, requestReceived is emitted, and the prepared reply is written before
 * the connection closes.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QTcpServer(parent)
{
    setReply(200, QByteArray());
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool LoopbackHttpServer::start()
{
    return listen(QHostAddress(QHostAddress::LocalHost), 0);
}

QString LoopbackHttpServer::url(const QString &path) const
{
    // serverPort() is 0 until listening has succeeded, so start() has to come first.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

void LoopbackHttpServer::setReply(int status, const QByteArray &body, const QByteArray &contentType)
{
    m_reply = "HTTP/1.1 " + QByteArray::number(status) + " Canned\r\n"
              "Content-Type: " + contentType + "\r\n"
              "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
              "Connection: close\r\n\r\n" + body;
}

void LoopbackHttpServer::readFrom(QTcpSocket *socket)
{
    // The bytes of an unfinished request wait in the socket's own property.
    QByteArray data = socket->property("pending").toByteArray() + socket->readAll();
    const qsizetype headerEnd = data.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        socket->setProperty("pending", data);
        return;
    }
    Request request;
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the length of the blank-line separator: with headerEnd 50 and a content length of
    // 10, 64 bytes are needed.
    if (data.size() < headerEnd + 4 + length) {
        socket->setProperty("pending", data);
        return;
    }
    request.body = data.mid(headerEnd + 4, length);
    socket->setProperty("pending", QByteArray());
    m_requests.append(request);
    // Emitted before m_reply is read, so a directly connected slot can still choose the reply to
    // this request.
    emit requestReceived();
    if (m_silent)
        return;
    socket->write(m_reply);
    // Qt closes the socket only after the pending bytes are written.
    socket->disconnectFromHost();
}
