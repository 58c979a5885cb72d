// The file-system rules that deletion relies on: what a deletion may reach,
// the companion test of the Match rule, and directories opened below a root.

#include "platform/errors.h"
#include "platform/filesystem.h"
#include "support/temptree.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using platform::TFileDeleter;
using platform::TRootDir;
using testsupport::TTempTree;

namespace {

// Uses lstat, so a symbolic link counts as present even when its target is missing or in another
// tree; the link rows below depend on that.
bool Exists(const std::string& Path) {
    struct stat st;
    return lstat(Path.c_str(), &st) == 0;
}

// Counts the entries listed under /proc/self/fd, including "." and ".." and the descriptor opendir
// holds. Only differences between two calls are compared, so those extras cancel out.
int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// A directory with mode 0300 lets its owner add and remove entries but not list them, so Delete
// must reach the file by name without reading the directory. Each step in the unprivileged run
// returns its own code from 10 to 14, so a nonzero result names the step that failed; 0 means the
// file is gone.
TEST(FileDeleter, WorksInADirectoryThatCanBeWrittenButNotRead) {
    // The check runs as a user whom permissions bind, in a tree it can reach.
    TTempTree t;
    // The temporary root is opened to every user so the unprivileged process can create its
    // directory inside it.
    chmod(t.Root().c_str(), 0777);
    const int result = testsupport::RunUnprivileged([&] {
        const std::string locked = t.Path("locked");
        const std::string file = locked + "/a.bak";
        if (mkdir(locked.c_str(), 0755) != 0)
            return 10;
        FILE* out = std::fopen(file.c_str(), "w");
        if (!out)
            return 11;
        std::fclose(out);
        if (chmod(locked.c_str(), 0300) != 0)
            return 12;
        const TRootDir root = TRootDir::Open(t.Root(), TRootDir::ForChanging);
        TFileDeleter deleter(root);
        const int r = deleter.Delete(file);
        // The mode is restored before the result is checked, so the tree can be removed whether or
        // not the delete worked.
        chmod(locked.c_str(), 0755);
        if (r != 0) {
            std::fprintf(stderr, "delete in a 0300 directory: errno %d\n", r);
            return 13;
        }
        return Exists(file) ? 14 : 0;
    });
    EXPECT_EQ(result, 0);
}

// Each row pairs a path with the errno Delete must return and whether the path must be absent
// afterwards. A missing file counts as gone even though ENOENT is still reported. The root is
// opened at "start", so other.bak, a sibling of start, and start itself both give EXDEV.
TEST(FileDeleter, RefusesWhatIsNotOneListedFileInsideTheRoot) {
    TTempTree outside;
    outside.File("target.bak");
    TTempTree t;
    t.File("start/dir.bak/inner");
    t.File("start/ro.bak");
    t.Mode("start/ro.bak", 0444);
    t.Link("start/link.bak", outside.Path("target.bak"));
    t.File("other.bak");
    const TRootDir root = TRootDir::Open(t.Path("start"), TRootDir::ForChanging);
    TFileDeleter deleter(root);
    const struct {
        const char* Name;
        std::string Path;
        int Errno;
        bool Gone;
    } rows[] = {
        {"a directory", t.Path("start/dir.bak"), EISDIR, false},
        {"a read-only file", t.Path("start/ro.bak"), TFileDeleter::kMarkedReadOnly, false},
        {"a file gone", t.Path("start/missing.bak"), ENOENT, true},
        {"a path outside the root", t.Path("other.bak"), EXDEV, false},
        {"the root itself", t.Path("start"), EXDEV, false},
        {"a link, removed itself", t.Path("start/link.bak"), 0, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(deleter.Delete(row.Path), row.Errno) << row.Name;
        EXPECT_EQ(Exists(row.Path), !row.Gone) << row.Name;
    }
    // The link row removes the link alone: the file it pointed to in the other tree must remain.
    EXPECT_TRUE(Exists(outside.Path("target.bak")));
}

enum class TStands { File, Dir, LinkToFile, LinkToDir, BrokenLink };

// The tree is built and the root opened first, and only then changed behind the deleter's back.
// gone.bak is unlinked, dir.bak is replaced by a directory, and start/sub is moved aside and
// replaced by a link to a directory in another tree. Each row checks the text DeleteFailureReason
// gives for the code Delete returns.
TEST(FileDeleter, FailuresNameTheirRealCause) {
    TTempTree outside;
    outside.File("sub/x.bak");
    TTempTree t;
    chmod(t.Root().c_str(), 0777);
    for (const char* n : {"gone.bak", "dir.bak", "sub/x.bak"})
        t.File(std::string("start/") + n);
    const TRootDir root = TRootDir::Open(t.Path("start"), TRootDir::ForChanging);
    TFileDeleter deleter(root);
    unlink(t.Path("start/gone.bak").c_str());
    unlink(t.Path("start/dir.bak").c_str());
    t.Dir("start/dir.bak");
    // Moving sub aside, rather than deleting it, leaves its x.bak alone. The link put in its place
    // points to a tree that also holds sub/x.bak, and that file must still exist after the loop.
    rename(t.Path("start/sub").c_str(), t.Path("sub.old").c_str());
    t.Link("start/sub", outside.Path("sub"));
    const struct {
        const char* Name;
        std::string Path;
        const char* Reason;
    } rows[] = {
        {"vanished", t.Path("start/gone.bak"), "It no longer exists."},
        {"turned into a directory", t.Path("start/dir.bak"), "It is now a directory."},
        {"its folder swapped for a link", t.Path("start/sub/x.bak"),
         "A folder on its path has been replaced (by a link or a file)."},
    };
    for (const auto& row : rows) {
        const int code = deleter.Delete(row.Path);
        EXPECT_EQ(platform::DeleteFailureReason(code), row.Reason) << row.Name;
    }
    EXPECT_TRUE(Exists(outside.Path("sub/x.bak")));
    EXPECT_EQ(platform::DeleteFailureReason(ENOSPC), "No space left on device.")
        << "anything else in the system's words";

    // A folder the user may not write, checked as a user whom permissions bind.
    const int result = testsupport::RunUnprivileged([&] {
        const std::string folder = t.Path("locked");
        if (mkdir(folder.c_str(), 0755) != 0)
            return 10;
        FILE* out = std::fopen((folder + "/a.bak").c_str(), "w");
        if (!out)
            return 11;
        std::fclose(out);
        // Mode 0555 keeps the folder readable and listable but forbids removing entries, so Delete
        // fails, and the reason must name the write protection.
        chmod(folder.c_str(), 0555);
        const TRootDir r = TRootDir::Open(t.Root(), TRootDir::ForChanging);
        TFileDeleter d(r);
        const std::string reason = platform::DeleteFailureReason(d.Delete(folder + "/a.bak"));
        chmod(folder.c_str(), 0755);
        if (reason != "Its folder is write-protected.") {
            std::fprintf(stderr, "reason: %s\n", reason.c_str());
            return 12;
        }
        return 0;
    });
    EXPECT_EQ(result, 0);
}

// Each row gets its own directory named after the row, holding x.dcu and, unless Companion is
// null, an entry of the given kind. HasCompanion is then asked whether a file with the Looked
// name, in any case, stands there. The rows with Found false show that a directory, a hidden name,
// a link to a directory, a broken link, a missing entry and the two rows of look-alike letters do
// not count.
TEST(FileDeleter, CompanionsByTheirNamesInUpperCase) {
    using S = TStands;
    TTempTree t;
    t.File("target.pas");
    const struct {
        const char* Name;
        const char* Companion; // what stands beside the unit, or nullptr
        TStands Kind;
        const char* Looked; // the companion name the Match rule asks for
        bool Found;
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
        const std::string dir = std::string("start/") + row.Name + "/";
        t.File(dir + "x.dcu");
        if (row.Companion) {
            const std::string c = dir + row.Companion;
            switch (row.Kind) {
            case S::File:
                t.File(c);
                break;
            case S::Dir:
                t.Dir(c);
                break;
            case S::LinkToFile:
                t.Link(c, t.Path("target.pas"));
                break;
            case S::LinkToDir:
                // Linking to the tree root gives a link that resolves to a directory.
                t.Link(c, t.Root());
                break;
            case S::BrokenLink:
                t.Link(c, t.Path("missing.pas"));
                break;
            }
        }
    }
    const TRootDir root = TRootDir::Open(t.Path("start"), TRootDir::ForChanging);
    TFileDeleter deleter(root);
    for (const auto& row : rows) {
        const std::string path = t.Path(std::string("start/") + row.Name + "/" + row.Looked);
        EXPECT_EQ(deleter.HasCompanion(path, row.Looked), row.Found) << row.Name;
    }
}

// The assertion below requires the path of bottom, below root, to exceed 8000 characters. The
// cursor must open it while adding no more than kMaxOpen descriptors, and it must refuse links,
// escapes above the root and missing names.
TEST(DirCursor, OpensAnyDepthWithFewDescriptorsAndNoLinks) {
    TTempTree t;
    const std::string bottom = t.Deep("root", 3000, "abc", {3000}, "f");
    t.Dir("root/abc/real");
    t.Link("root/abc/link", t.Path("root/abc/real"));
    const TRootDir root = TRootDir::Open(t.Path("root"), TRootDir::ForReading);
    const int before = OpenDescriptors();
    {
        platform::TDirCursor cursor(root.Fd(), O_RDONLY);
        const std::string rel = bottom.substr(t.Path("root/").size());
        ASSERT_GT(rel.size(), 8000u);
        const int fd = cursor.Open(rel);
        // Open returns a negative errno on failure, so -fd prints the error number.
        ASSERT_GE(fd, 0) << -fd;
        struct stat st;
        EXPECT_EQ(fstatat(fd, "f", &st, 0), 0) << "the deepest directory was reached";
        EXPECT_LE(OpenDescriptors() - before, static_cast<int>(platform::TDirCursor::kMaxOpen));
        // Back up to a shallow directory and down again.
        EXPECT_GE(cursor.Open("abc"), 0);
        // Halves the length, rounds it down to a multiple of four, and takes one less; for a
        // length of 8003 this gives 4001 / 4 * 4 = 4000, and 4000 - 1 = 3999 characters.
        EXPECT_GE(cursor.Open(rel.substr(0, rel.size() / 2 / 4 * 4 - 1)), 0);
        EXPECT_EQ(cursor.Open("abc/link"), -ELOOP) << "a link on the way is refused";
        // Going up two levels from abc would leave the root, and the cursor refuses that with
        // EXDEV.
        EXPECT_EQ(cursor.Open("abc/../.."), -EXDEV);
        EXPECT_LT(cursor.Open("abc/missing"), 0);
    }
    // Checked after the block has closed, so the cursor's destructor has already run.
    EXPECT_EQ(OpenDescriptors(), before) << "the cursor closes what it opened";
}

} // namespace
