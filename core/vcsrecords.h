// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The folders version control keeps its own records in: ".git" (a folder,
// or the file a linked work tree or a submodule has in its place), ".hg",
// ".svn" and ".bzr", in any letter case (a file system that ignores case
// finds them so). Whatever mask or file type asks, none of them is ever
// listed, entered, taken whole or deleted, and a folder that holds one
// anywhere inside is never taken whole.

#include <string_view>

namespace Varnolt {

bool isVersionControlRecord(std::string_view Name);
// Whether a component of Path ("/"-separated, absolute or not) is one.
bool inVersionControlRecord(std::string_view Path);

} // namespace Varnolt
