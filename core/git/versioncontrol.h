// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What version control keeps and what Git ignores, for a walk: the judge
// that spares the files any system tracks, or that lists what Git ignores
// (as "git clean -ndX" would remove it).
//
// A file is kept when any work tree that holds it tracks it: the one it
// lies in, and every one above that up to the root, of Git or of another
// system (othertrees.h): a work tree found from the start directory
// upwards, one whose top lies below it such as a nested repository or a
// submodule, the one GIT_DIR names. When one of them cannot be read, what
// it keeps is not known and everything below it is kept, undecided: the
// judge never guesses in the direction of deleting. What a directory
// ignores is decided by the rules of the Git repository it lies in.

#include "git/gitconfig.h"
#include "git/gitrepository.h"
#include "search/treewalker.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Varnolt {

// Repositories the walk met that are checked out elsewhere than the folder
// their ".git" is in (core.worktree pointing up, aside or further down): a
// folder the walk read before it met one may hold what it tracks. Once the
// walk has ended, every listed entry is judged against them again.
class WorkTreesElsewhere {
public:
    struct Repository {
        std::string top; // where its ".git" is, resolved
        std::string workTree;
        // nullptr: it cannot be read, and what it keeps in its work tree
        // is not known.
        std::shared_ptr<const GitRepository> repository;
    };
    enum class Verdict { Listed, Spared, Undecided };

    WorkTreesElsewhere() = default;
    // realStart: the folder searched, resolved; only repositories whose
    // work tree holds it or lies below it are kept.
    WorkTreesElsewhere(const std::string& realStart, std::vector<Repository> repositories);

    bool isEmpty() const { return m_repositories.empty(); }
    // An entry by its path below the folder searched (a folder listed
    // whole ends in "/"): whether any of them keeps it, and by what
    // (keptBy: a whole path, as the walk names what keeps an entry).
    Verdict judge(std::string_view rel, std::string& keptBy) const;
    // Where their ".git" folders are, for the checks before each deletion.
    std::vector<std::string> tops() const;

private:
    std::string m_realStart;
    std::vector<Repository> m_repositories;
};

class VersionControl final : public WalkJudge {
public:
    enum class Mode { SpareTracked, ListIgnored };
    // startDir: the start directory's path as the walk opened it; cancel:
    // the walk's, also heeded inside a long match and while an untracked
    // folder is looked through.
    VersionControl(std::string startDir, Mode mode, const std::atomic<bool>* cancel = nullptr);

    bool listsByItself() const override { return m_mode == Mode::ListIgnored; }
    std::shared_ptr<const Place> enter(const Place* parent, std::string_view dir, int fd,
                                       bool hasRecords) override;
    FileVerdict file(const Place& here, std::string_view name, bool matched) override;
    DirVerdict directory(const Place& here, int fd, std::string_view name, bool matched) override;
    DirVerdict holdsRepository(const Place& here, std::string_view name) override;
    KeptBy keptIn(const Place& here, int fd, std::string_view dir, std::string_view name,
                  bool directory) override;

    // After the walk: the repositories that could not be read (and the
    // folders whose ignore rules could not be), each once, by path; and
    // whether any directory searched lay in a work tree.
    std::vector<std::pair<std::string, RecordsProblem>> problems() const;
    bool foundRepository() const;
    // The repositories met that are checked out elsewhere and may keep
    // what the walk listed before it met them.
    WorkTreesElsewhere elsewhere() const;

private:
    struct Scope;
    struct GitPlace;
    // The repository whose ".git" is in top (absolute, resolved); a problem
    // is recorded once under top.
    // reached: top as the walk reached it, through any links.
    std::shared_ptr<const GitRepository> repositoryAt(const std::string& top,
                                                      const std::string& reached, bool& unreadable);
    GitRepository::Options openOptions(const std::string& reached) const;
    void recordProblem(const std::string& path, const RecordsProblem& problem);
    // Another system's work tree whose top is top (absolute, resolved);
    // nullptr, with the problem recorded, when it cannot be read.
    std::shared_ptr<const TrackedTree> otherTreeAt(const std::string& top, VersionSystem system);
    std::shared_ptr<const GitPlace> startPlace(int fd);
    // Puts the directory's own .gitignore (the directory open on fd, rel
    // below the owner's top) on top of place's rules; why it cannot be read.
    std::error_code addRules(GitPlace& place, int fd, const std::string& rel);
    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    const std::string m_startDir;
    // The start directory as the walk reached it, made absolute as Git
    // would (against $PWD, through links).
    std::string m_reachedStart;
    // The start directory's path, resolved, once the walk has opened it;
    // "" when it cannot be told.
    std::string m_realStart;
    const Mode m_mode;
    const std::atomic<bool>* m_cancel;
    // The variables Git reads, as they were when the run began.
    const GitEnvironment m_gitEnvironment;
    // The repository GIT_DIR names, read once; whether it cannot be read.
    std::shared_ptr<const GitRepository> m_environment;
    bool m_environmentUnknown = false;
    // Its work tree's path below the start directory, when it lies below.
    std::string m_environmentBelow;
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, RecordsProblem>> m_problems;
    std::vector<WorkTreesElsewhere::Repository> m_elsewhere;
    bool m_found = false;
};

} // namespace Varnolt
