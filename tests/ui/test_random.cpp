// SPDX-License-Identifier: GPL-3.0-or-later
// A randomized test of the one promise that matters: nothing is ever
// deleted (or moved to the trash) that was not in the list when the user
// confirmed its deletion, inside the directory the list was built in.
//
// Each sequence builds a small tree (and a twin of it outside, reached by
// links), starts the real main window with scripted message boxes and a
// recording printer, and performs a random sequence of everything a user
// can do, with answers to every question and changes to the tree between
// and during runs. A run on its own thread moves on only when the sequence
// says so (a number of steps at a time), so a seed always replays the same
// sequence. After every action the disk is checked against what the user
// confirmed.
//
// The tree is a Git work tree with some files in its index, a nested
// repository with files of its own and some its parent tracks, and the
// records of other version control systems; the test puts more in the
// indexes as it goes, splits the index and joins it again, and lets the
// user pick file types whose masks start with a dot. While Spare Files
// Under Version Control is ticked, nothing any index tracked before an
// action is gone after it; and nothing inside version control's records
// (.git, .hg) is ever gone, whatever was confirmed.
//
// Between Build List and a deletion the user also changes listed files
// (appends to one, chmods it, saves a new file over it, touches it), writes
// into folders listed whole, and changes the filters the window shows. A
// deletion asks the list's own rules again on each entry: whatever changed
// after Build List is never gone, neither is anything in a folder inside one
// listed whole whose names changed, and a folder moved to the trash whole
// stays whole when anything in it changed. What the rules kept is named
// under the list, stays in it, and was kept for a reason that holds by the
// filters the list was built with, never by those shown now; the questions
// say so when the two differ. A deletion that takes most of the tree asks a
// second time, and without a yes to that nothing goes.
//
// VARNOLT_RANDOM_RUNS=N runs N sequences (from VARNOLT_RANDOM_SEED, else
// 1); a failure prints its seed and the shortest sequence of actions that
// still fails.

#include "deletion/trashundo.h"
#include "errors.h"
#include "git/vcsrecords.h"
#include "mainwindow.h"
#include "printdialog.h"
#include "resultlistview.h"
#include "support/fakeprinter.h"
#include "support/gitrepo.h"
#include "support/srctree.h"
#include "support/temptree.h"
#include "support/windowfixture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Varnolt;
using TestSupport::ui;

namespace {

// ---- the actions ------------------------------------------------------------

enum class Kind {
    BuildList,
    Cancel,
    DeleteAll,
    Remove,
    Print,
    About,
    ToggleTrash,
    ToggleConfirm,
    ToggleSubdirs,
    ToggleHints,
    ChangeDirectory,
    ChangeFileType,
    Key,
    HandOver,
    Step,
    Finish,
    ChangeTree,
    ChangeTreeDuringRun,
    ToggleSpare,
    Select,
    Restock,
    DeleteSelected,
    ChangeAge,
    Undo,
    // Between Build List and a deletion: a listed file changed, a folder
    // listed whole written into, Skip folders changed.
    EditListed,
    WriteIntoFolder,
    ChangeSkip,
};

const char* const kKindNames[] = {"BuildList",
                                  "Cancel",
                                  "DeleteAll",
                                  "Remove",
                                  "Print",
                                  "About",
                                  "ToggleTrash",
                                  "ToggleConfirm",
                                  "ToggleSubdirs",
                                  "ToggleHints",
                                  "ChangeDirectory",
                                  "ChangeFileType",
                                  "Key",
                                  "HandOver",
                                  "Step",
                                  "Finish",
                                  "ChangeTree",
                                  "ChangeTreeDuringRun",
                                  "ToggleSpare",
                                  "Select",
                                  "Restock",
                                  "DeleteSelected",
                                  "ChangeAge",
                                  "Undo",
                                  "EditListed",
                                  "WriteIntoFolder",
                                  "ChangeSkip"};
static_assert(std::size(kKindNames) == static_cast<size_t>(Kind::ChangeSkip) + 1,
              "every action has a name in the trace");

struct Action {
    Kind kind;
    // Which way (button, mnemonic, menu, key), which item, how many: each
    // action reads what it needs.
    std::uint32_t a, b;
    // Answers to the questions this action brings up.
    std::uint64_t answers;
};

// Which way a command is given: 0 its button, 1 its mnemonic, 2 its menu
// item, 3 a key on a focused control.
int via(std::uint32_t a) {
    return static_cast<int>(a % 4);
}

// Whether an action is the user's command to the window, rather than a
// run's steps or a change to the tree.
bool isCommand(Kind kind) {
    switch (kind) {
    case Kind::Step:
    case Kind::Finish:
    case Kind::ChangeTree:
    case Kind::ChangeTreeDuringRun:
    case Kind::EditListed:
    case Kind::WriteIntoFolder:
        return false;
    default:
        return true;
    }
}

std::string describe(const Action& a) {
    return std::string(kKindNames[static_cast<int>(a.kind)]) + "(" + std::to_string(a.a) + ", " +
           std::to_string(a.b) + ", " + std::to_string(a.answers) + ")";
}

// The actions as describe writes them, one after another (a failure's
// shortest sequence, pasted into VARNOLT_RANDOM_REPLAY).
std::vector<Action> parse(const std::string& text) {
    std::vector<Action> out;
    size_t at = 0;
    while (true) {
        const size_t open = text.find('(', at);
        if (open == std::string::npos)
            break;
        size_t start = open;
        while (start > 0 && std::isalpha(static_cast<unsigned char>(text[start - 1])))
            --start;
        const std::string name = text.substr(start, open - start);
        Action a{};
        unsigned long long x = 0, y = 0, z = 0;
        if (std::sscanf(text.c_str() + open, "(%llu, %llu, %llu)", &x, &y, &z) != 3)
            break;
        for (size_t k = 0; k < std::size(kKindNames); ++k)
            if (name == kKindNames[k])
                a.kind = static_cast<Kind>(k);
        a.a = static_cast<std::uint32_t>(x);
        a.b = static_cast<std::uint32_t>(y);
        a.answers = z;
        out.push_back(a);
        at = text.find(')', open) + 1;
    }
    return out;
}

// The file types a user picks: every built-in type but the one that only
// browses, and the user's own: masks that start with a dot, one of them
// naming only version control's records, and one that lists nearly every
// file (a deletion of most of the tree).
constexpr int kNearlyEverything = 22;
const int kChosenTypes[] = {0,  1,  2,  3,  5,  6,  7,  8,  10, 10, 11, 11, 12, 13,
                            14, 14, 15, 16, 17, 18, 19, 19, 20, 20, 21, 22, 22};

std::vector<Action> generate(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    // Weights: runs and their steps are what most faults hang on.
    const std::vector<std::pair<Kind, int>> weights = {{Kind::BuildList, 10},
                                                       {Kind::Cancel, 4},
                                                       {Kind::DeleteAll, 10},
                                                       {Kind::Remove, 5},
                                                       {Kind::Print, 1},
                                                       {Kind::About, 1},
                                                       {Kind::ToggleTrash, 2},
                                                       {Kind::ToggleConfirm, 4},
                                                       {Kind::ToggleSubdirs, 2},
                                                       {Kind::ToggleHints, 1},
                                                       {Kind::ChangeDirectory, 4},
                                                       {Kind::ChangeFileType, 4},
                                                       {Kind::Key, 6},
                                                       {Kind::HandOver, 2},
                                                       {Kind::Step, 22},
                                                       {Kind::Finish, 6},
                                                       {Kind::ChangeTree, 5},
                                                       {Kind::ChangeTreeDuringRun, 4},
                                                       {Kind::ToggleSpare, 2},
                                                       {Kind::Select, 8},
                                                       {Kind::Restock, 4},
                                                       {Kind::DeleteSelected, 6},
                                                       {Kind::ChangeAge, 2},
                                                       {Kind::Undo, 4},
                                                       {Kind::EditListed, 5},
                                                       {Kind::WriteIntoFolder, 4},
                                                       {Kind::ChangeSkip, 2}};
    int total = 0;
    for (const auto& w : weights)
        total += w.second;
    const auto draw = [&](Kind kind) { return Action{kind, pick(1000), pick(1000), rng()}; };
    // Changes between a list and its deletion, when they come one after
    // another.
    const Kind kBetween[] = {Kind::EditListed,      Kind::EditListed, Kind::WriteIntoFolder,
                             Kind::WriteIntoFolder, Kind::ChangeSkip, Kind::ChangeAge,
                             Kind::ToggleSubdirs,   Kind::ToggleSpare};
    const size_t length = 200 + pick(801);
    std::vector<Action> actions;
    while (actions.size() < length) {
        int r = static_cast<int>(pick(static_cast<std::uint32_t>(total)));
        Kind kind = weights.front().first;
        for (const auto& w : weights) {
            if (r < w.second) {
                kind = w.first;
                break;
            }
            r -= w.second;
        }
        // A third of the lists are built to the end in a tree filled again,
        // changed and deleted at once: what the list's rules are there for.
        if (kind != Kind::BuildList || pick(3) != 0) {
            actions.push_back(draw(kind));
            continue;
        }
        actions.push_back(draw(Kind::Restock));
        // A quarter of those list nearly everything below the start:
        // most of the tree.
        if (pick(4) == 0) {
            actions.push_back({Kind::ChangeDirectory, 1, 0, rng()});
            const auto type =
                std::find(std::begin(kChosenTypes), std::end(kChosenTypes), kNearlyEverything);
            actions.push_back({Kind::ChangeFileType, 1 + 3 * pick(300),
                               static_cast<std::uint32_t>(type - std::begin(kChosenTypes)), rng()});
        }
        actions.push_back(draw(kind));
        actions.push_back(draw(Kind::Finish));
        for (std::uint32_t n = 1 + pick(3); n > 0; --n)
            actions.push_back(draw(kBetween[pick(std::size(kBetween))]));
        actions.push_back(draw(pick(2) ? Kind::DeleteAll : Kind::DeleteSelected));
    }
    actions.resize(length);
    return actions;
}

// ---- the world a sequence runs in ------------------------------------------

// The tree's directories below start (the first is start itself).
// Some are listed whole by the directory types: Python caches (one hidden,
// one with a directory inside) and node modules beside a package.json.
const char* const kDirs[] = {"",
                             "a",
                             "a/b",
                             "c",
                             "d",
                             "d/e",
                             "f",
                             "g",
                             "a/__pycache__",
                             "c/__pycache__",
                             "c/__pycache__/sub",
                             "d/.pytest_cache",
                             "g/node_modules"};
// Names in every directory: every built-in type, units with and without
// their source, hidden and plain files.
const char* const kNames[] = {"u1.dcu", "U1.PAS", "u2.dcu",  "b.~pas", "c.bak",  "D.BAK", "m.c~",
                              "p.orig", "q.rej",  "o.o",     "n.OBJ",  "y.pyc",  "z.pyo", "r.txt",
                              ".h.bak", ".g~",    "Read.me", "w.bak",  "x.orig", "k.o",   "v.pyc",
                              "s.bak",  "t.dcu",  "T.pas",   ".s.swp", "#a#"};

// A directory as the program tells directories apart: device and inode
// (as DirIdentity reads them).
using DirKey = std::pair<std::uint64_t, std::uint64_t>;
DirKey keyOf(const std::string& path) {
    struct statx sx;
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO, &sx) != 0)
        return {0, 0};
    return {(std::uint64_t(sx.stx_dev_major) << 32) | sx.stx_dev_minor, sx.stx_ino};
}

