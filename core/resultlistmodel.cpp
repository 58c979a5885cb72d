// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/resultlistmodel.h"

#include "core/displayname.h"

#include "core/errors.h"
#include "core/listorder.h"

#include <QItemSelectionModel>
#include <QSize>
#include <QTimerEvent>

#include <algorithm>
#include <numeric>
#include <optional>

namespace Varnolt {

namespace {
// Frees a vector's memory; assigning {} would keep its capacity.
template <typename V> void release(V& v) {
    V().swap(v);
}

const QString kPlaceholder = QStringLiteral("<none>");
constexpr int kRowHeight = 16;
} // namespace

ResultListModel::ResultListModel(QObject* Parent) : QAbstractListModel(Parent) {}

int ResultListModel::rowCount(const QModelIndex& Parent) const {
    if (Parent.isValid())
        return 0;
    return m_placeholder ? 1 : count();
}

QVariant ResultListModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid())
        return {};
    switch (Role) {
    case Qt::DisplayRole:
        return m_placeholder ? kPlaceholder : text(Index.row());
    case Qt::SizeHintRole:
        return QSize(m_rowWidth, kRowHeight);
    default:
        return {};
    }
}

QByteArray ResultListModel::rest(const Entry& E) const {
    return QByteArray(m_store.data() + E.offset, static_cast<qsizetype>(lengthOf(E)));
}

QString ResultListModel::text(int Index) const {
    return displayName(path(Index));
}

QByteArray ResultListModel::path(int Index) const {
    const Entry& e = m_entries[static_cast<size_t>(Index)];
    return (e.length & kPrefixed) ? m_prefix + rest(e) : rest(e);
}

void ResultListModel::clear(const QByteArray& CommonPrefix) {
    beginResetModel();
    m_order = ListOrder(); // the locale of this run of adds
    m_prefix = CommonPrefix;
    release(m_store);
    release(m_entries);
    release(m_keys);
    release(m_pending);
    release(m_pendingKeys);
    m_sortedPending = 0;
    m_placeholder = false;
    endResetModel();
}

void ResultListModel::setPlaceholder(bool On) {
    if (On == m_placeholder)
        return;
    beginResetModel();
    m_placeholder = On;
    endResetModel();
}

void ResultListModel::add(std::string_view Path) {
    // The entry's bytes and sort key are made here, as the walk finds it,
    // and found entries are sorted in runs as they come, so that a refresh
    // of the view only has to merge.
    const std::string_view prefix(m_prefix.constData(), static_cast<size_t>(m_prefix.size()));
    const bool prefixed = !prefix.empty() && Path.compare(0, prefix.size(), prefix) == 0;
    const std::string_view rest = prefixed ? Path.substr(prefix.size()) : Path;
    if (m_store.size() + rest.size() >= kPrefixed)
        throw Varnolt::RangeError();
    m_pending.push_back({static_cast<std::uint32_t>(m_store.size()),
                         static_cast<std::uint32_t>(rest.size()) | (prefixed ? kPrefixed : 0u)});
    m_store.insert(m_store.end(), rest.begin(), rest.end());
    m_pendingKeys.push_back(
        m_order.sortKey(QByteArrayView(rest.data(), static_cast<qsizetype>(rest.size()))));
    if (m_pending.size() - m_sortedPending == kRun)
        sortPendingRun();
}

bool ResultListModel::less(const ListOrder::Key& KeyA, const Entry& A, const ListOrder::Key& KeyB,
                           const Entry& B) const {
    // The collation, then the raw bytes, so that the order is total and
    // repeatable.
    const int r = KeyA.compare(KeyB);
    if (r != 0)
        return r < 0;
    return std::string_view(m_store.data() + A.offset, lengthOf(A)) <
           std::string_view(m_store.data() + B.offset, lengthOf(B));
}

void ResultListModel::sortPendingRun() {
    const size_t from = m_sortedPending, n = m_pending.size() - from;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), from);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return less(m_pendingKeys[a], m_pending[a], m_pendingKeys[b], m_pending[b]);
    });
    std::vector<Entry> entries(n);
    std::vector<ListOrder::Key> keys(n);
    for (size_t i = 0; i < n; ++i) {
        entries[i] = m_pending[order[i]];
        keys[i] = std::move(m_pendingKeys[order[i]]);
    }
    std::copy(entries.begin(), entries.end(),
              m_pending.begin() + static_cast<std::ptrdiff_t>(from));
    std::move(keys.begin(), keys.end(), m_pendingKeys.begin() + static_cast<std::ptrdiff_t>(from));
    m_sortedPending = m_pending.size();
}

