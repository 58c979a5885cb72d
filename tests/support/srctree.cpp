// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/srctree.h"

#include <algorithm>
#include <cstdio>

namespace TestSupport {

namespace {
// Seconds in a day, the step between one project's date and the next.
constexpr std::int64_t kDay = 86400;

// Formats one int into at most 63 characters; longer text is cut off rather than overflowing.
std::string numbered(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}
} // namespace

// Each project gets a README plus the sources and artefact folders of one kind, chosen by i % 6.
// Only artefact folders become entries.
std::vector<SourceTreeEntry> makeSourceTree(TempTree& tree, const std::string& rel, int projects,
                                            std::int64_t newestTime,
                                            const std::vector<std::string>& names) {
    std::vector<SourceTreeEntry> out;
    for (int i = 0; i < projects; ++i) {
        // With names given they repeat in turn, so more projects than names reuse folders. For
        // example, {"a","b"} with three projects gives a, b, a.
        const std::string project =
            rel + "/" +
            (names.empty() ? numbered("p%02d", i) : names[static_cast<size_t>(i) % names.size()]);
        // Worked example: with the default newestTime, project 2 is dated 1760000000 - 2 * 86400 =
        // 1759827200.
        const std::int64_t time = newestTime - i * kDay;
        // Every file path written for this project, so that all of them can be dated once the
        // whole project exists. Folders keep the time they were made.
        std::vector<std::string> made;
        const auto file = [&](const std::string& path, size_t size) {
            tree.file(project + "/" + path, std::string(size, 'x'));
            made.push_back(project + "/" + path);
        };
        // An artefact folder of files files of size bytes each.
        const auto artefact = [&](const std::string& folder, const char* type, int files,
                                  size_t size) {
            // Files go into sub0, sub1 and sub2 in turn, named f000.bin onwards. The entry's bytes
            // are files * size: for node_modules, 40 * 4096 = 163840.
            for (int f = 0; f < files; ++f)
                file(folder + numbered("/sub%d/", f % 3) + numbered("f%03d.bin", f), size);
            out.push_back({project + "/" + folder, type, project, time, files,
                           static_cast<std::int64_t>(static_cast<size_t>(files) * size)});
        };
        file("README.md", 100);
        // Six kinds in a cycle, so twenty projects cover each kind three or four times.
        switch (i % 6) {
        case 0:
            file("package.json", 200);
            file("src/index.js", 500);
            artefact("node_modules", "Node modules", 40, 4096);
            artefact("dist", "JavaScript build output", 3, 20000);
            artefact(".next", "JavaScript build output", 5, 1000);
            break;
        case 1:
            file("Cargo.toml", 150);
            file("src/main.rs", 800);
            artefact("target", "Build output of Cargo and Maven", 30, 8192);
            break;
        case 2: {
            // Configured out of the source tree: the build folder goes
            // whole, the sources never.
            file("CMakeLists.txt", 300);
            file("main.cpp", 600);
            // The cache is written before the artefact files, as CMake would leave it. It is dated
            // with the project because it is added to made.
            cmakeBuildFolder(tree, project + "/build", project);
            const std::string cache = project + "/build/CMakeCache.txt";
            made.push_back(cache);
            artefact("build", "CMake build folders", 25, 16384);
            // The artefact entry counts only its generated files, so the cache is added by hand.
            // Its size is read back because its text holds the tree's absolute paths.
            out.back().files += 1;
            out.back().bytes += static_cast<std::int64_t>(readAll(tree.path(cache)).size());
            break;
        }
        case 3:
            file("pyproject.toml", 200);
            file("pkg/mod.py", 300);
            artefact("pkg/__pycache__", "Python caches", 6, 2000);
            artefact(".tox", "Python tooling", 20, 3000);
            artefact("pkg.egg-info", "Python tooling", 4, 200);
            break;
        case 4:
            file("build.gradle", 250);
            file("src/Main.java", 700);
            artefact("build", "Gradle build output", 15, 5000);
            artefact(".gradle", "Gradle build output", 8, 1000);
            break;
        case 5:
            file("pom.xml", 400);
            file("src/App.java", 700);
            artefact("target", "Build output of Cargo and Maven", 12, 6000);
            break;
        }
        for (const std::string& path : made)
            tree.setTime(path, time);
    }
    // Sorted by path, so callers can compare entries without regard to project number or the order
    // of kinds.
    std::sort(out.begin(), out.end(),
              [](const SourceTreeEntry& a, const SourceTreeEntry& b) { return a.rel < b.rel; });
    return out;
}

std::string cmakeCacheText(const std::string& cacheFileDir, const std::string& home) {
    return "# This is the CMakeCache file.\n"
           "CMAKE_BUILD_TYPE:STRING=Debug\n"
           "//Value Computed by CMake.\n"
           "CMAKE_PROJECT_NAME:STATIC=app\n"
           "########################\n"
           "# INTERNAL cache entries\n"
           "########################\n"
           "CMAKE_CACHEFILE_DIR:INTERNAL=" +
           cacheFileDir +
           "\n"
           "CMAKE_HOME_DIRECTORY:INTERNAL=" +
           home + "\n";
}

void cmakeBuildFolder(TempTree& tree, const std::string& build, const std::string& sources) {
    // Trailing slashes would otherwise appear in the cache, since an empty or "/"-ended relative
    // path gives the root with its slash; "/tmp/x/" becomes "/tmp/x", and a lone "/" is kept.
    const auto withoutSlash = [](std::string path) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    };
    tree.dir(build + "/CMakeFiles");
    tree.file(build + "/CMakeCache.txt",
              cmakeCacheText(withoutSlash(tree.path(build)), withoutSlash(tree.path(sources))));
}

} // namespace TestSupport
