// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/buildrun.h"
#include "list/listjudge.h"
#include "list/runthread.h"

#include "errors.h"
#include "filesystem.h"
#include "git/vcsrecords.h"
#include "git/versioncontrol.h"
#include "search/filemask.h"
#include "search/projectfinder.h"
#include "search/treewalker.h"

#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <optional>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Varnolt {

namespace {
// The walk's threads (which inherit this) yield to the window's thread
// whenever both want a core: the walk keeps every core busy, and the
// window would otherwise wait its turn behind it for each frame. An idle
// core still goes to the walk, which loses nothing when nobody else
// wants one.
void givePlaceToTheWindow() {
    constexpr int kNicer = 5;
    const auto self = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, self, std::min(now + kNicer, 19));
}

TreeWalker::Options walkOptions(const SearchRequest& request, bool stepped) {
    TreeWalker::Options options;
    options.includeSubdirs = request.filters.includeSubdirs;
    options.threads = stepped ? 1 : 0;
    // An age asks for every entry's time.
    options.readFacts = request.readFacts || request.filters.olderThanDays > 0;
    return options;
}
} // namespace

SearchRequest SearchRequest::forType(const FileType& type, const QByteArray& startDir) {
    SearchRequest r;
    r.startDir = startDir;
    r.fileType = type.description;
    r.typeNames << shortTypeName(type.description);
    r.listIgnored = type.gitIgnored;
    if (!type.gitIgnored)
        r.masks = splitMasks(type.masks);
    r.maskTypes.assign(static_cast<size_t>(r.masks.size()), 0);
    return r;
}

SearchRequest SearchRequest::forTypes(const std::vector<FileType>& types,
                                      const std::vector<int>& chosen, const QByteArray& startDir) {
    std::vector<int> valid;
    for (const int index : chosen)
        if (index >= 0 && index < static_cast<int>(types.size()))
            valid.push_back(index);
    if (valid.size() == 1 && types[static_cast<size_t>(valid[0])].gathers.empty())
        return forType(types[static_cast<size_t>(valid[0])], startDir);
    SearchRequest r;
    r.startDir = startDir;
    QStringList described;
    for (const int index : valid)
        described << (valid.size() == 1
                          ? types[static_cast<size_t>(index)].description
                          : shortTypeName(types[static_cast<size_t>(index)].description));
    r.fileType = described.join(QStringLiteral(", "));
    for (const int index : expandTypes(types, valid)) {
        const FileType& type = types[static_cast<size_t>(index)];
        // Listing what Git ignores goes alone (typeChoiceProblem says so).
        r.listIgnored = r.listIgnored || type.gitIgnored;
        for (const QString& mask : type.gitIgnored ? QStringList() : splitMasks(type.masks)) {
            r.masks << mask;
            r.maskTypes.push_back(static_cast<int>(r.typeNames.size()));
        }
        r.typeNames << shortTypeName(type.description);
    }
    return r;
}