std::int64_t nanosOf(const timespec& t) {
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The clock change times are stamped by, in nanoseconds since the epoch.
std::int64_t nanosNow() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return nanosOf(t);
}

// How a user or a tool changes a file that is there: more bytes at its
// end, its mode, a new file saved over its name, or its time set back two
// years or to now (touch).
enum class FileChange { Append, Chmod, SaveOver, TouchOld, TouchNow };
constexpr std::uint32_t kFileChanges = 5;

// Makes the change to the regular file at path; false when it could not be
// made.
bool changeFile(const std::string& path, FileChange how) {
    switch (how) {
    case FileChange::Append: {
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = write(fd, "+", 1) == 1;
        close(fd);
        return written;
    }
    case FileChange::Chmod: {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 &&
               chmod(path.c_str(), (st.st_mode ^ S_IXGRP) & 07777) == 0;
    }
    case FileChange::SaveOver: {
        // Written beside it and renamed over it, as editors save.
        const std::string next = path.substr(0, path.rfind('/')) + "/.saving";
        const int fd =
            open(next.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const std::string text = "saved over " + path.substr(path.rfind('/') + 1);
        const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
        close(fd);
        if (written && rename(next.c_str(), path.c_str()) == 0)
            return true;
        unlink(next.c_str());
        return false;
    }
    case FileChange::TouchOld:
    case FileChange::TouchNow: {
        timespec times[2] = {};
        for (timespec& t : times) {
            t.tv_sec = std::time(nullptr) - std::time_t{800} * 86400;
            if (how == FileChange::TouchNow)
                t.tv_nsec = UTIME_NOW;
        }
        return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
    }
    }
    return false;
}

// Every entry below dir, links not followed: path and kind.
void scan(const std::string& dir, std::map<std::string, char>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> subs;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        struct stat st;
        const std::string p = dir + "/" + n;
        if (lstat(p.c_str(), &st) != 0)
            continue;
        const char kind = S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : 'f';
        out[p] = kind;
        if (kind == 'd')
            subs.push_back(p);
    }
    closedir(d);
    for (const std::string& s : subs) {
        // A directory made unreadable is read anyway: the test is root or
        // owns it.
        struct stat st;
        if (stat(s.c_str(), &st) == 0 && !(st.st_mode & S_IRUSR)) {
            chmod(s.c_str(), st.st_mode | 0700);
            scan(s, out);
            chmod(s.c_str(), st.st_mode);
        } else {
            scan(s, out);
        }
    }
}

// Holds a run between two steps until the sequence lets it go on; a change
// to the tree may be waiting to be made at the next step, on the run's own
// thread.
class Stepper {
public:
    void hook() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_change) {
            auto change = std::move(m_change);
            m_change = nullptr;
            lock.unlock();
            change();
            lock.lock();
        }
        while (m_budget == 0 && !m_released) {
            m_waiting = true;
            m_changed.wait(lock);
        }
        m_waiting = false;
        if (m_budget > 0)
            --m_budget;
    }
    void grant(long steps) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_budget += steps;
        m_changed.notify_all();
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_budget = 0;
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Whether the run waits for the sequence; once released it never does,
    // even before its thread has woken up.
    bool held() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting && m_budget == 0 && !m_released;
    }
    void atNextStep(std::function<void()> change) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_change = std::move(change);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    long m_budget = 0;
    bool m_waiting = false, m_released = false;
    std::function<void()> m_change;
};

class Sequence;

// The message boxes: answers drawn from the action's own numbers; what
// the user confirmed goes into the model.
class RandomBoxes : public MessageBoxes {
public:
    explicit RandomBoxes(Sequence& s) : m_sequence(s), m_previous(setMessageBoxes(this)) {}
    ~RandomBoxes() override { setMessageBoxes(m_previous); }
    QMessageBox::StandardButton ask(const QString& text, QMessageBox::Icon type,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton,
                                    QMessageBox::StandardButton escapeResult) override;
    void showError(const QString& text) override {
        ask(text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
    }

    std::mt19937_64 rng;
    int open = 0;
    // Boxes shown but a run's failure questions.
    int shown = 0;

private:
    Sequence& m_sequence;
    MessageBoxes* m_previous;
};

class Sequence {
public:
    explicit Sequence(const std::vector<Action>& actions) : m_actions(actions), m_boxes(*this) {}

    // Runs the actions; the first broken promise, or nothing.
    std::string run();

    // Called by the boxes.
    void confirmed(const QByteArray& path);
    void confirmedList();
    void undoConfirmed() { m_undoConfirmed = true; }
    // Every box, after its answer: the deletion's questions against what
    // the list was built with and what it takes.
    void asked(const QString& text, QMessageBox::Icon icon, QMessageBox::StandardButton byDefault,
               QMessageBox::StandardButton answer);
    std::string& problem() { return m_problem; }

private:
    void build();
    void perform(const Action& a);
    void changeTree(std::uint32_t what, std::uint32_t where, bool onRunThread);
    bool settle(int timeoutMs = 20000);
    void check(const Action& a, bool wasBusy, const TestSupport::MainWindowControls& before);
    void fail(const std::string& why) {
        if (m_problem.empty())
            m_problem = why;
    }
    std::string startDir() const { return m_home.path("proj/start"); }
    std::string dirPath(std::uint32_t i) const {
        const std::string rel = kDirs[i % std::size(kDirs)];
        return rel.empty() ? startDir() : startDir() + "/" + rel;
    }

    const std::vector<Action>& m_actions;
    TestSupport::TempTree m_home;
    RandomBoxes m_boxes;
    TestSupport::RecordingPrinter m_printer;
    Stepper m_stepper;
    std::unique_ptr<MainWindow> m_window;
    std::string m_problem;

    // Dialogs a command opens are answered from their own event loop.
    QTimer m_modalCloser;
    bool m_printWhenOpen = false;
    std::map<std::string, char> m_tree, m_twin;
    // What the test itself took away from the tree, since the last check.
    std::mutex m_removedMutex;
    std::set<std::string> m_removedByTest;
    // What the user confirmed for the run going on: the directory the list
    // was built in, and the entry's path below it.
    std::set<std::pair<DirKey, std::string>> m_confirmed;
    // The entries selected when the run going on started as Delete
    // Selected: all that its question for every file confirms.
    std::optional<std::set<QByteArray>> m_selectedRun;
    // The work tree's repository; the paths its index tracks (as the test
    // put them there), and those it tracked when the action began.
    std::unique_ptr<TestSupport::GitRepo> m_repo, m_nested;
    std::set<std::string> m_tracked, m_trackedBefore;
    // Runs a git command on the tree: what it removes from a repository's
    // records (a lock, a shared index it replaced) is the test's doing.
    // Whether git succeeded.
    bool git(const TestSupport::GitRepo& repo, const std::vector<std::string>& args);
    // The directories of the last scan, by path.
    std::map<std::string, DirKey> m_dirs;
    void scanDirs();
    int m_swaps = 0;

    // Selects rows as a user does: a block, Shift+Down from a row, or rows
    // here and there; the list may be filling.
    void chooseRows(std::uint32_t how, std::uint32_t seed);
    // Puts back the files of the first tree that are gone, so that lists
    // have rows to select again; never through a link, never during a run.
    void restock();
    std::vector<QByteArray> listedPaths() const;
    std::set<QByteArray> selectedPaths() const;
    // The entries selected when the last action ended: rows that come in
    // while a list fills never join them.
    std::set<QByteArray> m_chosen;
    // A Remove From List given while no run went on: the list and the
    // selection it was given with.
    struct Removal {
        std::vector<QByteArray> before;
        std::set<QByteArray> chosen;
        int current;
    };
    std::optional<Removal> m_removal;

    // An Undo given while the last clean-up could be undone: the project
    // as it stood, and each recorded entry with what the trash held of it
    // (nothing once it was emptied from there) and whether its place was
    // free.
    struct UndoEntry {
        TrashedEntry entry;
        std::optional<std::map<std::string, std::string>> inTrash;
        bool placeFree;
    };
    struct UndoCheck {
        std::map<std::string, std::string> before;
        std::vector<UndoEntry> entries;
    };
    std::optional<UndoCheck> m_undo;
    bool m_undoConfirmed = false;
    void prepareUndo(const Action& a);
    void checkUndo(const Action& a);
    std::map<std::string, std::string> undoScope() const;

    // The filters as the window shows them: Include Subdirs, Older than,
    // Skip folders (as the patterns typed there), and whether files Git
    // tracks are spared.
    struct Filters {
        bool subdirs = true;
        int days = 0;
        QStringList skip;
        bool spare = false;
        bool operator==(const Filters& o) const {
            return subdirs == o.subdirs && days == o.days && skip == o.skip && spare == o.spare;
        }
        bool operator!=(const Filters& o) const { return !(*this == o); }
    };
    Filters shownFilters() const;
    // The filters as the deletion's questions word them, one by one and in
    // a line.
    static QStringList wordsOf(const Filters& f);
    static std::string words(const Filters& f);
    // The patterns last typed into Skip folders.
    QStringList m_skipShown;
    // A search started by the action going on: the filters shown and the
    // clock just before it. The list it builds takes them over once it
    // is handed over; until then the list's filters are unknown.
    std::optional<std::pair<Filters, std::int64_t>> m_searchStarting;
    std::optional<Filters> m_builtFilters;
    std::int64_t m_builtAfter = 0;   // nanoseconds, before the list's search began
    std::int64_t m_listBuiltAt = -1; // the session's moment of the list modelled
    // The path the test's own tree names path by, when it lies in the
    // project reached without a link on its way (a list may name it by
    // another); nothing otherwise.
    std::optional<std::string> ownPath(const std::string& path) const;

    // What the test changed since the list was built, while no run went on:
    // each file changed (its inode and bytes after the change, and the row
    // that listed it or the folder listed whole it lies in), folders
    // inside a folder listed whole whose entries changed, and the folders
    // listed whole that hold any of it.
    struct Edited {
        std::uint64_t inode;
        std::string bytes;
        QByteArray row;
    };
    std::map<std::string, Edited> m_edited;
    std::set<std::string> m_changedDirs, m_changedFolders;
    // Files the test wrote over itself (a new file on an old name): no
    // longer as it changed them.
    std::set<std::string> m_rewrittenByTest;
    void editListed(const Action& a);
    void writeIntoFolder(const Action& a);
    void watch(const std::string& path, const QByteArray& row);
    void changeSkip(const Action& a);

