#pragma once

// The result list: full paths of found files, sorted by the user's
// collation, with a placeholder shown while it is empty. Built for hundreds
// of thousands of entries: a model over a vector, uniform row sizes, entries
// added in sorted batches and removed in ranges.

#include <QAbstractListModel>
#include <QByteArray>
#include <QCollator>
#include <QCollatorSortKey>
#include <QListView>

#include <cstdint>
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
    void Add(const QByteArray& Path);
    void Flush();
    // Ends a run of Adds: flushes and drops the sort keys, which only
    // adding needs.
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
    // Rewrites the store with only the listed entries' Live bytes.
    void Compact(size_t Live);

    QCollator FCollator;
    QByteArray FPrefix;
    std::vector<char> FStore; // the entries' bytes, back to back
    std::vector<TEntry> FEntries;
    std::vector<QCollatorSortKey> FKeys; // parallel to FEntries while adding
    std::vector<QByteArray> FPending;
    bool FPlaceholder = false;
    int FRowWidth = 0;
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

private:
    TResultListModel FModel;
};

} // namespace app
