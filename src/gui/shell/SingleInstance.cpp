#include "gui/shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalSocket>

#include "config/RunDirectory.h"

namespace oa {

SingleInstance::SingleInstance(const RunDirectory& run_dir, QObject* parent)
    : QObject(parent),
      name_(
          QStringLiteral("orderassistant-") +
          QString::fromLatin1(
              QCryptographicHash::hash(run_dir.Root().toUtf8(), QCryptographicHash::Sha1).toHex().left(16))),
      lock_(run_dir.Root() + QStringLiteral("/配置文件/.运行中.lock")) {
    lock_.setStaleLockTime(0);  // a lock whose process is gone is stale at once
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::First() {
    if (lock_.tryLock(0)) {
        server_ = std::make_unique<QLocalServer>();
        QLocalServer::removeServer(name_);  // a socket file a crashed start left
        connect(server_.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                emit showRequested();
            }
        });
        server_->listen(name_);
        return true;
    }
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (socket.waitForConnected(2000)) {
        socket.write("show\n");
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    return false;
}

}  // namespace oa
