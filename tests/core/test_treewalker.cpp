// SPDX-License-Identifier: GPL-3.0-or-later
// The tree walk: what it reports against an independent reference walk,
// what it never enters, what it names as unreadable, and that one thread
// and several find the same.

#include "deletion/filedeleter.h"
#include "deletion/trash.h"
#include "errors.h"
#include "search/treewalker.h"
#include "support/ownfilesystem.h"
#include "support/srctree.h"
#include "support/temptree.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using TestSupport::TempTree;
using namespace Varnolt;

namespace {

// Records a walk as "D <dir>" and "F <dir>/<name>" lines (dir relative to
// the start directory), with each file's facts, from any number of lanes.
class Recorder : public WalkSink {
public:
    void entered(int, std::string_view dir) override {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back("D " + std::string(dir));
        if (onEnter)
            onEnter(std::string(dir));
    }
    void found(int, std::string_view dir, std::string_view name, const FileFacts& given) override {
        std::lock_guard<std::mutex> lock(mutex);
        const std::string path =
            dir.empty() ? std::string(name) : std::string(dir) + "/" + std::string(name);
        events.push_back("F " + path);
        facts[path] = given;
        if (onFile)
            onFile(path);
    }
    void unreadable(int, std::string_view dir, std::error_code error) override {
        std::lock_guard<std::mutex> lock(mutex);
        failed[std::string(dir)] = error;
    }
    void step() override { ++steps; }
    void notBuildFolder(int, std::string_view dir, std::string_view name,
                        const CMakeBuildFolder::Verdict& why) override {
        std::lock_guard<std::mutex> lock(mutex);
        notBuilt[dir.empty() ? std::string(name) : std::string(dir) + "/" + std::string(name)] =
            why.finding;
    }

    std::vector<std::string> sorted() const {
        std::vector<std::string> out = events;
        std::sort(out.begin(), out.end());
        return out;
    }

    std::mutex mutex;
    std::vector<std::string> events;
    std::map<std::string, FileFacts> facts;
    std::map<std::string, std::error_code> failed;
    std::map<std::string, CMakeBuildFolder::Finding> notBuilt;
    std::function<void(const std::string&)> onEnter, onFile;
    std::atomic<int> steps{0};
};

// What a walk must report, worked out independently: a recursive pre-order
// walk over readdir's own order, skipping hidden names, links to
// directories and anything but files and links, with files ending in one
// of suffixes (in any letter case).
void referenceWalk(const std::string& root, const std::string& rel,
                   const std::vector<std::string>& suffixes, bool subdirs,
                   std::vector<std::string>& out) {
    out.push_back("D " + rel);
    const std::string dir = rel.empty() ? root : root + "/" + rel;
    std::vector<std::string> subs;
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n[0] == '.')
            continue;
        struct stat st;
        ASSERT_EQ(lstat((dir + "/" + n).c_str(), &st), 0);
        const std::string child = rel.empty() ? n : rel + "/" + n;
        if (S_ISDIR(st.st_mode)) {
            subs.push_back(child);
            continue;
        }
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            continue;
        std::string lower = n;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& s : suffixes)
            if (lower.size() >= s.size() &&
                lower.compare(lower.size() - s.size(), s.size(), s) == 0) {
                out.push_back("F " + child);
                break;
            }
    }
    closedir(d);
    if (subdirs)
        for (const auto& s : subs)
            referenceWalk(root, s, suffixes, subdirs, out);
}

std::vector<std::string> reference(const std::string& root,
                                   const std::vector<std::string>& suffixes = {".bak"},
                                   bool subdirs = true) {
    std::vector<std::string> out;
    std::string trimmed = root;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    referenceWalk(trimmed, "", suffixes, subdirs, out);
    return out;
}

// A walk that starts on one thread and adds threads, up to six, after every
// directory read, as it would while every read waits on the disk.
constexpr int kGrowing = -1;
TreeWalker::Options growingOptions() {
    TreeWalker::Options options;
    options.threads = 1;
    options.mostThreads = 6;
    options.growth = WaitPolicy{WaitPolicy::Sign::DiskReads, std::chrono::microseconds(0), 0.0};
    return options;
}

// Walks startDir with maskTexts on threads threads (or kGrowing) into a
// fresh recorder.
std::error_code walk(const std::string& startDir, Recorder& rec,
                     const std::vector<std::string>& maskTexts = {"*.bak"}, int threads = 1,
                     bool subdirs = true, const std::atomic<bool>* cancel = nullptr,
                     const std::vector<std::string>& excludeTexts = {}) {
    std::error_code error;
    const RootDir root = RootDir::open(startDir, RootDir::ForReading, error);
    if (error)
        return error;
    const MaskSet masks(maskTexts);
    const MaskSet exclude(excludeTexts);
    TreeWalker::Options options = threads == kGrowing ? growingOptions() : TreeWalker::Options();
    options.includeSubdirs = subdirs;
    if (threads != kGrowing)
        options.threads = threads;
    if (!excludeTexts.empty())
        options.exclude = &exclude;
    TreeWalker walker(root, masks, options);
    static const std::atomic<bool> never{false};
    return walker.run(rec, cancel ? *cancel : never);
}

