// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/gitrepository.h"

#include <git2.h>

#include <algorithm>
#include <climits>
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

std::string realPath(const std::string& Path) {
    char buf[PATH_MAX];
    return ::realpath(Path.c_str(), buf) ? std::string(buf) : std::string();
}

// A file's text, or nothing when it is not a readable regular file (a link
// is not followed, as Git does not follow one for its ignore files).
std::string readText(const std::string& Path) {
    const int fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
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
    Owned<git_index, git_index_free> index;
    // The repository reads its index when asked for it.
    if (git_repository_index(&index.p, repo.p) != 0) {
        Problem = lastError();
        return nullptr;
    }
    const size_t count = git_index_entrycount(index.p);
    r->m_tracked.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (const git_index_entry* e = git_index_get_byindex(index.p, i))
            r->m_tracked.emplace_back(e->path);
    // The index is sorted by path already (as bytes); conflicts list a
    // path up to three times.
    if (!std::is_sorted(r->m_tracked.begin(), r->m_tracked.end()))
        std::sort(r->m_tracked.begin(), r->m_tracked.end());
    r->m_tracked.erase(std::unique(r->m_tracked.begin(), r->m_tracked.end()), r->m_tracked.end());

    Owned<git_config, git_config_free> config;
    std::vector<IgnoreRules> wide;
    if (git_repository_config_snapshot(&config.p, repo.p) == 0) {
        int fold = 0;
        if (git_config_get_bool(&fold, config.p, "core.ignorecase") == 0)
            r->m_foldCase = fold != 0;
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
            wide.emplace_back(readText(excludes), std::string());
    }
    const char* common = git_repository_commondir(repo.p);
    wide.emplace_back(readText(std::string(common ? common : git_repository_path(repo.p)) +
                               "info/exclude"),
                      std::string());
    r->m_ignoreRoot = IgnoreStack::root(std::move(wide), r->m_foldCase);
    return r;
}

bool GitRepository::tracks(std::string_view Path) const {
    return std::binary_search(m_tracked.begin(), m_tracked.end(), Path,
                              [](std::string_view A, std::string_view B) { return A < B; });
}

bool GitRepository::holdsTracked(std::string_view Path) const {
    if (Path.empty())
        return !m_tracked.empty();
    // The first tracked path at or after "Path/", or Path itself (a
    // submodule).
    if (tracks(Path))
        return true;
    std::string prefix(Path);
    prefix += '/';
    const auto it = std::lower_bound(m_tracked.begin(), m_tracked.end(), prefix);
    return it != m_tracked.end() && it->compare(0, prefix.size(), prefix) == 0;
}

GitRepository::Range GitRepository::below(std::string_view Dir) const {
    if (Dir.empty())
        return {0, m_tracked.size(), 0};
    // Paths that begin with "Dir/" sort before "Dir0", '0' coming after '/'.
    std::string from(Dir);
    from += '/';
    std::string to(Dir);
    to += '0';
    const auto first = std::lower_bound(m_tracked.begin(), m_tracked.end(), from);
    const auto last = std::lower_bound(first, m_tracked.end(), to);
    return {static_cast<size_t>(first - m_tracked.begin()),
            static_cast<size_t>(last - m_tracked.begin()), from.size()};
}

bool GitRepository::tracksIn(const Range& In, std::string_view Name) const {
    // Within the range every path has the same first In.prefix bytes, so
    // the rest of each is in order too.
    const auto rest = [&In](const std::string& Path) {
        return std::string_view(Path).substr(In.prefix);
    };
    const auto first = m_tracked.begin() + static_cast<std::ptrdiff_t>(In.first);
    const auto last = m_tracked.begin() + static_cast<std::ptrdiff_t>(In.last);
    const auto it = std::lower_bound(first, last, Name, [&rest](const std::string& P,
                                                                std::string_view N) {
        return rest(P) < N;
    });
    return it != last && rest(*it) == Name;
}

} // namespace Varnolt

namespace Varnolt {

struct TrackedNow::Repository {
    Owned<git_repository, git_repository_free> repo;
    Owned<git_index, git_index_free> index;
    std::string top; // the work tree's top, as the paths asked about spell it
};

TrackedNow::TrackedNow() {
    initLibrary();
}

TrackedNow::~TrackedNow() = default;

TrackedNow::Repository* TrackedNow::owner(const std::string& Dir) {
    const auto cached = std::lower_bound(
        m_owners.begin(), m_owners.end(), Dir,
        [](const std::pair<std::string, Repository*>& E, const std::string& D) { return E.first < D; });
    if (cached != m_owners.end() && cached->first == Dir)
        return cached->second;
    Repository* found = nullptr;
    if (::faccessat(AT_FDCWD, (Dir + "/.git").c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
        auto r = std::make_unique<Repository>();
        if (git_repository_open_ext(&r->repo.p, Dir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH,
                                    nullptr) == 0 &&
            !git_repository_is_bare(r->repo.p) &&
            git_repository_index(&r->index.p, r->repo.p) == 0) {
            r->top = Dir;
            found = r.get();
            m_repositories.push_back(std::move(r));
        }
    } else if (!Dir.empty() && Dir != "/") {
        const size_t slash = Dir.rfind('/');
        found = owner(slash == 0 ? std::string("/") : Dir.substr(0, slash));
    }
    const auto at = std::lower_bound(
        m_owners.begin(), m_owners.end(), Dir,
        [](const std::pair<std::string, Repository*>& E, const std::string& D) { return E.first < D; });
    m_owners.insert(at, {Dir, found});
    return found;
}

bool TrackedNow::isTracked(const std::string& Path) {
    const bool directory = !Path.empty() && Path.back() == '/';
    const std::string path = directory ? Path.substr(0, Path.size() - 1) : Path;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return false;
    // A directory with a repository of its own keeps what that one tracks.
    if (directory &&
        ::faccessat(AT_FDCWD, (path + "/.git").c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    Repository* r = owner(slash == 0 ? std::string("/") : path.substr(0, slash));
    if (!r)
        return false;
    // The index as it is now on disk (read again only when it changed).
    if (git_index_read(r->index.p, 0) != 0)
        return false;
    const std::string rel = path.substr(r->top == "/" ? 1 : r->top.size() + 1);
    size_t at = 0;
    if (git_index_find(&at, r->index.p, rel.c_str()) == 0)
        return true;
    return directory && git_index_find_prefix(&at, r->index.p, (rel + "/").c_str()) == 0;
}

} // namespace Varnolt
