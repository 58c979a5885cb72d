#include "app/resultlist.h"

#include "app/collation.h"
#include "platform/errors.h"

#include <QItemSelectionModel>
#include <QSize>
#include <QTimerEvent>

#include <algorithm>
#include <numeric>
#include <optional>

namespace app {

namespace {
// Frees a vector's memory; assigning {} would keep its capacity.
template <typename V> void Release(V& v) {
    V().swap(v);
}

const QString kPlaceholder = QStringLiteral("<none>");
constexpr int kRowHeight = 16;
} // namespace

TResultListModel::TResultListModel(QObject* Parent) : QAbstractListModel(Parent) {}

int TResultListModel::rowCount(const QModelIndex& Parent) const {
    if (Parent.isValid())
        return 0;
    return FPlaceholder ? 1 : Count();
}

QVariant TResultListModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid())
        return {};
    switch (Role) {
    case Qt::DisplayRole:
        return FPlaceholder ? kPlaceholder : QString::fromUtf8(Path(Index.row()));
    case Qt::SizeHintRole:
        return QSize(FRowWidth, kRowHeight);
    default:
        return {};
    }
}

QByteArray TResultListModel::Rest(const TEntry& E) const {
    return QByteArray(FStore.data() + E.Offset, static_cast<qsizetype>(LengthOf(E)));
}

QByteArray TResultListModel::Path(int Index) const {
    const TEntry& e = FEntries[static_cast<size_t>(Index)];
    return (e.Length & kPrefixed) ? FPrefix + Rest(e) : Rest(e);
}

void TResultListModel::Clear(const QByteArray& CommonPrefix) {
    beginResetModel();
    FOrder = TListOrder(); // the locale of this run of adds
    FPrefix = CommonPrefix;
    Release(FStore);
    Release(FEntries);
    Release(FKeys);
    Release(FPending);
    Release(FPendingKeys);
    FSortedPending = 0;
    FPlaceholder = false;
    endResetModel();
}

void TResultListModel::SetPlaceholder(bool On) {
    if (On == FPlaceholder)
        return;
    beginResetModel();
    FPlaceholder = On;
    endResetModel();
}

void TResultListModel::Add(std::string_view Path) {
    // The entry's bytes and sort key are made here, as the walk finds it,
    // and found entries are sorted in runs as they come, so that a refresh
    // of the view only has to merge.
    const std::string_view prefix(FPrefix.constData(), static_cast<size_t>(FPrefix.size()));
    const bool prefixed = !prefix.empty() && Path.compare(0, prefix.size(), prefix) == 0;
    const std::string_view rest = prefixed ? Path.substr(prefix.size()) : Path;
    if (FStore.size() + rest.size() >= kPrefixed)
        throw platform::ERangeError();
    FPending.push_back({static_cast<std::uint32_t>(FStore.size()),
                        static_cast<std::uint32_t>(rest.size()) | (prefixed ? kPrefixed : 0u)});
    FStore.insert(FStore.end(), rest.begin(), rest.end());
    FPendingKeys.emplace_back(
        FOrder.SortKey(QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()))));
    if (FPending.size() - FSortedPending == kRun)
        SortPendingRun();
}

bool TResultListModel::Less(const QCollatorSortKey& KeyA, const TEntry& A,
                            const QCollatorSortKey& KeyB, const TEntry& B) const {
    // The collation, then the raw bytes, so that the order is total and
    // repeatable.
    const int r = KeyA.compare(KeyB);
    if (r != 0)
        return r < 0;
    return std::string_view(FStore.data() + A.Offset, LengthOf(A)) <
           std::string_view(FStore.data() + B.Offset, LengthOf(B));
}

void TResultListModel::SortPendingRun() {
    const size_t from = FSortedPending, n = FPending.size() - from;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), from);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return Less(*FPendingKeys[a], FPending[a], *FPendingKeys[b], FPending[b]);
    });
    std::vector<TEntry> entries(n);
    std::vector<std::optional<QCollatorSortKey>> keys(n);
    for (size_t i = 0; i < n; ++i) {
        entries[i] = FPending[order[i]];
        keys[i] = std::move(FPendingKeys[order[i]]);
    }
    std::copy(entries.begin(), entries.end(), FPending.begin() + static_cast<std::ptrdiff_t>(from));
    std::move(keys.begin(), keys.end(), FPendingKeys.begin() + static_cast<std::ptrdiff_t>(from));
    FSortedPending = FPending.size();
}

