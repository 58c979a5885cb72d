// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One running copy per user. The first copy holds a lock file and listens on
// a local socket; a later copy finds the lock held, asks the first one to
// bring its main window forward, and ends. A lock left by a copy that
// crashed is recognised as stale and taken over.
//
// The lock and the socket live in a directory only this user can enter: the
// runtime directory, or a private directory in the temporary directory. A
// name in the shared temporary directory could be taken by another user,
// who would then receive the requests or block them. Both ends of a
// connection also check that the other end belongs to this user.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;

namespace Varnolt {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key names the lock and the socket and, when the runtime directory is
    // missing or not private, the private directory in the temporary
    // directory; it should include the user.
    explicit SingleInstance(QString key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // False only when another live copy holds the lock. True when this is
    // the first copy, which then listens for later copies, and also when no
    // private directory can be found: this copy then runs on its own.
    bool tryBecomeFirst();
    // Asks the first copy to activate its main window; true once it
    // answered. False when it cannot be reached, is not this user's, or
    // does not answer within timeoutMs.
    // With a directory, the first copy is asked to open it as well.
    bool activateFirst(const QByteArray& directory = QByteArray(), int timeoutMs = 3000);

    // Called in the first copy when a later copy asks for activation.
    // directory is empty when the later copy named none.
    std::function<void(const QByteArray& directory)> onActivate;

    // The key for this program and user.
    static QString defaultKey();

private:
    void serve();

    QString m_key;
    QString m_socketPath; // empty while no private directory was found
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace Varnolt
