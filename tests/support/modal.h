// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Looking at a modal window from inside its event loop. Look only records
// what it sees (asserting there could leave the window open and the test
// hanging); the window is closed afterwards whatever look did, and the test
// asserts on the record once the window's exec() has returned.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace TestSupport {

template <typename T> void whenModalShown(std::function<void(T*)> look) {
    QTimer::singleShot(0, [look] {
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        look(qobject_cast<T*>(modal.data()));
        if (modal && modal == QApplication::activeModalWidget())
            modal->close();
    });
}

} // namespace TestSupport
