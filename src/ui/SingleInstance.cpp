/*
 * Keeps one running program per user through a local socket. A second start calls the static
 * sendToRunning, which connects, writes one open line per path and disconnects. The running
 * program calls listen; acceptConnection then collects each connection's bytes until that client
 * disconnects, emits activationRequested and one openRequested per line that parses.
 */
#include "ui/SingleInstance.h"

#include "ui/logic/InstanceMessage.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <memory>

namespace ordexa {

namespace {
// A request names a few files; more than this is no request of ours.
constexpr qint64 maxRequestBytes = 1 << 20;
} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

// Some platforms have no runtime folder; the temporary folder is used then.
QString SingleInstance::defaultServerName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("ordexa.socket"));
}

bool SingleInstance::sendToRunning(const QStringList& absolutePaths, const QString& serverName,
                                   int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    // False here means no program is listening, which the caller takes as no running program.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QString& path : absolutePaths) {
        const std::string line = openMacro(std::filesystem::path(path.toStdString()));
        // openMacro returns an empty line for a path it cannot encode.
        if (line.empty())
            continue; // a name that cannot travel on one line is left out
        message += QByteArray::fromStdString(line);
        message += '\n';
    }
    // With no lines the socket still connects and disconnects, so the running side only emits
    // activationRequested.
    if (!message.isEmpty()) {
        socket.write(message);
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    socket.disconnectFromServer();
    // The result stays true even if this wait times out, since the data was already written.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen(const QString& serverName) {
    // The old server is deleted, so listen may be called again.
    delete server_;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName)) {
        // Nobody answered on the socket (the caller asked first): it is left over from a crash.
        if (server_->serverError() != QAbstractSocket::AddressInUseError)
            return false;
        // The stale socket is removed and listening is tried once more; a second failure returns
        // false.
        QLocalServer::removeServer(serverName);
        if (!server_->listen(serverName))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

QString SingleInstance::serverName() const {
    return server_ ? server_->fullServerName() : QString();
}

void SingleInstance::acceptConnection() {
    // The loop drains every pending connection, since one signal can stand for several.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The buffer is shared by both lambdas of this connection and lives as long as either of
        // them.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] {
            buffer->append(socket->readAll());
            // Above 1 MiB (1048576 bytes) the data is dropped and the socket aborted, so none of
            // it is parsed.
            if (buffer->size() > maxRequestBytes) {
                buffer->clear();
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            socket->deleteLater();
            const QList<QByteArray> lines = buffer->split('\n');
            // Activation is emitted once per connection, before any open and even when no line
            // parses.
            emit activationRequested();
            for (const QByteArray& line : lines) {
                if (line.isEmpty())
                    continue;
                // Lines that do not parse are skipped without notice.
                if (auto request = parseOpenMacro(line.toStdString()))
                    emit openRequested(QString::fromStdString(request->path.string()), request->filterIndex);
            }
        });
    }
}

} // namespace ordexa
