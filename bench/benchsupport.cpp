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

namespace bench {

std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

static void MkDir(const std::string& p) {
    if (mkdir(p.c_str(), 0755) != 0 && access(p.c_str(), F_OK) != 0)
        throw std::runtime_error("cannot create " + p);
}

long EnsureTree(const std::string& Dir, const TreeShape& S) {
    const long files = static_cast<long>(S.top) * S.mid * S.leaf * S.filesPerLeaf;
    const std::string marker =
        Dir + "/.complete-" + std::to_string(files) + "-" + std::to_string(S.bakEvery);
    if (access(marker.c_str(), F_OK) == 0)
        return files;
    RemoveTree(Dir);
    MkDir(Dir);
    static const char* const bakExt[] = {".bak", ".BAK", ".Bak", ".bAk"};
    long n = 0;
    for (int a = 0; a < S.top; ++a) {
        const std::string da = Dir + "/top" + std::to_string(a);
        MkDir(da);
        for (int b = 0; b < S.mid; ++b) {
            const std::string db = da + "/mid" + std::to_string(b);
            MkDir(db);
            for (int c = 0; c < S.leaf; ++c) {
                const std::string dc = db + "/leaf" + std::to_string(c);
                MkDir(dc);
                for (int f = 0; f < S.filesPerLeaf; ++f, ++n) {
                    std::string name = dc + "/file" + std::to_string(f);
                    name += (n % S.bakEvery == 0) ? bakExt[(n / S.bakEvery) % 4] : ".txt";
                    const int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                    if (fd < 0)
                        throw std::runtime_error("cannot create " + name);
                    close(fd);
                }
            }
        }
    }
    const int fd = open(marker.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0)
        close(fd);
    return files;
}

void MkDirs(const std::string& Dir) {
    const std::string cmd = "mkdir -p " + ShellQuote(Dir);
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("cannot create " + Dir);
}

void CopyTree(const std::string& From, const std::string& To) {
    RemoveTree(To);
    const std::string cmd = "cp -a " + ShellQuote(From) + " " + ShellQuote(To);
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("copy failed: " + cmd);
}

void RemoveTree(const std::string& Dir) {
    const std::string cmd = "rm -rf " + ShellQuote(Dir);
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("remove failed: " + cmd);
}

double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string PortableCopy(const std::string& Exe, const std::string& Home) {
    MkDirs(Home);
    const std::string copy = Home + "/varnolt";
    TimeCommand("cp " + ShellQuote(Exe) + " " + ShellQuote(copy));
    std::ofstream(Home + "/varnolt.INI").close();
    return copy;
}

double TimeCommand(const std::string& Command) {
    const std::string cmd = Command + " >/dev/null";
    const double t0 = NowSeconds();
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("command failed: " + Command);
    return NowSeconds() - t0;
}

long PeakRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

void PrintRatio(const std::string& Name, double Ours, double Theirs) {
    std::printf("RATIO %s %.2f\n", Name.c_str(), Ours / Theirs);
    std::fflush(stdout);
}

} // namespace bench
