// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One Build List: walks the start directory, opened once, and hands what it
// finds to the list's collector as it goes. It runs on the caller's thread
// (run(): the command line) or on a thread of its own (start(): the
// window); either way its outcome is one value, returned or sent with
// finished() once its thread has ended.

#include "list/resultlistmodel.h"
#include "list/runresults.h"
#include "search/catalogue.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace Varnolt {

struct SearchRequest {
    QByteArray startDir;
    QStringList masks;
    // Subfolders, age, Skip folders, Git sparing.
    ListFilters filters;
    QString fileType; // how the list names it
    // The names of the types that list entries, and the type of each mask
    // (by its place in typeNames); masks without one list under the first.
    QStringList typeNames;
    std::vector<int> maskTypes;
    // Whether the files' sizes and times are read (the window shows them;
    // a list that may be deleted needs them).
    bool readFacts = true;
    // What Git ignores is listed instead of what masks match.
    bool listIgnored = false;

    // A search for the catalogue entry type in startDir.
    static SearchRequest forType(const FileType& type, const QByteArray& startDir);
    // A search for the entries chosen among types (by index; a type that
    // gathers others lists under their names), in one pass.
    static SearchRequest forTypes(const std::vector<FileType>& types,
                                  const std::vector<int>& chosen, const QByteArray& startDir);
};

class BuildRun : public QObject {
    Q_OBJECT
public:
    // What is found goes to collector, made with lanesFor() lanes; the run
    // holds it from start() or run() until its threads have ended.
    // stepHook, if any, is called on the run's thread after each directory
    // searched and each file found (tests pause there); with stepsInOrder a
    // stepped walk runs on one thread, so that its steps come in one order.
    BuildRun(SearchRequest request, std::shared_ptr<FoundCollector> collector,
             std::function<void()> stepHook, bool stepsInOrder = true, QObject* parent = nullptr);
    // A run still going is stopped and waited for; finished() is not sent.
    ~BuildRun() override;

    static int lanesFor(const SearchRequest& request, bool stepped);

    // The whole search on this thread.
    SearchOutcome run();
    // The same on a thread of its own; finished() follows on this thread.
    void start();
    // Stops the search after the current file.
    void cancel() { m_stop = true; }

    // While it runs, for the progress shown.
    std::int32_t totalDirs() const { return m_totalDirs; }
    std::int32_t filesFound() const { return m_filesFound; }
    std::int32_t spared() const { return m_spared; }
    std::int32_t undecided() const { return m_undecided; }
    std::int32_t notBuildFolders() const { return m_notBuildFolders; }
    std::int32_t newer() const { return m_newer; }

signals:
    void finished(const Varnolt::SearchOutcome& outcome);

private:
    class Sink;
    // The search itself; Unreadable collects what the walk could not read.
    std::error_code search(SearchOutcome& outcome);
    // search() with every failure caught and the outcome completed.
    SearchOutcome runCaught();

    const SearchRequest m_request;
    const std::shared_ptr<FoundCollector> m_collector;
    // While the walk's threads may add to the collector.
    std::unique_ptr<FoundCollector::Feeding> m_feeding;
    const std::function<void()> m_stepHook;
    const bool m_oneThread;
    std::atomic<bool> m_stop{false};
    std::atomic<std::int32_t> m_totalDirs{0};
    std::atomic<std::int32_t> m_filesFound{0};
    std::atomic<std::int32_t> m_spared{0};
    std::atomic<std::int32_t> m_undecided{0};
    std::atomic<std::int32_t> m_notBuildFolders{0};
    std::atomic<std::int32_t> m_newer{0};
    std::atomic<std::int64_t> m_met{0};
    std::thread m_thread;
};

} // namespace Varnolt
