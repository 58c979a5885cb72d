// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/gitrepository.h"

#include "core/filesystem.h"

#include <git2.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Varnolt {

namespace {

// libgit2 is set up once for the process and left set up.
void initLibrary() {
    static const int once = git_libgit2_init();
    (void)once;
}

template <typename T, void (*Free)(T*)> struct Owned {
    T* p = nullptr;
    ~Owned() {
        if (p)
            Free(p);
    }
};

std::string lastError() {
    const git_error* e = git_error_last();
    return e && e->message ? e->message : "unknown error";
}

std::string configPath(git_config* Config, const char* Name) {
    git_buf buf = GIT_BUF_INIT;
    std::string out;
    if (git_config_get_path(&buf, Config, Name) == 0 && buf.ptr)
        out = buf.ptr;
    git_buf_dispose(&buf);
    return out;
}

} // namespace

std::shared_ptr<const GitRepository> GitRepository::discover(const std::string& Dir,
                                                             std::string& Problem) {
    return open(Dir, true, Problem);
}

std::shared_ptr<const GitRepository> GitRepository::openTop(const std::string& Dir,
                                                            std::string& Problem) {
    return open(Dir, false, Problem);
}

std::shared_ptr<const GitRepository> GitRepository::open(const std::string& Dir, bool Search,
                                                         std::string& Problem) {
    initLibrary();
    Problem.clear();
    Owned<git_repository, git_repository_free> repo;
    const int opened = git_repository_open_ext(&repo.p, Dir.c_str(),
                                               Search ? 0 : GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr);
    if (opened == GIT_ENOTFOUND)
        return nullptr;
    if (opened != 0) {
        Problem = lastError();
        return nullptr;
    }
    const char* workdir = git_repository_workdir(repo.p);
    if (!workdir || git_repository_is_bare(repo.p))
        return nullptr; // nothing is checked out to spare or ignore

    std::shared_ptr<GitRepository> r(new GitRepository);
    r->m_workTree = realPath(workdir);
    if (r->m_workTree.empty()) {
        Problem = "its work tree cannot be reached";
        return nullptr;
    }
    r->m_tracked = TrackedPaths::read(std::string(git_repository_path(repo.p)) + "index", Problem);
    if (!Problem.empty())
        return nullptr;

    Owned<git_config, git_config_free> config;
    std::vector<IgnoreRules> wide;
    bool foldCase = false;
    if (git_repository_config_snapshot(&config.p, repo.p) == 0) {
        int fold = 0;
        if (git_config_get_bool(&fold, config.p, "core.ignorecase") == 0)
            foldCase = fold != 0;
        std::string excludes = configPath(config.p, "core.excludesfile");
        if (excludes.empty()) {
            const char* xdg = std::getenv("XDG_CONFIG_HOME");
            const char* home = std::getenv("HOME");
            if (xdg && *xdg)
                excludes = std::string(xdg) + "/git/ignore";
            else if (home && *home)
                excludes = std::string(home) + "/.config/git/ignore";
        }
        if (!excludes.empty())
            wide.emplace_back(ignoreFileText(AT_FDCWD, excludes.c_str(), true), std::string());
    }
    const char* common = git_repository_commondir(repo.p);
    wide.emplace_back(
        ignoreFileText(
            AT_FDCWD,
            (std::string(common ? common : git_repository_path(repo.p)) + "info/exclude").c_str(),
            true),
        std::string());
    r->m_ignoreRoot = IgnoreStack::root(std::move(wide), foldCase);
    return r;
}

struct TrackedNow::Repository {
    std::string indexFile;
    std::string top; // the work tree's top, as the paths asked about spell it
    TrackedPaths tracked;
    bool readable = false;
    struct stat seen {}; // the index file as it was when last read
};

TrackedNow::TrackedNow() {
    initLibrary();
}

TrackedNow::~TrackedNow() = default;

std::string TrackedNow::realFolder(const std::string& Dir) {
    const auto cached = m_realFolders.find(Dir);
    if (cached != m_realFolders.end())
        return cached->second;
    return m_realFolders[Dir] = realPath(Dir);
}

TrackedNow::Repository* TrackedNow::owner(const std::string& Dir) {
    const auto cached = std::lower_bound(m_owners.begin(), m_owners.end(), Dir,
                                         [](const std::pair<std::string, Repository*>& E,
                                            const std::string& D) { return E.first < D; });
    if (cached != m_owners.end() && cached->first == Dir)
        return cached->second;
    Repository* found = nullptr;
    if (::faccessat(AT_FDCWD, (Dir + "/.git").c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
        auto r = std::make_unique<Repository>();
        Owned<git_repository, git_repository_free> repo;
        if (git_repository_open_ext(&repo.p, Dir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) ==
                0 &&
            !git_repository_is_bare(repo.p)) {
            r->indexFile = std::string(git_repository_path(repo.p)) + "index";
            r->top = Dir;
            found = r.get();
            m_repositories.push_back(std::move(r));
        }
    } else if (!Dir.empty() && Dir != "/") {
        const size_t slash = Dir.rfind('/');
        found = owner(slash == 0 ? std::string("/") : Dir.substr(0, slash));
    }
    const auto at = std::lower_bound(m_owners.begin(), m_owners.end(), Dir,
                                     [](const std::pair<std::string, Repository*>& E,
                                        const std::string& D) { return E.first < D; });
    m_owners.insert(at, {Dir, found});
    return found;
}

bool TrackedNow::isTracked(const std::string& Path) {
    const bool directory = !Path.empty() && Path.back() == '/';
    const std::string listed = directory ? Path.substr(0, Path.size() - 1) : Path;
    const size_t slash = listed.rfind('/');
    if (slash == std::string::npos || slash + 1 == listed.size())
        return false;
    // The repository is the one the folder really lies in, wherever the
    // path the list was built through leads.
    const std::string realDir = realFolder(slash == 0 ? std::string("/") : listed.substr(0, slash));
    if (realDir.empty())
        return false; // gone: there is nothing to delete either
    const std::string path = (realDir == "/" ? std::string() : realDir) + listed.substr(slash);
    // A directory with a repository of its own keeps what that one tracks.
    if (directory &&
        ::faccessat(AT_FDCWD, (path + "/.git").c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    Repository* r = owner(realDir);
    if (!r)
        return false;
    // The index as it is now on disk (read again only when it changed: Git
    // replaces the file on every change).
    struct stat now {};
    if (::stat(r->indexFile.c_str(), &now) != 0)
        now = {};
    const auto same = [](const timespec& A, const timespec& B) {
        return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec;
    };
    if (now.st_ino != r->seen.st_ino || now.st_dev != r->seen.st_dev ||
        now.st_size != r->seen.st_size || !same(now.st_mtim, r->seen.st_mtim) ||
        !same(now.st_ctim, r->seen.st_ctim) || !r->readable) {
        std::string problem;
        r->tracked = TrackedPaths::read(r->indexFile, problem);
        r->readable = problem.empty();
        r->seen = now;
    }
    if (!r->readable)
        return false;
    const std::string rel = path.substr(r->top == "/" ? 1 : r->top.size() + 1);
    return directory ? r->tracked.holdsTracked(rel) : r->tracked.tracks(rel);
}

} // namespace Varnolt
