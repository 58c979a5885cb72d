#include "app/resultlist.h"

#include "app/collation.h"
#include "platform/errors.h"

#include <QItemSelectionModel>
#include <QSize>

#include <algorithm>
#include <numeric>

namespace app {

namespace {
// Frees a vector's memory; assigning {} would keep its capacity.
template <typename V> void Release(V& v) {
    V().swap(v);
}

const QString kPlaceholder = QStringLiteral("<none>");
constexpr int kRowHeight = 16;
} // namespace

TResultListModel::TResultListModel(QObject* Parent)
    : QAbstractListModel(Parent), FCollator(ListCollator()) {}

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
    FPrefix = CommonPrefix;
    Release(FStore);
    Release(FEntries);
    Release(FKeys);
    Release(FPending);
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

void TResultListModel::Add(const QByteArray& Path) {
    FPending.push_back(Path);
}

void TResultListModel::Flush() {
    if (FPending.empty())
        return;
    // Sort keys exist only while adding; a list changed since (or never
    // sorted) gets them back for the entries it holds.
    while (FKeys.size() < FEntries.size())
        FKeys.push_back(FCollator.sortKey(QString::fromUtf8(Rest(FEntries[FKeys.size()]))));

    std::vector<TEntry> batch;
    std::vector<QCollatorSortKey> keys;
    batch.reserve(FPending.size());
    keys.reserve(FPending.size());
    for (const QByteArray& p : FPending) {
        const bool prefixed = !FPrefix.isEmpty() && p.startsWith(FPrefix);
        const QByteArray rest = prefixed ? p.mid(FPrefix.size()) : p;
        if (FStore.size() + static_cast<size_t>(rest.size()) >= kPrefixed)
            throw platform::ERangeError();
        batch.push_back({static_cast<std::uint32_t>(FStore.size()),
                         static_cast<std::uint32_t>(rest.size()) | (prefixed ? kPrefixed : 0u)});
        FStore.insert(FStore.end(), rest.begin(), rest.end());
        keys.push_back(FCollator.sortKey(QString::fromUtf8(rest)));
    }
    Release(FPending);

    const auto less = [&](const QCollatorSortKey& ka, const TEntry& a, const QCollatorSortKey& kb,
                          const TEntry& b) {
        const int r = ka.compare(kb);
        if (r != 0)
            return r < 0;
        return Rest(a) < Rest(b); // a total, repeatable order for equal keys
    };
    std::vector<size_t> order(batch.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return less(keys[a], batch[a], keys[b], batch[b]);
    });

    // One merge pass keeps adding a batch linear in the list's length.
    beginResetModel();
    FPlaceholder = false;
    std::vector<TEntry> entries;
    std::vector<QCollatorSortKey> merged;
    entries.reserve(FEntries.size() + batch.size());
    merged.reserve(FEntries.size() + batch.size());
    size_t i = 0, j = 0;
    while (i < FEntries.size() || j < order.size()) {
        const bool takeOld =
            j == order.size() ||
            (i < FEntries.size() && !less(keys[order[j]], batch[order[j]], FKeys[i], FEntries[i]));
        if (takeOld) {
            entries.push_back(FEntries[i]);
            merged.push_back(std::move(FKeys[i]));
            ++i;
        } else {
            entries.push_back(batch[order[j]]);
            merged.push_back(std::move(keys[order[j]]));
            ++j;
        }
    }
    FEntries.swap(entries);
    FKeys.swap(merged);
    endResetModel();
}

void TResultListModel::FinishAdding() {
    Flush();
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

void TResultListBox::SetScrollWidth(int Width) {
    FModel.SetRowWidth(Width);
    doItemsLayout();
}

} // namespace app