TEST(TreeWalker, OneThreadWalksDepthFirstInListingOrder) {
    TempTree t;
    t.file("S/s.bak");
    t.file("S/A/a.bak");
    t.file("S/A/A1/a1.bak");
    t.file("S/A/A1/other.txt");
    t.file("S/B/b.bak");
    Recorder rec;
    ASSERT_FALSE(walk(t.path("S"), rec));
    EXPECT_EQ(rec.events, reference(t.path("S")));
    EXPECT_EQ(rec.steps, 8) << "a step after each directory and each reported file";
}

TEST(TreeWalker, ReportsRealNamesWithTheirSizeAndTime) {
    TempTree t;
    t.file("Old.BAK", "12345");
    t.file("ro.bak");
    t.setMode("ro.bak", 0444);
    t.link("link.bak", "Old.BAK");
    Recorder rec;
    ASSERT_FALSE(walk(t.root(), rec));
    EXPECT_EQ(rec.sorted(),
              (std::vector<std::string>{"D ", "F Old.BAK", "F link.bak", "F ro.bak"}));
    EXPECT_EQ(rec.facts["Old.BAK"].size, 5);
    EXPECT_GT(rec.facts["Old.BAK"].modified, 1600000000);
    EXPECT_EQ(rec.facts["link.bak"].size, 7) << "the link itself, never what it points to";
}

TEST(TreeWalker, NeverEntersHiddenOrLinkedDirectoriesNorListsWhatIsNoFile) {
    TempTree outside;
    outside.file("target.bak");
    outside.file("sub/deep.bak");
    TempTree t;
    t.file("keep.bak");
    t.file(".hidden.bak");
    t.file(".hiddendir/inside.bak");
    t.fifo("pipe.bak");
    t.link("loop", ".");
    t.link("up", "..");
    t.link("out", outside.path("sub"));
    t.link("link.bak", outside.path("target.bak"));
    t.link("dangling.bak", outside.path("missing"));
    t.file("-1/minus.bak");
    Recorder rec;
    ASSERT_FALSE(walk(t.root(), rec));
    EXPECT_EQ(rec.sorted(),
              (std::vector<std::string>{"D ", "D -1", "F -1/minus.bak", "F dangling.bak",
                                        "F keep.bak", "F link.bak"}));
    EXPECT_TRUE(rec.failed.empty());
}

TEST(TreeWalker, NamesThatAreNotUtf8KeepTheirBytes) {
    TempTree t;
    const std::string dir = "dir\xfe\xff";
    const std::string file = "bad\xff\xc3.bak";
    t.file(dir + "/" + file);
    t.file(file);
    Recorder rec;
    ASSERT_FALSE(walk(t.root(), rec));
    EXPECT_EQ(rec.events, reference(t.root()));
    EXPECT_EQ(rec.facts.count(dir + "/" + file), 1u);
}

// Every directory once and every file once, however many masks match it:
// one walk for all masks of a file type.
TEST(TreeWalker, OneWalkForAllMasks) {
    TempTree t;
    t.file("b.bak");
    t.file("c.BAK");
    t.file("x.~pas");
    t.file("sub/b.bak");
    t.file("sub/keep.txt");
    t.dir("empty");
    Recorder rec;
    ASSERT_FALSE(walk(t.root(), rec, {"*.bak", "b*", "*.BAK", "*.~*"}));
    EXPECT_EQ(rec.sorted(), (std::vector<std::string>{"D ", "D empty", "D sub", "F b.bak",
                                                      "F c.BAK", "F sub/b.bak", "F x.~pas"}));
}

TEST(TreeWalker, CancelStopsAfterTheFileItIsAt) {
    TempTree t;
    for (int i = 0; i < 5; ++i)
        t.file("f" + std::to_string(i) + ".bak");
    t.file("sub/x.bak");
    std::atomic<bool> cancel{false};
    Recorder rec;
    rec.onFile = [&](const std::string&) { cancel = true; };
    ASSERT_FALSE(walk(t.root(), rec, {"*.bak"}, 1, true, &cancel));
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[0], "D ");
    EXPECT_EQ(rec.events[1][0], 'F');
}

TEST(TreeWalker, WithoutSubdirsOnlyTheStartDirectory) {
    TempTree t;
    t.file("top.bak");
    t.file("sub/below.bak");
    Recorder rec;
    ASSERT_FALSE(walk(t.root(), rec, {"*.bak"}, 4, false));
    EXPECT_EQ(rec.events, reference(t.root(), {".bak"}, false));
}

TEST(TreeWalker, ADirectoryVanishingMidWalkIsNotAnError) {
    TempTree t;
    t.file("a/x.bak");
    t.file("b/x.bak");
    t.file("c/x.bak");
    Recorder rec;
    // Each subdirectory is removed as it is entered, before it is read.
    rec.onEnter = [&](const std::string& dir) {
        if (dir.empty())
            return;
        unlink(t.path(dir + "/x.bak").c_str());
        rmdir(t.path(dir).c_str());
    };
    ASSERT_FALSE(walk(t.root(), rec));
    EXPECT_EQ(rec.sorted(), (std::vector<std::string>{"D ", "D a", "D b", "D c"}));
    EXPECT_TRUE(rec.failed.empty());
}

