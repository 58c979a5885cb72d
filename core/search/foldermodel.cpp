// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/foldermodel.h"

#include "displayname.h"
#include "filesystem.h"
#include "list/listorder.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace Varnolt {

// A folder of the tree. The invisible m_root owns the one top row "/", and each node owns its rows
// through children. parent is a plain back pointer, and row must equal the node's place in its
// parent's children, because indexOf and index() build model indexes from it.
struct FolderModel::Node {
    QByteArray name; // "/" for the root
    Node* parent = nullptr;
    int row = 0;
    // Set before the first reading fills children. While it is false, hasChildren reports true and
    // canFetchMore asks for a reading.
    bool read = false;
    // Shown because it is on the way to a folder asked for, though a
    // listing leaves it out (hidden, or a link).
    bool onTheWay = false;
    // The error from this folder's last listing, kept until it is read again.
    std::error_code error;
    std::vector<std::unique_ptr<Node>> children;

    // Called after every insert or erase under the begin/end row signals, so each row again
    // matches its place. Costs one pass over the children.
    void renumber() {
        for (size_t i = 0; i < children.size(); ++i)
            children[i]->row = static_cast<int>(i);
    }
    // The subfolder of that name among the rows, or nullptr.
    Node* child(const QByteArray& subName) const {
        // A linear search by exact bytes, with no case folding, so "Docs" and "docs" are separate
        // rows.
        const auto it = std::find_if(children.begin(), children.end(),
                                     [&](const auto& c) { return c->name == subName; });
        return it == children.end() ? nullptr : it->get();
    }
    // A new row of this folder (not yet among its children).
    std::unique_ptr<Node> made(const QByteArray& subName, bool kept = false) {
        auto node = std::make_unique<Node>();
        node->name = subName;
        node->parent = this;
        node->onTheWay = kept;
        return node;
    }
};

// m_root stands for the invalid index, and its one child "/" is the top row. Marking m_root read
// keeps canFetchMore from ever asking to read it, and refreshNode skips it anyway.
FolderModel::FolderModel(QObject* parent) : QAbstractItemModel(parent), m_root(new Node) {
    auto top = std::make_unique<Node>();
    top->name = QByteArrayLiteral("/");
    top->parent = m_root.get();
    m_root->children.push_back(std::move(top));
    m_root->read = true;
}

FolderModel::~FolderModel() = default;

FolderModel::Node* FolderModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex FolderModel::indexOf(Node* node) const {
    return node == m_root.get() ? QModelIndex() : createIndex(node->row, 0, node);
}

// The top row gives "/", and the endsWith check avoids a doubled separator below it. For example,
// "usr" under "/" gives "/usr", and "lib" under that gives "/usr/lib".
QByteArray FolderModel::pathOf(const Node* node) const {
    if (node == m_root.get())
        return {};
    if (node->parent == m_root.get())
        return node->name;
    const QByteArray above = pathOf(node->parent);
    return above.endsWith('/') ? above + node->name : above + '/' + node->name;
}

QByteArray FolderModel::pathOf(const QModelIndex& index) const {
    return pathOf(nodeOf(index));
}

std::error_code FolderModel::readError(const QModelIndex& index) const {
    return nodeOf(index)->error;
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = nodeOf(parent);
    if (column != 0 || row < 0 || static_cast<size_t>(row) >= node->children.size())
        return {};
    return createIndex(row, 0, node->children[static_cast<size_t>(row)].get());
}

QModelIndex FolderModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    // The top row's parent is m_root, which indexOf turns into the invalid index.
    return indexOf(nodeOf(child)->parent);
}

int FolderModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(nodeOf(parent)->children.size());
}

int FolderModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant FolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Node* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return displayName(node->name);
    case Qt::ToolTipRole:
        return displayName(pathOf(node));
    case PathRole:
        return pathOf(node);
    default:
        return {};
    }
}

// An unread folder claims children so that a view shows an expander. A folder that was read and
// has no subfolders claims none.
bool FolderModel::hasChildren(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return false;
    const Node* node = nodeOf(parent);
    return !node->read || !node->children.empty();
}

bool FolderModel::canFetchMore(const QModelIndex& parent) const {
    return !nodeOf(parent)->read;
}

void FolderModel::fetchMore(const QModelIndex& parent) {
    read(nodeOf(parent));
}

Qt::ItemFlags FolderModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

std::vector<QByteArray> FolderModel::readSubfolders(Node* node) {
    const QByteArray path = pathOf(node);
    // node->onTheWay is passed as DirListing::read's second argument, so rows kept on the way are
    // listed differently from rows a listing showed.
    const auto listing = DirListing::read(path.toStdString(), node->onTheWay);
    node->error = listing->error();
    QList<QByteArray> names;
    QSet<QByteArray> seen;
    // Only entries for which isWalkedDirectory holds become rows. seen lets the next loop skip a
    // kept row that the listing now shows itself.
    for (const DirEntry& e : listing->entries())
        if (e.isWalkedDirectory()) {
            names.append(QByteArray::fromStdString(e.name));
            seen.insert(names.back());
        }
    const QByteArray prefix = path.endsWith('/') ? path : path + '/';
    // A kept row survives a reading only while the way runs through it, the listing leaves it out,
    // and checkEnterableDirectory reports no error. With m_way "/home/a/.cache/x", the row
    // ".cache" of "/home/a" is kept. The appended "/" stops "/home/a/.cachex" from counting as on
    // the way.
    for (const auto& child : node->children) {
        const QByteArray childPath = prefix + child->name;
        const bool onTheWay = m_way == childPath || m_way.startsWith(childPath + '/');
        if (child->onTheWay && onTheWay && !seen.contains(child->name) &&
            !checkEnterableDirectory(childPath.toStdString()))
            names.append(child->name);
    }
    // Both passes of refreshNode merge against names in list order, so kept rows are sorted in
    // with the rest.
    sortByListOrder(names);
    return {names.begin(), names.end()};
}

