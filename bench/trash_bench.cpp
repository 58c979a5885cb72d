// SPDX-License-Identifier: GPL-3.0-or-later
// Move to Trash of 10,000 files of one name (each in a directory of its
// own, as __init__.cpython-311.pyc lies in a tree), into a trash of the
// benchmark's own, against the standard tool that moves same-named files
// into one directory without replacing any, `mv --backup=numbered`, and
// against `mv` of as many files whose names never clash, the cost of the
// renames alone. The same trash then takes the 10,000 again, as a later run
// would, with every first choice of name taken.

#include "benchsupport.h"

#include "deletion/filedeleter.h"
#include "deletion/trash.h"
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

std::string DirName(int I) {
    char name[16];
    std::snprintf(name, sizeof name, "d%05d", I);
    return name;
}

// Dir/d00000/NAME ... Dir/d09999/NAME, or with Flat Dir/f00000 ... (names
// that never clash).
void MakeFiles(const std::string& Dir, bool Flat) {
    bench::RemoveTree(Dir);
    bench::MkDirs(Dir);
    for (int i = 0; i < kFiles; ++i) {
        std::string path = Dir + "/" + DirName(i);
        if (Flat) {
            path[Dir.size() + 1] = 'f';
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

// Moves every file of Dir (made by MakeFiles) to the trash in HomeData, as
// Delete All does; returns the seconds it took.
double TrashAll(const std::string& Dir, const std::string& HomeData) {
    std::error_code error;
    const Varnolt::RootDir root = Varnolt::RootDir::open(Dir, Varnolt::RootDir::ForChanging, error);
    if (error)
        throw std::runtime_error("cannot open " + Dir);
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i)
        paths.push_back(root.path() + DirName(i) + "/" + kName);
    Varnolt::Trash trash(HomeData);
    Varnolt::FileDeleter deleter(root, &trash);
    const double t0 = bench::NowSeconds();
    for (const std::string& path : paths)
        if (const std::error_code failed = deleter.remove(path))
            throw std::runtime_error("cannot trash " + path + ": " + failed.message());
    return bench::NowSeconds() - t0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = argc > 1 ? argv[1] : "bench-data";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    char real[PATH_MAX];
    bench::MkDirs(data + "/trash10k");
    if (!realpath((data + "/trash10k").c_str(), real))
        throw std::runtime_error("no " + data + "/trash10k");
    const std::string work = real;
    const std::string home = work + "/home-data"; // the trash's, on the files' file system
    std::vector<double> tFresh, tAgain, tNumbered, tRename;
    for (int r = 0; r < rounds; ++r) {
        bench::RemoveTree(home);
        MakeFiles(work + "/ours", false);
        tFresh.push_back(TrashAll(work + "/ours", home));
        MakeFiles(work + "/ours", false);
        tAgain.push_back(TrashAll(work + "/ours", home));

        MakeFiles(work + "/numbered", false);
        bench::RemoveTree(work + "/numbered-to");
        bench::MkDirs(work + "/numbered-to");
        tNumbered.push_back(bench::TimeCommand("cd " + bench::ShellQuote(work + "/numbered") +
                                               " && mv --backup=numbered -t ../numbered-to d*/" +
                                               bench::ShellQuote(kName)));

        MakeFiles(work + "/renamed", true);
        bench::RemoveTree(work + "/renamed-to");
        bench::MkDirs(work + "/renamed-to");
        tRename.push_back(bench::TimeCommand("cd " + bench::ShellQuote(work + "/renamed") +
                                             " && mv -t ../renamed-to f*"));
    }
    bench::RemoveTree(work);
    const double fresh = bench::Median(tFresh), again = bench::Median(tAgain),
                 numbered = bench::Median(tNumbered), renamed = bench::Median(tRename);
    std::printf("trash10k: %d files named %s: Move to Trash median %.3f s into an empty trash, "
                "%.3f s into one that holds them already (target: under 2 s); "
                "mv --backup=numbered %.3f s, mv of unclashing names %.3f s; %d rounds\n",
                kFiles, kName, fresh, again, numbered, renamed, rounds);
    bench::PrintRatio("trash10k/mv-numbered", fresh, numbered);
    bench::PrintRatio("trash10k-again/mv-numbered", again, numbered);
    bench::PrintRatio("trash10k/mv-rename", fresh, renamed);
    return 0;
}
