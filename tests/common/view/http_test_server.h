/*
 * Serves prepared replies to the code under test and counts the requests per path. A test
 * registers a reply with set(), passes on the address from url() and reads hits() afterwards. Each
 * connection is handled by serve(), which gathers the request, looks up the reply, sends it after
 * its delay and closes. All of this runs on signals and timers, so the test must keep its event
 * loop turning while it waits.
 */
#pragma once
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testing_support {

// A tiny HTTP/1.0 server on 127.0.0.1 for image and video fetches.
class HttpTestServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        int delayMs = 0;
    };

    HttpTestServer() {
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = _server.nextPendingConnection()) serve(s);
        });
        // Port 0 lets the system choose a free port, which url() then reads back.
        _server.listen(QHostAddress(QHostAddress::LocalHost), 0);
    }

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path);
    }
    void set(const QString& path, Reply reply) { _replies[path] = std::move(reply); }
    int hits(const QString& path) const { return _hits.value(path); }
    void stop() { _server.close(); }

private:
    void serve(QTcpSocket* socket) {
        // A request may arrive in several pieces, so the bytes are kept across readyRead signals
        // until the blank line that ends the headers.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n")) return;
            const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QString path = first.size() > 1 ? QString::fromUtf8(first[1]) : QString();
            // Requests for unknown paths count too. The reply is copied now, so a set() during the
            // delay affects only later requests.
            ++_hits[path];
            const Reply r = _replies.value(path, Reply{404, "not found", "text/plain", 0});
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(r.delayMs, socket, [guard, r] {
                if (!guard) return;
                QByteArray head = "HTTP/1.0 " + QByteArray::number(r.status) + " X\r\nContent-Type: " + r.contentType +
                                  "\r\nContent-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
                guard->write(head + r.body);
                // Qt sends the bytes still waiting to be written before it closes the connection.
                guard->disconnectFromHost();
            });
        });
    }

    QTcpServer _server;
    QHash<QString, Reply> _replies;
    QHash<QString, int> _hits;
};

}  // namespace testing_support
