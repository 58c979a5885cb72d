// SPDX-License-Identifier: GPL-3.0-or-later
// Git work trees: a repository of 100,000 files (70,000 tracked, 10,000
// untracked, 20,000 ignored: an object file beside each tenth source and a
// build/ directory in every package):
//  - "Files Git ignores" from the command line, whole process included,
//    against "git ls-files -o -i --exclude-standard --directory", which
//    lists the same entries;
//  - Build List of the backups in the tree of build100k (200,000 files,
//    100,000 of them backups) made a work tree whose index tracks its other
//    100,000 files, with tracked files spared against the same Build List
//    without, in the same process; and the same in the smaller work tree;
//  - searches that must end at once whatever the repository holds: a
//    .gitignore that is a FIFO, an index that is a FIFO, a line of forty
//    "**/" in a tree twenty folders deep, and a configuration that includes
//    a file 300 times, which includes another 300 times, which includes a
//    third 300 times, each against find over the same tree (target: each
//    under a second).

#include "benchsupport.h"
#include "list/cleanupsession.h"
#include "search/catalogue.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPackages = 200;
constexpr int kSources = 350;   // per package, tracked; every tenth a .bak
constexpr int kUntracked = 50;  // per package, untracked and not ignored
constexpr int kObjects = 50;    // per package, ignored *.o
constexpr int kBuildFiles = 50; // per package, in its ignored build/

void touch(const std::string& path) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    close(fd);
}

bool isBackup(const std::string& name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".bak") == 0;
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

// A repository at dir whose index tracks paths (relative to dir), made with
// git: every tracked file is empty, so the one empty blob serves them all
// and the index is written in one go, which takes a second where adding by
// path takes minutes. Then the marker file.
void writeRepository(const std::string& dir, const std::vector<std::string>& paths,
                     const std::string& marker) {
    const std::string git = "git -C " + Bench::shellQuote(dir);
    run("git init -q " + Bench::shellQuote(dir));
    run(git + " hash-object -w --stdin </dev/null >/dev/null");
    const std::string entries = dir + "/.git/varnolt-bench-entries";
    {
        std::ofstream out(entries, std::ios::binary);
        for (const std::string& path : paths)
            out << "100644 e69de29bb2d1d6434b8b29ae5d6963f7d2c9c0b3 0\t" << path << '\0';
    }
    run(git + " update-index -z --index-info <" + Bench::shellQuote(entries));
    std::remove(entries.c_str());
    touch(marker);
}

// The work tree under dir, made once and reused by later runs.
void ensureRepository(const std::string& dir) {
    const std::string marker = dir + "/.git/varnolt-bench-complete";
    if (access(marker.c_str(), F_OK) == 0)
        return;
    Bench::removeTree(dir);
    Bench::mkDirs(dir);
    std::ofstream(dir + "/.gitignore") << "*.o\nbuild/\n";
    std::vector<std::string> tracked = {".gitignore"};
    for (int p = 0; p < kPackages; ++p) {
        const std::string pkg = "pkg" + std::to_string(p);
        Bench::mkDirs(dir + "/" + pkg + "/build/gen");
        for (int s = 0; s < kSources; ++s) {
            const std::string name =
                pkg + "/src" + std::to_string(s) + (s % 10 == 0 ? ".bak" : ".c");
            touch(dir + "/" + name);
            tracked.push_back(name);
        }
        for (int u = 0; u < kUntracked; ++u)
            touch(dir + "/" + pkg + "/new" + std::to_string(u) + (u % 5 == 0 ? ".bak" : ".c"));
        for (int o = 0; o < kObjects; ++o)
            touch(dir + "/" + pkg + "/src" + std::to_string(o * 7) + ".o");
        for (int b = 0; b < kBuildFiles; ++b)
            touch(dir + "/" + pkg + "/build/" + (b % 2 ? "gen/" : "") + "out" + std::to_string(b));
    }
    writeRepository(dir, tracked, marker);
}

// The number of lines a command prints.
long lines(const std::string& command) {
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p)
        return -1;
    long lines = 0;
    for (int c; (c = std::fgetc(p)) != EOF;)
        lines += c == '\n';
    pclose(p);
    return lines;
}

// The tree of build100k under dir with a repository whose index tracks
// every file but the backups, made once.
void ensureTrackedTree(const std::string& dir) {
    const std::string marker = dir + "/.git/varnolt-bench-complete";
    if (access(marker.c_str(), F_OK) == 0)
        return;
    Bench::removeTree(dir);
    Bench::TreeShape many;
    many.bakEvery = 2;
    Bench::ensureTree(dir, many);
    std::vector<std::string> tracked;
    namespace fs = std::filesystem;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && !isBackup(e.path().filename().string()))
            tracked.push_back(e.path().string().substr(dir.size() + 1));
    writeRepository(dir, tracked, marker);
}

