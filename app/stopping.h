// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a termination signal (SIGTERM, SIGINT, SIGHUP) does to the windows
// that are open.

namespace Varnolt {

// Closes every window the usual way: the main window stops a search or a
// deletion after the current file and writes the settings as it goes. A
// list that prints is cancelled first, as the print dialog's Cancel button
// cancels it, and the windows close once the job has ended.
void closeWindowsForStop();

} // namespace Varnolt