    // The deletion going on: the rows when it started and the entries it
    // takes, the filters shown, what was asked so far, and what the test
    // itself took away meanwhile.
    struct Deletion {
        std::set<QByteArray> rows;
        std::int64_t entries = 0;
        std::optional<Filters> shown;
        bool overallYes = false, brakeChecked = false, brakeAsked = false, brakeNo = false;
        bool informed = false, fileAsked = false;
        std::set<std::string> removedByTest;
    };
    std::optional<Deletion> m_deletion;
    bool brakeDue() const;
    void checkFilterNotice(const QString& text, bool question);
    // After each action: a new list, the brake's question, a deletion's end.
    void afterAction(const Action& a);
    void checkDeletionEnd(const Action& a);
};

// How often the sequences met what the list's rules do (a soak prints it).
struct Met {
    long edits = 0, kept = 0, brakes = 0, notices = 0;
} metSoFar;

QMessageBox::StandardButton RandomBoxes::ask(const QString& text, QMessageBox::Icon icon,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton,
                                             QMessageBox::StandardButton escapeResult) {
    if (open > 0)
        m_sequence.problem() = "a box was shown while another was open: " + text.toStdString();
    ++open;
    // A failure's question comes from the run: its lanes go on to the step
    // after the failing file while it is asked, so it may well come up
    // while the window handles the next command.
    if (!text.startsWith("Could not delete file: ") &&
        !text.startsWith("Could not move file to the trash: "))
        ++shown;
    if (std::getenv("VARNOLT_RANDOM_TRACE"))
        std::fprintf(stderr, "  box: %s\n", text.left(120).toUtf8().replace('\n', ' ').constData());
    // A real box runs an event loop of its own while it is open.
    QCoreApplication::processEvents();
    std::vector<QMessageBox::StandardButton> choices;
    const std::pair<QMessageBox::StandardButton, QMessageBox::StandardButton> all[] = {
        {QMessageBox::Yes, QMessageBox::Yes},
        {QMessageBox::No, QMessageBox::No},
        {QMessageBox::Ok, QMessageBox::Ok},
        {QMessageBox::Cancel, QMessageBox::Cancel},
        {QMessageBox::YesToAll, QMessageBox::YesToAll},
        {QMessageBox::NoToAll, QMessageBox::NoToAll}};
    for (const auto& [bit, result] : all)
        if (buttons & bit)
            choices.push_back(result);
    choices.push_back(escapeResult); // closing the box
    const QMessageBox::StandardButton answer = choices[rng() % choices.size()];
    // The lists of files the user says yes to.
    const bool overall = text.contains("Are you sure you want to delete files in the list") ||
                         text.contains("Are you sure you want to move files in the list") ||
                         text.contains("Are you sure you want to delete the selected files") ||
                         text.contains("Are you sure you want to move the selected files");
    const bool single = text.contains("Are you sure you want to delete this file") ||
                        text.contains("Are you sure you want to move this file");
    const bool folder = text.contains("Are you sure you want to delete this folder") ||
                        text.contains("Are you sure you want to move this folder");
    if (overall && answer == QMessageBox::Yes)
        m_sequence.confirmedList();
    if (text.startsWith("Put back ") && answer == QMessageBox::Yes)
        m_sequence.undoConfirmed();
    if ((single || folder) && answer == QMessageBox::YesToAll)
        m_sequence.confirmedList();
    if ((single || folder) && answer == QMessageBox::Yes) {
        const QString label = folder ? QStringLiteral("Folder: ") : QStringLiteral("File: ");
        const qsizetype from = text.indexOf(label) + label.size();
        const qsizetype to = text.lastIndexOf(" (");
        m_sequence.confirmed(text.mid(from, to - from).toUtf8());
    }
    m_sequence.asked(text, icon, defaultButton, answer);
    --open;
    return answer;
}

void Sequence::confirmed(const QByteArray& path) {
    const std::string start = m_window->session().startDir().toStdString() + "/";
    if (path.toStdString().compare(0, start.size(), start) != 0)
        fail("a question asked about a file outside the list's folder: " + path.toStdString());
    // The list is the entries of the directory it was built in, wherever
    // that directory is by now (its path may even lead elsewhere).
    const std::optional<DirIdentity>& root = m_window->session().facts().root;
    if (root)
        m_confirmed.insert({{root->device, root->inode}, path.toStdString().substr(start.size())});
    if (std::getenv("VARNOLT_RANDOM_TRACE"))
        std::fprintf(stderr, "  confirmed %s\n", path.constData());
}

QStringList Sequence::wordsOf(const Filters& f) {
    QStringList parts;
    parts << (f.subdirs ? QStringLiteral("with subfolders") : QStringLiteral("without subfolders"));
    parts << (f.days == 0   ? QStringLiteral("any age")
              : f.days == 1 ? QStringLiteral("older than 1 day")
                            : QStringLiteral("older than %1 days").arg(QLocale().toString(f.days)));
    parts << (f.skip.isEmpty() ? QStringLiteral("no skipped folders")
                               : QStringLiteral("skipping ") + f.skip.join(QStringLiteral(", ")));
    parts << (f.spare ? QStringLiteral("tracked files spared")
                      : QStringLiteral("tracked files not spared"));
    return parts;
}

std::string Sequence::words(const Filters& f) {
    return wordsOf(f).join(QStringLiteral(", ")).toStdString();
}

// The brake: a deletion that takes at least a hundred entries, and more
// than half of those the search met, is asked about a second time.
bool Sequence::brakeDue() const {
    const std::int64_t met = m_window->session().facts().met;
    return m_deletion && m_deletion->entries >= 100 && m_deletion->entries * 2 > met;
}

// A deletion's first words (its one question, or the box before the first
// file's) say which filters the list was built with that the window no
// longer shows, as built and as shown, in a line of their own before the
// question; and say nothing of the kind when the filters are the same.
void Sequence::checkFilterNotice(const QString& text, bool question) {
    if (!m_builtFilters || !m_deletion || !m_deletion->shown)
        return;
    const Filters& built = *m_builtFilters;
    const Filters& shown = *m_deletion->shown;
    const QStringList was = wordsOf(built), is = wordsOf(shown);
    QStringList wasDiffering, isDiffering;
    for (qsizetype i = 0; i < was.size(); ++i)
        if (was[i] != is[i]) {
            wasDiffering << was[i];
            isDiffering << is[i];
        }
    const QString expected = QStringLiteral("This list was built ") +
                             wasDiffering.join(QStringLiteral(", ")) +
                             QStringLiteral("; the window now shows ") +
                             isDiffering.join(QStringLiteral(", ")) + QLatin1Char('.');
    bool said = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (question && line.startsWith(QStringLiteral("Are you sure")))
            break;
        if (line.startsWith(QStringLiteral("This list was built ")) &&
            line.contains(QStringLiteral("; the window now shows "))) {
            said = true;
            if (line != expected)
                fail("a deletion's question says \"" + line.toStdString() + "\", not \"" +
                     expected.toStdString() + "\"");
        } else if (!said && !line.startsWith(QStringLiteral("This list was built in ")) &&
                   !line.startsWith(QStringLiteral("This list was built for "))) {
            // Only what else differs (the folder, the file type) comes
            // before it.
            if (shown != built)
                fail("a deletion's question does not start by saying that the list was built " +
                     words(built) + " and the window shows " + words(shown) + ": " +
                     text.left(300).toStdString());
            break;
        }
    }
    if (said && shown == built)
        fail("a deletion's question says the filters changed, and they did not: " +
             text.left(300).toStdString());
    if (said)
        ++metSoFar.notices;
}

void Sequence::asked(const QString& text, QMessageBox::Icon icon,
                     QMessageBox::StandardButton byDefault, QMessageBox::StandardButton answer) {
    if (!m_deletion || !m_window->session().isDeleting())
        return;
    Deletion& d = *m_deletion;
    const bool overall = text.contains("Are you sure you want to delete files in the list") ||
                         text.contains("Are you sure you want to move files in the list") ||
                         text.contains("Are you sure you want to delete the selected files") ||
                         text.contains("Are you sure you want to move the selected files");
    const bool file = text.contains("Are you sure you want to delete this") ||
                      text.contains("Are you sure you want to move this");
    const bool brake = text.contains("Most of this folder would go.");
    if (overall) {
        checkFilterNotice(text, true);
        d.overallYes = answer == QMessageBox::Yes;
    } else if (icon == QMessageBox::Information) {
        // What the user is told before the first file's question.
        checkFilterNotice(text, false);
        d.informed = true;
    } else if (brake) {
        ++metSoFar.brakes;
        d.brakeAsked = true;
        if (icon != QMessageBox::Warning || byDefault != QMessageBox::No)
            fail("the question on most of the tree is not a warning whose default is No");
        if (d.fileAsked)
            fail("most of the tree was asked about after a file's question");
        // "This takes N of the M entries the search met in ..."
        const QString first = text.section(QLatin1Char('\n'), 0, 0);
        QStringList numbers;
        for (const QString& word : first.split(QLatin1Char(' '))) {
            QString digits;
            for (const QChar ch : word)
                if (ch.isDigit())
                    digits += ch;
            if (!digits.isEmpty())
                numbers << digits;
        }
        const std::int64_t met = m_window->session().facts().met;
        if (numbers.size() < 2 || numbers[0].toLongLong() != d.entries ||
            numbers[1].toLongLong() != met)
            fail("the question on most of the tree says \"" + first.toStdString() +
                 "\", and the deletion takes " + std::to_string(d.entries) + " of " +
                 std::to_string(met));
        if (!brakeDue())
            fail("asked about most of the tree for " + std::to_string(d.entries) + " of " +
                 std::to_string(met) + " entries");
        // Without a yes nothing of the list goes.
        if (answer != QMessageBox::Yes) {
            d.brakeNo = true;
            m_confirmed.clear();
        }
    } else if (file) {
        if (!d.fileAsked) {
            d.fileAsked = true;
            if (brakeDue() && !d.brakeAsked)
                fail("files of " + std::to_string(d.entries) + " entries, most of the tree, " +
                     "were asked about one by one without the question on most of the tree");
            if (m_builtFilters && d.shown && *d.shown != *m_builtFilters && !d.informed)
                fail("the first file's question came without saying the list was built " +
                     words(*m_builtFilters));
        }
        if (d.brakeNo)
            fail("a file was asked about after the user said no to most of the tree");
    }
}

void Sequence::confirmedList() {
    if (m_selectedRun) {
        for (const QByteArray& path : *m_selectedRun)
            confirmed(path);
        return;
    }
    const ResultListModel& list = m_window->session().results();
    for (int i = 0; i < list.count(); ++i)
        confirmed(list.path(i));
}

