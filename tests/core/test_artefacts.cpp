// SPDX-License-Identifier: GPL-3.0-or-later
// A whole ~/src in one list: several types in one walk, folders found by
// what they hold, each entry's type, project and newest time, an age cut,
// and what Git spared with what kept it.

#include "errors.h"
#include "list/cleanupsession.h"
#include "list/runwording.h"
#include "search/catalogue.h"
#include "search/cmakebuildfolder.h"
#include "search/filemask.h"
#include "search/projectfinder.h"
#include "support/gitrepo.h"
#include "support/srctree.h"
#include "support/temptree.h"
#include "uniquefd.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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
    const auto holdsCache = [](const Glob& g) { return g.matches("cmakecache.TXT"); };
    EXPECT_EQ(dirs.markerMatch("build", holdsCache, [] { return true; }), 2)
        << "letter case ignored, as every mask";
    EXPECT_EQ(dirs.markerMatch("build", holdsCache, [] { return false; }), -1)
        << "not a build folder by what CMake wrote";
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
    for (const char* name :
         {".git", "pom.xml", "settings.gradle.kts", "App.csproj", "x.fsproj", "Game.uproject",
          "a.cabal", "main.tf", "ProjectSettings", "mix.exs", "Package.swift", "samconfig.toml"})
        EXPECT_TRUE(isProjectFile(name)) << name;
    for (const char* name : {".gitignore", "package.json~", "Pom.xml", "", ".tf", "csproj",
                             "a.csproj.user", "x.tfstate", "Game.uplugin"})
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
        const auto kept = expectedLines(expected, now - std::int64_t{days} * 86400);
        EXPECT_EQ(lines, kept);
        EXPECT_EQ(size_t(session.newer()), expected.size() - kept.size());
    }
}

