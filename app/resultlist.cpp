#include "app/resultlist.h"

#include "app/collation.h"

#include <QItemSelectionModel>
#include <QSize>

#include <algorithm>
#include <numeric>

namespace app {

namespace {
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

void TResultListModel::Clear() {
    beginResetModel();
    FPaths.clear();
    FPaths.shrink_to_fit();
    FKeys.clear();
    FKeys.shrink_to_fit();
    FPending.clear();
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

bool TResultListModel::Less(const QCollatorSortKey& KeyA, const QByteArray& A,
                            const QCollatorSortKey& KeyB, const QByteArray& B) const {
    const int r = KeyA.compare(KeyB);
    return r != 0 ? r < 0 : A < B;
}

void TResultListModel::Flush() {
    if (FPending.empty())
        return;
    std::vector<QByteArray> batch;
    batch.swap(FPending);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(batch.size());
    for (const QByteArray& p : batch)
        keys.push_back(FCollator.sortKey(QString::fromUtf8(p)));
    std::vector<size_t> order(batch.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return Less(keys[a], batch[a], keys[b], batch[b]);
    });

    // One merge pass keeps adding a batch linear in the list's length.
    beginResetModel();
    FPlaceholder = false;
    std::vector<QByteArray> paths;
    std::vector<QCollatorSortKey> merged;
    paths.reserve(FPaths.size() + batch.size());
    merged.reserve(FPaths.size() + batch.size());
    size_t i = 0, j = 0;
    while (i < FPaths.size() || j < order.size()) {
        const bool takeOld =
            j == order.size() ||
            (i < FPaths.size() && !Less(keys[order[j]], batch[order[j]], FKeys[i], FPaths[i]));
        if (takeOld) {
            paths.push_back(std::move(FPaths[i]));
            merged.push_back(std::move(FKeys[i]));
            ++i;
        } else {
            paths.push_back(std::move(batch[order[j]]));
            merged.push_back(std::move(keys[order[j]]));
            ++j;
        }
    }
    FPaths.swap(paths);
    FKeys.swap(merged);
    endResetModel();
}

void TResultListModel::RemoveRows(int First, int Count) {
    if (Count <= 0)
        return;
    beginRemoveRows(QModelIndex(), First, First + Count - 1);
    FPaths.erase(FPaths.begin() + First, FPaths.begin() + First + Count);
    FKeys.erase(FKeys.begin() + First, FKeys.begin() + First + Count);
    endRemoveRows();
}

void TResultListModel::RemoveFlagged(const std::vector<bool>& Remove) {
    beginResetModel();
    size_t out = 0;
    for (size_t i = 0; i < FPaths.size(); ++i) {
        if (i < Remove.size() && Remove[i])
            continue;
        if (out != i) {
            FPaths[out] = std::move(FPaths[i]);
            FKeys[out] = std::move(FKeys[i]);
        }
        ++out;
    }
    FPaths.erase(FPaths.begin() + static_cast<std::ptrdiff_t>(out), FPaths.end());
    FKeys.erase(FKeys.begin() + static_cast<std::ptrdiff_t>(out), FKeys.end());
    endResetModel();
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

QString TResultListBox::Text(int Index) const { return QString::fromUtf8(Path(Index)); }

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
