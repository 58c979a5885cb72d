// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/versioncontrol.h"

#include "errors.h"
#include "filesystem.h"

#include <algorithm>
#include <cstdlib>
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

// The absolute path of Rel below the absolute directory Top ("/" too).
std::string below(const std::string& Top, std::string_view Rel) {
    return (Top == "/" ? std::string() : Top) + "/" + std::string(Rel);
}

// Below with the rules of Text (a .gitignore of the directory Base) on
// top; false when they cannot be used (a line too long).
bool withRules(std::shared_ptr<const IgnoreStack>& Below, const std::string& Text,
               const std::string& Base) {
    if (Text.empty())
        return true;
    IgnoreRules rules(Text, Base);
    if (rules.hasTooLongRule())
        return false;
    if (!rules.isEmpty())
        Below = IgnoreStack::push(std::move(Below), std::move(rules));
    return true;
}

// What an untracked directory holds: nothing, only what is ignored, or
// something that is not. An empty folder inside is something that is not
// ignored (Git leaves it, and so the folder around it); so is a repository
// of its own, and anything that cannot be read or looked through. Looked
// through with a bounded number of descriptors and no recursion, and given
// up as soon as something not ignored turns up.
enum class Holds { Nothing, IgnoredOnly, Untracked };

class IgnoredOnly final : public SubtreeVisitor {
public:
    IgnoredOnly(std::string Path, std::shared_ptr<const IgnoreStack> Rules,
                const std::atomic<bool>* Cancel)
        : m_top(std::move(Path)), m_topRules(std::move(Rules)), m_cancel(Cancel) {}

    bool emptyTop = false;

    std::error_code enter(int Fd, const std::string& Name, std::vector<std::string>& Subdirs,
                          std::string&) override {
        const bool top = m_levels.empty();
        Level level{top ? m_top : joined(m_levels.back().path, Name),
                    top ? m_topRules : m_levels.back().rules};
        std::string text;
        if (readIgnoreFile(Fd, ".gitignore", false, text) ||
            !withRules(level.rules, text, level.path))
            return notOnlyIgnored();
        size_t entries = 0;
        bool other = false;
        if (forEachEntry(Fd,
                         [&](std::string_view N, EntryKind K) {
                             ++entries;
                             const bool isDir = K == EntryKind::Directory;
                             if (isVersionControlRecord(N) ||
                                 (m_cancel && m_cancel->load(std::memory_order_relaxed))) {
                                 other = true;
                                 return false;
                             }
                             const std::string path = joined(level.path, N);
                             if (level.rules->ignores(path, N, isDir, m_cancel))
                                 return true;
                             if (!isDir) {
                                 other = true;
                                 return false;
                             }
                             Subdirs.emplace_back(N);
                             return true;
                         }) ||
            other)
            return notOnlyIgnored();
        // An empty folder below is not ignored, and stays.
        if (entries == 0 && !top)
            return notOnlyIgnored();
        emptyTop = top && entries == 0;
        m_levels.push_back(std::move(level));
        return {};
    }
    std::error_code leave(int, const std::string&) override {
        m_levels.pop_back();
        return {};
    }

private:
    struct Level {
        std::string path; // relative to the work tree
        std::shared_ptr<const IgnoreStack> rules;
    };
    static std::error_code notOnlyIgnored() { return std::make_error_code(std::errc::interrupted); }

    const std::string m_top;
    const std::shared_ptr<const IgnoreStack> m_topRules;
    const std::atomic<bool>* m_cancel;
    std::vector<Level> m_levels;
};

