// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Looking at a modal window from inside its event loop. Look only records
// what it sees (asserting there could leave the window open and the test
// hanging); the window is closed afterwards whatever Look did, and the test
// asserts on the record once the window's exec() has returned.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testsupport {

template <typename T> void whenModalShown(std::function<void(T*)> Look) {
    QTimer::singleShot(0, [Look] {
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        Look(qobject_cast<T*>(modal.data()));
        if (modal && modal == QApplication::activeModalWidget())
            modal->close();
    });
}

} // namespace testsupport
