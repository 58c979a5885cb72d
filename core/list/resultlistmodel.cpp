// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/resultlistmodel.h"

#include "displayname.h"
#include "errors.h"

#include <QDateTime>
#include <QLocale>
#include <QTimerEvent>

#include <algorithm>
#include <numeric>
#include <thread>

namespace Varnolt {

using ListDetail::Entry;
using ListDetail::kPrefixed;
using ListDetail::lengthOf;
using ListDetail::Run;

namespace {
// Frees a vector's memory; assigning {} would keep its capacity.
template <typename V> void release(V& v) {
    V().swap(v);
}

const char* const kPlaceholder = QT_TRANSLATE_NOOP("Varnolt::ResultListModel", "<none>");

std::string_view bytesOf(const std::vector<char>& store, const Entry& e) {
    return std::string_view(store.data() + e.offset, lengthOf(e));
}

// The collation, then the raw bytes, so that the order is total and
// repeatable.
bool less(const ListOrder::Key& keyA, std::string_view a, const ListOrder::Key& keyB,
          std::string_view b) {
    const int r = ListOrder::compare(keyA, a, keyB, b);
    return r != 0 ? r < 0 : a < b;
}

void sortRun(Run& r) {
    if (r.sorted)
        return;
    std::vector<size_t> order(r.entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return less(r.keys[a], bytesOf(r.store, r.entries[a]), r.keys[b],
                    bytesOf(r.store, r.entries[b]));
    });
    std::vector<Entry> entries(order.size());
    std::vector<ListOrder::Key> keys(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        entries[i] = r.entries[order[i]];
        keys[i] = std::move(r.keys[order[i]]);
    }
    r.entries.swap(entries);
    r.keys.swap(keys);
    r.sorted = true;
}
} // namespace

// ---- collector --------------------------------------------------------------

struct FoundCollector::Lane {
    std::mutex mutex;
    ListOrder order;        // used by the lane's own thread only
    Run open;               // the run being filled
    std::vector<Run> ready; // filled runs, sorted
};

FoundCollector::FoundCollector(const QByteArray& commonPrefix, int lanes) : m_prefix(commonPrefix) {
    for (int i = 0; i < std::max(1, lanes); ++i)
        m_lanes.push_back(std::make_unique<Lane>()); // the locale of this search
}

FoundCollector::~FoundCollector() = default;

FoundCollector::Feeding::Feeding(std::shared_ptr<FoundCollector> collector)
    : m_collector(std::move(collector)) {
    m_collector->m_feeders.fetch_add(1);
}

FoundCollector::Feeding::~Feeding() {
    m_collector->m_feeders.fetch_sub(1);
}

void FoundCollector::add(int lane, std::string_view dir, std::string_view name,
                         const FileFacts& facts, int type, std::uint32_t project) {
    thread_local std::string rest;
    rest.assign(dir);
    if (!rest.empty())
        rest += '/';
    rest.append(name);
    if (facts.directory) {
        // A directory listed whole: its path ends in "/".
        rest += '/';
        std::lock_guard<std::mutex> lock(m_dirMutex);
        m_dirs[rest] = facts.identity;
    }
    push(*m_lanes.at(static_cast<size_t>(lane)), rest, !m_prefix.isEmpty(), facts, type, project);
}

std::uint32_t FoundCollector::projectNumber(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_projectMutex);
    const auto [at, added] =
        m_projectNumbers.emplace(path, static_cast<std::uint32_t>(m_projects.size()));
    if (added)
        m_projects.push_back(QByteArray::fromStdString(path));
    return at->second;
}

std::vector<QByteArray> FoundCollector::projectsFrom(size_t first) const {
    std::lock_guard<std::mutex> lock(m_projectMutex);
    if (first >= m_projects.size())
        return {};
    return std::vector<QByteArray>(m_projects.begin() + static_cast<std::ptrdiff_t>(first),
                                   m_projects.end());
}

