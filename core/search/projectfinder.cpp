// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/projectfinder.h"

#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace Varnolt {

namespace {
// Gradle's own files besides the others: its build/ and .gradle/ are
// artefacts the catalogue lists, and they belong to a project too.
constexpr std::array<const char*, 12> kProjectFiles = {
    ".git",         "package.json",     "Cargo.toml",      "pyproject.toml",
    "setup.py",     "CMakeLists.txt",   "go.mod",          "pom.xml",
    "build.gradle", "build.gradle.kts", "settings.gradle", "settings.gradle.kts"};

std::string parentOf(std::string_view dir) {
    const size_t slash = dir.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(dir.substr(0, slash));
}
} // namespace

ProjectFinder::ProjectFinder(int rootFd, std::string rootPath)
    : m_rootFd(rootFd), m_rootPath(std::move(rootPath)) {
    while (m_rootPath.size() > 1 && m_rootPath.back() == '/')
        m_rootPath.pop_back();
}

bool ProjectFinder::isProjectFile(std::string_view name) {
    for (const char* file : kProjectFiles)
        if (name == file)
            return true;
    return false;
}

bool ProjectFinder::holdsProjectFile(const std::string& dir) const {
    // Any kind of entry counts (a ".git" file of a linked work tree, a
    // link to a shared CMakeLists.txt); none is followed.
    struct stat st;
    for (const char* file : kProjectFiles) {
        const std::string path = dir.empty() ? std::string(file) : dir + '/' + file;
        if (::fstatat(m_rootFd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return true;
    }
    return false;
}

std::string ProjectFinder::wholePath(std::string_view dir) const {
    if (dir.empty())
        return m_rootPath;
    return (m_rootPath == "/" ? std::string() : m_rootPath) + '/' + std::string(dir);
}

std::optional<std::string> ProjectFinder::projectAbove() {
    if (m_aboveKnown)
        return m_above;
    m_aboveKnown = true;
    // A start directory whose path cannot be told has nothing known above.
    if (m_rootPath.empty() || m_rootPath[0] != '/')
        return m_above = std::nullopt;
    std::string dir = m_rootPath;
    struct stat st;
    for (;;) {
        for (const char* file : kProjectFiles) {
            const std::string path = (dir == "/" ? std::string() : dir) + '/' + file;
            if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                return m_above = dir;
        }
        if (dir == "/" || dir.empty())
            return m_above = std::nullopt;
        const size_t slash = dir.rfind('/');
        dir = slash == 0 ? std::string("/") : dir.substr(0, slash);
    }
}

std::optional<std::string> ProjectFinder::projectOf(std::string_view dir) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The folders looked at on the way up, each to learn the answer found.
    std::vector<std::string> asked;
    std::string at(dir);
    std::optional<std::string> found;
    for (;;) {
        if (const auto known = m_known.find(at); known != m_known.end()) {
            found = known->second;
            break;
        }
        asked.push_back(at);
        if (holdsProjectFile(at)) {
            found = wholePath(at);
            break;
        }
        if (at.empty()) {
            found = projectAbove();
            break;
        }
        at = parentOf(at);
    }
    for (std::string& folder : asked)
        m_known.emplace(std::move(folder), found);
    return found;
}

} // namespace Varnolt
