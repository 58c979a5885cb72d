// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system rules that deletion relies on: what a deletion may reach,
// the companion test of the Match rule, and directories opened below a root.

#include "deletion/filedeleter.h"
#include "errors.h"
#include "filesystem.h"
#include "support/ownfilesystem.h"
#include "support/temptree.h"
#include "support/unprivileged.h"

#include <atomic>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::exists;
using TestSupport::openDescriptors;
using TestSupport::TempTree;
using Varnolt::FileDeleter;
using Varnolt::RootDir;

namespace {

// A folder's removal on the deleter's thread alone, and with helpers added
// after every directory emptied, as while every removal waits on the disk.
enum class Removal { Alone, WithHelpers };
// Every FileDeleter test loops over this list, so each removal is checked on the deleter's thread
// alone and again with helpers.
constexpr Removal kRemovals[] = {Removal::Alone, Removal::WithHelpers};
// Holds the thread budget that apply hands to a deleter by address. For Removal::Alone, apply
// leaves the deleter untouched.
struct RemovalThreads {
    // A cap of 6. ALargeFolderRemovedOnSeveralThreads checks that the budget's peak stays within
    // it.
    Varnolt::ThreadBudget budget{6};
    void apply(FileDeleter& deleter, Removal how) {
        // The policy is built from Sign::Waits with a zero duration and a zero ratio. This is the
        // setting the enum's comment describes: helpers are added after every directory emptied.
        if (how == Removal::WithHelpers)
            deleter.setThreadBudget(&budget,
                                    Varnolt::WaitPolicy{Varnolt::WaitPolicy::Sign::Waits,
                                                        std::chrono::microseconds(0), 0.0});
    }
};

// The directory at path, which the test expects to be there.
RootDir openRoot(const std::string& path, RootDir::Access mode) {
    // Starts cleared, so any value left after the call comes from RootDir::open.
    std::error_code error;
    RootDir root = RootDir::open(path, mode, error);
    // EXPECT_FALSE records a failure without stopping the test, so the caller still gets whatever
    // RootDir::open returned.
    EXPECT_FALSE(error) << path << ": " << error.message();
    return root;
}

TEST(FileDeleter, WorksInADirectoryThatCanBeWrittenButNotRead) {
    // The check runs as a user whom permissions bind, in a tree it can reach.
    TempTree t;
    // The temporary root is opened to everyone so that the user in runUnprivileged can create
    // "locked" inside it.
    chmod(t.root().c_str(), 0777);
    // Each failing step returns its own code (10 to 14), so a nonzero result tells which step
    // failed.
    const int result = TestSupport::runUnprivileged([&] {
        const std::string locked = t.path("locked");
        const std::string file = locked + "/a.bak";
        if (mkdir(locked.c_str(), 0755) != 0)
            return 10;
        FILE* out = std::fopen(file.c_str(), "w");
        if (!out)
            return 11;
        std::fclose(out);
        // Mode 0300 gives write and search but no read. The directory cannot be listed, but a name
        // inside it can still be unlinked.
        if (chmod(locked.c_str(), 0300) != 0)
            return 12;
        const RootDir root = openRoot(t.root(), RootDir::ForChanging);
        FileDeleter deleter(root);
        const std::error_code r = deleter.remove(file);
        // The mode is restored before the result is checked, on every path out, so that TempTree
        // can list and remove the directory afterwards.
        chmod(locked.c_str(), 0755);
        if (r) {
            std::fprintf(stderr, "delete in a 0300 directory: %s\n", r.message().c_str());
            return 13;
        }
        // Success needs both parts: no error from remove, and the file really gone.
        return exists(file) ? 14 : 0;
    });
    EXPECT_EQ(result, 0);
}

TEST(FileDeleter, RefusesWhatIsNotOneListedFileInsideTheRoot) {
    // The link's target lives in a separate tree, so removing through the link could only reach it
    // by following the link.
    TempTree outside;
    outside.file("target.bak");
    TempTree t;
    t.file("start/dir.bak/inner");
    t.file("start/ro.bak");
    t.setMode("start/ro.bak", 0444);
    t.link("start/link.bak", outside.path("target.bak"));
    // Inside the temporary tree but beside "start", the directory opened as the root below. It is
    // therefore outside what the deleter may reach.
    t.file("other.bak");
    const RootDir root = openRoot(t.path("start"), RootDir::ForChanging);
    FileDeleter deleter(root);
    const struct {
        const char* name;
        std::string path;
        std::error_code error;
        // Whether the path is expected to be absent after the call. "a file gone" never existed,
        // so it counts as gone even though remove reports an error.
        bool gone;
    } rows[] = {
        {"a directory", t.path("start/dir.bak"), std::make_error_code(std::errc::is_a_directory),
         false},
        {"a read-only file", t.path("start/ro.bak"), Varnolt::Errc::MarkedReadOnly, false},
        {"a file gone", t.path("start/missing.bak"),
         std::make_error_code(std::errc::no_such_file_or_directory), true},
        {"a path outside the root", t.path("other.bak"), Varnolt::Errc::OutsideFolder, false},
        {"the root itself", t.path("start"), Varnolt::Errc::OutsideFolder, false},
        {"a link, removed itself", t.path("start/link.bak"), {}, true},
    };
    // Each row checks both the error code and whether the path is still there. A refusal must
    // therefore leave its target in place.
    for (const auto& row : rows) {
        EXPECT_EQ(deleter.remove(row.path), row.error) << row.name;
        EXPECT_EQ(exists(row.path), !row.gone) << row.name;
    }
    // Removing "start/link.bak" took only the link. The file it pointed to is untouched.
    EXPECT_TRUE(exists(outside.path("target.bak")));
}

// The kinds of entry the companion test places beside a unit.
enum class Stands { File, Dir, LinkToFile, LinkToDir, BrokenLink };

TEST(FileDeleter, FailuresNameTheirRealCause) {
    TempTree outside;
    outside.file("sub/x.bak");
    TempTree t;
    // Opened to everyone for the unprivileged part at the end of this test.
    chmod(t.root().c_str(), 0777);
    for (const char* n : {"gone.bak", "dir.bak", "sub/x.bak"})
        t.file(std::string("start/") + n);
    // The deleter is made before the tree is changed. The changes below therefore happen after the
    // root was opened, and the deleter must find them itself.
    const RootDir root = openRoot(t.path("start"), RootDir::ForChanging);
    FileDeleter deleter(root);
    // The three changes are: gone.bak removed, dir.bak replaced by a directory of the same name,
    // and start/sub moved away and replaced by a link to outside/sub, which holds its own x.bak.
    unlink(t.path("start/gone.bak").c_str());
    unlink(t.path("start/dir.bak").c_str());
    t.dir("start/dir.bak");
    rename(t.path("start/sub").c_str(), t.path("sub.old").c_str());
    t.link("start/sub", outside.path("sub"));
    const struct {
        const char* name;
        std::string path;
        const char* reason;
    } rows[] = {
        {"vanished", t.path("start/gone.bak"), "It no longer exists."},
        {"turned into a directory", t.path("start/dir.bak"), "It is now a directory."},
        {"its folder swapped for a link", t.path("start/sub/x.bak"),
         "A folder on its path has been replaced (by a link or a file)."},
    };
    for (const auto& row : rows) {
        const std::error_code code = deleter.remove(row.path);
        // deleteFailureReason turns each error code into the sentence the row expects.
        EXPECT_EQ(Varnolt::deleteFailureReason(code), row.reason) << row.name;
    }
    // The x.bak reached through the swapped-in link survives. The deletion did not follow the link
    // out of the root.
    EXPECT_TRUE(exists(outside.path("sub/x.bak")));
    // A code with no sentence of its own comes back as the system's message for it.
    EXPECT_EQ(Varnolt::deleteFailureReason(std::make_error_code(std::errc::no_space_on_device)),
              "No space left on device.")
        << "anything else in the system's words";

    // A folder the user may not write, checked as a user whom permissions bind.
    const int result = TestSupport::runUnprivileged([&] {
        const std::string folder = t.path("locked");
        if (mkdir(folder.c_str(), 0755) != 0)
            return 10;
        FILE* out = std::fopen((folder + "/a.bak").c_str(), "w");
        if (!out)
            return 11;
        std::fclose(out);
        // Mode 0555 leaves the folder readable but not writable, so a.bak inside it cannot be
        // unlinked.
        chmod(folder.c_str(), 0555);
        const RootDir r = openRoot(t.root(), RootDir::ForChanging);
        FileDeleter d(r);
        const std::string reason = Varnolt::deleteFailureReason(d.remove(folder + "/a.bak"));
        // Restored before the reason is compared, so the cleanup can remove the folder whatever
        // the outcome.
        chmod(folder.c_str(), 0755);
        if (reason != "Its folder is write-protected.") {
            std::fprintf(stderr, "reason: %s\n", reason.c_str());
            return 12;
        }
        return 0;
    });
    EXPECT_EQ(result, 0);
}

TEST(FileDeleter, CompanionsByTheirNamesInUpperCase) {
    using S = Stands;
    TempTree t;
    // The file that the LinkToFile rows point to.
    t.file("target.pas");
    const struct {
        const char* name;
        const char* companion; // what stands beside the unit, or nullptr
        Stands kind;
        const char* looked; // the companion name the Match rule asks for
        bool found;
    } rows[] = {
        {"same case", "unit.PAS", S::File, "unit.PAS", true},
        {"other case", "UNIT.pas", S::File, "unit.PAS", true},
        {"accented letters in other case", "\xc3\x89MILE.PAS", S::File, "\xc3\xa9mile.PAS", true},
        {"the Kelvin sign is not K", "\xe2\x84\xaaIT.PAS", S::File, "kit.PAS", false},
        {"the long s is not s", "\xc5\xbfUN.PAS", S::File, "sun.PAS", false},
        {"a directory", "dir.pas", S::Dir, "dir.PAS", false},
        {"a hidden file", ".hid.pas", S::File, ".hid.PAS", false},
        {"a link to a file", "linked.pas", S::LinkToFile, "linked.PAS", true},
        {"a link to a directory", "ldir.pas", S::LinkToDir, "ldir.PAS", false},
        {"a broken link", "broken.pas", S::BrokenLink, "broken.PAS", false},
        {"nothing there", nullptr, S::File, "none.PAS", false},
    };
    for (const auto& row : rows) {
        // Each row gets its own directory named after the row. The companions therefore never
        // meet, and each holds a unit x.dcu beside the companion.
        const std::string dir = std::string("start/") + row.name + "/";
        t.file(dir + "x.dcu");
        if (row.companion) {
            const std::string c = dir + row.companion;
            switch (row.kind) {
            case S::File:
                t.file(c);
                break;
            case S::Dir:
                t.dir(c);
                break;
            case S::LinkToFile:
                t.link(c, t.path("target.pas"));
                break;
            case S::LinkToDir:
                // Links to the tree's own root, which is a directory.
                t.link(c, t.root());
                break;
            case S::BrokenLink:
                // Points at a name that is never created, so the link is broken.
                t.link(c, t.path("missing.pas"));
                break;
            }
        }
    }
    const RootDir root = openRoot(t.path("start"), RootDir::ForChanging);
    FileDeleter deleter(root);
    for (const auto& row : rows) {
        // hasCompanion is given the full path and the name asked for. Per the rows, a file, or a
        // link to a file, whose name matches in another case counts. A directory, a link to a
        // directory, a broken link and a hidden file do not.
        const std::string path = t.path(std::string("start/") + row.name + "/" + row.looked);
        EXPECT_EQ(deleter.hasCompanion(path, row.looked), row.found) << row.name;
    }
}

// Paths as the program and the system read them: ExpandFileName's text
// rules, and ".." after a link as the system follows it.
// A directory listed whole goes bottom up from its own descriptor, links
// inside removed themselves; only the directory the search summed up.
TEST(FileDeleter, RemovesADirectoryListedWholeOnlyWhileItIsTheOneListed) {
    for (const Removal how : kRemovals) {
        SCOPED_TRACE(how == Removal::Alone ? "alone" : "with helpers");
        // A fresh budget for each mode, so peaks and helpers from one pass do not carry into the
        // next.
        RemovalThreads threads;
        using Varnolt::DirIdentity;
        TempTree outside;
        // One byte. It is not counted in freed below, since only the link to it is removed.
        outside.file("keep/precious", "p");
        outside.file("other/x");
        TempTree t;
        // Four bytes, then two in the next file. Together they are the 4 + 2 in the expected freed
        // total.
        t.file("start/a/__pycache__/m.pyc", "1234");
        t.file("start/a/__pycache__/sub/deeper/n.pyc", "12");
        t.dir("start/a/__pycache__/empty");
        t.link("start/a/__pycache__/to-outside", outside.path("keep"));
        t.link("start/a/__pycache__/sub/to-file", outside.path("keep/precious"));
        t.file("start/b/__pycache__/x.pyc");
        t.file("start/c/__pycache__/y.pyc");
        t.file("start/a/beside.py");
        // Opens the directory, takes its DirIdentity from the descriptor, and lets UniqueFd close
        // it. The result stands for what the search recorded.
        const auto identity = [&](const std::string& rel) {
            const Varnolt::UniqueFd fd(::open(t.path(rel).c_str(), O_RDONLY | O_DIRECTORY));
            return DirIdentity::of(fd.get());
        };
        // Taken before any swap, so b and c name the directories that are later moved away.
        const DirIdentity a = identity("start/a/__pycache__"), b = identity("start/b/__pycache__"),
                          c = identity("start/c/__pycache__");
        // After the search: b swapped for a link to a directory outside, c for
        // another directory of the same name.
        ASSERT_EQ(rename(t.path("start/b/__pycache__").c_str(), t.path("b.old").c_str()), 0);
        t.link("start/b/__pycache__", outside.path("other"));
        // After this rename, start/c/__pycache__ is created anew holding new.pyc. It is a
        // different directory with the same name.
        ASSERT_EQ(rename(t.path("start/c/__pycache__").c_str(), t.path("c.old").c_str()), 0);
        t.file("start/c/__pycache__/new.pyc");

        const RootDir root = openRoot(t.path("start"), RootDir::ForChanging);
        FileDeleter deleter(root);
        threads.apply(deleter, how);
        std::int64_t freed = 0;
        std::string failedAt;
        // The trailing slash marks a directory listed whole. A no-error result here also means the
        // whole of __pycache__ was taken.
        EXPECT_FALSE(deleter.remove(t.path("start/a/__pycache__/"), &freed, &a, &failedAt));
        EXPECT_FALSE(exists(t.path("start/a/__pycache__")));
        EXPECT_TRUE(exists(t.path("start/a/beside.py")));
        // Bytes of the two files, 4 + 2, plus each link's own size. On a symbolic link, lstat
        // reports the length of its target path. The empty directory and the directories
        // themselves add nothing.
        EXPECT_EQ(freed, 4 + 2 + std::int64_t(outside.path("keep").size()) +
                             std::int64_t(outside.path("keep/precious").size()));
        EXPECT_TRUE(failedAt.empty());
        // The link to outside/keep/precious was removed without touching the file it pointed to.
        EXPECT_TRUE(exists(outside.path("keep/precious"))) << "links inside are removed themselves";

        const struct {
            const char* name;
            std::string path;
            const DirIdentity* expected;
            std::string survivor;
        } refused[] = {
            {"swapped for a link", "start/b/__pycache__/", &b, outside.path("other/x")},
            {"swapped for another directory", "start/c/__pycache__/", &c,
             t.path("start/c/__pycache__/new.pyc")},
            {"without the search's identity", "start/c/__pycache__/", nullptr,
             t.path("start/c/__pycache__/new.pyc")},
        };
        // All three rows must be refused with FolderReplaced. This includes a call with no
        // identity at all, even though c's replacement is an ordinary directory inside the root.
        for (const auto& r : refused) {
            EXPECT_EQ(deleter.remove(t.path(r.path), nullptr, r.expected),
                      Varnolt::Errc::FolderReplaced)
                << r.name;
            // Each survivor shows nothing was removed. For b this is outside/other/x, reached
            // through the link, which must never be deleted.
            EXPECT_TRUE(exists(r.survivor)) << r.name;
        }
    }
}

// A large folder goes on several threads as it does on one: all of it,
// its bytes counted once; what may not go stops it and stays, byte for
// byte, with its path named.
TEST(FileDeleter, ALargeFolderRemovedOnSeveralThreads) {
    using Varnolt::DirIdentity;
    // Builds 80 packages. Package p has p % 6 + 1 nested levels, and each level holds two files of
    // p + f + 1 bytes. For example, p = 5 gives six levels of 6 + 7 bytes, so 78 bytes. Altogether
    // there are 552 files. The returned total is what freed must equal.
    const auto build = [](TempTree& t) {
        std::int64_t bytes = 0;
        t.file("start/package.json");
        for (int p = 0; p < 80; ++p) {
            std::string dir = "start/node_modules/pkg" + std::to_string(p);
            for (int level = 0; level < p % 6 + 1; ++level) {
                dir += "/l" + std::to_string(level);
                for (int f = 0; f < 2; ++f) {
                    const std::string content(static_cast<size_t>(p + f + 1), 'y');
                    t.file(dir + "/f" + std::to_string(f), content);
                    bytes += std::int64_t(content.size());
                }
            }
        }
        return bytes;
    };
    // Identity of the directory open at path. The descriptor is closed when the lambda returns.
    const auto identity = [](const std::string& path) {
        const Varnolt::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY));
        return DirIdentity::of(fd.get());
    };
    const struct {
        const char* name;
        // Runs after the tree is built. It adds what must stop the removal, or nothing.
        std::function<void(TempTree&)> spoil;
        std::error_code error;
        std::string failedAt, kept;
    } cases[] = {
        {"all of it", [](TempTree&) {}, {}, "", ""},
        {"a repository come since the search",
         [](TempTree& t) { t.file("start/node_modules/pkg29/l0/l1/l2/l3/l4/.git/HEAD", "ref\n"); },
         Varnolt::Errc::VersionControlRecords, "start/node_modules/pkg29/l0/l1/l2/l3/l4/.git",
         "start/node_modules/pkg29/l0/l1/l2/l3/l4/.git/HEAD"},
        {"a file marked read-only",
         [](TempTree& t) {
             // pkg50 has 50 % 6 + 1 = 3 levels, so l0/l1 exists to hold the read-only file.
             t.file("start/node_modules/pkg50/l0/l1/ro", "r");
             t.setMode("start/node_modules/pkg50/l0/l1/ro", 0444);
         },
         Varnolt::Errc::MarkedReadOnly, "start/node_modules/pkg50/l0/l1/ro",
         "start/node_modules/pkg50/l0/l1/ro"},
    };
    for (const auto& c : cases) {
        for (const Removal how : kRemovals) {
            SCOPED_TRACE(std::string(c.name) + (how == Removal::Alone ? ", alone" : ", helpers"));
            TempTree t;
            // Opened to everyone for the same reasons as in the other tests of this file.
            chmod(t.root().c_str(), 0777);
            const std::int64_t bytes = build(t);
            c.spoil(t);
            // The kept file's content is read before the removal, so it can be compared byte for
            // byte afterwards.
            const std::string kept = c.kept.empty() ? "" : TestSupport::readAll(t.path(c.kept));
            const DirIdentity modules = identity(t.path("start/node_modules"));
            const RootDir root = openRoot(t.path("start"), RootDir::ForChanging);
            FileDeleter deleter(root);
            RemovalThreads threads;
            threads.apply(deleter, how);
            std::int64_t freed = 0;
            std::string failedAt;
            EXPECT_EQ(deleter.remove(t.path("start/node_modules/"), &freed, &modules, &failedAt),
                      c.error);
            EXPECT_TRUE(exists(t.path("start/package.json")));
            // With no error, everything under node_modules goes and each byte counts once. With an
            // error, failedAt names the spoiled path and the kept file is unchanged.
            if (!c.error) {
                EXPECT_FALSE(exists(t.path("start/node_modules")));
                EXPECT_EQ(freed, bytes);
                EXPECT_EQ(failedAt, "");
            } else {
                EXPECT_EQ(failedAt, t.path(c.failedAt));
                EXPECT_EQ(TestSupport::readAll(t.path(c.kept)), kept);
            }
            if (how == Removal::WithHelpers) {
                // A peak above zero shows the helpers really ran. The upper bound is the budget's
                // cap of 6.
                EXPECT_GT(threads.budget.peak(), 0) << "helpers were added";
                EXPECT_LE(threads.budget.peak(), 6);
            }
            // Back to 0644 so the read-only file does not hinder TempTree's cleanup. The .git case
            // goes through it too, which does no harm.
            if (c.kept.size())
                t.setMode(c.kept, 0644);
        }
    }
}