std::unordered_map<std::string, DirIdentity> FoundCollector::takeDirectories() {
    std::lock_guard<std::mutex> lock(m_dirMutex);
    std::unordered_map<std::string, DirIdentity> out;
    out.swap(m_dirs);
    return out;
}

void FoundCollector::push(Lane& l, std::string_view rest, bool prefixed, const FileFacts& facts,
                          int type, std::uint32_t project) {
    // The sort key is made here, on the adding thread, outside the lock:
    // the list's thread only ever waits for a push.
    ListOrder::Key key =
        l.order.sortKey(QByteArrayView(rest.data(), static_cast<qsizetype>(rest.size())));
    const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(0, facts.size));
    Run full;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        if (l.open.store.size() + rest.size() >= kPrefixed)
            throw RangeError();
        if (l.open.entries.empty()) {
            l.open.entries.reserve(kRun);
            l.open.keys.reserve(kRun);
        }
        // Times before 1970 and after 2106 too, in 48 bits.
        constexpr std::int64_t kTimeLimit = (std::int64_t(1) << 47) - 1;
        const std::int64_t modified = std::clamp(facts.modified, -kTimeLimit, kTimeLimit);
        l.open.entries.push_back(
            {static_cast<std::uint32_t>(l.open.store.size()),
             static_cast<std::uint32_t>(rest.size()) | (prefixed ? kPrefixed : 0u),
             static_cast<std::uint32_t>(static_cast<std::uint64_t>(modified)),
             static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size >> 32),
             static_cast<std::uint32_t>(std::clamp<std::int64_t>(facts.files, 0, 0xFFFFFFFF)),
             project, static_cast<std::uint16_t>(std::clamp(type, 0, 0xFFFF)),
             static_cast<std::int16_t>(modified >> 32)});
        l.open.store.insert(l.open.store.end(), rest.begin(), rest.end());
        l.open.keys.push_back(std::move(key));
        if (l.open.entries.size() < kRun)
            return;
        full = std::move(l.open);
        l.open = Run();
    }
    // Sorted on this thread too; until it is pushed, a take does not see it,
    // and the next take does.
    sortRun(full);
    std::lock_guard<std::mutex> lock(l.mutex);
    l.ready.push_back(std::move(full));
}

std::vector<Run> FoundCollector::take(size_t most) {
    std::vector<Run> out;
    size_t taken = 0;
    // Each take begins at the next lane, so that a lane that finds much
    // never keeps the others' finds waiting.
    const size_t first = m_nextLane++ % m_lanes.size();
    for (size_t i = 0; i < m_lanes.size() && taken < most; ++i) {
        Lane& lane = *m_lanes[(first + i) % m_lanes.size()];
        std::lock_guard<std::mutex> lock(lane.mutex);
        size_t r = 0;
        for (; r < lane.ready.size() && taken < most; ++r) {
            taken += lane.ready[r].entries.size();
            out.push_back(std::move(lane.ready[r]));
        }
        lane.ready.erase(lane.ready.begin(), lane.ready.begin() + static_cast<std::ptrdiff_t>(r));
        if (taken < most && lane.ready.empty() && !lane.open.entries.empty()) {
            taken += lane.open.entries.size();
            out.push_back(std::move(lane.open));
            lane.open = Run();
        }
    }
    return out;
}

bool FoundCollector::isEmpty() const {
    for (const auto& lane : m_lanes) {
        std::lock_guard<std::mutex> lock(lane->mutex);
        if (!lane->ready.empty() || !lane->open.entries.empty())
            return false;
    }
    return true;
}

// ---- snapshot ---------------------------------------------------------------

ListTally ListSnapshot::tally() const {
    ListTally t;
    for (const Entry& e : m_entries)
        ListDetail::count(t, e, m_store.data());
    return t;
}

