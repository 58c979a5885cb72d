// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/gitrepository.h"

#include "core/errors.h"
#include "core/filesystem.h"
#include "core/gitconfig.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Varnolt {

namespace {

// The small files that point from one folder to another (".git" files,
// commondir, HEAD) are never longer than a path.
constexpr size_t kPointerLimit = 64 * 1024;

// Pairs the GitNotRepository code with Detail, the path the caller could not take as a repository,
// as the GitProblem the openers hand back.
GitProblem notRepository(std::string Detail) {
    return {make_error_code(Errc::GitNotRepository), std::move(Detail)};
}

// Like notRepository, but with GitFormatUnknown, for a format version, extension or object format
// that open refuses.
GitProblem unknownFormat(std::string Detail) {
    return {make_error_code(Errc::GitFormatUnknown), std::move(Detail)};
}

// Strips only trailing newlines, carriage returns and spaces, so "gitdir: ../x\r\n" becomes
// "gitdir: ../x"; leading blanks stay and will then fail a prefix test.
std::string trimmedLine(std::string Text) {
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r' || Text.back() == ' '))
        Text.pop_back();
    return Text;
}

// Path, made absolute against the folder Base where it is relative.
std::string against(const std::string& Base, const std::string& Path) {
    // No normalising is done: against("/w", "../g") gives "/w/../g", and an empty Path gives Base
    // followed by "/".
    if (!Path.empty() && Path[0] == '/')
        return Path;
    // A Base of "/" is dropped before joining, so against("/", "a") is "/a" rather than "//a".
    return (Base == "/" ? std::string() : Base) + "/" + Path;
}

std::string withoutTrailingSlash(std::string Path) {
    // Size above one keeps a lone "/" intact; "/a//" becomes "/a".
    while (Path.size() > 1 && Path.back() == '/')
        Path.pop_back();
    return Path;
}

std::string environment(const char* Name) {
    const char* value = std::getenv(Name);
    // An unset variable and an empty one both come back as "", so every caller treats them alike.
    return value ? value : "";
}

// Extensions a repository of format 1 may use that change nothing of what
// is read here (the index keeps its form; objectFormat is read for the
// size of its hashes).
bool isKnownExtension(const std::string& Name) {
    static const char* const kKnown[] = {"noop",         "noop-v1",         "objectformat",
                                         "worktreeconfig", "preciousobjects", "partialclone",
                                         "refstorage"};
    // Name is compared exactly against each entry of kKnown; any other name makes open refuse a
    // format-1 repository.
    return std::any_of(std::begin(kKnown), std::end(kKnown),
                       [&](const char* K) { return Name == K; });
}
// Those that Git refuses in a repository of format 0.
bool isFormatOneOnly(const std::string& Name) {
    return Name == "objectformat" || Name == "noop-v1" || Name == "refstorage" ||
           Name == "compatobjectformat";
}

// The configuration that applies to a repository: the system's, the
// user's, the repository's own and its work tree's, in that order.
void readConfiguration(GitConfig& Config, const std::string& CommonDir, const std::string& GitDir,
                       bool WorktreeConfig, const GitConfig::Context& Where, GitProblem& Problem) {
    const std::string noSystem = environment("GIT_CONFIG_NOSYSTEM");
    // The system file is read unless GIT_CONFIG_NOSYSTEM holds something other than "0" or
    // "false"; GIT_CONFIG_SYSTEM, when set, replaces the /etc/gitconfig path.
    if (noSystem.empty() || noSystem == "0" || noSystem == "false") {
        const std::string system = environment("GIT_CONFIG_SYSTEM");
        Config.addFile(system.empty() ? std::string("/etc/gitconfig") : system, Where, Problem);
    }
    const std::string global = environment("GIT_CONFIG_GLOBAL");
    // Every addFile after the first runs only while Problem is clear, so the first failing file
    // stops the rest. A set GIT_CONFIG_GLOBAL stands in for both user files below.
    if (!Problem && !global.empty()) {
        Config.addFile(global, Where, Problem);
    } else if (!Problem) {
        const std::string xdg = environment("XDG_CONFIG_HOME");
        const std::string home = environment("HOME");
        if (!xdg.empty())
            Config.addFile(xdg + "/git/config", Where, Problem);
        else if (!home.empty())
            Config.addFile(home + "/.config/git/config", Where, Problem);
        // ~/.gitconfig is added after the XDG file (or its ~/.config fallback), whichever of the
        // two exists.
        if (!Problem && !home.empty())
            Config.addFile(home + "/.gitconfig", Where, Problem);
    }
    if (!Problem)
        Config.addFile(CommonDir + "/config", Where, Problem);
    // config.worktree comes from GitDir, the work tree's own folder, not from CommonDir.
    if (!Problem && WorktreeConfig)
        Config.addFile(GitDir + "/config.worktree", Where, Problem);
}

} // namespace

