// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree's model: what a folder's rows are, when folders are read,
// and how a folder read again keeps the rows that stay.

#include "search/foldermodel.h"
#include "support/temptree.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using TestSupport::TempTree;
using Varnolt::FolderModel;

namespace {

QStringList rows(const FolderModel& model, const QModelIndex& parent) {
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex row = model.index(r, 0, parent);
        EXPECT_EQ(row.parent(), parent);
        EXPECT_EQ(row.row(), r);
        out << row.data().toString();
    }
    return out;
}

QByteArray bytes(const std::string& s) {
    return QByteArray::fromStdString(s);
}

// The root without its trailing separator, as the tree names folders.
QByteArray folder(const TempTree& t, const std::string& rel = std::string()) {
    QByteArray p = bytes(t.path(rel));
    while (p.endsWith('/'))
        p.chop(1);
    return p;
}

// Qt's model tester is not used: it opens every folder it meets, which for
// a model of the whole file system means reading all of it. Each row's
// parent is checked here instead.
struct Model {
    FolderModel model;
};

} // namespace

// A folder's rows are the folders a walk enters: no files, no hidden
// folders, no links (even to folders), in list order, names as raw bytes.
TEST(FolderModel, RowsAreTheFoldersAWalkEnters) {
    TempTree t;
    for (const char* d : {"p/Beta", "p/alpha", "p/.git", "p/gamma/sub"})
        t.dir(d);
    t.file("p/file");
    t.link("p/linked", t.path("p/alpha"));
    t.dir("p/bad\xff");
    Model m;
    const QModelIndex p = m.model.indexFor(folder(t, "p"));
    ASSERT_TRUE(p.isValid());
    EXPECT_EQ(m.model.rowCount(p), 0) << "nothing is read before a view opens it";
    EXPECT_TRUE(m.model.hasChildren(p));
    EXPECT_TRUE(m.model.canFetchMore(p));
    m.model.fetchMore(p);
    EXPECT_EQ(rows(m.model, p), (QStringList{"alpha", "bad\\xFF", "Beta", "gamma"}));
    EXPECT_EQ(m.model.pathOf(m.model.index(1, 0, p)), folder(t, "p/bad\xff"));
    EXPECT_EQ(m.model.index(1, 0, p).data(FolderModel::PathRole).toByteArray(),
              folder(t, "p/bad\xff"));
    // A folder without subfolders offers nothing to open once read.
    const QModelIndex alpha = m.model.index(0, 0, p);
    m.model.fetchMore(alpha);
    EXPECT_FALSE(m.model.hasChildren(alpha));
    EXPECT_FALSE(m.model.canFetchMore(alpha));
    // The top row is the root.
    EXPECT_EQ(rows(m.model, {}), QStringList{"/"});
    EXPECT_EQ(m.model.pathOf(m.model.index(0, 0)), "/");
}

// Reading a folder again removes the rows of folders that went and inserts
// new ones in their places; a row that stays is the same row, with the
// subfolders already read below it.
TEST(FolderModel, ReadingAgainKeepsTheRowsThatStay) {
    TempTree t;
    for (const char* d : {"p/b/inner", "p/d", "p/f"})
        t.dir(d);
    Model m;
    const QModelIndex p = m.model.indexFor(folder(t, "p/b"));
    const QPersistentModelIndex b = p;
    m.model.fetchMore(b);
    const QModelIndex parent = b.parent();
    EXPECT_EQ(rows(m.model, parent), (QStringList{"b", "d", "f"}));
    rmdir(t.path("p/d").c_str());
    rmdir(t.path("p/f").c_str());
    for (const char* d : {"p/a", "p/c", "p/e", "p/g"})
        t.dir(d);
    m.model.refresh(parent);
    EXPECT_EQ(rows(m.model, parent), (QStringList{"a", "b", "c", "e", "g"}));
    ASSERT_TRUE(b.isValid()) << "b's row stayed";
    EXPECT_EQ(rows(m.model, b), QStringList{"inner"}) << "and kept what was read below it";
    // Everything read is read again at once.
    rmdir(t.path("p/b/inner").c_str());
    t.dir("p/b/other");
    m.model.refreshAll();
    EXPECT_EQ(rows(m.model, b), QStringList{"other"});
}

