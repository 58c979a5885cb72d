// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The result list: full paths of found files, sorted by the user's
// collation, with a placeholder shown while it is empty. Built for a million
// entries: a model over a vector, uniform row sizes, entries added in sorted
// batches and removed in one pass.
//
// A search runs on a thread of its own: what it finds goes into the list's
// FoundCollector, which makes each entry's bytes and sort key on the
// search's thread and sorts them in runs. The list's own thread only merges
// what was collected (flush), so the window stays responsive whatever the
// search costs.

#include "list/listorder.h"
#include "print/printlayout.h"
#include "search/treewalker.h"

#include <QAbstractTableModel>
#include <QBasicTimer>
#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Varnolt {

// What a list (or a selection of it) holds: files, directories listed
// whole with the files in them, and the size of it all as the search found
// it.
struct ListTally {
    std::int64_t files = 0;
    std::int64_t folders = 0;
    std::int64_t filesInFolders = 0;
    std::int64_t bytes = 0;
    std::int64_t entries() const { return files + folders; }
};

namespace ListDetail {
// An entry's bytes in a store (the top bit of length says whether the
// common prefix stands before them), its size and modification time (a
// folder's newest file's), a folder's number of files, and what listed it
// in which project. Eight words: a million entries are 32 MB of these.
struct Entry {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t modifiedLow; // seconds since the epoch: the low 32 bits
    std::uint32_t sizeLow;
    std::uint32_t sizeHigh;
    std::uint32_t files;       // a folder's
    std::uint32_t project;     // in the list's projects; 0: none
    std::uint16_t type;        // in the list's type names
    std::int16_t modifiedHigh; // and the bits above them, with the sign
};
constexpr std::uint32_t kPrefixed = 0x80000000u;
inline std::uint32_t lengthOf(const Entry& e) {
    return e.length & ~kPrefixed;
}
// The time, in seconds since the epoch (before it: negative), in 48 bits:
// millions of years either way.
inline std::int64_t modifiedOf(const Entry& e) {
    return static_cast<std::int64_t>(
        static_cast<std::uint64_t>(std::int64_t(e.modifiedHigh)) << 32 | e.modifiedLow);
}
inline std::int64_t sizeOf(const Entry& e) {
    return static_cast<std::int64_t>((std::uint64_t(e.sizeHigh) << 32) | e.sizeLow);
}
// Whether E, whose bytes are in store, is a directory listed whole: its
// path ends in "/".
inline bool isFolder(const Entry& e, const char* store) {
    const std::uint32_t length = lengthOf(e);
    return length > 0 && store[e.offset + length - 1] == '/';
}
// Counts E, whose bytes are in store, into tally.
inline void count(ListTally& tally, const Entry& e, const char* store) {
    tally.bytes += sizeOf(e);
    if (isFolder(e, store)) {
        ++tally.folders;
        tally.filesInFolders += e.files;
    } else {
        ++tally.files;
    }
}

// The folders listed whole, by their paths without the list's common
// prefix, with what identified each when it was found.
using DirIdentities = std::unordered_map<std::string, DirIdentity>;
// The identity of the folder listed whole at path (ending in "/"), whose
// list's paths share prefix; nullptr when it is no such folder.
const DirIdentity* findDirIdentity(const DirIdentities& dirs, const QByteArray& prefix,
                                   const QByteArray& path);

// Found entries with their own bytes and sort keys; sorted or not.
struct Run {
    std::vector<char> store;
    std::vector<Entry> entries;
    std::vector<ListOrder::Key> keys;
    bool sorted = false;
};
} // namespace ListDetail

// Entries found by a search, on their way into the list. Each thread of the
// search adds to a lane of its own while the list's thread takes what they
// collected; all may run at once. A run shares the collector with its list
// and says while it feeds it: the list is never emptied under it.
class FoundCollector {
public:
    // Paths added that begin with commonPrefix keep only the rest.
    explicit FoundCollector(const QByteArray& commonPrefix = QByteArray(), int lanes = 1);
    ~FoundCollector();
    FoundCollector(const FoundCollector&) = delete;
    FoundCollector& operator=(const FoundCollector&) = delete;
    // Held by a run from before its first add until its last thread has
    // ended; several may be held at once.
    class Feeding {
    public:
        explicit Feeding(std::shared_ptr<FoundCollector> collector);
        ~Feeding();
        Feeding(const Feeding&) = delete;
        Feeding& operator=(const Feeding&) = delete;
        FoundCollector& collector() const { return *m_collector; }

