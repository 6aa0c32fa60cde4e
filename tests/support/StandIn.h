#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

// A small HTTP server living in the test's own thread (the program's calls wait in a local event loop, which
// serves it): a stand-in written from the platform's documentation, or a server that misbehaves on purpose.
// Each request goes to the answer function with its path and query, and the socket to write to.
class StandIn : public QObject {
  public:
    using Answer = std::function<void(const QUrl& target, QTcpSocket* socket)>;

    explicit StandIn(Answer answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray& request = requests_[socket];
                    request += socket->readAll();
                    if (!request.contains("\r\n\r\n")) return;
                    const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
                    requests_.remove(socket);
                    answer_(QUrl(QString::fromLatin1(first.value(1))), socket);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

    // A whole answer with a length, then the connection closes.
    static void Reply(QTcpSocket* socket, const QByteArray& body,
                      const QByteArray& type = "application/json") {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

  private:
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> requests_;
    Answer answer_;
};
