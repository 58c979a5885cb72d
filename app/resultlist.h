#pragma once

// The result list: full paths of found files, sorted by the user's
// collation, with a placeholder shown while it is empty. Built for hundreds
// of thousands of entries: a model over a vector, uniform row sizes, entries
// added in sorted batches and removed in ranges.

#include "app/collation.h"

#include <QAbstractListModel>
#include <QBasicTimer>
#include <QByteArray>
#include <QCollator>
#include <QCollatorSortKey>
#include <QListView>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace app {

class TResultListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TResultListModel(QObject* Parent = nullptr);

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;

    int Count() const { return static_cast<int>(FEntries.size()); }
    QByteArray Path(int Index) const;
    bool HasPlaceholder() const { return FPlaceholder; }

    // Empties the list. Paths added later that begin with CommonPrefix (the
    // start directory of a search) keep only the rest, and they sort by the
    // rest, which orders them as their whole paths would.
    void Clear(const QByteArray& CommonPrefix = QByteArray());
    void SetPlaceholder(bool On);
    // Queues a path; queued paths join the list, in order, at Flush.
    void Add(std::string_view Path);
    void Flush();
    // Ends a run of Adds: flushes, then drops the sort keys, which only
    // adding needs, from the event loop.
    void FinishAdding();
    // Keeps the entries whose flag is false, in order, in one pass.
    void RemoveFlagged(const std::vector<bool>& Remove);

    // Width of every row: the list scrolls sideways over this.
    void SetRowWidth(int Width) { FRowWidth = Width; }

private:
    // An entry's bytes in the store; the top bit of Length says whether the
    // common prefix stands before them.
    struct TEntry {
        std::uint32_t Offset;
        std::uint32_t Length;
    };
    static constexpr std::uint32_t kPrefixed = 0x80000000u;
    static std::uint32_t LengthOf(const TEntry& E) { return E.Length & ~kPrefixed; }

    QByteArray Rest(const TEntry& E) const;
    void timerEvent(QTimerEvent* Event) override;
    bool Less(const QCollatorSortKey& KeyA, const TEntry& A, const QCollatorSortKey& KeyB,
              const TEntry& B) const;
    // Sorts the entries queued since the last sorted run.
    void SortPendingRun();
    static constexpr size_t kRun = 4096;
    // Rewrites the store with only the listed entries' Live bytes.
    void Compact(size_t Live);

    TListOrder FOrder;
    QByteArray FPrefix;
    std::vector<char> FStore; // the entries' bytes, back to back
    std::vector<TEntry> FEntries;
    std::vector<std::optional<QCollatorSortKey>> FKeys; // parallel to FEntries while adding
    // Found since the last Flush, in the order found.
    std::vector<TEntry> FPending;
    std::vector<std::optional<QCollatorSortKey>> FPendingKeys;
    // FPending up to here is sorted runs of kRun entries.
    size_t FSortedPending = 0;
    bool FPlaceholder = false;
    int FRowWidth = 0;
    QBasicTimer FReleaseTimer;
};

// ListBox1: a sorted, multiple-selection list with a current entry.
class TResultListBox : public QListView {
    Q_OBJECT
public:
    explicit TResultListBox(QWidget* Parent = nullptr);

    TResultListModel& Model() { return FModel; }
    const TResultListModel& Model() const { return FModel; }

    // Real entries; the placeholder does not count.
    int Count() const { return FModel.Count(); }
    QByteArray Path(int Index) const { return FModel.Path(Index); }
    QString Text(int Index) const;
    bool Selected(int Index) const;
    // The current entry, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int Index);
    // The horizontal extent over which the list scrolls sideways.
    void SetScrollWidth(int Width);
    // While entries stream in, only the rows at the top are laid out, a
    // slice at a time from the event loop: laying out a million rows at each
    // refresh would keep input waiting.
    void SetFilling(bool On);

private:
    TResultListModel FModel;
};

} // namespace app