// The way to a folder asked for is never broken: a hidden folder or a link
// on the way gets a row, kept while it leads to the current folder and
// gone when its folder is read again after the way has moved elsewhere; a
// folder made since its parent was read is found.
TEST(FolderModel, TheWayToAFolderIsAlwaysShown) {
    TempTree t;
    t.dir("p/.hidden/deep");
    t.dir("target/in");
    t.link("p/link", t.path("target"));
    Model m;
    m.model.setWay(folder(t, "p/.hidden/deep"));
    const QModelIndex deep = m.model.indexFor(folder(t, "p/.hidden/deep/"));
    ASSERT_TRUE(deep.isValid());
    EXPECT_EQ(m.model.pathOf(deep), folder(t, "p/.hidden/deep"));
    const QPersistentModelIndex p = deep.parent().parent();
    EXPECT_EQ(rows(m.model, p), QStringList{".hidden"});
    m.model.refresh(p);
    EXPECT_EQ(rows(m.model, p), QStringList{".hidden"}) << "kept: it leads to the folder";

    m.model.setWay(folder(t, "p/link/in"));
    const QModelIndex in = m.model.indexFor(folder(t, "p/link/in"));
    EXPECT_EQ(m.model.pathOf(in), folder(t, "p/link/in"));
    EXPECT_EQ(rows(m.model, p), QStringList{"link"}) << ".hidden leads elsewhere now";
    EXPECT_EQ(rows(m.model, in.parent()), QStringList{"in"}) << "a link typed is followed";
    unlink(t.path("p/link").c_str());
    m.model.refresh(p);
    EXPECT_EQ(rows(m.model, p), QStringList()) << "the link is gone";

    t.dir("p/new");
    EXPECT_EQ(m.model.pathOf(m.model.indexFor(folder(t, "p/new"))), folder(t, "p/new"));
    EXPECT_EQ(rows(m.model, p), QStringList{"new"});
    EXPECT_FALSE(m.model.indexFor("relative/path").isValid());
    bool exact = true;
    EXPECT_EQ(m.model.nearestIndexFor(folder(t, "p/new/none/deeper"), &exact),
              m.model.indexFor(folder(t, "p/new")));
    EXPECT_FALSE(exact);

    if (geteuid() != 0) {
        t.dir("locked/sub");
        t.setMode("locked", 0);
        const QModelIndex locked = m.model.indexFor(folder(t, "locked"));
        m.model.fetchMore(locked);
        EXPECT_EQ(m.model.rowCount(locked), 0);
        EXPECT_EQ(m.model.readError(locked), std::errc::permission_denied);
        t.setMode("locked", 0755);
    }
}

// A folder listed that has become a link since is not the folder its row
// showed: it may not be chosen, nor any row below it, and reading it again
// does not follow the link.
TEST(FolderModel, AFolderThatBecameALinkIsNotFollowed) {
    TempTree t;
    t.dir("p/x/inner");
    t.dir("elsewhere/inner/secret");
    Model m;
    const QPersistentModelIndex inner = m.model.indexFor(folder(t, "p/x/inner"));
    const QPersistentModelIndex x = inner.parent();
    EXPECT_FALSE(m.model.checkRow(inner));
    EXPECT_FALSE(m.model.checkRow(x));
    ASSERT_EQ(rename(t.path("p/x").c_str(), t.path("p/was-x").c_str()), 0);
    t.link("p/x", t.path("elsewhere"));
    EXPECT_EQ(m.model.checkRow(x), std::errc::not_a_directory);
    EXPECT_EQ(m.model.checkRow(inner), std::errc::not_a_directory);
    m.model.refresh(x);
    EXPECT_EQ(rows(m.model, x), QStringList()) << "nothing is read through the link";
    ASSERT_TRUE(x.isValid());
    EXPECT_EQ(m.model.pathOf(x), folder(t, "p/x"));
    const QPersistentModelIndex p = x.parent();
    m.model.refresh(p);
    EXPECT_EQ(rows(m.model, p), QStringList{"was-x"}) << "the link's row goes";
    EXPECT_FALSE(x.isValid());
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
