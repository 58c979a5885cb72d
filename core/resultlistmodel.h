// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The result list: full paths of found files, sorted by the user's
// collation, with a placeholder shown while it is empty. Built for hundreds
// of thousands of entries: a model over a vector, uniform row sizes, entries
// added in sorted batches and removed in ranges.

#include "core/listorder.h"
#include "core/printlayout.h"

#include <QAbstractListModel>
#include <QBasicTimer>
#include <QByteArray>
#include <QCollator>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Varnolt {

// The list is also what the print run prints, entry by entry as shown.
class ResultListModel : public QAbstractListModel, public LineSource {
    Q_OBJECT
public:
    explicit ResultListModel(QObject* Parent = nullptr);

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;

    // Real entries; the placeholder does not count.
    int count() const override { return static_cast<int>(m_entries.size()); }
    QByteArray path(int Index) const;
    // An entry's path as the user sees it.
    QString text(int Index) const override;
    bool hasPlaceholder() const { return m_placeholder; }

    // Empties the list. Paths added later that begin with CommonPrefix (the
    // start directory of a search) keep only the rest, and they sort by the
    // rest, which orders them as their whole paths would.
    void clear(const QByteArray& CommonPrefix = QByteArray());
    void setPlaceholder(bool On);
    // Queues a path; queued paths join the list, in order, at Flush.
    void add(std::string_view Path);
    void flush();
    // Ends a run of Adds: flushes, then drops the sort keys, which only
    // adding needs, from the event loop.
    void finishAdding();
    // Keeps the entries whose flag is false, in order, in one pass.
    void removeFlagged(const std::vector<bool>& Remove);

    // Width of every row: the list scrolls sideways over this.
    void setRowWidth(int Width) { m_rowWidth = Width; }

private:
    // An entry's bytes in the store; the top bit of length says whether the
    // common prefix stands before them.
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
    };
    static constexpr std::uint32_t kPrefixed = 0x80000000u;
    static std::uint32_t lengthOf(const Entry& E) { return E.length & ~kPrefixed; }

    QByteArray rest(const Entry& E) const;
    void timerEvent(QTimerEvent* Event) override;
    bool less(const ListOrder::Key& KeyA, const Entry& A, const ListOrder::Key& KeyB,
              const Entry& B) const;
    // Sorts the entries queued since the last sorted run.
    void sortPendingRun();
    static constexpr size_t kRun = 4096;
    // Rewrites the store with only the listed entries' Live bytes.
    void compact(size_t Live);

    ListOrder m_order;
    QByteArray m_prefix;
    std::vector<char> m_store; // the entries' bytes, back to back
    std::vector<Entry> m_entries;
    std::vector<ListOrder::Key> m_keys; // parallel to m_entries while adding
    // Found since the last Flush, in the order found.
    std::vector<Entry> m_pending;
    std::vector<ListOrder::Key> m_pendingKeys;
    // m_pending up to here is sorted runs of kRun entries.
    size_t m_sortedPending = 0;
    bool m_placeholder = false;
    int m_rowWidth = 0;
    QBasicTimer m_releaseTimer;
};

} // namespace Varnolt
