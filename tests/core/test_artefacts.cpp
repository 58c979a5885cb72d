// SPDX-License-Identifier: GPL-3.0-or-later
// A whole ~/src in one list: several types in one walk, folders found by
// what they hold, each entry's type, project and newest time, an age cut,
// and what Git spared with what kept it.

#include "list/cleanupsession.h"
#include "search/catalogue.h"
#include "search/filemask.h"
#include "search/projectfinder.h"
#include "support/gitrepo.h"
#include "support/srctree.h"
#include "support/temptree.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <map>
#include <unistd.h>

using TestSupport::TempTree;
using namespace Varnolt;

namespace {

// The list as "path|type|project|newest|files|bytes" lines, paths below
// root, folders without their "/".
std::vector<std::string> listed(const ResultListModel& list, const std::string& root) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) {
        std::string path = list.path(i).toStdString();
        if (path.back() == '/')
            path.pop_back();
        std::string project = list.project(i).toStdString();
        const auto below = [&](std::string& p) {
            if (p.rfind(root, 0) == 0)
                p = p.substr(root.size());
        };
        below(path);
        below(project);
        out.push_back(path + "|" + list.typeName(i).toStdString() + "|" + project + "|" +
                      std::to_string(list.modified(i)) + "|" + std::to_string(list.files(i)) + "|" +
                      std::to_string(list.size(i)));
    }
    return out;
}

std::vector<std::string> expectedLines(const std::vector<TestSupport::SourceTreeEntry>& entries,
                                       std::int64_t olderThan = 0) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        if (olderThan == 0 || e.newest < olderThan)
            out.push_back(e.rel + "|" + e.type + "|" + e.project + "|" + std::to_string(e.newest) +
                          "|" + std::to_string(e.files) + "|" + std::to_string(e.bytes));
    return out;
}

SearchRequest artefactsIn(const std::string& dir) {
    SearchRequest request = SearchRequest::forTypes(fileTypeCatalogue(), {kProjectArtefacts},
                                                    QByteArray::fromStdString(dir));
    request.filters.spareTracked = false;
    return request;
}

} // namespace

TEST(MarkerMasks, AreParsedAndGuarded) {
    const struct {
        const char* mask;
        const char* problem; // part of why it cannot be used; "" when it can
    } masks[] = {
        {"*/%CMakeCache.txt", ""},
        {"build/%CMakeCache.txt%!CMakeLists.txt", ""},
        {"*/%", "after its \"/%\""},
        {"*/%a%!", "after its \"%!\""},
        {"*/%[", "["},
    };
    for (const auto& m : masks) {
        const std::string why = maskProblem(m.mask);
        if (*m.problem == '\0') {
            EXPECT_EQ(why, "") << m.mask;
        } else {
            EXPECT_NE(why.find(m.problem), std::string::npos) << m.mask << ": " << why;
        }
    }
    // A folder holding any file is every folder to the guard.
    const struct {
        std::vector<std::string> masks;
        bool everything;
    } sets[] = {
        {{"*/%CMakeCache.txt"}, false},   {{"*/%*"}, true},
        {{"*/%*%!CMakeLists.txt"}, true}, {{"[!a]*/", "a*/%x"}, false},
        {{"[!a]*/", "a*/%?*"}, true},
    };
    for (const auto& s : sets)
        EXPECT_EQ(MaskSet(s.masks).matchesEverything(), s.everything) << s.masks.back();
    // Every built-in type that builds a list still does, gathered or not.
    for (const FileType& type : fileTypeCatalogue()) {
        if (!type.masks.contains(QStringLiteral("*.*"))) {
            EXPECT_TRUE(buildListAllowed(type.masks)) << type.description.toStdString();
        }
    }
}

TEST(MarkerMasks, TheFirstMaskThatMatchesIsNamed) {
    const MaskSet set({"*.o", "*.obj", "*.*", "*.O"});
    EXPECT_EQ(set.fileMatch("a.o"), 0);
    EXPECT_EQ(set.fileMatch("A.OBJ"), 1);
    EXPECT_EQ(set.fileMatch("readme.txt"), 2);
    EXPECT_EQ(set.fileMatch(".hidden.o"), -1);
    const MaskSet dirs({"x/", "node_modules/@package.json", "*/%CMakeCache.txt"});
    EXPECT_EQ(dirs.directoryMatch("node_modules",
                                  [](const Glob& g) { return g.matches("package.json"); }),
              1);
    EXPECT_EQ(dirs.markerMatch("build", [](const Glob& g) { return g.matches("cmakecache.TXT"); }),
              2)
        << "letter case ignored, as every mask";
}

