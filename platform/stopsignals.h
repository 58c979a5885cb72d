// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Termination signals (SIGTERM, SIGINT, SIGHUP) as a Qt signal, so that a
// session logout, `kill` or Ctrl+C in the starting terminal closes the
// window the usual way: a running search or deletion stops after the
// current file and the settings are written.

#include <QObject>

class QSocketNotifier;

namespace Varnolt {

class StopSignals : public QObject {
    Q_OBJECT
public:
    // Only one object may exist at a time: it owns the handlers.
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void received();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace Varnolt