namespace {

// One kind of project as its tools leave it: what marks it (files, and
// folders as a file inside them), its sources, the folders Project
// artefacts lists (each with the type that lists it) and those of the same
// tree it never lists. Each layout is the one the tool documents.
struct ProjectKind {
    const char* name;
    std::vector<std::string> markers;
    std::vector<std::string> sources;
    std::vector<std::pair<std::string, std::string>> artefacts; // folder, type
    std::vector<std::string> kept;                              // folders never listed
    bool project = true; // its folder is the Project column's project
};

const std::vector<ProjectKind>& projectKinds() {
    static const std::string cargoMaven = "Build output of Cargo and Maven";
    static const std::string dotnet = ".NET build output";
    static const std::string engines = "Game engine caches";
    static const std::string jvm = "JVM build output";
    static const std::string frameworks = "JavaScript framework caches";
    static const std::string functional = "Functional languages' build output";
    static const std::string native = "Swift, Dart and Zig build output";
    static const std::string environments = "Python environments";
    static const std::string infrastructure = "Infrastructure tools' caches";
    static const std::vector<ProjectKind> kinds = {
        {"cargo", {"Cargo.toml"}, {"src/main.rs"}, {{"target", cargoMaven}}, {"src"}},
        {"maven", {"pom.xml"}, {"src/main/java/App.java"}, {{"target", cargoMaven}}, {}},
        {"cmake-in-source",
         {"CMakeCache.txt"},
         {"CMakeLists.txt", "main.c"},
         {{"CMakeFiles", "CMake in-source builds"}},
         {}},
        {"gradle",
         {"build.gradle"},
         {"src/main/java/Main.java"},
         {{"build", "Gradle build output"}, {".gradle", "Gradle build output"}, {".cxx", jvm}},
         {}},
        {"kotlin",
         {"settings.gradle.kts"},
         {"app/src/main/kotlin/Main.kt"},
         {{".gradle", "Gradle build output"}, {".kotlin", jvm}},
         {}},
        {"node",
         {"package.json"},
         {"src/index.js"},
         {{"node_modules", "Node modules"},
          {"dist", "JavaScript build output"},
          {".next", "JavaScript build output"},
          {".parcel-cache", "JavaScript build output"}},
         {"src"}},
        {"frameworks",
         {"package.json"},
         {"app.vue", "src/routes/+page.svelte"},
         {{".nuxt", frameworks},
          {".output", frameworks},
          {".svelte-kit", frameworks},
          {".angular", frameworks},
          {".turbo", frameworks},
          {".docusaurus", frameworks},
          {".astro", frameworks},
          {".expo", frameworks},
          {".vinxi", frameworks},
          {".react-router", frameworks},
          {"storybook-static", frameworks}},
         {"public", ".vscode"}},
        // No marker: these names are the tools' own.
        {"python",
         {},
         {"pyproject.toml", "pkg/mod.py"},
         {{"pkg/__pycache__", "Python caches"},
          {".pytest_cache", "Python caches"},
          {".mypy_cache", "Python caches"},
          {".ruff_cache", "Python caches"},
          {".tox", "Python tooling"},
          {".nox", "Python tooling"},
          {"pkg.egg-info", "Python tooling"}},
         {"pkg"}},
        // A virtual environment is known by its pyvenv.cfg, whatever its
        // name, hidden or not.
        {"venvs",
         {".venv/pyvenv.cfg", "env/pyvenv.cfg"},
         {"main.py"},
         {{".venv", environments}, {"env", environments}},
         {},
         false},
        // python -m venv . in a project's own folder: that is the project.
        {"venv-in-place",
         {},
         {"app/pyvenv.cfg", "app/bin/python", "app/app.py", "tool/pyvenv.cfg",
          "tool/pyproject.toml", "notes/pyvenv.cfg", "notes/README.md"},
         {},
         {"app", "tool", "notes"},
         false},
        {"pixi", {"pixi.toml"}, {"src/x.py"}, {{".pixi", environments}}, {}},
        {"jupyter", {}, {"analysis.ipynb"}, {{".ipynb_checkpoints", environments}}, {}, false},
        // The .NET SDK's default output paths.
        {"csharp",
         {"App.csproj"},
         {"Program.cs"},
         {{"bin", dotnet}, {"obj", dotnet}},
         {"Properties"}},
        {"fsharp", {"Lib.fsproj"}, {"Library.fs"}, {{"bin", dotnet}, {"obj", dotnet}}, {}},
        {"vb", {"Old.vbproj"}, {"Module1.vb"}, {{"bin", dotnet}, {"obj", dotnet}}, {}},
        // Unity's "Project folder structure".
        {"unity",
         {"Assets/Scenes/Main.unity", "ProjectSettings/ProjectVersion.txt"},
         {"Packages/manifest.json"},
         {{"Library", engines}, {"Temp", engines}, {"obj", engines}, {"Logs", engines}},
         {"UserSettings", "Builds", "MemoryCaptures"}},
        // Assets alone is no Unity project.
        {"unity-assets-only", {}, {"Assets/x.png"}, {}, {"Library", "Temp"}, false},
        // Unreal Engine's "Directory structure".
        {"unreal",
         {"Game.uproject", "Source/Game/Game.cpp", "Plugins/Tool/Tool.uplugin"},
         {"Content/Maps/Main.umap", "Config/DefaultEngine.ini"},
         {{"Intermediate", engines},
          {"DerivedDataCache", engines},
          {"Binaries", engines},
          {"Plugins/Tool/Intermediate", engines}},
         {"Saved", "Content", "Config", "Plugins/Tool/Binaries"}},
        // Without its Source folder, nothing makes Binaries again.
        {"unreal-without-source",
         {"Game.uproject"},
         {"Content/x.uasset"},
         {{"Intermediate", engines}},
         {"Binaries", "Saved"}},
        // Godot's "Project organization": 4's .godot, 3's .import.
        {"godot", {"project.godot"}, {"main.gd"}, {{".godot", engines}, {".import", engines}}, {}},
        // sbt's "Directory structure": project/ holds the build's build.
        {"sbt",
         {"build.sbt", "project/build.properties"},
         {"src/main/scala/A.scala", "project/plugins.sbt"},
         {{"target", jvm}, {"project/target", jvm}, {".bloop", jvm}, {".metals", jvm}},
         {"project"}},
        {"leiningen", {"project.clj"}, {"src/core.clj"}, {{"target", jvm}}, {}},
        {"clojure", {"deps.edn"}, {"src/x.clj"}, {{".cpcache", jvm}}, {}},
        {"composer", {"composer.json"}, {"src/A.php"}, {{"vendor", "PHP packages"}}, {}},
        {"elixir",
         {"mix.exs"},
         {"lib/app.ex"},
         {{"_build", functional}, {"deps", functional}, {".elixir_ls", functional}},
         {"lib"}},
        {"rebar3", {"rebar.config"}, {"src/app.erl"}, {{"_build", functional}}, {}},
        {"dune", {"dune-project"}, {"bin/main.ml", "bin/dune"}, {{"_build", functional}}, {}},
        {"cabal", {"app.cabal"}, {"app/Main.hs"}, {{"dist-newstyle", functional}}, {}},
        {"cabal-project", {"cabal.project"}, {"README"}, {{"dist-newstyle", functional}}, {}},
        {"stack", {"stack.yaml"}, {"src/Lib.hs"}, {{".stack-work", functional}}, {}},
        {"elm", {"elm.json"}, {"src/Main.elm"}, {{"elm-stuff", functional}}, {}},
        {"dart",
         {"pubspec.yaml"},
         {"lib/main.dart"},
         {{".dart_tool", native}, {"build", native}},
         {"lib"}},
        {"swift", {"Package.swift"}, {"Sources/App/main.swift"}, {{".build", native}}, {}},
        {"cocoapods", {"Podfile"}, {"App/AppDelegate.swift"}, {{"Pods", native}}, {}},
        {"zig",
         {"build.zig"},
         {"src/main.zig"},
         {{"zig-cache", native}, {".zig-cache", native}, {"zig-out", native}},
         {}},
        {"terraform", {"main.tf"}, {"terraform.tfvars"}, {{".terraform", infrastructure}}, {}},
        {"terragrunt",
         {"terragrunt.hcl"},
         {"inputs.yaml"},
         {{".terragrunt-cache", infrastructure}},
         {}},
        {"serverless", {"serverless.yml"}, {"handler.js"}, {{".serverless", infrastructure}}, {}},
        {"cdk", {"cdk.json"}, {"bin/app.ts"}, {{"cdk.out", infrastructure}}, {}},
        {"sam",
         {"samconfig.toml", "template.yaml"},
         {"src/app.py"},
         {{".aws-sam", infrastructure}},
         {}},
    };
    return kinds;
}

// What one sorted list holds and the other does not, both ways: a long
// list's difference, as a failure can show it.
std::pair<std::vector<std::string>, std::vector<std::string>>
difference(const std::vector<std::string>& got, const std::vector<std::string>& expected) {
    std::vector<std::string> extra, missing;
    std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                        std::back_inserter(missing));
    return {extra, missing};
}