// Each entry's project: the nearest folder at or above its own that holds
// a project's own file, found by the walk below the start directory and
// looked up at it and above.
TEST(Projects, TheNearestFolderWithAProjectsOwnFile) {
    TempTree t;
    t.file("top/.git/HEAD");
    t.file("top/a.x");
    t.file("top/web/package.json");
    t.file("top/web/b.x");
    t.file("top/web/node_modules/c.x");
    t.file("top/web/node_modules/x/package.json");
    t.file("top/web/node_modules/x/d.x");
    t.file("top/plain/deeper/e.x");
    t.file("top/tool/CMakeLists.txt");
    t.file("top/tool/f.x");
    t.link("top/linked/go.mod", "/nonexistent"); // a link counts as itself
    t.file("top/linked/g.x");
    t.file("top/named/Cargo.toml/inside"); // so does a folder of that name
    t.file("top/named/h.x");
    t.file("outside/none/i.x");
    const std::string top = t.path("top");
    const struct {
        std::string start;
        std::map<std::string, std::string> projects; // entry: project, below t
    } cases[] = {
        {"top",
         {{"top/a.x", "top"},
          {"top/web/b.x", "top/web"},
          {"top/web/node_modules/c.x", "top/web"},
          {"top/web/node_modules/x/d.x", "top/web/node_modules/x"},
          {"top/plain/deeper/e.x", "top"},
          {"top/tool/f.x", "top/tool"},
          {"top/linked/g.x", "top/linked"},
          {"top/named/h.x", "top/named"}}},
        // Started below a project: the project above.
        {"top/web/node_modules",
         {{"top/web/node_modules/c.x", "top/web"},
          {"top/web/node_modules/x/d.x", "top/web/node_modules/x"}}},
        {"outside", {{"outside/none/i.x", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        SearchRequest request;
        request.startDir = QByteArray::fromStdString(t.path(c.start));
        request.masks = QStringList{"*.x"};
        for (const int threads : {1, 2}) {
            CleanupSession session;
            if (threads == 1)
                session.setStepHook([] {}); // one lane
            ASSERT_FALSE(session.buildList(request));
            std::map<std::string, std::string> projects;
            for (int i = 0; i < session.results().count(); ++i) {
                std::string project = session.results().project(i).toStdString();
                if (!project.empty())
                    project = project.substr(t.path("").size());
                projects[session.results().path(i).toStdString().substr(t.path("").size())] =
                    project;
            }
            EXPECT_EQ(projects, c.projects);
        }
    }
    EXPECT_EQ(projectAt(t.path("top/plain/deeper/")).value_or("none"), top);
    EXPECT_FALSE(projectAt("relative/path").has_value());
    for (const char* name : {".git", "pom.xml", "settings.gradle.kts"})
        EXPECT_TRUE(isProjectFile(name)) << name;
    for (const char* name : {".gitignore", "package.json~", "Pom.xml", ""})
        EXPECT_FALSE(isProjectFile(name)) << name;
}

// Twenty projects: every artefact folder in one list, by the type that
// found it, in its project, dated by its newest file; nothing else.
TEST(AllArtefacts, OneListOfEveryKindWithTypeProjectAndTime) {
    TempTree t;
    const auto expected = TestSupport::makeSourceTree(t, "src");
    const std::string root = t.path("");
    CleanupSession session;
    ASSERT_FALSE(session.buildList(artefactsIn(t.path("src"))));
    std::vector<std::string> lines = listed(session.results(), root);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, expectedLines(expected));
    EXPECT_EQ(session.facts().fileType, fileTypeCatalogue()[kProjectArtefacts].description);

    // One type chosen with others: the same walk, each under its own name.
    SearchRequest two = SearchRequest::forTypes(fileTypeCatalogue(), {11, 15},
                                                QByteArray::fromStdString(t.path("src")));
    two.filters.spareTracked = false;
    ASSERT_FALSE(session.buildList(two));
    std::map<std::string, int> byType;
    for (int i = 0; i < session.results().count(); ++i)
        ++byType[session.results().typeName(i).toStdString()];
    EXPECT_EQ(byType,
              (std::map<std::string, int>{{"CMake build folders", 3}, {"Node modules", 4}}));
    EXPECT_EQ(two.fileType, "Node modules, CMake build folders");
}

// The age cut keeps exactly what is older than the cut, a folder by its
// newest file; what is newer is counted.
TEST(AllArtefacts, OlderThanKeepsExactlyWhatIsOlder) {
    TempTree t;
    const std::int64_t now = std::time(nullptr);
    // Project i is i days and an hour old.
    const auto expected = TestSupport::makeSourceTree(t, "src", 20, now - 3600);
    const std::string root = t.path("");
    for (const int days : {1, 5, 12, 19, 30}) {
        SCOPED_TRACE(days);
        SearchRequest request = artefactsIn(t.path("src"));
        request.filters.olderThanDays = days;
        request.readFacts = false; // an age reads the times all the same
        CleanupSession session;
        ASSERT_FALSE(session.buildList(request));
        std::vector<std::string> lines = listed(session.results(), root);
        std::sort(lines.begin(), lines.end());
        const auto kept = expectedLines(expected, now - days * 86400);
        EXPECT_EQ(lines, kept);
        EXPECT_EQ(size_t(session.newer()), expected.size() - kept.size());
    }
}

// A CMake build folder goes whole, its sources configured in place never.
TEST(AllArtefacts, ACMakeBuildFolderIsListedWholeAndItsSourcesNever) {
    TempTree t;
    t.file("proj/CMakeLists.txt");
    t.file("proj/build/CMakeCache.txt", std::string(100, 'c'));
    t.file("proj/build/CMakeFiles/app.dir/main.o", std::string(5000, 'o'));
    t.file("proj/build/app", std::string(20000, 'a'));
    t.file("inplace/CMakeLists.txt");
    t.file("inplace/CMakeCache.txt");
    t.file("inplace/CMakeFiles/x.o");
    t.file("inplace/main.cpp");
    t.file("repo/CMakeCache.txt");
    t.file("repo/.git/HEAD");
    t.file(".hidden-build/CMakeCache.txt");
    CleanupSession session;
    ASSERT_FALSE(session.buildList(artefactsIn(t.path(""))));
    const std::vector<std::string> lines = listed(session.results(), t.path(""));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find('|', lines[0].find('|') + 1)),
              "inplace/CMakeFiles|CMake in-source builds");
    EXPECT_EQ(session.results().path(1).toStdString(), t.path("proj/build/"));
    EXPECT_EQ(session.results().files(1), 3);
    EXPECT_EQ(session.results().size(1), 25100);
    EXPECT_EQ(session.results().typeName(1), "CMake build folders");
}