// When A/B is about to be read, A itself becomes a link to a directory
// outside, where a B stands too: nothing outside is listed, and the folder
// is named as one that could not be read.
TEST(TreeWalker, NeverEntersADirectorySwappedForALink) {
    TempTree outside;
    outside.file("B/secret.bak");
    outside.file("B/C/deeper.bak");
    TempTree t;
    t.file("A/B/C/mine.bak");
    Recorder rec;
    rec.onEnter = [&](const std::string& dir) {
        if (dir == "A/B") {
            ASSERT_EQ(rename(t.path("A").c_str(), t.path("A.moved").c_str()), 0);
            t.link("A", outside.root());
        }
    };
    ASSERT_FALSE(walk(t.root(), rec));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"D ", "D A", "D A/B"}));
    ASSERT_EQ(rec.failed.count("A/B"), 1u);
    EXPECT_TRUE(rec.failed["A/B"] == std::errc::too_many_symbolic_link_levels ||
                rec.failed["A/B"] == std::errc::not_a_directory)
        << rec.failed["A/B"].message();
}

TEST(TreeWalker, NoCapacityLimits) {
    TempTree t;
    for (int i = 0; i < 1200; ++i)
        t.file("wide/d" + std::to_string(i) + "/f.bak");
    std::string deep = "deep";
    for (int i = 0; i < 1100; ++i)
        deep += "/d";
    t.file(deep + "/bottom.bak");
    Recorder rec;
    ASSERT_FALSE(walk(t.root(), rec));
    EXPECT_EQ(rec.events, reference(t.root()));

    // Deeper than any path the system takes in one piece (beyond what the
    // reference walk can read).
    TempTree d;
    const std::vector<int> levels = {1, 2500, 5000};
    const std::string bottom = d.deep("deeper", 5000, "dir", levels, "f.bak");
    Recorder deepRec;
    ASSERT_FALSE(walk(d.root(), deepRec, {"*.bak"}, 2));
    EXPECT_EQ(deepRec.facts.size(), levels.size());
    EXPECT_EQ(deepRec.facts.count(bottom.substr(d.root().size()) + "/f.bak"), 1u);
    EXPECT_EQ(deepRec.events.size(), 1u + 1u + 5000u + levels.size());
    EXPECT_TRUE(deepRec.failed.empty());
}

// Folders the walk may not read are named, with why; the rest of the tree
// is walked. Run as a user whom permissions bind.
TEST(TreeWalker, UnreadableFoldersAreNamed) {
    TempTree t;
    t.file("open/a.bak");
    t.file("closed/b.bak");
    t.file("writeonly/c.bak");
    t.file("z.bak");
    t.setMode("closed", 0000);
    t.setMode("writeonly", 0300);
    // Others must reach the tree when the check runs as "nobody".
    chmod(t.root().c_str(), 0755);
    const int result = TestSupport::runUnprivileged([&] {
        Recorder rec;
        if (walk(t.root(), rec))
            return 2;
        const std::vector<std::string> expected = {"D ",          "D closed",     "D open",
                                                   "D writeonly", "F open/a.bak", "F z.bak"};
        if (rec.sorted() != expected || rec.failed.size() != 2 ||
            rec.failed["closed"] != std::errc::permission_denied ||
            rec.failed["writeonly"] != std::errc::permission_denied) {
            for (const auto& e : rec.sorted())
                std::fprintf(stderr, "%s\n", e.c_str());
            return 1;
        }
        return 0;
    });
    t.setMode("closed", 0755);
    t.setMode("writeonly", 0755);
    EXPECT_EQ(result, 0);
}

