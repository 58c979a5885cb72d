#pragma once

// One running copy per user. The first copy holds a lock file and listens on
// a local socket; a later copy finds the lock held, asks the first one to
// bring its main window forward, and ends. A lock left by a copy that
// crashed is recognised as stale and taken over.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;

namespace platform {

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // Key names the lock and the socket; it should include the user.
    explicit TSingleInstance(QString Key, QObject* Parent = nullptr);
    ~TSingleInstance() override;

    // True when this is the first copy; it then listens for later copies.
    bool TryBecomeFirst();
    // Asks the first copy to activate its main window; true once it
    // answered. Waits at most TimeoutMs.
    bool ActivateFirst(int TimeoutMs = 3000);

    // Called in the first copy when a later copy asks for activation.
    std::function<void()> OnActivate;

    // The key for this program and user, also used for the lock file's
    // name in the user's runtime directory.
    static QString DefaultKey();

private:
    void Serve();

    QString FKey;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};

} // namespace platform