Holds contentsOf(int ParentFd, const std::string& Name, const std::string& Path,
                 std::shared_ptr<const IgnoreStack> Rules, const std::atomic<bool>* Cancel) {
    const UniqueFd fd(
        ::openat(ParentFd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid())
        return Holds::Untracked; // not known: not taken whole
    IgnoredOnly visitor(Path, std::move(Rules), Cancel);
    if (walkSubtree(fd.get(), DirIdentity::of(fd.get()).device, visitor, nullptr, Cancel))
        return Holds::Untracked;
    return visitor.emptyTop ? Holds::Nothing : Holds::IgnoredOnly;
}

bool holdsGit(int Fd, std::string_view Name) {
    const std::string path = std::string(Name) + "/.git";
    return ::faccessat(Fd, path.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

// One repository whose work tree holds a directory.
struct VersionControl::Scope {
    std::shared_ptr<const GitRepository> repo;
    std::string path;            // the directory, relative to the work tree ("" for its top)
    TrackedPaths::Range tracked; // what the index tracks below it
};

struct VersionControl::GitPlace final : WalkJudge::Place {
    // The repositories that hold the directory and track something in it,
    // outermost first; with "owned", the last is the one it lies in (kept
    // even when it tracks nothing here: its ignore rules apply).
    std::vector<Scope> scopes;
    bool owned = false;
    // A repository that holds the directory cannot be read (or, listing
    // what is ignored, its rules cannot be): nothing below is decided.
    bool unknown = false;
    std::shared_ptr<const IgnoreStack> rules;
    bool ignored = false; // the directory, and so all below it, is ignored
    // The work tree GIT_DIR names lies below this directory, at Dir (its
    // path below the start) and then the rest of m_environmentBelow.
    bool aboveEnvironment = false;
    std::string dir;

    const Scope& owner() const { return scopes.back(); }
};

VersionControl::VersionControl(std::string StartDir, Mode Mode, const std::atomic<bool>* Cancel)
    : m_startDir(std::move(StartDir)), m_mode(Mode), m_cancel(Cancel) {
    GitProblem problem;
    GitRepository::Options options;
    options.ignoreRules = m_mode == Mode::ListIgnored;
    m_environment = GitRepository::fromEnvironment(options, problem);
    // GIT_DIR names a repository that cannot be read: what it keeps, and
    // where, is not known.
    m_environmentUnknown = bool(problem);
    if (problem)
        recordProblem(std::getenv("GIT_DIR") ? std::getenv("GIT_DIR") : "", problem);
}

void VersionControl::recordProblem(const std::string& Path, const GitProblem& Problem) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& known : m_problems)
        if (known.first == Path)
            return;
    m_problems.emplace_back(Path, Problem);
}

std::shared_ptr<const GitRepository> VersionControl::repositoryAt(const std::string& Top,
                                                                  bool& Unreadable) {
    GitProblem problem;
    GitRepository::Options options;
    options.ignoreRules = m_mode == Mode::ListIgnored;
    auto repo = GitRepository::openTop(Top, options, problem);
    Unreadable = bool(problem);
    if (problem)
        recordProblem(Top, problem);
    // One that cannot be read is a work tree all the same.
    if (repo || problem) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_found = true;
    }
    return repo;
}

std::error_code VersionControl::addRules(GitPlace& Place, int Fd, const std::string& Rel) {
    std::string text;
    if (const std::error_code error = readIgnoreFile(Fd, ".gitignore", false, text))
        return error;
    if (!withRules(Place.rules, text, Rel))
        return Errc::GitFormatUnknown;
    return {};
}

