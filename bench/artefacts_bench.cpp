// SPDX-License-Identifier: GPL-3.0-or-later
// Whole artefact directories and the glob matcher:
//  - 200 projects, each with a node_modules of 500 files beside its
//    package.json (100,000 files): listing them with their sizes against
//    "du -s" over the same 200 directories, and Delete All of them against
//    "rm -rf" of the same directories, on identical copies;
//  - matching 1,000,000 names against ten masks, against the walk that
//    reads as many names (one thread each, so that the share holds on any
//    number of cores).

#include "benchsupport.h"
#include "list/cleanupsession.h"
#include "search/catalogue.h"
#include "search/filemask.h"
#include "search/treewalker.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kProjects = 200;
constexpr int kPackages = 25;   // per node_modules
constexpr int kFilesInLib = 18; // per package, beside package.json and index.js

void writeFile(const std::string& path, size_t bytes) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    const std::string text(bytes, 'x');
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write " + path);
    close(fd);
}

// The projects under dir, made once and reused by later runs.
void ensureProjects(const std::string& dir) {
    const std::string marker = dir + "/.complete";
    if (access(marker.c_str(), F_OK) == 0)
        return;
    Bench::removeTree(dir);
    for (int p = 0; p < kProjects; ++p) {
        const std::string project = dir + "/p" + std::to_string(p);
        Bench::mkDirs(project + "/src");
        writeFile(project + "/package.json", 300);
        writeFile(project + "/src/index.js", 2000);
        for (int k = 0; k < kPackages; ++k) {
            const std::string pkg = project + "/node_modules/pkg" + std::to_string(k);
            Bench::mkDirs(pkg + "/lib");
            writeFile(pkg + "/package.json", 500);
            writeFile(pkg + "/index.js", 1200);
            for (int f = 0; f < kFilesInLib; ++f)
                writeFile(pkg + "/lib/f" + std::to_string(f) + ".js", 100 + 37 * size_t(f));
        }
    }
    writeFile(marker, 0);
}

class Counter : public Varnolt::WalkSink {
public:
    void entered(int, std::string_view) override { ++dirs; }
    void found(int, std::string_view, std::string_view, const Varnolt::FileFacts& f) override {
        ++hits;
        files += f.files;
    }
    void unreadable(int, std::string_view, std::error_code) override { ++failed; }
    std::atomic<long> dirs{0}, hits{0}, files{0}, failed{0};
};

class YesToAll : public Varnolt::DeletionQuestions {
public:
    bool confirmAll(const QString&, Gravity) override { return true; }
    void inform(const QString&) override {}
    Answer confirmFile(const QByteArray&, const QString&, Gravity) override { return Answer::All; }
    AfterFailure failed(const QByteArray&, std::error_code, const QString&) override {
        ++failures;
        return AfterFailure::GoOn;
    }
    void folderChanged(const QString&) override { ++failures; }
    bool confirmMost(const QString&, Gravity) override { return true; }
    int failures = 0;
};

double walkSeconds(const std::string& tree, const Varnolt::MaskSet& masks, int threads,
                   Counter& out) {
    std::error_code error;
    const Varnolt::RootDir root = Varnolt::RootDir::open(tree, Varnolt::RootDir::ForReading, error);
    if (error)
        throw std::runtime_error("cannot open " + tree);
    Varnolt::TreeWalker::Options options;
    options.threads = threads;
    Varnolt::TreeWalker walker(root, masks, options);
    const std::atomic<bool> never{false};
    const double t0 = Bench::nowSeconds();
    walker.run(out, never);
    return Bench::nowSeconds() - t0;
}