// Collects every folder from "/" down to Dir itself (Dir absolute) that has a ".git" entry of any
// kind, outermost first; lstat does not follow a ".git" link. For "/a/b" it looks at "/", "/a" and
// "/a/b".
std::vector<std::string> GitRepository::topsAbove(const std::string& Dir) {
    std::vector<std::string> tops;
    std::string at;
    const auto look = [&tops](const std::string& D) {
        struct stat st;
        if (::lstat((D == "/" ? std::string("/.git") : D + "/.git").c_str(), &st) == 0)
            tops.push_back(D);
    };
    look("/");
    // Starting at 1 skips the leading slash; each step takes the prefix up to the next slash.
    for (size_t from = 1; from < Dir.size();) {
        size_t slash = Dir.find('/', from);
        if (slash == std::string::npos)
            slash = Dir.size();
        look(Dir.substr(0, slash));
        from = slash + 1;
    }
    return tops;
}

std::shared_ptr<const GitRepository> GitRepository::openTop(const std::string& Top,
                                                            const Options& Wanted,
                                                            GitProblem& Problem) {
    Problem = {};
    const std::string dotGit = against(Top, ".git");
    struct stat st;
    // No ".git" at all means no repository here: nullptr with Problem left clear.
    if (::lstat(dotGit.c_str(), &st) != 0)
        return nullptr;
    // lstat succeeded but stat failed, so ".git" is a link that leads nowhere; that is reported
    // rather than ignored.
    if (::stat(dotGit.c_str(), &st) != 0) {
        Problem = notRepository(".git");
        return nullptr;
    }
    std::string gitDir = dotGit;
    if (!S_ISDIR(st.st_mode)) {
        // "gitdir: PATH", as a linked work tree or a submodule has it.
        std::string text;
        if (const std::error_code error =
                readWholeFile(AT_FDCWD, dotGit.c_str(), true, kPointerLimit, text)) {
            // A ".git" that is not a regular file or is too large is simply not a repository;
            // other read errors keep their own code.
            Problem = error == Errc::NotRegularFile || error == std::errc::file_too_large
                          ? notRepository(".git")
                          : GitProblem{error, ".git"};
            return nullptr;
        }
        text = trimmedLine(text);
        // Needs the "gitdir: " prefix and at least one byte after it (size 8 means the path is
        // empty).
        if (text.rfind("gitdir: ", 0) != 0 || text.size() == 8) {
            Problem = notRepository(".git");
            return nullptr;
        }
        // A relative gitdir is taken against Top, the folder holding the ".git" file.
        gitDir = against(Top, text.substr(8));
    }
    // An empty ForcedWorkTree lets open choose the work tree from core.worktree, core.bare or Top.
    return open(withoutTrailingSlash(gitDir), Top, std::string(), Wanted, Problem);
}

std::shared_ptr<const GitRepository> GitRepository::fromEnvironment(const Options& Wanted,
                                                                    GitProblem& Problem) {
    Problem = {};
    const std::string gitDir = environment("GIT_DIR");
    // Without GIT_DIR there is nothing to open; Problem stays clear.
    if (gitDir.empty())
        return nullptr;
    const std::string cwd = currentDirectory();
    const std::string workTree = environment("GIT_WORK_TREE");
    // Relative GIT_DIR and GIT_WORK_TREE are taken against the current directory, which is also
    // the default work tree.
    return open(withoutTrailingSlash(against(cwd, gitDir)), cwd,
                workTree.empty() ? std::string() : against(cwd, workTree), Wanted, Problem);
}

