// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line: what the arguments ask for, and the modes that work
// without a window (--help, --version, --list, --delete). They use the same
// session, catalogue, settings and rules as the window.

#include <QByteArray>

#include <optional>

namespace Varnolt {

// What the arguments ask for: nullopt when they ask for the window (Window
// Dir then holds the directory to open it at, empty for none); otherwise
// the exit code of the mode that ran.
std::optional<int> runCommandLine(int argc, char** argv, QByteArray& windowDir);

} // namespace Varnolt
