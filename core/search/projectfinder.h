// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which project a found entry belongs to: the nearest folder at or above
// its folder that holds a project's own file (".git", "package.json",
// "Cargo.toml", "pyproject.toml", "setup.py", "CMakeLists.txt", "go.mod",
// "pom.xml", Gradle's build and settings files). Looked up once per folder, below the start
// directory through its descriptor, above it by path; from any thread.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Varnolt {

class ProjectFinder {
public:
    // The start directory, open on rootFd (borrowed), at rootPath (whole,
    // with or without a trailing "/").
    ProjectFinder(int rootFd, std::string rootPath);

    // The project of the folder dir (relative to the start directory, ""
    // for it) as a whole path without a trailing "/", or nothing.
    std::optional<std::string> projectOf(std::string_view dir);

    // Whether a folder's name is one of a project's own files.
    static bool isProjectFile(std::string_view name);

private:
    bool holdsProjectFile(const std::string& dir) const;
    // The project of the start directory or above it.
    std::optional<std::string> projectAbove();
    std::string wholePath(std::string_view dir) const;

    int m_rootFd;
    std::string m_rootPath; // without a trailing "/", "/" for the root
    std::mutex m_mutex;
    std::unordered_map<std::string, std::optional<std::string>> m_known;
    bool m_aboveKnown = false;
    std::optional<std::string> m_above;
};

} // namespace Varnolt
