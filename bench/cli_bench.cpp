// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as a script runs it, whole process included: --list over
// the tree with 100,000 backups against find -iname, --delete --yes against
// find -delete on an identical copy, and a start with a 50 MB settings file
// against reading that file once (grep).

#include "benchsupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::string data = argc > 1 ? argv[1] : "bench-data";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    bench::MkDirs(data);
    bench::TreeShape many;
    many.bakEvery = 2; // 100,000 backups in 200,000 files
    const std::string tree = data + "/tree100k";
    bench::EnsureTree(tree, many);

    const std::string home = data + "/cli";
    const std::string exe = bench::PortableCopy(VARNOLT_EXE, home);
    const std::string log = home + "/stderr.txt";

    const std::string ours =
        bench::ShellQuote(exe) + " --list --mask '*.bak' " + bench::ShellQuote(tree);
    const std::string theirs = "find " + bench::ShellQuote(tree) + " -iname '*.bak'";
    bench::TimeCommand(theirs); // both start from a warm cache
    // fd (Debian's fd-find) too, where it is installed: every file, hidden
    // and ignored ones included, by the same glob in any letter case.
    const bool haveFd = std::system("command -v fdfind >/dev/null 2>&1") == 0;
    const std::string fd = "fdfind -u -i -g '*.bak' " + bench::ShellQuote(tree);
    std::vector<double> tOurs, tTheirs, tFd;
    for (int r = 0; r < rounds; ++r) {
        tOurs.push_back(bench::TimeCommand(ours));
        tTheirs.push_back(bench::TimeCommand(theirs));
        if (haveFd)
            tFd.push_back(bench::TimeCommand(fd));
    }
    double o = bench::Median(tOurs), t = bench::Median(tTheirs);
    std::printf("cli-list: --list median %.3f s, find median %.3f s over %d rounds\n", o, t,
                rounds);
    bench::PrintRatio("cli-list/find", o, t);
    if (haveFd) {
        std::printf("cli-list: fdfind median %.3f s\n", bench::Median(tFd));
        bench::PrintRatio("cli-list/fd", o, bench::Median(tFd));
    } else {
        std::printf("cli-list: fdfind is not installed; no comparison with fd\n");
    }

    const std::string copyOurs = data + "/cli-delete-ours";
    const std::string copyTheirs = data + "/cli-delete-find";
    const int deleteRounds = std::max(1, rounds / 2);
    tOurs.clear();
    tTheirs.clear();
    for (int r = 0; r < deleteRounds; ++r) {
        bench::CopyTree(tree, copyOurs);
        bench::CopyTree(tree, copyTheirs);
        tOurs.push_back(
            bench::TimeCommand(bench::ShellQuote(exe) + " --delete --yes --mask '*.bak' " +
                               bench::ShellQuote(copyOurs) + " 2>" + bench::ShellQuote(log)));
        tTheirs.push_back(bench::TimeCommand("find " + bench::ShellQuote(copyTheirs) +
                                             " -iname '*.bak' -delete"));
    }
    bench::RemoveTree(copyOurs);
    bench::RemoveTree(copyTheirs);
    std::ifstream summary(log);
    std::string line, last;
    while (std::getline(summary, line))
        last = line;
    o = bench::Median(tOurs);
    t = bench::Median(tTheirs);
    std::printf("cli-delete: \"%s\"; --delete median %.3f s, find -delete median %.3f s over %d "
                "rounds\n",
                last.c_str(), o, t, deleteRounds);
    bench::PrintRatio("cli-delete/find-delete", o, t);

    // A settings file grown to 50 MB (sections of another program's keys
    // among the program's own): read once, whatever the number of keys.
    const std::string settingsHome = data + "/cli-settings";
    const std::string settingsExe = bench::PortableCopy(VARNOLT_EXE, settingsHome);
    const std::string ini = settingsHome + "/varnolt.INI";
    {
        std::ofstream out(ini, std::ios::trunc);
        out << "[FileMask]\nIndex=3\n[Options]\nConfirmOnDelete=1\n";
        const std::string value(80, 'v');
        for (long k = 0; out.tellp() < 50L * 1000 * 1000; ++k) {
            if (k % 1000 == 0)
                out << "[Other" << k / 1000 << "]\n";
            out << "Key" << k << "=" << value << "\n";
        }
    }
    const std::string empty = settingsHome + "/empty";
    bench::MkDirs(empty);
    const std::string start =
        bench::ShellQuote(settingsExe) + " --list " + bench::ShellQuote(empty);
    const std::string reading = "grep -c = " + bench::ShellQuote(ini);
    tOurs.clear();
    tTheirs.clear();
    for (int r = 0; r < rounds; ++r) {
        tOurs.push_back(bench::TimeCommand(start + " 2>/dev/null || true"));
        tTheirs.push_back(bench::TimeCommand(reading));
    }
    o = bench::Median(tOurs);
    t = bench::Median(tTheirs);
    std::printf("settings50m: --list with a 50 MB settings file median %.3f s (target: under "
                "1 s), grep over it median %.3f s\n",
                o, t);
    bench::PrintRatio("settings50m/grep", o, t);
    bench::RemoveTree(settingsHome);
    return 0;
}