void ResultListModel::flush() {
    if (m_pending.empty())
        return;
    // Sort keys exist only while adding; a list changed since (or never
    // sorted) gets them back for the entries it holds.
    while (m_keys.size() < m_entries.size()) {
        const Entry& e = m_entries[m_keys.size()];
        m_keys.push_back(m_order.sortKey(
            QByteArrayView(m_store.data() + e.offset, static_cast<qsizetype>(lengthOf(e)))));
    }
    sortPendingRun();

    std::vector<Entry> batch;
    std::vector<ListOrder::Key> keys;
    batch.swap(m_pending);
    keys.swap(m_pendingKeys);
    m_sortedPending = 0;
    const size_t k = batch.size();
    const auto batchLess = [&](size_t a, size_t b) {
        return less(keys[a], batch[a], keys[b], batch[b]);
    };
    // The batch is made of sorted runs; merge them pairwise into one order.
    std::vector<size_t> order(k), merged(k);
    std::iota(order.begin(), order.end(), 0);
    for (size_t width = kRun; width < k; width *= 2) {
        for (size_t lo = 0; lo < k; lo += 2 * width) {
            const auto at = [&](size_t i) {
                return order.begin() + static_cast<std::ptrdiff_t>(std::min(i, k));
            };
            std::merge(at(lo), at(lo + width), at(lo + width), at(lo + 2 * width),
                       merged.begin() + static_cast<std::ptrdiff_t>(lo), batchLess);
        }
        order.swap(merged);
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
            return less(keys[b], batch[b], m_keys[i], m_entries[i]);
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

    // The new entries go in as rows inserted where the first of them lands;
    // the rows below it changed. A view keeps painting what it shows, which
    // a reset of the whole list would blank.
    const bool placeholder = m_placeholder;
    const int first = static_cast<int>(at[0]);
    if (placeholder)
        beginResetModel();
    else
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(k) - 1);
    m_placeholder = false;
    m_entries.resize(n + k);
    m_keys.resize(n + k);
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
    endInsertRows();
    if (static_cast<size_t>(first) + k < n + k)
        emit dataChanged(index(first + static_cast<int>(k)), index(static_cast<int>(n + k) - 1));
}

void ResultListModel::finishAdding() {
    flush();
    // Dropping a million sort keys takes a tenth of a second: it is done a
    // slice at a time from the event loop, so the window stays responsive.
    m_releaseTimer.start(0, this);
}

void ResultListModel::timerEvent(QTimerEvent* Event) {
    if (Event->timerId() != m_releaseTimer.timerId())
        return QAbstractListModel::timerEvent(Event);
    if (!m_pending.empty())
        return; // adding again meanwhile; the next FinishAdding comes back here
    constexpr size_t kSlice = 20000;
    m_keys.resize(m_keys.size() > kSlice ? m_keys.size() - kSlice : 0);
    if (!m_keys.empty())
        return;
    m_releaseTimer.stop();
    release(m_keys);
    m_store.shrink_to_fit();
}

void ResultListModel::removeFlagged(const std::vector<bool>& Remove) {
    beginResetModel();
    size_t out = 0, live = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (i < Remove.size() && Remove[i])
            continue;
        live += lengthOf(m_entries[i]);
        m_entries[out++] = m_entries[i];
    }
    m_entries.resize(out);
    release(m_keys);
    endResetModel();
    // Give the bytes of removed entries back once they are most of the store.
    if (live < m_store.size() / 2)
        compact(live);
}

void ResultListModel::compact(size_t Live) {
    std::vector<char> store;
    store.reserve(Live);
    for (Entry& e : m_entries) {
        const std::uint32_t len = lengthOf(e);
        const std::uint32_t at = static_cast<std::uint32_t>(store.size());
        store.insert(store.end(), m_store.begin() + e.offset, m_store.begin() + e.offset + len);
        e.offset = at;
    }
    m_store.swap(store);
}

} // namespace Varnolt