// The same tree under dir as a Mercurial or Subversion work tree (system
// "hg" or "svn") whose records track every file but the backups, added by
// the system's own program (added, not committed: a commit of 50,000 files
// costs minutes and tracks the same). Made once; false when the program is
// not there.
bool ensureOtherTree(const std::string& dir, const std::string& system) {
    const std::string marker = dir + "-complete-any-case";
    if (access(marker.c_str(), F_OK) == 0)
        return true;
    Bench::removeTree(dir);
    Bench::removeTree(dir + "-repo");
    Bench::TreeShape many;
    many.bakEvery = 2;
    Bench::ensureTree(dir, many);
    const std::string quoted = Bench::shellQuote(dir);
    const std::string made =
        system == "hg"
            ? "cd " + quoted + " && hg init -q && hg add -q -X 're:(?i).*\\.bak$'"
            : "svnadmin create " + Bench::shellQuote(dir + "-repo") +
                  " && svn checkout -q --force " + Bench::shellQuote("file://" + dir + "-repo") +
                  " " + quoted + " && cd " + quoted +
                  " && svn add -q --force --config-option "
                  "'config:miscellany:global-ignores=*.[bB][aA][kK]' .";
    if (std::system((made + " >/dev/null 2>&1").c_str()) != 0) {
        std::printf("spare-check/%s100k: %s is not there or failed: skipped\n", system.c_str(),
                    system.c_str());
        return false;
    }
    touch(marker);
    return true;
}

// Trees whose searches must end at once: under dir, a work tree whose
// sub/.gitignore is a FIFO; one whose index is a FIFO; one with a line of
// forty "**/" and files twenty folders deep; one whose configuration
// includes 300 x 300 x 300 files. Made once.
void ensureStopTrees(const std::string& dir) {
    const std::string marker = dir + "/complete-with-includes";
    if (access(marker.c_str(), F_OK) == 0)
        return;
    Bench::removeTree(dir);
    for (const char* tree : {"gitignore-fifo", "index-fifo", "starstar40", "include-bomb"}) {
        const std::string top = dir + "/" + tree;
        std::string deep = top;
        for (int level = 0; level < 20; ++level) {
            deep += "/d" + std::to_string(level);
            Bench::mkDirs(deep);
            for (int f = 0; f < 50; ++f)
                touch(deep + "/f" + std::to_string(f) + (f % 5 ? ".c" : ".o"));
        }
        Bench::mkDirs(top + "/sub");
        touch(top + "/sub/x.o");
        std::string forty;
        for (int i = 0; i < 40; ++i)
            forty += "**/";
        std::ofstream(top + "/.gitignore")
            << (std::string(tree) == "starstar40" ? forty : "") << "*.o\n";
        writeRepository(top, {".gitignore"}, top + "/.git/varnolt-bench-complete");
    }
    if (mkfifo((dir + "/gitignore-fifo/sub/.gitignore").c_str(), 0644) != 0 ||
        std::remove((dir + "/index-fifo/.git/index").c_str()) != 0 ||
        mkfifo((dir + "/index-fifo/.git/index").c_str(), 0644) != 0)
        throw std::runtime_error("cannot make the FIFOs under " + dir);
    const std::string gitDir = dir + "/include-bomb/.git";
    const auto includes = [](const std::string& target) {
        std::string text = "[core]\n\trepositoryformatversion = 0\n";
        for (int i = 0; i < 300; ++i)
            text += "[include]\n\tpath = " + target + "\n";
        return text;
    };
    std::ofstream(gitDir + "/config") << includes("level1");
    std::ofstream(gitDir + "/level1") << includes("level2");
    std::ofstream(gitDir + "/level2") << includes("level3");
    std::ofstream(gitDir + "/level3") << "[user]\n\tname = x\n";
    touch(marker);
}

