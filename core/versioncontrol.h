// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What Git keeps and what it ignores, for a walk: the judge that spares the
// files a repository tracks, or that lists what a repository ignores (as
// "git clean -ndX" would remove it). Each directory is judged by the
// repository that owns it: the one found from the start directory upwards,
// or one whose top lies below it (a nested repository, a submodule, a
// worktree).

#include "core/gitrepository.h"
#include "core/treewalker.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Varnolt {

class VersionControl final : public WalkJudge {
public:
    enum class Mode { SpareTracked, ListIgnored };
    // StartDir: the start directory's path as the walk opened it.
    VersionControl(std::string StartDir, Mode Mode);

    bool listsByItself() const override { return m_mode == Mode::ListIgnored; }
    std::shared_ptr<const Place> enter(const Place* Parent, std::string_view Dir, int Fd,
                                       bool HasGit) override;
    FileVerdict file(const Place& Here, std::string_view Name, bool Matched) override;
    DirVerdict directory(const Place& Here, int Fd, std::string_view Name, bool Matched) override;
    DirVerdict holdsRepository(const Place& Here, std::string_view Name) override;

    // After the walk: the repositories that could not be read, each once
    // ("path: why"), and whether any directory searched lay in a work tree.
    std::vector<std::pair<std::string, std::string>> problems() const;
    bool foundRepository() const;

private:
    struct GitPlace;
    // Unreadable: set when there is a repository that cannot be read.
    std::shared_ptr<const GitRepository> repositoryAt(const std::string& Dir, bool Search,
                                                      bool* Unreadable = nullptr);
    std::shared_ptr<const GitPlace> startPlace(int Fd);

    const std::string m_startDir;
    const Mode m_mode;
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_problems;
    bool m_found = false;
};

} // namespace Varnolt
