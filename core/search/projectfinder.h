// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which project a found entry belongs to: the nearest folder at or above
// the folder it is in that holds a project's own file. Below the start
// directory the walk tells, from the names it reads anyway; at the start
// directory and above it, projectAt looks.

#include <optional>
#include <string>
#include <string_view>

namespace Varnolt {

// Whether a name is one of a project's own files (".git", "package.json",
// "Cargo.toml", "pyproject.toml", "setup.py", "CMakeLists.txt", "go.mod",
// "pom.xml", Gradle's build and settings files, and those of every other
// kind whose artefacts the catalogue lists, "*.csproj" and "*.uproject"
// among them): the folder holding it is a project's. Any kind of entry
// counts, and none is followed. Letter case counts, as the tools read the
// names. Cheap: the walk asks it of every name it reads.
bool isProjectFile(std::string_view name);

// The nearest folder at or above dir (a whole path, with or without a
// trailing "/") that holds a project's own file, without a trailing "/";
// nothing when there is none up to "/" or dir is no whole path.
std::optional<std::string> projectAt(std::string dir);

} // namespace Varnolt
