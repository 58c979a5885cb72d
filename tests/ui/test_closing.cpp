// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the window while a run goes on: the run stops at once, whatever
// it is waiting on (a Git configuration being read, a slow disk under a
// deletion or an Undo), the window and its session go within a second, and
// nothing is lost: what was not deleted stays listed and on the disk, and
// what Undo did not put back stays recorded.

#include "deletion/trashundo.h"
#include "support/windowfixture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

using namespace Varnolt;
using TestSupport::exists;
using TestSupport::ui;
using TestSupport::waitIdle;
using TestSupport::WindowFixture;

namespace {

enum Entry { Bak = 3 };

// Far longer than a stopped run takes to end, even under a sanitizer on a
// loaded machine; far shorter than any of these runs would take to finish.
constexpr qint64 kMostMs = 1000;

// How long from the close until the window is hidden and then destroyed,
// with its session and the threads it joins.
qint64 closeAndDestroy(WindowFixture& f, MainWindow& w) {
    QElapsedTimer took;
    took.start();
    w.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 30000));
    f.destroy();
    return took.elapsed();
}

// A disk that takes its time over every entry.
void slowly() {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The repository's configuration is a hundred megabytes of comment that
// includes itself, ten deep: seconds of reading that Cancel must cut short.
TEST(ClosingDuringARun, ASearchReadingAHugeGitConfigurationEndsAtOnce) {
    WindowFixture f;
    f.home.file("start/a.bak");
    f.home.file("start/.git/HEAD", "ref: refs/heads/main\n");
    {
        std::ofstream config(f.home.path("start/.git/config"), std::ios::binary);
        config << "[core]\n\trepositoryformatversion = 0\n";
        const std::string line(1 << 20, '#');
        for (int i = 0; i < 95; ++i)
            config << line << '\n';
        config << "[include]\n\tpath = config\n";
    }
    MainWindow& w = f.create();
    w.show();
    ui(w).fileMask1->setChosen({Bak}, Bak);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(w.session().isSearching());
    QTest::qWait(100);
    ASSERT_TRUE(w.session().isSearching()) << "the configuration was read too fast to test";
    EXPECT_LT(closeAndDestroy(f, w), kMostMs);
}

TEST(ClosingDuringARun, DeleteAllEndsAtOnceAndKeepsWhatItDidNotDelete) {
    constexpr int kFiles = 1000;
    WindowFixture f;
    for (int i = 0; i < kFiles; ++i)
        f.home.file("start/d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".bak");
    MainWindow& w = f.create();
    w.show();
    ui(w).fileMask1->setChosen({Bak}, Bak);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    ASSERT_EQ(ui(w).listBox1->count(), kFiles);
    ui(w).chkConfirm->setChecked(false);
    // The list is most of the tree: the brake asks a second time.
    f.boxes.script = {QMessageBox::Yes, QMessageBox::Yes};
    w.session().setStepHook(slowly);
    w.deleteAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.session().deletedSoFar() >= 10; }));
    QElapsedTimer took;
    took.start();
    w.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 30000));
    EXPECT_LT(took.elapsed(), kMostMs);
    QStringList listed;
    for (int i = 0; i < ui(w).listBox1->count(); ++i)
        listed << QString::fromUtf8(w.session().results().path(i));
    int existing = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string path =
            f.home.path("start/d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".bak");
        const bool there = exists(path);
        existing += there;
        EXPECT_EQ(there, listed.contains(QString::fromStdString(path))) << path;
    }
    EXPECT_GT(existing, 0) << "the run was stopped, not finished";
    EXPECT_EQ(existing, listed.size());
    took.restart();
    f.destroy();
    EXPECT_LT(took.elapsed(), kMostMs);
}

TEST(ClosingDuringARun, UndoEndsAtOnceAndKeepsTheRecordOfWhatItDidNotPutBack) {
    constexpr int kFiles = 400;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    WindowFixture f;
    const auto back = [&f] {
        int n = 0;
        for (int i = 0; i < kFiles; ++i)
            n += exists(f.home.path("start/f" + std::to_string(i) + ".bak"));
        return n;
    };
    for (int i = 0; i < kFiles; ++i)
        f.home.file("start/f" + std::to_string(i) + ".bak");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(f.home.path("data")));
    MainWindow& w = f.create();
    w.show();
    ui(w).fileMask1->setChosen({Bak}, Bak);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    ui(w).chkConfirm->setChecked(false);
    ui(w).mnuMoveToTrash->setChecked(true);
    // The list is most of the tree: the brake asks a second time.
    f.boxes.script = {QMessageBox::Yes, QMessageBox::Yes};
    w.deleteAll();
    ASSERT_TRUE(waitIdle(w));
    ASSERT_EQ(back(), 0);
    const std::string record = w.session().undoRecordPath();
    w.session().setUndoStepHook(slowly);
    f.boxes.script = {QMessageBox::Yes};
    ui(w).mnuUndoMoveToTrash->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return back() >= 10; }));
    EXPECT_LT(closeAndDestroy(f, w), kMostMs);
    const int restored = back();
    EXPECT_LT(restored, kFiles) << "the Undo was stopped, not finished";
    std::error_code error;
    const UndoRecord left = UndoRecord::load(record, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(static_cast<int>(left.entries.size()), kFiles - restored)
        << "every entry still in the trash is recorded";
    for (const TrashedEntry& e : left.entries)
        EXPECT_FALSE(exists(e.originalPath)) << e.originalPath;
    qputenv("XDG_DATA_HOME", dataHome);
}

} // namespace