double buildSeconds(const Varnolt::SearchRequest& request, int& listed, int& spared) {
    Varnolt::CleanupSession session;
    const double t0 = Bench::nowSeconds();
    if (session.buildList(request))
        throw std::runtime_error("cannot list " + request.startDir.toStdString());
    const double t = Bench::nowSeconds() - t0;
    listed = session.filesListed();
    spared = session.spared();
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string data = argc > 1 ? argv[1] : "bench-data";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    Bench::mkDirs(data);
    const std::string repo = data + "/gitrepo";
    ensureRepository(repo);

    const std::string exe = Bench::portableCopy(VARNOLT_EXE, data + "/git-cli");

    const std::string ours = Bench::shellQuote(exe) + " --list --type " +
                             std::to_string(Varnolt::kGitIgnoredFileType) + " " +
                             Bench::shellQuote(repo);
    const std::string theirs =
        "git -C " + Bench::shellQuote(repo) + " ls-files -o -i --exclude-standard --directory";
    std::printf("gitignored: the program lists %ld entries, git ls-files %ld\n", lines(ours),
                lines(theirs));
    std::vector<double> tOurs, tTheirs;
    for (int r = 0; r < rounds; ++r) {
        tOurs.push_back(Bench::timeCommand(ours));
        tTheirs.push_back(Bench::timeCommand(theirs));
    }
    double o = Bench::median(tOurs), t = Bench::median(tTheirs);
    std::printf("gitignored: --list --type %d median %.3f s, git ls-files median %.3f s over %d "
                "rounds\n",
                Varnolt::kGitIgnoredFileType, o, t, rounds);
    Bench::printRatio("gitignored/git-ls-files", o, t);

    // What sparing costs a Build List of the backups (built-in type 3).
    const std::string tracked100k = data + "/gittree100k";
    ensureTrackedTree(tracked100k);
    const struct {
        const char* name;
        std::string tree;
    } spares[] = {{"spare-check/build100k", tracked100k},
                  {"spare-check/small-work-tree", repo},
                  {"spare-check/hg100k", data + "/hgtree100k"},
                  {"spare-check/svn100k", data + "/svntree100k"}};
    double gitSpare = 0;
    for (const auto& c : spares) {
        const std::string name = c.name;
        const bool other =
            name.find("hg100k") != std::string::npos || name.find("svn100k") != std::string::npos;
        if (other && !ensureOtherTree(c.tree, name.find("hg") != std::string::npos ? "hg" : "svn"))
            continue;
        Varnolt::SearchRequest request = Varnolt::SearchRequest::forType(
            Varnolt::fileTypeCatalogue()[3], QByteArray::fromStdString(c.tree));
        std::vector<double> tSpare, tPlain;
        int listedSpare = 0, sparedSpare = 0, listedPlain = 0, sparedPlain = 0;
        for (int r = 0; r < rounds; ++r) {
            request.filters.spareTracked = true;
            tSpare.push_back(buildSeconds(request, listedSpare, sparedSpare));
            request.filters.spareTracked = false;
            tPlain.push_back(buildSeconds(request, listedPlain, sparedPlain));
        }
        o = Bench::median(tSpare);
        t = Bench::median(tPlain);
        std::printf("%s: Build List of *.bak lists %d (%d spared) in median %.3f s, %d without "
                    "sparing in median %.3f s\n",
                    c.name, listedSpare, sparedSpare, o, listedPlain, t);
        Bench::printRatio(c.name, o, t);
        // The same tree spared by another system's records, against Git's.
        if (name == "spare-check/build100k")
            gitSpare = o;
        else if (other && gitSpare > 0)
            Bench::printRatio(name + "/git", o, gitSpare);
    }

    // Searches that must end, whatever a repository holds.
    const std::string stops = data + "/gitstops";
    ensureStopTrees(stops);
    const struct {
        const char* name;
        std::string args;
    } ends[] = {{"gitignore-fifo", "--type " + std::to_string(Varnolt::kGitIgnoredFileType)},
                {"index-fifo", "--spare-tracked --mask '*.o'"},
                {"starstar40", "--type " + std::to_string(Varnolt::kGitIgnoredFileType)},
                {"include-bomb", "--spare-tracked --mask '*.o'"}};
    for (const auto& c : ends) {
        const std::string tree = Bench::shellQuote(stops + "/" + c.name);
        // A search that hangs would hold up the benchmark: it is stopped
        // after ten seconds, which fails the benchmark. (It ends with status
        // 1, having named what it could not read.)
        const std::string ourCommand = "{ timeout 10 " + Bench::shellQuote(exe) + " --list " +
                                       c.args + " " + tree + " 2>/dev/null; test $? -ne 124; }";
        const std::string findCommand = "find " + tree + " -name '*.o'";
        std::vector<double> tEnd, tFind;
        for (int r = 0; r < rounds; ++r) {
            tEnd.push_back(Bench::timeCommand(ourCommand));
            tFind.push_back(Bench::timeCommand(findCommand));
        }
        o = Bench::median(tEnd);
        t = Bench::median(tFind);
        std::printf("search-ends/%s: --list %s ends in median %.3f s (target under 1 s), find "
                    "median %.3f s\n",
                    c.name, c.args.c_str(), o, t);
        Bench::printRatio(std::string("search-ends/") + c.name + "/find", o, t);
    }
    return 0;
}