// Names as a source tree holds them: sources, objects, backups, hidden
// files, names without an extension, some in other scripts.
std::vector<std::string> realisticNames(size_t count) {
    static const char* const stems[] = {"main",
                                        "util",
                                        "Makefile",
                                        "README",
                                        "index",
                                        "test_io",
                                        "caf\xc3\xa9",
                                        "\xd0\xb4\xd0\xb0\xd0\xbd\xd1\x96",
                                        "x",
                                        "CMakeLists",
                                        "lib_helpers_long_name"};
    static const char* const tails[] = {".c",  ".h",    ".o",   ".cpp", ".py",  ".pyc",
                                        ".js", ".bak",  "~",    ".txt", "",     ".orig",
                                        ".md", ".json", ".swp", ".rej", ".obj", ".tar.gz"};
    std::mt19937 random(42);
    std::vector<std::string> names;
    names.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        if (random() % 20 == 0)
            name = ".";
        name += stems[random() % (sizeof stems / sizeof *stems)];
        if (random() % 3 == 0)
            name += std::to_string(random() % 1000);
        name += tails[random() % (sizeof tails / sizeof *tails)];
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string data = argc > 1 ? argv[1] : "bench-data";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    Bench::mkDirs(data);
    const std::string projects = data + "/projects";
    ensureProjects(projects);
    const Varnolt::MaskSet nodeModules({"node_modules/@package.json"});

    // Listing with sizes, against du -s of the same directories.
    const std::string du = "du -s " + Bench::shellQuote(projects) + "/p*/node_modules";
    Bench::timeCommand(du); // a warm cache for both
    std::vector<double> ours, theirs;
    Counter last;
    for (int r = 0; r < rounds; ++r) {
        Counter counter;
        ours.push_back(walkSeconds(projects, nodeModules, 0, counter));
        theirs.push_back(Bench::timeCommand(du));
        last.hits = counter.hits.load();
        last.files = counter.files.load();
    }
    double o = Bench::median(ours), t = Bench::median(theirs);
    std::printf("artefacts: %ld node_modules with %ld files listed; median %.3f s, du -s median "
                "%.3f s over %d rounds\n",
                last.hits.load(), last.files.load(), o, t, rounds);
    Bench::printRatio("list-dirs/du", o, t);

    // Delete All (as a script runs it: unattended) against rm -rf.
    const std::string copyOurs = data + "/projects-ours", copyTheirs = data + "/projects-rm";
    ours.clear();
    theirs.clear();
    YesToAll yes;
    long deleted = 0;
    for (int r = 0; r < std::max(1, rounds / 2); ++r) {
        Bench::copyTree(projects, copyOurs);
        Bench::copyTree(projects, copyTheirs);
        Varnolt::CleanupSession session;
        Varnolt::SearchRequest request;
        request.startDir = QByteArray::fromStdString(copyOurs);
        request.masks = QStringList{"node_modules/@package.json"};
        request.filters.includeSubdirs = true;
        if (session.buildList(request))
            throw std::runtime_error("cannot list " + copyOurs);
        Varnolt::DeleteOptions options;
        options.confirmEach = false;
        options.matchUnits = false;
        options.unattended = true;
        const double t0 = Bench::nowSeconds();
        deleted = session.deleteAll(options, yes).deleted;
        ours.push_back(Bench::nowSeconds() - t0);
        theirs.push_back(
            Bench::timeCommand("rm -rf " + Bench::shellQuote(copyTheirs) + "/p*/node_modules"));
    }
    Bench::removeTree(copyOurs);
    Bench::removeTree(copyTheirs);
    o = Bench::median(ours);
    t = Bench::median(theirs);
    std::printf("artefacts: Delete All removed %ld directories (%d failures); median %.3f s, "
                "rm -rf median %.3f s\n",
                deleted, yes.failures, o, t);
    Bench::printRatio("delete-dirs/rm-rf", o, t);

    // The matcher's share: ten masks on a million names against a walk
    // that reads a million names, both on one thread.
    const std::vector<std::string> names = realisticNames(1000000);
    const Varnolt::MaskSet ten(
        {"*.bak", "*~", "*.orig", "*.rej", "*.o", "*.obj", "*.pyc", "*.pyo", ".*.sw?", "#*#"});
    const std::string tree = data + "/tree";
    const long treeFiles = Bench::ensureTree(tree, Bench::TreeShape());
    ours.clear();
    theirs.clear();
    long matched = 0, seen = 0;
    for (int r = 0; r < rounds; ++r) {
        long m = 0;
        const double t0 = Bench::nowSeconds();
        for (const std::string& n : names)
            m += ten.matches(n);
        ours.push_back(Bench::nowSeconds() - t0);
        matched = m;
        Counter counter;
        const double walk = walkSeconds(tree, Varnolt::MaskSet({"*.bak"}), 1, counter);
        seen = treeFiles + counter.dirs.load();
        theirs.push_back(walk * 1e6 / double(seen));
    }
    o = Bench::median(ours);
    t = Bench::median(theirs);
    std::printf("artefacts: 10 masks matched %ld of 1,000,000 names in %.3f s; a walk takes "
                "%.3f s per million names (%ld names read)\n",
                matched, o, t, seen);
    Bench::printRatio("match10/walk", o, t);

    // Build List of every artefact type at once (folders found by name,
    // beside a file and by what they hold), with sizes and times as the
    // window reads them, against one type alone and against find reading
    // as much; over the 200,000-file tree and the projects together.
    const auto buildSeconds = [&](const std::vector<int>& types, int& listed) {
        Varnolt::CleanupSession session;
        Varnolt::SearchRequest request = Varnolt::SearchRequest::forTypes(
            Varnolt::fileTypeCatalogue(), types, QByteArray::fromStdString(data));
        request.filters.spareTracked = false;
        const double t0 = Bench::nowSeconds();
        if (session.buildList(request))
            throw std::runtime_error("cannot list " + data);
        listed = session.results().count();
        return Bench::nowSeconds() - t0;
    };
    const std::string findDirs = "find " + Bench::shellQuote(tree) + " " +
                                 Bench::shellQuote(projects) +
                                 " -name node_modules -prune -printf '%s %T@\\n' > /dev/null";
    std::vector<double> one, all, finds;
    int listedOne = 0, listedAll = 0;
    buildSeconds({Varnolt::kProjectArtefacts}, listedAll); // a warm cache
    for (int r = 0; r < rounds; ++r) {
        one.push_back(buildSeconds({11}, listedOne));
        all.push_back(buildSeconds({Varnolt::kProjectArtefacts}, listedAll));
        finds.push_back(Bench::timeCommand(findDirs));
    }
    const double oneTime = Bench::median(one), allTime = Bench::median(all),
                 findTime = Bench::median(finds);
    std::printf("artefacts: Build List of every artefact type listed %d entries in %.3f s; Node "
                "modules alone %d in %.3f s; find -printf %.3f s\n",
                listedAll, allTime, listedOne, oneTime, findTime);
    Bench::printRatio("all-artefacts/one-type", allTime, oneTime);
    Bench::printRatio("all-artefacts/find-printf", allTime, findTime);
    return 0;
}
