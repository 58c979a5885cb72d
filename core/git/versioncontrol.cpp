// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/versioncontrol.h"

#include "errors.h"
#include "filesystem.h"
#include "git/othertrees.h"
#include "logging.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Varnolt {

namespace {

std::string joined(const std::string& dir, std::string_view name) {
    std::string out;
    out.reserve(dir.size() + 1 + name.size());
    out = dir;
    if (!out.empty())
        out += '/';
    out += name;
    return out;
}

// The absolute path of rel below the absolute directory top ("/" too).
std::string below(const std::string& top, std::string_view rel) {
    return (top == "/" ? std::string() : top) + "/" + std::string(rel);
}

// below with the rules of text (a .gitignore of the directory base) on
// top; false when they cannot be used (a line too long).
bool withRules(std::shared_ptr<const IgnoreStack>& below, const std::string& text,
               const std::string& base) {
    if (text.empty())
        return true;
    IgnoreRules rules(text, base);
    if (rules.hasTooLongRule())
        return false;
    if (!rules.isEmpty())
        below = IgnoreStack::push(std::move(below), std::move(rules));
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
    IgnoredOnly(std::string path, std::shared_ptr<const IgnoreStack> rules,
                const std::atomic<bool>* cancel)
        : m_top(std::move(path)), m_topRules(std::move(rules)), m_cancel(cancel) {}

    bool emptyTop = false;

    std::error_code enter(int fd, const std::string& name, std::vector<std::string>& subdirs,
                          std::string&) override {
        const bool top = m_levels.empty();
        Level level{top ? m_top : joined(m_levels.back().path, name),
                    top ? m_topRules : m_levels.back().rules};
        std::string text;
        if (readIgnoreFile(fd, ".gitignore", false, text) ||
            !withRules(level.rules, text, level.path))
            return notOnlyIgnored();
        size_t entries = 0;
        bool other = false;
        if (forEachEntry(fd,
                         [&](std::string_view n, EntryKind k) {
                             ++entries;
                             const bool isDir = k == EntryKind::Directory;
                             if (isVersionControlRecord(n) ||
                                 (m_cancel && m_cancel->load(std::memory_order_relaxed))) {
                                 other = true;
                                 return false;
                             }
                             const std::string path = joined(level.path, n);
                             if (level.rules->ignores(path, n, isDir, m_cancel))
                                 return true;
                             if (!isDir) {
                                 other = true;
                                 return false;
                             }
                             subdirs.emplace_back(n);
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

Holds contentsOf(int parentFd, const std::string& name, const std::string& path,
                 std::shared_ptr<const IgnoreStack> rules, const std::atomic<bool>* cancel) {
    const UniqueFd fd(
        ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid())
        return Holds::Untracked; // not known: not taken whole
    IgnoredOnly visitor(path, std::move(rules), cancel);
    if (walkSubtree(fd.get(), DirIdentity::of(fd.get()).device, visitor, nullptr, cancel))
        return Holds::Untracked;
    return visitor.emptyTop ? Holds::Nothing : Holds::IgnoredOnly;
}

bool holdsGit(int fd, std::string_view name) {
    const std::string path = std::string(name) + "/.git";
    return ::faccessat(fd, path.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

// The records the directory name (in the directory open on fd) holds, as
// a path below it (".git", ".hg"), and whose they are; "" when it holds
// none that can be seen.
KeptBy recordsIn(int fd, std::string_view name) {
    const UniqueFd dir(
        ::openat(fd, std::string(name).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const std::vector<VersionSystem> systems =
        dir.isValid() ? systemsIn(dir.get()) : std::vector<VersionSystem>();
    if (systems.empty())
        return {};
    return {recordsNameIn(dir.get(), systems.front()), systems.front()};
}

} // namespace

// One work tree that holds a directory: a Git repository's, or another
// system's.
struct VersionControl::Scope {
    std::shared_ptr<const TrackedTree> repo;
    std::string path;            // the directory, relative to the work tree ("" for its top)
    TrackedPaths::Range tracked; // what the index tracks below it
};

struct VersionControl::GitPlace final : WalkJudge::Place {
    // The work trees that hold the directory and track something in it,
    // outermost first; with "owned", the last is the Git repository it lies
    // in (kept even when it tracks nothing here: its ignore rules apply).
    std::vector<Scope> scopes;
    bool owned = false;
    // A repository that holds the directory cannot be read (or, listing
    // what is ignored, its rules cannot be): nothing below is decided.
    bool unknown = false;
    std::shared_ptr<const IgnoreStack> rules;
    bool ignored = false; // the directory, and so all below it, is ignored
    // The work tree GIT_DIR names lies below this directory, at dir (its
    // path below the start) and then the rest of m_environmentBelow.
    bool aboveEnvironment = false;
    std::string dir;

    const Scope& owner() const { return scopes.back(); }
    const GitRepository& ownerRepository() const {
        return static_cast<const GitRepository&>(*owner().repo);
    }
    // Another system's work tree holds the directory too: it goes in
    // before the owner, which stays last.
    void addOther(Scope scope) {
        scopes.insert(owned ? scopes.end() - 1 : scopes.end(), std::move(scope));
    }
};

VersionControl::VersionControl(std::string startDir, Mode mode, const std::atomic<bool>* cancel)
    : m_startDir(std::move(startDir)), m_mode(mode), m_cancel(cancel),
      m_gitEnvironment(GitEnvironment::current()) {
    // A start below the current directory is reached as the shell reached
    // that.
    m_reachedStart = m_startDir;
    const std::string cwd = currentDirectory();
    const std::string reachedCwd = currentDirectoryAsReached();
    if (!cwd.empty() && reachedCwd != cwd && m_startDir.compare(0, cwd.size(), cwd) == 0 &&
        (m_startDir.size() == cwd.size() || m_startDir[cwd.size()] == '/'))
        m_reachedStart = reachedCwd + m_startDir.substr(cwd.size());
    RecordsProblem problem;
    m_environment = GitRepository::fromEnvironment(openOptions(std::string()), problem);
    // GIT_DIR names a repository that cannot be read: what it keeps, and
    // where, is not known.
    m_environmentUnknown = bool(problem);
    if (problem)
        recordProblem(m_gitEnvironment.gitDir, problem);
}

void VersionControl::recordProblem(const std::string& path, const RecordsProblem& problem) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& known : m_problems)
        if (known.first == path && known.second.system == problem.system)
            return;
    m_problems.emplace_back(path, problem);
    qCInfo(lcGit).noquote() << "cannot read" << versionSystemName(problem.system) << "at"
                            << QString::fromStdString(path) << "-"
                            << QString::fromStdString(errorReason(problem.error))
                            << QString::fromStdString(problem.detail)
                            << (problem.ignoreRules ? "(its ignore rules)" : "");
}

GitRepository::Options VersionControl::openOptions(const std::string& reached) const {
    GitRepository::Options options;
    options.ignoreRules = m_mode == Mode::ListIgnored;
    options.cancel = m_cancel;
    options.reachedAs = reached;
    options.environment = &m_gitEnvironment;
    return options;
}

std::shared_ptr<const GitRepository>
VersionControl::repositoryAt(const std::string& top, const std::string& reached, bool& unreadable) {
    RecordsProblem problem;
    auto repo = GitRepository::openTop(top, openOptions(reached), problem);
    unreadable = bool(problem);
    if (repo)
        qCDebug(lcGit).noquote() << "repository" << QString::fromStdString(top) << "work tree"
                                 << QString::fromStdString(repo->workTree()) << "tracks"
                                 << repo->tracked().size() << "paths";
    // Cancelled, it decided nothing; the run says it was cancelled.
    if (problem && !cancelled())
        recordProblem(top, problem);
    // One that cannot be read is a work tree all the same.
    if (repo || problem) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_found = true;
        // Checked out elsewhere: what the walk listed before it came here
        // is judged again once it ends.
        const std::string& workTree = repo ? repo->workTree() : problem.workTree;
        if (!workTree.empty() && workTree != top &&
            std::none_of(m_elsewhere.begin(), m_elsewhere.end(),
                         [&](const WorkTreesElsewhere::Repository& r) { return r.top == top; })) {
            m_elsewhere.push_back({top, workTree, repo});
            qCInfo(lcGit).noquote() << "the repository at" << QString::fromStdString(top)
                                    << "is checked out at" << QString::fromStdString(workTree);
        }
    }
    return repo;
}

std::error_code VersionControl::addRules(GitPlace& place, int fd, const std::string& rel) {
    std::string text;
    if (const std::error_code error = readIgnoreFile(fd, ".gitignore", false, text))
        return error;
    if (!withRules(place.rules, text, rel))
        return Errc::FormatUnknown;
    return {};
}

std::shared_ptr<const VersionControl::GitPlace> VersionControl::startPlace(int dirFd) {
    auto place = std::make_shared<GitPlace>();
    place->unknown = m_environmentUnknown;
    // Where the directory the walk reads really is, whatever path led to it.
    m_realStart = pathOfDirectory(dirFd, m_startDir);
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
        auto repo = repositoryAt(top, GitRepository::reachedTop(top, m_realStart, m_reachedStart),
                                 unreadable);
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
                     [](const Scope& a, const Scope& b) {
                         return a.repo->workTree().size() < b.repo->workTree().size();
                     });
    place->owned = !place->scopes.empty();
    // The other systems' work trees above: they keep what they track, and
    // Git's rules stay those of the directory.
    std::error_code otherHidden;
    for (const auto& [top, system] : OtherTree::topsAbove(m_realStart, otherHidden)) {
        auto tree = otherTreeAt(top, system);
        place->unknown = place->unknown || !tree;
        if (tree && tree->holds(m_realStart, rel))
            place->addOther({std::move(tree), rel, {}});
    }
    if (otherHidden) {
        recordProblem(m_realStart, {otherHidden, {}});
        place->unknown = true;
    }
    for (Scope& scope : place->scopes)
        scope.tracked = scope.repo->tracked().below(scope.path);
    if (m_mode == Mode::SpareTracked || !place->owned || place->unknown)
        return place;

    // The rules of every directory from the owner's top down to the start,
    // and whether one of them is ignored already.
    const Scope& owner = place->owner();
    const std::string& top = owner.repo->workTree();
    place->rules = static_cast<const GitRepository&>(*owner.repo).ignoreRoot();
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
        const int fd = i == names.size() ? dirFd : opened.get();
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
VersionControl::enter(const Place* parentPlace, std::string_view dir, int fd, bool hasRecords) {
    if (!parentPlace)
        return startPlace(fd);
    const auto& parent = static_cast<const GitPlace&>(*parentPlace);
    auto place = std::make_shared<GitPlace>();
    place->unknown = parent.unknown;
    if (parent.aboveEnvironment && m_environmentBelow.size() > dir.size() &&
        m_environmentBelow.compare(0, dir.size(), dir) == 0 &&
        m_environmentBelow[dir.size()] == '/') {
        place->aboveEnvironment = true;
        place->dir = std::string(dir);
    }
    const size_t slash = dir.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? dir : dir.substr(slash + 1);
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
    // Which records are here: a ".git" of any kind (in any letter case, as
    // a file system that ignores case finds it), another system's.
    const std::vector<VersionSystem> here =
        hasRecords ? systemsIn(fd) : std::vector<VersionSystem>();
    const bool hasGit = std::find(here.begin(), here.end(), VersionSystem::Git) != here.end();
    const std::vector<VersionSystem> others = OtherTree::othersAmong(here);
    // Where the directory really is: needed only at the top of a work tree.
    const std::string realDir = (hasRecords || m_environment) && !m_realStart.empty()
                                    ? below(m_realStart, dir)
                                    : std::string();
    // The top of a work tree of its own: its repository comes in too, and
    // decides what is ignored here.
    bool newOwner = false;
    if (hasGit && !realDir.empty()) {
        bool unreadable = false;
        auto nested = repositoryAt(realDir, below(m_reachedStart, dir), unreadable);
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
            place->rules = place->ownerRepository().ignoreRoot();
    }
    // The top of another system's work tree; where it is not known, nothing
    // below is decided.
    for (const VersionSystem system : others) {
        if (realDir.empty()) {
            place->unknown = true;
            break;
        }
        auto tree = otherTreeAt(realDir, system);
        if (!tree) {
            place->unknown = true;
            continue;
        }
        Scope scope{std::move(tree), std::string(), {}};
        scope.tracked = scope.repo->tracked().below("");
        place->addOther(std::move(scope));
    }
    if (!listing || !place->owned || place->unknown)
        return place;
    // Below an ignored directory nothing is included again: its rules are
    // not read.
    if (place->ignored)
        return place;
    if (const std::error_code error = addRules(*place, fd, place->owner().path)) {
        recordProblem(below(m_realStart, dir), {error, ".gitignore", true});
        place->unknown = true;
    }
    return place;
}

WalkJudge::FileVerdict VersionControl::file(const Place& folder, std::string_view name,
                                            bool matched) {
    const auto& here = static_cast<const GitPlace&>(folder);
    const auto tracked = [&] {
        return std::any_of(here.scopes.begin(), here.scopes.end(), [&](const Scope& s) {
            return s.repo->tracked().tracksIn(s.tracked, name);
        });
    };
    if (m_mode == Mode::SpareTracked) {
        if (!matched)
            return FileVerdict::NotListed;
        if (here.unknown)
            return FileVerdict::Undecided;
        return tracked() ? FileVerdict::Spared : FileVerdict::Listed;
    }
    if (!here.owned || here.unknown)
        return FileVerdict::NotListed;
    const std::string path = joined(here.owner().path, name);
    if (!here.ignored && !here.rules->ignores(path, name, false, m_cancel))
        return FileVerdict::NotListed;
    // A match cut short by cancel decided nothing: never listed on it.
    if (cancelled())
        return FileVerdict::NotListed;
    return tracked() ? FileVerdict::Spared : FileVerdict::Listed;
}

WalkJudge::DirVerdict VersionControl::directory(const Place& folder, int fd, std::string_view name,
                                                bool matched) {
    const auto& here = static_cast<const GitPlace&>(folder);
    // Whether anything in the directory is kept: a file a repository
    // tracks, a repository of its own.
    const auto keepsSomething = [&] {
        if (holdsRecords(fd, name))
            return true;
        if (here.aboveEnvironment) {
            const std::string child = joined(here.dir, name);
            if (m_environmentBelow == child ||
                m_environmentBelow.compare(0, child.size() + 1, child + "/") == 0)
                return true;
        }
        return std::any_of(here.scopes.begin(), here.scopes.end(), [&](const Scope& s) {
            const TrackedPaths& t = s.repo->tracked();
            return t.tracksIn(s.tracked, name) ||
                   TrackedPaths::holds(t.below(joined(s.path, name), s.tracked));
        });
    };
    if (m_mode == Mode::SpareTracked) {
        if (!matched)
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
    if (holdsGit(fd, name))
        return DirVerdict::Skip;
    if (keepsSomething())
        return DirVerdict::Enter; // what is kept in it stays; what is not is listed one by one
    const std::string path = joined(here.owner().path, name);
    const bool ignored = here.ignored || here.rules->ignores(path, name, true, m_cancel);
    // An untracked directory that holds only what is ignored goes whole
    // too, as Git removes it.
    const bool whole = ignored || contentsOf(fd, std::string(name), path, here.rules, m_cancel) ==
                                      Holds::IgnoredOnly;
    // A match cut short by cancel decided nothing.
    if (cancelled())
        return DirVerdict::Skip;
    return whole ? DirVerdict::ListWhole : DirVerdict::Enter;
}

KeptBy VersionControl::keptIn(const Place& folder, int fd, std::string_view dir,
                              std::string_view name, bool directory) {
    const auto& here = static_cast<const GitPlace&>(folder);
    if (!directory) {
        for (const Scope& s : here.scopes)
            if (s.repo->tracked().tracksIn(s.tracked, name))
                return {std::string(), s.repo->system()};
        return {};
    }
    const std::string child = joined(std::string(dir), name);
    const auto whole = [&](const std::string& rel) {
        return m_realStart.empty() ? rel
                                   : (m_realStart == "/" ? std::string() : m_realStart) + '/' + rel;
    };
    if (KeptBy records = recordsIn(fd, name); !records.path.empty())
        return {whole(child + '/' + records.path), records.system};
    if (here.aboveEnvironment &&
        (m_environmentBelow == child ||
         m_environmentBelow.compare(0, child.size() + 1, child + "/") == 0))
        return {whole(m_environmentBelow), VersionSystem::Git};
    for (const Scope& s : here.scopes) {
        const TrackedPaths& t = s.repo->tracked();
        const std::string path = joined(s.path, name);
        const std::string top = s.repo->workTree() == "/" ? std::string() : s.repo->workTree();
        if (t.tracksIn(s.tracked, name))
            return {std::string(top).append(1, '/').append(path), s.repo->system()};
        const TrackedPaths::Range below = t.below(path, s.tracked);
        if (TrackedPaths::holds(below)) {
            const std::string first = t.firstOf(below);
            return {top + '/' + (first.empty() ? path : first), s.repo->system()};
        }
    }
    return {};
}

std::shared_ptr<const TrackedTree> VersionControl::otherTreeAt(const std::string& top,
                                                               VersionSystem system) {
    RecordsProblem problem;
    auto tree = OtherTree::open(system, top, problem);
    if (tree)
        qCDebug(lcGit).noquote() << versionSystemName(system) << "work tree"
                                 << QString::fromStdString(top) << "tracks"
                                 << tree->tracked().size() << "paths";
    else
        recordProblem(top, problem);
    return tree;
}

// Sparing keeps a directory whose inside another repository tracks; a
// listing of what is ignored goes in, as git clean does, and passes over
// the repository inside.
WalkJudge::DirVerdict VersionControl::holdsRepository(const Place& folder, std::string_view) {
    const auto& here = static_cast<const GitPlace&>(folder);
    if (m_mode == Mode::SpareTracked)
        return here.unknown ? DirVerdict::Undecided : DirVerdict::Spared;
    return here.unknown ? DirVerdict::Skip : DirVerdict::Enter;
}

std::vector<std::pair<std::string, RecordsProblem>> VersionControl::problems() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problems;
}

bool VersionControl::foundRepository() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_found;
}

WorkTreesElsewhere VersionControl::elsewhere() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return WorkTreesElsewhere(m_realStart, m_elsewhere);
}

// ---- WorkTreesElsewhere -----------------------------------------------------

namespace {
// Whether path is dir or lies below it (both absolute, resolved).
bool within(const std::string& path, const std::string& dir) {
    return GitRepository::contains(dir, path);
}
} // namespace

WorkTreesElsewhere::WorkTreesElsewhere(const std::string& realStart,
                                       std::vector<Repository> repositories)
    : m_realStart(realStart) {
    if (realStart.empty()) {
        // Where the search was is not known: every one of them counts.
        m_repositories = std::move(repositories);
        return;
    }
    for (Repository& r : repositories)
        if (within(realStart, r.workTree) || within(r.workTree, realStart))
            m_repositories.push_back(std::move(r));
}

std::vector<std::string> WorkTreesElsewhere::tops() const {
    std::vector<std::string> out;
    for (const Repository& r : m_repositories)
        out.push_back(r.top);
    return out;
}

WorkTreesElsewhere::Verdict WorkTreesElsewhere::judge(std::string_view listed,
                                                      std::string& keptBy) const {
    keptBy.clear();
    if (m_repositories.empty())
        return Verdict::Listed;
    if (m_realStart.empty())
        return Verdict::Undecided;
    const bool directory = !listed.empty() && listed.back() == '/';
    const std::string rel(directory ? listed.substr(0, listed.size() - 1) : listed);
    const std::string path = below(m_realStart, rel);
    bool undecided = false;
    for (const Repository& r : m_repositories) {
        // A folder that holds the work tree holds all it tracks.
        const bool holdsTree = directory && within(r.workTree, path);
        if (!r.repository) {
            undecided = undecided || holdsTree || within(path, r.workTree);
            continue;
        }
        if (holdsTree) {
            const TrackedPaths& tracked = r.repository->tracked();
            const TrackedPaths::Range all = tracked.below("");
            if (TrackedPaths::holds(all)) {
                const std::string first = tracked.firstOf(all);
                keptBy = first.empty() ? r.workTree : below(r.workTree, first);
                return Verdict::Spared;
            }
        }
        std::string inTree;
        if (!r.repository->holds(path, inTree) || inTree.empty())
            continue;
        const TrackedPaths& tracked = r.repository->tracked();
        if (directory ? tracked.holdsTracked(inTree) : tracked.tracks(inTree)) {
            // A file tracked itself needs no more words.
            if (directory) {
                const std::string first = tracked.firstOf(tracked.below(inTree));
                if (!first.empty())
                    keptBy = below(r.workTree, first);
            }
            return Verdict::Spared;
        }
    }
    return undecided ? Verdict::Undecided : Verdict::Listed;
}

} // namespace Varnolt
