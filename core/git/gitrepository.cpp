// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/gitrepository.h"

#include "errors.h"
#include "filesystem.h"
#include "git/gitconfig.h"
#include "git/othertrees.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Varnolt {

namespace {

// The small files that point from one folder to another (".git" files,
// commondir, HEAD) are never longer than a path.
constexpr size_t kPointerLimit = size_t{64} * 1024;
// Git's ignore files are read up to this size.
constexpr size_t kIgnoreFileLimit = size_t(100) << 20;

RecordsProblem notRepository(std::string detail) {
    return {make_error_code(Errc::GitNotRepository), std::move(detail)};
}

RecordsProblem unknownFormat(std::string detail) {
    return {make_error_code(Errc::FormatUnknown), std::move(detail)};
}

std::string trimmedLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// path, made absolute against the folder base where it is relative.
std::string against(const std::string& base, const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    return (base == "/" ? std::string() : base) + "/" + path;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Extensions a repository of format 1 may use that change nothing of what
// is read here (the index keeps its form; objectFormat is read for the
// size of its hashes).
bool isKnownExtension(const std::string& name) {
    static const char* const kKnown[] = {"noop",           "noop-v1",         "objectformat",
                                         "worktreeconfig", "preciousobjects", "partialclone",
                                         "refstorage"};
    return std::any_of(std::begin(kKnown), std::end(kKnown),
                       [&](const char* k) { return name == k; });
}
// Those that Git refuses in a repository of format 0.
bool isFormatOneOnly(const std::string& name) {
    return name == "objectformat" || name == "noop-v1" || name == "refstorage" ||
           name == "compatobjectformat";
}

// The configuration that applies to a repository: the system's, the
// user's, the repository's own and its work tree's, in that order.
void readConfiguration(GitConfig& config, const std::string& commonDir, const std::string& gitDir,
                       bool worktreeConfig, const GitEnvironment& environment,
                       const GitConfig::Context& where, RecordsProblem& problem) {
    const std::string& noSystem = environment.configNoSystem;
    if (noSystem.empty() || noSystem == "0" || noSystem == "false") {
        const std::string& system = environment.configSystem;
        config.addFile(system.empty() ? std::string("/etc/gitconfig") : system, where, problem);
    }
    const std::string& global = environment.configGlobal;
    if (!problem && !global.empty()) {
        config.addFile(global, where, problem);
    } else if (!problem) {
        const std::string& xdg = environment.xdgConfigHome;
        const std::string& home = environment.home;
        if (!xdg.empty())
            config.addFile(xdg + "/git/config", where, problem);
        else if (!home.empty())
            config.addFile(home + "/.config/git/config", where, problem);
        if (!problem && !home.empty())
            config.addFile(home + "/.gitconfig", where, problem);
    }
    if (!problem)
        config.addFile(commonDir + "/config", where, problem);
    if (!problem && worktreeConfig)
        config.addFile(gitDir + "/config.worktree", where, problem);
}

} // namespace

std::vector<std::string> GitRepository::topsAbove(const std::string& dir,
                                                  std::error_code& unknown) {
    std::vector<std::string> tops;
    unknown.clear();
    const auto look = [&](const std::string& d) {
        struct stat st;
        if (::lstat((d == "/" ? std::string("/.git") : d + "/.git").c_str(), &st) == 0)
            tops.push_back(d);
        else if (errno != ENOENT && errno != ENOTDIR)
            unknown = std::error_code(errno, std::generic_category()); // too long, no permission
    };
    look("/");
    for (size_t from = 1; from < dir.size();) {
        size_t slash = dir.find('/', from);
        if (slash == std::string::npos)
            slash = dir.size();
        look(dir.substr(0, slash));
        from = slash + 1;
    }
    return tops;
}

std::string GitRepository::reachedTop(const std::string& realTop, const std::string& realStart,
                                      const std::string& reachedStart) {
    if (reachedStart.empty() || realStart.empty())
        return std::string();
    if (realTop == realStart)
        return reachedStart;
    const std::string startSlash = realStart == "/" ? realStart : realStart + "/";
    if (realTop.size() > startSlash.size() &&
        realTop.compare(0, startSlash.size(), startSlash) == 0)
        return (reachedStart == "/" ? std::string() : reachedStart) + "/" +
               realTop.substr(startSlash.size());
    for (std::string up = withoutTrailingSlash(reachedStart); up.size() > 1;) {
        const size_t slash = up.rfind('/');
        up = slash == 0 ? std::string("/") : up.substr(0, slash);
        if (realPath(up) == realTop)
            return up;
    }
    return std::string();
}

std::shared_ptr<const GitRepository>
GitRepository::openTop(const std::string& top, const Options& wanted, RecordsProblem& problem) {
    problem = {};
    const std::string dotGit = against(top, ".git");
    struct stat st;
    if (::lstat(dotGit.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            problem = {std::error_code(errno, std::generic_category()), ".git"};
        return nullptr;
    }
    if (::stat(dotGit.c_str(), &st) != 0) {
        problem = notRepository(".git");
        return nullptr;
    }
    std::string gitDir = dotGit;
    if (!S_ISDIR(st.st_mode)) {
        // "gitdir: PATH", as a linked work tree or a submodule has it.
        std::string text;
        if (const std::error_code error =
                readWholeFile(AT_FDCWD, dotGit.c_str(), true, kPointerLimit, text)) {
            problem = error == Errc::NotRegularFile || error == std::errc::file_too_large
                          ? notRepository(".git")
                          : RecordsProblem{error, ".git"};
            return nullptr;
        }
        text = trimmedLine(text);
        if (text.rfind("gitdir: ", 0) != 0 || text.size() == 8) {
            problem = notRepository(".git");
            return nullptr;
        }
        gitDir = against(top, text.substr(8));
    }
    // Git names a ".git" folder by the path it was reached through; one a
    // ".git" file leads to, by its real path.
    const std::string reached =
        S_ISDIR(st.st_mode) && !wanted.reachedAs.empty() ? against(wanted.reachedAs, ".git") : "";
    return open(withoutTrailingSlash(gitDir), reached, top, std::string(), true, wanted, problem);
}

std::shared_ptr<const GitRepository> GitRepository::fromEnvironment(const Options& wanted,
                                                                    RecordsProblem& problem) {
    problem = {};
    const GitEnvironment current =
        wanted.environment ? GitEnvironment() : GitEnvironment::current();
    const GitEnvironment& environment = wanted.environment ? *wanted.environment : current;
    const std::string& gitDir = environment.gitDir;
    if (gitDir.empty())
        return nullptr;
    const std::string cwd = currentDirectory();
    const std::string& workTree = environment.gitWorkTree;
    Options options = wanted;
    options.environment = &environment;
    return open(withoutTrailingSlash(against(cwd, gitDir)),
                withoutTrailingSlash(against(currentDirectoryAsReached(), gitDir)), cwd,
                workTree.empty() ? std::string() : against(cwd, workTree), false, options, problem);
}

std::shared_ptr<const GitRepository>
GitRepository::open(const std::string& gitDir, const std::string& reachedGitDir,
                    const std::string& foundWorkTree, const std::string& forcedWorkTree, bool atTop,
                    const Options& wanted, RecordsProblem& problem) {
    problem = {};
    GitBudget budget(wanted.cancel, wanted.limits);
    if (budget.cancelled()) {
        problem = GitBudget::cancelledProblem();
        return nullptr;
    }
    struct stat st;
    if (::stat(gitDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        ::lstat((gitDir + "/HEAD").c_str(), &st) != 0) {
        problem = notRepository(gitDir);
        return nullptr;
    }
    // A linked work tree's folder names the folder it shares with its
    // repository (the configuration, info/exclude).
    std::string commonDir = gitDir;
    std::string text;
    bool linked = false;
    if (const std::error_code error =
            readWholeFile(AT_FDCWD, (gitDir + "/commondir").c_str(), true, kPointerLimit, text)) {
        if (error != std::errc::no_such_file_or_directory) {
            problem = {error, gitDir + "/commondir"};
            return nullptr;
        }
    } else {
        commonDir = withoutTrailingSlash(against(gitDir, trimmedLine(text)));
        linked = true;
    }
    const GitEnvironment current =
        wanted.environment ? GitEnvironment() : GitEnvironment::current();
    const GitEnvironment& environment = wanted.environment ? *wanted.environment : current;
    GitConfig::Context where;
    where.gitDir = reachedGitDir.empty() ? gitDir : reachedGitDir;
    where.home = environment.home;
    if (!readWholeFile(AT_FDCWD, (gitDir + "/HEAD").c_str(), true, kPointerLimit, text)) {
        text = trimmedLine(text);
        if (text.rfind("ref: refs/heads/", 0) == 0)
            where.branch = text.substr(16);
    }

    // The repository's own configuration says where it is checked out and
    // in which format.
    GitConfig own(&budget);
    own.addFile(commonDir + "/config", where, problem);
    if (problem)
        return nullptr;
    // Where it is checked out: core.bare and core.worktree count only in
    // the repository's own configuration, and only for its main work tree
    // (a linked work tree is where its .git file is), as Git has it. Git
    // reads a work tree's own configuration (config.worktree) where the
    // repository says so, in format 0 as in format 1.
    const bool worktreeConfig = own.boolean("extensions.worktreeConfig").value_or(false);
    std::string workTree = forcedWorkTree;
    if (workTree.empty() && !linked) {
        GitConfig local = own;
        if (worktreeConfig)
            local.addFile(gitDir + "/config.worktree", where, problem);
        if (problem)
            return nullptr;
        if (const std::optional<std::string> configured = local.value("core.worktree")) {
            workTree = against(gitDir, *configured);
        } else if (local.boolean("core.bare").value_or(false)) {
            // Nothing is checked out. A bare repository standing in a work
            // tree's place as its .git is not what Git works with there:
            // what that folder's index means is not known. Nor is where a
            // bare one GIT_DIR names was checked out, once it has an index
            // (the "dotfiles" pattern without GIT_WORK_TREE): Git itself
            // refuses to say, and nothing its index might name is listed.
            struct stat index;
            if (atTop)
                problem = notRepository("core.bare");
            else if (::lstat((gitDir + "/index").c_str(), &index) == 0)
                problem = {make_error_code(Errc::GitWorkTreeUnplaced), "core.bare"};
            return nullptr;
        }
    }
    if (workTree.empty())
        workTree = foundWorkTree;
    std::shared_ptr<GitRepository> r(new GitRepository);
    r->m_workTree = realPath(workTree);
    if (r->m_workTree.empty()) {
        problem = notRepository(workTree);
        return nullptr;
    }
    r->m_gitDir = gitDir;
    // From here on, what it keeps where it is checked out is not known
    // when something cannot be read.
    const auto placed = [&] {
        if (problem && (!atTop || r->m_workTree != foundWorkTree))
            problem.workTree = r->m_workTree;
        return nullptr;
    };

    // The format: one or an extension not known here could change what
    // its files mean.
    const long long version = own.integer("core.repositoryFormatVersion").value_or(0);
    if (version < 0 || version > 1) {
        problem = unknownFormat("core.repositoryFormatVersion = " + std::to_string(version));
        return placed();
    }
    size_t hashSize = 20;
    for (const std::string& extension : own.keysOf("extensions")) {
        if (version == 0 ? isFormatOneOnly(extension) : !isKnownExtension(extension)) {
            problem = unknownFormat("extensions." + extension);
            return placed();
        }
    }
    if (version == 1) {
        const std::string format = own.value("extensions.objectFormat").value_or("sha1");
        if (format == "sha256") {
            hashSize = 32;
        } else if (format != "sha1") {
            problem = unknownFormat("extensions.objectFormat = " + format);
            return placed();
        }
    }
    GitConfig config(&budget);
    readConfiguration(config, commonDir, gitDir, worktreeConfig, environment, where, problem);
    if (problem)
        return placed();
    r->m_recordsFile = gitDir + "/index";
    r->m_format.hashSize = hashSize;
    r->m_format.foldCase = config.boolean("core.ignoreCase").value_or(false);
    r->m_tracked = TrackedPaths::read(r->m_recordsFile, r->m_format, problem, &budget);
    if (problem)
        return placed();
    if (!wanted.ignoreRules)
        return r;

    // core.excludesFile (else Git's default), then info/exclude.
    std::vector<IgnoreRules> wide;
    std::string excludes =
        expandHome(config.value("core.excludesFile").value_or(""), environment.home);
    if (excludes.empty()) {
        const std::string& xdg = environment.xdgConfigHome;
        const std::string& home = environment.home;
        if (!xdg.empty())
            excludes = xdg + "/git/ignore";
        else if (!home.empty())
            excludes = home + "/.config/git/ignore";
    }
    for (const std::string& file : {excludes, commonDir + "/info/exclude"}) {
        if (file.empty())
            continue;
        const std::string path = against(foundWorkTree, file);
        const std::error_code error = budget.readFile(path, true, kIgnoreFileLimit, text, problem);
        if (problem)
            return placed();
        if (error && error != std::errc::no_such_file_or_directory &&
            error != std::errc::not_a_directory) {
            problem = {error, path};
            return placed();
        }
        wide.emplace_back(text, std::string());
        if (wide.back().hasTooLongRule()) {
            problem = unknownFormat(path);
            return placed();
        }
        if ((problem = budget.spendEntries(
                 static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n')), path)))
            return placed();
    }
    r->m_ignoreRoot = IgnoreStack::root(std::move(wide), r->m_format.foldCase);
    return r;
}

bool GitRepository::contains(const std::string& dir, const std::string& path) {
    if (dir == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, dir.size(), dir) == 0 &&
           (path.size() == dir.size() || path[dir.size()] == '/');
}

TrackedPaths GitRepository::readTracked(RecordsProblem& problem,
                                        const std::atomic<bool>* cancel) const {
    GitBudget budget(cancel);
    return TrackedPaths::read(m_recordsFile, m_format, problem, &budget);
}

// ---- TrackedNow -------------------------------------------------------------

struct TrackedNow::Repository {
    std::shared_ptr<const TrackedTree> repository;
    TrackedPaths tracked;
    bool readable = false;
    // The records as they were when last read, and a write-ahead log
    // beside them (where changes wait before they reach a database).
    struct stat seen {
    }, seenLog{};
    const std::atomic<bool>* cancel = nullptr;

    // The records as they are now on disk, read again only when they
    // changed (Git replaces its index on every change, the others write
    // theirs); false when they cannot be read.
    bool current() {
        const auto statOf = [](const std::string& path) {
            struct stat now {};
            if (::stat(path.c_str(), &now) != 0)
                now = {};
            return now;
        };
        const auto same = [](const struct stat& a, const struct stat& b) {
            const auto sameTime = [](const timespec& x, const timespec& y) {
                return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec;
            };
            return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
                   sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
        };
        const struct stat now = statOf(repository->recordsFile());
        const bool database = repository->system() == VersionSystem::Subversion ||
                              repository->system() == VersionSystem::Fossil;
        const struct stat log = database ? statOf(repository->recordsFile() + "-wal") : seenLog;
        if (!same(now, seen) || !same(log, seenLog) || !readable) {
            RecordsProblem problem;
            tracked = repository->readTracked(problem, cancel);
            readable = !problem;
            seen = now;
            seenLog = log;
        }
        return readable;
    }
};

TrackedNow::TrackedNow(const RootDir& root, std::vector<std::string> elsewhere,
                       const std::atomic<bool>* cancel)
    : m_root(root), m_realRoot(pathOfDirectory(root.fd(), root.path())),
      m_cursor(root.fd(), O_PATH, DirCursor::KeepOpen), m_elsewhere(std::move(elsewhere)),
      m_cancel(cancel) {
    RecordsProblem problem;
    GitRepository::Options options;
    options.cancel = cancel;
    if (auto r = GitRepository::fromEnvironment(options, problem)) {
        m_environment = std::make_unique<Repository>();
        m_environment->repository = std::move(r);
        m_environment->cancel = cancel;
    }
    m_environmentUnknown = bool(problem);
}

TrackedNow::~TrackedNow() = default;

std::string TrackedNow::realPathOf(const std::string& rel) const {
    if (rel.empty())
        return m_realRoot;
    return (m_realRoot == "/" ? std::string() : m_realRoot) + "/" + rel;
}

TrackedNow::Opened& TrackedNow::repositoryAt(const std::string& top) {
    const auto [at, added] = m_repositories.try_emplace(top);
    if (added) {
        RecordsProblem problem;
        GitRepository::Options options;
        options.cancel = m_cancel;
        std::string rootPath = m_root.path();
        while (rootPath.size() > 1 && rootPath.back() == '/')
            rootPath.pop_back();
        options.reachedAs = GitRepository::reachedTop(top, m_realRoot, rootPath);
        if (auto opened = GitRepository::openTop(top, options, problem)) {
            at->second.repository = std::make_unique<Repository>();
            at->second.repository->repository = std::move(opened);
            at->second.repository->cancel = m_cancel;
        }
        at->second.unknown = bool(problem);
        at->second.unknownTree = problem.workTree;
    }
    return at->second;
}

TrackedNow::Opened& TrackedNow::otherAt(const std::string& top, VersionSystem system) {
    // Kept beside Git's repositories, by a key no path has.
    const auto [at, added] = m_repositories.try_emplace(top + '\0' + versionSystemName(system));
    if (added) {
        RecordsProblem problem;
        if (auto opened = OtherTree::open(system, top, problem)) {
            at->second.repository = std::make_unique<Repository>();
            at->second.repository->repository = std::move(opened);
            at->second.repository->cancel = m_cancel;
        }
        at->second.unknown = bool(problem);
    }
    return at->second;
}

TrackedNow::Holders TrackedNow::holdersOf(const std::string& relDir) {
    constexpr size_t kKept = 4096;
    const auto cached = m_holders.find(relDir);
    if (cached != m_holders.end())
        return cached->second;
    // The nearest folder above whose holders are known; the root's come
    // from the root up.
    Holders holders;
    size_t known = 0; // where the path below it begins
    bool found = false;
    for (size_t end = relDir.rfind('/', std::min(relDir.size(), kKept)); end != std::string::npos;
         end = end == 0 ? std::string::npos : relDir.rfind('/', end - 1)) {
        const auto above = m_holders.find(relDir.substr(0, end));
        if (above != m_holders.end()) {
            holders = above->second;
            known = end + 1;
            found = true;
            break;
        }
    }
    if (!found) {
        if (const auto root = m_holders.find(std::string()); root != m_holders.end()) {
            holders = root->second;
        } else {
            std::error_code hidden;
            const std::vector<std::string> tops =
                m_realRoot.empty() ? std::vector<std::string>()
                                   : GitRepository::topsAbove(m_realRoot, hidden);
            holders.unknown = m_realRoot.empty() || hidden || m_environmentUnknown;
            std::string rel;
            for (const std::string& top : tops) {
                const Opened& opened = repositoryAt(top);
                holders.unknown = holders.unknown || opened.unknown;
                if (opened.repository && opened.repository->repository->holds(m_realRoot, rel))
                    holders.repositories.push_back(opened.repository.get());
            }
            // Those checked out elsewhere than their ".git": where they
            // hold the root, or cannot be read.
            for (const std::string& top : m_elsewhere) {
                if (std::find(tops.begin(), tops.end(), top) != tops.end())
                    continue;
                const Opened& opened = repositoryAt(top);
                if (opened.unknown) {
                    if (opened.unknownTree.empty() || m_realRoot.empty() ||
                        GitRepository::contains(opened.unknownTree, m_realRoot))
                        holders.unknown = true;
                    else
                        m_unknownTrees.push_back(opened.unknownTree);
                }
                if (opened.repository && opened.repository->repository->holds(m_realRoot, rel))
                    holders.repositories.push_back(opened.repository.get());
            }
            // The work trees of the other systems above the root.
            if (!m_realRoot.empty()) {
                std::error_code otherHidden;
                for (const auto& [otherTop, system] :
                     OtherTree::topsAbove(m_realRoot, otherHidden)) {
                    const Opened& opened = otherAt(otherTop, system);
                    holders.unknown = holders.unknown || opened.unknown;
                    if (opened.repository)
                        holders.repositories.push_back(opened.repository.get());
                }
                holders.unknown = holders.unknown || otherHidden;
            }
            m_holders[std::string()] = holders;
        }
    }
    // Down from there, folder by folder: the top of a work tree of its own
    // brings its repository in.
    for (size_t from = known; from < relDir.size() && !holders.unknown && !holders.gone;) {
        const size_t end = std::min(relDir.find('/', from), relDir.size());
        const std::string dir = relDir.substr(0, end);
        from = end + 1;
        std::error_code error;
        const int fd = m_cursor.open(dir, error);
        if (fd < 0) {
            holders.gone = error == std::errc::no_such_file_or_directory ||
                           error == std::errc::not_a_directory ||
                           error == std::errc::too_many_symbolic_link_levels;
            holders.unknown = !holders.gone;
            break;
        }
        struct stat st;
        const bool hasGit = ::fstatat(fd, ".git", &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (hasGit) {
            std::string rel;
            const Opened& opened = repositoryAt(realPathOf(dir));
            holders.unknown = opened.unknown;
            if (opened.repository && opened.repository->repository->holds(realPathOf(dir), rel))
                holders.repositories.push_back(opened.repository.get());
        } else if (errno != ENOENT) {
            holders.unknown = true;
        }
        // The top of another system's work tree.
        for (const VersionSystem system : OtherTree::othersAmong(systemsIn(fd))) {
            const Opened& opened = otherAt(realPathOf(dir), system);
            holders.unknown = holders.unknown || opened.unknown;
            if (opened.repository)
                holders.repositories.push_back(opened.repository.get());
        }
        // The top of a work tree whose ".git" is elsewhere.
        for (const std::string& top : m_elsewhere) {
            const Opened& opened = repositoryAt(top);
            if (opened.repository && opened.repository->repository->workTree() == realPathOf(dir) &&
                std::find(holders.repositories.begin(), holders.repositories.end(),
                          opened.repository.get()) == holders.repositories.end())
                holders.repositories.push_back(opened.repository.get());
        }
        if (dir.size() < kKept)
            m_holders[dir] = holders;
    }
    return holders;
}

bool TrackedNow::holdsTreeElsewhere(const std::string& realDir) {
    for (const std::string& top : m_elsewhere) {
        Opened& opened = repositoryAt(top);
        if (!opened.repository ||
            !GitRepository::contains(realDir, opened.repository->repository->workTree()))
            continue;
        // Tracked as its index is now; one that cannot be read keeps it too.
        if (!opened.repository->current() ||
            TrackedPaths::holds(opened.repository->tracked.below("")))
            return true;
    }
    return false;
}

TrackedNow::Answer TrackedNow::check(const std::string& listedPath) {
    const bool directory = !listedPath.empty() && listedPath.back() == '/';
    const std::string listed = directory ? listedPath.substr(0, listedPath.size() - 1) : listedPath;
    const std::string& top = m_root.path();
    const size_t slash = listed.rfind('/');
    if (listed.size() <= top.size() || listed.compare(0, top.size(), top) != 0 ||
        slash + 1 == listed.size())
        return Answer::Untracked; // the deletion refuses it
    // The repositories are those of the folder the entry really lies in,
    // wherever the path the list was built through leads.
    const std::string relDir =
        slash + 1 > top.size() ? listed.substr(top.size(), slash - top.size()) : std::string();
    const Holders holders = holdersOf(relDir);
    if (holders.gone)
        return Answer::Untracked;
    if (holders.unknown)
        return Answer::Unknown;
    const std::string name = listed.substr(slash + 1);
    const std::string realDir = realPathOf(relDir);
    const std::string path = (realDir == "/" ? std::string() : realDir) + "/" + name;
    for (const std::string& tree : m_unknownTrees)
        if (GitRepository::contains(tree, path) ||
            (directory && GitRepository::contains(path, tree)))
            return Answer::Unknown;
    if (directory && holdsTreeElsewhere(path))
        return Answer::Tracked;
    if (directory) {
        // A directory with a repository of its own keeps what that one
        // tracks, and so does one that holds the work tree GIT_DIR names.
        std::error_code error;
        const int fd = m_cursor.open(relDir, error);
        if (fd < 0)
            return Answer::Untracked;
        if (holdsRecords(fd, name))
            return Answer::Tracked;
        if (m_environment) {
            const std::string& envTop = m_environment->repository->workTree();
            if (envTop == path || envTop.compare(0, path.size() + 1, path + "/") == 0)
                return Answer::Tracked;
        }
    }
    std::vector<Repository*> repositories = holders.repositories;
    std::string rel;
    if (m_environment && m_environment->repository->holds(realDir, rel))
        repositories.push_back(m_environment.get());
    bool unknown = false;
    for (Repository* repository : repositories) {
        if (!repository->current()) {
            unknown = true;
            continue;
        }
        repository->repository->holds(realDir, rel);
        const TrackedPaths& t = repository->tracked;
        const TrackedPaths::Range in = t.below(rel);
        if (t.tracksIn(in, name) ||
            (directory && TrackedPaths::holds(t.below(
                              rel.empty() ? name : std::string(rel).append("/").append(name), in))))
            return Answer::Tracked;
    }
    return unknown ? Answer::Unknown : Answer::Untracked;
}

} // namespace Varnolt