void TResultListModel::Flush() {
    if (FPending.empty())
        return;
    // Sort keys exist only while adding; a list changed since (or never
    // sorted) gets them back for the entries it holds.
    while (FKeys.size() < FEntries.size()) {
        const TEntry& e = FEntries[FKeys.size()];
        FKeys.emplace_back(FOrder.SortKey(
            QString::fromUtf8(FStore.data() + e.Offset, static_cast<qsizetype>(LengthOf(e)))));
    }
    SortPendingRun();

    std::vector<TEntry> batch;
    std::vector<std::optional<QCollatorSortKey>> keys;
    batch.swap(FPending);
    keys.swap(FPendingKeys);
    FSortedPending = 0;
    const size_t k = batch.size();
    const auto batchLess = [&](size_t a, size_t b) {
        return Less(*keys[a], batch[a], *keys[b], batch[b]);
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
    const size_t n = FEntries.size();
    std::vector<size_t> at(k);
    size_t lo = 0;
    for (size_t j = 0; j < k; ++j) {
        const size_t b = order[j];
        const auto before = [&](size_t i) {
            return Less(*keys[b], batch[b], *FKeys[i], FEntries[i]);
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
    const bool placeholder = FPlaceholder;
    const int first = static_cast<int>(at[0]);
    if (placeholder)
        beginResetModel();
    else
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(k) - 1);
    FPlaceholder = false;
    FEntries.resize(n + k);
    FKeys.resize(n + k);
    // Merge from the back, in place: old entries move down past the new
    // ones that land before them.
    size_t old = n;
    for (size_t j = k; j-- > 0;) {
        while (old > at[j]) {
            --old;
            FEntries[old + j + 1] = FEntries[old];
            FKeys[old + j + 1] = std::move(FKeys[old]);
        }
        FEntries[old + j] = batch[order[j]];
        FKeys[old + j] = std::move(keys[order[j]]);
    }
    if (placeholder) {
        endResetModel();
        return;
    }
    endInsertRows();
    if (static_cast<size_t>(first) + k < n + k)
        emit dataChanged(index(first + static_cast<int>(k)), index(static_cast<int>(n + k) - 1));
}

void TResultListModel::FinishAdding() {
    Flush();
    // Dropping a million sort keys takes a tenth of a second: it is done a
    // slice at a time from the event loop, so the window stays responsive.
    FReleaseTimer.start(0, this);
}

void TResultListModel::timerEvent(QTimerEvent* Event) {
    if (Event->timerId() != FReleaseTimer.timerId())
        return QAbstractListModel::timerEvent(Event);
    if (!FPending.empty())
        return; // adding again meanwhile; the next FinishAdding comes back here
    constexpr size_t kSlice = 20000;
    FKeys.resize(FKeys.size() > kSlice ? FKeys.size() - kSlice : 0);
    if (!FKeys.empty())
        return;
    FReleaseTimer.stop();
    Release(FKeys);
    FStore.shrink_to_fit();
}

void TResultListModel::RemoveFlagged(const std::vector<bool>& Remove) {
    beginResetModel();
    size_t out = 0, live = 0;
    for (size_t i = 0; i < FEntries.size(); ++i) {
        if (i < Remove.size() && Remove[i])
            continue;
        live += LengthOf(FEntries[i]);
        FEntries[out++] = FEntries[i];
    }
    FEntries.resize(out);
    Release(FKeys);
    endResetModel();
    // Give the bytes of removed entries back once they are most of the store.
    if (live < FStore.size() / 2)
        Compact(live);
}

void TResultListModel::Compact(size_t Live) {
    std::vector<char> store;
    store.reserve(Live);
    for (TEntry& e : FEntries) {
        const std::uint32_t len = LengthOf(e);
        const std::uint32_t at = static_cast<std::uint32_t>(store.size());
        store.insert(store.end(), FStore.begin() + e.Offset, FStore.begin() + e.Offset + len);
        e.Offset = at;
    }
    FStore.swap(store);
}

TResultListBox::TResultListBox(QWidget* Parent) : QListView(Parent), FModel(this) {
    setModel(&FModel);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setLayoutMode(QListView::SinglePass);
}

QString TResultListBox::Text(int Index) const {
    return QString::fromUtf8(Path(Index));
}

bool TResultListBox::Selected(int Index) const {
    return selectionModel()->isSelected(FModel.index(Index));
}

int TResultListBox::ItemIndex() const {
    const QModelIndex i = selectionModel()->currentIndex();
    return i.isValid() && !FModel.HasPlaceholder() ? i.row() : -1;
}

void TResultListBox::SetItemIndex(int Index) {
    if (Index < 0 || Index >= FModel.Count()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex i = FModel.index(Index);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    scrollTo(i);
}

void TResultListBox::SetFilling(bool On) {
    setLayoutMode(On ? QListView::Batched : QListView::SinglePass);
    setBatchSize(1000);
}

void TResultListBox::SetScrollWidth(int Width) {
    FModel.SetRowWidth(Width);
    doItemsLayout();
}

} // namespace app
