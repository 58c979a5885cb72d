#include "platform/singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace platform {

namespace {
const QByteArray kRequest = "activate\n";
const QByteArray kAnswer = "ok\n";

QString LockDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}
} // namespace

TSingleInstance::TSingleInstance(QString Key, QObject* Parent)
    : QObject(Parent), FKey(std::move(Key)) {}

TSingleInstance::~TSingleInstance() {
    if (FServer)
        FServer->close();
}

QString TSingleInstance::DefaultKey() {
    return QStringLiteral("varnolt-%1").arg(static_cast<qulonglong>(getuid()));
}

bool TSingleInstance::TryBecomeFirst() {
    FLock = std::make_unique<QLockFile>(LockDir() + "/" + FKey + ".lock");
    // Stale only when its owner is gone, never by age: a copy may run for weeks.
    FLock->setStaleLockTime(0);
    if (!FLock->tryLock(0))
        return false;
    // The socket of a crashed copy may still be there; we hold the lock now.
    QLocalServer::removeServer(FKey);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (FServer->listen(FKey))
        connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::Serve);
    return true;
}

void TSingleInstance::Serve() {
    while (QLocalSocket* s = FServer->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            if (!s->canReadLine())
                return;
            const QByteArray line = s->readLine(64);
            if (line == kRequest) {
                if (OnActivate)
                    OnActivate();
                s->write(kAnswer);
                s->flush();
            }
            s->disconnectFromServer();
        });
    }
}

bool TSingleInstance::ActivateFirst(int TimeoutMs) {
    QLocalSocket s;
    s.connectToServer(FKey);
    if (!s.waitForConnected(TimeoutMs))
        return false;
    s.write(kRequest);
    if (!s.waitForBytesWritten(TimeoutMs))
        return false;
    while (!s.canReadLine()) {
        if (!s.waitForReadyRead(TimeoutMs))
            return false;
    }
    return s.readLine(64) == kAnswer;
}

} // namespace platform
