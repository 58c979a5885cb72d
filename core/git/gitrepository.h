// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A Git repository as a search needs it: where its work tree is, which
// paths its index tracks, and its repository-wide ignore rules. Read here
// from the repository's own files, as Git lays them out (a ".git" folder,
// or a ".git" file naming one as linked work trees and submodules have; a
// common folder shared by linked work trees; the configuration at every
// level), never by running the git program. Whatever cannot be read, or is
// of a form not known here, makes the repository one that cannot be read:
// what it keeps is then not known, and the callers keep everything below
// it.

#include "filesystem.h"
#include "git/gitbudget.h"
#include "git/gitignore.h"
#include "git/gitindex.h"
#include "git/trackedtree.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace Varnolt {

struct GitEnvironment;

class GitRepository final : public TrackedTree {
public:
    struct Options {
        // Read the repository-wide ignore rules too (core.excludesFile,
        // info/exclude): only a listing of what Git ignores needs them.
        bool ignoreRules = false;
        // The run's Cancel, and what reading one repository may cost.
        const std::atomic<bool>* cancel = nullptr;
        GitBudget::Limits limits;
        // The folder openTop is asked about as the search reached it,
        // through any links ("" when that is the resolved top itself):
        // Git judges includeIf "gitdir:" against both paths.
        std::string reachedAs;
        // The run's copy of the variables Git reads; nullptr: the
        // process's, read now (on one thread only).
        const GitEnvironment* environment = nullptr;
    };

    // The repository whose ".git" is in the directory top (absolute,
    // resolved): nullptr when top holds no ".git", or holds a bare
    // repository (nothing is checked out there); problem is set, and the
    // result nullptr, when it cannot be read. Its work tree may lie
    // elsewhere (core.worktree): callers check that it holds what they
    // ask about.
    static std::shared_ptr<const GitRepository>
    openTop(const std::string& top, const Options& wanted, RecordsProblem& problem);
    // The repository that GIT_DIR names, with GIT_WORK_TREE as its work
    // tree (else core.worktree, else the current directory, as Git has
    // it); nullptr when GIT_DIR is not set.
    static std::shared_ptr<const GitRepository> fromEnvironment(const Options& wanted,
                                                                RecordsProblem& problem);
    // The directories from "/" down to dir (absolute, resolved) that hold a
    // ".git" (of any kind: one that leads nowhere is still a repository
    // that cannot be read), outermost first. unknown is set when one of them
    // cannot be looked at (a path too long, no permission).
    static std::vector<std::string> topsAbove(const std::string& dir, std::error_code& unknown);
    // The folder realTop (resolved) as a search started at reachedStart
    // (realStart resolved) reaches it: the start's own path and what lies
    // below it, or the folder above it, through links, that resolves to it;
    // "" when none does.
    static std::string reachedTop(const std::string& realTop, const std::string& realStart,
                                  const std::string& reachedStart);
    // Whether path is dir or lies below it (both absolute, resolved).
    static bool contains(const std::string& dir, const std::string& path);

    // The repository's own folder (its ".git", or where a ".git" file or
    // GIT_DIR leads).
    const std::string& gitDir() const { return m_gitDir; }
    // How its index is to be read (recordsFile() is the index).
    const TrackedPaths::Format& indexFormat() const { return m_format; }
    TrackedPaths readTracked(RecordsProblem& problem,
                             const std::atomic<bool>* cancel) const override;
    // core.excludesFile and info/exclude, as the bottom of every directory's
    // rules (with Options::ignoreRules only).
    const std::shared_ptr<const IgnoreStack>& ignoreRoot() const { return m_ignoreRoot; }

private:
    GitRepository() : TrackedTree(VersionSystem::Git) {}
    // gitDir: the repository's own folder; reachedGitDir: the same as the
    // search reached it ("": gitDir); workTree: where it is checked out
    // unless its configuration says otherwise; forcedWorkTree: where it is
    // checked out whatever that says (GIT_WORK_TREE); atTop: it was found
    // as the .git of workTree.
    static std::shared_ptr<const GitRepository>
    open(const std::string& gitDir, const std::string& reachedGitDir, const std::string& workTree,
         const std::string& forcedWorkTree, bool atTop, const Options& wanted,
         RecordsProblem& problem);

    std::string m_gitDir;
    TrackedPaths::Format m_format;
    std::shared_ptr<const IgnoreStack> m_ignoreRoot;
};

// What version control keeps of a listed path now, for Delete All, which
// asks before each entry; one per thread. Each question reads an index again when it
// changed on disk since the last one, and asks every repository whose work
// tree holds the path: those above the folder the list was built in, those
// whose top lies between it and the path, and the one GIT_DIR names.
class TrackedNow {
public:
    enum class Answer { Untracked, Tracked, Unknown };

    // root: the folder the list was built in, where the paths asked about
    // lie; it must outlive this. elsewhere: the tops of repositories the
    // search met that are checked out elsewhere than where their ".git"
    // is (WorkTreesElsewhere::tops()). cancel: the run's, heeded while an
    // index is read.
    explicit TrackedNow(const RootDir& root, std::vector<std::string> elsewhere = {},
                        const std::atomic<bool>* cancel = nullptr);
    ~TrackedNow();
    TrackedNow(const TrackedNow&) = delete;
    TrackedNow& operator=(const TrackedNow&) = delete;

    // path: below the root; a path ending in "/" is a directory listed
    // whole, tracked when anything in it is (or it holds a repository of
    // its own). Unknown when a repository that holds it cannot be read, or
    // what holds it cannot be looked at. A path whose folder is gone (or
    // was swapped for a link, or lies outside the root) is Untracked: the
    // deletion that follows finds that out and says so.
    Answer check(const std::string& path);

private:
    struct Repository;
    // The repositories whose work trees hold a directory (GIT_DIR's aside).
    struct Holders {
        std::vector<Repository*> repositories;
        bool unknown = false; // one cannot be read, or a folder on the way
        bool gone = false;    // the folder is not there (as listed) any more
    };
    // Those of the directory rel below the root ("" for the root).
    Holders holdersOf(const std::string& rel);
    struct Opened {
        std::unique_ptr<Repository> repository; // nullptr: none there, or it cannot be read
        bool unknown = false;                   // it cannot be read
        // Where one that cannot be read is checked out, when that is known
        // and lies elsewhere ("": where it was found, or nobody knows).
        std::string unknownTree;
    };
    // The repository whose ".git" is in top, opened once for the run.
    Opened& repositoryAt(const std::string& top);
    // The work tree of another system whose top is top, opened once.
    Opened& otherAt(const std::string& top, VersionSystem system);
    // The absolute path of rel below the root.
    std::string realPathOf(const std::string& rel) const;

    const RootDir& m_root;
    std::string m_realRoot; // "" when it cannot be told
    DirCursor m_cursor;
    std::unordered_map<std::string, Opened> m_repositories; // by top
    // By directory below the root; only for paths of some length, so that a
    // tree thousands of folders deep costs no more than its paths.
    std::unordered_map<std::string, Holders> m_holders;
    std::unique_ptr<Repository> m_environment; // GIT_DIR's, when set
    bool m_environmentUnknown = false;
    const std::vector<std::string> m_elsewhere;
    const std::atomic<bool>* m_cancel;
    // The work trees of those checked out elsewhere that cannot be read
    // by now: nothing in them is decided.
    std::vector<std::string> m_unknownTrees;
    // Whether a repository checked out elsewhere has its work tree in the
    // folder realDir (or at it) and tracks something there.
    bool holdsTreeElsewhere(const std::string& realDir);
};

} // namespace Varnolt