// Cancel, pressed while a folder listed whole is being removed, stops it
// between two of its folders, alone and with helpers: the removal says it
// was cancelled, and what it had not reached is still there.
TEST(FileDeleter, CancelStopsAFolderPartWay) {
    // Presses Cancel once the removal has passed over some files.
    struct CancelAfter : Varnolt::RemovalCheck {
        // Mutable because inside is const. It counts down once per inside call.
        mutable std::atomic<int> left{0};
        std::atomic<bool>* cancel = nullptr;
        // Lets every entry through, so only the cancel flag stops the removal.
        std::error_code entry(int, std::string_view, bool, const struct stat&) const override {
            return {};
        }
        std::error_code inside(const struct stat&) const override {
            // fetch_sub returns the value before the decrement, so Cancel is pressed on call
            // number left. With left 25, that is the 25th call. With left 0, the count only goes
            // negative, and only the flag's initial value cancels.
            if (left.fetch_sub(1) == 1)
                cancel->store(true);
            return {};
        }
    };
    for (const Removal how : kRemovals) {
        for (const int after : {0, 1, 25}) {
            SCOPED_TRACE((how == Removal::Alone ? "alone, after " : "helpers, after ") +
                         std::to_string(after));
            TempTree t;
            int files = 0;
            // 20 packages with 3 files each, so files ends at 60. Level 0 gets an empty name,
            // making "p0//f", that is p0/f. Level 1 is p0/ll/f and level 2 is p0/llll/f, so the
            // two are siblings, not nested.
            for (int p = 0; p < 20; ++p)
                for (int level = 0; level < 3; ++level, ++files)
                    t.file("start/node_modules/p" + std::to_string(p) + "/" +
                               std::string(size_t(level) * 2, 'l') + "/f",
                           "x");
            // The identity of node_modules is taken from this descriptor before the removal
            // begins.
            const Varnolt::UniqueFd listed(
                ::open(t.path("start/node_modules").c_str(), O_RDONLY | O_DIRECTORY));
            const Varnolt::DirIdentity modules = Varnolt::DirIdentity::of(listed.get());
            // With after 0 the removal starts already cancelled.
            std::atomic<bool> cancel{after == 0};
            CancelAfter check;
            check.left = after;
            check.cancel = &cancel;
            const RootDir root = openRoot(t.path("start"), RootDir::ForChanging);
            FileDeleter deleter(root);
            RemovalThreads threads;
            threads.apply(deleter, how);
            // The check and the flag are set before remove, so the first inside call already
            // counts.
            deleter.setCheck(&check);
            deleter.setCancel(&cancel);
            EXPECT_EQ(deleter.remove(t.path("start/node_modules/"), nullptr, &modules),
                      std::make_error_code(std::errc::operation_canceled));
            int left = 0;
            for (int p = 0; p < 20; ++p)
                for (int level = 0; level < 3; ++level)
                    left += exists(t.path("start/node_modules/p" + std::to_string(p) + "/" +
                                          std::string(size_t(level) * 2, 'l') + "/f"));
            // At least one of the 60 files is still there.
            EXPECT_GT(left, 0) << "the rest stays";
            if (after == 0) {
                // Cancelled before starting, the removal takes none of the 60 files.
                EXPECT_EQ(left, files) << "nothing goes once cancelled";
            }
        }
    }
}