// Out of descriptors, the walk fails: never a short list that looks whole.
TEST(TreeWalker, RunningOutOfDescriptorsFailsTheWalk) {
    TempTree t;
    t.file("a/x.bak");
    t.file("b/y.bak");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::error_code error;
        const RootDir root = RootDir::open(t.root(), RootDir::ForReading, error);
        const MaskSet masks({"*.bak"});
        Recorder rec;
        const std::atomic<bool> never{false};
        // A first walk while descriptors are free (the sanitizers' run-time
        // may need one when it first meets a type).
        TreeWalker(root, masks, {}).run(rec, never);
        // Every descriptor the process may have is taken.
        const rlimit limit{static_cast<rlim_t>(root.fd() + 1), static_cast<rlim_t>(root.fd() + 1)};
        setrlimit(RLIMIT_NOFILE, &limit);
        for (int fd = 0; fd < root.fd(); ++fd)
            if (fcntl(fd, F_GETFD) == -1)
                dup2(root.fd(), fd);
        TreeWalker walker(root, masks, {});
        const std::error_code failed = walker.run(rec, never);
        // Compared by value: asking the category needs descriptors under
        // the sanitizers.
        _exit(failed.value() == EMFILE && &failed.category() == &std::generic_category() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// One thread or several: the same directories, files and facts, whatever
// the tree's shape.
TEST(TreeWalker, OneThreadAndSeveralFindTheSame) {
    const struct {
        const char* name;
        std::function<void(TempTree&)> make;
    } trees[] = {
        {"one directory", [](TempTree& t) { t.file("a.bak"); }},
        {"wide",
         [](TempTree& t) {
             for (int i = 0; i < 300; ++i)
                 t.file("d" + std::to_string(i) + "/f" + std::to_string(i % 7) + ".bak");
         }},
        {"deep",
         [](TempTree& t) {
             std::string p = "x";
             for (int i = 0; i < 200; ++i) {
                 t.file(p + "/f.bak", std::to_string(i));
                 p += "/y";
             }
         }},
        {"mixed",
         [](TempTree& t) {
             for (int a = 0; a < 10; ++a)
                 for (int b = 0; b < 10; ++b)
                     for (int f = 0; f < 5; ++f)
                         t.file("a" + std::to_string(a) + "/b" + std::to_string(b) + "/f" +
                                    std::to_string(f) + (f % 2 ? ".BAK" : ".txt"),
                                std::string(static_cast<size_t>(f), 'z'));
             t.file(".hidden/x.bak");
             t.link("a1/link.bak", "../a2");
         }},
    };
    for (const auto& tree : trees) {
        SCOPED_TRACE(tree.name);
        TempTree t;
        tree.make(t);
        Recorder one;
        ASSERT_FALSE(walk(t.root(), one, {"*.bak"}, 1));
        EXPECT_EQ(one.events, reference(t.root()));
        for (const int threads : {8, kGrowing}) {
            Recorder many;
            ASSERT_FALSE(walk(t.root(), many, {"*.bak"}, threads));
            EXPECT_EQ(many.sorted(), one.sorted()) << threads;
            ASSERT_EQ(many.facts.size(), one.facts.size());
            for (const auto& [path, facts] : one.facts)
                EXPECT_EQ(many.facts[path].size, facts.size) << path;
        }
    }
}

// A lane that fails (here its sink throws, as it would out of memory)
// stops the others; the walk ends once every lane has, and the failure
// comes out of run() instead of ending the program.
TEST(TreeWalker, ALaneThatFailsEndsTheWalk) {
    // Wide enough that the other lanes cannot finish it before they see the
    // failure, even on a loaded machine.
    TempTree t;
    for (int i = 0; i < 2000; ++i)
        t.file("d" + std::to_string(i) + "/f.bak");
    for (const int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        Recorder rec;
        std::atomic<int> found{0};
        rec.onFile = [&](const std::string&) {
            if (++found == 50)
                throw std::runtime_error("a lane failed");
        };
        EXPECT_THROW(walk(t.root(), rec, {"*.bak"}, threads), std::runtime_error);
        EXPECT_LT(found.load(), 2000) << "the other lanes stopped";
    }
}

// A folder listed whole, as wide as a web project's node_modules or as
// deep as twenty thousand levels, is summed up, deleted and moved to the
// trash with few descriptors (the open-files limit at 256) and a small
// stack (2 MB, the walk on one lane of it): no recursion, no descriptor per
// level or per subfolder.
TEST(TreeWalker, WholeFoldersWithFewDescriptorsAndASmallStack) {
    const struct {
        const char* name;
        std::function<void(TempTree&)> make;
        std::int64_t files;
    } trees[] = {
        {"5,000 packages",
         [](TempTree& t) {
             t.file("p/package.json");
             for (int i = 0; i < 5000; ++i)
                 t.file("p/node_modules/pkg" + std::to_string(i) + "/index.js", "x");
         },
         5000},
        {"20,000 levels",
         [](TempTree& t) {
             t.file("p/package.json");
             t.deep("p/node_modules", 20000, "d", {1, 10000, 20000}, "f.js");
         },
         3},
    };
    for (const auto& tree : trees) {
        for (const auto& [toTrash, growing] :
             {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
            SCOPED_TRACE(std::string(tree.name) + (toTrash ? ", to the trash" : ", deleted") +
                         (growing ? ", on threads added as it goes" : ""));
            TempTree t;
            tree.make(t);
            t.dir("trash");
            std::string problem;
            // On a thread of its own with a 2 MB stack, under an open-files
            // limit of 256.
            pthread_attr_t attr;
            pthread_attr_init(&attr);
            pthread_attr_setstacksize(&attr, 2u << 20);
            struct Job {
                TempTree* tree;
                bool toTrash, growing;
                std::int64_t files;
                std::string* problem;
            } job{&t, toTrash, growing, tree.files, &problem};
            pthread_t thread;
            rlimit saved{};
            getrlimit(RLIMIT_NOFILE, &saved);
            rlimit few = saved;
            few.rlim_cur = 256;
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
            ASSERT_EQ(pthread_create(
                          &thread, &attr,
                          [](void* arg) -> void* {
                              auto& j = *static_cast<Job*>(arg);
                              std::error_code error;
                              const RootDir root =
                                  RootDir::open(j.tree->path("p"), RootDir::ForChanging, error);
                              TreeWalker::Options options =
                                  j.growing ? growingOptions() : TreeWalker::Options();
                              if (!j.growing)
                                  options.threads = 1;
                              const std::atomic<bool> never{false};
                              // The walk itself goes into every level.
                              Recorder files;
                              const MaskSet js({"*.js"});
                              if ((error = TreeWalker(root, js, options).run(files, never)) ||
                                  static_cast<std::int64_t>(files.facts.size()) != j.files) {
                                  *j.problem = "walking: " + error.message() + " " +
                                               std::to_string(files.facts.size());
                                  return nullptr;
                              }
                              Recorder rec;
                              const MaskSet masks({"node_modules/@package.json"});
                              TreeWalker walker(root, masks, options);
                              if ((error = walker.run(rec, never)) ||
                                  rec.facts["node_modules"].files != j.files ||
                                  !rec.facts["node_modules"].directory) {
                                  *j.problem = "listing: " + error.message() + " " +
                                               std::to_string(rec.facts["node_modules"].files);
                                  return nullptr;
                              }
                              Trash trash(j.tree->path("trash"));
                              FileDeleter deleter(root, j.toTrash ? &trash : nullptr);
                              ThreadBudget budget(6);
                              if (j.growing)
                                  deleter.setThreadBudget(&budget, growingOptions().growth);
                              const DirIdentity identity = rec.facts["node_modules"].identity;
                              std::string failedAt;
                              if ((error = deleter.remove(j.tree->path("p/node_modules/"), nullptr,
                                                          &identity, &failedAt)))
                                  *j.problem = "deleting: " + error.message() + " at " + failedAt;
                              return nullptr;
                          },
                          &job),
                      0);
            pthread_join(thread, nullptr);
            setrlimit(RLIMIT_NOFILE, &saved);
            pthread_attr_destroy(&attr);
            EXPECT_EQ(problem, "");
            EXPECT_FALSE(TestSupport::exists(t.path("p/node_modules")));
            EXPECT_TRUE(TestSupport::exists(t.path("p/package.json")));
            // What went to the trash goes for good, the same way, before the
            // temporary tree (which goes level by level) is removed.
            if (toTrash) {
                std::error_code error;
                const RootDir files =
                    RootDir::open(t.path("trash/Trash/files"), RootDir::ForChanging, error);
                ASSERT_FALSE(error);
                FileDeleter deleter(files);
                const std::string trashed = t.path("trash/Trash/files/node_modules");
                struct stat st;
                ASSERT_EQ(lstat(trashed.c_str(), &st), 0);
                UniqueFd fd(open(trashed.c_str(), O_RDONLY | O_DIRECTORY));
                const DirIdentity identity = DirIdentity::of(fd.get());
                fd.reset();
                EXPECT_FALSE(deleter.remove(trashed + "/", nullptr, &identity));
            }
        }
    }
}

TEST(TreeWalker, StartDirectoryThatCannotBeEntered) {
    TempTree t;
    t.file("plain.bak");
    const std::string cases[] = {
        t.path("missing"),
        t.path("missing/deeper"),
        t.path("plain.bak"),
        // The system would read these only up to the NUL: the tree itself.
        t.root() + std::string("\0/elsewhere", 10),
        t.root() + std::string(1, '\0'),
    };
    for (const std::string& c : cases) {
        Recorder rec;
        const std::error_code error = walk(c, rec);
        EXPECT_TRUE(error) << "no error for " << c;
        EXPECT_EQ(walkErrorText(error), "Invalid filename") << c;
        EXPECT_TRUE(rec.events.empty()) << c;
    }
}

TEST(TreeWalker, LinkedAndRelativeStartDirectories) {
    TempTree t;
    t.file("real/x.bak");
    t.link("alias", t.path("real"));
    Recorder rec;
    ASSERT_FALSE(walk(t.path("alias"), rec));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"D ", "F x.bak"}));

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(t.root().c_str()), 0);
    Recorder relative;
    const std::error_code error = walk("real", relative);
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_FALSE(error);
    EXPECT_EQ(relative.events, (std::vector<std::string>{"D ", "F x.bak"}));
}