// Git sparing names each spared entry and what kept it.
TEST(AllArtefacts, WhatGitSparedIsNamedWithWhatKeptIt) {
    TempTree t;
    t.file("app/package.json");
    t.file("app/node_modules/vendored/index.js");
    t.file("app/node_modules/other/index.js");
    t.file("app/target/x.o");
    t.file("app/Cargo.toml");
    t.file("app/__pycache__/tracked.pyc");
    TestSupport::GitRepo repo(t.path("app"));
    repo.track({"package.json", "node_modules/vendored/index.js", "Cargo.toml",
                "__pycache__/tracked.pyc"});
    repo.commit();
    t.file("app/lib/nested/Cargo.toml");
    t.file("app/lib/nested/target/y.o");
    TestSupport::GitRepo inner(t.path("app/lib/nested/target/sub"));
    SearchRequest request = artefactsIn(t.path("app"));
    request.filters.spareTracked = true;
    CleanupSession session;
    ASSERT_FALSE(session.buildList(request));
    ASSERT_EQ(session.results().count(), 1);
    EXPECT_EQ(session.results().path(0).toStdString(), t.path("app/target/"));
    std::map<std::string, std::string> spared;
    for (const SparedEntry& e : session.sparedEntries())
        spared[e.path.toStdString()] = e.keptBy.toStdString();
    EXPECT_EQ(spared,
              (std::map<std::string, std::string>{
                  {t.path("app/node_modules/"), t.path("app/node_modules/vendored/index.js")},
                  {t.path("app/__pycache__/"), t.path("app/__pycache__/tracked.pyc")},
                  {t.path("app/lib/nested/target/"), ""},
              }));
    EXPECT_EQ(session.spared(), 3);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