// A failure inside stops that directory where it happened: the path is
// named and what is not yet removed stays.
TEST(FileDeleter, AFailureInsideADirectoryStopsItThere) {
    for (const Removal how : kRemovals) {
        SCOPED_TRACE(how == Removal::Alone ? "alone" : "with helpers");
        RemovalThreads threads;
        using Varnolt::DirIdentity;
        TempTree t;
        // Opened to everyone for the unprivileged part below.
        chmod(t.root().c_str(), 0777);
        t.file("start/cache/a/ro.pyc");
        // The read-only file is what stops the removal. later.pyc sits beside it.
        t.setMode("start/cache/a/ro.pyc", 0444);
        t.file("start/cache/a/later.pyc");
        const auto identity = [&](const std::string& rel) {
            const Varnolt::UniqueFd fd(::open(t.path(rel).c_str(), O_RDONLY | O_DIRECTORY));
            return DirIdentity::of(fd.get());
        };
        const DirIdentity cache = identity("start/cache");
        const RootDir root = openRoot(t.path("start"), RootDir::ForChanging);
        FileDeleter deleter(root);
        threads.apply(deleter, how);
        std::string failedAt;
        // The error is MarkedReadOnly. failedAt names the exact file, and both that file and the
        // cache directory are still there.
        EXPECT_EQ(deleter.remove(t.path("start/cache/"), nullptr, &cache, &failedAt),
                  Varnolt::Errc::MarkedReadOnly);
        EXPECT_EQ(failedAt, t.path("start/cache/a/ro.pyc"));
        EXPECT_TRUE(exists(t.path("start/cache/a/ro.pyc")));
        EXPECT_TRUE(exists(t.path("start/cache")));

        // A folder inside that the user may not write, as a user whom
        // permissions bind.
        t.setMode("start/cache/a/ro.pyc", 0644);
        // As an unprivileged user, builds locked/cache/inner/x.pyc and makes inner non-writable.
        // The cache directory is listed whole with its identity taken before the chmod.
        const int result = TestSupport::runUnprivileged([&] {
            const std::string dir = t.path("locked/cache");
            const std::string inner = dir + "/inner";
            if (mkdir(t.path("locked").c_str(), 0755) != 0 || mkdir(dir.c_str(), 0755) != 0 ||
                mkdir(inner.c_str(), 0755) != 0)
                return 10;
            FILE* out = std::fopen((inner + "/x.pyc").c_str(), "w");
            if (!out)
                return 11;
            std::fclose(out);
            const Varnolt::UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY));
            const DirIdentity id = DirIdentity::of(fd.get());
            chmod(inner.c_str(), 0555);
            const RootDir r = openRoot(t.path("locked"), RootDir::ForChanging);
            FileDeleter d(r);
            // The second deleter shares the same budget, so the helpers in this part run under the
            // same cap.
            threads.apply(d, how);
            std::string at;
            const std::error_code error = d.remove(dir + "/", nullptr, &id, &at);
            // Restored before the checks, so the cleanup can remove inner whatever the outcome.
            chmod(inner.c_str(), 0755);
            // All three must hold: the write-protected reason, failedAt naming x.pyc itself, and
            // x.pyc still present.
            if (Varnolt::deleteFailureReason(error) != "Its folder is write-protected." ||
                at != inner + "/x.pyc" || !exists(inner + "/x.pyc")) {
                std::fprintf(stderr, "%s at %s\n", error.message().c_str(), at.c_str());
                return 12;
            }
            return 0;
        });
        EXPECT_EQ(result, 0);
    }
}

