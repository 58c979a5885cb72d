// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchsupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Bench {

// Wraps the string in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s' and the shell takes it as one literal word; an empty string
// becomes ''.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

static void mkDir(const std::string& p) {
    // A failed mkdir is ignored when the path already exists, so rebuilding over a leftover
    // directory does not throw.
    if (mkdir(p.c_str(), 0755) != 0 && access(p.c_str(), F_OK) != 0)
        throw std::runtime_error("cannot create " + p);
}

long ensureTree(const std::string& dir, const TreeShape& s) {
    // The file count sets the marker's name together with bakEvery, so a tree of another shape is
    // rebuilt; a 2×3×4×5 shape with bakEvery 10 counts 120 files and looks for .complete-120-10.
    const long files = static_cast<long>(s.top) * s.mid * s.leaf * s.filesPerLeaf;
    const std::string marker =
        dir + "/.complete-" + std::to_string(files) + "-" + std::to_string(s.bakEvery);
    if (access(marker.c_str(), F_OK) == 0)
        return files;
    removeTree(dir);
    mkDir(dir);
    static const char* const bakExt[] = {".bak", ".BAK", ".Bak", ".bAk"};
    long n = 0;
    for (int a = 0; a < s.top; ++a) {
        const std::string da = dir + "/top" + std::to_string(a);
        mkDir(da);
        for (int b = 0; b < s.mid; ++b) {
            const std::string db = da + "/mid" + std::to_string(b);
            mkDir(db);
            for (int c = 0; c < s.leaf; ++c) {
                const std::string dc = db + "/leaf" + std::to_string(c);
                mkDir(dc);
                for (int f = 0; f < s.filesPerLeaf; ++f, ++n) {
                    std::string name = dc + "/file" + std::to_string(f);
                    // n counts across the whole tree from zero, so with bakEvery 10 files 0, 10,
                    // 20, 30 and 40 get .bak, .BAK, .Bak, .bAk and .bak again, and every other
                    // file gets .txt.
                    name += (n % s.bakEvery == 0) ? bakExt[(n / s.bakEvery) % 4] : ".txt";
                    const int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                    if (fd < 0)
                        throw std::runtime_error("cannot create " + name);
                    close(fd);
                }
            }
        }
    }
    // The marker is written only after every file exists, so an interrupted build is redone on the
    // next run; if the marker cannot be created, the tree is simply rebuilt next time.
    const int fd = open(marker.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0)
        close(fd);
    return files;
}

void ensureModules(const std::string& dir) {
    const std::string marker = dir + "/.complete";
    if (access(marker.c_str(), F_OK) == 0)
        return;
    removeTree(dir);
    unsigned seed = 1;
    // A fixed-seed linear congruential generator gives the same layout on every rebuild; next(n)
    // returns 0 to n-1.
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    mkDirs(dir + "/app");
    std::ofstream(dir + "/app/package.json") << "{}\n";
    for (int p = 0; p < 1500; ++p) {
        const std::string pkg = dir + "/app/node_modules/pkg" + std::to_string(p);
        // Each of the 1500 packages gets 1 to 6 folders, each nested 1 to 4 levels deep and
        // holding 3 to 20 files of 10 to 3009 bytes.
        const unsigned folders = 1 + next(6);
        for (unsigned d = 0; d < folders; ++d) {
            std::string sub = pkg;
            for (unsigned level = next(4) + 1; level > 0; --level)
                sub += "/d" + std::to_string(d) + "l" + std::to_string(level);
            mkDirs(sub);
            for (unsigned f = 3 + next(18); f > 0; --f)
                std::ofstream(sub + "/f" + std::to_string(f) + ".js")
                    << std::string(10 + next(3000), 'x');
        }
    }
    std::ofstream(marker) << "";
}

void mkDirs(const std::string& dir) {
    const std::string cmd = "mkdir -p " + shellQuote(dir);
    // The benchmarks run their commands from one thread.
    if (std::system(cmd.c_str()) != 0) // NOLINT(concurrency-mt-unsafe)
        throw std::runtime_error("cannot create " + dir);
}

void copyTree(const std::string& from, const std::string& to) {
    removeTree(to);
    const std::string cmd = "cp -a " + shellQuote(from) + " " + shellQuote(to);
    // The benchmarks run their commands from one thread.
    if (std::system(cmd.c_str()) != 0) // NOLINT(concurrency-mt-unsafe)
        throw std::runtime_error("copy failed: " + cmd);
}

void removeTree(const std::string& dir) {
    const std::string cmd = "rm -rf " + shellQuote(dir);
    // The benchmarks run their commands from one thread.
    if (std::system(cmd.c_str()) != 0) // NOLINT(concurrency-mt-unsafe)
        throw std::runtime_error("remove failed: " + cmd);
}

bool dropCaches() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    return bool(drop);
}

double nowSeconds() {
    using namespace std::chrono;
    // The steady clock is unaffected by changes to the wall clock, so only differences between two
    // readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    // Sorts its own copy; an even count averages the middle two, so {3,1,4,2} gives (2+3)/2 = 2.5.
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string portableCopy(const std::string& exe, const std::string& home) {
    mkDirs(home);
    std::string copy = home + "/varnolt";
    timeCommand("cp " + shellQuote(exe) + " " + shellQuote(copy));
    std::ofstream(home + "/varnolt.INI").close();
    return copy;
}

double timeCommand(const std::string& command) {
    // Output is discarded, and the time includes starting the shell; a non-zero exit status
    // throws.
    const std::string cmd = command + " >/dev/null";
    const double t0 = nowSeconds();
    // The benchmarks run their commands from one thread.
    if (std::system(cmd.c_str()) != 0) // NOLINT(concurrency-mt-unsafe)
        throw std::runtime_error("command failed: " + command);
    return nowSeconds() - t0;
}

long peakRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // On Linux, ru_maxrss is the peak resident set size in kilobytes.
    return ru.ru_maxrss;
}

void printRatio(const std::string& name, double ours, double theirs) {
    std::printf("RATIO %s %.2f\n", name.c_str(), ours / theirs);
    // Flushing makes each RATIO line appear at once even when stdout is a pipe.
    std::fflush(stdout);
}

} // namespace Bench