    private:
        std::shared_ptr<FoundCollector> m_collector;
    };
    // Whether a run feeds it now.
    bool isFed() const { return m_feeders.load() > 0; }
    // A walk's find: name in dir, relative to the common prefix, listed by
    // the type numbered type in the project numbered project.
    void add(int lane, std::string_view dir, std::string_view name, const FileFacts& facts,
             int type = 0, std::uint32_t project = 0);
    // The number of the project folder at path (a whole path, without a
    // trailing "/"), numbered from 1 in the order they are first asked
    // for; from any thread.
    std::uint32_t projectNumber(const std::string& path);
    // The project folders numbered from first on.
    std::vector<QByteArray> projectsFrom(size_t first) const;
    // What was added since the last take, in runs, until they hold most
    // entries or more (the rest waits for the next take); runs that filled
    // up are sorted already. Directories found come with their identities
    // (by their path's rest, with its trailing "/").
    std::vector<ListDetail::Run> take(size_t most = SIZE_MAX);
    std::unordered_map<std::string, DirIdentity> takeDirectories();
    bool isEmpty() const;

private:
    static constexpr size_t kRun = 4096;
    struct Lane;
    void push(Lane& l, std::string_view rest, bool prefixed, const FileFacts& facts, int type,
              std::uint32_t project);
    QByteArray m_prefix;
    mutable std::mutex m_projectMutex;
    std::vector<QByteArray> m_projects{QByteArray()}; // 0: none
    std::unordered_map<std::string, std::uint32_t> m_projectNumbers;
    std::vector<std::unique_ptr<Lane>> m_lanes;
    std::mutex m_dirMutex;
    ListDetail::DirIdentities m_dirs;
    std::atomic<int> m_feeders{0};
    size_t m_nextLane = 0; // the list's thread's own
};

// A copy of the list's paths (all of them or some rows') as they were at
// one moment: a deletion works on what its question counted, whatever the
// list does meanwhile.
class ListSnapshot {
public:
    int count() const { return static_cast<int>(m_entries.size()); }
    QByteArray path(int index) const;
    // What the list holds, with the sizes the search found; one entry's size.
    ListTally tally() const;
    std::int64_t size(int index) const {
        return ListDetail::sizeOf(m_entries.at(static_cast<size_t>(index)));
    }
    // A directory entry's identity as the search found it (its path ends
    // in "/"); nullptr for a file.
    const DirIdentity* directoryIdentity(const QByteArray& path) const;

private:
    friend class ResultListModel;
    QByteArray m_prefix;
    std::vector<char> m_store;
    std::vector<ListDetail::Entry> m_entries;
    ListDetail::DirIdentities m_dirs;
};

// The list is also what the print run prints, entry by entry as shown.
// Its columns: the file's name, its folder (relative to the directory the
// list was built in, "." for that directory itself), its size, its
// modification time (a folder's newest file's), the type that listed it and
// its project (the nearest folder above it that holds a project's own
// file, shown as the folder is); the whole path is each row's tooltip.
class ResultListModel : public QAbstractTableModel, public LineSource, public RowSource {
    Q_OBJECT
public:
    enum Column {
        NameColumn,
        FolderColumn,
        SizeColumn,
        ModifiedColumn,
        TypeColumn,
        ProjectColumn,
        ColumnCount
    };
    // The order of a new list: by path, in the user's collation.
    static constexpr int kPathOrder = -1;

