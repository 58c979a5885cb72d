// SPDX-License-Identifier: GPL-3.0-or-later
// Project artefacts as the tools themselves leave them: each tool that is
// installed makes its folders in a small project of its own, offline, and
// the list holds exactly those folders. A tool that is missing skips its
// test; scripts/install-deps.sh installs those Debian packages at a
// reasonable size, the others are held to fixtures of their documented
// layout (test_artefacts.cpp).

#include "list/cleanupsession.h"
#include "search/catalogue.h"
#include "support/temptree.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using TestSupport::TempTree;
using namespace Varnolt;

namespace {

// The path of a tool on PATH, or empty.
std::string tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromUtf8(name)).toStdString();
}

// Runs argv in dir with env added to this process's environment, its
// output into log; whether it ended with status 0. Spawned, not through
// QProcess: the way Qt starts a child is not followed by ThreadSanitizer.
bool run(const std::string& dir, std::vector<std::string> argv, const std::string& log,
         const std::vector<std::string>& env = {}) {
    std::vector<std::string> environment(env);
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    std::vector<char*> args, envp;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// What Project artefacts lists below dir, as "path|type" lines (paths
// below dir, folders without their "/"), sorted.
std::vector<std::string> artefactsBelow(const std::string& dir) {
    SearchRequest request = SearchRequest::forTypes(fileTypeCatalogue(), {kProjectArtefacts},
                                                    QByteArray::fromStdString(dir));
    request.filters.spareTracked = false;
    CleanupSession session;
    EXPECT_FALSE(session.buildList(request));
    std::vector<std::string> out;
    for (int i = 0; i < session.results().count(); ++i) {
        std::string path = session.results().path(i).toStdString().substr(dir.size() + 1);
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        out.push_back(path + "|" + session.results().typeName(i).toStdString());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A tree for one tool: the project in p/, the tool's log and caches
// beside it, outside what is searched.
struct ToolTree {
    TempTree t;
    std::string project = t.path("p");
    std::string log = t.path("tool.log");
    ToolTree() { t.dir("p"); }
    // Runs the tool in the project (or a folder below it), failing the
    // test with the tool's own words when it fails.
    void make(std::vector<std::string> argv, const std::vector<std::string>& env = {},
              const std::string& below = "") {
        const std::string dir = below.empty() ? project : project + "/" + below;
        const std::string words = argv[0];
        EXPECT_TRUE(run(dir, std::move(argv), log, env)) << words << " failed:\n"
                                                         << TestSupport::readAll(log);
    }
};

} // namespace

// cargo build: target/ beside Cargo.toml, and nothing else (Cargo.lock and
// the sources stay).
TEST(ProjectTools, Cargo) {
    if (tool("cargo").empty())
        GTEST_SKIP() << "cargo is not installed";
    ToolTree tree;
    tree.t.file("p/Cargo.toml", "[package]\nname = \"app\"\nversion = \"0.1.0\"\n"
                                "edition = \"2021\"\n\n[dependencies]\n");
    tree.t.file("p/src/main.rs", "fn main() {}\n");
    tree.make({"cargo", "build", "--offline", "--quiet"});
    ASSERT_TRUE(TestSupport::exists(tree.t.path("p/target/debug")));
    EXPECT_EQ(artefactsBelow(tree.project),
              std::vector<std::string>{"target|Build output of Cargo and Maven"});
}

// npm install of a dependency of the project's own (file:), which needs
// no registry: node_modules/ beside package.json; the dependency's own
// folder, package-lock.json and the sources stay.
TEST(ProjectTools, Npm) {
    if (tool("npm").empty())
        GTEST_SKIP() << "npm is not installed";
    ToolTree tree;
    tree.t.file("p/package.json", "{\"name\":\"app\",\"version\":\"1.0.0\","
                                  "\"dependencies\":{\"dep\":\"file:./dep\"}}\n");
    tree.t.file("p/dep/package.json", "{\"name\":\"dep\",\"version\":\"1.0.0\"}\n");
    tree.t.file("p/dep/index.js", "module.exports = 1;\n");
    tree.t.file("p/index.js", "require('dep');\n");
    tree.make({"npm", "install", "--offline", "--no-audit", "--no-fund", "--install-links",
               "--cache", tree.t.path("npm-cache")},
              {"npm_config_update_notifier=false"});
    ASSERT_TRUE(TestSupport::exists(tree.t.path("p/node_modules/dep/index.js")));
    EXPECT_EQ(artefactsBelow(tree.project), std::vector<std::string>{"node_modules|Node modules"});
}

// python3 -m venv: the environment, hidden or not, goes whole; one made
// in a project's own folder (python3 -m venv .) is that project, and
// stays.
TEST(ProjectTools, PythonVirtualEnvironments) {
    if (tool("python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    ToolTree tree;
    tree.t.file("p/app.py", "print('hi')\n");
    tree.t.file("p/inplace/tool.py", "print('tool')\n");
    tree.make({"python3", "-m", "venv", "--without-pip", ".venv"});
    if (!TestSupport::exists(tree.t.path("p/.venv/pyvenv.cfg")))
        GTEST_SKIP() << "python3 cannot make virtual environments here";
    tree.make({"python3", "-m", "venv", "--without-pip", "env"});
    tree.make({"python3", "-m", "venv", "--without-pip", "."}, {}, "inplace");
    ASSERT_TRUE(TestSupport::exists(tree.t.path("p/inplace/pyvenv.cfg")));
    EXPECT_EQ(artefactsBelow(tree.project),
              (std::vector<std::string>{".venv|Python environments", "env|Python environments"}));
}

// mix compile: _build/ beside mix.exs; lib/, test/ and config stay.
TEST(ProjectTools, ElixirMix) {
    if (tool("mix").empty())
        GTEST_SKIP() << "mix (elixir) is not installed";
    ToolTree tree;
    const std::vector<std::string> env = {"MIX_HOME=" + tree.t.path("mix-home"), "HEX_OFFLINE=1",
                                          "MIX_ENV=dev"};
    tree.make({"mix", "new", "app"}, env);
    tree.project += "/app";
    tree.make({"mix", "compile"}, env);
    ASSERT_TRUE(TestSupport::exists(tree.t.path("p/app/_build/dev")));
    EXPECT_EQ(artefactsBelow(tree.project),
              std::vector<std::string>{"_build|Functional languages' build output"});
}

// composer install without a package to fetch (and without the registry):
// vendor/ beside composer.json; composer.lock and the sources stay.
TEST(ProjectTools, Composer) {
    if (tool("composer").empty())
        GTEST_SKIP() << "composer is not installed";
    ToolTree tree;
    tree.t.file("p/composer.json", "{\"name\":\"acme/app\",\"require\":{},"
                                   "\"repositories\":[{\"packagist.org\":false}],"
                                   "\"autoload\":{\"psr-4\":{\"Acme\\\\\":\"src/\"}}}\n");
    tree.t.file("p/src/App.php", "<?php\nnamespace Acme;\nclass App {}\n");
    tree.make({"composer", "install", "--no-interaction", "--no-progress"},
              {"COMPOSER_HOME=" + tree.t.path("composer-home"), "COMPOSER_DISABLE_NETWORK=1",
               "COMPOSER_ALLOW_SUPERUSER=1"});
    ASSERT_TRUE(TestSupport::exists(tree.t.path("p/vendor/autoload.php")));
    EXPECT_EQ(artefactsBelow(tree.project), std::vector<std::string>{"vendor|PHP packages"});
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
