/*
 * Exchanges one line each way over a local socket. askToComeToFront() connects and writes the
 * request, and answer() emits frontRequested(), writes the reply and hangs up. Both sides must use
 * the same name, as instanceChannelName() builds it. The server is driven by its event loop, while
 * the asking side blocks its thread until it has a reply or its time is up.
 */
#include "app/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace fotarium {

namespace {

const QByteArray request = "front\n";
const QByteArray answered = "ok\n";

} // namespace

QString instanceChannelName(const QString& catalogue)
{
    const QFileInfo file(catalogue);
    const QString canonical = file.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, and the absolute path then
    // stands in.
    const QByteArray path = QFile::encodeName(canonical.isEmpty() ? file.absoluteFilePath() : canonical);
    // A socket's path is short (108 bytes): a hash names the catalogue.
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(32);
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/fotarium-")
        + QString::fromLatin1(hash);
}

InstanceServer::InstanceServer(const QString& name, QObject* parent) : QObject(parent), server_(new QLocalServer(this))
{
    // On Unix a socket file left behind would make listen() fail.
    QLocalServer::removeServer(name);
    if (server_->listen(name))
        connect(server_, &QLocalServer::newConnection, this, &InstanceServer::answer);
}

bool InstanceServer::listening() const { return server_->isListening(); }

void InstanceServer::answer()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only a short request is ever sent: anything longer is no start of ours.
            if (!socket->canReadLine() && socket->bytesAvailable() <= request.size())
                return;
            // Any other line gets no reply, only the disconnect below.
            if (socket->readLine() == request) {
                // Emitted before the reply is written, so directly connected slots have already
                // run when the asker reads it.
                emit frontRequested();
                socket->write(answered);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

bool askToComeToFront(const QString& name, int timeoutMs)
{
    // One deadline spans all the attempts and waits, so a retry gets only the time that is left.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(int(deadline.remainingTime()))) {
            // Not listening yet: the first program is still starting.
            QThread::msleep(50);
            continue;
        }
        socket.write(request);
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
        // The reply may arrive in pieces, so reading waits for a whole line.
        while (!socket.canReadLine()) {
            if (!socket.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        return socket.readLine() == answered;
    }
    return false;
}

} // namespace fotarium
