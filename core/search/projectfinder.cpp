// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/projectfinder.h"

#include <array>
#include <fcntl.h>
#include <sys/stat.h>

namespace Varnolt {

namespace {
// Gradle's own files besides the others: its build/ and .gradle/ are
// artefacts the catalogue lists, and they belong to a project too.
constexpr std::array<std::string_view, 12> kProjectFiles = {
    ".git",         "package.json",     "Cargo.toml",      "pyproject.toml",
    "setup.py",     "CMakeLists.txt",   "go.mod",          "pom.xml",
    "build.gradle", "build.gradle.kts", "settings.gradle", "settings.gradle.kts"};
} // namespace

bool isProjectFile(std::string_view name) {
    // Most names are turned away by their length or first letter.
    if (name.size() < 4 || name.size() > 19)
        return false;
    for (const std::string_view file : kProjectFiles)
        if (name == file)
            return true;
    return false;
}

std::optional<std::string> projectAt(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir.empty() || dir[0] != '/')
        return std::nullopt;
    struct stat st;
    for (;;) {
        for (const std::string_view file : kProjectFiles) {
            const std::string path = (dir == "/" ? std::string() : dir) + '/' + std::string(file);
            if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                return dir;
        }
        if (dir == "/")
            return std::nullopt;
        const size_t slash = dir.rfind('/');
        dir = slash == 0 ? std::string("/") : dir.substr(0, slash);
    }
}

} // namespace Varnolt