// Directory masks list a directory whole, wherever it lies, and nothing
// inside it; the walk never enters it.
TEST(TreeWalker, DirectoryMasksListWholeDirectoriesOnce) {
    TempTree t;
    t.file("pkg/__pycache__/a.cpython-311.pyc", "12345");
    t.file("pkg/__pycache__/b.pyc", "123");
    t.file("pkg/__pycache__/nested/__pycache__/c.pyc", "1234567");
    t.file("pkg/__pycache__/.hidden", "12");
    t.file("pkg/mod.pyc");
    t.file("a/b/c/d/__PYCACHE__/deep.pyc", "1");
    t.dir("empty/__pycache__");
    t.file("file/__pycache__"); // a file of that name is no directory
    t.dir("real");
    t.link("linked/__pycache__", t.path("real"));
    t.file(".git/__pycache__/x.pyc");
    t.file("proj/.pytest_cache/v/cache/lastfailed", "{}");
    t.file("web/package.json");
    t.file("web/node_modules/left-pad/index.js", "abcd");
    t.file("web/node_modules/left-pad/node_modules/x/package.json");
    t.file("lone/node_modules/y.js");
    t.link("web2/package.json", "../web/package.json");
    t.file("web2/node_modules/z.js", "zz");
    const struct {
        const char* name;
        std::vector<std::string> masks;
        std::vector<std::string> found;
    } cases[] = {
        {"one directory mask",
         {"__pycache__/"},
         {"F a/b/c/d/__PYCACHE__", "F empty/__pycache__", "F pkg/__pycache__"}},
        {"with a file mask: what is inside is listed once, as the directory",
         {"*.pyc", "__pycache__/"},
         {"F a/b/c/d/__PYCACHE__", "F empty/__pycache__", "F pkg/__pycache__", "F pkg/mod.pyc"}},
        {"a hidden directory only by a mask that starts with a period",
         {".pytest_cache/", "*cache*/"},
         {"F a/b/c/d/__PYCACHE__", "F empty/__pycache__", "F pkg/__pycache__",
          "F proj/.pytest_cache"}},
        {"only beside the file its mask asks for (a link to a file counts)",
         {"node_modules/@package.json"},
         {"F web/node_modules", "F web2/node_modules"}},
    };
    for (const auto& c : cases)
        for (int threads : {1, 4, kGrowing}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            Recorder rec;
            ASSERT_FALSE(walk(t.root(), rec, c.masks, threads));
            std::vector<std::string> found;
            for (const std::string& e : rec.sorted())
                if (e[0] == 'F')
                    found.push_back(e);
            EXPECT_EQ(found, c.found);
            EXPECT_TRUE(rec.failed.empty());
            for (const std::string& e : found) {
                const bool listedWhole = rec.facts[e.substr(2)].directory;
                EXPECT_EQ(listedWhole, e.find(".pyc") == std::string::npos) << e;
            }
            for (const std::string& e : found)
                EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "D " + e.substr(2)), 0)
                    << "a directory listed whole is never entered: " << e;
        }

    // A folder's time is its newest file's, hidden or deep.
    t.setTime("pkg/__pycache__/a.cpython-311.pyc", 1000000000);
    t.setTime("pkg/__pycache__/nested/__pycache__/c.pyc", 1300000000);
    t.setTime("pkg/__pycache__/.hidden", 1200000000);
    t.setTime("pkg/__pycache__/b.pyc", 1100000000);
    Recorder rec;
    ASSERT_FALSE(walk(t.root(), rec, {"__pycache__/", "node_modules/"}));
    const FileFacts& pkg = rec.facts["pkg/__pycache__"];
    EXPECT_EQ(pkg.files, 4);
    EXPECT_EQ(pkg.size, 5 + 3 + 7 + 2) << "every file below, hidden ones too";
    EXPECT_EQ(rec.facts["empty/__pycache__"].files, 0);
    const FileFacts& modules = rec.facts["web/node_modules"];
    EXPECT_EQ(modules.files, 2);
    EXPECT_EQ(modules.size, 4 + 1);
    EXPECT_EQ(rec.facts["lone/node_modules"].files, 1);
    const UniqueFd fd(::open(t.path("pkg/__pycache__").c_str(), O_RDONLY | O_DIRECTORY));
    EXPECT_TRUE(pkg.identity == DirIdentity::of(fd.get())) << "the identity Delete All checks";
    EXPECT_EQ(pkg.modified, 1300000000);
    struct stat st;
    ASSERT_EQ(stat(t.path("empty/__pycache__").c_str(), &st), 0);
    EXPECT_EQ(rec.facts["empty/__pycache__"].modified, st.st_mtime) << "without files, its own";
}

