// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The list's entries as JSON, one object a line, for scripts that want more
// than the paths: what each entry is, its size, its newest time and its
// project. Paths stay bytes: what is not UTF-8 goes out as Python's
// surrogateescape reads it, so every name comes back byte for byte.

#include "list/resultlistmodel.h"

#include <string>
#include <string_view>

namespace Varnolt {

// Appends bytes to out as a JSON string, quotes included: valid UTF-8 as it
// is (with the escapes JSON needs for '"', '\' and control characters), and
// each byte that is not part of valid UTF-8 as \udcXX, XX being the byte.
void appendJsonString(std::string& out, std::string_view bytes);

// Appends the list's entry at index as one JSON object, without a line end:
// {"path":…,"kind":"file"|"folder","type":…,"size":…,"files":…,"newest":…,
// "project":…|null}. A folder's path has no trailing "/" (kind says what it
// is), files is 1 for a file, newest is in seconds since the epoch.
void appendEntryJson(std::string& out, const ResultListModel& list, int index);

} // namespace Varnolt
