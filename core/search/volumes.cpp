// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/volumes.h"

#include <QFile>
#include <QStorageInfo>

#include <algorithm>

namespace Varnolt {

QList<QByteArray> userVolumes() {
    static const QList<QByteArray> pseudo = {
        "proc",        "sysfs",          "devtmpfs", "devpts",   "tmpfs",      "cgroup",
        "cgroup2",     "pstore",         "bpf",      "tracefs",  "debugfs",    "securityfs",
        "mqueue",      "hugetlbfs",      "fusectl",  "configfs", "autofs",     "binfmt_misc",
        "squashfs",    "overlay",        "nsfs",     "efivarfs", "rpc_pipefs", "ramfs",
        "fuse.portal", "fuse.gvfsd-fuse"};
    QList<QByteArray> out;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QByteArray type = v.fileSystemType();
        const QByteArray root = QFile::encodeName(v.rootPath());
        // Pseudo file systems are dropped unless mounted at "/", so a root on overlay or tmpfs
        // still appears.
        if (pseudo.contains(type) && root != "/")
            continue;
        // These system trees are dropped by raw byte prefix, whatever their file system type.
        if (root.startsWith("/snap/") || root.startsWith("/proc") || root.startsWith("/sys") ||
            root.startsWith("/dev") || root.startsWith("/run/"))
            continue;
        if (!out.contains(root))
            out.append(root);
    }
    // "/" is always in the list, even when no ready volume is reported there, so volumeOf's
    // fallback is always among the choices.
    if (!out.contains("/"))
        out.append("/");
    std::sort(out.begin(), out.end());
    return out;
}

QByteArray volumeOf(const QByteArray& path, const QList<QByteArray>& volumes) {
    QByteArray best = "/";
    for (const QByteArray& v : volumes) {
        // A volume counts only at a component boundary: with "/", "/home" and "/home/a", the path
        // "/home/ab" gives "/home".
        const bool prefix = v == "/" || path == v || path.startsWith(v + "/");
        if (prefix && v.size() > best.size())
            best = v;
    }
    return best;
}

} // namespace Varnolt