std::shared_ptr<const GitRepository> GitRepository::open(const std::string& GitDir,
                                                         const std::string& WorkTree,
                                                         const std::string& ForcedWorkTree,
                                                         const Options& Wanted,
                                                         GitProblem& Problem) {
    Problem = {};
    struct stat st;
    // A folder with a HEAD entry (lstat, so a link counts) is required before anything else is
    // read.
    if (::stat(GitDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        ::lstat((GitDir + "/HEAD").c_str(), &st) != 0) {
        Problem = notRepository(GitDir);
        return nullptr;
    }
    // A linked work tree's folder names the folder it shares with its
    // repository (the configuration, info/exclude).
    std::string commonDir = GitDir;
    std::string text;
    if (const std::error_code error = readWholeFile(AT_FDCWD, (GitDir + "/commondir").c_str(),
                                                    true, kPointerLimit, text)) {
        // A missing commondir means GitDir is its own common folder; any other read error stops
        // the open.
        if (error != std::errc::no_such_file_or_directory) {
            Problem = {error, GitDir + "/commondir"};
            return nullptr;
        }
    } else {
        // A relative commondir is resolved against GitDir.
        commonDir = withoutTrailingSlash(against(GitDir, trimmedLine(text)));
    }
    GitConfig::Context where;
    where.gitDir = GitDir;
    // A HEAD that cannot be read is not an error; the branch is only set for a symbolic ref to
    // refs/heads/, so a detached HEAD leaves it empty in the context given to every addFile.
    if (!readWholeFile(AT_FDCWD, (GitDir + "/HEAD").c_str(), true, kPointerLimit, text)) {
        text = trimmedLine(text);
        if (text.rfind("ref: refs/heads/", 0) == 0)
            where.branch = text.substr(16);
    }

    // The repository's format, from its own configuration alone: a format
    // or an extension not known here could change what its files mean.
    GitConfig own;
    // Only the repository's own config decides its format, so the user's files cannot loosen it.
    own.addFile(commonDir + "/config", where, Problem);
    if (Problem)
        return nullptr;
    // A missing core.repositoryFormatVersion counts as 0.
    const long long version = own.integer("core.repositoryFormatVersion").value_or(0);
    if (version < 0 || version > 1) {
        Problem = unknownFormat("core.repositoryFormatVersion = " + std::to_string(version));
        return nullptr;
    }
    size_t hashSize = 20;
    for (const std::string& extension : own.keysOf("extensions")) {
        // Format 0 refuses only the names isFormatOneOnly lists; format 1 refuses every name
        // isKnownExtension does not.
        if (version == 0 ? isFormatOneOnly(extension) : !isKnownExtension(extension)) {
            Problem = unknownFormat("extensions." + extension);
            return nullptr;
        }
    }
    if (version == 1) {
        // Only format 1 reads objectFormat: "sha256" gives 32-byte hashes, a missing value means
        // "sha1" with 20, anything else is refused.
        const std::string format = own.value("extensions.objectFormat").value_or("sha1");
        if (format == "sha256") {
            hashSize = 32;
        } else if (format != "sha1") {
            Problem = unknownFormat("extensions.objectFormat = " + format);
            return nullptr;
        }
    }

    GitConfig config;
    // config.worktree is only read for format 1 with extensions.worktreeConfig true.
    readConfiguration(config, commonDir, GitDir,
                      version == 1 && own.boolean("extensions.worktreeConfig").value_or(false),
                      where, Problem);
    if (Problem)
        return nullptr;
    // A forced work tree wins; otherwise core.worktree (relative to GitDir), then a bare
    // repository gives nullptr with no Problem, then the caller's WorkTree.
    std::string workTree = ForcedWorkTree;
    if (workTree.empty()) {
        if (const std::optional<std::string> configured = config.value("core.worktree"))
            workTree = against(GitDir, *configured);
        else if (config.boolean("core.bare").value_or(false))
            return nullptr; // nothing is checked out
        else
            workTree = WorkTree;
    }

    std::shared_ptr<GitRepository> r(new GitRepository);
    // realPath returns "" when the work tree cannot be resolved, which is reported as not a
    // repository.
    r->m_workTree = realPath(workTree);
    if (r->m_workTree.empty()) {
        Problem = notRepository(workTree);
        return nullptr;
    }
    r->m_indexFile = GitDir + "/index";
    r->m_format.hashSize = hashSize;
    r->m_format.foldCase = config.boolean("core.ignoreCase").value_or(false);
    // The index is read with the hash size and case folding just found; a damaged or unreadable
    // index fails the whole open.
    r->m_tracked = TrackedPaths::read(r->m_indexFile, r->m_format, Problem);
    if (Problem)
        return nullptr;
    // Without ignoreRules, m_ignoreRoot stays empty.
    if (!Wanted.ignoreRules)
        return r;

    // core.excludesFile (else Git's default), then info/exclude.
    std::vector<IgnoreRules> wide;
    // A leading "~" in core.excludesFile is expanded; an empty result falls back to the XDG or
    // ~/.config default.
    std::string excludes = expandHome(config.value("core.excludesFile").value_or(""));
    if (excludes.empty()) {
        const std::string xdg = environment("XDG_CONFIG_HOME");
        const std::string home = environment("HOME");
        if (!xdg.empty())
            excludes = xdg + "/git/ignore";
        else if (!home.empty())
            excludes = home + "/.config/git/ignore";
    }
    // Order matters: the excludes file's rules come first, info/exclude's second; relative paths
    // are taken against the caller's WorkTree, not the resolved one.
    for (const std::string& file : {excludes, commonDir + "/info/exclude"}) {
        if (file.empty())
            continue;
        const std::string path = against(WorkTree, file);
        if (const std::error_code error = readIgnoreFile(AT_FDCWD, path.c_str(), true, text)) {
            Problem = {error, path};
            return nullptr;
        }
        wide.emplace_back(text, std::string());
    }
    r->m_ignoreRoot = IgnoreStack::root(std::move(wide), r->m_format.foldCase);
    return r;
}

bool GitRepository::holds(const std::string& Dir, std::string& Rel) const {
    // Dir is expected absolute and resolved like m_workTree. With work tree "/w", "/w/a/b" gives
    // Rel "a/b"; "/wx" fails because the next character is not '/'.
    if (Dir == m_workTree) {
        Rel.clear();
        return true;
    }
    if (m_workTree == "/") {
        // With "/" as the work tree every other absolute Dir is inside; Rel is Dir without its
        // leading slash.
        Rel = Dir.substr(1);
        return !Rel.empty();
    }
    if (Dir.size() > m_workTree.size() && Dir.compare(0, m_workTree.size(), m_workTree) == 0 &&
        Dir[m_workTree.size()] == '/') {
        Rel = Dir.substr(m_workTree.size() + 1);
        return true;
    }
    return false;
}

// ---- TrackedNow -------------------------------------------------------------

struct TrackedNow::Repository {
    std::shared_ptr<const GitRepository> repository;
    TrackedPaths tracked;
    // Starts false so the first call to current() always reads the index.
    bool readable = false;
    struct stat seen {}; // the index file as it was when last read

    // The index as it is now on disk, read again only when it changed (Git
    // replaces the file on every change); false when it cannot be read.
    bool current() {
        struct stat now {};
        if (::stat(repository->indexFile().c_str(), &now) != 0)
            now = {};
        const auto same = [](const timespec& A, const timespec& B) {
            return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec;
        };
        // Any difference in identity, size or either timestamp triggers a re-read; an unreadable
        // index is retried on every call.
        if (now.st_ino != seen.st_ino || now.st_dev != seen.st_dev ||
            now.st_size != seen.st_size || !same(now.st_mtim, seen.st_mtim) ||
            !same(now.st_ctim, seen.st_ctim) || !readable) {
            GitProblem problem;
            tracked = TrackedPaths::read(repository->indexFile(), repository->indexFormat(),
                                         problem);
            readable = !problem;
            // seen is updated even after a failed read, and tracked then holds whatever read
            // returned.
            seen = now;
        }
        return readable;
    }
};

TrackedNow::TrackedNow() {
    GitProblem problem;
    if (auto r = GitRepository::fromEnvironment({}, problem)) {
        m_environment = std::make_unique<Repository>();
        m_environment->repository = std::move(r);
    }
    // Set when GIT_DIR names something that could not be opened; a bare repository opens to
    // nullptr without a problem and leaves it false.
    m_environmentUnknown = bool(problem);
}

TrackedNow::~TrackedNow() = default;

std::string TrackedNow::realFolder(const std::string& Dir) {
    const auto cached = m_realFolders.find(Dir);
    if (cached != m_realFolders.end())
        return cached->second;
    // Failures ("") are cached too, so a folder that cannot be resolved is not tried again.
    return m_realFolders[Dir] = realPath(Dir);
}

TrackedNow::Opened& TrackedNow::repositoryAt(const std::string& Top) {
    // try_emplace opens each Top at most once; a failure is kept as unknown, and a Top without a
    // repository keeps a null repository and unknown false.
    const auto [at, added] = m_repositories.try_emplace(Top);
    if (added) {
        GitProblem problem;
        if (auto opened = GitRepository::openTop(Top, {}, problem)) {
            at->second.repository = std::make_unique<Repository>();
            at->second.repository->repository = std::move(opened);
        }
        at->second.unknown = bool(problem);
    }
    return at->second;
}

const TrackedNow::Holders& TrackedNow::holdersOf(const std::string& Dir) {
    const auto cached = m_holders.find(Dir);
    if (cached != m_holders.end())
        return cached->second;
    Holders holders;
    holders.unknown = m_environmentUnknown;
    std::string rel;
    // Each opened repository whose work tree holds Dir is added, outermost first, with Dir's path
    // relative to that work tree; the GIT_DIR repository comes last.
    for (const std::string& top : GitRepository::topsAbove(Dir)) {
        const Opened& opened = repositoryAt(top);
        holders.unknown = holders.unknown || opened.unknown;
        if (opened.repository && opened.repository->repository->holds(Dir, rel))
            holders.repositories.emplace_back(opened.repository.get(), rel);
    }
    if (m_environment && m_environment->repository->holds(Dir, rel))
        holders.repositories.emplace_back(m_environment.get(), rel);
    // The entry is cached for the run and never invalidated; freshness of the index comes from
    // current(). An unordered_map insert leaves references to earlier entries valid.
    return m_holders[Dir] = std::move(holders);
}

TrackedNow::Answer TrackedNow::check(const std::string& Path) {
    // A trailing "/" marks a directory; "/a/b/" gives listed "/a/b", parent "/a" and name "b".
    const bool directory = !Path.empty() && Path.back() == '/';
    const std::string listed = directory ? Path.substr(0, Path.size() - 1) : Path;
    const size_t slash = listed.rfind('/');
    // A path with no slash or one ending in a second slash has no name to look up.
    if (slash == std::string::npos || slash + 1 == listed.size())
        return Answer::Unknown;
    // The repositories are those of the folder the entry really lies in,
    // wherever the path the list was built through leads.
    const std::string realDir = realFolder(slash == 0 ? std::string("/") : listed.substr(0, slash));
    if (realDir.empty())
        return Answer::Untracked; // gone: there is nothing to delete either
    const std::string name = listed.substr(slash + 1);
    const std::string path = (realDir == "/" ? std::string() : realDir) + "/" + name;
    // A directory with a repository of its own keeps what that one tracks.
    if (directory &&
        ::faccessat(AT_FDCWD, (path + "/.git").c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0)
        return Answer::Tracked;
    const Holders& holders = holdersOf(realDir);
    // If any repository above could not be opened, no answer is risked.
    if (holders.unknown)
        return Answer::Unknown;
    bool unknown = false;
    for (const auto& [repository, rel] : holders.repositories) {
        // An unreadable index makes the answer Unknown only if no other holder tracks the entry.
        if (!repository->current()) {
            unknown = true;
            continue;
        }
        const TrackedPaths& t = repository->tracked;
        const TrackedPaths::Range in = t.below(rel);
        // For a directory, the range for "rel/name" is searched within the parent's range; for rel
        // "src" and name "lib" it is below("src/lib", in), tracked when that range is non-empty.
        if (t.tracksIn(in, name) || (directory && TrackedPaths::holds(t.below(
                                                      rel.empty() ? name : rel + "/" + name, in))))
            return Answer::Tracked;
    }
    return unknown ? Answer::Unknown : Answer::Untracked;
}

} // namespace Varnolt
