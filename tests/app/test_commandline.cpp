// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, through the real executable on real trees:
// --list and --delete give what the window's Build List and Delete All give,
// bad use is refused before anything is touched, and `varnolt DIR` opens the
// window there or hands DIR to the window that already runs.

#include "programinfo.h"
#include "search/catalogue.h"
#include "support/activation.h"
#include "support/gitrepo.h"
#include "support/srctree.h"
#include "support/unprivileged.h"
#include "support/windowfixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace Varnolt;
using TestSupport::TempTree;
using TestSupport::ui;
using TestSupport::WindowFixture;

namespace {
// The number of the user's nth own type: after the built-in entries.
std::string ownTypeNumber(int nth) {
    return std::to_string(static_cast<int>(fileTypeCatalogue().size()) + nth - 1);
}
} // namespace

namespace {

struct Result {
    int code = -1;
    QByteArray out, err;
};

// A window fixture whose home also holds a copy of the program, so the
// command line and the window read the same settings file beside it.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        m_exe = QString::fromStdString(m_f.home.path("varnolt"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VARNOLT_EXE), m_exe));
        QFile::setPermissions(m_exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_f.home.dir("runtime");
        m_f.home.setMode("runtime", 0700);
        m_env = QProcessEnvironment::systemEnvironment();
        // The modes without a window must not need a display.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            m_env.remove(name);
        // The program speaks the user's language; these tests read English.
        m_env.remove("LANGUAGE");
        m_env.insert("HOME", QString::fromStdString(m_f.home.path("")));
        m_env.insert("XDG_DATA_HOME", QString::fromStdString(m_f.home.path("data")));
        m_env.insert("XDG_CONFIG_HOME", QString::fromStdString(m_f.home.path("config")));
        m_env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_f.home.path("runtime")));
        // The list's order is the user's collation: the same locale as the
        // window's in this test process.
        m_env.insert("LC_ALL", "en_US.UTF-8");
    }

    void TearDown() override {
        for (QProcess* p : m_windows) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }

    // Runs the program in the fixture's home, or in workDir (below it).
    // What it reads on standard input is input.
    Result run(const QStringList& args, const std::string& workDir = std::string(),
               const QByteArray& input = QByteArray()) {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(QString::fromStdString(m_f.home.path(workDir)));
        p.start(m_exe, args);
        p.write(input);
        p.closeWriteChannel();
        Result r;
        if (!p.waitForFinished(30000))
            return r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // A window, offscreen unless offscreen is false (and no display), as a
    // separate process.
    QProcess* startWindow(const QStringList& args, bool offscreen = true) {
        auto* p = new QProcess;
        QProcessEnvironment env = m_env;
        if (offscreen)
            env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(QString::fromStdString(m_f.home.path("")));
        p->start(m_exe, args);
        m_windows.push_back(p);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // Whether the running window answers on its socket.
    bool windowAnswers() {
        return TestSupport::answersActivation(QString::fromStdString(
            m_f.home.path("runtime/varnolt-" + std::to_string(getuid()) + ".socket")));
    }

    // Ends a window process the way a session logout does.
    static bool terminate(QProcess* window) {
        ::kill(static_cast<pid_t>(window->processId()), SIGTERM);
        return window->waitForFinished(15000) && window->exitStatus() == QProcess::NormalExit;
    }

    // The paths the window's Build List lists for dir, with the settings
    // file as it is.
    std::vector<std::string> windowList(const std::string& dir) {
        MainWindow& w = m_f.create(dir);
        w.buildList();
        EXPECT_TRUE(TestSupport::waitIdle(w));
        std::vector<std::string> paths;
        for (int i = 0; i < w.session().results().count(); ++i)
            paths.push_back(w.session().results().path(i).toStdString());
        m_f.destroy();
        return paths;
    }

    QString path(const std::string& rel) const {
        return QString::fromStdString(m_f.home.path(rel));
    }

    WindowFixture m_f;
    QString m_exe;
    QProcessEnvironment m_env;
    std::vector<QProcess*> m_windows;
};

std::vector<std::string> split(const QByteArray& out, char end) {
    std::vector<std::string> lines;
    for (qsizetype from = 0; from < out.size();) {
        const qsizetype at = out.indexOf(end, from);
        if (at < 0) {
            lines.push_back(out.mid(from).toStdString() + "<unterminated>");
            break;
        }
        lines.push_back(out.mid(from, at - from).toStdString());
        from = at + 1;
    }
    return lines;
}

// Every path below root, relative to it and byte for byte, links and FIFOs
// included; links are not followed.
std::set<std::string> remaining(const std::string& root) {
    std::set<std::string> out;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        out.insert(it->path().native().substr(root.size()));
    return out;
}

// A tree with names that order differently by case, by byte and by
// directory, in two file types.
void orderTree(TempTree& home, const std::string& rel) {
    for (const char* name :
         {"b.bak", "A.BAK", "a.bak", "notes~", "Z~", "keep.txt", "sub/c.bak", "sub/deeper/D~",
          "_x.bak", "zz/a.bak", "\xff\xfe.bak", "caf\xc3\xa9.bak", "a~b", "m.orig", "Y.REJ"})
        home.file(rel + "/" + name);
}

// A settings file with every choice of the window changed from a first
// start's: a stored file type (DOS backups), subfolders off, Match off, Move
// to Trash on, Git sparing off, only what is older than 90 days, and Skip
// folders (one of choicesTree's, and folders the manual page's examples
// search).
const std::string kEveryChoiceChanged =
    "[FileMask]\nIndex=3\n[Options]\nSearchSubdirs=0\nMatchDCU=0\nUseTrash=1\nSpareTracked=0\n"
    "OlderThan=90\nExclude=skipme;node_modules;project\n";

// --list prints what Build List lists, in its order, for a type given by
// index (the user's own types included), a mask list, and with
// --saved-settings the type and options the window stored.
TEST_F(CommandLine, ListGivesWhatBuildListGives) {
    orderTree(m_f.home, "tree");
    const std::string ownType = "[FileTypes]\nType1=Backups|*.bak;*~\n";
    struct Case {
        const char* name;
        std::string windowIni, commandIni;
        QStringList args;
    };
    const std::vector<Case> cases = {
        {"--type", "[FileMask]\nIndex=5\n", "[FileMask]\nIndex=3\n", {"--type", "5"}},
        {"the stored subdirectory choice is not taken",
         "[FileMask]\nIndex=5\n",
         "[FileMask]\nIndex=5\n[Options]\nSearchSubdirs=0\n",
         {"--type", "5"}},
        {"stored type", "[FileMask]\nIndex=5\n", "[FileMask]\nIndex=5\n", {"--saved-settings"}},
        {"stored types ticked together",
         "[FileMask]\nIndex=5\nTypes=5,3\n",
         "[FileMask]\nIndex=5\nTypes=5,3\n",
         {"--saved-settings"}},
        {"stored type, no subdirectories",
         "[FileMask]\nIndex=5\n[Options]\nSearchSubdirs=0\n",
         "[FileMask]\nIndex=5\n[Options]\nSearchSubdirs=0\n",
         {"--saved-settings"}},
        {"--no-subdirs",
         "[FileMask]\nIndex=5\n[Options]\nSearchSubdirs=0\n",
         "[FileMask]\nIndex=5\n",
         {"--no-subdirs", "--saved-settings"}},
        {"--subdirs",
         "[FileMask]\nIndex=5\n",
         "[FileMask]\nIndex=5\n[Options]\nSearchSubdirs=0\n",
         {"--subdirs", "--saved-settings"}},
        // An own type stored when 15 types were built in is the same own
        // type now, numbered after those built in today.
        {"--type of the user's own type",
         "[FileMask]\nIndex=15\nBuiltIn=15\n" + ownType,
         "[FileMask]\nIndex=3\n" + ownType,
         {"--type", QString::fromStdString(ownTypeNumber(1))}},
        {"stored own type, written when 15 were built in",
         "[FileMask]\nIndex=" + ownTypeNumber(1) + "\n" + ownType,
         "[FileMask]\nIndex=15\nBuiltIn=15\n" + ownType,
         {"--saved-settings"}},
        // As the version before the kinds of .NET, the game engines and
        // the rest wrote it: 20 built in, own type 1 chosen.
        {"stored own type, written when 20 were built in",
         "[FileMask]\nIndex=" + ownTypeNumber(1) + "\n" + ownType,
         "[FileMask]\nIndex=20\nBuiltIn=20\n" + ownType,
         {"--saved-settings"}},
        {"--mask",
         "[FileMask]\nIndex=15\nBuiltIn=15\n" + ownType,
         "[FileMask]\nIndex=3\n",
         {"--mask", "*.bak;*~"}},
        {"--mask=", "[FileMask]\nIndex=15\nBuiltIn=15\n" + ownType, "", {"--mask=*.bak;*~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_f.writeIni(c.windowIni);
        const std::vector<std::string> expected = windowList(m_f.home.path("tree"));
        ASSERT_GE(expected.size(), 3u);
        m_f.writeIni(c.commandIni);
        const Result r = run(QStringList{"--list"} + c.args + QStringList{path("tree")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(split(r.out, '\n'), expected);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(m_f.readIni(), c.commandIni) << "the settings file is not written";
    }
}

TEST_F(CommandLine, NullEndsEachPathWhateverItsBytes) {
    m_f.home.file("tree/two\nlines.bak");
    m_f.home.file("tree/\xff.bak");
    m_f.home.file("tree/plain.bak");
    const Result r = run({"--list", "-0", "--mask", "*.bak", path("tree")});
    EXPECT_EQ(r.code, 0);
    const std::string root = m_f.home.path("tree/");
    EXPECT_EQ(
        split(r.out, '\0'),
        (std::vector<std::string>{root + "plain.bak", root + "two\nlines.bak", root + "\xff.bak"}));
}

TEST_F(CommandLine, DeleteWithoutYesDeletesNothing) {
    orderTree(m_f.home, "tree");
    const std::set<std::string> before = remaining(m_f.home.path("tree"));
    const Result list = run({"--list", "--mask", "*.bak", path("tree")});
    const Result r = run({"--delete", "--mask", "*.bak", path("tree")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, list.out) << "what would be deleted";
    // It names the filters the list was built with, and ends with what
    // --yes would take, sizes included; the Match rule is named only where
    // the list holds compiled units.
    EXPECT_EQ(r.err, "varnolt: filters: *.bak; with subfolders, any age, no skipped folders, "
                     "tracked files spared\n"
                     "Nothing was deleted. Add --yes to delete what is listed: 8 files, 8 bytes "
                     "(read-only files are kept).\n");
    m_f.home.file("tree/unit.dcu", "12");
    const Result units = run({"--delete", "--mask", "*.bak;*.dcu", path("tree")});
    EXPECT_EQ(units.err,
              "varnolt: filters: *.bak;*.dcu; with subfolders, any age, no skipped folders, "
              "tracked files spared\n"
              "Nothing was deleted. Add --yes to delete what is listed: 9 files, 10 bytes "
              "(read-only files and compiled units without their source are kept).\n");
    ::unlink(m_f.home.path("tree/unit.dcu").c_str());
    EXPECT_EQ(remaining(m_f.home.path("tree")), before);
}

// One tree for the window's Delete All, one for --delete --yes: the same
// files are left in both.
void cleanupTree(TempTree& home, const std::string& rel) {
    home.file(rel + "/unit.dcu", "12345");
    home.file(rel + "/unit.pas");
    home.file(rel + "/lone.dcu"); // no source: the Match rule keeps it
    home.file(rel + "/ro.dcu");
    home.file(rel + "/ro.pas");
    home.setMode(rel + "/ro.dcu", 0444);
    home.file(rel + "/outside.dcu");
    home.file(rel + "/sub/link.pas");
    home.link(rel + "/sub/link.dcu", "../outside.dcu");
    home.file(rel + "/sub/dirlink.pas");
    home.link(rel + "/sub/dirlink.dcu", home.path(rel + "/sub"));
    home.fifo(rel + "/sub/fifo.dcu");
    home.file(rel + "/sub/fifo.pas");
    home.file(rel + "/sub/\xff.dcu");
    home.file(rel + "/sub/\xff.pas");
    home.file(rel + "/SHOUT.DCU");
    home.file(rel + "/SHOUT.PAS");
}

TEST_F(CommandLine, DeleteYesLeavesWhatDeleteAllLeaves) {
    m_f.writeIni("[FileMask]\nIndex=2\n[Options]\nConfirmOnDelete=0\nMatchDCU=1\n");
    cleanupTree(m_f.home, "window");
    cleanupTree(m_f.home, "cli");
    {
        MainWindow& w = m_f.create(m_f.home.path("window"));
        w.buildList();
        ASSERT_TRUE(TestSupport::waitIdle(w));
        m_f.boxes.script = {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
        w.deleteAll();
        ASSERT_TRUE(TestSupport::waitIdle(w));
        m_f.destroy();
    }
    m_f.writeIni("[FileMask]\nIndex=2\n[Options]\nConfirmOnDelete=0\nMatchDCU=1\n");
    const Result r = run({"--delete", "--yes", "--type", "2", path("cli")});
    const std::set<std::string> left = remaining(m_f.home.path("cli"));
    EXPECT_EQ(left, remaining(m_f.home.path("window")));
    for (const char* gone : {"/unit.dcu", "/sub/link.dcu", "/sub/\xff.dcu", "/SHOUT.DCU"})
        EXPECT_EQ(left.count(gone), 0u) << gone;
    for (const char* kept : {"/lone.dcu", "/ro.dcu", "/outside.dcu", "/sub/fifo.dcu", "/sub"})
        EXPECT_EQ(left.count(kept), 1u) << kept;
    EXPECT_EQ(r.code, 1) << "the read-only file failed";
    const QByteArray expectedErr = "varnolt: could not delete " +
                                   QByteArray::fromStdString(m_f.home.path("cli/ro.dcu")) +
                                   ": It is marked read-only.\n";
    EXPECT_TRUE(r.err.contains(expectedErr)) << r.err.toStdString();
    // unit.dcu, SHOUT.DCU, \xff.dcu, the link and the link to a directory;
    // lone.dcu and outside.dcu lack a source.
    EXPECT_TRUE(r.err.contains("\n5 deleted, 2 kept (no .pas), 1 failed, ")) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 2);

    const Result noMatch = run({"--delete", "--yes", "--no-match", "--type", "2", path("cli")});
    EXPECT_TRUE(noMatch.err.endsWith("\n2 deleted, 1 failed, 2 bytes freed\n"))
        << noMatch.err.toStdString();
}

// CMake configured from inside a source folder ("cd src && cmake ..")
// leaves a CMakeCache.txt among the sources: --delete --yes --type 15 keeps
// that folder and its main.c, says why, and deletes the real build folder.
TEST_F(CommandLine, CMakeBuildFoldersNeverTakeTheSourcesConfiguredAmong) {
    TempTree& home = m_f.home;
    home.file("p/CMakeLists.txt", "project(p C)\nadd_executable(p src/main.c)\n");
    home.file("p/src/main.c", "int main(){return 0;}\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // then CMake ran
    TestSupport::cmakeBuildFolder(home, "p/src", "p");
    home.file("p/src/Makefile");
    TestSupport::cmakeBuildFolder(home, "p/build", "p");
    home.file("p/build/p", "program");
    const std::string root = home.path("p/");

    const Result listed = run({"--list", "--verbose", "--type", "15", "."}, "p");
    EXPECT_EQ(listed.code, 0);
    EXPECT_EQ(listed.out, QByteArray::fromStdString(root + "build/\n"));
    EXPECT_TRUE(listed.err.contains(QByteArray::fromStdString(
        "varnolt: spared " + root + "src/: CMake was configured here from " + home.path("p") +
        ", but main.c was there before\nSpared: 1 folder that may hold sources\n")))
        << listed.err.toStdString();

    const Result deleted = run({"--delete", "--yes", "--type", "15", "."}, "p");
    EXPECT_EQ(deleted.code, 0) << deleted.err.toStdString();
    EXPECT_EQ(TestSupport::readAll(root + "src/main.c"), "int main(){return 0;}\n");
    EXPECT_TRUE(TestSupport::exists(root + "src/CMakeCache.txt"));
    EXPECT_FALSE(TestSupport::exists(root + "build"));
    EXPECT_TRUE(deleted.err.startsWith("Spared: 1 folder that may hold sources\n1 deleted, "))
        << deleted.err.toStdString();
}

// A tree in which each of the window's choices changes what is listed or
// deleted: a young backup; old ones at the top, in a folder and in a folder
// to skip; an old compiled unit without its source; an old backup Git
// tracks.
const std::vector<std::string> kChoiceFiles = {"young.bak",   "old.bak",      "lone.dcu",
                                               "tracked.bak", "sub/deep.bak", "skipme/skipped.bak"};

void choicesTree(TempTree& home, const std::string& rel) {
    for (const std::string& f : kChoiceFiles)
        home.file(rel + "/" + f);
    TestSupport::GitRepo repo(home.path(rel));
    repo.track({"tracked.bak"});
    const timespec old{std::time(nullptr) - std::time_t{200} * 86400, 0};
    const timespec times[2] = {old, old};
    for (const std::string& f : kChoiceFiles) {
        if (f != "young.bak") {
            EXPECT_EQ(utimensat(AT_FDCWD, home.path(rel + "/" + f).c_str(), times, 0), 0) << f;
        }
    }
}

// The window's stored choices change nothing on the command line unless
// --saved-settings asks for them: an empty settings file and one with every
// choice changed give the same list and the same deletion. With
// --saved-settings the stored choices apply, and each option given still
// overrides its choice.
TEST_F(CommandLine, StoredChoicesCountOnlyWithSavedSettings) {
    const std::set<std::string> fixedList = {"young.bak", "old.bak", "lone.dcu", "sub/deep.bak",
                                             "skipme/skipped.bak"};
    const std::set<std::string> fixedGone = {"young.bak", "old.bak", "sub/deep.bak",
                                             "skipme/skipped.bak"}; // Match keeps lone.dcu
    const QStringList mask = {"--mask", "*.bak;*.dcu"};
    const QStringList everyOptionBack = {"--subdirs",       "--match",      "--no-trash",
                                         "--spare-tracked", "--older-than", "0",
                                         "--no-exclude"};
    const std::set<std::string> stored = {"old.bak", "lone.dcu", "tracked.bak"};
    struct Case {
        const char* name;
        std::string ini;
        QStringList args;
        std::set<std::string> listed, gone;
        bool toTrash;
        bool sameAsFixed; // the very list of the empty settings file, in its order
    };
    const std::vector<Case> cases = {
        {"an empty settings file", "", mask, fixedList, fixedGone, false, true},
        {"every choice changed", kEveryChoiceChanged, mask, fixedList, fixedGone, false, true},
        {"--saved-settings", kEveryChoiceChanged, mask + QStringList{"--saved-settings"}, stored,
         stored, true, false},
        {"--saved-settings, the stored file type",
         kEveryChoiceChanged,
         {"--saved-settings"},
         {"old.bak", "tracked.bak"},
         {"old.bak", "tracked.bak"},
         true,
         false},
        {"--saved-settings --subdirs: the stored Skip folders count",
         kEveryChoiceChanged,
         mask + QStringList{"--saved-settings", "--subdirs"},
         {"old.bak", "lone.dcu", "tracked.bak", "sub/deep.bak"},
         {"old.bak", "lone.dcu", "tracked.bak", "sub/deep.bak"},
         true,
         false},
        {"--saved-settings with every option given", kEveryChoiceChanged,
         mask + QStringList{"--saved-settings"} + everyOptionBack, fixedList, fixedGone, false,
         true},
    };
    std::vector<std::string> fixedLines;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string rel = "choices" + std::to_string(i);
        const std::string root = m_f.home.path(rel) + "/";
        choicesTree(m_f.home, rel);
        m_f.writeIni(c.ini);
        std::filesystem::remove_all(m_f.home.path("data/Trash"));

        const Result list = run(QStringList{"--list"} + c.args + QStringList{path(rel)});
        EXPECT_EQ(list.code, 0) << list.err.toStdString();
        std::vector<std::string> lines;
        for (const std::string& line : split(list.out, '\n'))
            lines.push_back(line.rfind(root, 0) == 0 ? line.substr(root.size()) : line);
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), c.listed);
        EXPECT_EQ(lines.size(), c.listed.size());
        if (c.sameAsFixed && fixedLines.empty()) {
            fixedLines = lines;
        } else if (c.sameAsFixed) {
            EXPECT_EQ(lines, fixedLines);
        }
        // Git sparing, when in force, left the tracked backup out.
        const bool spared = c.listed.count("tracked.bak") == 0;
        EXPECT_EQ(list.err, spared ? "Spared: 1 tracked\n" : "") << list.err.toStdString();

        const Result deleted =
            run(QStringList{"--delete", "--yes"} + c.args + QStringList{path(rel)});
        EXPECT_EQ(deleted.code, 0) << deleted.err.toStdString();
        for (const std::string& f : kChoiceFiles)
            EXPECT_EQ(TestSupport::exists(root + f), c.gone.count(f) == 0) << f;
        // What went to the trash lies there under its own name.
        std::set<std::string> trashed;
        if (c.toTrash)
            for (const std::string& f : c.gone)
                trashed.insert("/" + f.substr(f.rfind('/') + 1));
        EXPECT_EQ(remaining(m_f.home.path("data/Trash/files")), trashed);
        EXPECT_EQ(m_f.readIni(), c.ini) << "the settings file is not written";
    }

    // The stored file type is no default: without --type or --mask the
    // command is refused, and nothing is touched.
    choicesTree(m_f.home, "refused");
    m_f.writeIni(kEveryChoiceChanged);
    for (const QStringList& mode : {QStringList{"--list"}, QStringList{"--delete", "--yes"}}) {
        SCOPED_TRACE(mode.join(' ').toStdString());
        const Result r = run(mode + QStringList{path("refused")});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.startsWith("varnolt: give --type or --mask")) << r.err.toStdString();
    }
    for (const std::string& f : kChoiceFiles)
        EXPECT_TRUE(TestSupport::exists(m_f.home.path("refused/" + f))) << f;
}

// --verbose and the dry run name the file type and the filters the list was
// built with, in one line before the rest; a plain list and a deletion
// with --yes do not.
TEST_F(CommandLine, VerboseAndTheDryRunNameTheFiltersInForce) {
    m_f.home.file("tree/a.bak");
    const struct {
        const char* name;
        std::string ini;
        QStringList args;
        QByteArray line; // empty: none
    } cases[] = {
        {"--list --verbose: the fixed defaults, whatever is stored",
         kEveryChoiceChanged,
         {"--list", "--verbose", "--mask", "*.bak"},
         "varnolt: filters: *.bak; with subfolders, any age, no skipped folders, tracked "
         "files spared\n"},
        {"the dry run: each option given",
         "",
         {"--delete", "--type", "3", "--no-subdirs", "--older-than", "1", "--exclude", "vendor",
          "--exclude", "*build", "--no-spare-tracked"},
         "varnolt: filters: DOS backup files (*.bak); without subfolders, older than 1 day, "
         "skipping vendor, *build, tracked files not spared\n"},
        {"--saved-settings: what the window stored",
         kEveryChoiceChanged,
         {"--list", "--verbose", "--saved-settings"},
         "varnolt: filters: DOS backup files (*.bak); without subfolders, older than 90 days, "
         "skipping skipme, node_modules, project, tracked files not spared\n"},
        {"types together",
         "",
         {"--delete", "--type", "11,12", "--older-than", "30"},
         "varnolt: filters: Node modules, Build output of Cargo and Maven; with subfolders, older "
         "than 30 days, no skipped folders, tracked files spared\n"},
        {"a plain list", kEveryChoiceChanged, {"--list", "--mask", "*.bak"}, ""},
        {"a deletion", "", {"--delete", "--yes", "--mask", "*.none"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_f.writeIni(c.ini);
        const Result r = run(c.args + QStringList{path("tree")});
        EXPECT_NE(r.code, 2) << r.err.toStdString();
        if (c.line.isEmpty()) {
            EXPECT_FALSE(r.err.contains("filters:")) << r.err.toStdString();
        } else {
            EXPECT_TRUE(r.err.startsWith(c.line)) << r.err.toStdString();
            EXPECT_EQ(r.err.count("filters:"), 1);
        }
    }
    EXPECT_TRUE(TestSupport::exists(m_f.home.path("tree/a.bak")));
}

// --undo puts back what the last --delete --trash moved, after a question
// on the terminal (none with --yes); status 1 when anything stays behind,
// and when there is nothing to undo.
TEST_F(CommandLine, UndoPutsBackTheLastCleanUp) {
    m_f.home.file("tree/a.bak", "abc");
    m_f.home.file("tree/sub/b.bak", "de");
    m_f.home.file("tree/keep.txt", "k");
    const Result nothing = run({"--undo", "--yes"});
    EXPECT_EQ(nothing.code, 1);
    EXPECT_EQ(nothing.err, "varnolt: Nothing to undo: the last clean-up that moved files to the "
                           "trash was put back, or there was none.\n");
    ASSERT_EQ(run({"--delete", "--yes", "--trash", "--mask", "*.bak", path("tree")}).code, 0);
    EXPECT_EQ(remaining(m_f.home.path("tree")), (std::set<std::string>{"/keep.txt", "/sub"}));

    const struct {
        const char* name;
        QStringList args;
        QByteArray input;
        int code;
        bool back;
    } cases[] = {
        {"answered no", {"--undo"}, "n\n", 1, false},
        {"no answer at all", {"--undo"}, "", 1, false},
        {"with other options", {"--undo", "--yes", "--mask", "*.bak"}, "", 2, false},
        {"with --saved-settings", {"--undo", "--yes", "--saved-settings"}, "", 2, false},
        {"answered yes", {"--undo"}, "y\n", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(c.args, std::string(), c.input);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_EQ(TestSupport::exists(m_f.home.path("tree/sub/b.bak")), c.back);
        if (c.code != 2) {
            EXPECT_TRUE(r.err.startsWith("Put back 2 files, 5 bytes, moved to the trash on "))
                << r.err.toStdString();
        }
    }
    EXPECT_EQ(TestSupport::readAll(m_f.home.path("tree/a.bak")), "abc");
    EXPECT_EQ(remaining(m_f.home.path("data/Trash")), (std::set<std::string>{"/files", "/info"}));

    // A place taken meanwhile keeps its entry in the trash: named, status 1.
    ASSERT_EQ(run({"--delete", "--yes", "--trash", "--mask", "*.bak", path("tree")}).code, 0);
    m_f.home.file("tree/a.bak", "newer");
    const Result taken = run({"--undo", "--yes"});
    EXPECT_EQ(taken.code, 1);
    EXPECT_EQ(taken.err, "varnolt: " + QByteArray::fromStdString(path("tree/a.bak").toStdString()) +
                             " stays in the trash: something else is in its place.\n"
                             "Put back 1 entry (2 bytes). Kept in the trash, their place being "
                             "taken: 1.\n");
    EXPECT_EQ(TestSupport::readAll(m_f.home.path("tree/a.bak")), "newer");
    EXPECT_EQ(TestSupport::readAll(m_f.home.path("data/Trash/files/a.bak")), "abc");
}

TEST_F(CommandLine, TrashLandsInTheUsersTrash) {
    m_f.home.file("tree/a.bak", "abc");
    m_f.home.file("tree/b.bak", "de");
    const QString tree = path("tree");
    const Result r = run({"--delete", "--yes", "--trash", "--mask", "*.bak", tree});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(remaining(m_f.home.path("tree")), std::set<std::string>{});
    EXPECT_EQ(remaining(m_f.home.path("data/Trash")),
              (std::set<std::string>{"/files", "/files/a.bak", "/files/b.bak", "/info",
                                     "/info/a.bak.trashinfo", "/info/b.bak.trashinfo"}));
    EXPECT_EQ(r.err, "2 moved to the trash, 0 failed, 5 bytes moved\n");

    // The stored Move to Trash setting counts only with --saved-settings,
    // and --no-trash overrides it there.
    m_f.writeIni("[Options]\nUseTrash=1\n");
    const struct {
        const char* name;
        QStringList args;
        bool trashed;
    } cases[] = {
        {"fixed default", {}, false},
        {"--saved-settings", {"--saved-settings"}, true},
        {"--no-trash over the stored setting", {"--saved-settings", "--no-trash"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".bak";
        m_f.home.file("tree/" + name);
        const Result stored =
            run(QStringList{"--delete", "--yes", "--mask", "*.bak"} + c.args + QStringList{tree});
        EXPECT_EQ(stored.code, 0) << stored.err.toStdString();
        EXPECT_EQ(stored.err, c.trashed ? "1 moved to the trash, 0 failed, 1 byte moved\n"
                                        : "1 deleted, 0 failed, 1 byte freed\n");
        EXPECT_EQ(remaining(m_f.home.path("data/Trash/files")).count("/" + name),
                  c.trashed ? 1u : 0u);
        EXPECT_EQ(remaining(m_f.home.path("tree")), std::set<std::string>{});
    }
}

// Today's leftovers in a source tree with Python, Node, Cargo, Maven and
// CMake output: each type lists them (directories whole, with a "/"),
// hidden names only on request, skipped folders never.
void sourceTree(TempTree& home, const std::string& rel) {
    for (const char* name : {"setup.py",
                             "pkg/__init__.py",
                             "pkg/__pycache__/__init__.cpython-311.pyc",
                             "pkg/sub/deep/__pycache__/m.cpython-311.pyc",
                             "tests/.pytest_cache/v/cache/nodeids",
                             ".mypy_cache/3.11/x.json",
                             "web/package.json",
                             "web/node_modules/left-pad/index.js",
                             "web/node_modules/left-pad/package.json",
                             "web/src/app.js",
                             "docs/node_modules/x.js",
                             "rust/Cargo.toml",
                             "rust/target/debug/app",
                             "rust/src/main.rs",
                             "rust/src/.main.rs.swp",
                             "java/pom.xml",
                             "java/target/classes/A.class",
                             "notes/target/x.txt",
                             "vendor/lib/__pycache__/v.pyc",
                             "vendor/lib/v.c",
                             "a.c",
                             "Makefile",
                             "README",
                             "b.h",
                             ".a.c.swp",
                             ".#a.c",
                             "#a.c#",
                             ".git/HEAD",
                             ".git/__pycache__/x.pyc",
                             "cbuild/CMakeCache.txt",
                             "cbuild/CMakeFiles/app.dir/a.o",
                             "src/CMakeFiles/stray.o",
                             ".DS_Store",
                             "pkg/Thumbs.db"})
        home.file(rel + "/" + name, "12");
}

TEST_F(CommandLine, TodaysLeftoversOfASourceTree) {
    sourceTree(m_f.home, "tree");
    const std::string root = m_f.home.path("tree/");
    const struct {
        QStringList args;
        std::set<std::string> listed;
    } cases[] = {
        {{"--type", "10"},
         {"pkg/__pycache__/", "pkg/sub/deep/__pycache__/", "tests/.pytest_cache/", ".mypy_cache/",
          "vendor/lib/__pycache__/"}},
        {{"--type", "10", "--exclude", "vendor"},
         {"pkg/__pycache__/", "pkg/sub/deep/__pycache__/", "tests/.pytest_cache/", ".mypy_cache/"}},
        {{"--type", "11"}, {"web/node_modules/"}},
        {{"--type", "12"}, {"rust/target/", "java/target/"}},
        {{"--type", "13"}, {"cbuild/CMakeFiles/"}},
        {{"--type", "8"}, {"rust/src/.main.rs.swp", ".a.c.swp", ".#a.c", "#a.c#"}},
        {{"--type", "9"}, {".DS_Store", "pkg/Thumbs.db"}},
        {{"--mask", ".*.swp"}, {"rust/src/.main.rs.swp", ".a.c.swp"}},
        {{"--mask", "*.?"},
         {"a.c", "b.h", "vendor/lib/v.c", "cbuild/CMakeFiles/app.dir/a.o",
          "src/CMakeFiles/stray.o"}},
        {{"--mask", "*.?", "--exclude", "vendor", "--exclude", "*build"},
         {"a.c", "b.h", "src/CMakeFiles/stray.o"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = run(QStringList{"--list"} + c.args + QStringList{path("tree")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        std::set<std::string> expected;
        for (const std::string& rel : c.listed)
            expected.insert(root + rel);
        const std::vector<std::string> lines = split(r.out, '\n');
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
        EXPECT_EQ(lines.size(), expected.size());
    }
}

// Python caches deleted to the trash come back whole with the desktop's
// trash client; deleted for good, they are gone and nothing else is.
TEST_F(CommandLine, DirectoriesGoToTheTrashWholeAndComeBack) {
    sourceTree(m_f.home, "tree");
    const std::set<std::string> before = remaining(m_f.home.path("tree"));
    const Result r = run({"--delete", "--yes", "--trash", "--type", "10", path("tree")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(), "5 moved to the trash, 0 failed, 10 bytes moved\n");
    const std::set<std::string> left = remaining(m_f.home.path("tree"));
    for (const char* gone : {"/pkg/__pycache__", "/tests/.pytest_cache", "/.mypy_cache"})
        EXPECT_EQ(left.count(gone), 0u) << gone;
    EXPECT_EQ(left.count("/pkg/__init__.py"), 1u);
    EXPECT_EQ(
        remaining(m_f.home.path("data/Trash/files")).count("/__pycache__/__init__.cpython-311.pyc"),
        1u)
        << "the directory is one item of the trash";

    // The trash client restores one item a call, always the first it lists.
    const QString restore = QStandardPaths::findExecutable("trash-restore");
    ASSERT_FALSE(restore.isEmpty()) << "trash-cli is installed by scripts/install-deps.sh";
    for (int i = 0; i < 5; ++i) {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(restore, {path("tree")});
        p.write("0\n");
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(30000));
    }
    EXPECT_EQ(remaining(m_f.home.path("tree")), before);
    EXPECT_EQ(remaining(m_f.home.path("data/Trash/files")), std::set<std::string>{});

    const Result deleted = run({"--delete", "--yes", "--type", "10", path("tree")});
    EXPECT_EQ(deleted.code, 0) << deleted.err.toStdString();
    std::set<std::string> expected = before;
    for (auto it = expected.begin(); it != expected.end();)
        it = it->find("cache") != std::string::npos && it->rfind("/.git", 0) != 0
                 ? expected.erase(it)
                 : std::next(it);
    EXPECT_EQ(remaining(m_f.home.path("tree")), expected);
}

// Each kind of bad use: exit code 2, one line and the hint on standard
// error, nothing on standard output, and nothing deleted even though the
// rest of the arguments asks for a deletion.
TEST_F(CommandLine, BadUseIsRefusedBeforeAnythingIsTouched) {
    m_f.home.file("tree/a.bak");
    m_f.home.file("tree/a.dcu");
    m_f.home.file("plainfile");
    const std::set<std::string> before = remaining(m_f.home.path("tree"));
    const QString tree = path("tree");
    struct Case {
        const char* name;
        QStringList args;
        QByteArray why;
    };
    const std::vector<Case> cases = {
        {"unknown option",
         {"--delete", "--yes", "--frobnicate", tree},
         "unknown option --frobnicate"},
        {"an empty directory", {"--delete", "--yes", "--mask", "*.bak", ""}, "no directory given"},
        {"two directories", {"--delete", "--yes", tree, tree}, "more than one directory"},
        {"missing directory",
         {"--delete", "--yes", "--mask", "*.bak", path("nope")},
         "No such file or directory"},
        {"directory is a file",
         {"--delete", "--yes", "--mask", "*.bak", path("plainfile")},
         "Not a directory"},
        {"neither type nor mask", {"--delete", "--yes", tree}, "give --type or --mask"},
        {"--list without a type", {"--list", tree}, "give --type or --mask"},
        {"--saved-settings without a mode", {"--saved-settings", tree}, "need --list or --delete"},
        {"type out of range",
         {"--delete", "--yes", "--type", QString::fromStdString(ownTypeNumber(1)), tree},
         QByteArray::fromStdString("no file type " + ownTypeNumber(1) + " (0 to " +
                                   ownTypeNumber(0) + ")")},
        {"type not a number", {"--delete", "--yes", "--type", "two", tree}, "no file type two"},
        {"negative type", {"--delete", "--yes", "--type=-1", tree}, "no file type -1"},
        {"type with a sign", {"--delete", "--yes", "--type", "+3", tree}, "no file type +3"},
        {"type with a blank", {"--delete", "--yes", "--type", " 3", tree}, "no file type  3"},
        {"browse-only type", {"--delete", "--yes", "--type", "4", tree}, "can only be browsed"},
        {"type without value", {"--delete", "--yes", tree, "--type"}, "--type needs a value"},
        {"empty mask", {"--delete", "--yes", "--mask", "*.bak;", tree}, "a mask is empty"},
        {"mask with a slash", {"--delete", "--yes", "--mask", "../*.bak", tree}, "holds a \"/\""},
        {"mask for every file",
         {"--delete", "--yes", "--mask", "*.bak;*.*", tree},
         "can only be browsed"},
        {"whole-name mask for every file",
         {"--delete", "--yes", "--mask", "*", tree},
         "matches every file"},
        {"type and mask",
         {"--delete", "--yes", "--type", "3", "--mask", "*.bak", tree},
         "not both"},
        {"list and delete", {"--list", "--delete", "--yes", tree}, "one of --list and --delete"},
        {"option without a mode", {"--mask", "*.bak", tree}, "need --list or --delete"},
        {"--json without a mode", {"--json", tree}, "need --list or --delete"},
        {"--verbose without a mode", {"--verbose", tree}, "need --list or --delete"},
        {"--older-than without a mode", {"--older-than", "3", tree}, "need --list or --delete"},
        {"--json with -0", {"--delete", "--yes", "--json", "-0", tree}, "--json or -0, not both"},
        {"types that list apart", {"--delete", "--yes", "--type", "14,10", tree}, "combined"},
        {"a gathering type with what Git ignores",
         {"--delete", "--yes", "--type", "19,14", tree},
         "combined"},
        {"a type list with an empty number",
         {"--delete", "--yes", "--type", "10,,11", tree},
         "bad --type '10,,11': a number is missing"},
        {"a type list ending in a comma",
         {"--delete", "--yes", "--type=10,", tree},
         "a number is missing"},
        {"a type list with one out of range",
         {"--delete", "--yes", "--type", QString::fromStdString("10," + ownTypeNumber(1)), tree},
         QByteArray::fromStdString("no file type " + ownTypeNumber(1) + " (0 to " +
                                   ownTypeNumber(0) + ")")},
        {"a type list with a blank",
         {"--delete", "--yes", "--type", "10, 11", tree},
         "no file type  11"},
        {"a type list with a browse-only type",
         {"--delete", "--yes", "--type", "3,4", tree},
         "file type 4 (All files"},
        {"negative age",
         {"--delete", "--yes", "--mask", "*.bak", "--older-than", "-1", tree},
         "bad --older-than '-1'"},
        {"age with a sign",
         {"--delete", "--yes", "--mask", "*.bak", "--older-than=+3", tree},
         "'+3'"},
        {"age with a fraction",
         {"--delete", "--yes", "--mask", "*.bak", "--older-than", "1.5", tree},
         "'1.5'"},
        {"age with a unit",
         {"--delete", "--yes", "--mask", "*.bak", "--older-than", "30d", tree},
         "'30d'"},
        {"empty age",
         {"--delete", "--yes", "--mask", "*.bak", "--older-than=", tree},
         "bad --older-than ''"},
        {"age without value", {"--delete", "--yes", tree, "--older-than"}, "needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.startsWith("varnolt: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.why)) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith("\nTry 'varnolt --help' for more information.\n"));
        EXPECT_EQ(r.err.count('\n'), 2);
    }
    EXPECT_EQ(remaining(m_f.home.path("tree")), before);
}

// Without a folder, --list and --delete work on the current one, as find
// and fd do; what they print names the files from there.
TEST_F(CommandLine, WithoutAFolderTheCurrentOneIsUsed) {
    m_f.home.file("here/a.bak");
    m_f.home.file("here/sub/b.bak");
    m_f.home.file("elsewhere/c.bak");
    const Result listed = run({"--list", "--mask", "*.bak", "--subdirs"}, "here");
    EXPECT_EQ(listed.code, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, path("here/a.bak") + "\n" + path("here/sub/b.bak") + "\n");
    const Result deleted = run({"--delete", "--yes", "--mask", "*.bak", "--no-subdirs"}, "here");
    EXPECT_EQ(deleted.code, 0) << deleted.err.toStdString();
    EXPECT_EQ(remaining(m_f.home.path("here")), (std::set<std::string>{"/sub", "/sub/b.bak"}));
    EXPECT_TRUE(TestSupport::exists(m_f.home.path("elsewhere/c.bak")));
}

TEST_F(CommandLine, HelpAndVersionPrintAndEnd) {
    m_f.writeIni("[FileTypes]\nType1=Backups|*.bak;*~\n");
    const Result help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: varnolt [DIR]\n"));
    EXPECT_TRUE(
        help.out.contains("\n   4  All files (*.*) - for searching only!! (browsing only)\n"));
    EXPECT_TRUE(
        help.out.endsWith(QByteArray::fromStdString("\n  " + ownTypeNumber(1) + "  Backups\n")))
        << "the user's own types are counted";
    for (const char* option : {"\n  --older-than DAYS\n", "\n  --json ", "\n  --verbose ",
                               "--type N,M", "\n  --saved-settings\n"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    // The types in the order the window offers them, each with the number
    // --type takes.
    const QByteArray heading = "\nFile types for --type:\n";
    std::vector<int> numbers;
    for (const QByteArray& line :
         help.out.mid(help.out.indexOf(heading) + heading.size()).split('\n'))
        if (!line.isEmpty())
            numbers.push_back(line.trimmed().split(' ').first().toInt());
    EXPECT_EQ(numbers, fileTypeOrder(static_cast<int>(fileTypeCatalogue().size()) + 1));
    EXPECT_EQ(help.err, "");
    const Result version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "Varnolt " + Varnolt::version().toUtf8() + "\n");
}

// Qt's standard options reach the window as in every Qt program (here the
// window can only start at all when -platform reaches Qt, as there is no
// display); the modes without a window ignore them and need no display
// whatever they name. One without its value is bad use.
TEST_F(CommandLine, QtOptionsGoToTheWindowAndTheOtherModesIgnoreThem) {
    m_f.home.file("tree/a.bak");
    const QString tree = path("tree");
    const QStringList windows[] = {
        {"-platform", "offscreen", "-style", "Fusion", tree},
        {tree, "--platform", "offscreen", "-style=Fusion", "-reverse", "-qwindowtitle", "T"},
    };
    for (const QStringList& args : windows) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QFile::remove(path("config/Quimbrel/varnolt.INI"));
        QProcess* window = startWindow(args, false);
        ASSERT_TRUE(windowAnswers()) << window->readAllStandardError().toStdString();
        ASSERT_TRUE(terminate(window));
        EXPECT_EQ(window->exitCode(), 0);
        EXPECT_FALSE(window->readAllStandardError().contains("style"));
        QFile ini(path("config/Quimbrel/varnolt.INI"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ini.readAll().contains("Directory=" + QFile::encodeName(tree) + "\n"))
            << "the directory after the options is the window's";
    }

    const Result list = run(
        {"--list", "-style", "Fusion", "--mask", "*.bak", "-platform", "xcb", "-reverse", tree});
    EXPECT_EQ(list.code, 0) << list.err.toStdString();
    EXPECT_EQ(list.out, QFile::encodeName(path("tree/a.bak")) + "\n");
    EXPECT_EQ(list.err, "");

    const Result version = run({"-platform", "xcb", "--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "Varnolt " + Varnolt::version().toUtf8() + "\n");

    for (const QStringList& args : {QStringList{tree, "-style"},
                                    QStringList{"--list", "--mask", "*.bak", tree, "-platform"}}) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(
            r.err.startsWith("varnolt: option " + args.last().toUtf8() + " needs a value\n"))
            << r.err.toStdString();
    }
}

// The settings file is varnolt.INI beside a portable copy (one that has
// that file), else XDG_CONFIG_HOME/Quimbrel/varnolt.INI, whose folder the
// window's first write makes; --help names it, and the window writes there.
TEST_F(CommandLine, SettingsLiveBesideAPortableCopyElseInTheConfigurationFolder) {
    const std::string inConfig = m_f.home.path("config/Quimbrel/varnolt.INI");
    for (const bool portable : {false, true}) {
        SCOPED_TRACE(portable ? "portable" : "installed");
        QFile::remove(QString::fromStdString(inConfig));
        QFile::remove(QString::fromStdString(m_f.iniPath()));
        if (portable)
            m_f.writeIni("");
        const std::string used = portable ? m_f.iniPath() : inConfig;
        const std::string unused = portable ? inConfig : m_f.iniPath();
        const Result help = run({"--help"});
        EXPECT_TRUE(help.out.contains("\nSettings file: " + QByteArray::fromStdString(used) + "\n"))
            << help.out.toStdString();
        QProcess* window = startWindow({path("start")});
        ASSERT_TRUE(windowAnswers());
        ASSERT_TRUE(terminate(window));
        std::ifstream in(used);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("Directory=" + m_f.home.path("start") + "\n"), std::string::npos)
            << text.str();
        EXPECT_FALSE(TestSupport::exists(unused));
    }
}

// `varnolt DIR` starts the window at DIR; a second one hands its DIR to the
// window that runs, which searches from there (and stores it on exit); the
// modes without a window work meanwhile.
TEST_F(CommandLine, DirectoryOpensTheWindowOrIsHandedToIt) {
    m_f.home.dir("first");
    m_f.home.file("second/x.bak");
    m_f.writeIni("[StartLocation]\nDirectory=" + m_f.home.path("") + "\n");
    QProcess* window = startWindow({"first"});
    ASSERT_TRUE(windowAnswers());
    const Result list = run({"--list", "--mask", "*.bak", "second"});
    EXPECT_EQ(list.code, 0) << "works while a window runs";
    EXPECT_EQ(list.out, QFile::encodeName(path("second/x.bak")) + "\n");

    QProcess second;
    QProcessEnvironment env = m_env;
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(path("first"));
    second.start(m_exe, {"../second"}); // relative to the second copy's own directory
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(window->state(), QProcess::Running);

    // A directory that cannot be entered: the window shows its box, the
    // second copy is answered at once all the same (well within the three
    // seconds after which it would start a window of its own).
    QProcess missing;
    missing.setProcessEnvironment(env);
    missing.start(m_exe, {path("missing")});
    ASSERT_TRUE(missing.waitForFinished(2500));
    EXPECT_EQ(missing.exitCode(), 0);
    EXPECT_TRUE(windowAnswers()) << "the window runs on, its box open";

    ASSERT_TRUE(terminate(window));
    EXPECT_NE(m_f.readIni().find("Directory=" + m_f.home.path("second") + "\n"), std::string::npos)
        << m_f.readIni();

    // Started at a directory, the window stores that one.
    window = startWindow({path("first")});
    ASSERT_TRUE(windowAnswers());
    ASSERT_TRUE(terminate(window));
    EXPECT_NE(m_f.readIni().find("Directory=" + m_f.home.path("first") + "\n"), std::string::npos)
        << m_f.readIni();
}

// In the window: a start directory that cannot be entered gets the usual box
// and the stored directory is searched from.
TEST_F(CommandLine, StartDirectoryThatCannotBeEnteredKeepsTheStoredOne) {
    m_f.home.dir("stored");
    m_f.home.dir("given");
    m_f.home.file("plainfile");
    struct Case {
        std::string given, shown;
        bool box;
    };
    for (const Case& c : {Case{m_f.home.path("given"), m_f.home.path("given"), false},
                          Case{m_f.home.path("missing"), m_f.home.path("stored"), true},
                          Case{m_f.home.path("plainfile"), m_f.home.path("stored"), true}}) {
        SCOPED_TRACE(c.given);
        m_f.writeIni("[StartLocation]\nDirectory=" + m_f.home.path("stored") + "\n");
        m_f.boxes.shown.clear();
        MainWindow w(QString::fromStdString(m_f.iniPath()), QByteArray::fromStdString(c.given));
        EXPECT_EQ(ui(w).directoryListBox1->directory(), QByteArray::fromStdString(c.shown));
        if (c.box) {
            ASSERT_EQ(m_f.boxes.shown.size(), 1u);
            EXPECT_EQ(m_f.boxes.shown[0].text, QStringLiteral("Couldn't change to directory: ") +
                                                   QString::fromStdString(c.given));
        } else {
            EXPECT_TRUE(m_f.boxes.shown.empty());
        }
    }
}

// The paths a user types mean what they mean to the system: a relative one
// is not read from "/" once the current directory is gone, and ".." after a
// symbolic link leaves the link's target.
TEST_F(CommandLine, DirectoriesAreReadAsTheSystemReadsThem) {
    m_f.home.file("victim/v.bak");
    m_f.home.file("lx/real/r.bak");
    m_f.home.file("lx/real/inner/i.bak");
    m_f.home.file("lx/l.bak");
    m_f.home.link("lx/link", m_f.home.path("lx/real/inner"));
    m_f.home.dir("gone");

    const Result dotdot = run({"--list", "--mask", "*.bak", path("lx/link/..")});
    EXPECT_EQ(dotdot.code, 0);
    EXPECT_EQ(dotdot.out,
              QFile::encodeName(path("lx/real/i.bak")).replace("real/i", "real/inner/i") + "\n" +
                  QFile::encodeName(path("lx/real/r.bak")) + "\n");

    QProcess p;
    p.setProcessEnvironment(m_env);
    p.setWorkingDirectory(path("gone"));
    // The shell removes the directory it runs in, then starts the program.
    p.start("/bin/sh", {"-c", "rmdir \"$PWD\" && exec \"$0\" --delete --yes --mask '*.bak' \"$1\"",
                        m_exe, QString::fromStdString(m_f.home.path("victim").substr(1))});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("the current directory no longer exists"));
    EXPECT_EQ(remaining(m_f.home.path("victim")), std::set<std::string>{"/v.bak"});
}

// The settings file's problems are reported as the window reports them: a
// skipped file type shifts the numbers of those after it.
// In a Git work tree, what the index tracks is left out (and counted on
// standard error) unless --no-spare-tracked, or the stored option with
// --saved-settings, says otherwise; the Git type lists what Git ignores, and
// outside a work tree says why it lists nothing.
TEST_F(CommandLine, FilesUnderVersionControlAreSpared) {
    m_f.home.file("tree/fixture.bak", "abc");
    m_f.home.file("tree/new.bak", "x");
    m_f.home.file("tree/out/build.o", "x");
    m_f.home.file("tree/.gitignore", "out/\n");
    m_f.home.file("plain/a.o");
    TestSupport::GitRepo repo(m_f.home.path("tree"));
    repo.track({"fixture.bak", ".gitignore"});
    const QByteArray fixture = QFile::encodeName(path("tree/fixture.bak")) + "\n";
    const QByteArray fresh = QFile::encodeName(path("tree/new.bak")) + "\n";
    const struct Case {
        const char* name;
        std::string ini;
        QStringList args;
        QByteArray out, err;
    } cases[] = {
        {"on by default",
         "",
         {"--list", "--mask", "*.bak", path("tree")},
         fresh,
         "Spared: 1 tracked\n"},
        {"--no-spare-tracked",
         "",
         {"--list", "--no-spare-tracked", "--mask", "*.bak", path("tree")},
         fixture + fresh,
         ""},
        {"stored off, not asked for",
         "[Options]\nSpareTracked=0\n",
         {"--list", "--mask", "*.bak", path("tree")},
         fresh,
         "Spared: 1 tracked\n"},
        {"stored off, --saved-settings",
         "[Options]\nSpareTracked=0\n",
         {"--list", "--saved-settings", "--mask", "*.bak", path("tree")},
         fixture + fresh,
         ""},
        {"--spare-tracked over the stored option",
         "[Options]\nSpareTracked=0\n",
         {"--list", "--saved-settings", "--spare-tracked", "--mask", "*.bak", path("tree")},
         fresh,
         "Spared: 1 tracked\n"},
        {"what Git ignores",
         "",
         {"--list", "--type", "14", path("tree")},
         QFile::encodeName(path("tree/out")) + "/\n",
         ""},
        {"outside a work tree",
         "",
         {"--list", "--type", "14", path("plain")},
         "",
         "varnolt: This folder is not in a Git work tree: Git ignores nothing here.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_f.writeIni(c.ini);
        const Result r = run(c.args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }

    m_f.writeIni("");
    const Result r = run({"--delete", "--yes", "--mask", "*.bak", path("tree")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(path("tree/fixture.bak")));
    EXPECT_FALSE(QFile::exists(path("tree/new.bak")));
}

// Version control's own records are never touched, whatever the mask, the
// option or the front end: a repository's .git (with the read-only objects
// Git writes), a linked work tree's .git file, .hg, .svn and .bzr folders,
// a folder whose name differs from .git in letter case only, and a folder
// holding a repository stay byte for byte, while a hidden folder that is
// none of them goes.
TEST_F(CommandLine, VersionControlRecordsAreNeverTouched) {
    const std::string tree = m_f.home.path("tree");
    m_f.home.file("tree/a.c", "int a;");
    m_f.home.file("tree/x.bak");
    m_f.home.file("tree/.gitignore", "*\n!a.c\n!.gitignore\n");
    TestSupport::GitRepo repo(tree);
    repo.track({"a.c", ".gitignore"});
    repo.commit();
    repo.addWorktree(tree + "/wt");
    m_f.home.file("tree/hg/.hg/store/data", "hg");
    m_f.home.file("tree/svn/.svn/wc.db", "svn");
    m_f.home.file("tree/bzr/.bzr/branch-format", "bzr");
    m_f.home.file("tree/upper/.GIT/HEAD", "ref: refs/heads/main\n");
    m_f.home.file("tree/deps/lib/x.c");
    TestSupport::GitRepo lib(tree + "/deps/lib");
    const std::vector<std::string> records = {"tree/.git",     "tree/wt/.git",  "tree/hg/.hg",
                                              "tree/svn/.svn", "tree/bzr/.bzr", "tree/upper/.GIT",
                                              "tree/deps"};
    const auto canary = [&] {
        std::map<std::string, std::map<std::string, std::string>> out;
        for (const std::string& r : records)
            out[r] = TestSupport::snapshot(m_f.home.path(r));
        return out;
    };
    const auto before = canary();
    ASSERT_FALSE(before.at("tree/.git").empty());
    ASSERT_EQ(before.at("tree/wt/.git").size(), 1u) << "a .git file";

    const int ownType = static_cast<int>(fileTypeCatalogue().size());
    const struct {
        const char* mask; // empty: the type of what Git ignores
        bool goes;        // the hidden folder .cache goes (a mask that lists it)
    } masks[] = {{".git/", false}, {".*/", true},    {".g*/", false},        {".GIT/", false},
                 {".gi?/", false}, {".*", false},    {".git/@a.c", false},   {".git", false},
                 {".hg/", false},  {"deps/", false}, {".svn/;.bzr/", false}, {"", true}};
    for (const auto& m : masks) {
        for (const bool spare : {true, false}) {
            for (const bool window : {false, true}) {
                const std::string name = std::string(*m.mask ? m.mask : "what Git ignores") +
                                         (spare ? ", spared" : ", not spared") +
                                         (window ? ", window" : ", command line");
                SCOPED_TRACE(name);
                // What a row may rightly delete comes back for the next.
                m_f.home.file("tree/.cache/c", "cache");
                m_f.home.file("tree/.gitignore", "*\n!a.c\n!.gitignore\n");
                const std::string type =
                    *m.mask ? "[FileTypes]\nType1=Records|" + std::string(m.mask) + "\n" : "";
                const int index = *m.mask ? ownType : kGitIgnoredFileType;
                m_f.writeIni("[FileMask]\nIndex=" + std::to_string(index) +
                             "\nBuiltIn=" + std::to_string(ownType) +
                             "\n[Options]\nConfirmOnDelete=0\nSpareTracked=" + (spare ? "1" : "0") +
                             "\n" + type);
                if (window) {
                    MainWindow& w = m_f.create(tree);
                    ASSERT_EQ(ui(w).fileMask1->currentType(), index);
                    w.buildList();
                    ASSERT_TRUE(TestSupport::waitIdle(w));
                    if (w.session().filesListed() > 0) {
                        m_f.boxes.script = {QMessageBox::Yes};
                        w.deleteAll();
                        ASSERT_TRUE(TestSupport::waitIdle(w));
                    }
                    m_f.destroy();
                } else {
                    const Result r =
                        run({"--delete", "--yes", spare ? "--spare-tracked" : "--no-spare-tracked",
                             "--type", QString::number(index), path("tree")});
                    // The made-up Subversion and Bazaar records cannot be
                    // read: where version control is asked, that is said.
                    EXPECT_EQ(r.code, spare || !*m.mask ? 1 : 0) << r.err.toStdString();
                }
                EXPECT_EQ(TestSupport::exists(m_f.home.path("tree/.cache")), !m.goes);
                EXPECT_TRUE(canary() == before);
                EXPECT_TRUE(TestSupport::exists(m_f.home.path("tree/a.c")));
            }
        }
    }
    // Started inside a repository's own folder: nothing, and why.
    const Result inside =
        run({"--delete", "--yes", "--mask", "[0-9a-f]*", path("tree/.git/objects")});
    EXPECT_EQ(inside.code, 2);
    EXPECT_TRUE(inside.err.contains("records version control keeps")) << inside.err.toStdString();
    EXPECT_TRUE(canary() == before);
}

// A repository that cannot be read keeps everything in it: --delete
// deletes nothing there, names it and ends with 1; one of any form stock
// Git writes is read, and only what it does not track goes.
TEST_F(CommandLine, ARepositoryThatCannotBeReadKeepsEverything) {
    const struct {
        const char* name;
        std::vector<std::string> init;
        std::function<void(TestSupport::GitRepo&)> change;
        bool readable;
    } cases[] = {
        {"SHA-256", {"--object-format=sha256"}, [](TestSupport::GitRepo&) {}, true},
        {"split index",
         {},
         [](TestSupport::GitRepo& r) {
             r.run({"update-index", "--split-index"});
         },
         true},
        {"an extension Git does not know",
         {},
         [](TestSupport::GitRepo& r) {
             r.setConfig("core.repositoryFormatVersion", "1");
             r.setConfig("extensions.frobnicate", "true");
         },
         false},
        {"a damaged index",
         {},
         [](TestSupport::GitRepo& r) {
             std::ofstream(r.gitDir() + "/index", std::ios::trunc) << "DIRC this is no index";
         },
         false},
        {"a nested .git file of garbage",
         {},
         [](TestSupport::GitRepo& r) { std::ofstream(r.workTree() + "/lib/.git") << "garbage"; },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.file("w/lib/fixture.bak");
        t.file("w/lib/new.bak");
        TestSupport::GitRepo repo(t.path("w"), std::string(), c.init);
        repo.track({"lib/fixture.bak"});
        c.change(repo);
        const Result r =
            run({"--delete", "--yes", "--mask", "*.bak", QString::fromStdString(t.path("w"))});
        EXPECT_TRUE(TestSupport::exists(t.path("w/lib/fixture.bak")));
        EXPECT_EQ(TestSupport::exists(t.path("w/lib/new.bak")), !c.readable);
        EXPECT_EQ(r.code, c.readable ? 0 : 1) << r.err.toStdString();
        EXPECT_EQ(r.err.contains("Could not read the Git repository at "), !c.readable)
            << r.err.toStdString();
        if (!c.readable) {
            EXPECT_TRUE(r.err.contains("Nothing in it is listed.\n")) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains("Spared: 2 that version control could not tell about\n"))
                << r.err.toStdString();
        }
    }
}

// Wherever Git lets a repository be checked out, what it tracks stays: a
// work tree that core.worktree puts beside, above or below its .git (met
// by the walk before or after the files it tracks), the bare repository
// GIT_DIR names without a work tree (everything kept, and said), an
// includeIf "gitdir:" that matches the path through a link.
TEST_F(CommandLine, EveryLayoutGitAllowsKeepsWhatItTracks) {
    TempTree& h = m_f.home;
    const auto gitIn = [&](const std::string& dir, const std::vector<std::string>& args) {
        TestSupport::git(h.path(dir), args);
    };
    const struct Case {
        const char* name;
        std::function<void()> make;
        std::string search, workDir;
        std::map<QString, QString> env;
        std::vector<std::string> kept, gone;
        int code;
    } cases[] = {
        {"core.worktree beside its .git",
         [&] {
             h.file("L1/wt/keep.bak");
             h.file("L1/wt/new.bak");
             gitIn("", {"init", "-q", h.path("L1/repoA")});
             gitIn("L1/repoA", {"config", "core.worktree", "../../wt"});
             gitIn("L1/wt", {"--git-dir=" + h.path("L1/repoA/.git"), "add", "keep.bak"});
         },
         "L1",
         "",
         {},
         {"L1/wt/keep.bak"},
         {"L1/wt/new.bak"},
         0},
        {"core.worktree above its .git",
         [&] {
             h.file("L2/proj/keep.bak");
             h.file("L2/proj/new.bak");
             h.file("L2/proj/tools/t.bak");
             gitIn("", {"init", "-q", h.path("L2/proj/tools")});
             gitIn("L2/proj/tools", {"config", "core.worktree", "../.."});
             gitIn("L2/proj/tools", {"add", "../keep.bak", "t.bak"});
         },
         "L2/proj",
         "",
         {},
         {"L2/proj/keep.bak", "L2/proj/tools/t.bak"},
         {"L2/proj/new.bak"},
         0},
        {"core.worktree below its .git",
         [&] {
             h.file("L3/store/inner/keep.bak");
             h.file("L3/store/inner/new.bak");
             gitIn("", {"init", "-q", h.path("L3/store")});
             gitIn("L3/store", {"config", "core.worktree", "../inner"});
             gitIn("L3/store/inner", {"add", "keep.bak"});
         },
         "L3",
         "",
         {},
         {"L3/store/inner/keep.bak"},
         {"L3/store/inner/new.bak"},
         0},
        {"GIT_DIR names a bare repository, no work tree",
         [&] {
             h.file("L4/home/keep.bak");
             h.file("L4/home/new.bak");
             gitIn("", {"init", "-q", "--bare", h.path("L4/dotfiles")});
             gitIn("L4/home", {"--git-dir=" + h.path("L4/dotfiles"),
                               "--work-tree=" + h.path("L4/home"), "add", "keep.bak"});
         },
         ".",
         "L4/home",
         {{"GIT_DIR", QString::fromStdString(h.path("L4/dotfiles"))}},
         {"L4/home/keep.bak", "L4/home/new.bak"},
         {},
         1},
        {"GIT_DIR and GIT_WORK_TREE",
         [&] {
             h.file("L5/home/keep.bak");
             h.file("L5/home/new.bak");
             gitIn("", {"init", "-q", "--bare", h.path("L5/dotfiles")});
             gitIn("L5/home", {"--git-dir=" + h.path("L5/dotfiles"),
                               "--work-tree=" + h.path("L5/home"), "add", "keep.bak"});
         },
         ".",
         "L5/home",
         {{"GIT_DIR", QString::fromStdString(h.path("L5/dotfiles"))},
          {"GIT_WORK_TREE", QString::fromStdString(h.path("L5/home"))}},
         {"L5/home/keep.bak"},
         {"L5/home/new.bak"},
         0},
        {"includeIf gitdir through a link",
         [&] {
             h.file("L6/real/r/keep.bak");
             h.file("L6/real/r/new.bak");
             h.link("L6/link", h.path("L6/real"));
             TestSupport::GitRepo repo(h.path("L6/real/r"));
             repo.addEntries({{"KEEP.bak"}});
             h.file("L6/inc", "[core]\n\tignoreCase = true\n");
             h.file("L6/global", "[includeIf \"gitdir:" + h.path("L6/link/r/") +
                                     "\"]\n\tpath = " + h.path("L6/inc") + "\n");
         },
         "L6/link/r",
         "",
         {{"GIT_CONFIG_GLOBAL", QString::fromStdString(h.path("L6/global"))}},
         {"L6/real/r/keep.bak"},
         {"L6/real/r/new.bak"},
         0},
        {"checked out beside its .git, which cannot be read",
         [&] {
             h.file("L7/wt/keep.bak");
             h.file("L7/wt/new.bak");
             gitIn("", {"init", "-q", h.path("L7/repoA")});
             gitIn("L7/repoA", {"config", "core.worktree", "../../wt"});
             gitIn("L7/wt", {"--git-dir=" + h.path("L7/repoA/.git"), "add", "keep.bak"});
             std::ofstream(h.path("L7/repoA/.git/index"), std::ios::trunc) << "DIRC damaged";
         },
         "L7",
         "",
         {},
         {"L7/wt/keep.bak", "L7/wt/new.bak"},
         {},
         1},
    };
    const QProcessEnvironment plain = m_env;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        for (const auto& [name, value] : c.env)
            m_env.insert(name, value);
        const Result r = run({"--delete", "--yes", "--mask", "*.bak",
                              c.search == "." ? QStringLiteral(".") : path(c.search)},
                             c.workDir);
        m_env = plain;
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        for (const std::string& kept : c.kept)
            EXPECT_TRUE(TestSupport::exists(h.path(kept))) << kept << "\n" << r.err.toStdString();
        for (const std::string& gone : c.gone)
            EXPECT_FALSE(TestSupport::exists(h.path(gone))) << gone;
    }
}

// In the user's language: the help and the messages, paths as they are.
TEST_F(CommandLine, SpeaksTheUsersLanguage) {
    m_f.home.file("plain/a.o");
    m_env.insert("LANGUAGE", "de");
    const Result help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith("Aufruf: varnolt [DIR]\n")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("Von Git ignorierte Dateien (Build-Ausgabe)"));
    const Result outside = run({"--list", "--type", "14", path("plain")});
    EXPECT_EQ(outside.err,
              "varnolt: Dieser Ordner liegt in keinem Git-Arbeitsverzeichnis: Git ignoriert hier "
              "nichts.\n");
    const Result bad = run({"--list", "--type", "99", path("plain")});
    EXPECT_EQ(bad.code, 2);
    EXPECT_FALSE(bad.err.contains("no file type")) << bad.err.toStdString();
    const Result verbose =
        run({"--list", "--verbose", "--no-subdirs", "--mask", "*.o", path("plain")});
    EXPECT_EQ(verbose.err, "varnolt: Filter: *.o; ohne Unterordner, jedes Alter, keine "
                           "übersprungenen Ordner, versionierte Dateien verschont\n");
}

// What is read of the settings file is warned about as the window warns:
// the stored choices with --saved-settings, the user's own types when
// --type names one (a skipped one shifts the numbers of those after it);
// what is not read says nothing.
TEST_F(CommandLine, SettingsProblemsAreWarnedAbout) {
    m_f.home.file("tree/a.aux");
    m_f.writeIni(
        "[FileMask]\nIndex=70000\n[FileTypes]\nType1=Vim swap|*/.swp\nType2=LaTeX|*.aux\n");
    const struct {
        const char* name;
        QStringList args;
        bool choices, ownTypes; // warned about
    } cases[] = {
        {"an own type named", {"--type", QString::fromStdString(ownTypeNumber(1))}, false, true},
        {"--saved-settings",
         {"--saved-settings", "--type", QString::fromStdString(ownTypeNumber(1))},
         true,
         true},
        {"a mask", {"--mask", "*.aux"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(QStringList{"--list"} + c.args + QStringList{path("tree")});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, QFile::encodeName(path("tree/a.aux")) + "\n");
        EXPECT_EQ(r.err.contains("varnolt: warning: The setting Index in "), c.choices)
            << r.err.toStdString();
        EXPECT_EQ(r.err.contains("varnolt: warning: Type1: the mask \"*/.swp\" cannot be used: it "
                                 "holds a \"/\"\n"),
                  c.ownTypes)
            << r.err.toStdString();
        if (!c.choices && !c.ownTypes) {
            EXPECT_EQ(r.err, "");
        }
    }
}

// A closed standard output is reported as such, not written into whatever
// the program opened later, and nothing is deleted.
// A folder the search may not read is named on standard error with why;
// the list holds the rest, and the run ends with status 1. Run as a user
// whom permissions bind.
TEST_F(CommandLine, UnreadableFoldersAreNamedAndEndTheRunWithOne) {
    m_f.home.file("tree/open/a.bak");
    m_f.home.file("tree/closed/b.bak");
    m_f.home.file("tree/z.bak");
    m_f.home.setMode("tree/closed", 0000);
    m_f.home.dir("out");
    // The program, its tree and the output place, reachable by that user.
    chmod(m_f.home.root().c_str(), 0755);
    chmod(m_f.home.path("tree").c_str(), 0755);
    chmod(m_f.home.path("out").c_str(), 0777);
    chmod(m_exe.toLocal8Bit().constData(), 0755);
    const std::string out = m_f.home.path("out/list"), err = m_f.home.path("out/err");
    for (const char* mode : {"--list", "--delete"}) {
        SCOPED_TRACE(mode);
        const int code = TestSupport::runUnprivileged([&] {
            const std::string command = m_exe.toStdString() + " " + mode + " --mask '*.bak' " +
                                        m_f.home.path("tree") + " >" + out + " 2>" + err;
            const int status = std::system(command.c_str());
            return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
        });
        const auto read = [](const std::string& path) {
            std::ifstream in(path);
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        };
        EXPECT_EQ(code, 1);
        EXPECT_EQ(read(out),
                  m_f.home.path("tree/open/a.bak") + "\n" + m_f.home.path("tree/z.bak") + "\n");
        EXPECT_NE(read(err).find("varnolt: cannot read " + m_f.home.path("tree/closed") +
                                 ": You have no permission to read it.\n"),
                  std::string::npos)
            << read(err);
    }
    m_f.home.setMode("tree/closed", 0755);
}

// An output that refuses the list, at once or once its first blocks are
// out: the run says why and deletes nothing.
TEST_F(CommandLine, AnOutputThatRefusesTheListDeletesNothing) {
    m_f.home.file("tree/a.bak");
    // A list of some 400 kB: a file limit of 200 blocks (100 or 200 kB,
    // whatever the shell's block) takes its first blocks and refuses the
    // next one, with SIGXFSZ ignored so that the write fails instead.
    const std::string name(100, 'n');
    for (int i = 0; i < 3000; ++i)
        m_f.home.file("long/" + name + std::to_string(i) + ".bak");
    const struct {
        const char* tree;
        const char* output;
        const char* why;
        bool partly; // some of the list reached the output
    } cases[] = {{"tree", ">&-", "Bad file descriptor", false},
                 {"tree", ">/dev/full", "No space left on device", false},
                 {"long", ">/dev/full", "No space left on device", false},
                 {"long", ">\"$2\"", "File too large", true}};
    const std::string written = m_f.home.path("written.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + " " + c.output);
        const std::set<std::string> before = remaining(m_f.home.path(c.tree));
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start("/bin/sh",
                {"-c",
                 QString("trap '' XFSZ; ulimit -f 200; exec \"$0\" --delete --yes --mask '*.bak' "
                         "\"$1\" ") +
                     c.output,
                 m_exe, path(c.tree), QString::fromStdString(written)});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(p.readAllStandardError().toStdString(),
                  std::string("varnolt: could not write the list: ") + c.why +
                      "; nothing was deleted\n");
        EXPECT_EQ(remaining(m_f.home.path(c.tree)), before);
        if (c.partly) {
            struct stat st {};
            ASSERT_EQ(stat(written.c_str(), &st), 0);
            EXPECT_GE(st.st_size, 64 * 1024) << "a first block was written";
        }
    }
}

} // namespace

namespace {

// --delete through a pipe: nothing is deleted before the reader has taken
// the whole list, and a reader that leaves before that (having read part of
// it, or nothing) stops the run with a message and status 1, whether the
// list fits the pipe's buffer or not.
TEST_F(CommandLine, APipeWhoseReaderLeavesEarlyDeletesNothing) {
    const struct {
        const char* name;
        const char* reader; // reads the program's standard output
        int files;          // *.bak files, each name of 100 bytes
        bool deleted;
    } cases[] = {
        {"a reader that reads it all", "cat >/dev/null", 20, true},
        {"a reader that takes one byte and leaves", "dd bs=1 count=1 of=/dev/null 2>/dev/null", 20,
         false},
        {"a reader that reads nothing", "true", 20, false},
        {"a list longer than the pipe holds, one byte read",
         "dd bs=1 count=1 of=/dev/null 2>/dev/null", 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        for (int i = 0; i < c.files; ++i)
            tree.file("tree/" + std::string(92, 'x') + std::to_string(1000 + i) + ".bak");
        QProcess p;
        p.setProcessEnvironment(m_env);
        // The program's status and standard error go to files: the pipe's
        // status is the reader's.
        p.start("/bin/sh", {"-c",
                            "{ \"$0\" --delete --yes --mask '*.bak' \"$1\" 2>\"$2/err\"; echo $? "
                            ">\"$2/status\"; } | " +
                                QString::fromLatin1(c.reader),
                            m_exe, QString::fromStdString(tree.path("tree")),
                            QString::fromStdString(tree.path(""))});
        ASSERT_TRUE(p.waitForFinished(30000));
        QFile status(QString::fromStdString(tree.path("status")));
        QFile err(QString::fromStdString(tree.path("err")));
        ASSERT_TRUE(status.open(QIODevice::ReadOnly) && err.open(QIODevice::ReadOnly));
        const size_t left = remaining(tree.path("tree")).size();
        if (c.deleted) {
            EXPECT_EQ(status.readAll(), "0\n");
            EXPECT_EQ(left, 0u);
        } else {
            EXPECT_EQ(status.readAll(), "1\n");
            EXPECT_EQ(err.readAll(),
                      "varnolt: could not write the list: Broken pipe; nothing was deleted\n");
            EXPECT_EQ(left, size_t(c.files));
        }
    }
}

// What --delete --yes listed is judged again just before each entry goes:
// a change made between the listing and the deletion (here by the reader
// of the list, which the deletion waits for) keeps the entry, names it
// with why, and ends the run with status 1.
TEST_F(CommandLine, AnEntryChangedAfterTheListingIsKept) {
    const std::int64_t longAgo = std::int64_t(std::time(nullptr)) - std::int64_t{100} * 86400;
    const struct {
        const char* name;
        const char* change; // a shell command run in the tree
        const char* kept;   // the entry kept, "" for none
        const char* said;
    } cases[] = {
        {"nothing", "true", "", ""},
        {"appended", "echo more >>a.bak", "a.bak", "newer than 30 days now"},
        {"appended, its time set back", "echo more >>a.bak && touch -d '200 days ago' a.bak",
         "a.bak", "changed since the list was built"},
        {"made newer", "touch a.bak", "a.bak", "newer than 30 days now"},
        {"replaced", "echo other >n && touch -d '200 days ago' n && mv n a.bak", "a.bak",
         "changed since the list was built"},
        {"chmod", "chmod 600 a.bak", "a.bak", "changed since the list was built"},
        {"a file written into a listed folder",
         "echo x >p/node_modules/new.js && touch -d '200 days ago' p/node_modules/new.js",
         "p/node_modules/", "changed since the list was built"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        for (const char* rel : {"t/a.bak", "t/b.bak", "t/p/package.json", "t/p/node_modules/m.js",
                                "t/x.txt", "t/y.txt"})
            tree.file(rel, "data");
        for (const char* rel : {"t/a.bak", "t/b.bak", "t/p/node_modules/m.js"})
            tree.setTime(rel, longAgo);
        QProcess p;
        p.setProcessEnvironment(m_env);
        // The reader takes one byte, changes the tree, then reads the rest:
        // the deletion starts only once the whole list is read.
        p.start("/bin/sh",
                {"-c",
                 "{ \"$0\" --delete --yes --older-than 30 --mask '*.bak;node_modules/' \"$1\" "
                 "2>\"$2/err\"; echo $? >\"$2/status\"; } | "
                 "{ head -c 1 >/dev/null; (cd \"$1\" && " +
                     QString::fromLatin1(c.change) + "); cat >/dev/null; }",
                 m_exe, QString::fromStdString(tree.path("t")),
                 QString::fromStdString(tree.path(""))});
        ASSERT_TRUE(p.waitForFinished(30000));
        const std::string status = TestSupport::readAll(tree.path("status"));
        const std::string err = TestSupport::readAll(tree.path("err"));
        const bool anyKept = *c.kept != '\0';
        EXPECT_EQ(status, anyKept ? "1\n" : "0\n") << err;
        for (const std::string entry : {"a.bak", "b.bak", "p/node_modules/"})
            EXPECT_EQ(TestSupport::exists(tree.path("t/" + entry)), entry == c.kept) << entry;
        if (anyKept) {
            EXPECT_NE(err.find("varnolt: kept " + tree.path("t/") + c.kept), std::string::npos)
                << err;
            EXPECT_NE(err.find(c.said), std::string::npos) << err;
            EXPECT_NE(err.find("; 1 kept (changed since the list was built)"), std::string::npos)
                << err;
        }
    }
}

// A termination signal during --delete --yes stops it after the entries it
// is at and it still says what went, ending with 128 and the signal's
// number. Here the signal comes while the deletion waits for the list's
// reader: nothing goes.
TEST_F(CommandLine, ASignalStopsADeletionWithItsSummary) {
    for (const char* sig : {"TERM", "INT", "HUP"}) {
        SCOPED_TRACE(sig);
        TempTree tree;
        for (int i = 0; i < 300; ++i)
            tree.file("t/d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".bak");
        for (int i = 0; i < 400; ++i)
            tree.file("t/other" + std::to_string(i));
        ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0600), 0);
        QProcess p;
        p.setProcessEnvironment(m_env);
        // The reader reads one byte, then signals the program, which waits
        // for the rest of its list to be read.
        p.start("/bin/sh",
                {"-c",
                 "\"$0\" --delete --yes --mask '*.bak' \"$1\" 2>\"$2/err\" >\"$2/fifo\" & "
                 "exec 3<\"$2/fifo\"; head -c 1 <&3 >/dev/null; kill -" +
                     QString::fromLatin1(sig) + " $!; wait $!; echo $? >\"$2/status\"",
                 m_exe, QString::fromStdString(tree.path("t")),
                 QString::fromStdString(tree.path(""))});
        ASSERT_TRUE(p.waitForFinished(30000));
        const std::string err = TestSupport::readAll(tree.path("err"));
        const int expected = 128 + (sig == std::string("TERM")  ? SIGTERM
                                    : sig == std::string("INT") ? SIGINT
                                                                : SIGHUP);
        EXPECT_EQ(TestSupport::readAll(tree.path("status")), std::to_string(expected) + "\n")
            << err;
        EXPECT_NE(err.find("0 deleted, 0 failed, 0 bytes freed; cancelled"), std::string::npos)
            << err;
        EXPECT_EQ(remaining(tree.path("t")).size(), 710u) << "every file and folder stays";
    }
}

// A termination signal during --undo stops it, at the question or while it
// waits for the record of the clean-up (another Undo holds it), as after
// any entry: what came back is still said, and the status is 128 plus the
// signal's number. Nothing came back here, and all of it can be later.
TEST_F(CommandLine, ASignalStopsAnUndoWithItsSummary) {
    m_f.home.file("tree/a.bak", "abc");
    m_f.home.file("tree/b.bak", "de");
    ASSERT_EQ(run({"--delete", "--yes", "--trash", "--mask", "*.bak", path("tree")}).code, 0);
    std::string record;
    for (const std::string& rel : remaining(m_f.home.path("")))
        if (rel.size() >= 12 && rel.compare(rel.size() - 12, 12, "varnolt-undo") == 0)
            record = m_f.home.path(rel);
    ASSERT_FALSE(record.empty());
    const std::string recorded = TestSupport::readAll(record);
    // Whether process pid holds the file at path open.
    const auto holdsOpen = [](qint64 pid, const std::string& path) {
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        std::error_code error;
        for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
            std::error_code unreadable;
            if (std::filesystem::read_symlink(fd.path(), unreadable) == path)
                return true;
        }
        return false;
    };
    const struct {
        const char* name;
        QStringList args;
        bool recordHeld;
        QByteArray said;
    } rows[] = {
        {"at the question", {"--undo"}, false, "[y/N] \nNothing was put back.\n"},
        {"waiting for the record",
         {"--undo", "--yes"},
         true,
         "Nothing was put back. Cancelled: the rest stays in the trash for the next Undo.\n"},
    };
    for (const auto& row : rows) {
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(row.name) + ", signal " + std::to_string(sig));
            const int held = ::open((record + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(held, 0);
            if (row.recordHeld) {
                ASSERT_EQ(::flock(held, LOCK_EX), 0);
            }
            QProcess p;
            p.setProcessEnvironment(m_env);
            p.setReadChannel(QProcess::StandardError);
            p.start(m_exe, row.args);
            ASSERT_TRUE(p.waitForStarted(5000));
            // Signalled only where it waits: on the question, or on the
            // record's lock.
            QByteArray err;
            for (int waited = 0; waited < 10000; waited += 10) {
                err += p.readAllStandardError();
                if (row.recordHeld ? holdsOpen(p.processId(), record + ".lock")
                                   : err.endsWith("[y/N] "))
                    break;
                p.waitForReadyRead(10);
            }
            ::kill(static_cast<pid_t>(p.processId()), sig);
            ASSERT_TRUE(p.waitForFinished(10000));
            ::close(held);
            err += p.readAllStandardError();
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 128 + sig);
            EXPECT_TRUE(err.endsWith(row.said)) << err.toStdString();
            EXPECT_FALSE(TestSupport::exists(m_f.home.path("tree/a.bak")));
            EXPECT_EQ(TestSupport::readAll(record), recorded);
        }
    }
    const Result undone = run({"--undo", "--yes"});
    EXPECT_EQ(undone.code, 0) << undone.err.toStdString();
    EXPECT_EQ(TestSupport::readAll(m_f.home.path("tree/a.bak")), "abc");
}

// A list that takes most of what the search met is not deleted on --yes
// alone: the dry run says so, --delete --yes refuses it with status 1, and
// --allow-most lets it go. A list of a few entries among many goes as
// before.
TEST_F(CommandLine, MostOfTheTreeNeedsAllowMost) {
    TempTree tree;
    for (int i = 0; i < 150; ++i)
        tree.file("t/d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".c");
    tree.file("t/keep.c~");
    const QString dir = QString::fromStdString(tree.path("t"));
    const Result dry = run({"--delete", "--mask", "*[!~]", dir});
    EXPECT_EQ(dry.code, 1);
    EXPECT_TRUE(dry.err.contains("This takes 150 of the 161 entries the search met in " +
                                 dir.toUtf8() +
                                 " (93%). --yes would refuse it without "
                                 "--allow-most."))
        << dry.err.constData();
    const Result refused = run({"--delete", "--yes", "--mask", "*[!~]", dir});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains("Nothing was deleted: add --allow-most"))
        << refused.err.constData();
    EXPECT_EQ(remaining(tree.path("t")).size(), 161u) << "151 files and their 10 folders";
    // A small share goes on --yes alone.
    const Result few = run({"--delete", "--yes", "--mask", "*~", dir});
    EXPECT_EQ(few.code, 0) << few.err.constData();
    EXPECT_FALSE(TestSupport::exists(tree.path("t/keep.c~")));
    const Result allowed = run({"--delete", "--yes", "--allow-most", "--mask", "*[!~]", dir});
    EXPECT_EQ(allowed.code, 0) << allowed.err.constData();
    EXPECT_EQ(remaining(tree.path("t")).size(), 10u) << "the folders alone";
}

} // namespace

namespace {

// A file of a generated tree: its path, its contents and its age in days
// (its time that long before the tree was made; 0: made now).
struct AgedFile {
    std::string path;
    std::string content;
    double days;
};

// A ~/src as a developer's home holds it: a Python project in Git (with
// backups, a swap file, caches, a tox folder, a vendored cache that is
// committed and a build folder Git ignores), a Node project with its
// modules and a node_modules no package.json explains, a Cargo project, a
// CMake project built in a folder of its own and one configured in place,
// and a stray backup in no project. Each leftover folder's newest file has
// an age of its own.
const std::string kCMakeCache = "cmk/build/CMakeCache.txt";

const std::vector<AgedFile>& srcFiles() {
    static const std::vector<AgedFile> files = {
        {"project/pyproject.toml", "[project]\n", 30},
        {"project/.gitignore", "build/\n", 30},
        {"project/main.c", "int main;\n", 3},
        {"project/main.c~", "int mian;\n", 3},
        {"project/notes.bak", "old", 60},
        {"project/docs/old.bak", "older", 90},
        {"project/.main.c.swp", "swap", 0},
        {"project/pkg/__init__.py", "", 30},
        {"project/pkg/__pycache__/__init__.cpython-311.pyc", "bytecode", 2000.5},
        {"project/.pytest_cache/v/cache/nodeids", "[]", 0},
        {"project/.tox/py311/lib.py", "tox", 10.5},
        {"project/vendor/lib/v.py", "", 30},
        {"project/vendor/lib/__pycache__/v.cpython-311.pyc", "committed", 1000.5},
        {"project/build/main.o", "object", 1},
        {"web/package.json", "{}", 30},
        {"web/src/app.js", "", 1},
        {"web/node_modules/left-pad/index.js", "module.exports", 400.5},
        {"web/node_modules/left-pad/package.json", "{}", 500},
        {"notes/node_modules/x.js", "", 400},
        {"rust/Cargo.toml", "", 30},
        {"rust/src/main.rs", "", 30},
        {"rust/target/debug/app", "program", 40.5},
        {"cmk/CMakeLists.txt", "project(x)", 30},
        {"cmk/main.cpp", "", 30},
        {kCMakeCache, std::string(1000, '#'), 400},
        {"cmk/build/CMakeFiles/app.dir/main.o", "object", 4.5},
        {"insrc/CMakeLists.txt", "project(y)", 30},
        {"insrc/CMakeCache.txt", "cache", 30},
        {"insrc/CMakeFiles/app.dir/a.o", "object", 20.5},
        {"stray~", "x", 2},
    };
    return files;
}

// What "Project artefacts" lists in srcFiles() (the committed cache is
// spared): each folder with the project it belongs to.
const std::map<std::string, std::string> kArtefacts = {
    {"web/node_modules/", "web"},
    {"rust/target/", "rust"},
    {"cmk/build/", "cmk"},
    {"insrc/CMakeFiles/", "insrc"},
    {"project/pkg/__pycache__/", "project"},
    {"project/.pytest_cache/", "project"},
    {"project/.tox/", "project"},
};

// Makes srcFiles() below rel, with the project a Git work tree, and sets
// each file's time by its age; returns the time the ages count from.
std::time_t makeSrcTree(TempTree& home, const std::string& rel) {
    for (const AgedFile& f : srcFiles()) {
        if (f.path != kCMakeCache) {
            home.file(rel + "/" + f.path, f.content);
            continue;
        }
        // Made as CMake makes it, the cache naming its folders, at the
        // table's size.
        TestSupport::cmakeBuildFolder(home, rel + "/cmk/build", rel + "/cmk");
        std::string cache = TestSupport::readAll(home.path(rel + "/" + f.path));
        EXPECT_LE(cache.size(), f.content.size());
        cache.resize(std::max(cache.size(), f.content.size()), '#');
        TestSupport::writeAll(home.path(rel + "/" + f.path), cache);
    }
    TestSupport::GitRepo repo(home.path(rel + "/project"));
    repo.track({"pyproject.toml", ".gitignore", "main.c", "pkg/__init__.py", "vendor/lib/v.py",
                "vendor/lib/__pycache__/v.cpython-311.pyc"});
    const std::time_t now = std::time(nullptr);
    for (const AgedFile& f : srcFiles()) {
        const timespec when{now - static_cast<std::time_t>(f.days * 86400), 0};
        const timespec times[2] = {when, when};
        EXPECT_EQ(utimensat(AT_FDCWD, home.path(rel + "/" + f.path).c_str(), times, 0), 0);
    }
    return now;
}

// The age of the newest file below folder (relative to the tree's root,
// ending in "/"), their number and their size.
struct FolderFacts {
    double days = 1e9;
    std::int64_t files = 0, bytes = 0;
};
FolderFacts factsOf(const std::string& folder) {
    FolderFacts out;
    for (const AgedFile& f : srcFiles())
        if (f.path.rfind(folder, 0) == 0) {
            out.days = std::min(out.days, f.days);
            ++out.files;
            out.bytes += static_cast<std::int64_t>(f.content.size());
        }
    return out;
}

std::set<std::string> linesOf(const QByteArray& out) {
    const std::vector<std::string> lines = split(out, '\n');
    return {lines.begin(), lines.end()};
}

// The artefacts older than days (in the table's order of ages), as whole
// paths below root.
std::set<std::string> artefactsOlderThan(const std::string& root, double days) {
    std::set<std::string> out;
    for (const auto& [folder, project] : kArtefacts)
        if (factsOf(folder).days > days)
            out.insert(root + folder);
    return out;
}

// --older-than keeps exactly the entries whose newest file is older than
// the cut (a folder's own time, and its older files, count for nothing);
// its default is any age, or with --saved-settings the stored age, which it
// overrides. Types go together as
// a list; the gathering type lists a CMake build folder whole and never
// the sources it was configured from.
TEST_F(CommandLine, OlderThanKeepsExactlyTheEntriesOlderThanTheCut) {
    makeSrcTree(m_f.home, "src");
    const std::string root = m_f.home.path("src/");
    const auto older = [&](double days) { return artefactsOlderThan(root, days); };
    const struct {
        const char* name;
        std::string ini;
        QStringList args;
        std::set<std::string> listed;
    } cases[] = {
        {"any age: the CMake build folder whole, never the sources", "", {}, older(-1)},
        {"0 is any age", "", {"--older-than", "0"}, older(-1)},
        {"a day", "", {"--older-than", "1"}, older(1)},
        {"5 days: a folder is as old as its newest file", "", {"--older-than", "5"}, older(5)},
        {"30 days", "", {"--older-than=30"}, older(30)},
        {"a year", "", {"--older-than", "365"}, older(365)},
        {"1500 days", "", {"--older-than", "1500"}, older(1500)},
        {"older than anything", "", {"--older-than", "99999999999999999999"}, {}},
        {"a stored age not asked for", "[Options]\nOlderThan=30\n", {}, older(-1)},
        {"the stored age", "[Options]\nOlderThan=30\n", {"--saved-settings"}, older(30)},
        {"--older-than 0 over the stored age",
         "[Options]\nOlderThan=30\n",
         {"--saved-settings", "--older-than", "0"},
         older(-1)},
        {"a stored age below 0 is any age",
         "[Options]\nOlderThan=-5\n",
         {"--saved-settings"},
         older(-1)},
    };
    // The table covers each step of age.
    ASSERT_EQ(older(1).size(), 6u);
    ASSERT_EQ(older(5).size(), 5u);
    ASSERT_EQ(older(30).size(), 3u);
    ASSERT_EQ(older(1500).size(), 1u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_f.writeIni(c.ini);
        const Result r =
            run(QStringList{"--list", "--type", "19"} + c.args + QStringList{path("src")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(linesOf(r.out), c.listed);
        EXPECT_EQ(r.out.count('\n'), qsizetype(c.listed.size()));
    }

    m_f.writeIni("");
    const struct {
        const char* types;
        std::set<std::string> listed;
    } types[] = {
        {"15", {root + "cmk/build/"}},
        {"13", {root + "insrc/CMakeFiles/", root + "cmk/build/CMakeFiles/"}},
        {"11,12", {root + "web/node_modules/", root + "rust/target/"}},
        {"12,11,11", {root + "web/node_modules/", root + "rust/target/"}},
        {"5,17", {root + "project/main.c~", root + "stray~", root + "project/.tox/"}},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.types);
        const Result r = run({"--list", "--type", t.types, path("src")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(linesOf(r.out), t.listed);
    }

    // What is deleted is what is listed: the young folders stay.
    const Result deleted =
        run({"--delete", "--yes", "--type", "19", "--older-than", "365", path("src")});
    EXPECT_EQ(deleted.code, 0) << deleted.err.toStdString();
    for (const auto& [folder, project] : kArtefacts)
        EXPECT_EQ(TestSupport::exists(root + folder), factsOf(folder).days < 365) << folder;
}

// One value of a --json line: a string as its bytes, or the text of a
// number or of null.
struct JsonValue {
    bool isString = false;
    std::string text;
    bool operator==(const JsonValue& o) const { return isString == o.isString && text == o.text; }
};
using JsonObject = std::map<std::string, JsonValue>;

JsonValue jsonString(const std::string& bytes) {
    return {true, bytes};
}
JsonValue jsonNumber(std::int64_t n) {
    return {false, std::to_string(n)};
}

// A code point of the first plane as UTF-8 (a \uXXXX escape decoded).
void putUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | cp >> 6));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xE0 | cp >> 12));
        out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Reads one line of --json as a JSON reader and Python's os.fsencode give it
// back: a flat object of strings, whole numbers (negative too) and null, where \udcXX (XX
// from 80 to ff) in a string is the byte XX. Nothing for a line that is not
// such an object (a raw control character, an unknown escape, text after
// the object).
std::optional<JsonObject> readJsonLine(const std::string& line) {
    size_t i = 0;
    const auto readString = [&](std::string& out) {
        if (i >= line.size() || line[i] != '"')
            return false;
        for (++i; i < line.size();) {
            const auto c = static_cast<unsigned char>(line[i++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\') {
                out.push_back(char(c));
                continue;
            }
            if (i >= line.size())
                return false;
            const char e = line[i++];
            const std::string simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
            if (simple.find(e) != std::string::npos) {
                out.push_back(meant[simple.find(e)]);
                continue;
            }
            if (e != 'u' || i + 4 > line.size() ||
                line.find_first_not_of("0123456789abcdefABCDEF", i) < i + 4)
                return false;
            const auto cp = static_cast<unsigned>(std::stoul(line.substr(i, 4), nullptr, 16));
            i += 4;
            if (cp >= 0xDC80 && cp <= 0xDCFF)
                out.push_back(char(cp & 0xFF));
            else if (cp >= 0xD800 && cp <= 0xDFFF)
                return false; // never written: no pair stands for a byte
            else
                putUtf8(out, cp);
        }
        return false;
    };
    JsonObject object;
    if (line.empty() || line[i++] != '{')
        return std::nullopt;
    while (true) {
        std::string key;
        if (!readString(key) || i >= line.size() || line[i++] != ':')
            return std::nullopt;
        JsonValue value;
        if (i < line.size() && line[i] == '"') {
            value.isString = true;
            if (!readString(value.text))
                return std::nullopt;
        } else {
            const size_t end = line.find_first_of(",}", i);
            if (end == std::string::npos)
                return std::nullopt;
            value.text = line.substr(i, end - i);
            i = end;
            // A whole number: digits, a minus sign before them at most.
            const std::string digits =
                value.text.rfind('-', 0) == 0 ? value.text.substr(1) : value.text;
            if (value.text != "null" &&
                (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos))
                return std::nullopt;
        }
        object[key] = value;
        if (i >= line.size())
            return std::nullopt;
        if (line[i++] == '}')
            return i == line.size() ? std::optional<JsonObject>(object) : std::nullopt;
        if (line[i - 1] != ',')
            return std::nullopt;
    }
}

// Every line of a --json output, read; a line that cannot be read fails.
std::vector<JsonObject> readJsonLines(const QByteArray& out) {
    // JSON is UTF-8 text: a byte that is not valid UTF-8 would stop any
    // reader.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(out);
    EXPECT_FALSE(utf8.hasError()) << out.toStdString();
    std::vector<JsonObject> objects;
    for (const std::string& line : split(out, '\n')) {
        const std::optional<JsonObject> object = readJsonLine(line);
        EXPECT_TRUE(object) << line;
        if (object)
            objects.push_back(*object);
    }
    return objects;
}

// Each entry's facts as JSON: its path without a folder's "/", its kind,
// the type that listed it, its size, its files, its newest time in seconds
// since the epoch and its project (null for none).
TEST_F(CommandLine, JsonTellsWhatEachEntryIs) {
    const std::time_t now = makeSrcTree(m_f.home, "src");
    const std::string root = m_f.home.path("src/");
    const std::map<std::string, std::string> typeOf = {
        {"web/node_modules/", "Node modules"},
        {"rust/target/", "Build output of Cargo and Maven"},
        {"cmk/build/", "CMake build folders"},
        {"insrc/CMakeFiles/", "CMake in-source builds"},
        {"project/pkg/__pycache__/", "Python caches"},
        {"project/.pytest_cache/", "Python caches"},
        {"project/.tox/", "Python tooling"},
    };
    std::map<std::string, JsonObject> expected;
    const auto time = [now](double days) {
        return jsonNumber(now - static_cast<std::time_t>(days * 86400));
    };
    for (const auto& [folder, project] : kArtefacts) {
        const FolderFacts facts = factsOf(folder);
        const std::string path = root + folder.substr(0, folder.size() - 1);
        expected[path] = {{"path", jsonString(path)},
                          {"kind", jsonString("folder")},
                          {"type", jsonString(typeOf.at(folder))},
                          {"size", jsonNumber(facts.bytes)},
                          {"files", jsonNumber(facts.files)},
                          {"newest", time(facts.days)},
                          {"project", jsonString(root + project)}};
    }
    expected[root + "project/main.c~"] = {{"path", jsonString(root + "project/main.c~")},
                                          {"kind", jsonString("file")},
                                          {"type", jsonString("Editor backup files")},
                                          {"size", jsonNumber(10)},
                                          {"files", jsonNumber(1)},
                                          {"newest", time(3)},
                                          {"project", jsonString(root + "project")}};
    expected[root + "stray~"] = {{"path", jsonString(root + "stray~")},
                                 {"kind", jsonString("file")},
                                 {"type", jsonString("Editor backup files")},
                                 {"size", jsonNumber(1)},
                                 {"files", jsonNumber(1)},
                                 {"newest", time(2)},
                                 {"project", JsonValue{false, "null"}}};
    for (const char* mode : {"--list", "--delete"}) {
        SCOPED_TRACE(mode);
        const Result r = run({mode, "--json", "--type", "19,5", path("src")});
        EXPECT_EQ(r.code, mode == std::string("--list") ? 0 : 1) << r.err.toStdString();
        std::map<std::string, JsonObject> got;
        for (const JsonObject& o : readJsonLines(r.out))
            got[o.at("path").text] = o;
        EXPECT_EQ(got, expected);
    }
}

// Times before 1970 and after 2106 are written as they are, in seconds,
// negative before 1970: nothing is cut to 32 bits.
TEST_F(CommandLine, JsonTimesAreNotCutTo32Bits) {
    const struct {
        const char* name;
        std::int64_t seconds;
    } rows[] = {
        {"t/1960.bak", -315619200},  // 1960-01-01
        {"t/1969.bak", -1},          // a second before 1970
        {"t/2038.bak", 2147483648},  // past a signed 32-bit second
        {"t/2300.bak", 10413792000}, // 2300-01-01, past an unsigned one
    };
    for (const auto& row : rows) {
        m_f.home.file(row.name);
        m_f.home.setTime(row.name, row.seconds);
    }
    const Result r = run({"--list", "--json", "--mask", "*.bak", path("t")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    std::map<std::string, std::string> newest;
    for (const JsonObject& o : readJsonLines(r.out))
        newest[o.at("path").text] = o.at("newest").text;
    for (const auto& row : rows)
        EXPECT_EQ(newest[jsonString(m_f.home.path(row.name)).text], std::to_string(row.seconds))
            << row.name;
}

// Names as JSON come back byte for byte: a line feed, a '"', a backslash,
// control characters, UTF-8 of every length and bytes that are no UTF-8 (a
// stray byte, an overlong form, a surrogate, a value past U+10FFFF, a
// sequence cut short), in files, in a folder listed whole and in its
// project's path.
void oddNamesTree(TempTree& home, const std::string& rel) {
    for (const char* name :
         {"two\nlines.bak", "q\"uote.bak", "back\\slash.bak", "\\u00e9.bak", "ctl\x01\x1f\x7f.bak",
          "tab\t.bak", "caf\xc3\xa9.bak", "\xe2\x82\xac\xf0\x9f\x98\x80.bak", "\xff.bak",
          "\xc0\xaf.bak", "\xed\xa0\x80.bak", "\xf4\x90\x80\x80.bak", "cut\xe2\x82.bak",
          "end\xe2\x82", "pr\xfe\"j/package.json", "pr\xfe\"j/node_modules/a.js"})
        home.file(rel + "/" + name);
}

TEST_F(CommandLine, JsonGivesBackEveryPathByteForByte) {
    oddNamesTree(m_f.home, "odd");
    const QStringList masks = {"--mask", "*.bak;end*;node_modules/@package.json"};
    const Result nul = run(QStringList{"--list", "-0"} + masks + QStringList{path("odd")});
    const Result json = run(QStringList{"--list", "--json"} + masks + QStringList{path("odd")});
    ASSERT_EQ(nul.code, 0);
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const std::vector<std::string> paths = split(nul.out, '\0');
    ASSERT_EQ(paths.size(), 15u);
    std::vector<std::string> decoded;
    for (const JsonObject& o : readJsonLines(json.out)) {
        const bool folder = o.at("kind").text == "folder";
        decoded.push_back(o.at("path").text + (folder ? "/" : ""));
        EXPECT_EQ(o.at("project").text,
                  folder ? m_f.home.path("odd/pr\xfe\"j") : std::string("null"));
    }
    EXPECT_EQ(decoded, paths) << "the same entries, in the same order";
}

// Python reads the JSON as this program means it: json.loads, then
// os.fsencode, gives back the bytes of each path.
TEST_F(CommandLine, PythonReadsTheJsonPathsBackToTheirBytes) {
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    oddNamesTree(m_f.home, "odd");
    const QStringList masks = {"--mask", "*.bak;end*;node_modules/@package.json"};
    const Result nul = run(QStringList{"--list", "-0"} + masks + QStringList{path("odd")});
    const Result json = run(QStringList{"--list", "--json"} + masks + QStringList{path("odd")});
    QProcess p;
    p.start(python,
            {"-c", "import json, os, sys\n"
                   "for line in sys.stdin.buffer:\n"
                   "    entry = json.loads(line)\n"
                   "    slash = b'/' if entry['kind'] == 'folder' else b''\n"
                   "    sys.stdout.buffer.write(os.fsencode(entry['path']) + slash + b'\\0')\n"});
    p.write(json.out);
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput(), nul.out);
}

// --verbose names each entry that Git sparing left out, with what kept it:
// a tracked file inside a folder, a file tracked itself, a folder holding a
// repository or being one; for --list and for --delete, which leaves them.
// The filters in force come first.
TEST_F(CommandLine, VerboseNamesWhatGitSparedAndWhy) {
    for (const char* name : {"node_modules/x/index.js", "node_modules/y/index.js", "b.o", "c.o",
                             "sub/__pycache__/inner/m.py", "lib/node_modules/z.js"})
        m_f.home.file(std::string("w/") + name);
    TestSupport::GitRepo repo(m_f.home.path("w"));
    repo.track({"node_modules/x/index.js", "b.o"});
    TestSupport::GitRepo inner(m_f.home.path("w/sub/__pycache__/inner"));
    TestSupport::GitRepo own(m_f.home.path("w/lib/node_modules"));
    const std::string w = m_f.home.path("w/");
    std::string spared;
    for (const std::string& line :
         std::vector<std::string>{"b.o: Git tracks it", "lib/node_modules/: it is a Git work tree",
                                  "node_modules/: Git tracks " + w + "node_modules/x/index.js",
                                  "sub/__pycache__/: it holds a repository"})
        spared += "varnolt: spared " + w + line + "\n";
    const QStringList masks = {"--mask", "*.o;node_modules/;__pycache__/", path("w")};
    const std::string filters = "varnolt: filters: *.o;node_modules/;__pycache__/; with "
                                "subfolders, any age, no skipped folders, tracked files "
                                "spared\n";
    const Result quiet = run(QStringList{"--list"} + masks);
    EXPECT_EQ(quiet.err, "Spared: 4 tracked\n");
    const Result list = run(QStringList{"--list", "--verbose"} + masks);
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, QByteArray::fromStdString(w + "c.o\n"));
    EXPECT_EQ(list.err.toStdString(), filters + spared + "Spared: 4 tracked\n");
    const Result deleted = run(QStringList{"--delete", "--yes", "--verbose"} + masks);
    EXPECT_EQ(deleted.code, 0);
    EXPECT_EQ(deleted.err.toStdString().rfind(filters + spared + "Spared: 4 tracked\n1 deleted", 0),
              0u)
        << deleted.err.toStdString();
    const std::set<std::string> left = remaining(w.substr(0, w.size() - 1));
    EXPECT_EQ(left.count("/c.o"), 0u);
    for (const char* kept : {"/b.o", "/node_modules/y/index.js", "/sub/__pycache__/inner/m.py",
                             "/lib/node_modules/z.js"})
        EXPECT_EQ(left.count(kept), 1u) << kept;
}

} // namespace

namespace {

// The commands of the manual page's EXAMPLES as a shell is to run them:
// each line between ".RS" and ".RE", a ".B" line, with groff's escapes
// undone. A line of another form or an escape not read here fails the
// test, so that no example goes unrun.
std::vector<std::string> manualExamples() {
    std::ifstream in(VARNOLT_MANPAGE);
    EXPECT_TRUE(in.good()) << VARNOLT_MANPAGE;
    std::vector<std::string> commands;
    bool inExamples = false, inBlock = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH ", 0) == 0) {
            inExamples = line == ".SH EXAMPLES";
            inBlock = false;
        } else if (inExamples && line == ".RS") {
            inBlock = true;
        } else if (inExamples && line == ".RE") {
            inBlock = false;
        } else if (inBlock) {
            EXPECT_EQ(line.rfind(".B ", 0), 0u) << "an example is one .B line: " << line;
            std::string command;
            for (size_t i = 3; i < line.size(); ++i) {
                if (line[i] != '\\') {
                    command += line[i];
                } else if (i + 1 < line.size() && line[i + 1] == '-') {
                    command += line[++i];
                } else if (i + 1 < line.size() && line[i + 1] == 'e') {
                    command += '\\';
                    ++i;
                } else {
                    ADD_FAILURE() << "an escape not read here: " << line;
                }
            }
            commands.push_back(command);
        }
    }
    return commands;
}

// What the manual page's text says of one of its examples: the status, and
// what it prints and does in the ~/src of makeSrcTree, run from its project.
struct Example {
    std::string command;
    int code;
    std::function<void(const Result&, const std::string& root, std::time_t now)> check;
};

const std::vector<Example>& manualExampleChecks() {
    static const auto backups = [](const std::string& root) {
        return std::set<std::string>{root + "project/main.c~", root + "project/notes.bak",
                                     root + "project/docs/old.bak"};
    };
    static const std::vector<Example> examples = {
        {"varnolt --list --mask '*.bak;*~' .", 0,
         [](const Result& r, const std::string& root, std::time_t) {
             EXPECT_EQ(linesOf(r.out), backups(root));
         }},
        {"varnolt --delete --mask '*.bak;*~'", 1,
         [](const Result& r, const std::string& root, std::time_t) {
             EXPECT_EQ(linesOf(r.out), backups(root));
             EXPECT_TRUE(r.err.startsWith(
                 "varnolt: filters: *.bak;*~; with subfolders, any age, no skipped folders, "
                 "tracked files spared\n"
                 "Nothing was deleted. Add --yes to delete what is listed: 3 files, 18 bytes"))
                 << r.err.toStdString();
             for (const std::string& path : backups(root))
                 EXPECT_TRUE(TestSupport::exists(path)) << path;
         }},
        {"varnolt --delete --yes --trash --mask '*.bak;*~' .", 0,
         [](const Result& r, const std::string& root, std::time_t) {
             EXPECT_EQ(linesOf(r.out), backups(root));
             EXPECT_EQ(r.err, "3 moved to the trash, 0 failed, 18 bytes moved\n");
             for (const std::string& path : backups(root)) {
                 EXPECT_FALSE(TestSupport::exists(path)) << path;
                 EXPECT_TRUE(TestSupport::exists(root + "../data/Trash/files" +
                                                 path.substr(path.rfind('/'))))
                     << path;
             }
         }},
        {"varnolt --list --type 10 --exclude vendor ~/src/project", 0,
         [](const Result& r, const std::string& root, std::time_t) {
             EXPECT_EQ(linesOf(r.out), (std::set<std::string>{root + "project/pkg/__pycache__/",
                                                              root + "project/.pytest_cache/"}));
         }},
        {"varnolt --delete --yes --trash --mask 'node_modules/@package.json' ~/src", 0,
         [](const Result& r, const std::string& root, std::time_t) {
             EXPECT_EQ(r.out, QByteArray::fromStdString(root + "web/node_modules/\n"));
             EXPECT_FALSE(TestSupport::exists(root + "web/node_modules"));
             EXPECT_TRUE(TestSupport::exists(root + "../data/Trash/files/node_modules"));
             EXPECT_TRUE(TestSupport::exists(root + "notes/node_modules/x.js"))
                 << "no package.json beside it";
         }},
        {"varnolt --list --type 19 ~/src", 0,
         [](const Result& r, const std::string& root, std::time_t) {
             EXPECT_EQ(linesOf(r.out), artefactsOlderThan(root, -1));
         }},
        {"varnolt --list --verbose --type 19 ~/src", 0,
         [](const Result& r, const std::string& root, std::time_t) {
             EXPECT_EQ(linesOf(r.out), artefactsOlderThan(root, -1));
             const std::string cache = root + "project/vendor/lib/__pycache__/";
             EXPECT_EQ(r.err.toStdString(),
                       "varnolt: filters: Project artefacts (all build and package folders); with "
                       "subfolders, any age, no skipped folders, tracked files spared\n"
                       "varnolt: spared " +
                           cache + ": Git tracks " + cache +
                           "v.cpython-311.pyc\nSpared: 1 tracked\n");
         }},
        {"varnolt --list --mask '*/%CMakeCache.txt%!CMakeLists.txt' ~/src", 0,
         [](const Result& r, const std::string& root, std::time_t) {
             EXPECT_EQ(r.out, QByteArray::fromStdString(root + "cmk/build/\n"));
         }},
        {"varnolt --delete --type 11,12 --older-than 90 ~/src", 1,
         [](const Result& r, const std::string& root, std::time_t) {
             EXPECT_EQ(r.out, QByteArray::fromStdString(root + "web/node_modules/\n"))
                 << "rust/target is 40 days old";
             EXPECT_TRUE(r.err.startsWith(
                 "varnolt: filters: Node modules, Build output of Cargo and Maven; with "
                 "subfolders, older than 90 days, no skipped folders, tracked files spared\n"
                 "Nothing was deleted."))
                 << r.err.toStdString();
             EXPECT_TRUE(TestSupport::exists(root + "web/node_modules/left-pad/index.js"));
         }},
        {"varnolt --list --json --type 19 --older-than 30 ~/src", 0,
         [](const Result& r, const std::string& root, std::time_t now) {
             std::set<std::string> paths;
             for (const JsonObject& o : readJsonLines(r.out)) {
                 paths.insert(o.at("path").text + "/");
                 EXPECT_EQ(o.at("kind").text, "folder");
                 EXPECT_LT(std::stoll(o.at("newest").text), now - std::int64_t{30} * 86400);
             }
             EXPECT_EQ(paths, artefactsOlderThan(root, 30));
         }},
        {"varnolt --list --type 14 ~/src/project", 0,
         [](const Result& r, const std::string& root, std::time_t) {
             std::set<std::string> expected;
             const std::string said = TestSupport::git(root + "project", {"clean", "-ndX"});
             std::istringstream lines(said);
             for (std::string line; std::getline(lines, line);)
                 expected.insert(root + "project/" + line.substr(line.rfind(' ') + 1));
             EXPECT_EQ(expected, std::set<std::string>{root + "project/build/"});
             EXPECT_EQ(linesOf(r.out), expected);
         }},
        {"varnolt --list --mask '.*.swp' .", 0,
         [](const Result& r, const std::string& root, std::time_t) {
             EXPECT_EQ(r.out, QByteArray::fromStdString(root + "project/.main.c.swp\n"));
         }},
        {"varnolt --list -0 --type 6 ~/src | tr -cd '\\0' | wc -c", 0,
         [](const Result& r, const std::string&, std::time_t) {
             const auto objects =
                 std::count_if(srcFiles().begin(), srcFiles().end(), [](const AgedFile& f) {
                     return f.path.size() > 2 && f.path.substr(f.path.size() - 2) == ".o";
                 });
             EXPECT_EQ(r.out.trimmed().toStdString(), std::to_string(objects));
         }},
    };
    return examples;
}

// Every example of the manual page runs as the page shows it, in a fresh
// ~/src each (those that delete take their own copy), and does what its
// text says whatever the window stored; an example without a check here,
// or a check whose example left the page, fails.
TEST_F(CommandLine, ManualPageExamplesDoWhatTheySay) {
    m_f.writeIni(kEveryChoiceChanged);
    const std::vector<std::string> commands = manualExamples();
    std::set<std::string> checked;
    for (const Example& e : manualExampleChecks())
        checked.insert(e.command);
    EXPECT_EQ(std::set<std::string>(commands.begin(), commands.end()), checked);
    for (const Example& e : manualExampleChecks()) {
        SCOPED_TRACE(e.command);
        if (std::find(commands.begin(), commands.end(), e.command) == commands.end())
            continue;
        TempTree home;
        const std::time_t now = makeSrcTree(home, "src");
        QProcessEnvironment env = m_env;
        env.insert("HOME", QString::fromStdString(home.path("")));
        env.insert("XDG_DATA_HOME", QString::fromStdString(home.path("data")));
        env.insert("PATH", QFileInfo(m_exe).absolutePath() + ":" + env.value("PATH"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(home.path("src/project")));
        p.start("/bin/sh", {"-c", QString::fromStdString(e.command)});
        ASSERT_TRUE(p.waitForFinished(30000));
        Result r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        EXPECT_EQ(r.code, e.code) << r.err.toStdString();
        e.check(r, home.path("src/"), now);
    }
}

} // namespace
