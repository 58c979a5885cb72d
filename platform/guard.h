// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one boundary between commands and the event loop: an error that
// escapes a command abandons it and is shown in the default error box; the
// program carries on. No exception ever reaches Qt.

#include <functional>

namespace Varnolt {

void runGuarded(const std::function<void()>& command);

} // namespace Varnolt
