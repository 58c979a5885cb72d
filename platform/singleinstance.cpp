// SPDX-License-Identifier: GPL-3.0-or-later
#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <algorithm>
#include <climits>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Varnolt {

namespace {
// A later copy asks for the window ("activate"), or for the window at a
// directory ("open " and the directory's raw bytes in hexadecimal).
const QByteArray kRequest = "activate\n";
const QByteArray kOpen = "open ";
const QByteArray kAnswer = "ok\n";
constexpr qint64 kMaxLine = qint64{64} * 1024;

// A real directory, not a link, of this user's and closed to everyone else.
bool isPrivateDir(const QByteArray& path) {
    struct stat st;
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0777) == 0700;
}

// The runtime directory when it is private, else a private directory in the
// temporary directory, made when missing. Empty when neither is private:
// the temporary directory's name may have been taken by another user.
QString privateDir(const QString& key) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateDir(runtime))
        return QFile::decodeName(runtime);
    const QByteArray own = QFile::encodeName(QDir::tempPath() + "/" + key + ".d");
    mkdir(own.constData(), 0700); // one that exists already is checked the same way
    return isPrivateDir(own) ? QFile::decodeName(own) : QString();
}

// Whether the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr socket) {
#ifdef SO_PEERCRED
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return getpeereid(static_cast<int>(Socket), &uid, &gid) == 0 && uid == geteuid();
#endif
}
} // namespace

SingleInstance::SingleInstance(QString key, QObject* parent)
    : QObject(parent), m_key(std::move(key)) {}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultKey() {
    return QStringLiteral("varnolt-%1").arg(static_cast<qulonglong>(getuid()));
}

bool SingleInstance::tryBecomeFirst() {
    const QString dir = privateDir(m_key);
    if (dir.isEmpty())
        return true;
    m_socketPath = dir + "/" + m_key + ".socket";
    m_lock = std::make_unique<QLockFile>(dir + "/" + m_key + ".lock");
    // Stale only when its owner is gone, never by age: a copy may run for weeks.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        return false;
    // The socket of a crashed copy may still be there; we hold the lock now.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_socketPath))
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serve);
    return true;
}

void SingleInstance::serve() {
    while (QLocalSocket* s = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(s->socketDescriptor())) {
            s->abort();
            s->deleteLater();
            continue;
        }
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            if (!s->canReadLine()) {
                // A message is one short line: a peer that sends more
                // without ending it is not heard any further.
                if (s->bytesAvailable() > kMaxLine) {
                    s->abort();
                    s->deleteLater();
                }
                return;
            }
            const QByteArray line = s->readLine(kMaxLine);
            const bool open = line.startsWith(kOpen) && line.endsWith('\n');
            if (line == kRequest || open) {
                // Answered at once: what the window does next may take a
                // while (a message box), and the later copy must not wait
                // for it, nor time out and start a window of its own.
                s->write(kAnswer);
                s->flush();
                const QByteArray dir =
                    open ? QByteArray::fromHex(line.mid(kOpen.size()).chopped(1)) : QByteArray();
                QTimer::singleShot(0, this, [this, dir] {
                    if (onActivate)
                        onActivate(dir);
                });
            }
            s->disconnectFromServer();
        });
    }
}

bool SingleInstance::activateFirst(const QByteArray& directory, int timeoutMs) {
    if (m_socketPath.isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    // What is left of the time, as the socket's waits take it (-1: forever).
    const auto left = [&] {
        return static_cast<int>(std::min<qint64>(deadline.remainingTime(), INT_MAX));
    };
    QLocalSocket s;
    s.connectToServer(m_socketPath);
    if (!s.waitForConnected(left()) || !peerIsThisUser(s.socketDescriptor()))
        return false;
    s.write(directory.isEmpty() ? kRequest : kOpen + directory.toHex() + '\n');
    if (!s.waitForBytesWritten(left()))
        return false;
    while (!s.canReadLine()) {
        if (!s.waitForReadyRead(left()))
            return false;
    }
    return s.readLine(64) == kAnswer;
}

} // namespace Varnolt