// A file system mounted inside a listed directory since the search is never
// entered: the deletion stops at the mount point and the other file system
// keeps its files.
TEST(FileDeleter, NeverDeletesIntoAnotherFileSystem) {
    for (const Removal how : kRemovals) {
        SCOPED_TRACE(how == Removal::Alone ? "alone" : "with helpers");
        RemovalThreads threads;
        using Varnolt::DirIdentity;
        TempTree t;
        t.file("start/cache/a.pyc");
        t.dir("start/cache/mnt");
        // Runs the lambda with a file system of the test's own mounted on mnt. It returns
        // kNoOwnFileSystem when that cannot be set up.
        const int result = TestSupport::runOnOwnFileSystem(t.path("start/cache/mnt"), [&] {
            // Created after the mount, so theirs lives on the other file system.
            t.file("start/cache/mnt/theirs");
            const Varnolt::UniqueFd fd(
                ::open(t.path("start/cache").c_str(), O_RDONLY | O_DIRECTORY));
            const DirIdentity id = DirIdentity::of(fd.get());
            const RootDir r = openRoot(t.path("start"), RootDir::ForChanging);
            FileDeleter d(r);
            threads.apply(d, how);
            std::string at;
            const std::error_code error = d.remove(t.path("start/cache/"), nullptr, &id, &at);
            // The deletion must stop with HoldsMountPoint, name mnt as where it stopped, and leave
            // theirs in place.
            if (error != Varnolt::Errc::HoldsMountPoint || at != t.path("start/cache/mnt") ||
                !exists(t.path("start/cache/mnt/theirs"))) {
                std::fprintf(stderr, "%s at %s\n", error.message().c_str(), at.c_str());
                return 1;
            }
            return 0;
        });
        // GTEST_SKIP returns from the test body, so the second removal mode is skipped as well.
        if (result == TestSupport::kNoOwnFileSystem)
            GTEST_SKIP() << "no mount namespace for a file system of the test's own";
        EXPECT_EQ(result, 0);
    }
}

