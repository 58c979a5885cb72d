// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A Git repository as a search needs it, read once with libgit2 (never by
// running the git program): where its work tree is, which paths its index
// tracks, and its repository-wide ignore rules.

#include "core/gitignore.h"
#include "core/gitindex.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Varnolt {

class GitRepository {
public:
    // The repository whose work tree holds the directory Dir (found from
    // Dir upwards, through worktrees' and submodules' ".git" files), or
    // nullptr when there is none. Problem is set when there is one that
    // cannot be read (a damaged index, a format libgit2 does not know, a
    // repository of another user); the result is then nullptr too.
    static std::shared_ptr<const GitRepository> discover(const std::string& Dir,
                                                         std::string& Problem);
    // The repository whose work tree's top is Dir (Dir holds its ".git").
    static std::shared_ptr<const GitRepository> openTop(const std::string& Dir,
                                                        std::string& Problem);

    // The top of the work tree, resolved, without a trailing "/".
    const std::string& workTree() const { return m_workTree; }
    // What its index tracks, as it was when the repository was opened.
    const TrackedPaths& tracked() const { return m_tracked; }
    // core.excludesFile and info/exclude, as the bottom of every directory's
    // rules.
    const std::shared_ptr<const IgnoreStack>& ignoreRoot() const { return m_ignoreRoot; }

private:
    GitRepository() = default;
    static std::shared_ptr<const GitRepository> open(const std::string& Dir, bool Search,
                                                     std::string& Problem);

    std::string m_workTree;
    TrackedPaths m_tracked;
    std::shared_ptr<const IgnoreStack> m_ignoreRoot;
};

// Whether Git tracks a path now: each question reads the index again when
// it changed on disk since the last one. For Delete All, which asks before
// each entry; one per thread.
class TrackedNow {
public:
    TrackedNow();
    ~TrackedNow();
    TrackedNow(const TrackedNow&) = delete;
    TrackedNow& operator=(const TrackedNow&) = delete;

    // Path: absolute; a path ending in "/" is a directory listed whole,
    // tracked when anything in it is (or it holds a repository of its own).
    bool isTracked(const std::string& Path);

private:
    struct Repository;
    // The repository that owns the directory Dir (absolute, resolved, no
    // trailing "/"), or nullptr.
    Repository* owner(const std::string& Dir);
    // Dir resolved (links followed), or "" when it cannot be; kept for the run.
    std::string realFolder(const std::string& Dir);
    std::unordered_map<std::string, std::string> m_realFolders;
    std::vector<std::unique_ptr<Repository>> m_repositories;
    std::vector<std::pair<std::string, Repository*>> m_owners; // by directory, sorted
};

} // namespace Varnolt
