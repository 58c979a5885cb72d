// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a run works on a thread of its own and hands back what it did: the
// outcome is the only thing that crosses from the run's thread to its
// owner's.

#include <QMetaObject>
#include <QObject>

#include <exception>
#include <thread>
#include <utility>

namespace Varnolt {

// Starts work() on thread and calls done(outcome) on owner's thread once
// that thread has ended (it is joined first). When no thread can be started,
// done gets failed(the exception) instead, queued as well, so that a caller
// always hears of the run after start() has returned.
template <typename Work, typename Done, typename Failed>
void startOnThread(QObject* owner, std::thread& thread, Work work, Done done, Failed failed) {
    try {
        thread = std::thread([owner, &thread, work = std::move(work), done]() {
            auto outcome = work();
            QMetaObject::invokeMethod(
                owner,
                [&thread, done, outcome = std::move(outcome)] {
                    thread.join();
                    done(outcome);
                },
                Qt::QueuedConnection);
        });
    } catch (...) {
        auto outcome = failed(std::current_exception());
        QMetaObject::invokeMethod(
            owner, [done, outcome = std::move(outcome)] { done(outcome); }, Qt::QueuedConnection);
    }
}

} // namespace Varnolt
