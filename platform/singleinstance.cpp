#include "platform/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
const QByteArray kRequest = "activate\n";
const QByteArray kAnswer = "ok\n";

// A real directory, not a link, of this user's and closed to everyone else.
bool IsPrivateDir(const QByteArray& Path) {
    struct stat st;
    return lstat(Path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0777) == 0700;
}

// The runtime directory when it is private, else a private directory in the
// temporary directory, made when missing. Empty when neither is private:
// the temporary directory's name may have been taken by another user.
QString PrivateDir(const QString& Key) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && IsPrivateDir(runtime))
        return QFile::decodeName(runtime);
    const QByteArray own = QFile::encodeName(QDir::tempPath() + "/" + Key + ".d");
    mkdir(own.constData(), 0700); // one that exists already is checked the same way
    return IsPrivateDir(own) ? QFile::decodeName(own) : QString();
}

// Whether the other end of a connected local socket runs as this user.
bool PeerIsThisUser(qintptr Socket) {
#ifdef SO_PEERCRED
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return getsockopt(static_cast<int>(Socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return getpeereid(static_cast<int>(Socket), &uid, &gid) == 0 && uid == geteuid();
#endif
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
    const QString dir = PrivateDir(FKey);
    if (dir.isEmpty())
        return true;
    FSocketPath = dir + "/" + FKey + ".socket";
    FLock = std::make_unique<QLockFile>(dir + "/" + FKey + ".lock");
    // Stale only when its owner is gone, never by age: a copy may run for weeks.
    FLock->setStaleLockTime(0);
    if (!FLock->tryLock(0))
        return false;
    // The socket of a crashed copy may still be there; we hold the lock now.
    QLocalServer::removeServer(FSocketPath);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (FServer->listen(FSocketPath))
        connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::Serve);
    return true;
}

void TSingleInstance::Serve() {
    while (QLocalSocket* s = FServer->nextPendingConnection()) {
        if (!PeerIsThisUser(s->socketDescriptor())) {
            s->abort();
            s->deleteLater();
            continue;
        }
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
    if (FSocketPath.isEmpty())
        return false;
    const QDeadlineTimer deadline(TimeoutMs);
    QLocalSocket s;
    s.connectToServer(FSocketPath);
    if (!s.waitForConnected(deadline.remainingTime()) || !PeerIsThisUser(s.socketDescriptor()))
        return false;
    s.write(kRequest);
    if (!s.waitForBytesWritten(deadline.remainingTime()))
        return false;
    while (!s.canReadLine()) {
        if (!s.waitForReadyRead(deadline.remainingTime()))
            return false;
    }
    return s.readLine(64) == kAnswer;
}

} // namespace platform
