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
    Bench::mkDirs(data);
    Bench::TreeShape many;
    many.bakEvery = 2; // 100,000 backups in 200,000 files
    const std::string tree = data + "/tree100k";
    Bench::ensureTree(tree, many);

    const std::string home = data + "/cli";
    const std::string exe = Bench::portableCopy(VARNOLT_EXE, home);
    const std::string log = home + "/stderr.txt";

    const std::string ours =
        Bench::shellQuote(exe) + " --list --mask '*.bak' " + Bench::shellQuote(tree);
    const std::string theirs = "find " + Bench::shellQuote(tree) + " -iname '*.bak'";
    Bench::timeCommand(theirs); // both start from a warm cache
    // fd (Debian's fd-find) too, where it is installed: every file, hidden
    // and ignored ones included, by the same glob in any letter case.
    const bool haveFd = std::system("command -v fdfind >/dev/null 2>&1") == 0;
    const std::string fd = "fdfind -u -i -g '*.bak' " + Bench::shellQuote(tree);
    std::vector<double> tOurs, tTheirs, tFd;
    for (int r = 0; r < rounds; ++r) {
        tOurs.push_back(Bench::timeCommand(ours));
        tTheirs.push_back(Bench::timeCommand(theirs));
        if (haveFd)
            tFd.push_back(Bench::timeCommand(fd));
    }
    double o = Bench::median(tOurs), t = Bench::median(tTheirs);
    std::printf("cli-list: --list median %.3f s, find median %.3f s over %d rounds\n", o, t,
                rounds);
    Bench::printRatio("cli-list/find", o, t);
    if (haveFd) {
        std::printf("cli-list: fdfind median %.3f s\n", Bench::median(tFd));
        Bench::printRatio("cli-list/fd", o, Bench::median(tFd));
    } else {
        std::printf("cli-list: fdfind is not installed; no comparison with fd\n");
    }

    // One JSON object per entry, with its size, time and project, against
    // the plain list of paths and against find printing as much.
    const std::string json =
        Bench::shellQuote(exe) + " --list --json --mask '*.bak' " + Bench::shellQuote(tree);
    const std::string findFacts =
        "find " + Bench::shellQuote(tree) + " -iname '*.bak' -printf '%p %s %T@\\n'";
    std::vector<double> tJson, tFind;
    tOurs.clear();
    for (int r = 0; r < rounds; ++r) {
        tJson.push_back(Bench::timeCommand(json));
        tOurs.push_back(Bench::timeCommand(ours));
        tFind.push_back(Bench::timeCommand(findFacts));
    }
    o = Bench::median(tJson);
    std::printf("cli-json: --json median %.3f s, --list median %.3f s, find -printf median %.3f s "
                "over %d rounds\n",
                o, Bench::median(tOurs), Bench::median(tFind), rounds);
    Bench::printRatio("cli-json/cli-list", o, Bench::median(tOurs));
    Bench::printRatio("cli-json/find-printf", o, Bench::median(tFind));

    const std::string copyOurs = data + "/cli-delete-ours";
    const std::string copyTheirs = data + "/cli-delete-find";
    const int deleteRounds = std::max(1, rounds / 2);
    tOurs.clear();
    tTheirs.clear();
    for (int r = 0; r < deleteRounds; ++r) {
        Bench::copyTree(tree, copyOurs);
        Bench::copyTree(tree, copyTheirs);
        tOurs.push_back(
            Bench::timeCommand(Bench::shellQuote(exe) + " --delete --yes --mask '*.bak' " +
                               Bench::shellQuote(copyOurs) + " 2>" + Bench::shellQuote(log)));
        tTheirs.push_back(Bench::timeCommand("find " + Bench::shellQuote(copyTheirs) +
                                             " -iname '*.bak' -delete"));
    }
    Bench::removeTree(copyOurs);
    Bench::removeTree(copyTheirs);
    std::ifstream summary(log);
    std::string line, last;
    while (std::getline(summary, line))
        last = line;
    o = Bench::median(tOurs);
    t = Bench::median(tTheirs);
    std::printf("cli-delete: \"%s\"; --delete median %.3f s, find -delete median %.3f s over %d "
                "rounds\n",
                last.c_str(), o, t, deleteRounds);
    Bench::printRatio("cli-delete/find-delete", o, t);

    // A settings file grown to 50 MB (sections of another program's keys
    // among the program's own): read once, whatever the number of keys.
    const std::string settingsHome = data + "/cli-settings";
    const std::string settingsExe = Bench::portableCopy(VARNOLT_EXE, settingsHome);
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
    Bench::mkDirs(empty);
    // --saved-settings: without it the settings file is not read at all.
    const std::string start =
        Bench::shellQuote(settingsExe) + " --list --saved-settings " + Bench::shellQuote(empty);
    const std::string reading = "grep -c = " + Bench::shellQuote(ini);
    tOurs.clear();
    tTheirs.clear();
    for (int r = 0; r < rounds; ++r) {
        tOurs.push_back(Bench::timeCommand(start + " 2>/dev/null || true"));
        tTheirs.push_back(Bench::timeCommand(reading));
    }
    o = Bench::median(tOurs);
    t = Bench::median(tTheirs);
    std::printf("settings50m: --list --saved-settings with a 50 MB settings file median %.3f s "
                "(target: under 1 s), grep over it median %.3f s\n",
                o, t);
    Bench::printRatio("settings50m/grep", o, t);
    Bench::removeTree(settingsHome);
    return 0;
}
