#pragma once

#include <QByteArray>
#include <QList>

namespace platform {

// Mount points of the volumes a user would pick from: real, ready file
// systems, without pseudo, snap or squashfs mounts. Raw bytes, sorted.
QList<QByteArray> UserVolumes();

// The mount point among Volumes that holds Path: the longest one that is a
// prefix of it at a component boundary; "/" when none.
QByteArray VolumeOf(const QByteArray& Path, const QList<QByteArray>& Volumes);

} // namespace platform
