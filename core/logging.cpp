// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging.h"

namespace Varnolt {

// Debug and info are off unless a rule turns them on; the program writes
// nothing at warning level through these, so by default they stay silent.
Q_LOGGING_CATEGORY(lcWalk, "varnolt.walk", QtWarningMsg)
Q_LOGGING_CATEGORY(lcGit, "varnolt.git", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDelete, "varnolt.delete", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTrash, "varnolt.trash", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "varnolt.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUndo, "varnolt.undo", QtWarningMsg)

} // namespace Varnolt