// A folder a mask lists for what it holds is read like any other and goes
// whole once its names show it qualifies; one level down without subdirs.
TEST(TreeWalker, FoldersListedForWhatTheyHold) {
    TempTree t;
    t.file("src/proj/CMakeLists.txt");
    TestSupport::cmakeBuildFolder(t, "src/proj/build", "src/proj");
    t.file("src/proj/build/CMakeFiles/x.o");
    t.file("src/proj/build/app.o");
    t.file("inplace/CMakeLists.txt");
    t.file("inplace/CMakeCache.txt");
    t.file("inplace/CMakeFiles/y.o");
    TestSupport::cmakeBuildFolder(t, "outer", "src/proj");
    TestSupport::cmakeBuildFolder(t, "outer/inner", "src/proj");
    // CMake writes its cache by that name alone: a folder holding a
    // "cmakecache.TXT" is taken by the mask, then kept as no build folder.
    t.file("Case/cmakecache.TXT");
    t.file("Mark/MARKER.txt");
    t.dir("dirmark/CMakeCache.txt");
    TestSupport::cmakeBuildFolder(t, "withgit", "src/proj");
    t.file("withgit/.git/HEAD");
    TestSupport::cmakeBuildFolder(t, ".hb", "src/proj");
    t.file(".hb/z.o");
    const std::string cmake = "*/%CMakeCache.txt%!CMakeLists.txt";
    const struct {
        const char* name;
        std::string start;
        std::vector<std::string> masks;
        bool subdirs;
        std::vector<std::string> found;
    } cases[] = {
        {"holding the marker and not the sources",
         "",
         {cmake},
         true,
         {"F outer", "F src/proj/build"}},
        {"with a file mask: files outside what goes whole",
         "",
         {"*.o", cmake},
         true,
         {"F inplace/CMakeFiles/y.o", "F outer", "F src/proj/build"}},
        {"letter case ignored", "", {"*/%marker.TXT"}, true, {"F Mark"}},
        {"a hidden folder by a mask that starts with a period",
         "",
         {".hb/%CMakeCache.txt"},
         true,
         {"F .hb"}},
        {"without subdirs, one level down", "src/proj", {cmake}, false, {"F build"}},
    };
    for (const auto& c : cases)
        for (int threads : {1, 4, kGrowing}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            Recorder rec;
            ASSERT_FALSE(walk(t.path(c.start), rec, c.masks, threads, c.subdirs));
            std::vector<std::string> found;
            for (const std::string& e : rec.sorted())
                if (e[0] == 'F')
                    found.push_back(e);
            EXPECT_EQ(found, c.found);
            for (const std::string& e : found) {
                const FileFacts& facts = rec.facts[e.substr(2)];
                EXPECT_EQ(facts.mask, facts.directory ? int(c.masks.size()) - 1 : 0) << e;
            }
        }
    Recorder rec;
    ASSERT_FALSE(walk(t.root(), rec, {cmake}));
    EXPECT_EQ(rec.facts["src/proj/build"].files, 3);
    EXPECT_EQ(rec.notBuilt, (std::map<std::string, CMakeBuildFolder::Finding>{
                                {"Case", CMakeBuildFolder::Finding::CacheUnreadable}}));
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "D .hb"), 0)
        << "a hidden folder is read for what it holds, never searched";
}