// What the walk finds goes into the collector, one lane per thread of the
// walk, and into the counters; the folders it cannot read into the
// outcome, which no one reads before the walk's threads have ended.
class BuildRun::Sink final : public WalkSink {
public:
    Sink(BuildRun& run, const ListJudge& judge, const RootDir& root, SearchOutcome& outcome,
         int lanes)
        : m_run(run), m_judge(judge), m_root(root.path()), m_unreadable(outcome.unreadable),
          m_spared(outcome.sparedEntries), m_rootPath(root.path()),
          m_lastProject(static_cast<size_t>(lanes)) {
        while (m_rootPath.size() > 1 && m_rootPath.back() == '/')
            m_rootPath.pop_back();
        if (const std::optional<std::string> above = projectAt(m_rootPath))
            m_aboveProject = m_run.m_collector->projectNumber(*above);
    }
    void entered(int, std::string_view) override {
        m_run.m_totalDirs.fetch_add(1, std::memory_order_relaxed);
    }
    void found(int lane, std::string_view dir, std::string_view name,
               const FileFacts& facts) override {
        // An entry as new as the age asked for, or newer, is not listed.
        if (!m_judge.oldEnough(facts.modified)) {
            m_run.m_newer.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        const std::vector<int>& maskTypes = m_run.m_request.maskTypes;
        const int type = facts.mask >= 0 && size_t(facts.mask) < maskTypes.size()
                             ? maskTypes[size_t(facts.mask)]
                             : 0;
        // Inside the start directory the walk knows the project; at it and
        // above it, it was looked up once.
        std::uint32_t project = m_aboveProject;
        if (facts.project) {
            LastProject& last = m_lastProject.at(static_cast<size_t>(lane));
            if (!last.known || last.dir != *facts.project) {
                last.dir = *facts.project;
                last.number = m_run.m_collector->projectNumber(
                    facts.project->empty()
                        ? m_rootPath
                        : (m_rootPath == "/" ? std::string() : m_rootPath) + '/' + *facts.project);
                last.known = true;
            }
            project = last.number;
        }
        m_run.m_collector->add(lane, dir, name, facts, type, project);
        m_run.m_filesFound.fetch_add(1, std::memory_order_relaxed);
    }
    void unreadable(int, std::string_view dir, std::error_code error) override {
        const QByteArray path = QByteArray::fromStdString(
            dir.empty() ? m_root.substr(0, m_root.size() - 1) : m_root + std::string(dir));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_unreadable.push_back({path, error});
    }
    void step() override {
        if (m_run.m_stepHook)
            m_run.m_stepHook();
    }
    void spared(int, std::string_view dir, std::string_view name, bool directory,
                const KeptBy& keptBy) override {
        std::string path = m_root;
        if (!dir.empty())
            path.append(dir).push_back('/');
        path.append(name);
        if (directory)
            path.push_back('/');
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_spared.push_back({QByteArray::fromStdString(path),
                                QByteArray::fromStdString(keptBy.path), std::nullopt,
                                keptBy.system});
        }
        m_run.m_spared.fetch_add(1, std::memory_order_relaxed);
    }
    bool listsByAge() const override { return m_judge.ageCut() != 0; }
    bool listedAtAge(std::int64_t modified) const override { return m_judge.oldEnough(modified); }
    void undecided(int) override { m_run.m_undecided.fetch_add(1, std::memory_order_relaxed); }
    void notBuildFolder(int, std::string_view dir, std::string_view name,
                        const CMakeBuildFolder::Verdict& why) override {
        std::string path = m_root;
        if (!dir.empty())
            path.append(dir).push_back('/');
        path.append(name).push_back('/');
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_spared.push_back({QByteArray::fromStdString(path), QByteArray(), why});
        }
        m_run.m_notBuildFolders.fetch_add(1, std::memory_order_relaxed);
    }
    void met(int, std::int64_t names) override {
        m_run.m_met.fetch_add(names, std::memory_order_relaxed);
    }

private:
    struct LastProject {
        bool known = false;
        std::string dir;
        std::uint32_t number = 0;
    };
    BuildRun& m_run;
    const ListJudge& m_judge;
    const std::string& m_root;
    std::mutex m_mutex;
    std::vector<UnreadableFolder>& m_unreadable;
    std::vector<SparedEntry>& m_spared;
    std::string m_rootPath; // without a trailing "/"
    std::uint32_t m_aboveProject = 0;
    std::vector<LastProject> m_lastProject;
};

BuildRun::BuildRun(SearchRequest request, std::shared_ptr<FoundCollector> collector,
                   std::function<void()> stepHook, bool stepsInOrder, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_collector(std::move(collector)),
      m_stepHook(std::move(stepHook)), m_oneThread(m_stepHook && stepsInOrder) {}

BuildRun::~BuildRun() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_feeding.reset();
}

int BuildRun::lanesFor(const SearchRequest& request, bool stepped) {
    return TreeWalker::threadsFor(walkOptions(request, stepped));
}

