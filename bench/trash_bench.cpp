// SPDX-License-Identifier: GPL-3.0-or-later
// Move to Trash of 10,000 files of one name (each in a directory of its
// own, as __init__.cpython-311.pyc lies in a tree), into a trash of the
// benchmark's own, against the standard tool that moves same-named files
// into one directory without replacing any, `mv --backup=numbered`, and
// against `mv` of as many files whose names never clash, the cost of the
// renames alone. The same trash then takes the 10,000 again, as a later run
// would, with every first choice of name taken. Undo then puts the first
// 10,000 back from the trash (target: under 2 s, and within 1.5 times
// moving them there).

#include "benchsupport.h"

#include "deletion/filedeleter.h"
#include "deletion/trash.h"
#include "deletion/trashundo.h"
#include "filesystem.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 10000;
const char* const kName = "__init__.cpython-311.pyc";

std::string dirName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "d%05d", i);
    return name;
}

// dir/d00000/NAME ... dir/d09999/NAME, or with flat dir/f00000 ... (names
// that never clash).
void makeFiles(const std::string& dir, bool flat) {
    Bench::removeTree(dir);
    Bench::mkDirs(dir);
    for (int i = 0; i < kFiles; ++i) {
        std::string path = dir + "/" + dirName(i);
        if (flat) {
            path[dir.size() + 1] = 'f';
        } else {
            if (mkdir(path.c_str(), 0755) != 0)
                throw std::runtime_error("cannot create " + path);
            path += std::string("/") + kName;
        }
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + path);
        close(fd);
    }
}

// Moves every file of dir (made by makeFiles) to the trash in homeData, as
// Delete All does; returns the seconds it took.
double trashAll(const std::string& dir, const std::string& homeData,
                std::vector<Varnolt::TrashedEntry>* moved = nullptr) {
    std::error_code error;
    const Varnolt::RootDir root = Varnolt::RootDir::open(dir, Varnolt::RootDir::ForChanging, error);
    if (error)
        throw std::runtime_error("cannot open " + dir);
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i)
        paths.push_back(root.path() + dirName(i) + "/" + kName);
    Varnolt::Trash trash(homeData);
    Varnolt::FileDeleter deleter(root, &trash);
    const double t0 = Bench::nowSeconds();
    for (const std::string& path : paths)
        if (const std::error_code failed = deleter.remove(path))
            throw std::runtime_error("cannot trash " + path + ": " + failed.message());
    const double seconds = Bench::nowSeconds() - t0;
    if (moved)
        *moved = trash.moved();
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = argc > 1 ? argv[1] : "bench-data";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    char real[PATH_MAX];
    Bench::mkDirs(data + "/trash10k");
    if (!realpath((data + "/trash10k").c_str(), real))
        throw std::runtime_error("no " + data + "/trash10k");
    const std::string work = real;
    const std::string home = work + "/home-data"; // the trash's, on the files' file system
    std::vector<double> tFresh, tAgain, tNumbered, tRename, tUndo;
    for (int r = 0; r < rounds; ++r) {
        Bench::removeTree(home);
        makeFiles(work + "/ours", false);
        std::vector<Varnolt::TrashedEntry> moved;
        tFresh.push_back(trashAll(work + "/ours", home, &moved));
        const double u0 = Bench::nowSeconds();
        const Varnolt::RestoreOutcome back = Varnolt::restoreFromTrash(moved);
        tUndo.push_back(Bench::nowSeconds() - u0);
        if (back.restored != kFiles)
            throw std::runtime_error("undo put back " + std::to_string(back.restored));
        makeFiles(work + "/ours", false);
        tAgain.push_back(trashAll(work + "/ours", home));

        makeFiles(work + "/numbered", false);
        Bench::removeTree(work + "/numbered-to");
        Bench::mkDirs(work + "/numbered-to");
        tNumbered.push_back(Bench::timeCommand("cd " + Bench::shellQuote(work + "/numbered") +
                                               " && mv --backup=numbered -t ../numbered-to d*/" +
                                               Bench::shellQuote(kName)));

        makeFiles(work + "/renamed", true);
        Bench::removeTree(work + "/renamed-to");
        Bench::mkDirs(work + "/renamed-to");
        tRename.push_back(Bench::timeCommand("cd " + Bench::shellQuote(work + "/renamed") +
                                             " && mv -t ../renamed-to f*"));
    }
    Bench::removeTree(work);
    const double fresh = Bench::median(tFresh), again = Bench::median(tAgain),
                 numbered = Bench::median(tNumbered), renamed = Bench::median(tRename);
    std::printf("trash10k: %d files named %s: Move to Trash median %.3f s into an empty trash, "
                "%.3f s into one that holds them already (target: under 2 s); "
                "mv --backup=numbered %.3f s, mv of unclashing names %.3f s; %d rounds\n",
                kFiles, kName, fresh, again, numbered, renamed, rounds);
    Bench::printRatio("trash10k/mv-numbered", fresh, numbered);
    Bench::printRatio("trash10k-again/mv-numbered", again, numbered);
    Bench::printRatio("trash10k/mv-rename", fresh, renamed);
    const double undo = Bench::median(tUndo);
    std::printf("undo10k: putting the %d back from the trash median %.3f s (target: under 2 s, "
                "within 1.5 times Move to Trash)\n",
                kFiles, undo);
    Bench::printRatio("undo10k/trash10k", undo, fresh);
    return 0;
}