std::shared_ptr<const VersionControl::GitPlace> VersionControl::startPlace(int Fd) {
    auto place = std::make_shared<GitPlace>();
    place->unknown = m_environmentUnknown;
    // Where the directory the walk reads really is, whatever path led to it.
    m_realStart = pathOfDirectory(Fd, m_startDir);
    if (m_realStart.empty()) {
        recordProblem(m_startDir, {std::make_error_code(std::errc::no_such_file_or_directory), {}});
        place->unknown = true;
        return place;
    }
    // Every repository from the root down whose work tree holds the start
    // directory, the one it lies in last.
    std::string rel;
    std::error_code hidden;
    const std::vector<std::string> tops = GitRepository::topsAbove(m_realStart, hidden);
    if (hidden) {
        recordProblem(m_realStart, {hidden, ".git"});
        place->unknown = true;
    }
    for (const std::string& top : tops) {
        bool unreadable = false;
        auto repo = repositoryAt(top, unreadable);
        place->unknown = place->unknown || unreadable;
        if (repo && repo->holds(m_realStart, rel))
            place->scopes.push_back({std::move(repo), rel, {}});
    }
    if (m_environment && m_environment->holds(m_realStart, rel)) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_found = true;
        }
        place->scopes.push_back({m_environment, rel, {}});
    }
    // GIT_DIR's work tree below the start: what holds it holds what it
    // tracks.
    if (m_environment) {
        const std::string& envTop = m_environment->workTree();
        if (envTop.size() > m_realStart.size() &&
            envTop.compare(0, m_realStart.size(), m_realStart) == 0 &&
            (m_realStart == "/" || envTop[m_realStart.size()] == '/')) {
            m_environmentBelow = envTop.substr(m_realStart == "/" ? 1 : m_realStart.size() + 1);
            place->aboveEnvironment = true;
        }
    }
    // The one with the deepest work tree is the one the directory lies in.
    std::stable_sort(place->scopes.begin(), place->scopes.end(),
                     [](const Scope& A, const Scope& B) {
                         return A.repo->workTree().size() < B.repo->workTree().size();
                     });
    for (Scope& scope : place->scopes)
        scope.tracked = scope.repo->tracked().below(scope.path);
    place->owned = !place->scopes.empty();
    if (m_mode == Mode::SpareTracked || !place->owned || place->unknown)
        return place;

    // The rules of every directory from the owner's top down to the start,
    // and whether one of them is ignored already.
    const Scope& owner = place->owner();
    const std::string& top = owner.repo->workTree();
    place->rules = owner.repo->ignoreRoot();
    std::vector<std::string> names;
    for (size_t from = 0; from < owner.path.size();) {
        const size_t slash = std::min(owner.path.find('/', from), owner.path.size());
        names.push_back(owner.path.substr(from, slash - from));
        from = slash + 1;
    }
    std::string path;
    for (size_t i = 0;; ++i) {
        const std::string realDir = path.empty() ? top : below(top, path);
        // The start directory's own rules are read from the walk's descriptor.
        const UniqueFd opened(
            i == names.size() ? -1 : ::open(realDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const int fd = i == names.size() ? Fd : opened.get();
        const std::error_code error =
            fd < 0 ? std::error_code(errno, std::generic_category()) : addRules(*place, fd, path);
        if (error) {
            recordProblem(realDir,
                          {error, fd < 0 ? std::string() : std::string(".gitignore"), true});
            place->unknown = true;
            break;
        }
        if (i == names.size())
            break;
        path = joined(path, names[i]);
        if (place->rules->ignores(path, names[i], true, m_cancel)) {
            place->ignored = true; // nothing below is included again
            break;
        }
    }
    return place;
}

std::shared_ptr<const WalkJudge::Place>
VersionControl::enter(const Place* Parent, std::string_view Dir, int Fd, bool HasGit) {
    if (!Parent)
        return startPlace(Fd);
    const auto& parent = static_cast<const GitPlace&>(*Parent);
    auto place = std::make_shared<GitPlace>();
    place->unknown = parent.unknown;
    if (parent.aboveEnvironment && m_environmentBelow.size() > Dir.size() &&
        m_environmentBelow.compare(0, Dir.size(), Dir) == 0 &&
        m_environmentBelow[Dir.size()] == '/') {
        place->aboveEnvironment = true;
        place->dir = std::string(Dir);
    }
    const size_t slash = Dir.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? Dir : Dir.substr(slash + 1);
    // What each repository above tracks here; one that tracks nothing here
    // tracks nothing below either, unless its rules are needed.
    const bool listing = m_mode == Mode::ListIgnored;
    for (size_t i = 0; i < parent.scopes.size(); ++i) {
        const Scope& above = parent.scopes[i];
        const bool isOwner = parent.owned && i + 1 == parent.scopes.size();
        Scope scope{above.repo, joined(above.path, name), {}};
        scope.tracked = scope.repo->tracked().below(scope.path, above.tracked);
        if (TrackedPaths::holds(scope.tracked) || (listing && isOwner))
            place->scopes.push_back(std::move(scope));
    }
    place->owned = parent.owned && listing;
    if (listing && place->owned) {
        place->ignored =
            parent.ignored || parent.rules->ignores(place->owner().path, name, true, m_cancel);
        place->rules = parent.rules;
    }
    // Where the directory really is: needed only at the top of a work tree.
    const std::string realDir =
        (HasGit || m_environment) && !m_realStart.empty() ? below(m_realStart, Dir) : std::string();
    // The top of a work tree of its own: its repository comes in too, and
    // decides what is ignored here.
    bool newOwner = false;
    if (HasGit && !realDir.empty()) {
        bool unreadable = false;
        auto nested = repositoryAt(realDir, unreadable);
        place->unknown = place->unknown || unreadable;
        std::string rel;
        if (nested && nested->holds(realDir, rel) && rel.empty()) {
            place->scopes.push_back({std::move(nested), std::string(), {}});
            newOwner = true;
        }
    }
    if (m_environment && !realDir.empty() && m_environment->workTree() == realDir) {
        place->scopes.push_back({m_environment, std::string(), {}});
        newOwner = true;
    }
    if (newOwner) {
        place->scopes.back().tracked = place->scopes.back().repo->tracked().below("");
        place->owned = true;
        place->ignored = false;
        if (listing)
            place->rules = place->owner().repo->ignoreRoot();
    }
    if (!listing || !place->owned || place->unknown)
        return place;
    // Below an ignored directory nothing is included again: its rules are
    // not read.
    if (place->ignored)
        return place;
    if (const std::error_code error = addRules(*place, Fd, place->owner().path)) {
        recordProblem(below(m_realStart, Dir), {error, ".gitignore", true});
        place->unknown = true;
    }
    return place;
}

WalkJudge::FileVerdict VersionControl::file(const Place& Here, std::string_view Name,
                                            bool Matched) {
    const auto& here = static_cast<const GitPlace&>(Here);
    const auto tracked = [&] {
        return std::any_of(here.scopes.begin(), here.scopes.end(), [&](const Scope& S) {
            return S.repo->tracked().tracksIn(S.tracked, Name);
        });
    };
    if (m_mode == Mode::SpareTracked) {
        if (!Matched)
            return FileVerdict::NotListed;
        if (here.unknown)
            return FileVerdict::Undecided;
        return tracked() ? FileVerdict::Spared : FileVerdict::Listed;
    }
    if (!here.owned || here.unknown)
        return FileVerdict::NotListed;
    const std::string path = joined(here.owner().path, Name);
    if (!here.ignored && !here.rules->ignores(path, Name, false, m_cancel))
        return FileVerdict::NotListed;
    // A match cut short by Cancel decided nothing: never listed on it.
    if (cancelled())
        return FileVerdict::NotListed;
    return tracked() ? FileVerdict::Spared : FileVerdict::Listed;
}

WalkJudge::DirVerdict VersionControl::directory(const Place& Here, int Fd, std::string_view Name,
                                                bool Matched) {
    const auto& here = static_cast<const GitPlace&>(Here);
    // Whether anything in the directory is kept: a file a repository
    // tracks, a repository of its own.
    const auto keepsSomething = [&] {
        if (holdsGit(Fd, Name))
            return true;
        if (here.aboveEnvironment) {
            const std::string child = joined(here.dir, Name);
            if (m_environmentBelow == child ||
                m_environmentBelow.compare(0, child.size() + 1, child + "/") == 0)
                return true;
        }
        return std::any_of(here.scopes.begin(), here.scopes.end(), [&](const Scope& S) {
            const TrackedPaths& t = S.repo->tracked();
            return t.tracksIn(S.tracked, Name) ||
                   TrackedPaths::holds(t.below(joined(S.path, Name), S.tracked));
        });
    };
    if (m_mode == Mode::SpareTracked) {
        if (!Matched)
            return DirVerdict::AsUsual;
        if (here.unknown)
            return DirVerdict::Undecided;
        // Whole directories go only when nothing in them is kept.
        return keepsSomething() ? DirVerdict::Spared : DirVerdict::AsUsual;
    }
    if (here.unknown || cancelled())
        return DirVerdict::Skip;
    if (!here.owned)
        return DirVerdict::Enter; // a work tree may lie below
    // A repository of its own inside a work tree: git clean passes it
    // over, and so does this listing.
    if (holdsGit(Fd, Name))
        return DirVerdict::Skip;
    if (keepsSomething())
        return DirVerdict::Enter; // what is kept in it stays; what is not is listed one by one
    const std::string path = joined(here.owner().path, Name);
    const bool ignored = here.ignored || here.rules->ignores(path, Name, true, m_cancel);
    // An untracked directory that holds only what is ignored goes whole
    // too, as Git removes it.
    const bool whole = ignored || contentsOf(Fd, std::string(Name), path, here.rules, m_cancel) ==
                                      Holds::IgnoredOnly;
    // A match cut short by Cancel decided nothing.
    if (cancelled())
        return DirVerdict::Skip;
    return whole ? DirVerdict::ListWhole : DirVerdict::Enter;
}

// Sparing keeps a directory whose inside another repository tracks; a
// listing of what is ignored goes in, as git clean does, and passes over
// the repository inside.
WalkJudge::DirVerdict VersionControl::holdsRepository(const Place& Here, std::string_view) {
    const auto& here = static_cast<const GitPlace&>(Here);
    if (m_mode == Mode::SpareTracked)
        return here.unknown ? DirVerdict::Undecided : DirVerdict::Spared;
    return here.unknown ? DirVerdict::Skip : DirVerdict::Enter;
}

std::vector<std::pair<std::string, GitProblem>> VersionControl::problems() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problems;
}

bool VersionControl::foundRepository() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_found;
}

} // namespace Varnolt
