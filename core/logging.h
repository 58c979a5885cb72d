// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program can tell about its decisions when asked: why a
// repository could not be read, why an entry was kept, which threads a
// walk added, why a deletion or an Undo failed. Off by default; turned on
// with Qt's logging rules, for example
//   QT_LOGGING_RULES="varnolt.*.debug=true" varnolt --list --type 5 ~/src
// Messages go to standard error (or the journal), one decision a line,
// paths as the program read them.

#include <QLoggingCategory>

namespace Varnolt {

// The folders a walk reads, the threads it adds and ends.
Q_DECLARE_LOGGING_CATEGORY(lcWalk)
// Repositories found, placed, read or not, and why.
Q_DECLARE_LOGGING_CATEGORY(lcGit)
// Entries kept or failed at deletion, and why.
Q_DECLARE_LOGGING_CATEGORY(lcDelete)
// Entries moved to the trash, or refused by it.
Q_DECLARE_LOGGING_CATEGORY(lcTrash)
// The settings file: what was read, refused or defaulted.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
// Putting back: what went back, what stayed in the trash and why.
Q_DECLARE_LOGGING_CATEGORY(lcUndo)

} // namespace Varnolt
