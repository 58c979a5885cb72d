// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/projectfinder.h"

#include "filesystem.h"
#include "uniquefd.h"

#include <array>
#include <fcntl.h>
#include <sys/stat.h>

namespace Varnolt {

namespace {
// The project files of every kind whose artefacts the catalogue lists, by
// their whole names. Gradle's own files besides the others: its build/ and
// .gradle/ are artefacts the catalogue lists, and they belong to a project
// too; Unity's project is told by its ProjectSettings folder.
constexpr std::array<std::string_view, 33> kProjectFiles = {".git",
                                                            "package.json",
                                                            "Cargo.toml",
                                                            "pyproject.toml",
                                                            "setup.py",
                                                            "CMakeLists.txt",
                                                            "go.mod",
                                                            "pom.xml",
                                                            "build.gradle",
                                                            "build.gradle.kts",
                                                            "settings.gradle",
                                                            "settings.gradle.kts",
                                                            "build.sbt",
                                                            "project.clj",
                                                            "deps.edn",
                                                            "composer.json",
                                                            "mix.exs",
                                                            "rebar.config",
                                                            "dune-project",
                                                            "stack.yaml",
                                                            "cabal.project",
                                                            "elm.json",
                                                            "pubspec.yaml",
                                                            "Package.swift",
                                                            "Podfile",
                                                            "build.zig",
                                                            "pixi.toml",
                                                            "project.godot",
                                                            "ProjectSettings",
                                                            "terragrunt.hcl",
                                                            "serverless.yml",
                                                            "cdk.json",
                                                            "samconfig.toml"};
// And by their endings: .NET's, Unreal's, cabal's and Terraform's project
// files are named after the project.
constexpr std::array<std::string_view, 6> kProjectEndings = {".csproj",   ".fsproj", ".vbproj",
                                                             ".uproject", ".cabal",  ".tf"};

bool endsWith(std::string_view name, std::string_view ending) {
    return name.size() > ending.size() && name.substr(name.size() - ending.size()) == ending;
}
} // namespace

bool isProjectFile(std::string_view name) {
    // Most names are turned away by their length or their last letter.
    if (name.size() < 4)
        return false;
    switch (name.back()) {
    case 'j': // .csproj, .fsproj, .vbproj
    case 't': // .uproject
    case 'l': // .cabal
    case 'f': // .tf
        for (const std::string_view ending : kProjectEndings)
            if (endsWith(name, ending))
                return true;
        break;
    default:
        break;
    }
    if (name.size() > 19)
        return false;
    for (const std::string_view file : kProjectFiles)
        if (name == file)
            return true;
    return false;
}

std::optional<std::string> projectAt(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir.empty() || dir[0] != '/')
        return std::nullopt;
    struct stat st;
    for (;;) {
        for (const std::string_view file : kProjectFiles) {
            const std::string path = (dir == "/" ? std::string() : dir) + '/' + std::string(file);
            if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                return dir;
        }
        // Names known by their endings only are read from the folder; one
        // that cannot be read is told by its whole names alone.
        const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        bool found = false;
        if (fd.isValid())
            (void)forEachEntry(fd.get(), [&](std::string_view name, EntryKind) {
                found = isProjectFile(name);
                return !found;
            });
        if (found)
            return dir;
        if (dir == "/")
            return std::nullopt;
        const size_t slash = dir.rfind('/');
        dir = slash == 0 ? std::string("/") : dir.substr(0, slash);
    }
}

} // namespace Varnolt
