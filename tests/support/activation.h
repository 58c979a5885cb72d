// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a later copy of the program does to reach the first one, done by a
// test: whether a copy answers an activation request on socket.

#include <QByteArray>
#include <QLocalSocket>
#include <QString>
#include <QThread>

namespace TestSupport {

// Tries for timeoutMs, as the copy may still be starting.
inline bool answersActivation(const QString& socket, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        QLocalSocket s;
        s.connectToServer(socket);
        if (s.waitForConnected(500)) {
            s.write("activate\n");
            s.waitForBytesWritten(1000);
            while (!s.canReadLine() && s.waitForReadyRead(2000)) {
            }
            if (s.readLine() == "ok\n")
                return true;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace TestSupport