// The list as "path|type|project" lines below root, sorted.
std::vector<std::string> kindLines(const ResultListModel& list, const std::string& root) {
    std::vector<std::string> out;
    for (const std::string& line : listed(list, root)) {
        const size_t third = line.find('|', line.find('|', line.find('|') + 1) + 1);
        out.push_back(line.substr(0, third));
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Every kind of project in one tree, each beside a copy without its
// marker: Project artefacts lists exactly each kind's own folders, under
// the type that gathers the kind, in the kind's project; never its
// sources, the folders its tool keeps for the user, nor a folder of the
// same name where the marker is missing (a bin/ of scripts, ~/Library, a
// vendor/ of code).
TEST(AllArtefacts, EveryProjectKindByItsMarker) {
    TempTree t;
    std::vector<std::string> expected;
    for (const ProjectKind& kind : projectKinds()) {
        for (const bool marked : {true, false}) {
            // A kind without a marker is the same tree either way.
            if (!marked && kind.markers.empty())
                continue;
            const std::string dir = std::string(kind.name) + (marked ? "" : "-unmarked");
            if (marked)
                for (const std::string& m : kind.markers)
                    t.file(dir + "/" + m, "marker");
            for (const std::string& s : kind.sources)
                t.file(dir + "/" + s, "source");
            for (const std::string& k : kind.kept)
                t.file(dir + "/" + k + "/kept.bin", "kept");
            for (const auto& [folder, type] : kind.artefacts) {
                t.file(dir + "/" + folder + "/sub/made.bin", "made");
                if (marked)
                    expected.push_back(dir + "/" + folder + "|" + type + "|" +
                                       (kind.project ? dir : std::string()));
            }
        }
    }
    std::sort(expected.begin(), expected.end());
    CleanupSession session;
    ASSERT_FALSE(session.buildList(artefactsIn(t.root())));
    using Lines = std::vector<std::string>;
    EXPECT_EQ(difference(kindLines(session.results(), t.path("")), expected),
              std::make_pair(Lines(), Lines()))
        << "listed and not expected, expected and not listed";
    // What is left out is left out for its name or its marker, never as
    // a folder that may hold sources.
    EXPECT_EQ(session.notBuildFolders(), 0);

    // Each gathered entry on its own lists its own kinds, the same way.
    const std::vector<FileType> types = fileTypeCatalogue();
    std::vector<std::string> alone;
    for (const int type : types[kProjectArtefacts].gathers) {
        SearchRequest one =
            SearchRequest::forTypes(types, {type}, QByteArray::fromStdString(t.root()));
        one.filters.spareTracked = false;
        ASSERT_FALSE(session.buildList(one));
        for (const std::string& line : kindLines(session.results(), t.path("")))
            alone.push_back(line);
    }
    std::sort(alone.begin(), alone.end());
    EXPECT_EQ(difference(alone, expected), std::make_pair(Lines(), Lines()));
}

// The numbers settings files and --type hold keep their entries; every
// entry is offered once; Project artefacts gathers every folder type.
TEST(Catalogue, NumbersKeepTheirEntriesAndEveryFolderTypeIsGathered) {
    const std::vector<FileType> types = fileTypeCatalogue();
    const std::vector<std::string> before = {"Delphi unit & backup files 1",
                                             "Delphi backup files",
                                             "Delphi compiled unit files",
                                             "DOS backup files",
                                             "All files",
                                             "Editor backup files",
                                             "Object files",
                                             "Python bytecode",
                                             "Editor swap and lock files",
                                             "Desktop litter",
                                             "Python caches",
                                             "Node modules",
                                             "Build output of Cargo and Maven",
                                             "CMake in-source builds",
                                             "Files Git ignores",
                                             "CMake build folders",
                                             "Gradle build output",
                                             "Python tooling",
                                             "JavaScript build output",
                                             "Project artefacts"};
    ASSERT_GT(types.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(shortTypeName(types[i].description).toStdString(), before[i]) << i;
    for (const int count : {static_cast<int>(types.size()), static_cast<int>(types.size()) + 3}) {
        std::vector<int> order = fileTypeOrder(count);
        std::sort(order.begin(), order.end());
        std::vector<int> every(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            every[static_cast<size_t>(i)] = i;
        EXPECT_EQ(order, every) << "each entry once, own types too";
    }
    const std::vector<int>& gathered = types[kProjectArtefacts].gathers;
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
        const FileType& type = types[static_cast<size_t>(i)];
        const bool folders = !type.gitIgnored && type.gathers.empty() &&
                             isDirectoryType(type.masks) && !maskSetOf(type.masks).hasFileMasks();
        EXPECT_EQ(std::count(gathered.begin(), gathered.end(), i), folders ? 1 : 0)
            << type.description.toStdString();
    }
}

// A vendor/ beside composer.json goes, but a file Git tracks in it keeps
// it, with the file named; a vendor/ checked in as code without Composer
// is no artefact at all.
TEST(AllArtefacts, ATrackedVendorFileKeepsItsFolder) {
    TempTree t;
    t.file("site/composer.json");
    t.file("site/vendor/patched/lib.php");
    t.file("site/vendor/autoload.php");
    t.file("site/tools/vendor/own.php");
    t.file("other/composer.json");
    t.file("other/vendor/autoload.php");
    TestSupport::GitRepo repo(t.path("site"));
    repo.track({"composer.json", "vendor/patched/lib.php", "tools/vendor/own.php"});
    repo.commit();
    SearchRequest request = artefactsIn(t.root());
    request.filters.spareTracked = true;
    CleanupSession session;
    ASSERT_FALSE(session.buildList(request));
    ASSERT_EQ(session.results().count(), 1);
    EXPECT_EQ(session.results().path(0).toStdString(), t.path("other/vendor/"));
    ASSERT_EQ(session.sparedEntries().size(), 1u);
    EXPECT_EQ(session.sparedEntries()[0].path.toStdString(), t.path("site/vendor/"));
    EXPECT_EQ(session.sparedEntries()[0].keptBy.toStdString(),
              t.path("site/vendor/patched/lib.php"));
}

// Folders beside a folder, and several things beside: how masks read them.
TEST(MarkerMasks, FoldersBesideAndSeveralThings) {
    const MaskSet set({"Library/@Assets/@ProjectSettings/", "Binaries/@Source/@*.uproject",
                       "env/%pyvenv.cfg%!*.py%!*.toml"});
    const auto beside = [](const std::vector<std::string>& files,
                           const std::vector<std::string>& folders) {
        return [=](const Glob& g, bool folder) {
            const auto& names = folder ? folders : files;
            return std::any_of(names.begin(), names.end(),
                               [&](const std::string& n) { return g.matches(n); });
        };
    };
    EXPECT_EQ(set.directoryMatch("library", beside({}, {"assets", "ProjectSettings"})), 0);
    EXPECT_EQ(set.directoryMatch("Library", beside({"Assets"}, {"ProjectSettings"})), -1)
        << "a file named Assets is no folder";
    EXPECT_EQ(set.directoryMatch("Library", beside({}, {"Assets"})), -1);
    EXPECT_EQ(set.directoryMatch("Binaries", beside({"G.uproject"}, {"Source"})), 1);
    EXPECT_EQ(set.directoryMatch("Binaries", beside({"G.uproject"}, {})), -1);
    // A caller that cannot tell folders lists nothing that needs one.
    EXPECT_EQ(set.directoryMatch("Library", [](const Glob&) { return true; }), -1);
    const auto holds = [](const std::vector<std::string>& files) {
        return [=](const Glob& g) {
            return std::any_of(files.begin(), files.end(),
                               [&](const std::string& n) { return g.matches(n); });
        };
    };
    const auto never = [] { return false; };
    EXPECT_EQ(set.markerMatch("env", holds({"pyvenv.cfg", "CACHEDIR.TAG"}), never), 2);
    EXPECT_EQ(set.markerMatch("env", holds({"pyvenv.cfg", "app.py"}), never), -1);
    EXPECT_EQ(set.markerMatch("env", holds({"pyvenv.cfg", "pyproject.toml"}), never), -1);
    const struct {
        const char* mask;
        const char* problem; // part of why it cannot be used; "" when it can
    } masks[] = {
        {"a/@b/@c", ""},         {"a/@b/@c/", ""},   {"a/@b/", ""},      {"a/@/@c", "\"/@\""},
        {"a/@b/@", "\"/@\""},    {"a/@/", "\"/@\""}, {"a/%b%!c%!d", ""}, {"a/%b%!c%!", "\"%!\""},
        {"a/%b%!%!c", "\"%!\""}, {"a/@b/@[", "["},
    };
    for (const auto& m : masks) {
        const std::string why = maskProblem(m.mask);
        if (*m.problem == '\0') {
            EXPECT_EQ(why, "") << m.mask;
        } else {
            EXPECT_NE(why.find(m.problem), std::string::npos) << m.mask << ": " << why;
        }
    }
    // A folder beside any folder is no folder beside every file: it only
    // refuses more.
    EXPECT_TRUE(MaskSet({"*/@*/"}).matchesEverything());
    EXPECT_FALSE(MaskSet({"*/@x/@*.y"}).matchesEverything());
}

// A CMake build folder goes whole, its sources configured in place never.
TEST(AllArtefacts, ACMakeBuildFolderIsListedWholeAndItsSourcesNever) {
    TempTree t;
    t.file("proj/CMakeLists.txt");
    TestSupport::cmakeBuildFolder(t, "proj/build", "proj");
    t.file("proj/build/CMakeFiles/app.dir/main.o", std::string(5000, 'o'));
    t.file("proj/build/app", std::string(20000, 'a'));
    t.file("inplace/CMakeLists.txt");
    t.file("inplace/CMakeCache.txt");
    t.file("inplace/CMakeFiles/x.o");
    t.file("inplace/main.cpp");
    TestSupport::cmakeBuildFolder(t, "repo", "proj");
    t.file("repo/.git/HEAD");
    TestSupport::cmakeBuildFolder(t, ".hidden-build", "proj");
    CleanupSession session;
    ASSERT_FALSE(session.buildList(artefactsIn(t.path(""))));
    const std::vector<std::string> lines = listed(session.results(), t.path(""));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find('|', lines[0].find('|') + 1)),
              "inplace/CMakeFiles|CMake in-source builds");
    EXPECT_EQ(session.results().path(1).toStdString(), t.path("proj/build/"));
    EXPECT_EQ(session.results().files(1), 3);
    EXPECT_EQ(session.results().size(1),
              25000 +
                  std::int64_t(TestSupport::readAll(t.path("proj/build/CMakeCache.txt")).size()));
    EXPECT_EQ(session.results().typeName(1), "CMake build folders");
}

namespace {

// Whether the file system the tree lies on keeps birth times, which tell
// what CMake made from what was there before.
bool keepsBirthTimes(const TempTree& t) {
    struct statx sx;
    return statx(AT_FDCWD, t.root().c_str(), 0, STATX_BTIME, &sx) == 0 &&
           (sx.stx_mask & STATX_BTIME);
}

// Lets the clock file times are stamped with move on well past the slack
// the rule allows, so that what is made next is clearly born later. (A
// birth time cannot be set: it is the moment a file is made.)
void aWhileLater() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// What type 15 makes of the tree: the folders listed, and those a mask
// took for their CMakeCache.txt that were kept, each with its finding and
// (made before) the entry that was there before. Paths below the root,
// without their "/".
struct CMakeListing {
    std::vector<std::string> listed;
    std::map<std::string, std::pair<CMakeBuildFolder::Finding, std::string>> kept;
};

CMakeListing cmakeFoldersIn(const TempTree& t, CleanupSession& session) {
    SearchRequest request =
        SearchRequest::forTypes(fileTypeCatalogue(), {15}, QByteArray::fromStdString(t.root()));
    request.filters.spareTracked = false;
    CMakeListing out;
    EXPECT_FALSE(session.buildList(request));
    const auto below = [&](const QByteArray& path) {
        std::string rel = path.toStdString().substr(t.root().size());
        if (!rel.empty() && rel.back() == '/')
            rel.pop_back();
        return rel;
    };
    for (int i = 0; i < session.results().count(); ++i)
        out.listed.push_back(below(session.results().path(i)));
    for (const SparedEntry& e : session.sparedEntries())
        if (e.cmake)
            out.kept[below(e.path)] = {e.cmake->finding, e.cmake->entry};
    EXPECT_EQ(size_t(session.notBuildFolders()), out.kept.size());
    return out;
}

} // namespace

// Which folders holding a CMakeCache.txt go whole: only one whose cache
// names it as the build folder of sources elsewhere, holding nothing made
// before CMake configured it. Each layout is made as CMake and its users
// make it, files before a configure a while before CMakeFiles/.
TEST(CMakeFolders, ListedOrNotListed) {
    using F = CMakeBuildFolder::Finding;
    using TestSupport::cmakeBuildFolder;
    const struct {
        const char* name;
        std::function<void(TempTree&)> make;
        std::vector<std::string> listed;
        std::map<std::string, std::pair<F, std::string>> kept;
    } cases[] = {
        {"configured from inside a source folder (cd src && cmake ..)",
         [](TempTree& t) {
             t.file("p/CMakeLists.txt");
             t.file("p/src/main.c");
             aWhileLater();
             cmakeBuildFolder(t, "p/src", "p");
             t.file("p/src/Makefile");
             t.file("p/src/cmake_install.cmake");
         },
         {},
         {{"p/src", {F::MadeBefore, "main.c"}}}},
        {"cmake -S . -B build, with what FetchContent put in _deps",
         [](TempTree& t) {
             t.file("p/CMakeLists.txt");
             t.file("p/src/main.c");
             aWhileLater();
             cmakeBuildFolder(t, "p/build", "p");
             t.file("p/build/Makefile");
             t.file("p/build/_deps/dep-src/CMakeLists.txt");
             t.file("p/build/_deps/dep-src/dep.c");
             cmakeBuildFolder(t, "p/build/_deps/dep-subbuild", "p/build/_deps/dep-subbuild");
             t.file("p/build/_deps/dep-subbuild/CMakeLists.txt");
             t.file("p/build/app");
         },
         {"p/build"},
         {}},
        {"mkdir build && cd build && cmake ..",
         [](TempTree& t) {
             t.file("p/CMakeLists.txt");
             t.dir("p/build");
             aWhileLater();
             cmakeBuildFolder(t, "p/build", "p");
             t.file("p/build/Makefile");
         },
         {"p/build"},
         {}},
        {"CMake's file API queries an IDE wrote before the first configure",
         [](TempTree& t) {
             t.file("p/CMakeLists.txt");
             t.file("p/build/.cmake/api/v1/query/client-ide/query.json");
             aWhileLater();
             cmakeBuildFolder(t, "p/build", "p");
         },
         {"p/build"},
         {}},
        {"a .cmake folder holding more than the file API's queries",
         [](TempTree& t) {
             t.file("p/CMakeLists.txt");
             t.file("p/build/.cmake/api/v1/query/client-ide/query.json");
             t.file("p/build/.cmake/notes.txt");
             aWhileLater();
             cmakeBuildFolder(t, "p/build", "p");
         },
         {},
         {{"p/build", {F::MadeBefore, ".cmake"}}}},
        {"a cache copied from another build folder",
         [](TempTree& t) {
             t.file("p/CMakeLists.txt");
             cmakeBuildFolder(t, "p/build", "p");
             t.dir("copy/CMakeFiles");
             t.file("copy/CMakeCache.txt", TestSupport::readAll(t.path("p/build/CMakeCache.txt")));
         },
         {"p/build"},
         {{"copy", {F::WrittenElsewhere, ""}}}},
        {"a build folder moved since it was configured",
         [](TempTree& t) {
             t.file("p/CMakeLists.txt");
             cmakeBuildFolder(t, "p/old", "p");
             ASSERT_EQ(rename(t.path("p/old").c_str(), t.path("p/moved").c_str()), 0);
         },
         {},
         {{"p/moved", {F::WrittenElsewhere, ""}}}},
        {"configured in place, its CMakeLists.txt there (the mask takes it not)",
         [](TempTree& t) {
             cmakeBuildFolder(t, "q", "q");
             t.file("q/CMakeLists.txt");
         },
         {},
         {}},
        {"configured in place, its CMakeLists.txt gone since",
         [](TempTree& t) { cmakeBuildFolder(t, "q", "q"); },
         {},
         {{"q", {F::SourcesHere, ""}}}},
        {"the sources inside it (cmake -S src -B .)",
         [](TempTree& t) {
             cmakeBuildFolder(t, "r", "r/src");
             t.file("r/src/CMakeLists.txt");
         },
         {},
         {{"r", {F::SourcesInside, ""}}}},
        {"no CMakeFiles to tell when it was configured",
         [](TempTree& t) {
             t.file("p/CMakeLists.txt");
             t.file("s/CMakeCache.txt", TestSupport::cmakeCacheText(t.path("s"), t.path("p")));
         },
         {},
         {{"s", {F::NoCMakeFiles, ""}}}},
        {"a cache that names no folders",
         [](TempTree& t) {
             t.dir("u/CMakeFiles");
             t.file("u/CMakeCache.txt",
                    "# This is the CMakeCache file.\nCMAKE_BUILD_TYPE:STRING=\n");
         },
         {},
         {{"u", {F::NoRecord, ""}}}},
        {"a cache larger than CMake writes one",
         [](TempTree& t) {
             t.file("p/CMakeLists.txt");
             cmakeBuildFolder(t, "v", "p");
             std::ofstream(t.path("v/CMakeCache.txt"), std::ios::app)
                 << std::string(CMakeBuildFolder::kCacheLimit, '#');
         },
         {},
         {{"v", {F::CacheUnreadable, ""}}}},
        {"a link for a cache",
         [](TempTree& t) {
             t.file("p/CMakeLists.txt");
             cmakeBuildFolder(t, "p/build", "p");
             t.dir("x/CMakeFiles");
             t.link("x/CMakeCache.txt", t.path("p/build/CMakeCache.txt"));
         },
         {"p/build"},
         {{"x", {F::CacheUnreadable, ""}}}},
        {"a FIFO for a cache: no file, so no folder the mask takes",
         [](TempTree& t) {
             t.dir("w/CMakeFiles");
             t.fifo("w/CMakeCache.txt");
         },
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        if (!keepsBirthTimes(t))
            GTEST_SKIP() << "the temporary folder's file system keeps no birth times";
        c.make(t);
        CleanupSession session;
        const CMakeListing found = cmakeFoldersIn(t, session);
        EXPECT_EQ(found.listed, c.listed);
        EXPECT_EQ(found.kept, c.kept);
    }
}

// Why a folder was kept is said in words, with the entry that was there
// before and the sources CMake was configured from.
TEST(CMakeFolders, WhyAFolderWasKeptIsSaid) {
    TempTree t;
    if (!keepsBirthTimes(t))
        GTEST_SKIP() << "the temporary folder's file system keeps no birth times";
    t.file("p/CMakeLists.txt");
    t.file("p/src/main.c");
    aWhileLater();
    TestSupport::cmakeBuildFolder(t, "p/src", "p");
    CleanupSession session;
    cmakeFoldersIn(t, session);
    ASSERT_EQ(session.sparedEntries().size(), 1u);
    EXPECT_EQ(sparedEntryText(session.sparedEntries()[0]),
              QString::fromStdString("spared " + t.path("p/src/") +
                                     ": CMake was configured here from " + t.path("p") +
                                     ", but main.c was there before"));
    EXPECT_EQ(sparedText(0, 0, session.notBuildFolders()),
              "Spared: 1 folder that may hold sources");
    EXPECT_EQ(sparedText(2, 1, 3), "Spared: 2 tracked, 1 that version control could not tell "
                                   "about, 3 folders that may hold sources");
    EXPECT_EQ(session.spared(), 0) << "Git spared nothing";
}

// A cache that cannot be read keeps its folder, whatever stands in its
// place by the time it is read: nothing waits on a FIFO, nothing larger
// than a cache is read, no link is followed.
TEST(CMakeFolders, ACacheThatCannotBeReadKeepsTheFolder) {
    using TestSupport::cmakeBuildFolder;
    const struct {
        const char* name;
        std::function<void(TempTree&)> cache; // puts something in b/CMakeCache.txt's place
        std::error_code error;
    } cases[] = {
        {"a FIFO", [](TempTree& t) { t.fifo("b/CMakeCache.txt"); }, Errc::NotRegularFile},
        {"a link to a cache",
         [](TempTree& t) {
             cmakeBuildFolder(t, "other", "p");
             t.link("b/CMakeCache.txt", t.path("other/CMakeCache.txt"));
         },
         std::make_error_code(std::errc::too_many_symbolic_link_levels)},
        {"a folder", [](TempTree& t) { t.dir("b/CMakeCache.txt"); },
         std::make_error_code(std::errc::is_a_directory)},
        {"a cache larger than CMake writes one",
         [](TempTree& t) {
             t.file("b/CMakeCache.txt", TestSupport::cmakeCacheText(t.path("b"), t.path("p")) +
                                            std::string(CMakeBuildFolder::kCacheLimit, '#'));
         },
         std::make_error_code(std::errc::file_too_large)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.file("p/CMakeLists.txt");
        t.dir("b/CMakeFiles");
        c.cache(t);
        const UniqueFd folder(::open(t.path("b").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder.isValid());
        const CMakeBuildFolder::Verdict v = CMakeBuildFolder::check(folder.get());
        EXPECT_EQ(v.finding, CMakeBuildFolder::Finding::CacheUnreadable);
        EXPECT_EQ(v.error, c.error) << v.error.message();
    }
    EXPECT_EQ(notBuildFolderText({CMakeBuildFolder::Finding::CacheUnreadable, "", "",
                                  std::make_error_code(std::errc::too_many_symbolic_link_levels)}),
              "its CMakeCache.txt is a symbolic link");
}

// The two lines of a cache that count, as CMake writes them; a cache that
// says two things about either names nothing.
TEST(CMakeFolders, TheLinesOfTheCacheThatCount) {
    const struct {
        const char* name;
        std::string cache;
        bool named;
        const char* cacheFileDir;
        const char* home;
    } cases[] = {
        {"both",
         "X:STRING=1\nCMAKE_CACHEFILE_DIR:INTERNAL=/p/b\nCMAKE_HOME_DIRECTORY:INTERNAL=/p\n", true,
         "/p/b", "/p"},
        {"line ends of CR LF, no last line end",
         "CMAKE_HOME_DIRECTORY:INTERNAL=/p\r\nCMAKE_CACHEFILE_DIR:INTERNAL=/p/b", true, "/p/b",
         "/p"},
        {"blanks kept in paths",
         "CMAKE_CACHEFILE_DIR:INTERNAL=/my p/b \nCMAKE_HOME_DIRECTORY:INTERNAL=/my p\n", true,
         "/my p/b ", "/my p"},
        {"the same line twice",
         "CMAKE_CACHEFILE_DIR:INTERNAL=/p/b\nCMAKE_CACHEFILE_DIR:INTERNAL=/p/b\n"
         "CMAKE_HOME_DIRECTORY:INTERNAL=/p\n",
         true, "/p/b", "/p"},
        {"two folders configured",
         "CMAKE_CACHEFILE_DIR:INTERNAL=/p/b\nCMAKE_CACHEFILE_DIR:INTERNAL=/q/b\n"
         "CMAKE_HOME_DIRECTORY:INTERNAL=/p\n",
         false, "", ""},
        {"no sources", "CMAKE_CACHEFILE_DIR:INTERNAL=/p/b\n", false, "", ""},
        {"empty sources", "CMAKE_CACHEFILE_DIR:INTERNAL=/p/b\nCMAKE_HOME_DIRECTORY:INTERNAL=\n",
         false, "", ""},
        {"another type", "CMAKE_CACHEFILE_DIR:STRING=/p/b\nCMAKE_HOME_DIRECTORY:INTERNAL=/p\n",
         false, "", ""},
        {"inside a comment",
         "//CMAKE_CACHEFILE_DIR:INTERNAL=/p/b\nCMAKE_HOME_DIRECTORY:INTERNAL=/p\n", false, "", ""},
        {"nothing", "", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cacheFileDir, home;
        ASSERT_EQ(CMakeBuildFolder::readRecord(c.cache, cacheFileDir, home), c.named);
        if (c.named) {
            EXPECT_EQ(cacheFileDir, c.cacheFileDir);
            EXPECT_EQ(home, c.home);
        }
    }
}

// CMake itself, where it is installed: a build folder made with -S . -B
// (FetchContent's _deps inside) and one made with mkdir build && cd build
// && cmake .. go whole; a source folder configured from inside does not.
TEST(CMakeFolders, AsCMakeItselfLeavesThem) {
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    if (cmake.isEmpty())
        GTEST_SKIP() << "cmake is not installed";
    TempTree t;
    if (!keepsBirthTimes(t))
        GTEST_SKIP() << "the temporary folder's file system keeps no birth times";
    t.file("p/CMakeLists.txt", "cmake_minimum_required(VERSION 3.14)\n"
                               "project(p NONE)\n"
                               "include(FetchContent)\n"
                               "FetchContent_Declare(dep URL ${CMAKE_SOURCE_DIR}/dep.tar)\n"
                               "FetchContent_MakeAvailable(dep)\n");
    t.file("p/dep/CMakeLists.txt", "project(dep NONE)\n");
    t.file("p/src/main.c", "int main(void) { return 0; }\n");
    // cmake in the folder dir, its output dropped. Spawned, not through
    // QProcess: the way Qt starts a child is not followed by
    // ThreadSanitizer, which then reports the walk after it falsely.
    const auto run = [&](const std::string& dir, const std::vector<std::string>& args) {
        std::vector<std::string> words{cmake.toStdString()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, t.path(dir).c_str());
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        const bool ran = spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                         WEXITSTATUS(status) == 0;
        EXPECT_TRUE(ran) << "cmake in " << dir;
    };
    run("p", {"-E", "tar", "cf", "dep.tar", "dep"});
    aWhileLater();
    run("p", {"-Wno-dev", "-S", ".", "-B", "build"});
    run("p/src", {"-Wno-dev", ".."});
    t.dir("p/b2");
    aWhileLater();
    run("p/b2", {"-Wno-dev", ".."});
    ASSERT_TRUE(TestSupport::exists(t.path("p/build/_deps")));
    CleanupSession session;
    const CMakeListing found = cmakeFoldersIn(t, session);
    EXPECT_EQ(found.listed, (std::vector<std::string>{"p/b2", "p/build"}));
    EXPECT_EQ(found.kept, (std::map<std::string, std::pair<CMakeBuildFolder::Finding, std::string>>{
                              {"p/src", {CMakeBuildFolder::Finding::MadeBefore, "main.c"}}}));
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