// A file system that keeps no birth times (ramfs) cannot tell what was in a
// folder before CMake configured it: a folder named by its CMakeCache.txt
// there is kept, and said so; the same folder on one that keeps them
// (tmpfs) goes whole.
TEST(TreeWalker, WithoutBirthTimesACMakeFolderIsKept) {
    TempTree t;
    t.dir("tmp");
    t.dir("ram");
    const int result = TestSupport::runOnOwnFileSystem(t.path("tmp"), [&] {
        if (mount("varnolt-test2", t.path("ram").c_str(), "ramfs", 0, nullptr) != 0)
            return TestSupport::kNoOwnFileSystem;
        for (const char* top : {"tmp", "ram"}) {
            const std::string p = std::string(top) + "/p";
            t.file(p + "/CMakeLists.txt");
            TestSupport::cmakeBuildFolder(t, p + "/build", p);
            t.file(p + "/build/Makefile");
        }
        Recorder rec;
        if (walk(t.root(), rec, {"*/%CMakeCache.txt%!CMakeLists.txt"}))
            return 3;
        std::vector<std::string> found;
        for (const std::string& e : rec.sorted())
            if (e[0] == 'F')
                found.push_back(e);
        const std::map<std::string, CMakeBuildFolder::Finding> kept = {
            {"ram/p/build", CMakeBuildFolder::Finding::NoBirthTimes}};
        if (found != std::vector<std::string>{"F tmp/p/build"} || rec.notBuilt != kept) {
            for (const auto& e : found)
                std::fprintf(stderr, "found %s\n", e.c_str());
            for (const auto& [dir, finding] : rec.notBuilt)
                std::fprintf(stderr, "kept %s: %d\n", dir.c_str(), int(finding));
            return 1;
        }
        return 0;
    });
    if (result == TestSupport::kNoOwnFileSystem)
        GTEST_SKIP() << "no mount namespace for file systems of the test's own";
    EXPECT_EQ(result, 0);
}

// Links inside a directory listed whole are counted as themselves, never
// followed: neither a link to a big file nor one to a directory outside.
TEST(TreeWalker, ADirectoryListedWholeCountsLinksAsThemselves) {
    TempTree outside;
    outside.file("big", std::string(100000, 'b'));
    outside.file("dir/inside", std::string(5000, 'i'));
    TempTree t;
    t.file("__pycache__/own", "12345");
    t.link("__pycache__/to-big", outside.path("big"));
    t.link("__pycache__/to-dir", outside.path("dir"));
    Recorder rec;
    ASSERT_FALSE(walk(t.root(), rec, {"__pycache__/"}));
    const FileFacts& facts = rec.facts["__pycache__"];
    EXPECT_EQ(facts.files, 3);
    EXPECT_EQ(facts.size, 5 + std::int64_t(outside.path("big").size()) +
                              std::int64_t(outside.path("dir").size()));
}

// Folders to skip are neither entered nor listed whole; hidden folders stay
// out whatever the exclusions.
TEST(TreeWalker, SkippedFoldersAreNeverEntered) {
    TempTree t;
    t.file("src/a.bak");
    t.file("vendor/b.bak");
    t.file("src/Vendor/c.bak");
    t.file("third_party/x/d.bak");
    t.file("src/__pycache__/e.pyc");
    t.file("vendor/__pycache__/f.pyc");
    t.file(".hidden/g.bak");
    const struct {
        std::vector<std::string> exclude;
        std::vector<std::string> found;
    } cases[] = {
        {{},
         {"F src/Vendor/c.bak", "F src/__pycache__", "F src/a.bak", "F third_party/x/d.bak",
          "F vendor/__pycache__", "F vendor/b.bak"}},
        {{"vendor"}, {"F src/__pycache__", "F src/a.bak", "F third_party/x/d.bak"}},
        {{"third_*", "__pycache__"}, {"F src/Vendor/c.bak", "F src/a.bak", "F vendor/b.bak"}},
        {{"x"},
         {"F src/Vendor/c.bak", "F src/__pycache__", "F src/a.bak", "F vendor/__pycache__",
          "F vendor/b.bak"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.exclude));
        Recorder rec;
        ASSERT_FALSE(walk(t.root(), rec, {"*.bak", "__pycache__/"}, 2, true, nullptr, c.exclude));
        std::vector<std::string> found;
        for (const std::string& e : rec.sorted())
            if (e[0] == 'F')
                found.push_back(e);
        EXPECT_EQ(found, c.found);
    }
}