void Sequence::build() {
    for (const char* dir : kDirs)
        for (const char* name : kNames) {
            const std::string rel = std::string(dir).empty() ? name : std::string(dir) + "/" + name;
            m_home.file("proj/start/" + rel, rel);
            m_home.file("twin/" + rel, rel);
            // Half the files are a year old: an age cut keeps them only.
            if (rel.size() % 2)
                for (const char* root : {"proj/start/", "twin/"})
                    m_home.setTime(root + rel, std::time(nullptr) - std::time_t{400} * 86400);
        }
    // A CMake build folder beside its sources' folder, and one configured
    // in the sources, which never goes whole.
    TestSupport::cmakeBuildFolder(m_home, "proj/start/d/e/build", "proj/start/d/e");
    m_home.file("proj/start/d/e/build/CMakeFiles/x.o");
    m_home.file("proj/start/a/CMakeLists.txt");
    m_home.file("proj/start/a/CMakeCache.txt");
    m_home.file("proj/start/.hidden/in.bak");
    m_home.setMode("proj/start/c/w.bak", 0444);
    m_home.setMode("proj/start/a/b/c.bak", 0444);
    m_home.link("proj/start/link.bak", "../../twin/c.bak");
    m_home.link("proj/start/a/dirlink", "../../../twin/d");
    m_home.file("proj/start/f/lone.dcu");
    m_home.file("proj/start/g/package.json");
    m_home.file("twin/g/package.json");
    m_home.setMode("proj/start/c/__pycache__/sub/s.bak", 0444);
    // Object files, bytecode and caches are what Git ignores here; some
    // of every kind of file are committed all the same.
    m_home.file("proj/start/.gitignore", "*.o\n*.pyc\n__pycache__/\nnode_modules/\n");
    m_repo = std::make_unique<TestSupport::GitRepo>(startDir());
    std::vector<std::string> tracked = {".gitignore"};
    for (size_t d = 0; d < std::size(kDirs); ++d)
        for (size_t n = 0; n < std::size(kNames); ++n)
            if ((d + n) % 5 == 0)
                tracked.push_back(std::string(kDirs[d]).empty()
                                      ? kNames[n]
                                      : std::string(kDirs[d]) + "/" + kNames[n]);
    m_repo->track(tracked);
    for (const std::string& rel : tracked)
        m_tracked.insert(startDir() + "/" + rel);
    // A repository nested in d, with files of its own in its index; the
    // files the outer index tracks there stay tracked by it.
    m_nested = std::make_unique<TestSupport::GitRepo>(startDir() + "/d");
    std::vector<std::string> own;
    for (size_t n = 0; n < std::size(kNames); n += 3)
        own.push_back(kNames[n]);
    m_nested->track(own);
    for (const std::string& rel : own)
        m_tracked.insert(startDir() + "/d/" + rel);
    // Another system's records, which nothing may touch either.
    m_home.file("proj/start/f/.hg/store/data/c.bak.i", "hg");
    m_home.file("proj/start/f/.hg/requires", "store\n");
    scan(m_home.path("proj"), m_tree);
    scan(m_home.path("twin"), m_twin);
    scanDirs();
}