TEST(Paths, AbsoluteAndResolved) {
    TempTree t;
    t.dir("real/inner");
    t.link("link", t.path("real/inner"));
    // The tree's root with a trailing "/". The cases append to it directly.
    const std::string r = t.path(""); // ends in "/"
    // Where the link leads, however the temporary directory is reached.
    const std::string real = std::filesystem::canonical(t.path("real")).string();
    // expanded is the purely textual result: "/a/../.." stops at "/", and ".." after the link
    // drops the link's name. resolved follows the link first, so "link/.." leads to the parent of
    // real/inner. A trailing slash is kept in both.
    const struct {
        std::string path, expanded, resolved;
    } cases[] = {
        {"/", "/", "/"},
        {"/a/./b//c", "/a/b/c", "/a/b/c"},
        {"/a/b/", "/a/b/", "/a/b/"},
        {"/a/../..", "/", "/"},
        {r + "link/..", r.substr(0, r.size() - 1), real},
        {r + "link/../", r, real + "/"},
        {r + "link/inner2/..", r + "link", r + "link"},
        {r + "real/inner/..", r + "real", r + "real"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Varnolt::expandFileName(c.path), c.expanded);
        EXPECT_EQ(Varnolt::resolvedPath(c.path), c.resolved);
    }
    // Relative paths are read from the current directory.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The current directory is changed for the relative cases and changed back afterwards.
    ASSERT_EQ(chdir(t.path("").c_str()), 0);
    EXPECT_EQ(Varnolt::expandFileName("real/./inner"), r + "real/inner");
    EXPECT_EQ(Varnolt::resolvedPath("link/.."), real);
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(DirCursor, OpensAnyDepthWithFewDescriptorsAndNoLinks) {
    TempTree t;
    // Per its use below, this yields the full path of the deepest directory, which holds the file
    // f.
    const std::string bottom = t.deep("root", 3000, "abc", {3000}, "f");
    t.dir("root/abc/real");
    t.link("root/abc/link", t.path("root/abc/real"));
    const RootDir root = openRoot(t.path("root"), RootDir::ForReading);
    const int before = openDescriptors();
    {
        Varnolt::DirCursor cursor(root.fd(), O_RDONLY, Varnolt::DirCursor::KeepOpen);
        std::error_code error;
        const std::string rel = bottom.substr(t.path("root/").size());
        // More than 8000 characters, longer than the 4096-byte path limit a single Linux call
        // accepts. The cursor has to get there in steps.
        ASSERT_GT(rel.size(), 8000u);
        // open returns a descriptor, or -1 with error set.
        const int fd = cursor.open(rel, error);
        ASSERT_GE(fd, 0) << error.message();
        struct stat st;
        // f is looked up relative to the returned descriptor, which shows it is the deepest
        // directory.
        EXPECT_EQ(fstatat(fd, "f", &st, 0), 0) << "the deepest directory was reached";
        // Reaching the bottom left no more descriptors open than DirCursor::kMaxOpen, however deep
        // the path.
        EXPECT_LE(openDescriptors() - before, static_cast<int>(Varnolt::DirCursor::kMaxOpen));
        // Back up to a shallow directory and down again.
        EXPECT_GE(cursor.open("abc", error), 0);
        // Half of rel, rounded down to a multiple of 4, then less one. With components like
        // "abc/", this ends on a component name rather than a slash. For example, a length of
        // 12000 gives 5999 characters.
        EXPECT_GE(cursor.open(rel.substr(0, rel.size() / 2 / 4 * 4 - 1), error), 0);
        // The link in "abc/link" makes the open fail with too_many_symbolic_link_levels.
        EXPECT_EQ(cursor.open("abc/link", error), -1);
        EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels)
            << "a link on the way is refused";
        // Two levels up from abc would leave the root, and the cursor reports cross_device_link.
        EXPECT_EQ(cursor.open("abc/../..", error), -1);
        EXPECT_EQ(error, std::errc::cross_device_link);
        EXPECT_EQ(cursor.open("abc/missing", error), -1);
    }
    // Once the cursor is out of scope, the descriptor count is back where it started.
    EXPECT_EQ(openDescriptors(), before) << "the cursor closes what it opened";
}

} // namespace
