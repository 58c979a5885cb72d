// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The folders of the file system as a tree for a folder view: one top row,
// the root, and below each folder the folders a walk would enter (hidden
// folders and links left out), in list order. A folder's subfolders are
// read when a view first opens it, and read again when asked (refresh);
// nothing is read ahead, so a folder of ten thousand subfolders costs one
// directory read when it opens and nothing before.
//
// Names are raw bytes: a row shows the name as the lists show it (bytes
// that are not UTF-8 escaped), and PathRole gives the folder's path as it
// is on disk.

#include <QAbstractItemModel>
#include <QByteArray>

#include <memory>
#include <system_error>
#include <vector>

namespace Varnolt {

class FolderModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles {
        // The folder's full path (a QByteArray).
        PathRole = Qt::UserRole + 1,
    };

    explicit FolderModel(QObject* parent = nullptr);
    ~FolderModel() override;

    // The row of dir, an absolute path without "." or ".." (trailing
    // separators allowed), with every folder above it read so that a view
    // can open the way down to it. A folder on the way that the listing
    // leaves out (hidden, or reached through a link) gets a row of its own
    // all the same, so the way is never broken (until the way leads
    // elsewhere, see setWay). An invalid index when dir is not absolute.
    QModelIndex indexFor(const QByteArray& dir);
    QByteArray pathOf(const QModelIndex& index) const;
    // The row of dir among the rows there are, reading and adding nothing;
    // else the row of the nearest folder above it that has one (exact says
    // which).
    QModelIndex nearestIndexFor(const QByteArray& dir, bool* exact = nullptr) const;
    // Why the row's folder may not be chosen now: a folder listed that has
    // become a link (or anything else) since, or one on the way that has, is
    // not the folder the row showed (ENOTDIR); one that went away or cannot
    // be entered says why. Nothing when it may be chosen.
    std::error_code checkRow(const QModelIndex& index) const;
    // The folder the rows kept on the way lead to (the current folder):
    // such a row leading elsewhere goes when its folder is read again.
    void setWay(const QByteArray& dir) { m_way = dir; }
    // Why the folder's subfolders could not be read when it was last read;
    // nothing when they could (or it was never read).
    std::error_code readError(const QModelIndex& index) const;

    // Reads the folder's subfolders again: rows of folders that went away
    // are removed and new ones inserted in their places; the rows that stay
    // keep their own subfolders (and a view its open folders).
    void refresh(const QModelIndex& index);
    // Reads again every folder that has been read.
    void refreshAll();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Unread folders may have subfolders: a view offers to open them.
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(Node* node) const;
    QByteArray pathOf(const Node* node) const;
    // The subfolders a walk would enter (a folder listed is read without
    // following a link it may have become), plus the rows kept for the way
    // to the current folder that can still be entered, in list order.
    std::vector<QByteArray> readSubfolders(Node* node);
    void read(Node* node);
    void refreshNode(Node* node);

    std::unique_ptr<Node> m_root;
    QByteArray m_way;
};

} // namespace Varnolt
