// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/buildrun.h"
#include "list/runthread.h"

#include "errors.h"
#include "filesystem.h"
#include "git/vcsrecords.h"
#include "git/versioncontrol.h"
#include "search/filemask.h"
#include "search/treewalker.h"

#include <QMetaObject>

#include <algorithm>
#include <mutex>
#include <optional>

namespace Varnolt {

namespace {
TreeWalker::Options walkOptions(const SearchRequest& request, bool stepped) {
    TreeWalker::Options options;
    options.includeSubdirs = request.includeSubdirs;
    options.threads = stepped ? 1 : 0;
    options.readFacts = request.readFacts;
    return options;
}
} // namespace

SearchRequest SearchRequest::forType(const FileType& type, const QByteArray& startDir) {
    SearchRequest r;
    r.startDir = startDir;
    r.fileType = type.description;
    r.listIgnored = type.gitIgnored;
    if (!type.gitIgnored)
        r.masks = splitMasks(type.masks);
    return r;
}

// What the walk finds goes into the collector, one lane per thread of the
// walk, and into the counters; the folders it cannot read into the
// outcome, which no one reads before the walk's threads have ended.
class BuildRun::Sink final : public WalkSink {
public:
    Sink(BuildRun& run, const std::string& root, std::vector<UnreadableFolder>& unreadable)
        : m_run(run), m_root(root), m_unreadable(unreadable) {}
    void entered(int, std::string_view) override {
        m_run.m_totalDirs.fetch_add(1, std::memory_order_relaxed);
    }
    void found(int lane, std::string_view dir, std::string_view name,
               const FileFacts& facts) override {
        m_run.m_collector.add(lane, dir, name, facts);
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
    void spared(int) override { m_run.m_spared.fetch_add(1, std::memory_order_relaxed); }
    void undecided(int) override { m_run.m_undecided.fetch_add(1, std::memory_order_relaxed); }

private:
    BuildRun& m_run;
    const std::string& m_root;
    std::mutex m_mutex;
    std::vector<UnreadableFolder>& m_unreadable;
};

BuildRun::BuildRun(SearchRequest request, FoundCollector& collector, std::function<void()> stepHook,
                   QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_collector(collector),
      m_stepHook(std::move(stepHook)) {}

BuildRun::~BuildRun() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

int BuildRun::lanesFor(const SearchRequest& request, bool stepped) {
    return TreeWalker::threadsFor(walkOptions(request, stepped));
}

std::error_code BuildRun::search(SearchOutcome& outcome) {
    std::vector<std::string> masks;
    for (const QString& mask : m_request.masks)
        masks.push_back(mask.toUtf8().toStdString());
    const MaskSet maskSet(masks);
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
    std::vector<std::string> skipped;
    for (const QString& pattern : m_request.exclude)
        skipped.push_back(pattern.toUtf8().toStdString());
    const MaskSet exclude(skipped);
    TreeWalker::Options options = walkOptions(m_request, bool(m_stepHook));
    if (!exclude.isEmpty())
        options.exclude = &exclude;
    std::optional<VersionControl> git;
    if (m_request.listIgnored || m_request.spareTracked) {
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
    Sink sink(*this, root.path(), outcome.unreadable);
    error = walker.run(sink, m_stop);
    if (git) {
        for (const auto& [path, problem] : git->problems())
            outcome.gitProblems.emplace_back(QByteArray::fromStdString(path), problem);
        std::sort(outcome.gitProblems.begin(), outcome.gitProblems.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        outcome.outsideGit = m_request.listIgnored && !git->foundRepository();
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
    outcome.cancelled = m_stop;
    outcome.totalDirs = m_totalDirs;
    outcome.filesFound = m_filesFound;
    outcome.spared = m_spared;
    outcome.undecided = m_undecided;
    std::sort(outcome.unreadable.begin(), outcome.unreadable.end(),
              [](const UnreadableFolder& a, const UnreadableFolder& b) { return a.path < b.path; });
    return outcome;
}

SearchOutcome BuildRun::run() {
    return runCaught();
}

void BuildRun::start() {
    startOnThread(
        this, m_thread, [this] { return runCaught(); },
        [this](const SearchOutcome& outcome) { emit finished(outcome); },
        [](std::exception_ptr failure) {
            // No thread to run on: nothing was searched, and the run says why.
            SearchOutcome outcome;
            outcome.error = errorOfException(failure, outcome.errorDetail);
            return outcome;
        });
}

} // namespace Varnolt