// A directory that holds another file system, or is one, is named as one
// that could not be listed, never listed as deletable.
// A large folder listed whole is summed by the thread that found it and
// the helpers it adds while its reads wait: what they count together is
// what one thread counts, a repository anywhere inside still keeps it
// from going whole, and the threads stay within the budget.
TEST(TreeWalker, AFolderSummedOnSeveralThreadsCountsAsOnThreadOne) {
    TempTree t;
    t.file("app/package.json");
    std::int64_t files = 0, bytes = 0;
    for (int p = 0; p < 60; ++p) {
        std::string dir = "app/node_modules/pkg" + std::to_string(p);
        for (int level = 0; level < p % 5 + 1; ++level) {
            dir += "/l" + std::to_string(level);
            for (int f = 0; f < 3; ++f) {
                const std::string content(static_cast<size_t>(p + level + f), 'x');
                t.file(dir + "/f" + std::to_string(f) + ".js", content);
                t.setTime(dir + "/f" + std::to_string(f) + ".js", 1600000000 + p);
                ++files;
                bytes += std::int64_t(content.size());
            }
        }
    }
    t.setTime("app/node_modules/pkg37/l0/l1/f2.js", 1700000000);
    const auto sum = [&](TreeWalker::Options options, int& peak) {
        std::error_code error;
        const RootDir root = RootDir::open(t.root(), RootDir::ForReading, error);
        EXPECT_FALSE(error);
        const MaskSet masks({"node_modules/@package.json"});
        TreeWalker walker(root, masks, options);
        Recorder rec;
        const std::atomic<bool> never{false};
        EXPECT_FALSE(walker.run(rec, never));
        peak = walker.peakThreads();
        EXPECT_TRUE(rec.failed.empty());
        return rec.facts;
    };
    TreeWalker::Options one;
    one.threads = 1;
    int peakOne = 0, peakMany = 0;
    const auto serial = sum(one, peakOne);
    const auto shared = sum(growingOptions(), peakMany);
    ASSERT_EQ(serial.count("app/node_modules"), 1u);
    ASSERT_EQ(shared.count("app/node_modules"), 1u);
    for (const auto* facts : {&serial.at("app/node_modules"), &shared.at("app/node_modules")}) {
        EXPECT_EQ(facts->files, files);
        EXPECT_EQ(facts->size, bytes);
        EXPECT_EQ(facts->modified, 1700000000);
    }
    EXPECT_EQ(peakOne, 1);
    EXPECT_GT(peakMany, 1) << "helpers were added";
    EXPECT_LE(peakMany, 6);

    // A repository deep inside: never listed whole, however it is summed.
    t.file("app/node_modules/pkg44/l0/l1/l2/l3/l4/.git/HEAD", "ref: refs/heads/main\n");
    EXPECT_EQ(sum(one, peakOne).count("app/node_modules"), 0u);
    EXPECT_EQ(sum(growingOptions(), peakMany).count("app/node_modules"), 0u);
}

TEST(TreeWalker, ADirectoryHoldingAMountPointIsNotListed) {
    TempTree t;
    t.file("a/__pycache__/x.pyc");
    t.dir("a/__pycache__/mnt");
    t.dir("b/__pycache__");
    t.file("c/__pycache__/y.pyc");
    const int result = TestSupport::runOnOwnFileSystem(t.path("a/__pycache__/mnt"), [&] {
        if (mount("varnolt-test2", t.path("b/__pycache__").c_str(), "tmpfs", 0, nullptr) != 0)
            return 2;
        for (const int threads : {2, kGrowing}) {
            Recorder rec;
            if (walk(t.root(), rec, {"__pycache__/"}, threads))
                return 3;
            const std::vector<std::string> expected{"F c/__pycache__"};
            std::vector<std::string> found;
            for (const std::string& e : rec.sorted())
                if (e[0] == 'F')
                    found.push_back(e);
            const bool named = rec.failed.size() == 2 &&
                               rec.failed["a/__pycache__"] == Errc::HoldsMountPoint &&
                               rec.failed["b/__pycache__"] == Errc::HoldsMountPoint;
            if (found != expected || !named) {
                for (const auto& e : found)
                    std::fprintf(stderr, "found %s\n", e.c_str());
                for (const auto& [dir, error] : rec.failed)
                    std::fprintf(stderr, "failed %s: %s\n", dir.c_str(), error.message().c_str());
                return 1;
            }
        }
        return 0;
    });
    if (result == TestSupport::kNoOwnFileSystem)
        GTEST_SKIP() << "no mount namespace for a file system of the test's own";
    EXPECT_EQ(result, 0);
}

} // namespace