    explicit ResultListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Sorts by column (kPathOrder: by path), keeping the selection.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Real entries; the placeholder does not count.
    int count() const override { return static_cast<int>(m_entries.size()); }
    QByteArray path(int index) const;
    // The same path without a copy, as the common prefix (empty for a path
    // added as it was) and the rest; valid until the list changes or the
    // event loop runs (a finished list gives back spare room from it).
    std::pair<std::string_view, std::string_view> pathParts(int index) const;
    std::int64_t size(int index) const { return ListDetail::sizeOf(m_entries.at(size_t(index))); }
    // Seconds since the epoch: a file's time, a folder's newest file's.
    std::int64_t modified(int index) const {
        return ListDetail::modifiedOf(m_entries.at(size_t(index)));
    }
    // A folder's number of files (0 for a file).
    std::int64_t files(int index) const { return m_entries.at(size_t(index)).files; }
    // The name of the type that listed an entry.
    QString typeName(int index) const;
    // An entry's project folder (a whole path), empty for none; its
    // number, the same for the entries of one project (0: none).
    QByteArray project(int index) const;
    std::uint32_t projectNumber(int index) const { return m_entries.at(size_t(index)).project; }
    // How the Project column shows a project folder.
    QString projectText(std::uint32_t number) const;
    // What the whole list holds, or the rows given, with the sizes the
    // search found.
    const ListTally& tally() const { return m_tally; }
    ListTally tally(const std::vector<int>& rows) const;
    const DirIdentity* directoryIdentity(const QByteArray& path) const;
    // The entries as stored and the bytes their paths are in, for a pass
    // over a million of them at the cost of reading them (grouping them by
    // project); valid until the list changes.
    const std::vector<ListDetail::Entry>& entries() const { return m_entries; }
    const char* storeData() const { return m_store.data(); }
    // An entry's path as the user sees it.
    QString text(int index) const override;
    // An entry as the list shows it, for the printout.
    PrintRow row(int index) const override;
    // The optional columns that tell something about this list: the type
    // where several types listed it, the project where any entry has one.
    PrintColumns shownColumns() const { return {m_typeNames.size() >= 2, hasProjects()}; }
    bool hasPlaceholder() const { return m_placeholder; }

    // Empties the list, with a new collector of lanes lanes. Paths added
    // later that begin with commonPrefix (the start directory of a search)
    // keep only the rest, and they sort by the rest, which orders them as
    // their whole paths would. Refused (false, nothing changes) while a run
    // feeds the list: what it found would be lost, or mixed into the next.
    bool clear(const QByteArray& commonPrefix = QByteArray(), int lanes = 1);
    const QByteArray& commonPrefix() const { return m_prefix; }
    // The names of the types a search lists by, by their numbers.
    void setTypeNames(const QStringList& names) { m_typeNames = names; }
    const QStringList& typeNames() const { return m_typeNames; }
    // Whether any entry lies in a project.
    bool hasProjects() const { return m_projects.size() > 1; }
    void setPlaceholder(bool on);
    // Where a search puts what it finds, from any thread; a run keeps it
    // for as long as it feeds it (FoundCollector::Feeding).
    FoundCollector& collector() { return *m_collector; }
    const std::shared_ptr<FoundCollector>& sharedCollector() const { return m_collector; }
    // Merges what was collected into the list, in order, as row insertions:
    // about most entries, or all of them. Each merge costs the list's
    // length over again, so a flush during a search takes a bounded bite.
    void flush(size_t most = SIZE_MAX);
    // Ends a run of Adds: flushes, then drops the sort keys, which only
    // adding needs, from the event loop.
    void finishAdding();
    // Keeps the entries whose flag is false, in order, in one pass.
    void removeFlagged(const std::vector<bool>& remove);
    // Every entry listed, or the given rows' entries in the order given.
    std::shared_ptr<const ListSnapshot> snapshot() const;
    std::shared_ptr<const ListSnapshot> snapshot(const std::vector<int>& rows) const;
    // Whether row holds the entry of the snapshot at index (the same path:
    // a path is listed once).
    bool holds(int row, const ListSnapshot& snapshot, int index) const;
    // The rows the snapshot's entries at indices stand in now, in the same
    // order; -1 for one not listed. One pass over the list, wherever a sort
    // or a change has put them.
    std::vector<int> rowsOf(const ListSnapshot& snapshot, const std::vector<int>& indices) const;

private:
    using Entry = ListDetail::Entry;
    QByteArray rest(const Entry& e) const;
    std::string_view restView(const Entry& e) const;
    void timerEvent(QTimerEvent* event) override;
    // Rewrites the store with only the listed entries' live bytes.
    void compact(size_t live);

    ListOrder m_order;
    QByteArray m_prefix;
    std::vector<char> m_store; // the entries' bytes, back to back
    ListTally m_tally;
    std::vector<Entry> m_entries;
    std::vector<ListOrder::Key> m_keys; // parallel to m_entries while adding
    std::shared_ptr<FoundCollector> m_collector;
    // The directories listed whole, by their path's rest.
    ListDetail::DirIdentities m_dirs;
    QStringList m_typeNames;
    std::vector<QByteArray> m_projects{QByteArray()};
    // While the list is sorted by a column: each entry's place in path
    // order, which breaks ties and brings the path order back.
    std::vector<std::uint32_t> m_pathRank;
    bool m_placeholder = false;
    int m_sortColumn = kPathOrder;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QBasicTimer m_releaseTimer;
};

} // namespace Varnolt
