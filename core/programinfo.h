// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's name, version and copyright line, as the windows, the
// printed footer and the command line show them.

#include "texts.h"

#include <varnolt/version.h>

#include <QString>

namespace Varnolt {

inline QString appName() {
    return QStringLiteral("Varnolt");
}
// The folder of the user's settings (~/.config/Quimbrel): the name the
// program once ran under, kept so that settings stay where they are.
inline QString settingsFolderName() {
    return QStringLiteral("Quimbrel");
}
inline QString version() {
    return QStringLiteral(VARNOLT_VERSION);
}
inline QString versionText() {
    return Texts::tr("Version %1").arg(version());
}
inline QString copyright() {
    return Texts::tr("Copyright \u00a9 2026 Varnolt authors");
}

} // namespace Varnolt
