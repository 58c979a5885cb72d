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

#include <vector>

namespace app {

class TResultListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TResultListModel(QObject* Parent = nullptr);

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;

    int Count() const { return static_cast<int>(FPaths.size()); }
    const QByteArray& Path(int Index) const { return FPaths[static_cast<size_t>(Index)]; }
    bool HasPlaceholder() const { return FPlaceholder; }

    void Clear();
    void SetPlaceholder(bool On);
    // Queues a path; queued paths join the list, in order, at Flush.
    void Add(QByteArray Path) { FPending.push_back(std::move(Path)); }
    bool HasPending() const { return !FPending.empty(); }
    void Flush();
    void RemoveRows(int First, int Count);
    // Keeps the entries whose flag is false, in order, in one pass.
    void RemoveFlagged(const std::vector<bool>& Remove);

    // Width of every row: the list scrolls sideways over this.
    void SetRowWidth(int Width) { FRowWidth = Width; }

private:
    bool Less(const QCollatorSortKey& KeyA, const QByteArray& A, const QCollatorSortKey& KeyB,
              const QByteArray& B) const;

    QCollator FCollator;
    std::vector<QByteArray> FPaths;
    std::vector<QCollatorSortKey> FKeys;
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
    const QByteArray& Path(int Index) const { return FModel.Path(Index); }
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