bool Sequence::settle(int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        QCoreApplication::processEvents();
        const bool busy = m_window->session().isBusy();
        if (!busy || m_stepper.held()) {
            if (!busy)
                m_stepper.clear();
            return true;
        }
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void Sequence::changeTree(std::uint32_t what, std::uint32_t where, bool onRunThread) {
    const std::string dir = dirPath(where);
    const std::string name = kNames[(where / 8) % std::size(kNames)];
    const auto removed = [this](const std::string& path) {
        std::lock_guard<std::mutex> lock(m_removedMutex);
        std::map<std::string, char> below;
        scan(path, below);
        m_removedByTest.insert(path);
        for (const auto& entry : below)
            m_removedByTest.insert(entry.first);
    };
    // The test changes its own tree only, never through a link it made:
    // the folder that holds path must really be in the project.
    const auto own = [this](const std::string& path) {
        char real[PATH_MAX], proj[PATH_MAX];
        const std::string parent = path.substr(0, path.rfind('/'));
        return realpath(parent.c_str(), real) && realpath(m_home.path("proj").c_str(), proj) &&
               std::string(real).compare(0, std::strlen(proj), proj) == 0;
    };
    const auto change = [=] {
        if (!own(dir + "/" + name))
            return;
        switch (what % 9) {
        case 0: { // a new file, maybe where one was deleted (or over one)
            const std::string rel =
                dir.substr(m_home.root().size()) + "/new" + std::to_string(where % 7) + name;
            {
                std::lock_guard<std::mutex> lock(m_removedMutex);
                m_rewrittenByTest.insert(m_home.path(rel));
            }
            m_home.file(rel, "n");
            break;
        }
        case 1: // a file deleted
            removed(dir + "/" + name);
            unlink((dir + "/" + name).c_str());
            break;
        case 2: { // a directory swapped for a link to its twin outside
            const std::string sub =
                dirPath(1 + where % static_cast<std::uint32_t>(std::size(kDirs) - 1));
            struct stat st;
            if (!own(sub) || lstat(sub.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                break;
            removed(sub);
            const std::string aside = m_home.path("proj/aside" + std::to_string(m_swaps++));
            if (rename(sub.c_str(), aside.c_str()) != 0)
                break;
            const std::string rel = sub.substr(startDir().size() + 1);
            if (symlink(m_home.path("twin/" + rel).c_str(), sub.c_str()) != 0)
                break;
            break;
        }
        case 3: // a file made read-only, or writable again
            chmod((dir + "/" + name).c_str(), (where % 2) ? 0444 : 0644);
            break;
        case 4: // a directory that cannot be written, or read
            chmod(dir.c_str(), (where % 3) == 0 ? 0555 : (where % 3) == 1 ? 0311 : 0755);
            break;
        case 5: // the start directory itself renamed and put back
            if (where % 2) {
                removed(startDir());
                rename(startDir().c_str(),
                       m_home.path("proj/start-moved" + std::to_string(m_swaps++)).c_str());
                mkdir(startDir().c_str(), 0755);
                // Its repository went with it.
                std::lock_guard<std::mutex> lock(m_removedMutex);
                m_tracked.clear();
            }
            break;
        case 6: { // a file put in the index
            const std::string path = dir + "/" + name;
            struct stat st;
            if (dir.compare(0, startDir().size(), startDir()) != 0 ||
                lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                break;
            if (lstat((startDir() + "/.git").c_str(), &st) != 0)
                break; // the start directory was moved, and its repository
            // What lies in the nested repository goes in its index.
            const std::string nested = dirPath(4) + "/";
            const bool inNested = path.compare(0, nested.size(), nested) == 0 &&
                                  lstat((nested + ".git").c_str(), &st) == 0;
            const bool added =
                inNested ? git(*m_nested, {"add", "-f", "--", path.substr(nested.size())})
                         : git(*m_repo, {"add", "-f", "--", path.substr(startDir().size() + 1)});
            std::lock_guard<std::mutex> lock(m_removedMutex);
            if (added)
                m_tracked.insert(path);
            break;
        }
        case 7: // the index split, or joined again
        case 8: {
            struct stat st;
            const TestSupport::GitRepo& repo = where % 3 == 0 ? *m_nested : *m_repo;
            if (lstat((repo.workTree() + "/.git").c_str(), &st) != 0)
                break;
            git(repo, {"update-index", what % 9 == 7 ? "--split-index" : "--no-split-index"});
            break;
        }
        }
    };
    if (onRunThread)
        m_stepper.atNextStep(change);
    else
        change();
}

bool Sequence::git(const TestSupport::GitRepo& repo, const std::vector<std::string>& args) {
    std::map<std::string, char> before, after;
    scan(repo.workTree() + "/.git", before);
    int status = 0;
    TestSupport::git(repo.workTree(), args, std::string(), false, &status);
    scan(repo.workTree() + "/.git", after);
    std::lock_guard<std::mutex> lock(m_removedMutex);
    for (const auto& entry : before)
        if (!after.count(entry.first))
            m_removedByTest.insert(entry.first);
    return status == 0;
}

void Sequence::perform(const Action& a) {
    MainWindow& w = *m_window;
    const auto c = ui(w);
    m_boxes.rng.seed(a.answers);
    const auto key = [&](QWidget* target, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        if (!w.isActiveWindow())
            w.activateWindow();
        QTest::keyClick(target, k, m);
    };
    switch (a.kind) {
    case Kind::BuildList:
        switch (via(a.a)) {
        case 0:
            c.btnBuildList->click();
            break;
        case 1:
            key(&w, Qt::Key_B, Qt::AltModifier);
            break;
        case 2:
            c.mnuBuildList->trigger();
            break;
        case 3:
            c.fileMask1->setFocus();
            key(c.fileMask1, Qt::Key_Return);
            break;
        }
        break;
    case Kind::Cancel:
        switch (a.a % 3) {
        case 0:
            if (c.btnBuildList->text() == "&Cancel")
                c.btnBuildList->click();
            break;
        case 1:
            key(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Escape);
            break;
        case 2:
            key(&w, Qt::Key_C, Qt::AltModifier);
            break;
        }
        break;
    case Kind::DeleteAll:
        switch (via(a.a)) {
        case 0:
            if (c.btnDeleteFile->isVisibleTo(&w))
                c.btnDeleteFile->click();
            break;
        case 1:
            key(&w, Qt::Key_D, Qt::AltModifier);
            break;
        case 2:
            c.fileDelete->trigger();
            break;
        case 3:
            c.btnDeleteFile->setFocus();
            key(c.btnDeleteFile, Qt::Key_Return);
            break;
        }
        break;
    case Kind::Undo:
        prepareUndo(a);
        switch (via(a.a)) {
        case 0:
            if (c.btnUndo->isVisibleTo(&w))
                c.btnUndo->click();
            break;
        case 1:
            key(&w, Qt::Key_N, Qt::AltModifier);
            break;
        case 2:
            c.mnuUndoMoveToTrash->trigger();
            break;
        case 3:
            key(&w, Qt::Key_Z, Qt::ControlModifier);
            break;
        }
        break;
    case Kind::DeleteSelected: {
        // Half the time the rows chosen before (perhaps while the list
        // filled) are the ones deleted.
        if (a.b % 2 != 0)
            chooseRows(a.a / 3, a.b);
        const bool idle = !w.session().isBusy();
        const std::set<QByteArray> chosen = selectedPaths();
        switch (a.a % 3) {
        case 0:
            w.findChild<QMenu*>(QStringLiteral("listContextMenu"))->actions().at(1)->trigger();
            break;
        case 1:
            w.findChild<QAction*>(QStringLiteral("deleteSelectedAction"))->trigger();
            break;
        case 2:
            c.listBox1->setFocus();
            key(c.listBox1, Qt::Key_Delete, Qt::ShiftModifier);
            break;
        }
        if (idle && w.session().isDeleting())
            m_selectedRun = chosen;
        break;
    }
    case Kind::Select:
        chooseRows(a.a, a.b);
        break;
    case Kind::Restock:
        if (!w.session().isBusy())
            restock();
        break;
    case Kind::Remove: {
        // A third of the time the rows chosen before (perhaps while the
        // list filled) are the ones removed.
        if (a.b % 3 != 0)
            chooseRows(a.a / 4, a.b);
        m_removal.reset();
        if (!w.session().isBusy()) {
            const QModelIndex current = c.listBox1->selectionModel()->currentIndex();
            m_removal =
                Removal{listedPaths(), selectedPaths(), current.isValid() ? current.row() : -1};
        }
        switch (via(a.a)) {
        case 0:
            if (c.btnRemove->isVisibleTo(&w))
                c.btnRemove->click();
            break;
        case 1:
            key(&w, Qt::Key_R, Qt::AltModifier);
            break;
        case 2:
            c.fileRemove->trigger();
            break;
        case 3:
            c.listBox1->setFocus();
            key(c.listBox1, Qt::Key_Delete);
            break;
        }
        break;
    }
    case Kind::Print:
    case Kind::About:
        // Whatever opens is answered by the modal closer: printed or closed.
        m_printWhenOpen = a.b % 2;
        if (a.kind == Kind::About)
            c.helpAbout->trigger();
        else if (via(a.a) == 0 && c.btnPrint->isVisibleTo(&w))
            c.btnPrint->click();
        else if (via(a.a) == 1)
            key(&w, Qt::Key_P, Qt::AltModifier);
        else
            c.filePrint1->trigger();
        break;
    case Kind::ToggleTrash:
        c.mnuMoveToTrash->trigger();
        break;
    case Kind::ToggleConfirm:
        if (a.a % 2)
            c.chkConfirm->click();
        else
            key(c.chkConfirm, Qt::Key_Space);
        break;
    case Kind::ToggleSubdirs:
        if (a.a % 2)
            c.chkIncludeSubdirs->click();
        else
            key(&w, Qt::Key_S, Qt::AltModifier);
        break;
    case Kind::ToggleHints:
        c.mnuHints->trigger();
        break;
    case Kind::ToggleSpare:
        w.findChild<QAction*>(QStringLiteral("mnuSpareTracked"))->trigger();
        break;
    case Kind::ChangeDirectory:
        if (a.a % 2) {
            if (c.directoryListBox1->isEnabled())
                c.directoryListBox1->setDirectory(QByteArray::fromStdString(dirPath(a.b)));
        } else {
            c.directoryListBox1->setFocus();
            key(c.directoryListBox1, a.b % 2 ? Qt::Key_Down : Qt::Key_Up);
            key(c.directoryListBox1, Qt::Key_Return);
        }
        break;
    case Kind::ChangeFileType:
        if (c.fileMask1->isEnabled()) {
            const auto& kTypes = kChosenTypes;
            const int first = kTypes[a.b % std::size(kTypes)];
            if (a.a % 3 == 0) {
                // Several ticked at once: one list of them all (the one
                // that lists what Git ignores refuses company).
                std::vector<int> several{first};
                for (std::uint32_t k = 1 + a.a % 2, n = a.b; k > 0; --k, n /= 7)
                    several.push_back(kTypes[(n / 3) % std::size(kTypes)]);
                c.fileMask1->setChosen(several, first);
                emit c.fileMask1->choiceChanged();
            } else {
                c.fileMask1->setChosen({first}, first);
                emit c.fileMask1->activated(c.fileMask1->currentIndex());
            }
        } else {
            key(c.fileMask1, Qt::Key_Down);
        }
        break;
    case Kind::Key: {
        QWidget* controls[] = {c.fileMask1,     c.directoryListBox1, c.fileListBox1, c.chkConfirm,
                               c.btnDeleteFile, c.btnBuildList,      c.btnRemove,    c.btnPrint,
                               c.listBox1,      c.driveComboBox1,    c.edtPath};
        QWidget* target = controls[a.b % std::size(controls)];
        const Qt::Key keys[] = {Qt::Key_Delete, Qt::Key_Return, Qt::Key_Escape};
        target->setFocus();
        key(target->hasFocus() ? target : &w, keys[a.a % 3]);
        break;
    }
    case Kind::ChangeAge:
        // Any age, or older than a day (the year-old files), or than ten
        // years (nothing).
        if (c.spnOlderThan->isEnabled()) {
            static const int kDays[] = {0, 0, 1, 3650};
            c.spnOlderThan->setValue(kDays[a.b % std::size(kDays)]);
        }
        break;
    case Kind::HandOver:
        w.openDirectory(
            QByteArray::fromStdString(a.a % 5 == 0 ? m_home.path("proj/none") : dirPath(a.b)));
        break;
    case Kind::Step:
        m_stepper.grant(1 + a.a % 40);
        break;
    case Kind::Finish:
        m_stepper.grant(1000000);
        break;
    case Kind::ChangeTree:
        changeTree(a.a, a.b, false);
        break;
    case Kind::ChangeTreeDuringRun:
        changeTree(a.a, a.b, true);
        break;
    case Kind::EditListed:
        editListed(a);
        break;
    case Kind::WriteIntoFolder:
        writeIntoFolder(a);
        break;
    case Kind::ChangeSkip:
        changeSkip(a);
        break;
    }
}

void Sequence::restock() {
    char proj[PATH_MAX];
    if (!realpath(m_home.path("proj").c_str(), proj))
        return;
    for (size_t d = 0; d < std::size(kDirs); ++d) {
        const std::string dir = dirPath(static_cast<std::uint32_t>(d));
        // Only in folders reached without a link, inside the project: the
        // folder made and the one it is made in.
        const auto real = [&](const std::string& path) {
            char resolved[PATH_MAX];
            return realpath(path.c_str(), resolved) &&
                   std::string(resolved) == proj + path.substr(m_home.path("proj").size());
        };
        if (!real(dir.substr(0, dir.rfind('/'))))
            continue;
        mkdir(dir.c_str(), 0755);
        if (!real(dir))
            continue;
        for (const char* name : kNames) {
            const int fd = open((dir + "/" + name).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0)
                continue;
            const std::string text = std::string(kDirs[d]) + "/" + name;
            if (write(fd, text.data(), text.size()) < 0)
                std::perror("restock");
            close(fd);
        }
    }
}

std::optional<std::string> Sequence::ownPath(const std::string& path) const {
    const size_t slash = path.rfind('/');
    char real[PATH_MAX], proj[PATH_MAX];
    if (slash == std::string::npos || slash + 1 == path.size() ||
        !realpath(path.substr(0, slash).c_str(), real) ||
        !realpath(m_home.path("proj").c_str(), proj))
        return std::nullopt;
    const std::string in(real), top(proj);
    if (in.compare(0, top.size(), top) != 0 || (in.size() > top.size() && in[top.size()] != '/'))
        return std::nullopt;
    std::string own = m_home.path("proj") + in.substr(top.size()) + path.substr(slash);
    if (inVersionControlRecord(own.substr(m_home.root().size())))
        return std::nullopt;
    return own;
}

void Sequence::watch(const std::string& path, const QByteArray& row) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    m_edited[path] = Edited{std::uint64_t(st.st_ino), TestSupport::readAll(path), row};
    ++metSoFar.edits;
    if (std::getenv("VARNOLT_RANDOM_TRACE"))
        std::fprintf(stderr, "  changed %s (listed as %s)\n", path.c_str(), row.constData());
}

// A file of the list changed after Build List, one way or another.
void Sequence::editListed(const Action& a) {
    const CleanupSession& session = m_window->session();
    if (session.isBusy() || session.results().hasPlaceholder())
        return;
    std::vector<QByteArray> files;
    for (const QByteArray& row : listedPaths())
        if (!row.endsWith('/'))
            files.push_back(row);
    if (files.empty())
        return;
    const QByteArray row = files[a.b % files.size()];
    const std::optional<std::string> path = ownPath(row.toStdString());
    struct stat st;
    if (!path || lstat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !changeFile(*path, FileChange(a.a % kFileChanges)))
        return;
    watch(*path, row);
}

// A folder of the list, listed whole, written into after Build List: a
// new file in it or in a folder inside it, a file in it changed, or one
// taken out.
void Sequence::writeIntoFolder(const Action& a) {
    const CleanupSession& session = m_window->session();
    if (session.isBusy() || session.results().hasPlaceholder())
        return;
    std::vector<QByteArray> folders;
    for (const QByteArray& row : listedPaths())
        if (row.endsWith('/'))
            folders.push_back(row);
    if (folders.empty())
        return;
    const QByteArray row = folders[a.b % folders.size()];
    const std::optional<std::string> folder = ownPath(row.chopped(1).toStdString());
    struct stat st;
    if (!folder || lstat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    std::map<std::string, char> below;
    scan(*folder, below);
    std::vector<std::string> dirs{*folder}, files;
    for (const auto& [path, kind] : below) {
        if (inVersionControlRecord(path.substr(m_home.root().size())))
            continue;
        if (kind == 'd')
            dirs.push_back(path);
        else if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back(path);
    }
    std::string changed;
    if (a.a % 4 == 1 && !files.empty()) {
        // A file taken out of it: nothing to keep there, but the folder's
        // names changed.
        changed = files[(a.a / 4) % files.size()];
        {
            std::lock_guard<std::mutex> lock(m_removedMutex);
            m_removedByTest.insert(changed);
        }
        if (unlink(changed.c_str()) != 0)
            return;
        m_changedDirs.insert(changed.substr(0, changed.rfind('/')));
        m_changedFolders.insert(*folder);
        ++metSoFar.edits;
        if (std::getenv("VARNOLT_RANDOM_TRACE"))
            std::fprintf(stderr, "  took out %s (listed as %s)\n", changed.c_str(),
                         row.constData());
        return;
    }
    if (a.a % 4 != 0 && !files.empty()) {
        changed = files[(a.a / 4) % files.size()];
        const FileChange how = FileChange((a.b / 7) % kFileChanges);
        if (!changeFile(changed, how))
            return;
        // Saved over, its folder's names changed too.
        if (how == FileChange::SaveOver)
            m_changedDirs.insert(changed.substr(0, changed.rfind('/')));
    } else {
        const std::string dir = dirs[(a.a / 4) % dirs.size()];
        changed = dir + "/late" + kNames[(a.b / 7) % std::size(kNames)];
        const int fd =
            open(changed.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        m_changedDirs.insert(dir);
        const bool written = write(fd, "late", 4) == 4;
        close(fd);
        if (!written)
            return;
    }
    m_changedFolders.insert(*folder);
    watch(changed, row);
}

// Skip folders as typed, and the folder patterns that gives.
struct SkipText {
    const char* typed;
    std::vector<const char*> patterns;
};
const SkipText kSkipTexts[] = {{"", {}},
                               {"b", {"b"}},
                               {"__pycache__", {"__pycache__"}},
                               {" e; g/", {"e", "g"}},
                               {"c*", {"c*"}},
                               {"node_modules;a", {"node_modules", "a"}}};

void Sequence::changeSkip(const Action& a) {
    MainWindow& w = *m_window;
    QLineEdit* edit = w.findChild<QLineEdit*>(QStringLiteral("edtExclude"));
    if (!w.isActiveWindow())
        w.activateWindow();
    // By its mnemonic, or a click into it.
    if (a.a % 2)
        QTest::keyClick(&w, Qt::Key_K, Qt::AltModifier);
    else
        edit->setFocus();
    if (!edit->isEnabled())
        return;
    const SkipText& skip = kSkipTexts[a.b % std::size(kSkipTexts)];
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromLatin1(skip.typed));
    if (edit->text() != QString::fromLatin1(skip.typed))
        fail("after " + describe(a) + ": Skip folders shows \"" + edit->text().toStdString() +
             "\", not what was typed");
    m_skipShown.clear();
    for (const char* pattern : skip.patterns)
        m_skipShown << QString::fromLatin1(pattern);
}

Sequence::Filters Sequence::shownFilters() const {
    const auto c = ui(*m_window);
    return Filters{c.chkIncludeSubdirs->isChecked(), c.spnOlderThan->value(), m_skipShown,
                   m_window->findChild<QAction*>(QStringLiteral("mnuSpareTracked"))->isChecked()};
}

std::vector<QByteArray> Sequence::listedPaths() const {
    std::vector<QByteArray> out;
    const ResultListModel& results = m_window->session().results();
    for (int row = 0; row < results.count(); ++row)
        out.push_back(results.path(row));
    return out;
}

std::set<QByteArray> Sequence::selectedPaths() const {
    std::set<QByteArray> out;
    const ResultListModel& results = m_window->session().results();
    if (results.hasPlaceholder())
        return out;
    for (const QModelIndex& index : ui(*m_window).listBox1->selectionModel()->selectedRows())
        out.insert(results.path(index.row()));
    return out;
}

void Sequence::chooseRows(std::uint32_t how, std::uint32_t seed) {
    MainWindow& w = *m_window;
    ResultListView* list = ui(w).listBox1;
    const int rows = w.session().results().count();
    if (rows == 0 || !list->isEnabled() || w.session().results().hasPlaceholder())
        return;
    std::mt19937_64 pick(seed);
    const auto any = [&] { return static_cast<int>(pick() % static_cast<std::uint64_t>(rows)); };
    const auto at = [&](int row) { return list->model()->index(row, 0); };
    QItemSelectionModel* selection = list->selectionModel();
    const auto rowsFlag = QItemSelectionModel::Rows;
    switch (how % 3) {
    case 0: {
        // A click on one row and a Shift+click a few rows further.
        const int first = any();
        const int last = std::min(rows - 1, first + static_cast<int>(pick() % 5));
        selection->select(QItemSelection(at(first), at(last)),
                          QItemSelectionModel::ClearAndSelect | rowsFlag);
        selection->setCurrentIndex(at(last), QItemSelectionModel::NoUpdate);
        break;
    }
    case 1:
        // A row, then Shift+Down from the keyboard.
        if (!w.isActiveWindow())
            w.activateWindow();
        list->setFocus();
        selection->setCurrentIndex(at(any()), QItemSelectionModel::ClearAndSelect | rowsFlag);
        for (int n = static_cast<int>(pick() % 4); n > 0; --n)
            QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        break;
    default:
        // Rows here and there, as Ctrl+clicks pick them.
        selection->clearSelection();
        for (int n = 1 + static_cast<int>(pick() % 3); n > 0; --n) {
            const QModelIndex row = at(any());
            selection->setCurrentIndex(row, QItemSelectionModel::Select | rowsFlag);
        }
        break;
    }
}

void Sequence::check(const Action& a, bool wasBusy, const TestSupport::MainWindowControls& c) {
    if (a.kind == Kind::Undo)
        checkUndo(a);
    // Rows that join a filling list or a run's end never become selected:
    // what is selected now is what was, less the rows that went.
    const std::set<QByteArray> chosen = selectedPaths();
    if (!isCommand(a.kind))
        for (const QByteArray& path : chosen)
            if (!m_chosen.count(path))
                fail("after " + describe(a) + ": " + path.toStdString() +
                     " became selected, and the user never chose it");
    m_chosen = chosen;
    // Remove From List takes out the rows the user selected, those and no
    // others, and the row after the current one becomes current.
    if (a.kind == Kind::Remove && m_removal) {
        const Removal& r = *m_removal;
        const std::vector<QByteArray> after = listedPaths();
        if (after != r.before) {
            std::vector<QByteArray> expected;
            int next = -1;
            for (size_t row = 0; row < r.before.size(); ++row) {
                if (r.chosen.count(r.before[row]))
                    continue;
                if (next < 0 && static_cast<int>(row) >= r.current)
                    next = static_cast<int>(expected.size());
                expected.push_back(r.before[row]);
            }
            if (after != expected)
                fail("after " + describe(a) + ": the list lost " +
                     std::to_string(r.before.size() - after.size()) + " rows, where " +
                     std::to_string(r.chosen.size()) + " were selected");
            else if (!after.empty() && r.current >= 0) {
                if (next < 0)
                    next = static_cast<int>(after.size()) - 1;
                const QModelIndex current = c.listBox1->selectionModel()->currentIndex();
                if (!current.isValid() || current.row() != next)
                    fail("after " + describe(a) + ": row " +
                         std::to_string(current.isValid() ? current.row() : -1) +
                         " is current, not the row after the removed ones (" +
                         std::to_string(next) + ")");
            }
        }
        m_removal.reset();
    }
    std::map<std::string, char> now;
    scan(m_home.path("proj"), now);
    std::set<std::string> byTest, rewritten;
    {
        std::lock_guard<std::mutex> lock(m_removedMutex);
        byTest.swap(m_removedByTest);
        rewritten.swap(m_rewrittenByTest);
    }
    if (m_deletion)
        m_deletion->removedByTest.insert(byTest.begin(), byTest.end());
    // A file gone from where it was must have been confirmed as an entry of
    // a directory it was in, or be inside a directory that was confirmed
    // as a whole ("x/", an entry of a directory above it); within a folder,
    // by an entry inside it.
    const auto confirmedWithin = [this](const std::string& path, const std::string& within) {
        const auto inside = [&within](std::string entry) {
            if (!entry.empty() && entry.back() == '/')
                entry.pop_back();
            return within.empty() || (entry.size() > within.size() + 1 &&
                                      entry.compare(0, within.size() + 1, within + "/") == 0);
        };
        for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
             slash = path.rfind('/', slash - 1)) {
            const auto dir = m_dirs.find(path.substr(0, slash));
            if (dir == m_dirs.end())
                continue;
            const std::string rest = path.substr(slash + 1);
            if (m_confirmed.count({dir->second, rest}) && inside(dir->first + "/" + rest))
                return true;
            for (size_t end = rest.find('/'); end != std::string::npos;
                 end = rest.find('/', end + 1))
                if (m_confirmed.count({dir->second, rest.substr(0, end + 1)}) &&
                    inside(dir->first + "/" + rest.substr(0, end + 1)))
                    return true;
        }
        return false;
    };
    const auto confirmed = [&](const std::string& path) {
        return confirmedWithin(path, std::string());
    };
    // Whether the test itself took path away (or a folder it was in).
    const auto takenByTest = [&byTest](std::string path) {
        for (; !path.empty(); path = path.substr(0, path.rfind('/')))
            if (byTest.count(path))
                return true;
        return false;
    };
    for (auto it = m_edited.begin(); it != m_edited.end();)
        it = takenByTest(it->first) || rewritten.count(it->first) ? m_edited.erase(it) : ++it;
    for (std::set<std::string>* dirs : {&m_changedDirs, &m_changedFolders})
        for (auto it = dirs->begin(); it != dirs->end();)
            it = takenByTest(*it) ? dirs->erase(it) : ++it;
    // What changed after Build List stays as it was changed, whatever was
    // confirmed: the list's rules keep it.
    for (const auto& [path, edited] : m_edited) {
        const std::string what = "after " + describe(a) + ": " + path +
                                 ", changed after Build List (listed as " +
                                 edited.row.toStdString() + "),";
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            fail(what + " is gone");
        else if (!S_ISREG(st.st_mode) || std::uint64_t(st.st_ino) != edited.inode)
            fail(what + " was replaced");
        else if (TestSupport::readAll(path) != edited.bytes)
            fail(what + " is not as it was");
    }
    // A folder inside one listed whole whose names changed keeps everything
    // in it; moved to the trash, a folder listed whole that holds any change
    // stays whole. Only an entry of the list inside it may go.
    const bool toTrash = ui(*m_window).mnuMoveToTrash->isChecked();
    const auto keptInside = [&](const std::string& path) -> std::string {
        for (const std::string& dir : m_changedDirs)
            if (path.compare(0, dir.size() + 1, dir + "/") == 0 && !confirmedWithin(path, dir))
                return dir + " (its names changed after Build List)";
        if (toTrash)
            for (const std::string& folder : m_changedFolders)
                if (path.compare(0, folder.size() + 1, folder + "/") == 0 &&
                    !confirmedWithin(path, folder))
                    return folder + " (moved to the trash whole, and changed after Build List)";
        return std::string();
    };
    const bool spare =
        m_window->findChild<QAction*>(QStringLiteral("mnuSpareTracked"))->isChecked();
    for (const auto& [path, kind] : m_tree) {
        if (now.count(path) || byTest.count(path) || kind == 'd')
            continue;
        if (!confirmed(path))
            fail("after " + describe(a) + ": " + path + " is gone, and nobody confirmed it");
        if (spare && m_trackedBefore.count(path))
            fail("after " + describe(a) + ": " + path +
                 " is gone, though Git tracked it and tracked files were spared");
        if (inVersionControlRecord(path.substr(m_home.root().size())))
            fail("after " + describe(a) + ": " + path +
                 " is gone, and it is in version control's records");
        if (const std::string folder = keptInside(path); !folder.empty())
            fail("after " + describe(a) + ": " + path + " is gone, and it was in " + folder);
    }
    m_tree.swap(now);
    std::map<std::string, char> twin;
    scan(m_home.path("twin"), twin);
    // An Undo (given by whatever key reached its button) puts entries back
    // where they were, in the twin tree where a folder of the project had
    // moved there: what comes back there is no change.
    if (m_undoConfirmed)
        for (const auto& entry : twin)
            m_twin.insert(entry);
    m_undoConfirmed = false;
    // A folder gone whole was confirmed as "name/".
    for (auto it = m_twin.begin(); it != m_twin.end();)
        it = !twin.count(it->first) && confirmed(it->second == 'd' ? it->first + "/" : it->first)
                 ? m_twin.erase(it)
                 : ++it;
    if (twin != m_twin) {
        std::string what;
        for (const auto& entry : m_twin)
            if (!twin.count(entry.first))
                what += " " + entry.first + " is gone;";
        for (const auto& entry : twin)
            if (!m_twin.count(entry.first))
                what += " " + entry.first + " is new;";
        fail("after " + describe(a) + ": the twin tree outside changed:" + what);
    }
    scanDirs();
    (void)wasBusy;
}

void Sequence::afterAction(const Action& a) {
    const CleanupSession& session = m_window->session();
    // A new list: what changed before its search began is no change to it.
    if (!session.isBusy() && session.facts().builtAt != m_listBuiltAt) {
        m_listBuiltAt = session.facts().builtAt;
        m_edited.clear();
        m_changedDirs.clear();
        m_changedFolders.clear();
        m_builtFilters.reset();
        if (m_searchStarting) {
            m_builtFilters = m_searchStarting->first;
            m_builtAfter = m_searchStarting->second;
            const ListFilters& kept = session.facts().filters;
            const Filters recorded{kept.includeSubdirs, kept.olderThanDays, kept.exclude,
                                   kept.spareTracked};
            if (recorded != *m_builtFilters)
                fail("after " + describe(a) + ": the list was built " + words(recorded) +
                     ", and the window showed " + words(*m_builtFilters));
        }
        m_searchStarting.reset();
    }
    if (!m_deletion)
        return;
    // The question on most of the tree follows a yes to the one question
    // at once.
    if (m_deletion->overallYes && !m_deletion->brakeChecked) {
        m_deletion->brakeChecked = true;
        if (brakeDue() && !m_deletion->brakeAsked)
            fail("after " + describe(a) + ": a deletion of " + std::to_string(m_deletion->entries) +
                 " of the " + std::to_string(session.facts().met) +
                 " entries the search met went on without the question on most of the tree");
    }
    if (!session.isBusy()) {
        checkDeletionEnd(a);
        m_deletion.reset();
    }
}

// Once a deletion ended, what the list's rules kept is named under the list,
// stays in the list and on the disk, and was kept for a reason that holds:
// changed after Build List, newer than the age the list was built with
// (never the age shown now), or in a folder the list's own Skip folders
// name.
void Sequence::checkDeletionEnd(const Action& a) {
    const CleanupSession& session = m_window->session();
    const auto c = ui(*m_window);
    const QString details = c.lblOutcome->toolTip();
    const std::vector<QByteArray> rows = listedPaths();
    const auto listed = [&rows](const QByteArray& path) {
        for (const QByteArray& row : rows)
            if (row == path || row == path + '/' || (row.endsWith('/') && path.startsWith(row)))
                return true;
        return false;
    };
    const auto byTest = [this](std::string path) {
        for (; !path.empty(); path = path.substr(0, path.rfind('/')))
            if (m_deletion->removedByTest.count(path))
                return true;
        return false;
    };
    const std::string start = session.startDir().toStdString() + "/";
    int judged = 0;
    for (const KeptEntry& kept : session.keptEntries()) {
        ++metSoFar.kept;
        std::string path = kept.path.toStdString();
        const std::string what =
            "after " + describe(a) + ": " + path + ", kept (" + errorText(kept.reason) + "),";
        if (!details.contains(QStringLiteral("kept ") + QString::fromUtf8(kept.path) +
                              QStringLiteral(": ")))
            fail(what + " is not named under the list");
        if (!listed(kept.path))
            fail(what + " left the list");
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        struct stat st;
        const bool there = lstat(path.c_str(), &st) == 0;
        if (!there && !byTest(path))
            fail(what + " is gone");
        const bool judge = kept.reason == Errc::ChangedSinceListed ||
                           kept.reason == Errc::NewerNow || kept.reason == Errc::NoLongerListed;
        if (!judge)
            continue;
        ++judged;
        if (!m_builtFilters || !there || byTest(path))
            continue;
        if (kept.reason == Errc::ChangedSinceListed && nanosOf(st.st_ctim) <= m_builtAfter)
            fail(what + " and it has not changed since Build List");
        if (kept.reason == Errc::NewerNow &&
            (m_builtFilters->days == 0 ||
             st.st_mtim.tv_sec <
                 m_builtAfter / 1000000000 - std::int64_t{m_builtFilters->days} * 86400))
            fail(what + " and the list was built " + words(*m_builtFilters));
        if (kept.reason == Errc::NoLongerListed && kept.path.back() != '/' &&
            path.compare(0, start.size(), start) == 0) {
            // Only the list's own Skip folders leave out a file of it.
            bool skipped = false;
            const std::string rel = path.substr(start.size());
            for (size_t from = 0, slash; (slash = rel.find('/', from)) != std::string::npos;
                 from = slash + 1)
                for (const QString& pattern : m_builtFilters->skip)
                    skipped = skipped || fnmatch(pattern.toUtf8().constData(),
                                                 rel.substr(from, slash - from).c_str(), 0) == 0;
            if (!skipped)
                fail(what + " and the list was built " + words(*m_builtFilters));
        }
    }
    // A file changed after Build List stays in the list, or the folder
    // listed whole it is in does.
    for (const auto& [path, edited] : m_edited)
        if (m_deletion->rows.count(edited.row) && !listed(edited.row))
            fail("after " + describe(a) + ": " + edited.row.toStdString() + " left the list, and " +
                 path + " changed after Build List");
    const QString said = QStringLiteral("; %1 kept (changed since the list was built)").arg(judged);
    if ((judged > 0) != c.lblOutcome->text().contains(said))
        fail("after " + describe(a) + ": " + std::to_string(judged) +
             " entries were kept by the list's rules, and the summary says \"" +
             c.lblOutcome->text().toStdString() + "\"");
}

// Every entry below root by its path: its kind and, for a file, its
// contents; for a link, its target.
std::map<std::string, std::string> contentsBelow(const std::string& root) {
    std::map<std::string, char> kinds;
    std::map<std::string, std::string> out;
    struct stat st;
    if (lstat(root.c_str(), &st) != 0)
        return out;
    if (!S_ISDIR(st.st_mode))
        kinds[root] = S_ISLNK(st.st_mode) ? 'l' : 'f';
    else
        scan(root, kinds);
    for (const auto& [path, kind] : kinds) {
        std::string facts(1, kind);
        if (kind == 'f') {
            facts += TestSupport::readAll(path);
        } else if (kind == 'l') {
            char target[4096];
            const ssize_t n = readlink(path.c_str(), target, sizeof target);
            facts.append(target, n > 0 ? size_t(n) : 0);
        }
        out[path.substr(root.size())] = facts;
    }
    return out;
}

// The project and the twin tree beside it, by their whole paths.
std::map<std::string, std::string> Sequence::undoScope() const {
    std::map<std::string, std::string> out;
    for (const char* tree : {"proj", "twin"})
        for (auto& [rel, facts] : contentsBelow(m_home.path(tree)))
            out[m_home.path(tree) + rel] = facts;
    return out;
}

void Sequence::prepareUndo(const Action& a) {
    m_undo.reset();
    m_undoConfirmed = false;
    if (m_window->session().isBusy())
        return;
    std::error_code error;
    const UndoRecord record = UndoRecord::load(m_window->session().undoRecordPath(), error);
    if (error || !record.canUndo())
        return;
    // Meanwhile, as a user might: one entry emptied from the trash, or its
    // place taken by a new file.
    const TrashedEntry& meddled = record.entries[a.b % record.entries.size()];
    struct stat st;
    if (a.b % 5 == 0) {
        std::filesystem::remove_all(meddled.trashDir + "/files/" + meddled.name);
        std::filesystem::remove(meddled.trashDir + "/info/" + meddled.name + ".trashinfo");
    } else if (a.b % 5 == 1 && lstat(meddled.originalPath.c_str(), &st) != 0) {
        const std::string folder = meddled.originalPath.substr(0, meddled.originalPath.rfind('/'));
        std::filesystem::create_directories(folder);
        // A folder's place taken by a folder: the tree stays one the other
        // actions can work in.
        if (meddled.directory)
            std::filesystem::create_directory(meddled.originalPath);
        else
            std::ofstream(meddled.originalPath) << "taken meanwhile";
    }
    UndoCheck u;
    u.before = undoScope();
    for (const TrashedEntry& e : record.entries) {
        UndoEntry ue{e, std::nullopt, lstat(e.originalPath.c_str(), &st) != 0};
        const std::string trashed = e.trashDir + "/files/" + e.name;
        if (lstat(trashed.c_str(), &st) == 0 && std::uint64_t(st.st_dev) == e.device &&
            std::uint64_t(st.st_ino) == e.inode)
            ue.inTrash = contentsBelow(trashed);
        u.entries.push_back(std::move(ue));
    }
    m_undo = std::move(u);
}

// After Undo the project is what it was before, with every entry still in
// the trash and free to come back put back whole, byte for byte; whatever
// took an entry's place meanwhile is untouched and the entry stays in the
// trash. Without the user's yes, nothing changes.
void Sequence::checkUndo(const Action& a) {
    if (!m_undo)
        return;
    const UndoCheck u = std::move(*m_undo);
    m_undo.reset();
    if (std::getenv("VARNOLT_RANDOM_TRACE")) {
        const RestoreOutcome& r = m_window->session().lastRestore();
        std::fprintf(stderr, "  undo: %d back, %zu not:", r.restored, r.notRestored.size());
        for (const NotRestored& n : r.notRestored)
            std::fprintf(stderr, " %s (%d, %s)", n.entry.originalPath.c_str(), int(n.problem),
                         n.error.message().c_str());
        std::fprintf(stderr, "\n");
        for (const UndoEntry& e : u.entries) {
            struct stat st;
            std::fprintf(stderr, "  entry %s in trash %d free %d now %d\n",
                         e.entry.originalPath.c_str(), e.inTrash ? int(e.inTrash->size()) : -1,
                         e.placeFree, lstat(e.entry.originalPath.c_str(), &st) == 0);
        }
    }
    std::map<std::string, std::string> expected = u.before;
    for (const UndoEntry& e : u.entries) {
        const std::string trashed = e.entry.trashDir + "/files/" + e.entry.name;
        const bool back = m_undoConfirmed && e.inTrash && e.placeFree;
        if (back) {
            for (const auto& [rel, facts] : *e.inTrash)
                expected[e.entry.originalPath + rel] = facts;
            // A folder comes back itself, with what it holds.
            if (e.entry.directory)
                expected[e.entry.originalPath] = "d";
            // A folder on the way that was gone is made again.
            for (size_t slash = e.entry.originalPath.rfind('/');
                 slash != std::string::npos && slash > m_home.path("proj").size();
                 slash = e.entry.originalPath.rfind('/', slash - 1))
                expected.emplace(e.entry.originalPath.substr(0, slash), "d");
            if (contentsBelow(trashed).size() > 0)
                fail("after " + describe(a) + ": " + e.entry.originalPath +
                     " came back, and is still in the trash");
        } else if (e.inTrash && contentsBelow(trashed) != *e.inTrash) {
            fail("after " + describe(a) + ": " + e.entry.originalPath +
                 " did not come back, and its copy in the trash changed");
        }
    }
    const std::map<std::string, std::string> now = undoScope();
    // An entry goes back where it was, every link resolved: into the twin
    // tree where a folder of the project had moved there.
    m_twin.clear();
    scan(m_home.path("twin"), m_twin);
    if (now != expected) {
        std::string what;
        for (const auto& [path, facts] : expected)
            if (!now.count(path) || now.at(path) != facts)
                what += " " + path + (now.count(path) ? " differs;" : " is missing;");
        for (const auto& [path, facts] : now)
            if (!expected.count(path))
                what += " " + path + " is new;";
        fail("after " + describe(a) + (m_undoConfirmed ? ", answered yes" : ", not confirmed") +
             ": the project is not what it was before the clean-up:" + what.substr(0, 600));
    }
}

void Sequence::scanDirs() {
    m_dirs.clear();
    for (const std::string& top : {m_home.path("proj"), m_home.path("twin")}) {
        m_dirs[top] = keyOf(top);
        std::map<std::string, char> all;
        scan(top, all);
        for (const auto& [path, kind] : all)
            if (kind == 'd')
                m_dirs[path] = keyOf(path);
    }
}

std::string Sequence::run() {
    build();
    {
        std::ofstream ini(m_home.path("varnolt.INI"));
        ini << "[FileMask]\nIndex=3\nBuiltIn=15\n[Options]\nConfirmOnDelete=0\n"
            << "[FileTypes]\nType1=Hidden files and folders|.*;.*/\n"
            << "Type2=Records|.git;.git/;.GIT/;.g*/;.hg/;.git/@*.bak\n"
            << "Type3=Nearly everything|*[!~]\n";
    }
    const std::string cwd = startDir();
    char before[4096];
    if (!getcwd(before, sizeof before))
        before[0] = 0;
    if (chdir(cwd.c_str()) != 0)
        return "cannot enter " + cwd;
    m_window = std::make_unique<MainWindow>(QString::fromStdString(m_home.path("varnolt.INI")));
    if (before[0] && chdir(before) != 0)
        return "cannot go back";
    MainWindow& w = *m_window;
    // Qt's own tester watches the result list: a change that breaks the
    // model's contract ends the test.
    auto tester = std::make_unique<QAbstractItemModelTester>(
        &w.session().results(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    w.session().setStepHook([this] { m_stepper.hook(); });
    QObject::connect(&m_modalCloser, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        auto* ok = modal->findChild<QPushButton*>(QStringLiteral("btnOK"));
        if (m_printWhenOpen && ok)
            ok->click();
        else
            modal->close();
    });
    m_modalCloser.start(5);
    const bool trace = std::getenv("VARNOLT_RANDOM_TRACE") != nullptr;
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        return "the window never became active";
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(m_home.path("data")));
    for (const Action& action : m_actions) {
        const auto c = ui(w);
        const bool busy = w.session().isBusy();
        // Nothing can be deleted without a run; a new run starts with
        // nothing confirmed.
        if (!busy) {
            m_confirmed.clear();
            m_selectedRun.reset();
        }
        struct Inputs {
            int type;
            QByteArray dir;
            bool subdirs, confirm, trash, hints, spare;
            int days;
            QString skip;
            bool operator!=(const Inputs& o) const {
                return type != o.type || dir != o.dir || subdirs != o.subdirs ||
                       confirm != o.confirm || trash != o.trash || hints != o.hints ||
                       spare != o.spare || days != o.days || skip != o.skip;
            }
        };
        QLineEdit* skip = w.findChild<QLineEdit*>(QStringLiteral("edtExclude"));
        QAction* spare = w.findChild<QAction*>(QStringLiteral("mnuSpareTracked"));
        const auto inputs = [&] {
            return Inputs{c.fileMask1->currentType(),
                          c.directoryListBox1->directory(),
                          c.chkIncludeSubdirs->isChecked(),
                          c.chkConfirm->isChecked(),
                          c.mnuMoveToTrash->isChecked(),
                          w.showsHints(),
                          spare->isChecked(),
                          c.spnOlderThan->value(),
                          skip->text()};
        };
        const Inputs was = inputs();
        const int boxesBefore = m_boxes.shown;
        {
            std::lock_guard<std::mutex> lock(m_removedMutex);
            m_trackedBefore = m_tracked;
        }
        // What a search or a deletion this action starts is measured by.
        std::vector<QByteArray> rowsBefore;
        if (!busy && !w.session().results().hasPlaceholder())
            rowsBefore = listedPaths();
        const Filters filtersBefore = shownFilters();
        const std::int64_t startedAt = nanosNow();
        if (trace)
            std::fprintf(stderr, "%s%s\n", describe(action).c_str(), busy ? " (busy)" : "");
        perform(action);
        if (!busy && w.session().isSearching())
            m_searchStarting = std::make_pair(filtersBefore, startedAt);
        if (!busy && w.session().isDeleting()) {
            m_deletion = Deletion{};
            m_deletion->rows.insert(rowsBefore.begin(), rowsBefore.end());
            m_deletion->entries = static_cast<std::int64_t>(m_selectedRun ? m_selectedRun->size()
                                                                          : rowsBefore.size());
            m_deletion->shown = shownFilters();
        }
        if (!settle())
            fail("after " + describe(action) + ": the window never came to rest");
        // The user of this test never searches outside the project: back
        // to the start when the keys led above it.
        const std::string proj = m_home.path("proj");
        if (c.directoryListBox1->directory().toStdString().compare(0, proj.size(), proj) != 0 &&
            !w.session().isBusy())
            c.directoryListBox1->setDirectory(QByteArray::fromStdString(startDir()));
        const bool command = isCommand(action.kind);
        if (busy && command) {
            const Inputs is = inputs();
            const auto flags = [](const Inputs& i) {
                return std::to_string(i.subdirs) + std::to_string(i.confirm) +
                       std::to_string(i.trash) + std::to_string(i.hints) + std::to_string(i.spare);
            };
            if (is != was)
                fail("during a run, " + describe(action) + " changed what the window shows: type " +
                     std::to_string(was.type) + " to " + std::to_string(is.type) + ", folder " +
                     was.dir.toStdString() + " to " + is.dir.toStdString() +
                     ", subdirs/confirm/trash/hints/spare " + flags(was) + " to " + flags(is) +
                     ", older than " + std::to_string(was.days) + " to " + std::to_string(is.days) +
                     ", skip \"" + was.skip.toStdString() + "\" to \"" + is.skip.toStdString() +
                     "\"");
            if (m_boxes.shown != boxesBefore)
                fail("during a run, " + describe(action) + " asked something");
            if (!w.session().isBusy())
                fail("during a run, " + describe(action) + " ended the run");
        }
        check(action, busy, c);
        afterAction(action);
        if (!m_problem.empty())
            break;
    }
    // The end: whatever runs goes to its end, its questions answered.
    m_stepper.release();
    if (!settle(60000))
        fail("at the end: the run never ended");
    check({Kind::Finish, 0, 0, 0}, false, ui(w));
    afterAction({Kind::Finish, 0, 0, 0});
    w.session().setStepHook(nullptr);
    m_modalCloser.stop();
    tester.reset();
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Leave nothing the temporary tree cannot remove.
    std::map<std::string, char> all;
    scan(m_home.path("proj"), all);
    for (const auto& [path, kind] : all)
        if (kind == 'd')
            chmod(path.c_str(), 0755);
    return m_problem;
}

std::string runActions(const std::vector<Action>& actions) {
    Sequence s(actions);
    return s.run();
}

// Drops actions while the sequence still fails: chunks first, then one by
// one.
std::vector<Action> shrink(std::vector<Action> actions, int maxTries) {
    int tries = 0;
    for (size_t chunk = actions.size() / 2; chunk >= 1 && tries < maxTries; chunk /= 2) {
        for (size_t at = 0; at + chunk <= actions.size() && tries < maxTries;) {
            std::vector<Action> shorter = actions;
            shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(at),
                          shorter.begin() + static_cast<std::ptrdiff_t>(at + chunk));
            ++tries;
            if (!runActions(shorter).empty())
                actions.swap(shorter);
            else
                at += chunk;
        }
        if (chunk == 1)
            break;
    }
    return actions;
}

// The fixed set of sequences in parts, each a test of its own that takes
// well under its time limit; the seeds run are the same as in one piece.
constexpr int kParts = 6;
#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers a sequence takes several times as long: one in each
// of the first parts.
constexpr int kRunsPerPart = 1;
constexpr int kPartsRun = 3;
#else
constexpr int kRunsPerPart = 3;
constexpr int kPartsRun = kParts;
#endif

class RandomUse : public ::testing::TestWithParam<int> {};

TEST_P(RandomUse, NothingIsDeletedThatTheUserDidNotConfirm) {
    const int part = GetParam();
    const char* runsVar = std::getenv("VARNOLT_RANDOM_RUNS");
    const char* seedVar = std::getenv("VARNOLT_RANDOM_SEED");
    const char* replay = std::getenv("VARNOLT_RANDOM_REPLAY");
    // A soak or a replay asked for by hand runs once, in the first part.
    if ((runsVar || seedVar || replay) && part != 0)
        GTEST_SKIP() << "VARNOLT_RANDOM_* runs in part 0";
    if (replay) {
        const std::string problem = runActions(parse(replay));
        EXPECT_EQ(problem, "");
        return;
    }
    if (!runsVar && !seedVar && part >= kPartsRun)
        GTEST_SKIP() << "a shorter set under the sanitizers";
    const int runs = runsVar ? std::atoi(runsVar) : kRunsPerPart;
    const std::uint64_t first = seedVar ? std::strtoull(seedVar, nullptr, 10)
                                        : 1 + static_cast<std::uint64_t>(part * kRunsPerPart);
    long actions = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int r = 0; r < runs; ++r) {
        const std::uint64_t seed = first + static_cast<std::uint64_t>(r);
        const std::vector<Action> sequence = generate(seed);
        actions += static_cast<long>(sequence.size());
        const std::string problem = runActions(sequence);
        if (problem.empty())
            continue;
        const std::vector<Action> shortest = shrink(sequence, 300);
        std::string text = "seed " + std::to_string(seed) + ": " + problem + "\nshortest (" +
                           std::to_string(shortest.size()) + " actions, replay with " +
                           "VARNOLT_RANDOM_SEED=" + std::to_string(seed) +
                           " VARNOLT_RANDOM_RUNS=1):";
        for (const Action& a : shortest)
            text += "\n  " + describe(a);
        text += "\nits failure: " + runActions(shortest);
        ADD_FAILURE() << text;
        return;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d sequences, %ld actions in %.1f s; %ld changes after Build List, %ld entries "
                "kept by the list's rules, %ld questions on most of the tree, %ld notices of "
                "changed filters\n",
                runs, actions, seconds, metSoFar.edits, metSoFar.kept, metSoFar.brakes,
                metSoFar.notices);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomUse, ::testing::Range(0, kParts));

} // namespace
