// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

namespace Varnolt {

// Mount points of the volumes a user would pick from: real, ready file
// systems, without pseudo, snap or squashfs mounts. Raw bytes, sorted.
QList<QByteArray> userVolumes();

// The mount point among volumes that holds path: the longest one that is a
// prefix of it at a component boundary; "/" when none.
QByteArray volumeOf(const QByteArray& path, const QList<QByteArray>& volumes);

} // namespace Varnolt