void FolderModel::read(Node* node) {
    if (node->read)
        return;
    // A first reading is a reading again of a folder with no rows yet.
    node->read = true;
    refreshNode(node);
}

void FolderModel::refresh(const QModelIndex& index) {
    refreshNode(nodeOf(index));
}

// The stack is filled from a node's children only after that node is refreshed. Removed rows are
// therefore never visited, and rows just inserted are unread and skipped.
void FolderModel::refreshAll() {
    // Pre-order over what has been read; a folder's rows are settled before
    // its subfolders are visited.
    std::vector<Node*> pending{m_root->children.front().get()};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (!node->read)
            continue;
        refreshNode(node);
        for (const auto& child : node->children)
            pending.push_back(child.get());
    }
}

void FolderModel::refreshNode(Node* node) {
    if (node == m_root.get() || !node->read)
        return;
    const std::vector<QByteArray> names = readSubfolders(node);
    const QSet<QByteArray> wanted(names.begin(), names.end());
    const QModelIndex parent = indexOf(node);
    auto& children = node->children;
    // Rows that went, a run at a time from the end.
    for (int last = static_cast<int>(children.size()) - 1; last >= 0;) {
        if (wanted.contains(children[static_cast<size_t>(last)]->name)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wanted.contains(children[static_cast<size_t>(first - 1)]->name))
            --first;
        beginRemoveRows(parent, first, last);
        children.erase(children.begin() + first, children.begin() + last + 1);
        node->renumber();
        endRemoveRows();
        last = first - 1;
    }
    // What stays is in list order, as names are: new names go in between,
    // a run at a time.
    size_t at = 0;
    for (size_t i = 0; i < names.size();) {
        if (at < children.size() && children[at]->name == names[i]) {
            ++at;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < names.size() && !(at < children.size() && children[at]->name == names[end]))
            ++end;
        const int first = static_cast<int>(at);
        beginInsertRows(parent, first, first + static_cast<int>(end - i) - 1);
        std::vector<std::unique_ptr<Node>> made;
        for (size_t k = i; k < end; ++k)
            made.push_back(node->made(names[k]));
        children.insert(children.begin() + first, std::make_move_iterator(made.begin()),
                        std::make_move_iterator(made.end()));
        node->renumber();
        endInsertRows();
        at += end - i;
        i = end;
    }
    // With no rows left, hasChildren now reports false for this folder, so its own row is
    // signalled as changed.
    if (children.empty())
        emit dataChanged(parent, parent);
}

// Only rows that already exist are walked, and nothing is read or added. A relative dir gives the
// top row with exact false. "/usr/x" with no row "x" gives "/usr" with exact false.
QModelIndex FolderModel::nearestIndexFor(const QByteArray& dir, bool* exact) const {
    Node* node = m_root->children.front().get();
    bool found = dir.startsWith('/');
    for (const QByteArray& name : dir.split('/')) {
        if (name.isEmpty())
            continue;
        Node* child = found ? node->child(name) : nullptr;
        if (!child) {
            found = false;
            break;
        }
        node = child;
    }
    if (exact)
        *exact = found;
    return indexOf(node);
}

// lstat does not follow links, so a listed folder on the way that became a link fails S_ISDIR. The
// walk stops below the top row and at the first kept row, whose ancestors are not checked.
std::error_code FolderModel::checkRow(const QModelIndex& index) const {
    // Each folder of the way that a listing showed is still a folder of its
    // own, not a link to somewhere else.
    for (const Node* node = nodeOf(index);
         node != m_root.get() && node->parent != m_root.get() && !node->onTheWay;
         node = node->parent) {
        struct stat st {};
        if (::lstat(pathOf(node).constData(), &st) != 0)
            return {errno, std::generic_category()};
        if (!S_ISDIR(st.st_mode))
            return std::make_error_code(std::errc::not_a_directory);
    }
    return checkEnterableDirectory(pathOf(index).toStdString());
}

// Each folder on the way is read as the walk passes it.
QModelIndex FolderModel::indexFor(const QByteArray& dir) {
    if (!dir.startsWith('/'))
        return {};
    Node* node = m_root->children.front().get();
    for (const QByteArray& name : dir.split('/')) {
        if (name.isEmpty())
            continue;
        const bool wasRead = node->read;
        read(node);
        Node* child = node->child(name);
        // A folder read earlier may lack a subfolder made since, so it is read again once. A
        // folder read just now is not read twice.
        if (!child && wasRead) {
            // Made since the folder was read.
            refreshNode(node);
            child = node->child(name);
        }
        // The row is made with onTheWay set. readSubfolders keeps it only while m_way still runs
        // through it.
        if (!child) {
            // Left out of the listing, or gone: the way keeps a row for it.
            QList<QByteArray> names;
            for (const auto& c : node->children)
                names.append(c->name);
            names.append(name);
            sortByListOrder(names);
            // The row's place is found by sorting the existing names together with the new one, so
            // the new row lands where a listing would put it.
            const int row = static_cast<int>(names.indexOf(name));
            beginInsertRows(indexOf(node), row, row);
            std::unique_ptr<Node> kept = node->made(name, true);
            child = kept.get();
            node->children.insert(node->children.begin() + row, std::move(kept));
            node->renumber();
            endInsertRows();
        }
        node = child;
    }
    return indexOf(node);
}

} // namespace Varnolt