std::error_code BuildRun::search(SearchOutcome& outcome) {
    // What lists an entry, and the moment the search begins: nothing that
    // changes after it is deleted from this list.
    outcome.builtAt = ListJudge::now();
    const ListJudge judge(m_request.masks, m_request.filters, outcome.builtAt,
                          m_request.listIgnored);
    const MaskSet& maskSet = judge.masks();
    // Masks that match every name only browse: a list of everything is
    // never built, whichever front end asks.
    if (!m_request.listIgnored && maskSet.matchesEverything())
        return Errc::BrowseOnly;
    // The walk reads the directory opened here, whatever happens to its path
    // meanwhile; Delete All later checks that it is still there.
    std::error_code error;
    const RootDir root =
        RootDir::open(m_request.startDir.toStdString(), RootDir::ForReading, error);
    if (error)
        return error;
    // Inside version control's own records nothing is ever listed.
    if (inRecordsAt(pathOfDirectory(root.fd(), root.path())))
        return Errc::VersionControlRecords;
    outcome.root = root.identity();
    TreeWalker::Options options = walkOptions(m_request, m_oneThread);
    if (!judge.skipped().isEmpty())
        options.exclude = &judge.skipped();
    std::optional<VersionControl> git;
    if (judge.asksGit()) {
        std::string start = root.path();
        if (start.size() > 1 && start.back() == '/')
            start.pop_back();
        git.emplace(start,
                    m_request.listIgnored ? VersionControl::Mode::ListIgnored
                                          : VersionControl::Mode::SpareTracked,
                    &m_stop);
        options.judge = &*git;
    }
    TreeWalker walker(root, maskSet, options);
    Sink sink(*this, judge, root, outcome, walker.threads());
    error = walker.run(sink, m_stop);
    if (git) {
        for (const auto& [path, problem] : git->problems())
            outcome.recordsProblems.emplace_back(QByteArray::fromStdString(path), problem);
        std::sort(outcome.recordsProblems.begin(), outcome.recordsProblems.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        outcome.outsideGit = m_request.listIgnored && !git->foundRepository();
        WorkTreesElsewhere elsewhere = git->elsewhere();
        if (!elsewhere.isEmpty())
            outcome.gitElsewhere = std::make_shared<const WorkTreesElsewhere>(std::move(elsewhere));
    }
    return error;
}

SearchOutcome BuildRun::runCaught() {
    SearchOutcome outcome;
    try {
        outcome.error = search(outcome);
    } catch (...) {
        // What was found stays listed; the outcome says why the run stopped.
        outcome.error = errorOfException(std::current_exception(), outcome.errorDetail);
    }
    // The walk's threads have all ended: nothing is added from here on.
    m_feeding.reset();
    // Handed over only once a change made from now on can no longer look
    // older than the search.
    if (outcome.builtAt > 0)
        ListJudge::waitPast(outcome.builtAt);
    outcome.cancelled = m_stop;
    outcome.totalDirs = m_totalDirs;
    outcome.filesFound = m_filesFound;
    outcome.spared = m_spared;
    outcome.undecided = m_undecided;
    outcome.notBuildFolders = m_notBuildFolders;
    outcome.newer = m_newer;
    outcome.met = m_met;
    std::sort(outcome.unreadable.begin(), outcome.unreadable.end(),
              [](const UnreadableFolder& a, const UnreadableFolder& b) { return a.path < b.path; });
    std::sort(outcome.sparedEntries.begin(), outcome.sparedEntries.end(),
              [](const SparedEntry& a, const SparedEntry& b) { return a.path < b.path; });
    return outcome;
}

SearchOutcome BuildRun::run() {
    m_feeding = std::make_unique<FoundCollector::Feeding>(m_collector);
    return runCaught();
}

void BuildRun::start() {
    m_feeding = std::make_unique<FoundCollector::Feeding>(m_collector);
    startOnThread(
        this, m_thread,
        [this] {
            givePlaceToTheWindow();
            return runCaught();
        },
        [this](const SearchOutcome& outcome) { emit finished(outcome); },
        [this](const std::exception_ptr& failure) {
            // No thread to run on: nothing was searched, and the run says why.
            m_feeding.reset();
            SearchOutcome outcome;
            outcome.error = errorOfException(failure, outcome.errorDetail);
            return outcome;
        });
}

} // namespace Varnolt
