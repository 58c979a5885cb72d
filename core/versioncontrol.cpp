// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/versioncontrol.h"

#include "core/filesystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Varnolt {

namespace {

std::string joined(const std::string& Dir, std::string_view Name) {
    std::string out;
    out.reserve(Dir.size() + 1 + Name.size());
    out = Dir;
    if (!out.empty())
        out += '/';
    out += Name;
    return out;
}

// A directory's own .gitignore.
std::string ignoreFileOf(int DirFd) {
    return ignoreFileText(DirFd, ".gitignore", false);
}

std::string ignoreFileAt(const std::string& Dir) {
    const int fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text = ignoreFileOf(fd);
    ::close(fd);
    return text;
}

std::shared_ptr<const IgnoreStack> withRules(std::shared_ptr<const IgnoreStack> Below,
                                             const std::string& Text, const std::string& Base) {
    if (Text.empty())
        return Below;
    IgnoreRules rules(Text, Base);
    if (rules.isEmpty())
        return Below;
    return IgnoreStack::push(std::move(Below), std::move(rules));
}

// What an untracked directory holds: nothing, only what is ignored, or
// something that is not (a repository of its own counts as that).
enum class Holds { Nothing, IgnoredOnly, Untracked };

Holds contentsOf(int ParentFd, const std::string& Name, const std::string& Path,
                 std::shared_ptr<const IgnoreStack> Rules) {
    const int fd =
        ::openat(ParentFd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Holds::Untracked; // not known: not taken whole
    Rules = withRules(std::move(Rules), ignoreFileOf(fd), Path);
    std::vector<std::pair<std::string, bool>> entries;
    forEachEntry(fd, [&](std::string_view N, EntryKind K) {
        entries.emplace_back(std::string(N), K == EntryKind::Directory);
        return true;
    });
    Holds holds = Holds::Nothing;
    for (const auto& [name, isDir] : entries) {
        if (name == ".git") {
            holds = Holds::Untracked;
            break;
        }
        const std::string path = joined(Path, name);
        if (Rules->ignores(path, name, isDir)) {
            holds = Holds::IgnoredOnly;
            continue;
        }
        const Holds inner = isDir ? contentsOf(fd, name, path, Rules) : Holds::Untracked;
        if (inner == Holds::Untracked) {
            holds = inner;
            break;
        }
        if (inner == Holds::IgnoredOnly)
            holds = inner;
    }
    ::close(fd);
    return holds;
}

bool holdsGit(int Fd, std::string_view Name) {
    const std::string path = std::string(Name) + "/.git";
    return ::faccessat(Fd, path.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

struct VersionControl::GitPlace final : WalkJudge::Place {
    // The repository that owns the directory; nullptr outside any that can
    // be read.
    std::shared_ptr<const GitRepository> repo;
    std::string path;            // the directory, relative to the work tree ("" for its top)
    TrackedPaths::Range tracked; // what the index tracks below it
    std::shared_ptr<const IgnoreStack> rules;
    bool ignored = false; // the directory, and so all below it, is ignored
};

VersionControl::VersionControl(std::string StartDir, Mode Mode)
    : m_startDir(std::move(StartDir)), m_mode(Mode) {}

std::shared_ptr<const GitRepository> VersionControl::repositoryAt(const std::string& Dir,
                                                                  bool Search, bool* Unreadable) {
    std::string problem;
    auto repo =
        Search ? GitRepository::discover(Dir, problem) : GitRepository::openTop(Dir, problem);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Unreadable)
        *Unreadable = !problem.empty();
    if (!problem.empty())
        m_problems.emplace_back(Dir, problem);
    if (repo)
        m_found = true;
    return repo;
}

std::shared_ptr<const VersionControl::GitPlace> VersionControl::startPlace(int Fd) {
    auto place = std::make_shared<GitPlace>();
    auto repo = repositoryAt(m_startDir, true);
    if (!repo)
        return place;
    const std::string start = realPath(m_startDir);
    const std::string& top = repo->workTree();
    std::string rel;
    if (start == top) {
        rel.clear();
    } else if (start.size() > top.size() && start.compare(0, top.size(), top) == 0 &&
               (top == "/" || start[top.size()] == '/')) {
        rel = start.substr(top == "/" ? 1 : top.size() + 1);
    } else {
        return place; // not below its own work tree: judged as outside
    }
    // Inside the repository's own directory nothing is checked out.
    if (rel == ".git" || rel.rfind(".git/", 0) == 0)
        return place;
    if (m_mode == Mode::SpareTracked) {
        place->tracked = repo->tracked().below(rel);
        place->repo = std::move(repo);
        place->path = rel;
        return place;
    }
    // The rules of every directory from the top down to the start, and
    // whether one of them is ignored already.
    auto rules = withRules(repo->ignoreRoot(), ignoreFileAt(top), std::string());
    bool ignored = false;
    std::string path;
    for (size_t from = 0; from < rel.size();) {
        const size_t slash = rel.find('/', from);
        const size_t end = slash == std::string::npos ? rel.size() : slash;
        const std::string name = rel.substr(from, end - from);
        path = joined(path, name);
        ignored = ignored || rules->ignores(path, name, true);
        if (end < rel.size() && !ignored)
            rules = withRules(rules, ignoreFileAt(top + "/" + path), path);
        from = end + 1;
    }
    if (!ignored)
        rules = withRules(rules, ignoreFileOf(Fd), rel);
    place->tracked = repo->tracked().below(rel);
    place->repo = std::move(repo);
    place->path = rel;
    place->rules = std::move(rules);
    place->ignored = ignored;
    return place;
}

std::shared_ptr<const WalkJudge::Place>
VersionControl::enter(const Place* Parent, std::string_view Dir, int Fd, bool HasGit) {
    if (!Parent)
        return startPlace(Fd);
    const auto& parent = static_cast<const GitPlace&>(*Parent);
    auto place = std::make_shared<GitPlace>();
    // The top of a work tree of its own: judged by that repository alone.
    if (HasGit) {
        const std::string top = m_startDir + "/" + std::string(Dir);
        bool unreadable = false;
        if (auto nested = repositoryAt(top, false, &unreadable)) {
            if (m_mode == Mode::ListIgnored)
                place->rules = withRules(nested->ignoreRoot(), ignoreFileOf(Fd), std::string());
            place->tracked = nested->tracked().below(std::string());
            place->repo = std::move(nested);
            return place;
        }
        if (unreadable)
            return place; // a repository that cannot be read spares nothing
    }
    if (!parent.repo)
        return place;
    const size_t slash = Dir.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? Dir : Dir.substr(slash + 1);
    place->repo = parent.repo;
    place->path = joined(parent.path, name);
    place->tracked = place->repo->tracked().below(place->path, parent.tracked);
    // Sparing asks the index alone.
    if (m_mode == Mode::SpareTracked)
        return place;
    place->ignored = parent.ignored || parent.rules->ignores(place->path, name, true);
    // Below an ignored directory nothing is included again: its rules
    // are not read.
    place->rules =
        place->ignored ? parent.rules : withRules(parent.rules, ignoreFileOf(Fd), place->path);
    return place;
}

WalkJudge::FileVerdict VersionControl::file(const Place& Here, std::string_view Name,
                                            bool Matched) {
    const auto& here = static_cast<const GitPlace&>(Here);
    if (m_mode == Mode::SpareTracked) {
        if (!Matched)
            return FileVerdict::NotListed;
        return here.repo && here.repo->tracked().tracksIn(here.tracked, Name) ? FileVerdict::Spared
                                                                              : FileVerdict::Listed;
    }
    if (!here.repo || Name == ".git")
        return FileVerdict::NotListed;
    const std::string path = joined(here.path, Name);
    if (!here.ignored && !here.rules->ignores(path, Name, false))
        return FileVerdict::NotListed;
    return here.repo->tracked().tracksIn(here.tracked, Name) ? FileVerdict::Spared
                                                             : FileVerdict::Listed;
}

WalkJudge::DirVerdict VersionControl::directory(const Place& Here, int Fd, std::string_view Name,
                                                bool Matched) {
    const auto& here = static_cast<const GitPlace&>(Here);
    if (m_mode == Mode::SpareTracked) {
        if (!Matched)
            return DirVerdict::AsUsual;
        // Whole directories go only when nothing in them is kept: no file
        // the repository tracks, no repository of their own.
        if ((here.repo && here.repo->tracked().holdsTracked(joined(here.path, Name))) ||
            holdsGit(Fd, Name))
            return DirVerdict::Spared;
        return DirVerdict::AsUsual;
    }
    if (Name == ".git")
        return DirVerdict::Skip;
    if (!here.repo)
        return DirVerdict::Enter; // a work tree may lie below
    const std::string path = joined(here.path, Name);
    if (here.repo->tracked().holdsTracked(path) || holdsGit(Fd, Name))
        return DirVerdict::Enter; // what is kept in it stays; what is not is listed one by one
    if (here.ignored || here.rules->ignores(path, Name, true))
        return DirVerdict::ListWhole;
    // An untracked directory that holds only what is ignored goes whole
    // too, as Git removes it.
    return contentsOf(Fd, std::string(Name), path, here.rules) == Holds::IgnoredOnly
               ? DirVerdict::ListWhole
               : DirVerdict::Enter;
}

// Sparing keeps a directory whose inside another repository tracks; a
// listing of what is ignored goes in, as Git does, to leave that
// repository to its own rules.
WalkJudge::DirVerdict VersionControl::holdsRepository(const Place&, std::string_view) {
    return m_mode == Mode::SpareTracked ? DirVerdict::Spared : DirVerdict::Enter;
}

std::vector<std::pair<std::string, std::string>> VersionControl::problems() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problems;
}

bool VersionControl::foundRepository() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_found;
}

} // namespace Varnolt