namespace {
// Where a folder listed whole is kept among a list's identities: by its
// path without the list's common prefix.
std::string dirKey(const QByteArray& prefix, const QByteArray& path) {
    return (path.startsWith(prefix) ? path.mid(prefix.size()) : path).toStdString();
}

std::string_view viewOf(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Whether a1 followed by a2 is the same bytes as b1 followed by b2.
bool sameJoined(std::string_view a1, std::string_view a2, std::string_view b1,
                std::string_view b2) {
    if (a1.size() + a2.size() != b1.size() + b2.size())
        return false;
    if (a1.size() > b1.size()) {
        std::swap(a1, b1);
        std::swap(a2, b2);
    }
    // b1 begins with a1, and a2 is the rest of b1 followed by b2.
    const size_t overlap = b1.size() - a1.size();
    return b1.substr(0, a1.size()) == a1 && a2.substr(0, overlap) == b1.substr(a1.size()) &&
           a2.substr(overlap) == b2;
}
} // namespace

const DirIdentity* ListDetail::findDirIdentity(const DirIdentities& dirs, const QByteArray& prefix,
                                               const QByteArray& path) {
    if (!path.endsWith('/'))
        return nullptr;
    const auto found = dirs.find(dirKey(prefix, path));
    return found == dirs.end() ? nullptr : &found->second;
}

const DirIdentity* ListSnapshot::directoryIdentity(const QByteArray& path) const {
    return ListDetail::findDirIdentity(m_dirs, m_prefix, path);
}

QByteArray ListSnapshot::path(int index) const {
    const Entry& e = m_entries.at(static_cast<size_t>(index));
    const QByteArray rest(m_store.data() + e.offset, static_cast<qsizetype>(lengthOf(e)));
    return (e.length & kPrefixed) ? m_prefix + rest : rest;
}

// ---- model ------------------------------------------------------------------

ResultListModel::ResultListModel(QObject* parent)
    : QAbstractTableModel(parent), m_collector(std::make_shared<FoundCollector>()) {}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return m_placeholder ? 1 : count();
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NameColumn:
            return tr("Name");
        case FolderColumn:
            return tr("Folder");
        case SizeColumn:
            return tr("Size");
        case ModifiedColumn:
            return tr("Modified");
        case TypeColumn:
            return tr("Type");
        case ProjectColumn:
            return tr("Project");
        }
    }
    if (role == Qt::TextAlignmentRole && section == SizeColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (m_placeholder)
        return role == Qt::DisplayRole && index.column() == NameColumn ? QVariant(tr(kPlaceholder))
                                                                       : QVariant();
    const Entry& e = m_entries.at(static_cast<size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole: {
        std::string_view rest = restView(e);
        // A directory listed whole shows as "name/" in its folder.
        const bool directory = !rest.empty() && rest.back() == '/';
        if (directory)
            rest.remove_suffix(1);
        const size_t slash = rest.rfind('/');
        const auto text = [](std::string_view bytes) {
            return displayName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        };
        switch (index.column()) {
        case NameColumn:
            return text(slash == std::string_view::npos ? rest : rest.substr(slash + 1)) +
                   (directory ? QStringLiteral("/") : QString());
        case FolderColumn:
            // A list without the common prefix (a path added as it is)
            // shows its whole folder.
            if (!(e.length & kPrefixed))
                return text(rest.substr(0, slash == std::string_view::npos ? 0 : slash));
            return slash == std::string_view::npos ? QStringLiteral(".")
                                                   : text(rest.substr(0, slash));
        case SizeColumn:
            return dataSizeText(ListDetail::sizeOf(e));
        case ModifiedColumn:
            return ListDetail::modifiedOf(e) == 0
                       ? QString()
                       : QLocale().toString(
                             QDateTime::fromSecsSinceEpoch(ListDetail::modifiedOf(e)),
                             QLocale::ShortFormat);
        case TypeColumn:
            return typeName(index.row());
        case ProjectColumn:
            return projectText(e.project);
        }
        return {};
    }
    case Qt::ToolTipRole:
        // A folder's number of files is told with its path.
        if (ListDetail::isFolder(e, m_store.data()))
            return text(index.row()) + QLatin1Char('\n') +
                   (e.files == 1 ? tr("1 file")
                                 : tr("%1 files").arg(QLocale().toString(qulonglong(e.files))));
        return text(index.row());
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

const DirIdentity* ResultListModel::directoryIdentity(const QByteArray& path) const {
    return ListDetail::findDirIdentity(m_dirs, m_prefix, path);
}

QString ResultListModel::typeName(int index) const {
    const int type = m_entries.at(static_cast<size_t>(index)).type;
    return type < m_typeNames.size() ? m_typeNames.at(type) : QString();
}

QByteArray ResultListModel::project(int index) const {
    const std::uint32_t number = m_entries.at(static_cast<size_t>(index)).project;
    return number < m_projects.size() ? m_projects[number] : QByteArray();
}

QString ResultListModel::projectText(std::uint32_t number) const {
    if (number == 0 || number >= m_projects.size())
        return QString();
    const QByteArray& path = m_projects[number];
    // Inside the folder searched, as the Folder column shows folders;
    // above it, whole.
    QByteArray start = m_prefix;
    if (start.endsWith('/') && start.size() > 1)
        start.chop(1);
    if (path == start)
        return QStringLiteral(".");
    if (!m_prefix.isEmpty() && path.startsWith(m_prefix))
        return displayName(path.mid(m_prefix.size()));
    return displayName(path);
}

ListTally ResultListModel::tally(const std::vector<int>& rows) const {
    ListTally t;
    for (const int row : rows)
        ListDetail::count(t, m_entries.at(static_cast<size_t>(row)), m_store.data());
    return t;
}

std::string_view ResultListModel::restView(const Entry& e) const {
    return std::string_view(m_store.data() + e.offset, lengthOf(e));
}

void ResultListModel::sort(int column, Qt::SortOrder order) {
    if (m_placeholder || m_entries.empty()) {
        m_sortColumn = column;
        m_sortOrder = order;
        return;
    }
    const size_t n = m_entries.size();
    if (m_pathRank.empty()) {
        m_pathRank.resize(n);
        std::iota(m_pathRank.begin(), m_pathRank.end(), 0u);
    }
    // What each column sorts by: the user's collation of the name or the
    // folder, the size or the time; ties keep the path order, so that any
    // order is total and repeatable.
    const bool byText = column == NameColumn || column == FolderColumn || column == TypeColumn ||
                        column == ProjectColumn;
    // Type names and project folders are few: their texts are made once.
    std::vector<QByteArray> named;
    if (column == TypeColumn)
        for (const QString& name : m_typeNames)
            named.push_back(name.toUtf8());
    if (column == ProjectColumn)
        for (std::uint32_t p = 0; p < m_projects.size(); ++p)
            named.push_back(projectText(p).toUtf8());
    const auto namedText = [&](std::uint32_t number) {
        return number < named.size()
                   ? std::string_view(named[number].constData(), size_t(named[number].size()))
                   : std::string_view();
    };
    // The text each row sorts by, and its key.
    std::vector<ListOrder::Key> keys(byText ? n : 0);
    std::vector<std::string_view> texts(byText ? n : 0);
    if (byText) {
        // Collation keys are the cost of sorting a long list by text: made
        // on every core, each thread with an order of its own.
        const auto makeKeys = [&](size_t from, size_t to) {
            const ListOrder keyOrder;
            for (size_t i = from; i < to; ++i) {
                const std::string_view rest = restView(m_entries[i]);
                const size_t slash = rest.rfind('/');
                if (column == NameColumn)
                    texts[i] = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
                else if (column == FolderColumn)
                    texts[i] = rest.substr(0, slash == std::string_view::npos ? 0 : slash);
                else
                    texts[i] =
                        namedText(column == TypeColumn ? m_entries[i].type : m_entries[i].project);
                keys[i] = keyOrder.sortKey(
                    QByteArrayView(texts[i].data(), static_cast<qsizetype>(texts[i].size())));
            }
        };
        const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        std::vector<std::thread> helpers;
        for (size_t t = 1; t < threads && n > 10000; ++t)
            helpers.emplace_back(makeKeys, n * t / threads, n * (t + 1) / threads);
        makeKeys(0, helpers.empty() ? n : n / threads);
        for (std::thread& h : helpers)
            h.join();
    }
    std::vector<std::uint32_t> rows(n);
    std::iota(rows.begin(), rows.end(), 0u);
    const bool up = order == Qt::AscendingOrder;
    const auto less = [&](std::uint32_t a, std::uint32_t b) {
        const Entry& entryA = m_entries[a];
        const Entry& entryB = m_entries[b];
        int r = 0;
        switch (column) {
        case SizeColumn:
            r = ListDetail::sizeOf(entryA) < ListDetail::sizeOf(entryB)   ? -1
                : ListDetail::sizeOf(entryB) < ListDetail::sizeOf(entryA) ? 1
                                                                          : 0;
            break;
        case ModifiedColumn:
            r = ListDetail::modifiedOf(entryA) < ListDetail::modifiedOf(entryB)   ? -1
                : ListDetail::modifiedOf(entryB) < ListDetail::modifiedOf(entryA) ? 1
                                                                                  : 0;
            break;
        case NameColumn:
        case FolderColumn:
        case TypeColumn:
        case ProjectColumn:
            r = ListOrder::compare(keys[a], texts[a], keys[b], texts[b]);
            break;
        default:
            break;
        }
        if (r != 0)
            return up ? r < 0 : r > 0;
        return column == kPathOrder && !up ? m_pathRank[a] > m_pathRank[b]
                                           : m_pathRank[a] < m_pathRank[b];
    };
    // Halves sorted on two cores and merged: a million rows in about half
    // the time of one sort.
    if (n > 100000 && std::thread::hardware_concurrency() > 1) {
        const auto mid = rows.begin() + static_cast<std::ptrdiff_t>(n / 2);
        std::thread first([&] { std::sort(rows.begin(), mid, less); });
        std::sort(mid, rows.end(), less);
        first.join();
        std::inplace_merge(rows.begin(), mid, rows.end(), less);
    } else {
        std::sort(rows.begin(), rows.end(), less);
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Entry> sorted(n);
    std::vector<std::uint32_t> ranks(n);
    std::vector<int> newRow(n);
    for (size_t i = 0; i < n; ++i) {
        sorted[i] = m_entries[rows[i]];
        ranks[i] = m_pathRank[rows[i]];
        newRow[rows[i]] = static_cast<int>(i);
    }
    m_entries.swap(sorted);
    if (column == kPathOrder && up)
        release(m_pathRank); // the entries are in path order again
    else
        m_pathRank.swap(ranks);
    // The sort keys of adding follow the path order only.
    release(m_keys);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to << index(newRow[static_cast<size_t>(i.row())], i.column());
    changePersistentIndexList(from, to);
    m_sortColumn = column;
    m_sortOrder = order;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QByteArray ResultListModel::rest(const Entry& e) const {
    return QByteArray(m_store.data() + e.offset, static_cast<qsizetype>(lengthOf(e)));
}

QString ResultListModel::text(int index) const {
    return displayName(path(index));
}

PrintRow ResultListModel::row(int index) const {
    const QModelIndex at = this->index(index, NameColumn);
    const auto shown = [&](int column) {
        return data(at.siblingAtColumn(column), Qt::DisplayRole).toString();
    };
    return {text(index), shown(SizeColumn), shown(ModifiedColumn), shown(TypeColumn),
            shown(ProjectColumn)};
}

QByteArray ResultListModel::path(int index) const {
    const Entry& e = m_entries.at(static_cast<size_t>(index));
    return (e.length & kPrefixed) ? m_prefix + rest(e) : rest(e);
}

std::pair<std::string_view, std::string_view> ResultListModel::pathParts(int index) const {
    const Entry& e = m_entries.at(static_cast<size_t>(index));
    const std::string_view prefix =
        (e.length & kPrefixed) ? std::string_view(m_prefix.constData(), size_t(m_prefix.size()))
                               : std::string_view();
    return {prefix, restView(e)};
}

bool ResultListModel::clear(const QByteArray& commonPrefix, int lanes) {
    if (m_collector->isFed())
        return false;
    beginResetModel();
    m_order = ListOrder(); // the locale of this run of adds
    m_prefix = commonPrefix;
    release(m_store);
    release(m_entries);
    release(m_keys);
    // A new one: a run that fed the old one may still hold it.
    m_collector = std::make_shared<FoundCollector>(commonPrefix, lanes);
    m_projects.assign(1, QByteArray());
    release(m_pathRank);
    m_tally = ListTally();
    m_placeholder = false;
    m_sortColumn = kPathOrder;
    m_sortOrder = Qt::AscendingOrder;
    endResetModel();
    return true;
}

void ResultListModel::setPlaceholder(bool on) {
    if (on == m_placeholder)
        return;
    beginResetModel();
    m_placeholder = on;
    endResetModel();
}

void ResultListModel::flush(size_t most) {
    std::vector<Run> runs = m_collector->take(most);
    // After the runs: every project their entries name is known by then.
    for (QByteArray& project : m_collector->projectsFrom(m_projects.size()))
        m_projects.push_back(std::move(project));
    for (auto& [rest, identity] : m_collector->takeDirectories())
        m_dirs[rest] = identity;
    if (runs.empty())
        return;
    // New entries are merged into the path order.
    if (!m_pathRank.empty())
        sort(kPathOrder);
    // Sort keys exist only while adding; a list changed since (or never
    // sorted) gets them back for the entries it holds.
    while (m_keys.size() < m_entries.size()) {
        const Entry& e = m_entries[m_keys.size()];
        m_keys.push_back(m_order.sortKey(
            QByteArrayView(m_store.data() + e.offset, static_cast<qsizetype>(lengthOf(e)))));
    }

    // The runs' bytes join the store; the batch is their entries, run after
    // run, each run sorted.
    std::vector<Entry> batch;
    std::vector<ListOrder::Key> keys;
    std::vector<size_t> bounds{0};
    size_t total = 0, bytes = 0;
    for (const Run& run : runs) {
        total += run.entries.size();
        bytes += run.store.size();
    }
    // Room for the runs' bytes at once, growing as the store would.
    if (m_store.capacity() < m_store.size() + bytes)
        m_store.reserve(std::max(m_store.size() + bytes, 2 * m_store.capacity()));
    batch.reserve(total);
    keys.reserve(total);
    for (Run& run : runs) {
        sortRun(run);
        const size_t base = m_store.size();
        if (base + run.store.size() >= kPrefixed)
            throw RangeError();
        m_store.insert(m_store.end(), run.store.begin(), run.store.end());
        for (size_t i = 0; i < run.entries.size(); ++i) {
            Entry e = run.entries[i];
            e.offset += static_cast<std::uint32_t>(base);
            ListDetail::count(m_tally, e, m_store.data());
            batch.push_back(e);
            keys.push_back(std::move(run.keys[i]));
        }
        bounds.push_back(batch.size());
    }
    runs.clear();
    const size_t k = batch.size();
    if (k == 0)
        return;
    const auto batchLess = [&](size_t a, size_t b) {
        return less(keys[a], bytesOf(m_store, batch[a]), keys[b], bytesOf(m_store, batch[b]));
    };
    // Merge neighbouring runs pairwise until one order is left.
    std::vector<size_t> order(k), merged(k);
    std::iota(order.begin(), order.end(), 0);
    while (bounds.size() > 2) {
        std::vector<size_t> next{0};
        for (size_t r = 0; r + 1 < bounds.size(); r += 2) {
            const auto at = [&](size_t i) {
                return order.begin() + static_cast<std::ptrdiff_t>(i);
            };
            const size_t lo = bounds[r], mid = bounds[r + 1];
            const size_t hi = r + 2 < bounds.size() ? bounds[r + 2] : mid;
            std::merge(at(lo), at(mid), at(mid), at(hi),
                       merged.begin() + static_cast<std::ptrdiff_t>(lo), batchLess);
            next.push_back(hi);
        }
        order.swap(merged);
        bounds.swap(next);
    }

    // Where each new entry goes among the old ones. The batch is sorted, so
    // each search gallops on from the one before: a batch costs about
    // k log(n/k) comparisons, not n, and a long list stays cheap to extend.
    const size_t n = m_entries.size();
    std::vector<size_t> at(k);
    size_t lo = 0;
    for (size_t j = 0; j < k; ++j) {
        const size_t b = order[j];
        const auto before = [&](size_t i) {
            return less(keys[b], bytesOf(m_store, batch[b]), m_keys[i],
                        bytesOf(m_store, m_entries[i]));
        };
        size_t step = 1, hi = lo;
        while (hi < n && !before(hi)) {
            lo = hi + 1;
            hi = lo + step - 1;
            step *= 2;
        }
        hi = std::min(hi, n);
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (before(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        at[j] = lo;
    }

    // The new entries join as rows added at the end, then move to their
    // places as a sort moves rows: each announcement says exactly what
    // changed, and whatever points at a row (the selection, the current
    // row) stays on its entry. A view keeps painting what it shows, which a
    // reset of the whole list would blank.
    const bool placeholder = m_placeholder;
    if (placeholder)
        beginResetModel();
    else
        beginInsertRows(QModelIndex(), static_cast<int>(n), static_cast<int>(n + k) - 1);
    m_placeholder = false;
    // Grown by a quarter at a time: room made for each batch alone would
    // copy the whole list at every flush, doubling would leave a million
    // entries' worth spare at the peak of a search.
    if (m_entries.capacity() < n + k) {
        const size_t room = n + k + (n + k) / 4;
        m_entries.reserve(room);
        m_keys.reserve(room);
    }
    for (size_t j = 0; j < k; ++j) {
        m_entries.push_back(batch[order[j]]);
        m_keys.emplace_back(); // its key comes with it into its place
    }
    if (!placeholder) {
        endInsertRows();
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // Merge from the back, in place: old entries move down past the new
    // ones that land before them.
    size_t old = n;
    for (size_t j = k; j-- > 0;) {
        while (old > at[j]) {
            --old;
            m_entries[old + j + 1] = m_entries[old];
            m_keys[old + j + 1] = std::move(m_keys[old]);
        }
        m_entries[old + j] = batch[order[j]];
        m_keys[old + j] = std::move(keys[order[j]]);
    }
    if (placeholder) {
        endResetModel();
        return;
    }
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from) {
        const size_t row = static_cast<size_t>(i.row());
        const size_t moved =
            row < n ? row + static_cast<size_t>(std::upper_bound(at.begin(), at.end(), row) -
                                                at.begin())
                    : at[row - n] + (row - n);
        to << index(static_cast<int>(moved), i.column());
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultListModel::finishAdding() {
    flush();
    // Dropping a million sort keys takes a tenth of a second: it is done a
    // slice at a time from the event loop, so the window stays responsive.
    m_releaseTimer.start(0, this);
}

void ResultListModel::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_releaseTimer.timerId())
        return QAbstractTableModel::timerEvent(event);
    if (!m_collector->isEmpty())
        return; // adding again meanwhile; the next FinishAdding comes back here
    constexpr size_t kSlice = 20000;
    m_keys.resize(m_keys.size() > kSlice ? m_keys.size() - kSlice : 0);
    if (!m_keys.empty())
        return;
    m_releaseTimer.stop();
    release(m_keys);
    // What grew by doubling while the list filled is let go of.
    m_store.shrink_to_fit();
    m_entries.shrink_to_fit();
}

void ResultListModel::removeFlagged(const std::vector<bool>& remove) {
    beginResetModel();
    size_t out = 0, live = 0;
    const bool ranked = !m_pathRank.empty();
    m_tally = ListTally();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (i < remove.size() && remove[i])
            continue;
        live += lengthOf(m_entries[i]);
        ListDetail::count(m_tally, m_entries[i], m_store.data());
        if (ranked)
            m_pathRank[out] = m_pathRank[i];
        m_entries[out++] = m_entries[i];
    }
    m_entries.resize(out);
    if (ranked)
        m_pathRank.resize(out);
    release(m_keys);
    endResetModel();
    // Give the bytes of removed entries back once they are most of the store.
    // Found entries still on their way keep their own bytes, so only the
    // listed ones move.
    if (live < m_store.size() / 2)
        compact(live);
}

void ResultListModel::compact(size_t live) {
    std::vector<char> store;
    store.reserve(live);
    for (Entry& e : m_entries) {
        const std::uint32_t len = lengthOf(e);
        const std::uint32_t at = static_cast<std::uint32_t>(store.size());
        store.insert(store.end(), m_store.begin() + e.offset, m_store.begin() + e.offset + len);
        e.offset = at;
    }
    m_store.swap(store);
}

std::shared_ptr<const ListSnapshot> ResultListModel::snapshot() const {
    auto s = std::make_shared<ListSnapshot>();
    s->m_prefix = m_prefix;
    s->m_store = m_store;
    s->m_entries = m_entries;
    s->m_dirs = m_dirs;
    return s;
}

std::shared_ptr<const ListSnapshot> ResultListModel::snapshot(const std::vector<int>& rows) const {
    auto s = std::make_shared<ListSnapshot>();
    s->m_prefix = m_prefix;
    size_t bytes = 0;
    for (const int row : rows)
        bytes += lengthOf(m_entries.at(static_cast<size_t>(row)));
    s->m_store.reserve(bytes);
    s->m_entries.reserve(rows.size());
    // Only the rows' own bytes are copied, and only their folders' identities.
    for (const int row : rows) {
        Entry e = m_entries[static_cast<size_t>(row)];
        const std::string_view rest = restView(e);
        e.offset = static_cast<std::uint32_t>(s->m_store.size());
        s->m_store.insert(s->m_store.end(), rest.begin(), rest.end());
        s->m_entries.push_back(e);
        if (rest.empty() || rest.back() != '/')
            continue;
        const QByteArray whole = path(row);
        if (const DirIdentity* identity = directoryIdentity(whole))
            s->m_dirs.emplace(dirKey(m_prefix, whole), *identity);
    }
    return s;
}

bool ResultListModel::holds(int row, const ListSnapshot& snapshot, int index) const {
    if (row < 0 || row >= count() || index < 0 || index >= snapshot.count())
        return false;
    const auto [prefix, rest] = pathParts(row);
    const Entry& e = snapshot.m_entries[static_cast<size_t>(index)];
    const std::string_view theirs = bytesOf(snapshot.m_store, e);
    return sameJoined(prefix, rest,
                      (e.length & kPrefixed) ? viewOf(snapshot.m_prefix) : std::string_view(),
                      theirs);
}

std::vector<int> ResultListModel::rowsOf(const ListSnapshot& snapshot,
                                         const std::vector<int>& indices) const {
    std::vector<int> rows(indices.size(), -1);
    if (indices.empty())
        return rows;
    std::vector<QByteArray> paths;
    paths.reserve(indices.size());
    std::unordered_map<std::string_view, size_t> sought;
    sought.reserve(indices.size());
    for (const int index : indices)
        paths.push_back(snapshot.path(index));
    for (size_t k = 0; k < paths.size(); ++k)
        sought.emplace(viewOf(paths[k]), k);
    std::string whole;
    for (int row = 0; row < count(); ++row) {
        const auto [prefix, rest] = pathParts(row);
        whole.assign(prefix);
        whole.append(rest);
        const auto found = sought.find(whole);
        if (found != sought.end() && rows[found->second] < 0)
            rows[found->second] = row;
    }
    return rows;
}

} // namespace Varnolt
